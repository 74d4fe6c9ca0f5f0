#pragma once
// What the front end needs of the block data manager, which fetches creature assets and bakes
// their parts in the background: whether work is queued, and cancelling the queued requests of
// a request group, and the id of the latest bake. Published in the neighbour table once it exists.

#include <cstdint>

// The request group of the creature-asset requests.
inline constexpr uint32_t kCreatureAssetRequestGroup = 0x609B763;

class IBlockDataManager
{
public:
    // Creature requests or part bakes are queued.
    virtual bool HasQueuedWork() = 0;
    // Cancels every queued request of the group (each reported as cancelled).
    virtual void CancelRequestGroup(uint32_t group) = 0;
    // The id of the latest bake (the third word of its record); 0 before any bake.
    virtual uint32_t GetLastBakeId() = 0;

protected:
    ~IBlockDataManager() = default;
};
