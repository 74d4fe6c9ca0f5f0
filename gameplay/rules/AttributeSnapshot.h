#pragma once
// Attribute snapshots: a creature's attribute values frozen when one of its abilities or
// modifiers starts, with who is credited (the source, or its blackboard's aggro delegate) and the
// player it belongs to (a pet's is its master's). Later heals and damage read the snapshot, so
// an effect keeps the strength it was cast with. Records live in the simulator's snapshot pool
// (server mode only), reached by handle. Simulation thread only.

#include <cstdint>

class cGameObject;

inline constexpr uint32_t kAttributeSnapshotTypeId = 0x0993DBD5u;
inline constexpr uint32_t kAttributeSnapshotCapacity = 512;
inline constexpr uint32_t kSnapshotValueCount = 112;
inline constexpr uint8_t kSnapshotNoPlayer = 255;

struct cAttributeSnapshot
{
    uint32_t mHandle; // the pool's
    uint32_t mSource;
    uint32_t mSourceAsset; // the source's noun as an asset slot
    uint32_t mCredited;
    uint8_t mPlayerIndex;
    uint8_t mPrimaryAttribute;
    uint32_t mAbilityId;
    float mValues[kSnapshotValueCount];
};

namespace Gameplay {

// A snapshot of the source's values (its attribute delegate's when that resolves); null without
// attributes or with the pool full.
cAttributeSnapshot* TakeAttributeSnapshot(const cGameObject& source, uint32_t abilityId);
// A new record with everything but the source asset copied; null when the pool is full.
cAttributeSnapshot* CopyAttributeSnapshot(const cAttributeSnapshot& snapshot);
cAttributeSnapshot* FindAttributeSnapshot(uint32_t handle);
// Nothing for a handle that is not live.
void RemoveAttributeSnapshot(uint32_t handle);
// The ability's scalingAttribute when the snapshot's ability names one, else its primary
// attribute.
int32_t GetSnapshotScalingAttribute(const cAttributeSnapshot& snapshot);

// The object's own snapshot becomes a copy of the one the handle names, its earlier copy
// released; nothing when the handle is not live or the pool has no room for the copy.
void SetObjectAttributeSnapshot(cGameObject& object, uint32_t snapshot);
// The handle of the object's own copy, 0 for none.
uint32_t GetObjectAttributeSnapshot(const cGameObject& object);
// Releases the object's own copy and clears it.
void ReleaseObjectAttributeSnapshot(cGameObject& object);

} // namespace Gameplay
