/*
 * Hands out zero-filled 16-byte aligned buffers cut from larger tagged blocks and frees them
 * again. The header in front of the data remembers the block's true start, so a free needs just
 * the data pointer.
 */
#include "skinner/AlignedBlockHeader.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <cstring>

namespace Skinner {

void WriteAlignedHeader(void* data, void* base, uint32_t count)
{
    AlignedBlockHeader* header = HeaderOfAligned(data);
    std::memset(header, 0, sizeof(*header));
    header->mHeadMagic = kAlignedHeadMagic;
    header->mBase = base;
    header->mCount = count;
    header->mTailMagic = kAlignedTailMagic;
}

void* AllocAligned16(size_t bytes, uint32_t count, const char* tag)
{
    // The 15 spare bytes cover the worst rounding: a base ending in 1 moves up by 15.
    const size_t total = bytes + sizeof(AlignedBlockHeader) + 15;
    void* base = Zo::TaggedAlloc(total, tag, 0);
    if (!base)
        return nullptr;
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(base) + 15) & ~uintptr_t(15);
    void* data = reinterpret_cast<void*>(aligned + sizeof(AlignedBlockHeader));
    WriteAlignedHeader(data, base, count);
    std::memset(data, 0, bytes);
    return data;
}

void FreeAligned16(void* data)
{
    if (!data)
        return;
    AlignedBlockHeader* header = HeaderOfAligned(data);
    // Read the base before the header is cleared, which wipes it.
    void* base = header->mBase;
    std::memset(header, 0, sizeof(*header));
    Zo::TaggedFree(base);
}

} // namespace Skinner
