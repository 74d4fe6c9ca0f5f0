// The patch engine's parent allocator in the game: tagged allocations of the program's heap.
#pragma once

#include "Core/AxlKernel/memory/ICoreAllocator.h"

namespace Sound
{

class cPatchAllocator final : public Zo::ICoreAllocator
{
public:
    void* Alloc(size_t size, const char* name, int flags, size_t alignment, size_t alignmentOffset = 0) override;
    void* Alloc(size_t size, const char* name, int flags) override;
    void Free(void* block, size_t size = 0) override;
};

} // namespace Sound
