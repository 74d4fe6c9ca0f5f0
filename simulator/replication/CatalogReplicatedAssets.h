#pragma once
// The asset catalog as field replication sees it: asset ids to entry slots and back.

#include "simulator/replication/IReplicatedAssets.h"

namespace OV {

class cCatalogReplicatedAssets final : public IReplicatedAssets
{
public:
    // The slot of the catalog entry with that id; 0 for id 0 or an id the catalog does not know.
    uint32_t EntrySlotOfId(uint32_t id) override;
    // The id of the entry at a slot; 0 for slot 0.
    uint32_t IdOfEntrySlot(uint32_t slot) override;
};

} // namespace OV
