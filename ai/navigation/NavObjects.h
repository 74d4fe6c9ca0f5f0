#pragma once
// Game objects in the navigation space: a walking object (one with a locomotion component whose
// movement type is 0) gets a kit mover; an object that only blocks the way gets a kit obstacle.
// The object's navigation handle holds the mover's id in its low 32 bits and the obstacle's in
// its high 32 bits (0: none).

#include "compat/navpower/navpower.h"

#include <cstdint>

class cGameObject;

namespace Navigation {

class cNavigationSpace;

// What the object's asset says about navigation.
struct cNavAssetInfo
{
    bool obstacle = false;     // the asset's obstacle flag
    bool collision = false;    // the asset has collision data
    bool pathBlocking = true;  // clear: the obstacle leaves bit 2 of its blockage clear
    bool hasLocomotionTuning = false;
    float acceleration = 30.0f, deceleration = 30.0f, turnRate = 30.0f;
};

// The object's mover tuning over the kit's defaults (speed fields left as they are).
compat::navpower::MoverTune BuildMoverTune(const cNavigationSpace& space, const cGameObject& object,
                                           const cNavAssetInfo& asset, const compat::navpower::MoverTune& base);
// The size class of a footprint radius over the space's layers.
int32_t SpaceSizeClass(const cNavigationSpace& space, float radius);

compat::navpower::MoverHandle ObjectMover(const cGameObject& object);
compat::navpower::ObstacleHandle ObjectObstacle(const cGameObject& object);

// The three hooks of the space.
void OnObjectCreated(cNavigationSpace& space, cGameObject& object, const cNavAssetInfo& asset);
void OnObjectTeleported(cNavigationSpace& space, cGameObject& object, const cNavAssetInfo& asset);
void OnObjectDestroyed(cGameObject& object);

// Re-applies the collision filter, link usage and size class to the object's mover; false.
bool UpdateNavMoverSettings(const cNavigationSpace& space, cGameObject& object, bool ownerPlayerControlled);
// Copies the mover's position and facing back onto the object after a step; true when either
// changed.
bool SyncObjectFromMover(cGameObject& object);

} // namespace Navigation
