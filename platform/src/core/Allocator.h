#pragma once
// The allocator interface that turns a MemoryRequirement into blocks, the built-in
// allocator over the aligned memory hooks, and the core's current allocator.

#include "platform/src/core/MemoryRequirement.h"

namespace tz::core {

class IAllocator
{
public:
    virtual ~IAllocator() = default;
    virtual MemoryBlocks* Alloc(MemoryBlocks* result, const MemoryRequirement& requirement, uint32_t flags) = 0;
    virtual void Free(MemoryBlocks* blocks) = 0;
    // Frees the disposable kinds (1 and 3) and clears them in blocks; kinds 0 and 2 stay.
    virtual void FreeDisposable(MemoryBlocks* blocks);

    // One block of one kind: a requirement with only that kind set.
    void* AllocBlock(uint32_t size, uint32_t alignment, uint32_t kind = kMemoryMain);
    void FreeBlock(void* block, uint32_t kind = kMemoryMain);
};

class DefaultAllocator final : public IAllocator
{
public:
    MemoryBlocks* Alloc(MemoryBlocks* result, const MemoryRequirement& requirement, uint32_t flags) override;
    void Free(MemoryBlocks* blocks) override;
};

void SetAllocator(IAllocator* allocator);
IAllocator* GetAllocator();

} // namespace tz::core
