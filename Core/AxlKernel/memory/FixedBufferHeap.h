#pragma once
// A small general allocator over a buffer its owner supplies (often inline in the owner):
// first-fit blocks with a header each, split on allocation and merged with free neighbours
// on free. A request that does not fit in the buffer comes from the general heap; every
// block goes back to where it came from.
//
// Not thread-safe.

#include <cstddef>
#include <cstdint>

namespace Zo {

class FixedBufferHeap
{
public:
    // The buffer must outlive the heap; its start is aligned to 16 by the heap.
    FixedBufferHeap(void* buffer, size_t size);
    FixedBufferHeap(const FixedBufferHeap&) = delete;
    FixedBufferHeap& operator=(const FixedBufferHeap&) = delete;

    // Null only when the general heap is out of memory too. Alignment is a power of two of
    // at most 16.
    void* Allocate(size_t size, size_t alignment = 8);
    // Null is ignored.
    void Free(void* block);
    // Forgets every block of the buffer (the general heap's blocks must be freed first).
    void Reset();

    bool InBuffer(const void* block) const;
    // Bytes the buffer can hand out as one block when it is empty.
    size_t Capacity() const;

private:
    struct Header
    {
        uint32_t mSize; // bytes after the header
        uint32_t mFree;
        uint64_t mPad;
    };
    static_assert(sizeof(Header) == 16);

    Header* First() const { return reinterpret_cast<Header*>(mpStart); }
    Header* Next(Header* h) const;

    unsigned char* mpStart = nullptr;
    unsigned char* mpEnd = nullptr;
};

// The heap with its buffer of N bytes inside.
template <size_t N>
class tFixedBufferHeap : public FixedBufferHeap
{
public:
    tFixedBufferHeap() : FixedBufferHeap(mBuffer, N) {}

private:
    alignas(16) unsigned char mBuffer[N];
};

} // namespace Zo
