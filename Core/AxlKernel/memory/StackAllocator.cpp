/*
 * Hands out memory by moving a top pointer through a chain of blocks and takes it back in bulk by
 * returning to an earlier position. Allocate places finished pieces, while ExtendObject and
 * FinishObject build one open object between mpObjectStart and mpTop. When a block runs out,
 * GrowBlock links a new one and moves the open object there. PushMarker saves the position in a
 * record inside the blocks, and PopMarker returns to it through FreeTo. Nothing here locks, so
 * calls on one allocator must not overlap.
 */
#include "Core/AxlKernel/memory/StackAllocator.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <bit>
#include <cstring>
#include <limits>

namespace Zo {

namespace {

constexpr size_t kMaxSize = std::numeric_limits<size_t>::max();
// A block must hold its header and one 8-byte step of alignment slack.
constexpr size_t kMinBlockSize = sizeof(StackAllocator::BlockHeader) + 8;
// Growing: the new block has this much beyond the moved object and the request, and at least
// kMinGrowBlockSize bytes.
constexpr size_t kGrowSlack = 4096 + sizeof(StackAllocator::BlockHeader);
constexpr size_t kMinGrowBlockSize = 8192;

void* DefaultAlloc(size_t size, size_t* sizeObtained, void*)
{
    void* block = TaggedAlloc(size, "ZoStdC/StackAllocator", 0);
    *sizeObtained = block ? size : 0;
    return block;
}

void DefaultFree(void* block, void*)
{
    TaggedFree(block);
}

inline uintptr_t Addr(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

inline char* RoundUp(char* p, size_t alignment)
{
    const uintptr_t a = Addr(p);
    // The outer remainder gives 0 for an aligned address: with alignment 8, address 24 moves by 0
    // and address 29 by 3, to 32.
    return p + ((alignment - a % alignment) % alignment);
}

} // namespace

char* StackAllocator::FirstObject(BlockHeader* block)
{
    return RoundUp(reinterpret_cast<char*>(block) + sizeof(BlockHeader), 8);
}

StackAllocator::StackAllocator(void* buffer, size_t size, AllocFunction allocFunction, FreeFunction freeFunction,
                               void* context)
    : mpAllocFunction(allocFunction ? allocFunction : DefaultAlloc),
      mpFreeFunction(freeFunction ? freeFunction : DefaultFree)
{
    // With kNoInit no block is made, but the context is kept because GrowBlock passes it to the
    // allocation function later.
    if (size != kNoInit)
        Init(buffer, size, allocFunction, freeFunction, context);
    else
        mpContext = context;
}

StackAllocator::~StackAllocator()
{
    Reset();
}

void StackAllocator::Init(void* buffer, size_t size, AllocFunction allocFunction, FreeFunction freeFunction,
                          void* context)
{
    // While a block is held the whole call is ignored, functions and context included, so existing
    // blocks still go back to the free function that matches them.
    if (mpCurrentBlock)
        return;
    if (allocFunction)
        mpAllocFunction = allocFunction;
    if (freeFunction)
        mpFreeFunction = freeFunction;
    mpContext = context;

    char* block = static_cast<char*>(buffer);
    if (block)
    {
        // The caller's buffer: the header needs pointer alignment, and the size is what the
        // caller has, never more.
        char* aligned = RoundUp(block, alignof(BlockHeader));
        const size_t skip = size_t(aligned - block);
        if (size == 0 || size == kNoInit || size < skip + kMinBlockSize)
            return; // unusable: stay empty, the first allocation makes a block
        size -= skip;
        block = aligned;
        // This is the aligned start, not the address passed in, because FreeTo compares it with
        // block headers to avoid freeing the caller's memory.
        mpCallerBuffer = block;
    }
    else
    {
        if (size == 0 || size == kNoInit)
            size = mnDefaultBlockSize;
        else if (size < kMinBlockSize)
            size = kMinBlockSize;
        size_t obtained = 0;
        block = static_cast<char*>(mpAllocFunction(size, &obtained, mpContext));
        if (!block)
            return;
        if (obtained < kMinBlockSize)
        {
            mpFreeFunction(block, mpContext);
            return;
        }
        size = obtained;
    }

    auto* header = reinterpret_cast<BlockHeader*>(block);
    header->mpPrevBlock = nullptr;
    header->mpBlockEnd = block + size;
    mpCurrentBlock = header;
    mpCurrentBlockEnd = header->mpBlockEnd;
    mpTop = mpObjectStart = FirstObject(header);
}

void* StackAllocator::Allocate(size_t size, size_t alignment, size_t alignmentOffset, bool mayGrow)
{
    if (alignment == 0)
        alignment = 1;
    // Requests beyond any address space are refused up front, which keeps the sums below from
    // wrapping.
    constexpr size_t kLimit = kMaxSize / 8;
    if (alignment > kLimit || size > kLimit || alignmentOffset > kLimit)
        return nullptr;
    // The mask comes from the next power of two: alignment 24 gives 31, and alignment 4 gives 7.
    const size_t mask = (std::bit_ceil(alignment) - 1) | 7; // at least 8-byte alignment
    const size_t rounded = (size + 7) & ~size_t(7);

    auto place = [&]() -> char* {
        if (!mpCurrentBlock)
            return nullptr;
        const uintptr_t top = Addr(mpTop);
        // It is address + alignmentOffset that gets aligned, not address itself. With top 0x1008,
        // mask 15 and offset 4, the sum 0x101B rounds down to 0x1010 and address is 0x100C.
        const uintptr_t address = ((top + mask + alignmentOffset) & ~uintptr_t(mask)) - alignmentOffset;
        const uintptr_t end = Addr(mpCurrentBlockEnd);
        if (address > end || end - address < rounded)
            return nullptr;
        return mpTop + (address - top);
    };

    char* address = place();
    if (!address)
    {
        if (!mayGrow)
            return nullptr;
        // Placement skips at most mask bytes, so a block with this much room beyond the moved
        // object fits the second attempt.
        if (!GrowBlock(rounded + mask + alignmentOffset + 1))
            return nullptr;
        address = place();
        if (!address)
            return nullptr;
    }
    // This also ends any open object, as mpObjectStart moves past it. A request of size 0 gets a
    // valid address that the next allocation may share.
    mpTop = mpObjectStart = address + rounded;
    return address;
}

// Makes a block with at least n free bytes after the open object and copies that object to its
// start. Pointers into the object's old place no longer refer to the live copy. On failure the
// allocator's state is unchanged.
bool StackAllocator::GrowBlock(size_t n)
{
    const size_t objectSize = mpCurrentBlock ? size_t(mpTop - mpObjectStart) : 0;
    if (n > kMaxSize / 2 || objectSize > kMaxSize / 4)
        return false;
    // An object of 8000 bytes and n of 100 give 8000 + 2000 + 100 + 4096 bytes plus a header. The
    // extra quarter makes repeated moves of a growing object rarer.
    size_t size = objectSize + objectSize / 4 + n + kGrowSlack;
    if (size < kMinGrowBlockSize)
        size = kMinGrowBlockSize;

    size_t obtained = 0;
    char* block = static_cast<char*>(mpAllocFunction(size, &obtained, mpContext));
    if (!block)
        return false;
    auto* header = reinterpret_cast<BlockHeader*>(block);
    char* first = FirstObject(header);
    // The allocation function may enlarge the block but must not shrink it below the need.
    if (obtained < size_t(first - block) + objectSize + n)
    {
        mpFreeFunction(block, mpContext);
        return false;
    }

    header->mpPrevBlock = mpCurrentBlock;
    header->mpBlockEnd = block + obtained;
    if (objectSize)
        std::memcpy(first, mpObjectStart, objectSize);
    mpCurrentBlock = header;
    mpCurrentBlockEnd = header->mpBlockEnd;
    mpObjectStart = first;
    mpTop = first + objectSize;
    return true;
}

// The list runs from newest to oldest, so the loop can stop at the first record outside the range.
// FreeTo relies on this by visiting blocks in the same order.
void StackAllocator::DropMarkersFrom(const char* from, const char* to)
{
    while (mpMarkerList && Addr(mpMarkerList) >= Addr(from) && Addr(mpMarkerList) < Addr(to))
        mpMarkerList = mpMarkerList->mpNext;
}

// Walks from the newest block to the oldest, releasing each until one contains the marker. A null
// marker, or one in no block, releases the whole chain and leaves the allocator empty; a later
// growing allocation starts a new chain.
void StackAllocator::FreeTo(void* marker)
{
    const uintptr_t m = Addr(marker);
    BlockHeader* block = mpCurrentBlock;
    while (block)
    {
        char* low = reinterpret_cast<char*>(block) + sizeof(BlockHeader);
        char* end = block->mpBlockEnd;
        // The end itself counts as inside, since a top saved when the block was exactly full
        // equals it.
        if (marker && m >= Addr(low) && m <= Addr(end))
        {
            mpCurrentBlock = block;
            mpCurrentBlockEnd = end;
            mpTop = mpObjectStart = low + (m - Addr(low));
            // Records above the marker are about to be overwritten.
            DropMarkersFrom(mpTop, end);
            return;
        }
        // Records inside a freed block go with it.
        DropMarkersFrom(low, end);
        // Read before the release, because the header lies in the memory being freed.
        BlockHeader* previous = block->mpPrevBlock;
        if (block != mpCallerBuffer)
            mpFreeFunction(block, mpContext);
        block = previous;
    }
    mpCurrentBlock = nullptr;
    mpCurrentBlockEnd = mpTop = mpObjectStart = nullptr;
    mpMarkerList = nullptr;
    mpCallerBuffer = nullptr;
}

// Appends n bytes to the open object and returns where they begin, with no alignment added. Growth
// may move the whole object, so its final address is known only from FinishObject.
void* StackAllocator::ExtendObject(size_t n)
{
    if (!mpCurrentBlock || size_t(mpCurrentBlockEnd - mpTop) < n)
    {
        if (!GrowBlock(n))
            return nullptr;
    }
    char* p = mpTop;
    mpTop += n;
    return p;
}

void* StackAllocator::FinishObject()
{
    char* start = mpObjectStart;
    mpObjectStart = mpTop;
    return start;
}

bool StackAllocator::PushMarker()
{
    // Saved before Allocate moves both pointers. If Allocate has to grow, they still name the old
    // block, where the open object's original bytes remain for PopMarker to return to. With no
    // block yet, both are expected to be null and popping then empties the allocator.
    char* savedTop = mpTop;
    char* savedObjectStart = mpObjectStart;
    auto* record = static_cast<Marker*>(Allocate(sizeof(Marker), alignof(Marker), 0, true));
    if (!record)
        return false;
    record->mpNext = mpMarkerList;
    record->mpSavedTop = savedTop;
    record->mpSavedObjectStart = savedObjectStart;
    mpMarkerList = record;
    return true;
}

bool StackAllocator::PopMarker()
{
    Marker* record = mpMarkerList;
    if (!record)
        return false;
    mpMarkerList = record->mpNext;
    // Copied out first, because the record lies above the saved top and FreeTo may release the
    // block that holds it.
    char* savedTop = record->mpSavedTop;
    char* savedObjectStart = record->mpSavedObjectStart;
    FreeTo(savedTop);
    // FreeTo closes the object at the saved top; restoring its start reopens the object that was
    // being built when the marker was pushed. Without a block there is nothing to reopen.
    if (mpCurrentBlock)
        mpObjectStart = savedObjectStart;
    return true;
}

} // namespace Zo
