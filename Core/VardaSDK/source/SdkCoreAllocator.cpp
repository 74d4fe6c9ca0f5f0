#include "Core/VardaSDK/include/VardaSDK/SdkCoreAllocator.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstddef>

namespace Varda {

namespace {

class SdkCoreAllocator final : public Zo::ICoreAllocator
{
public:
    void* Alloc(size_t size, const char*, int, size_t alignment, size_t alignmentOffset) override
    {
        // The groups' memory is aligned for any fundamental type, and no more.
        if (alignmentOffset != 0 || alignment > alignof(std::max_align_t))
            return nullptr;
        return GroupAlloc(kMemoryGroupSdk, size);
    }
    void* Alloc(size_t size, const char*, int) override { return GroupAlloc(kMemoryGroupSdk, size); }
    void Free(void* block, size_t) override { GroupFree(kMemoryGroupSdk, block); }
};

} // namespace

Zo::ICoreAllocator* GetSdkCoreAllocator()
{
    static SdkCoreAllocator allocator;
    return &allocator;
}

} // namespace Varda
