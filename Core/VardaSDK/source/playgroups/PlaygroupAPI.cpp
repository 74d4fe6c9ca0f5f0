/*
 * Creates the playgroup API for a hub at most once; a repeated call returns before it touches the
 * port or the allocator.
 */
#include "Core/VardaSDK/include/VardaSDK/playgroups/PlaygroupAPI.h"

#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

namespace Varda {
namespace Playgroups {

void PlaygroupAPI::createAPI(VardaHub& hub, const CreateParameters& parameters, IVardaAllocator* allocator)
{
    if (hub.getApi(kApiSlot))
        return;
    if (parameters.mPeerPort != 0)
        SetPeerPort(parameters.mPeerPort);
    // A previous allocator is put back, so the first one set stays.
    if (allocator)
        if (IVardaAllocator* previous = SetGroupAllocator(kMemoryGroup, allocator))
            SetGroupAllocator(kMemoryGroup, previous);
    auto* api = new PlaygroupAPI(hub);
    // A negative result means the hub did not take the object.
    if (hub.addApi(kApiSlot, api) < 0)
        delete api;
}

} // namespace Playgroups
} // namespace Varda
