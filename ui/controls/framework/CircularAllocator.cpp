/*
 * Hands out blocks of one buffer by moving two offsets: Allocate sets mHead to the new block, Free
 * sets mTail to the block given back. Equal offsets mean an empty buffer, which is why no block
 * may start at mTail. The two size queries work out Allocate's limits without changing anything.
 */
#include "ui/controls/framework/CircularAllocator.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

namespace Zo::AxlWin {

namespace {

// Gives 8 for 0 to 8 and 16 for 9 to 16.
uint64_t EffectiveAlignment(uint32_t alignment)
{
    const uint64_t a = alignment == 0 ? 1 : alignment;
    return ((a - 1) | 7) + 1;
}

} // namespace

CircularAllocator::CircularAllocator(uint32_t size)
{
    SetSize(size, nullptr);
}

CircularAllocator::~CircularAllocator()
{
    Release();
}

void CircularAllocator::Release()
{
    if (mpBegin)
        Zo::TaggedFree(mpBegin);
    mpBegin = nullptr;
    mSize = mHead = mTail = 0;
}

void CircularAllocator::SetSize(uint32_t size, const char* tag)
{
    // An equal size keeps the blocks in use. A failed allocation leaves mSize at 0, so asking for
    // that size again tries anew.
    if (size == mSize && (mpBegin != nullptr) == (size != 0))
        return;
    Release();
    if (size == 0)
        return;
    mpBegin = static_cast<char*>(Zo::TaggedAlloc(size, tag ? tag : kDefaultTag, 0));
    if (mpBegin)
        mSize = size;
}

void CircularAllocator::Reset()
{
    mHead = mTail = 0;
}

uint64_t CircularAllocator::AlignUp(uint64_t offset, uint64_t align) const
{
    const uint64_t base = reinterpret_cast<uintptr_t>(mpBegin);
    return ((base + offset + align - 1) & ~(align - 1)) - base;
}

bool CircularAllocator::AlignDown(uint64_t offset, uint64_t align, uint64_t& out) const
{
    const uint64_t base = reinterpret_cast<uintptr_t>(mpBegin);
    const uint64_t address = (base + offset) & ~(align - 1);
    // Rounding down can pass the buffer's start when the start is less aligned than asked; the
    // subtraction would then wrap around.
    if (address < base)
        return false;
    out = address - base;
    return true;
}

// In an empty 64-byte buffer aligned to 8, three blocks of 16 start at 48, 32 and 16. A fourth
// would start at 0, which is mTail, and gets null.
void* CircularAllocator::Allocate(uint32_t size, uint32_t alignment)
{
    if (!mpBegin || size > mSize)
        return nullptr;
    const uint64_t a = EffectiveAlignment(alignment);
    uint64_t c = 0;
    if (mHead > mTail)
    {
        // After a wrap: below head, strictly above tail.
        if (size > mHead || !AlignDown(mHead - size, a, c) || c <= mTail)
            return nullptr;
    }
    else if (!(size <= mHead && AlignDown(mHead - size, a, c)))
    {
        // Nothing below head: wrap to the top, strictly above tail.
        if (!AlignDown(uint64_t(mSize) - size, a, c) || c <= mTail)
            return nullptr;
    }
    mHead = uint32_t(c);
    return mpBegin + c;
}

void CircularAllocator::Free(void* block)
{
    if (!mpBegin || !block)
        return;
    const char* p = static_cast<const char*>(block);
    if (p < mpBegin || p > mpBegin + mSize)
        return; // not from this buffer
    mTail = uint32_t(p - mpBegin);
}

uint32_t CircularAllocator::GetLargestFree(uint32_t alignment) const
{
    if (!mpBegin)
        return 0;
    const uint64_t a = EffectiveAlignment(alignment);
    // Space between a and the boundary above it, when a lies below.
    auto span = [](uint64_t top, uint64_t bottom) { return top > bottom ? uint32_t(top - bottom) : 0u; };
    // The first place above tail a block may start at (never tail itself).
    const uint64_t aboveTail = AlignUp(uint64_t(mTail) + 1, a);
    if (mHead > mTail)
        return span(mHead, aboveTail);
    const uint32_t below = span(mHead, AlignUp(0, a));
    const uint32_t above = span(mSize, aboveTail);
    // A block can't span the wrap, so the larger gap counts, not the sum of both.
    return below > above ? below : above;
}

// Holds after a Reset, where mTail is 0: 64 bytes aligned to 8 give 56. A buffer emptied by Free
// has mTail elsewhere and may take less in one block.
uint32_t CircularAllocator::GetCapacity(uint32_t alignment) const
{
    if (!mpBegin)
        return 0;
    const uint64_t first = AlignUp(1, EffectiveAlignment(alignment));
    return first < mSize ? uint32_t(mSize - first) : 0u;
}

} // namespace Zo::AxlWin
