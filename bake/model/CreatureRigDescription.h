#pragma once
// What the animation runtime reads of a built creature: a view over the rig records of its skin
// build (its block and attachment records, their capability and deform lists, the model type
// and the data flags as the skin build set them). The view borrows the rig's storage.

#include "animation/runtime/rigs/CreatureModelDescription.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

namespace Skinner {
class cSkinPartData;
}

CreatureModelDescription DescribeCreatureRig(const Skinner::cSkinPartData& rig, const Zo::ResourceKey& key);
