#pragma once
// Geometric queries on a creature's parts: a ray against a part's oriented box (slab method),
// and the condition predicates the runtime evaluates lazily per skeleton through a table
// indexed by condition bit.

#include <cstdint>

class cCreatureRig;

namespace ProceduralAnim::Parts {

// The ray (origin, direction) against the box at centre whose unit axes are the columns of
// axes (3 x 3, row by row: axis k is elements k, k + 3, k + 6), of full edge lengths sizeX,
// sizeY, sizeZ. True when it meets the box; the entry parameter (negative when the origin is
// inside or beyond the box) and the outward normal of the face entered go to the optional
// outputs. A ray parallel to a pair of faces meets the box only inside their slab.
bool RayOrientedBoxTest(const float origin[3], const float direction[3], const float centre[3], const float axes[9],
                        float sizeX, float sizeY, float sizeZ, float* outEnter, float* outNormal);

// Whether any joint of the skeleton has a capability flag of the mask.
bool AnyBlockHasFlags(const cCreatureRig& skeleton, uint32_t mask);

using ConditionPredicate = bool (*)(const cCreatureRig& skeleton);
constexpr int32_t kConditionCount = 3;
// Bit 0: the first joint's local Y axis points down by more than 0.7 (2 (y z + w x) < -0.7);
// bit 1: a joint carries flag 0x40; bit 2: a joint carries flag 0x4.
extern const ConditionPredicate kConditionTable[kConditionCount];
// The predicate of a bit, false for a bit outside the table.
bool EvaluateCondition(const cCreatureRig& skeleton, int32_t bit);

} // namespace ProceduralAnim::Parts
