#include "Core/VardaSDK/include/VardaSDK/SdkCoreAllocator.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstddef>

namespace Varda {

namespace {

class SdkCoreAllocator final : public Zo::ICoreAllocator
{
public:
    explicit SdkCoreAllocator(MemoryGroupId group = kMemoryGroupSdk) : mGroup(group) {}

    void* Alloc(size_t size, const char*, int, size_t alignment, size_t alignmentOffset) override
    {
        // The groups' memory is aligned for any fundamental type, and no more.
        if (alignmentOffset != 0 || alignment > alignof(std::max_align_t))
            return nullptr;
        return GroupAlloc(mGroup, size);
    }
    void* Alloc(size_t size, const char*, int) override { return GroupAlloc(mGroup, size); }
    void Free(void* block, size_t) override { GroupFree(mGroup, block); }

private:
    MemoryGroupId mGroup;
};

} // namespace

Zo::ICoreAllocator* GetSdkCoreAllocator()
{
    static SdkCoreAllocator allocator;
    return &allocator;
}

Zo::ICoreAllocator* GetGroupCoreAllocator(MemoryGroupId group)
{
    static SdkCoreAllocator* allocators[kMemoryGroupCount] = {};
    const uint32_t index = group & 0x7Fu;
    if (index >= kMemoryGroupCount)
        return nullptr;
    if (!allocators[index])
        allocators[index] = new SdkCoreAllocator(MemoryGroupId(index));
    return allocators[index];
}

} // namespace Varda
