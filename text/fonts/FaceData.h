#pragma once
// What the outline fonts opened from one face (one per size, say) share: the engine memory
// context and input stream of the face's data, and the lock that serialises every engine call
// on fonts of the face. Counted: the last Release frees the stream, the context and the record.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Zo {
class ICoreAllocator;
}
namespace Zo::IO {
class IStream;
}

namespace ZoText {

struct FontMemory;
struct FontStream;

class FaceData
{
public:
    // Over a file stream (read through it, with a reference) or, without one, over the bytes
    // (not copied). Null when the record, the context or the stream cannot be made. The face
    // index is not used here.
    static FaceData* Create(Zo::ICoreAllocator* allocator, Zo::IO::IStream* stream, const uint8_t* data, uint32_t size,
                            int32_t faceIndex);

    void AddRef() { mRefCount.fetch_add(1); }
    void Release();
    // Whether the engine stream still stands (a failure on its context takes it).
    bool IsUsable() const;
    // The engine failed on the face's context: its stream and context are gone.
    void Lost();

    FontMemory* mMemory = nullptr;
    FontStream* mStream = nullptr;
    std::recursive_mutex mLock;
    Zo::ICoreAllocator* mAllocator = nullptr;
    std::atomic<int32_t> mRefCount{1};
    Zo::IO::IStream* mFile = nullptr;

private:
    FaceData() = default;
    ~FaceData() = default;
};

} // namespace ZoText
