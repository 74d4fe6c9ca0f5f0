#pragma once
// Scaling one part of a creature's rig (its part records, in build order): the part grows by a
// factor and its children move away from it by the same factor, each carrying its own subtree
// along, so the subtree keeps its shape. The capability scaling of the creature's variant
// models and preview runs on it.

#include "skinner/SkinPartData.h"

#include <cstdint>

// Multiplies the scale of record index by the factor; every later record whose parent is index
// moves to p + factor x (child - p), p being the part's position, and its descendants follow
// that child's own displacement.
void ScaleRigPart(Skinner::SkinPartRecord* records, int32_t count, int32_t index, float factor);
// Adds the offset to the position of every later record whose parent chain leads to index.
void ShiftRigSubtree(Skinner::SkinPartRecord* records, int32_t count, int32_t index, const float offset[3]);
