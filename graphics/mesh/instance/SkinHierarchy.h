#pragma once
// The skeleton of a model arena's skinned part (object type 0x7000C). The record names its
// interpolator (one channel per bone), its hierarchy words and one inverse bind matrix per
// bone; the bones' ids are the channel ids the interpolator matches against animations:
// the channel set of its channel map, else the channel-id list of the animation it is
// bound to. Arrays the record names must lie inside one object of the arena, since the
// records do not state their lengths.

#include "graphics/world/SkinPalette.h"

#include <cstdint>

class cObjectArenaResource;
namespace tz::core {
class Arena;
}
namespace tz::anim {
struct SkeletonToPalette;
}

struct ArenaSkinHierarchy
{
    tz::anim::SkeletonToPalette* record = nullptr;
    SkeletonData skeleton;                 // hierarchy words, ids and bone count
    const Matrix4* inverseBind = nullptr;  // one per bone
};

// The object of the first entry of type 0x7000C of the resource's arena, or null.
tz::anim::SkeletonToPalette* FindSkinHierarchy(const cObjectArenaResource* resource);
// The ids of the interpolator's count bones (its channel set, else its animation's channel
// ids), or null when neither list lies in the arena with at least count ids.
const uint32_t* SkinBoneIds(const tz::core::Arena* arena, const tz::anim::SkeletonToPalette* record, uint32_t count);
// The record's skeleton with its ids and inverse bind matrices; false, out left with no
// skeleton (count 0), when the record has no bones, no hierarchy words, no ids or no bind
// matrices in the arena.
bool ReadSkinHierarchy(const tz::core::Arena* arena, tz::anim::SkeletonToPalette* record, ArenaSkinHierarchy& out);
// The first skinned part of the resource read as above; false without one.
bool ReadSkinHierarchy(const cObjectArenaResource* resource, ArenaSkinHierarchy& out);
