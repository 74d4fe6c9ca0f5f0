#pragma once
// cPartAnimationsResource: the deformation vertex streams of one part mesh, gathered into a
// resource of their own so that the animation system can find them by the part's key. It holds
// copies of the mesh's stream descriptors (the data blocks are shared, not copied); a stream
// whose data was held back while the resource was made keeps its descriptor without data.
//
// Stored form (little-endian):
//   PartAnimationsHeader { u32 version (1), u32 stream count }
//   per stream: PartAnimationsStream { u32 usage, i32 usage index, i32 type, i32 domain,
//                                      u32 element count, u32 element size }
//               then element count x element size bytes of data.

#include "app/kernel/render/MeshData.h"
#include "app/resources/IResourceFactory.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace BakeStagesPath {

inline constexpr uint32_t kPartAnimationsType = 0x2F4E681Bu;
inline constexpr uint32_t kPartAnimationsVersion = 1;
// The memory category the resources are put in and their allocation tag.
inline constexpr int32_t kPartAnimationsMemoryCategory = 9;
inline constexpr const char* kPartAnimationsTag = "OV_RenderAsset/Animations";
// The widest element a stored stream may have (the mesh arrays' element size is 16 bits).
inline constexpr uint32_t kPartAnimationsMaxElementSize = 0xFFFFu;

struct PartAnimationsHeader
{
    uint32_t mVersion;
    uint32_t mStreamCount;
};
static_assert(sizeof(PartAnimationsHeader) == 8);
static_assert(offsetof(PartAnimationsHeader, mStreamCount) == 4);

struct PartAnimationsStream
{
    uint32_t mUsage;
    int32_t mUsageIndex;
    int32_t mType;
    int32_t mDomain;
    uint32_t mCount;
    uint32_t mElementSize;
};
static_assert(sizeof(PartAnimationsStream) == 24);
static_assert(offsetof(PartAnimationsStream, mDomain) == 12);
static_assert(offsetof(PartAnimationsStream, mElementSize) == 20);

class cPartAnimationsResource : public Zo::tCounted<IResourceObject>
{
public:
    cPartAnimationsResource() = default;
    cPartAnimationsResource(const cPartAnimationsResource&) = delete;
    cPartAnimationsResource& operator=(const cPartAnimationsResource&) = delete;

    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }

    const std::vector<RefSlot32>& GetStreams() const { return mStreams; }
    void AddStream(const RefSlot32& stream) { mStreams.push_back(stream); }

    int32_t GetMemoryCategory() const { return mMemoryCategory; }
    void SetMemoryCategory(int32_t category) { mMemoryCategory = category; }
    const char* GetAllocationTag() const { return kPartAnimationsTag; }

    // The stored form of the streams.
    std::vector<uint8_t> Serialise() const;
    // Replaces the streams with those of a stored form. False, with error set and the
    // resource as it was, for a short or oversized form, an unknown version, an element size
    // of 0 (with data) or above the limit, or bytes left over after the last stream.
    bool Parse(std::span<const uint8_t> bytes, std::string& error);

protected:
    ~cPartAnimationsResource() override = default;

private:
    Zo::ResourceKey mKey{};
    std::vector<RefSlot32> mStreams;
    int32_t mMemoryCategory = 0;
};

} // namespace BakeStagesPath
