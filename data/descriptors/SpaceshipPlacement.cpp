/*
 * Works out where a slot of an interface group sits by adding per-slot adjustments to the group's
 * base values. A constant table maps each group to the members of the tuning record that hold its
 * data, so one function serves all groups. The function only reads the tuning and keeps no state.
 */
#include "data/descriptors/SpaceshipPlacement.h"

#include "data/descriptors/tables/SpaceshipTuning.h"

namespace OV {

namespace {

// Pointers to members, not addresses, so the table is independent of any one tuning record and is
// applied with .* to the record passed in.
struct GroupMembers
{
    cOVVector3 SpaceshipTuning::*mOffsetBase;
    cOVVector3 SpaceshipTuning::*mRotationBase;
    float SpaceshipTuning::*mScaleBase;
    tArenaPointer<cOVVector3> SpaceshipTuning::*mOffsets;
    uint32_t SpaceshipTuning::*mOffsetCount;
    tArenaPointer<cOVVector3> SpaceshipTuning::*mRotations;
    uint32_t SpaceshipTuning::*mRotationCount;
    tArenaPointer<float> SpaceshipTuning::*mScales;
    uint32_t SpaceshipTuning::*mScaleCount;
};

// Pastes the group name into the member names: Small_placard yields mSmall_placard_offset_base and
// so on. The initialisers are positional and must keep the order of GroupMembers.
#define QM_GROUP(G)                                                                                    \
    {&SpaceshipTuning::m##G##_offset_base, &SpaceshipTuning::m##G##_rotation_base,                     \
     &SpaceshipTuning::m##G##_scale_base,  &SpaceshipTuning::m##G##_offset,                            \
     &SpaceshipTuning::m##G##_offsetCount, &SpaceshipTuning::m##G##_rotation,                          \
     &SpaceshipTuning::m##G##_rotationCount, &SpaceshipTuning::m##G##_scale,                           \
     &SpaceshipTuning::m##G##_scaleCount}

// Indexed by the value of eSpaceshipPlacementGroup, so the entries must stay in the order of that
// enum.
const GroupMembers kGroups[] = {
    QM_GROUP(Small_placard),   QM_GROUP(Small_deck_placard), QM_GROUP(Large_placard),
    QM_GROUP(Large_deck_placard), QM_GROUP(Context_menu),    QM_GROUP(Deck_context_menu),
    QM_GROUP(Empty_squad_slot),
};
#undef QM_GROUP

cOVVector3 Add(cOVVector3 a, const cOVVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

} // namespace

SpaceshipPlacement GetSpaceshipPlacement(const SpaceshipTuning& tuning, eSpaceshipPlacementGroup group, uint32_t slot)
{
    const uint32_t g = uint32_t(group);
    if (g >= std::size(kGroups))
        return {{0, 0, 0}, {0, 0, 0}, 1.0f};
    const GroupMembers& m = kGroups[g];
    SpaceshipPlacement p{tuning.*m.mOffsetBase, tuning.*m.mRotationBase, tuning.*m.mScaleBase};
    // Each list has its own count, so a slot can lie beyond one list and still be adjusted by
    // another.
    if (const cOVVector3* offsets = (tuning.*m.mOffsets).Get(); offsets && slot < tuning.*m.mOffsetCount)
        p.mOffset = Add(p.mOffset, offsets[slot]);
    if (const cOVVector3* rotations = (tuning.*m.mRotations).Get(); rotations && slot < tuning.*m.mRotationCount)
        p.mRotation = Add(p.mRotation, rotations[slot]);
    // The scale is added, not multiplied: a base of 1.0 with an element of 0.25 gives 1.25.
    if (const float* scales = (tuning.*m.mScales).Get(); scales && slot < tuning.*m.mScaleCount)
        p.mScale += scales[slot];
    return p;
}

} // namespace OV
