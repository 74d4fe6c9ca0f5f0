/*
 * Chooses an allocator by the group id passed in, and keeps a mutex-guarded stack that says which
 * group is current. The two hooks do not consult the stack themselves; their caller hands them the
 * pair on each call.
 */
#include "AxlNetwork/KeldSDK/KeldMemory.h"

#include "Core/AxlKernel/memory/GlobalNew.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <mutex>

namespace {

struct tGroup
{
    uint32_t mId;
    void* mData;
};

constexpr int kGroupSlots = 17;

std::mutex gGroupGuard;
// One stack serves the whole process, so a pushed pair is current for every thread until it is
// popped.
tGroup gGroups[kGroupSlots] = {{kKeldGroupDefault, nullptr}};
int gGroupTop = 0;

} // namespace

void* KeldHostAlloc(size_t size, uint32_t /*tag*/, uint32_t groupId, void* groupData)
{
    if (groupId == kKeldGroupVardaSdk) {
        if (!groupData)
            return nullptr;
        return static_cast<Zo::ICoreAllocator*>(groupData)->Alloc(size, "VardaSDK", 1);
    }
    return Zo::TaggedAlloc(size, "KeldSDK", 0);
}

void KeldHostFree(void* memory, uint32_t /*tag*/, uint32_t groupId, void* groupData)
{
    if (!memory)
        return;
    if (groupId == kKeldGroupVardaSdk) {
        // Allocation returns null for this group without its data, so in that case there is
        // nothing to free.
        if (groupData)
            static_cast<Zo::ICoreAllocator*>(groupData)->Free(memory);
        return;
    }
    Zo::TaggedFree(memory);
}

void KeldMemGroupPush(uint32_t groupId, void* groupData)
{
    std::lock_guard<std::mutex> guard(gGroupGuard);
    // The index can reach 16, the last of the 17 slots; the next push is ignored.
    if (gGroupTop >= kGroupSlots - 1)
        return;
    gGroups[++gGroupTop] = {groupId, groupData};
}

void KeldMemGroupPop()
{
    std::lock_guard<std::mutex> guard(gGroupGuard);
    if (gGroupTop > 0)
        --gGroupTop;
}

void KeldMemGroupCurrent(uint32_t* groupId, void** groupData)
{
    std::lock_guard<std::mutex> guard(gGroupGuard);
    if (groupId)
        *groupId = gGroups[gGroupTop].mId;
    if (groupData)
        *groupData = gGroups[gGroupTop].mData;
}
