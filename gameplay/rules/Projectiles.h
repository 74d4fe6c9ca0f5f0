#pragma once
// Starting a flight and testing what it hits.
//
// Movement types (cGameObject::mMovementType): 0 walks with a mover, 1 straight, 2 ballistic,
// 3 homing, 4 lobbed, 5 orbit, 6 stopped, 7 ground-following. A shot launched at a target
// homes (3); a lob (4) follows the parabola
//   position(t) = start + planeDir s + up (upLinear s + upQuadratic s^2),  s = planeDirLinear t
// which rises to its apex height and reaches the end point after the flight time. A shot's
// jink (wiggle) is packed in mJinkInfo: bits 0-7 amplitude, 8-15 pattern, 16-23 the distance
// to the target (tenths) below which it stops wiggling.
//
// Hit tests use the physics world's queries (group mask 8 creatures, 2 the level) with the
// noun's collision volumes; a candidate passes the filter by team, target and hit list.
// Every function does nothing for an object without locomotion data. Simulation thread only.

#include <cstdint>

class cGameObject;
namespace OV {
struct cLobParams;
struct cOVVector3;
} // namespace OV

namespace Gameplay {

inline constexpr uint8_t kMoveWalk = 0;
inline constexpr uint8_t kMoveStraight = 1;
inline constexpr uint8_t kMoveBallistic = 2;
inline constexpr uint8_t kMoveHoming = 3;
inline constexpr uint8_t kMoveLobbed = 4;
inline constexpr uint8_t kMoveOrbit = 5;
inline constexpr uint8_t kMoveStopped = 6;
inline constexpr uint8_t kMoveGroundFollowing = 7;

inline constexpr float kProjectileEpsilon = 1.0f / 65536.0f;

struct cProjectileHit
{
    uint32_t mHandle; // 0: the level
    float mPoint[3];
};

// Clears the hit state and, when the level lies within range along mDirection, remembers
// where the shot will meet it.
void PrepareStraightFlight(cGameObject& object);
// Homes on target (or flies straight along mDirection without one); returns the jink stop
// distance byte.
uint8_t LaunchProjectile(cGameObject& object, cGameObject* target);
// A lob from the object's position to end. speed > 0 sets the horizontal speed (and the time);
// else the time sets the speed. A time of 0 lands at the end at once.
void LaunchLobbed(cGameObject& object, const OV::cOVVector3& end, float apexHeight, float flightTime, float speed,
                  bool groundCollisionOnly, int32_t bounces, float restitution, bool stopBounceOnCreatures);
// Fills planeDir and the three curve parameters from start, end, up, speed and apex.
void ComputeLobCurve(OV::cLobParams& lob);
// The lob's position t seconds after its start.
OV::cOVVector3 LobPosition(const OV::cLobParams& lob, float t);
// A change of speed modifier keeps the fraction of the flight already flown: the speed scales
// by (new + 1) / (old + 1), the time by the inverse, and the start time moves.
void RescaleLobForSpeed(float newModifier, float oldModifier, OV::cLobParams& lob, uint64_t& startTimeMs,
                        uint64_t nowMs);
// The parabola y = a x^2 + b x + c through three points; false (zeros) when two share an x.
bool FitParabola(const float x[3], const float y[3], float& a, float& b, float& c);

bool PassesHitFilter(cGameObject& candidate, cGameObject& projectile);
// The slot the handle holds or took; 8 when the list is full without it.
uint32_t AddToHitList(uint32_t handle, uint32_t list[8]);
bool TestCreatureHit(cGameObject& projectile, const OV::cOVVector3& motion, cProjectileHit& hit);
bool TestGeometryHit(cGameObject& projectile, cProjectileHit& hit, const OV::cOVVector3& motion);

} // namespace Gameplay
