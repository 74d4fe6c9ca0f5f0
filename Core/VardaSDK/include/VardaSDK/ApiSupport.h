#pragma once
// What the hub's API objects share when they are made: their memory group's allocator, their
// component on every user's component manager, and allocation from their memory group.

#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

#include <cstddef>

namespace Varda {

// Gives group the allocator unless it has one already.
inline void AdoptGroupAllocator(MemoryGroupId group, IVardaAllocator* allocator)
{
    if (IVardaAllocator* previous = SetGroupAllocator(group, allocator))
        SetGroupAllocator(group, previous);
}

// Adds the component to every user's component manager (present ones stay).
inline void AddComponentForEveryUser(VardaHub& hub, uint16_t id, ComponentFactory factory)
{
    for (uint32_t user = 0; user < hub.getUserCount(); ++user)
        if (ComponentManager* manager = hub.getComponentManager(user))
            manager->addComponent(id, factory);
}

// Objects of a class deriving from this live in memory group G; new gives null when the
// group's allocator fails.
template <MemoryGroupId G>
struct GroupAllocated
{
    static void* operator new(size_t size) noexcept { return GroupAlloc(G, size); }
    static void operator delete(void* block) { GroupFree(G, block); }
};

} // namespace Varda
