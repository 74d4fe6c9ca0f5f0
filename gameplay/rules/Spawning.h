#pragma once
// Entry points that build an object's creation marker and create it through the object manager:
// spawning from code, and spawning an object a game server described in a create record.
// Orientations go into the marker as three angles in degrees and come back out through the
// object manager's one conversion (q = qz qy qx).

#include <cstdint>

class cGameObject;
struct cGameObjectCreateData;
namespace OV {
class cAsset;
struct cTarnMarker;
struct Markerset;
} // namespace OV

namespace Gameplay {

class cObjectManager;

// Null pointers give the origin, no rotation, scale 1.0 and zero dimensions; an id of 0 takes the
// asset's id. The new object, or null.
cGameObject* SpawnGameObject(cObjectManager& manager, OV::cAsset* noun, uint64_t objectId, const float* scale,
                             const float* position, const float* orientation, const float* dimensions);
// The same, driven by a player.
cGameObject* SpawnPlayerControlledObject(cObjectManager& manager, OV::cAsset* noun, uint32_t idLow, uint32_t idHigh,
                                         const float* scale, const float* position, const float* orientation);
// An object described by a game server: its noun (a catalog slot), place, angles, id, scale,
// collision and player bytes; then its team and, for a team other than 0, a refresh of its mover
// settings. Null, and nothing made, for a noun the catalog does not hold.
cGameObject* SpawnFromServerDescription(cObjectManager& manager, const cGameObjectCreateData& description);

// The object a level marker places (the marker's noun, place, angles, scale and flags, with its
// markerset and index); when its noun is a spawn point with a team above 0, each creation also
// adds the marker's place and rotation to the current simulator's spawn points of that team.
cGameObject* SpawnFromMarker(cObjectManager& manager, const OV::Markerset* markerset, const OV::cTarnMarker& marker,
                             int32_t markerIndex);

} // namespace Gameplay
