#pragma once
// The binary layout stream and its reader. A stream holds a header (magic, version 1-3, the
// numbers of image, texture and hit-mask entries and of objects, at most 6000 together), the
// entries' keys (version 3 hit masks inline or by key), the objects' class ids, then object
// records (marker 0x5FF5, table index, count word with the root bit 15, property records) and
// the trailer. All numbers are little-endian; keys are instance, type, group.
//
// LayoutStreamDeserializer is the serialization service's layout reader: streams with the
// magic are read here, every other stream goes on to the framework's XML reader.

#include <cstdint>
#include <vector>

#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/WinObjects.h"

namespace Zo::IO {
class IStream;
}

namespace Zo::AxlWin {

inline constexpr uint32_t kLayoutStreamMagic = 0xE3FE3FB8u;
inline constexpr uint16_t kLayoutStreamVersion = 3;
inline constexpr uint16_t kLayoutRecordMarker = 0x5FF5;
inline constexpr uint32_t kLayoutStreamTrailer = 0x1C01C047u;
inline constexpr uint32_t kLayoutStreamMaxEntries = 6000;
inline constexpr uint32_t kLayoutStreamMaxProperties = 200;
inline constexpr uint16_t kLayoutRootBit = 0x8000;
inline constexpr uint16_t kLayoutNoIndex = 0xFFFF;
// What the service's caller is told when a stream with the magic fails to read.
inline constexpr uint32_t kLayoutStreamFailed = 0x2FC50006u;
// The class id of run-length hit masks.
inline constexpr uint32_t kClassRLEHitMask = 0x019AEF76u;

// Whether the two type codes differ only in sign: {3, 7}, {4, 8}, {5, 9}, {6, 10}.
bool AreSignCompatibleTypes(uint16_t a, uint16_t b);

// Reads a stream with the magic from its position; the root objects join the graph's list.
// False on any short read or failed check; the objects made are released then.
bool ReadLayoutStream(IO::IStream* stream, ILayoutGraph* graph);

class LayoutStreamDeserializer final : public ILayoutReader
{
public:
    // From the framework allocator; null when memory is short.
    static LayoutStreamDeserializer* Create();

    int32_t AddRef() override { return mCount.Increment(); }
    int32_t Release() override;
    void* AsInterface(uint32_t id) override;
    // Peeks 4 bytes: the magic gives ReadLayoutStream (0, or kLayoutStreamFailed), anything
    // else the XML reader's answer.
    uint32_t Read(IO::IStream* stream, const char16_t* name, ILayoutGraph* graph,
                  const std::vector<ISerializationProvider*>& providers, LayoutErrorCallback callback,
                  uint32_t userData) override;

private:
    tRefCount<true> mCount;
};

} // namespace Zo::AxlWin
