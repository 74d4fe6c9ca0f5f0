#pragma once
// The per-tick flight of objects whose movement type is not 0 (see Projectiles.h): straight
// shots that wiggle (jink) early and steer back to their course, ballistic shots under
// gravity, homing shots, lobbed arcs that may bounce, orbiting objects and shots that follow
// the ground. Hits are recorded in the locomotion data's flight state for the scripts; the
// hit tests run only outside client mode (a client's hits come from the server). After each
// step the physics world moves the object's actors to it. Simulation thread only.

#include <cstdint>

class cGameObject;
namespace OV {
struct cOVVector3;
}

namespace Gameplay {

// dt in seconds. Nothing without locomotion data or for types 0, 6 and unknown ones.
void UpdateProjectileMotion(cGameObject& object, float dt);

void UpdateStraightFlight(cGameObject& object, float dt);
void UpdateBallisticFlight(cGameObject& object, float dt);
void UpdateHomingFlight(cGameObject& object, float dt);
void UpdateLobbedFlight(cGameObject& object);
void UpdateOrbit(cGameObject& object, float dt);
void UpdateGroundFollowing(cGameObject& object, float dt);

// Advances the jink clock (a period of 0.25 s, four pattern bits, eight periods in all) and
// turns direction about up by amplitude / 255 x 1.5 radians to the side of the jink state.
void ApplyJink(cGameObject& object, OV::cOVVector3& direction, float dt);
// Turns the velocity in the horizontal plane toward desired by at most dt x rate radians,
// taking desired's vertical part; nothing when already within about 8 degrees.
void TurnTowards(cGameObject& object, const OV::cOVVector3& desired, float dt, float rate);

} // namespace Gameplay
