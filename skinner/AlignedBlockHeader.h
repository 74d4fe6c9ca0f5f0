#pragma once
// The header in front of every 16-byte aligned buffer of the skinner (blob arrays, cell lists).
// It lives only in memory: the two magic words bracket it, the base address is the block the
// buffer was cut from (what is freed), and the count is the number of SkinBlobBlocks in use
// (0 for other buffers). Its size is a multiple of 16, so the data after it stays aligned, and
// the second magic word lies directly in front of the data.

#include <cstddef>
#include <cstdint>

namespace Skinner {

inline constexpr uint32_t kAlignedHeadMagic = 0xD6D6D6D6u;
inline constexpr uint32_t kAlignedTailMagic = 0x29292929u;

struct alignas(16) AlignedBlockHeader
{
    uint32_t mHeadMagic;
    uint32_t mReserved0;
    void* mBase;
    uint32_t mReserved1[2];
    uint32_t mCount;
    uint32_t mTailMagic;
};
static_assert(sizeof(AlignedBlockHeader) % 16 == 0, "the data after the header must stay 16-byte aligned");
static_assert(offsetof(AlignedBlockHeader, mTailMagic) + sizeof(uint32_t) == sizeof(AlignedBlockHeader),
              "the second magic word lies directly in front of the data");

// The header of an aligned buffer (the bytes just in front of it).
inline AlignedBlockHeader* HeaderOfAligned(void* data)
{
    return static_cast<AlignedBlockHeader*>(data) - 1;
}
inline const AlignedBlockHeader* HeaderOfAligned(const void* data)
{
    return static_cast<const AlignedBlockHeader*>(data) - 1;
}

// Writes a header in front of data.
void WriteAlignedHeader(void* data, void* base, uint32_t count);

// A zero-filled buffer of bytes, 16-byte aligned, behind a header holding count; taken from the
// tagged allocator as bytes + sizeof(header) + 15 bytes. Null when the heap is exhausted.
void* AllocAligned16(size_t bytes, uint32_t count, const char* tag);

// Frees a buffer of AllocAligned16 (null is accepted): clears its header and frees the base.
void FreeAligned16(void* data);

} // namespace Skinner
