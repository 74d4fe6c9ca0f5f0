#include "Core/VardaSDK/include/VardaSDK/SdkCoreAllocator.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <array>
#include <cstddef>
#include <utility>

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

template <size_t... Group>
std::array<SdkCoreAllocator, sizeof...(Group)> MakeGroupAllocators(std::index_sequence<Group...>)
{
    return {SdkCoreAllocator(MemoryGroupId(Group))...};
}

} // namespace

Zo::ICoreAllocator* GetSdkCoreAllocator() { return GetGroupCoreAllocator(kMemoryGroupSdk); }

Zo::ICoreAllocator* GetGroupCoreAllocator(MemoryGroupId group)
{
    // One for each group, all made on the first call.
    static std::array<SdkCoreAllocator, kMemoryGroupCount> allocators =
        MakeGroupAllocators(std::make_index_sequence<kMemoryGroupCount>());
    const uint32_t index = group & 0x7Fu;
    return index < kMemoryGroupCount ? &allocators[index] : nullptr;
}

} // namespace Varda
