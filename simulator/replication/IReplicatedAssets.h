#pragma once
// What field replication needs of the asset catalog: asset fields travel as 32-bit asset ids
// and are held in records as catalog entry slots.

#include <cstdint>

namespace OV {

class IReplicatedAssets
{
public:
    // The entry slot of the asset with that id; 0 (none) for id 0 or an unknown id.
    virtual uint32_t EntrySlotOfId(uint32_t id) = 0;
    // The id of the asset at an entry slot; 0 for slot 0 (none).
    virtual uint32_t IdOfEntrySlot(uint32_t slot) = 0;

protected:
    ~IReplicatedAssets() = default;
};

} // namespace OV
