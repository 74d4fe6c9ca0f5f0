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
// After a move order: the mover's speed becomes the object's movement speed in the game mode,
// its top-speed fraction 1.0 while it follows a target on a server (else 1.25), and its
// accelerations are applied again; false without a mover.
bool UpdateMoverSpeed(const cGameObject& object, const cNavAssetInfo& asset, bool clientSimulator, int32_t gameMode);
// Gives the mover its orientation order, by precedence: towards the followed target (not arrived,
// hold or face-target-only flag, target present), towards the target position (hold flag),
// along the facing (jump flag), the direction of travel while travelling; else none.
void UpdateMoverOrientation(const cGameObject& object, bool arrived, const cGameObject* target);
// False without a mover; else whether it moved during its last step.
bool IsMoverProgressing(const cGameObject& object);
// A box obstacle for an object with a locomotion component and none yet (kit handle kept in the
// component); true when made.
bool CreateLocomotionObstacle(cNavigationSpace& space, cGameObject& object, const float position[3],
                              const float orientation[4], const float extents[3], uint32_t blockageFlags);
// Destroys the locomotion obstacle when there is one; true.
bool DestroyLocomotionObstacle(cGameObject& object);
// The mover's plan layer, or the size class of the footprint radius without a mover.
int32_t GetObjectNavSizeClass(const cNavigationSpace& space, const cGameObject& object);
// The mover's current area, else the area under the object on its plan layer; invalid without
// a mover.
compat::navpower::AreaHandle GetObjectNavArea(const cNavigationSpace& space, const cGameObject& object);

// Copies the mover's position and facing back onto the object after a step; true when either
// changed.
bool SyncObjectFromMover(cGameObject& object);

} // namespace Navigation
