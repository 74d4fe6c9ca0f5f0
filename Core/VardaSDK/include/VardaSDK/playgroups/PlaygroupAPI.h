#pragma once
// PlaygroupAPI (hub slot 4, memory group 6): the playgroups API. Making it sets the
// program-wide peer port from its creation parameters when they give one.

#include "Core/VardaSDK/include/VardaSDK/VardaApi.h"

#include <cstdint>

namespace Varda {

class IVardaAllocator;

namespace Playgroups {

class PlaygroupAPI final : public VardaApi
{
public:
    static constexpr uint32_t kApiSlot = 4;
    static constexpr uint8_t kMemoryGroup = 6;

    struct CreateParameters
    {
        uint16_t mMaxPlaygroups = 1;       // not read here
        uint16_t mMaxMembersPerPlaygroup = 0; // not read here
        uint16_t mPeerPort = 0;            // 0 keeps the peer port as it is
    };

    // Nothing when the hub holds a playgroups API; otherwise the peer port (when not 0), the
    // group's allocator (when the group has none) and the API in its slot.
    static void createAPI(VardaHub& hub, const CreateParameters& parameters, IVardaAllocator* allocator);

    explicit PlaygroupAPI(VardaHub& hub) : VardaApi(hub) {}
};

} // namespace Playgroups
} // namespace Varda
