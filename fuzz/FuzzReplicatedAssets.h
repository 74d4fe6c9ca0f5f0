#pragma once
// The asset catalog as the replication fuzz targets see it: every id has an entry slot of its
// own bits, so asset fields take both none and non-zero slots.

#include "simulator/replication/IReplicatedAssets.h"

#include <cstdint>

class cFuzzReplicatedAssets : public OV::IReplicatedAssets
{
public:
    uint32_t EntrySlotOfId(uint32_t id) override { return id & 0xfff0u; }
    uint32_t IdOfEntrySlot(uint32_t slot) override { return slot; }
};
