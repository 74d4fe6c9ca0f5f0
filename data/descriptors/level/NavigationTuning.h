#pragma once
// The navigation mesh layer of an agent, from the layers of the global navigation tuning
// ("Global.NavPowerTuning"): scanning from the last layer to the first, the smallest layer
// whose agent radius is at least the radius, and the last layer when the radius exceeds them
// all; -1 without layers.

#include "data/descriptors/tables/NavigationTuning.h"

#include <cstdint>

namespace OV {

int32_t ChooseNavMeshLayer(const NavPowerTuning& tuning, float radius);
int32_t ChooseNavMeshLayer(const NavMeshLayer* layers, uint32_t count, float radius);

// The layer the closest-navigable-position query runs on: n - 2 for n >= 2 layers, 0 for one,
// -1 for none.
int32_t ClosestPositionLayer(uint32_t layerCount);

} // namespace OV
