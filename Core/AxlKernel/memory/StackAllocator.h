#pragma once
// A stack allocator: hands out memory from a chain of blocks by bumping a pointer, frees
// everything after a marker at once, and lets a caller grow one object in place (the bytes
// from the object start to the top), moving it to a new block when it outgrows the current one.
//
// Each block begins with a header (previous block, end of block); the first object starts
// right after it, at a multiple of 8. Allocations are at least 8-aligned and their sizes are
// rounded up to multiples of 8.

#include <cstddef>
#include <cstdint>

namespace Zo {

class StackAllocator
{
public:
    // Returns a block of at least size bytes and stores the size obtained (0 on failure).
    using AllocFunction = void* (*)(size_t size, size_t* sizeObtained, void* context);
    using FreeFunction = void (*)(void* block, void* context);

    static constexpr size_t kDefaultBlockSize = 8192;
    static constexpr size_t kNoInit = size_t(-1); // constructor size: do not call Init

    struct BlockHeader
    {
        BlockHeader* mpPrevBlock;
        char* mpBlockEnd;
    };

    // A pushed position: the record lives in the allocator's own memory.
    struct Marker
    {
        Marker* mpNext;
        char* mpSavedTop;
        char* mpSavedObjectStart;
    };

    explicit StackAllocator(void* buffer = nullptr, size_t size = kNoInit, AllocFunction allocFunction = nullptr,
                            FreeFunction freeFunction = nullptr, void* context = nullptr);
    ~StackAllocator(); // frees every block
    StackAllocator(const StackAllocator&) = delete;
    StackAllocator& operator=(const StackAllocator&) = delete;

    // Sets up the first block: the caller's buffer (which stays the caller's: it is never
    // handed to the free function) or one from the allocation function. Does nothing when a
    // block exists. A size of 0 means the default block size.
    void Init(void* buffer, size_t size, AllocFunction allocFunction = nullptr, FreeFunction freeFunction = nullptr,
              void* context = nullptr);

    // size bytes whose address plus alignmentOffset is a multiple of alignment (at least 8).
    // Without room, a new block is made when mayGrow is set; null when that fails or when
    // growing is not allowed.
    void* Allocate(size_t size, size_t alignment = 8, size_t alignmentOffset = 0, bool mayGrow = true);

    // Moves the object being built into a new block with room for n more bytes.
    bool GrowBlock(size_t n);

    // Frees every block made after the one holding marker and sets the top to it; null (or a
    // position in no block) frees everything.
    void FreeTo(void* marker);
    void Reset() { FreeTo(nullptr); }

    // Building an object in place: room for n more bytes after the top (growing the block
    // when needed); returns where they go and advances the top, or null on failure.
    void* ExtendObject(size_t n);
    // Ends the object being built and returns its start.
    void* FinishObject();

    // Remembers the current position; PopMarker returns to it. False when no memory is left.
    bool PushMarker();
    // Returns to the most recent pushed position; false when there is none.
    bool PopMarker();

    char* GetTop() const { return mpTop; }
    char* GetObjectStart() const { return mpObjectStart; }
    size_t GetObjectSize() const { return size_t(mpTop - mpObjectStart); }
    BlockHeader* GetCurrentBlock() const { return mpCurrentBlock; }
    char* GetCurrentBlockEnd() const { return mpCurrentBlockEnd; }
    Marker* GetMarkerList() const { return mpMarkerList; }
    // The position of the first object in a block.
    static char* FirstObject(BlockHeader* block);

private:
    void DropMarkersFrom(const char* from, const char* to);

    size_t mnDefaultBlockSize = kDefaultBlockSize;
    BlockHeader* mpCurrentBlock = nullptr;
    char* mpCurrentBlockEnd = nullptr;
    char* mpTop = nullptr;
    char* mpObjectStart = nullptr;
    AllocFunction mpAllocFunction;
    FreeFunction mpFreeFunction;
    void* mpContext = nullptr;
    Marker* mpMarkerList = nullptr;
    void* mpCallerBuffer = nullptr; // the caller's first block, never freed here
};

} // namespace Zo
