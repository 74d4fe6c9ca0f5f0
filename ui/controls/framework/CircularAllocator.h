#pragma once
// Variable-sized blocks from one fixed buffer, handed out first in, first out: blocks are
// carved downward from the top of the buffer and wrap to the top again when the bottom is
// reached. There is no per-block header; the user keeps its blocks in order and frees the
// oldest one by telling where it starts (everything allocated before it is freed with it).
//
// head is the start of the newest block, tail the start of the block last freed (the buffer's
// start after a reset). head <= tail: the blocks in use lie in [head, tail), new ones go below
// head and then wrap above tail. head > tail: the newest lie in [head, end), the older ones
// below tail; new blocks go below head and must stay above tail. A block never starts at tail.
// Everything is kept as offsets from the buffer's start, so no address below it is formed.

#include <cstddef>
#include <cstdint>

namespace Zo::AxlWin {

class CircularAllocator
{
public:
    static constexpr const char* kDefaultTag = "AxlWin/CircularAllocator";

    // size 0: no buffer.
    explicit CircularAllocator(uint32_t size = 0);
    ~CircularAllocator();
    CircularAllocator(const CircularAllocator&) = delete;
    CircularAllocator& operator=(const CircularAllocator&) = delete;

    // Nothing when the size is the current one; otherwise drops every block and the buffer and
    // makes a new buffer of size bytes (none for 0, or when memory is short).
    void SetSize(uint32_t size, const char* tag = nullptr);
    // Drops every block.
    void Reset();
    // A block of size bytes at an address aligned to max(8, alignment rounded up to a multiple
    // of 8); null when it does not fit now, or when there is no buffer.
    void* Allocate(uint32_t size, uint32_t alignment);
    // The block (the oldest in use) and everything allocated before it become free.
    void Free(void* block);
    // The largest size Allocate with this alignment accepts now (0 without a buffer).
    uint32_t GetLargestFree(uint32_t alignment) const;
    // The largest size an empty buffer accepts with this alignment (0 without a buffer).
    uint32_t GetCapacity(uint32_t alignment) const;

    uint32_t GetSize() const { return mSize; }
    char* GetBegin() const { return mpBegin; }
    char* GetEnd() const { return mpBegin ? mpBegin + mSize : nullptr; }
    char* GetHead() const { return mpBegin ? mpBegin + mHead : nullptr; }
    char* GetTail() const { return mpBegin ? mpBegin + mTail : nullptr; }

private:
    void Release();
    // The lowest offset at or above offset whose address is aligned to align.
    uint64_t AlignUp(uint64_t offset, uint64_t align) const;
    // The highest offset at or below offset whose address is aligned; false below the start.
    bool AlignDown(uint64_t offset, uint64_t align, uint64_t& out) const;

    char* mpBegin = nullptr;
    uint32_t mSize = 0;
    uint32_t mHead = 0;
    uint32_t mTail = 0;
};

} // namespace Zo::AxlWin
