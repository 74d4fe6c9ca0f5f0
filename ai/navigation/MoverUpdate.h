#pragma once
// The movers step of every simulator tick (after gravity, before the physics world): each
// walking object's locomotion orders become orders of its kit mover, the navigation space is
// stepped, and the movers' positions, headings, velocities and arrival are written back to the
// objects. Objects without a mover whose movement type is not 0 fly as projectiles. In client
// mode every object but the local player's own follows the partial goal the server sent (with
// the replay flag, every object does). Leaps are puppet-mode arcs to their target. Nothing runs
// while the space holds no nav-mesh. Main thread only.

#include "ai/navigation/NavigationQueries.h"

class cGameObject;
namespace OV {
struct cOVVector3;
}

namespace Navigation {

struct cSimulatorNavigation;
class cNavigationSpace;

// The step over the current simulator's navigation (nothing without one).
void UpdateNavMovers(cSimulatorNavigation& navigation, cGameObject* local, bool replay);

// The one place go-to and follow orders are given: a player's goal is first resolved on the
// nav-mesh (a shortened one drops the stop distances to 0); a formation follower on a server
// follows its target's mover (nothing at all when the target or its mover is missing); every
// other order goes to the goal, facing orient at the goal unless it is zero. The mover's speed
// is updated after either order.
void IssueMoveOrder(const cNavigationSpace& space, cGameObject& object, const Vec3& goal, const Vec3& orient);

// A point 0.75 s of the object's movement speed ahead along its mover's next two corners (the
// goal standing in for missing ones); the last point when the way is shorter.
Vec3 GetLookAheadPoint(const cGameObject& object);

// Advances the object's leap (states 1 start, 2 flying, 3 landing, 4 re-plan, 0 none); true
// while a leap owns the object.
bool UpdateLeap(cGameObject& object, float dt);

// The mover's speed multiplier under an external force: the force in the mover's frame (forward
// +y; kit rotation) cut to length 0.8, then local y + sqrt(1 - local x^2), clamped to
// [minimum, maximum]; 1 for a zero force.
float ExternalForceSpeedMultiplier(const float kitRotation[4], const OV::cOVVector3& force, float minimum,
                                   float maximum);

} // namespace Navigation
