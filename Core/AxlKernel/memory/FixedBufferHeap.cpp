/*
 * Carves a caller's buffer into blocks that lie back to back, each behind a 16-byte header, so the
 * next header is found by adding a block's size to the present one. Allocation walks the headers
 * from the start and takes the first free block that is large enough; when none fits, the C
 * library supplies the memory. Free tells the two kinds apart by address.
 */
#include "Core/AxlKernel/memory/FixedBufferHeap.h"

#include <cstdlib>
#include <new>

namespace Zo {

FixedBufferHeap::FixedBufferHeap(void* buffer, size_t size)
{
    auto* raw = static_cast<unsigned char*>(buffer);
    const auto at = reinterpret_cast<uintptr_t>(raw);
    // An address ending in hexadecimal 4 skips 12 bytes; the outer remainder turns the 16 of an
    // aligned address into 0.
    const size_t skip = (16 - at % 16) % 16;
    // A buffer that is too small leaves mpStart null, and requests then go to the general heap.
    if (!buffer || size < skip + 2 * sizeof(Header))
        return;
    mpStart = raw + skip;
    mpEnd = mpStart + (size - skip) / 16 * 16;
    Reset();
}

void FixedBufferHeap::Reset()
{
    if (!mpStart)
        return;
    Header* h = First();
    h->mSize = uint32_t(size_t(mpEnd - mpStart) - sizeof(Header));
    h->mFree = 1;
    h->mPad = 0;
}

size_t FixedBufferHeap::Capacity() const
{
    return mpStart ? size_t(mpEnd - mpStart) - sizeof(Header) : 0;
}

bool FixedBufferHeap::InBuffer(const void* block) const
{
    const auto* p = static_cast<const unsigned char*>(block);
    return mpStart && p >= mpStart && p < mpEnd;
}

FixedBufferHeap::Header* FixedBufferHeap::Next(Header* h) const
{
    unsigned char* next = reinterpret_cast<unsigned char*>(h) + sizeof(Header) + h->mSize;
    return next < mpEnd ? reinterpret_cast<Header*>(next) : nullptr;
}

void* FixedBufferHeap::Allocate(size_t size, size_t alignment)
{
    (void)alignment; // blocks start 16-aligned
    const size_t wanted = ((size ? size : 1) + 15) & ~size_t(15);
    for (Header* h = mpStart ? First() : nullptr; h; h = Next(h))
    {
        if (!h->mFree || h->mSize < wanted)
            continue;
        // Splits when the rest can hold a header and 16 bytes: with 32 wanted, a block of 64
        // leaves a block of 16, while one of 48 is handed out whole.
        if (h->mSize >= wanted + sizeof(Header) + 16)
        {
            auto* rest = reinterpret_cast<Header*>(reinterpret_cast<unsigned char*>(h) + sizeof(Header) + wanted);
            rest->mSize = uint32_t(h->mSize - wanted - sizeof(Header));
            rest->mFree = 1;
            rest->mPad = 0;
            h->mSize = uint32_t(wanted);
        }
        h->mFree = 0;
        return h + 1;
    }
    // Does not fit: the general heap, 16-aligned like the buffer's blocks.
    return std::aligned_alloc(16, wanted);
}

void FixedBufferHeap::Free(void* block)
{
    if (!block)
        return;
    if (!InBuffer(block))
    {
        std::free(block);
        return;
    }
    Header* h = static_cast<Header*>(block) - 1;
    h->mFree = 1;
    // Merge every run of free blocks, so that freed space is whole again.
    for (Header* at = First(); at; at = Next(at))
        while (at->mFree)
        {
            Header* next = Next(at);
            if (!next || !next->mFree)
                break;
            at->mSize += uint32_t(sizeof(Header) + next->mSize);
        }
}

} // namespace Zo
