#include "Core/VardaSDK/include/VardaSDK/Tdf.h"

#include <cstring>

namespace Varda {

namespace {

// The string block holds decoded texts, session keys and tokens among them: it is overwritten
// before it goes back to the memory group.
void FreeBlock(MemoryGroupId group, uint8_t* block, size_t size)
{
    if (block)
        explicit_bzero(block, size);
    GroupFree(group, block);
}

} // namespace

Tdf::~Tdf() { releaseStringBlock(); }

uint8_t* Tdf::setStringBlock(size_t size)
{
    FreeBlock(mGroup, mBlock, mBlockSize);
    mBlock = nullptr;
    mBlockSize = 0;
    if (size == 0)
        return nullptr;
    mBlock = static_cast<uint8_t*>(GroupAlloc(mGroup, size));
    mBlockSize = mBlock ? size : 0;
    return mBlock;
}

void Tdf::adoptStringBlock(uint8_t* block, size_t size)
{
    if (block != mBlock)
        FreeBlock(mGroup, mBlock, mBlockSize);
    mBlock = block;
    mBlockSize = block ? size : 0;
}

uintptr_t Tdf::headerWord() const
{
    return mBlock ? reinterpret_cast<uintptr_t>(mBlock) : ((uintptr_t(mGroup) << 8) | 1u);
}

void DestroyTdf(Tdf* tdf)
{
    if (!tdf)
        return;
    const MemoryGroupId group = tdf->getMemoryGroup();
    tdf->~Tdf();
    GroupFree(group, tdf);
}

} // namespace Varda
