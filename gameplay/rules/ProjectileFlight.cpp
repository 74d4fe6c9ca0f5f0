/*
 * Advances a moving object by one tick. UpdateProjectileMotion picks a step by movement type; the
 * step works out velocity and displacement, tests for hits where its type has such tests, then
 * writes position and orientation with their changed flags, and the physics actors are synced
 * last. State between ticks lives in the object's locomotion data, which the launch functions fill
 * and the steps go on updating. A recorded hit sets flags and a point there and ends the step
 * early, except that a piercing straight shot flies on. Homing falls back on the straight step
 * while it has no living target.
 */
#include "gameplay/rules/ProjectileFlight.h"

#include "ai/physics/IGroundQuery.h"
#include "ai/physics/IPhysicsWorld.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "gameplay/rules/ProjectileMaths.h"
#include "gameplay/rules/Projectiles.h"
#include "gameplay/rules/Targeting.h"
#include "graphics/core/maths/Vector.h"
#include "lua/IScriptSystem.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/IGameMessageSender.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include <algorithm>
#include <cmath>

namespace Gameplay {

using namespace ProjectileMaths;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr V3 kUp{0.0f, 0.0f, 1.0f};
constexpr float kJinkPeriod = 0.25f;
constexpr float kJinkTurn = 1.5f;
constexpr float kJinkFinishedAcceleration = 30.0f;
// Compared with the upward part of the ground normal: below 0.2, a slope steeper than about 78
// degrees, the ground counts as a wall.
constexpr float kWallUp = 0.2f;
// A bounce whose raised hit point lies more than this far below the start of the current arc is
// not launched again.
constexpr float kBounceDropLimit = 20.0f;

// Without a current simulator the answer is false, so the steps that ask here skip their hit tests
// as a client does.
bool IsServer()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator && !simulator->IsClientMode();
}

IPhysicsWorld* Physics()
{
    return cGameSimulator::GetPhysXWorld(cGameSimulator::GetCurrent());
}

IGroundQuery* Ground()
{
    IPhysicsWorld* physics = Physics();
    return physics ? static_cast<IGroundQuery*>(physics->GetPhysicsInterface()) : nullptr;
}

// An object without attribute data reads as 0, which for the speed buff means unchanged speed.
float Attribute(cGameObject& object, uint32_t k)
{
    return object.mAttributeData ? GetAttributeValue(*object.mAttributeData, k) : 0.0f;
}

// A buff of 0.5 gives 1.5 and a buff of -1 gives 0. Below -1 the factor turns negative, which is
// why the straight flight clamps it at 0.
float SpeedFactor(cGameObject& object)
{
    return object.mAttributeData ? 1.0f + Attribute(object, kAttribute_MovementSpeedBuff) : 1.0f;
}

V3 UpAt(const V3& position)
{
    if (IGroundQuery* ground = Ground()) {
        const float p[3] = {position.x, position.y, position.z};
        float up[3];
        ground->GetUpVector(up, p);
        return {up[0], up[1], up[2]};
    }
    return kUp;
}

// A look-at orientation; nothing when the direction has no length or lies along up.
void Face(cGameObject& object, const V3& direction, const V3& up)
{
    // The cross product vanishes when direction and up are parallel; a look-at has no defined side
    // then, so the old orientation stays.
    const V3 side = Cross(direction, up);
    if (Vector3Dot(direction, direction) < 1e-12f || Vector3Dot(side, side) < 1e-12f)
        return;
    const float f[3] = {direction.x, direction.y, direction.z};
    const float u[3] = {up.x, up.y, up.z};
    float q[4];
    QuaternionFromLookAt(q, f, u);
    object.mOrientation = {q[0], q[1], q[2], q[3]};
    object.mTransformChanged = true;
}

void Face(cGameObject& object, const V3& direction)
{
    Face(object, direction, UpAt(object.mPosition));
}

// Both flags go with each change of position, so move objects through here rather than by writing
// mPosition alone.
void Place(cGameObject& object, const V3& position)
{
    object.mPosition = position;
    object.mTransformChanged = true;
    object.mBoundsChanged = true;
}

// Integrates the angular velocity to first order: q plus half of w x dt multiplied by q, then
// scaled back to unit length. From the identity, 2 rad/s about z for 0.1 s gives (0, 0, 0.1, 1)
// before scaling, a turn of about 0.199 instead of 0.2 radians. The scaling keeps the error in
// length from growing over the ticks.
void Spin(cGameObject& object, float dt)
{
    const V3& w = object.mAngularVelocity;
    if (IsZero(w))
        return;
    const float q[4] = {object.mOrientation.x, object.mOrientation.y, object.mOrientation.z, object.mOrientation.w};
    const float half[4] = {w.x * 0.5f * dt, w.y * 0.5f * dt, w.z * 0.5f * dt, 0.0f};
    float dq[4];
    QuaternionMultiply(dq, half, q);
    float r[4] = {q[0] + dq[0], q[1] + dq[1], q[2] + dq[2], q[3] + dq[3]};
    const float n = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    if (n > 0.0f)
        object.mOrientation = {r[0] / n, r[1] / n, r[2] / n, r[3] / n};
    object.mTransformChanged = true;
}

// A changed reflect counter: the flight re-reads its direction and its jink bytes.
template <class ReadDirection>
void Resync(cLocomotionData& l, ReadDirection read)
{
    if (l.reflectedLastUpdate == l.mFlight.mLastReflect)
        return;
    read();
    // Three bytes are packed here: amplitude lowest, then the pattern, then the stop distance in
    // tenths of a unit. 0x320580 gives amplitude 128, pattern 5 and a stop distance of 5.0. The
    // jink count and timer are left as they are, so a reflected shot goes on from its current
    // period.
    const uint32_t info = l.mProjectileParams.mJinkInfo;
    l.mFlight.mJinkAmplitude = uint8_t(info);
    l.mFlight.mJinkPattern = uint8_t(info >> 8);
    l.mFlight.mJinkStopDistance = float(uint8_t(info >> 16)) * 0.1f;
    l.mFlight.mLastReflect = l.reflectedLastUpdate;
}

// The force acts as an acceleration, with no mass in it. It bends the path away from the predicted
// impact, so that point is cleared and the straight flight goes back to testing the level on each
// server tick.
void ApplyExternalForce(cGameObject& object, cLocomotionData& l, float dt)
{
    if (IsZero(l.mExternalForce))
        return;
    object.mLinearVelocity = Add(object.mLinearVelocity, Scale(l.mExternalForce, dt));
    l.mExpectedGeoCollision = {0.0f, 0.0f, 0.0f};
}

void RecordCreatureHit(cLocomotionData& l, const cProjectileHit& hit)
{
    l.mFlight.mCreatureHit = true;
    l.mFlight.mHitObject = hit.mHandle;
    l.mFlight.mHitPoint = {hit.mPoint[0], hit.mPoint[1], hit.mPoint[2]};
}

// mHitObject is not touched, so after a level hit it still holds whatever an earlier creature hit
// left there.
void RecordLevelHit(cLocomotionData& l, const V3& point)
{
    l.mFlight.mGeometryHit = true;
    l.mFlight.mHitPoint = point;
}

V3 PointOf(const cProjectileHit& hit)
{
    return {hit.mPoint[0], hit.mPoint[1], hit.mPoint[2]};
}

// Ends a flight at a point.
void StopAt(cGameObject& object, const V3& point)
{
    Place(object, point);
    object.mLinearVelocity = {0.0f, 0.0f, 0.0f};
    // UpdateProjectileMotion has no case for this type, so later ticks leave the object where it
    // is.
    object.mMovementType = kMoveStopped;
}

bool HasProjectileDef(const cGameObject& object)
{
    OV::tAssetReader<OV::Noun> reader(object.mNoun);
    const OV::Noun* noun = reader.Get();
    return noun && noun->mProjectile;
}

void SendBounceEvent(const cGameObject& object)
{
    IGameMessageSender* sender = GetGameMessageSender();
    OV::cAsset* asset = OV::AssetCatalog::FindAssetByName("bounce_effect.ServerEventDef");
    if (!sender || !asset)
        return;
    OV::ServerEvent event{};
    event.mAsset.SetOffset(OV::AssetCatalog::SlotOf(asset));
    event.mObjectId = object.mHandle;
    sender->SendServerEvent(event, 255);
}

} // namespace

void ApplyJink(cGameObject& object, OV::cOVVector3& direction, float dt)
{
    cLocomotionData* l = object.mLocomotionData;
    if (!l)
        return;
    cProjectileFlight& f = l->mFlight;
    // Amplitude 0 means the shot does not jink; after the eighth period the course is left alone
    // for good.
    if (f.mJinkAmplitude == 0 || f.mJinkCount > 7)
        return;
    f.mJinkTimer -= dt;
    if (f.mJinkTimer < 0.0f) {
        // Adding the period instead of resetting the timer carries the overshoot into the next
        // period. One call advances by at most one period, however long dt is.
        f.mJinkTimer += kJinkPeriod;
        ++f.mJinkCount;
        if (f.mJinkCount < 4) {
            // Each row lists the two states other than the current one, so a change really changes
            // the side: from state 0 a set bit leads to 2, from state 2 a clear bit leads to 0.
            // Counts 1 to 3 read pattern bits 1 to 3; after that the state holds until the count
            // passes 7.
            static constexpr uint8_t kNext[3][2] = {{1, 2}, {0, 2}, {0, 1}};
            const uint32_t bit = (f.mJinkPattern >> f.mJinkCount) & 1u;
            f.mJinkState = kNext[std::min<uint8_t>(f.mJinkState, 2)][bit];
        }
    }
    if (f.mJinkState == 0)
        return;
    // Amplitude 51 turns the course by 0.3 radians. State 1 turns clockwise seen from above, state
    // 2 the other way, and state 0 has already returned.
    float angle = float(f.mJinkAmplitude) / 255.0f * kJinkTurn;
    if (f.mJinkState == 1)
        angle = -angle;
    direction = RotateAbout(direction, kUp, angle);
}

// Works on the horizontal parts of both directions and keeps the length of the whole velocity, so
// steering does not change the speed. When the headings already agree it returns before the
// vertical part is taken over.
void TurnTowards(cGameObject& object, const OV::cOVVector3& desired, float dt, float rate)
{
    const V3 v = object.mLinearVelocity;
    const V3 c = Normalise({v.x, v.y, 0.0f});
    const V3 d = Normalise({desired.x, desired.y, 0.0f});
    if (Vector3Dot(c, d) > 0.99f)
        return;
    const V3 cross = Cross(c, d);
    float angle = std::atan2(Vector3Dot(cross, kUp), Vector3Dot(c, d));
    if (angle < 0.0f)
        angle += 2.0f * kPi;
    // Exactly opposite: turn about up.
    const V3 axis = Vector3Dot(cross, cross) > 1e-12f ? Normalise(cross) : kUp;
    // The axis points to the side of the turn, so a positive angle serves for left and right. At a
    // rate of pi and a dt of 0.05 the heading moves by at most 0.157 radians, about 9 degrees.
    const V3 turned = RotateAbout(c, axis, std::min(dt * rate, angle));
    object.mLinearVelocity = Scale(Normalise({turned.x, turned.y, desired.z}), Vector3Length(v));
}

void UpdateStraightFlight(cGameObject& object, float dt)
{
    cLocomotionData* l = object.mLocomotionData;
    if (!l)
        return;
    cProjectileFlight& f = l->mFlight;
    // After a reflection the velocity is the authority: the course is read back from it. Without
    // this, TurnTowards would steer the shot back to its old heading.
    Resync(*l, [&] { l->mInitialDirection = Normalise(object.mLinearVelocity); });
    ApplyExternalForce(object, *l, dt);
    float speed = Vector3Length(object.mLinearVelocity);
    // The jink bends this copy, so its deflection does not add up from tick to tick and the shot
    // returns to mInitialDirection afterwards.
    V3 course = l->mInitialDirection;
    ApplyJink(object, course, dt);
    TurnTowards(object, course, dt, kPi);
    Face(object, Normalise(object.mLinearVelocity));
    // A shot that had a jink gains 30 units/s per second once its eight periods are over, on top
    // of its own acceleration. With a dt of 0.05 that is 1.5 units/s a tick.
    const bool jinkDone = f.mJinkAmplitude != 0 && f.mJinkCount >= 8;
    const float acceleration = l->mProjectileParams.mAcceleration;
    if (jinkDone)
        speed += kJinkFinishedAcceleration * dt;
    if (acceleration != 0.0f)
        speed += acceleration * dt;
    if (jinkDone || acceleration != 0.0f)
        object.mLinearVelocity = Scale(Normalise(object.mLinearVelocity), speed);
    // Immobilising zeroes the displacement but not the velocity, so the shot resumes at its speed
    // when freed. The clamp makes a buff of -1 or less stand still instead of flying backwards.
    const V3 motion = IsImmobilized(&object)
                          ? V3{0.0f, 0.0f, 0.0f}
                          : Scale(object.mLinearVelocity, dt * std::max(SpeedFactor(object), 0.0f));
    const bool server = IsServer();
    cProjectileHit hit{};
    // Creatures are tested before the level, so a creature in front of a wall is hit first. A
    // piercing shot records the hit and flies on; a level hit in the same step then replaces
    // mHitPoint while mCreatureHit stays set.
    if (server && TestCreatureHit(object, motion, hit)) {
        RecordCreatureHit(*l, hit);
        if (!l->mProjectileParams.mPiercing) {
            Place(object, PointOf(hit));
            return;
        }
    }
    if (!l->mProjectileParams.mIgnoreGroundCollide) {
        // A zero vector means that no impact point is predicted, so the level is tested step by
        // step, on the server.
        if (IsZero(l->mExpectedGeoCollision)) {
            if (server && TestGeometryHit(object, hit, motion)) {
                RecordLevelHit(*l, PointOf(hit));
                Place(object, PointOf(hit));
                Face(object, Normalise(motion));
                return;
            }
        } else if (Vector3Length(Sub(l->mExpectedGeoCollision, GetObjectBoxCentre(object))) < Vector3Length(motion)) {
            // With a predicted point no query is made: the impact falls in the step that is longer
            // than the way left, for instance 0.6 against 0.4 units. This branch runs in client
            // mode too, so a client can stop its shot at a wall by itself.
            const V3 at = l->mExpectedGeoCollision;
            RecordLevelHit(*l, at);
            Place(object, at);
            return;
        }
    }
    Place(object, Add(object.mPosition, motion));
    Spin(object, dt);
}

// The velocity is updated first and the position uses the new value: from rest with -9.8 and a dt
// of 0.1 the speed becomes -0.98 and the drop is 0.098. There is no hit test and no speed buff
// here.
void UpdateBallisticFlight(cGameObject& object, float dt)
{
    IPhysicsWorld* physics = Physics();
    const float gravity = physics ? physics->GetGravity() : -9.8f;
    object.mLinearVelocity = Add(object.mLinearVelocity, Scale(kUp, gravity * dt));
    Place(object, Add(object.mPosition, Scale(object.mLinearVelocity, dt)));
    Spin(object, dt);
}

void UpdateHomingFlight(cGameObject& object, float dt)
{
    cLocomotionData* l = object.mLocomotionData;
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!l || !simulator)
        return;
    OV::ProjectileParams& p = l->mProjectileParams;
    cProjectileFlight& f = l->mFlight;
    // Unlike the straight flight, the direction comes from the parameters, so mDirection must hold
    // the new heading by the time the reflect counter changes.
    Resync(*l, [&] {
        l->mInitialDirection = p.mDirection;
        f.mStoredDirection = p.mDirection;
    });
    if (f.mCallbackFunction != 0)
        if (IScriptSystem* script = simulator->GetLuaSystem()) {
            // The script sees the shot and its target; a handle it returns is the new target.
            const uint32_t handles[2] = {object.mHandle, l->mTargetObjectId};
            // Zero is also a valid answer: a successful call that leaves this at 0 clears the
            // target, and the shot continues as if it had lost it.
            uint32_t returned = 0;
            if (script->CallFunctionForHandle(f.mCallbackThread, f.mCallbackFunction, handles, 2, returned) &&
                returned != l->mTargetObjectId)
                l->mTargetObjectId = returned;
        }
    f.mLastTarget = l->mTargetObjectId;

    cGameObject* target = l->mTargetObjectId ? simulator->FindObject(l->mTargetObjectId) : nullptr;
    // A target that is gone and one without hit points are treated alike.
    if (!target || GetHitPoints(target) <= 0.0f) {
        // The switch to straight flight is made once per loss. The movement type stays homing, so
        // a script that supplies a living target later brings the shot back to homing.
        if (!f.mTargetLost) {
            f.mTargetLost = true;
            l->mTargetObjectId = 0;
            // The course is levelled, so a shot that was diving at its target flies on
            // horizontally at mSpeed.
            l->mInitialDirection = Normalise({object.mLinearVelocity.x, object.mLinearVelocity.y, 0.0f});
            object.mLinearVelocity = Scale(l->mInitialDirection, p.mSpeed);
            // PrepareStraightFlight sweeps along mDirection for the length of the range, so the
            // direction has to be stored before the call.
            p.mDirection = Normalise(object.mLinearVelocity);
            PrepareStraightFlight(object);
        }
        UpdateStraightFlight(object, dt);
        return;
    }
    f.mTargetLost = false;
    const V3 toTarget = Sub(GetObjectCentrePoint(*target), GetObjectCentrePoint(object));
    const float distance = Vector3Length(toTarget);
    // Stays zero when the two centres coincide; the hit tests below still run, and the overlap
    // part of them can find the target.
    V3 motion{0.0f, 0.0f, 0.0f};
    if (distance > kProjectileEpsilon) {
        V3 aim = Scale(toTarget, 1.0f / distance);
        // A tiny speed instead of 0 keeps a direction in the velocity, which the steering and the
        // angle to the target are computed from.
        float speed = IsImmobilized(&object) ? 1e-4f : p.mSpeed;
        // With a delay the shot alternates between standing and flying, one delay long each. At a
        // delay of 0.5 and a timer of 0.45, a dt of 0.1 gives 0.55, which flips the phase and
        // leaves 0.05.
        if (p.mHomingDelay > 0.0f) {
            f.mHomingTimer += dt;
            if (f.mHomingTimer > p.mHomingDelay) {
                f.mHomingTimer -= p.mHomingDelay;
                f.mHomingPaused = !f.mHomingPaused;
                if (!f.mHomingPaused) {
                    // The aim is renewed when a pause ends and then held for the whole flying
                    // phase, so a target that moves meanwhile can be missed.
                    f.mStoredDirection = aim;
                    object.mLinearVelocity = Scale(aim, speed);
                }
            }
            if (f.mHomingTimer <= p.mHomingDelay)
                aim = f.mStoredDirection;
            if (f.mHomingPaused)
                speed = 1e-4f;
        }
        const float buff = Attribute(object, kAttribute_MovementSpeedBuff);
        if (buff != 0.0f)
            speed *= 1.0f + buff;
        // A missing turn rate becomes pi radians per second and is written back; the rate is a
        // divisor below and must not be 0.
        if (p.mTurnRate <= 0.0f)
            p.mTurnRate = kPi;
        float turn = p.mTurnRate;
        // Rounding can push the dot product just past 1, where acos has no value, hence the clamp.
        const float off = std::acos(std::clamp(Vector3Dot(Scale(toTarget, 1.0f / distance),
                                                   Normalise(object.mLinearVelocity)), -1.0f, 1.0f));
        // Estimates the path flown while turning onto the target. With 1.57 radians off, a rate of
        // 3.14 and a speed of 20 it is 0.5 x 20 + 1 = 11 units; with the target 10 units away the
        // jink ends now. Raising the count to 4 also selects the branch below that turns harder.
        if (off / turn * speed + 1.0f > distance || distance < f.mJinkStopDistance)
            f.mJinkCount = std::max<uint8_t>(f.mJinkCount, 4);
        if (f.mJinkCount < 4) {
            ApplyJink(object, aim, dt);
        } else if (f.mJinkAmplitude != 0) {
            // Tripled for this tick alone; mTurnRate is not changed, so the factor does not
            // compound.
            turn *= 3.0f;
            // Speeds up once the target is less than one radian off the nose. Both the local speed
            // and mSpeed are raised, because the local one drives this step and the stored one
            // starts the next.
            if (off < 1.0f) {
                speed += kJinkFinishedAcceleration * dt;
                p.mSpeed += kJinkFinishedAcceleration * dt;
            }
        }
        if (p.mAcceleration != 0.0f) {
            speed += p.mAcceleration * dt;
            p.mSpeed += p.mAcceleration * dt;
        }
        if (p.mTurnAcceleration != 0.0f) {
            turn += p.mTurnAcceleration * dt;
            p.mTurnRate += p.mTurnAcceleration * dt;
        }
        // The speed is set before steering since TurnTowards keeps the velocity's length. While an
        // external force acts, the shot is pushed and does not steer.
        object.mLinearVelocity = Scale(Normalise(object.mLinearVelocity), speed);
        if (!IsZero(l->mExternalForce))
            object.mLinearVelocity = Add(object.mLinearVelocity, Scale(l->mExternalForce, dt));
        else
            TurnTowards(object, aim, dt, turn);
        motion = Scale(object.mLinearVelocity, dt);
    }
    if (IsServer()) {
        cProjectileHit hit{};
        // mPiercing is not consulted here: a homing shot ends its step at the first creature that
        // passes the filter.
        if (TestCreatureHit(object, motion, hit)) {
            RecordCreatureHit(*l, hit);
            Place(object, PointOf(hit));
            Face(object, Normalise(motion));
            return;
        }
        if (!p.mIgnoreGroundCollide && TestGeometryHit(object, hit, motion)) {
            RecordLevelHit(*l, PointOf(hit));
            Place(object, PointOf(hit));
            Face(object, Normalise(motion));
            return;
        }
    }
    Place(object, Add(object.mPosition, motion));
    Face(object, Normalise(motion));
}

// The position is computed from the time since launch, not added up step by step, so there is no
// dt and no drift. Each bounce is a fresh launch with a new start, target and curve.
void UpdateLobbedFlight(cGameObject& object)
{
    cLocomotionData* l = object.mLocomotionData;
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!l || !simulator)
        return;
    OV::cLobParams& lob = l->lobParams;
    const uint64_t now = simulator->GetTimeMs64();
    const bool server = !simulator->IsClientMode();
    if (server && object.mAttributeData) {
        const float k = Attribute(object, kAttribute_MovementSpeedBuff);
        // At -1 or less the lob hangs in the air. Returning before the modifier is stored keeps
        // such a value out of the divisor in RescaleLobForSpeed.
        if (k <= -1.0f)
            return;
        // Rescaling moves the start time as well, so the object keeps its place on the arc and
        // just covers the rest faster or slower.
        if (k != l->lobPrevSpeedModifier) {
            RescaleLobForSpeed(k, l->lobPrevSpeedModifier, lob, l->lobStartTime, now);
            l->lobPrevSpeedModifier = k;
        }
    }
    // The times are unsigned: a start later than now would wrap to a huge number, so it counts as
    // 0.
    const float t = float(now > l->lobStartTime ? now - l->lobStartTime : 0) * 0.001f;
    const V3 end{lob.mTargetPosition[0], lob.mTargetPosition[1], lob.mTargetPosition[2]};
    // A flight of no time is over at once.
    const bool landed = t >= lob.mFlightTime;
    const V3 at = lob.mFlightTime > 0.0f ? LobPosition(lob, t) : end;
    // For a lob this holds the displacement of the step, not units per second. It is taken before
    // the object moves, because the hit tests sweep along it.
    object.mLinearVelocity = Sub(at, object.mPosition);
    const V3 motion = object.mLinearVelocity;

    // An object without a projectile definition has no collision volumes to test; it follows the
    // arc and stops exactly at the target.
    if (!HasProjectileDef(object)) {
        if (landed)
            StopAt(object, end);
        else
            Place(object, at);
        return;
    }
    if (!server) {
        Place(object, at);
        return;
    }
    cProjectileHit hit{};
    if (TestCreatureHit(object, motion, hit)) {
        // With mGroundCollisionOnly a creature does not end the flight, but touching one can use
        // up the bounces, so that the next ground contact is the last.
        if (!lob.mGroundCollisionOnly) {
            RecordCreatureHit(*l, hit);
            StopAt(object, PointOf(hit));
            return;
        }
        if (lob.mStopBounceOnCreatures)
            lob.mBounceNum = 0;
    }
    // A hit here overwrites the creature's point, so the code below works with the point on the
    // level.
    if (l->mProjectileParams.mIgnoreGroundCollide || !TestGeometryHit(object, hit, motion)) {
        Place(object, at);
        return;
    }
    if (lob.mBounceNum <= 0) {
        RecordLevelHit(*l, PointOf(hit));
        StopAt(object, PointOf(hit));
        return;
    }
    const float r = lob.mBounceRestitution;
    if (r <= 0.0f) {
        Place(object, at);
        return;
    }
    const V3 raised = Add(PointOf(hit), V3{0.0f, 0.0f, 1.0f});
    // LaunchLobbed starts its arc at the object's position, so the object has to be moved before
    // the relaunch. The extra unit of height lifts the new start off the surface.
    Place(object, raised);
    if (raised.z < lob.mStartPosition[2] - kBounceDropLimit)
        return;
    // The next bounce covers the horizontal way of this arc times the restitution: 10 units at 0.5
    // give 5. Each axis is then varied by its own random factor, which is 1 at a random value of
    // 0.5.
    V3 step{r * (hit.mPoint[0] - lob.mStartPosition[0]), r * (hit.mPoint[1] - lob.mStartPosition[1]), 0.0f};
    step.x *= 0.8f + 0.4f * cGameSimulator::RandomFloat();
    step.y *= 0.8f + 0.4f * cGameSimulator::RandomFloat();
    // The test is on the squared length: a step shorter than about 1.41 units becomes 2 units
    // along the current heading.
    if (Vector3Dot(step, step) < 2.0f)
        step = Scale(Normalise({motion.x, motion.y, 0.0f}), 2.0f);
    const float apex = std::max(lob.mApexHeight * r, 0.1f);
    // Bouncing does not slow the shot across the ground: 1.25 x r counts only above a restitution
    // of 0.8, so 0.5 keeps the speed and 0.9 gives 1.125 times as much.
    const float speed = lob.mHorizontalSpeed * std::max(1.25f * r, 1.0f);
    // An apex down at the floor of 0.1 leaves no bounces. From an apex of 4 with a restitution of
    // 0.25 the arcs reach 1, 0.25 and then 0.1, the last one.
    LaunchLobbed(object, Add(raised, step), apex, lob.mFlightTime * r, speed, lob.mGroundCollisionOnly,
                 apex <= 0.1f ? 0 : lob.mBounceNum - 1, r, lob.mStopBounceOnCreatures);
    SendBounceEvent(object);
}

void UpdateOrbit(cGameObject& object, float dt)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    cLocomotionData* l = object.mLocomotionData;
    if (!simulator || !l)
        return;
    OV::tAssetReader<OV::Noun> reader(object.mNoun);
    const OV::Noun* noun = reader.Get();
    const OV::OrbitDef* orbit = noun ? noun->mOrbit.Get() : nullptr;
    cGameObject* owner = object.mOwnerID ? simulator->FindObject(object.mOwnerID) : nullptr;
    if (!orbit || !owner)
        return;
    // The first tick fixes the starting angle from where the object stands, or from the owner's
    // facing when the two coincide. Later ticks turn this stored unit vector, so the object
    // follows its owner rigidly.
    if (IsZero(l->mOffset)) {
        const V3 away = Sub(object.mPosition, owner->mPosition);
        l->mOffset = Vector3Dot(away, away) <= kProjectileEpsilon ? cGameObject::GetFacing(owner) : Normalise(away);
    }
    const V3 up = cGameObject::GetUpVector(owner);
    // An orbit of radius 0 does not turn: the object sits on its owner.
    if (orbit->mOrbitRadius != 0.0f)
        l->mOffset = RotateAbout(l->mOffset, up, orbit->mOrbitSpeed * SpeedFactor(object) * dt / orbit->mOrbitRadius);
    // Up crossed with the offset is the tangent, the direction of travel for a positive orbit
    // speed.
    Face(object, Cross(up, l->mOffset), up);
    Place(object, Add(Add(owner->mPosition, Scale(l->mOffset, orbit->mOrbitRadius)), V3{0.0f, 0.0f,
                                                                                         orbit->mOrbitHeight}));
}

void UpdateGroundFollowing(cGameObject& object, float dt)
{
    cLocomotionData* l = object.mLocomotionData;
    if (!l)
        return;
    OV::ProjectileParams& p = l->mProjectileParams;
    // The speed is captured from the launch velocity on the first tick and again after a
    // reflection, since the velocity is rewritten below with the slope in it.
    if (p.mSpeed == 0.0f || l->reflectedLastUpdate != l->mFlight.mLastReflect) {
        p.mSpeed = Vector3Length(object.mLinearVelocity);
        l->mInitialDirection = Normalise(object.mLinearVelocity);
        l->mFlight.mLastReflect = l->reflectedLastUpdate;
    }
    ApplyExternalForce(object, *l, dt);
    const float buff = Attribute(object, kAttribute_MovementSpeedBuff);
    const float speed = buff != 0.0f ? p.mSpeed * (1.0f + buff) : p.mSpeed;
    V3 normal = kUp;
    IGroundQuery* ground = Ground();
    const float here[3] = {object.mPosition.x, object.mPosition.y, object.mPosition.z};
    if (ground) {
        float n[3];
        ground->GetGroundNormal(n, here);
        normal = {n[0], n[1], n[2]};
    }
    // Projects the course onto the ground plane. For course (1, 0, 0) and normal (0.6, 0, 0.8) the
    // result is (0.8, 0, -0.6), down the slope. mInitialDirection itself stays unchanged, so the
    // heading survives uneven ground.
    const V3 direction = Normalise(Cross(normal, Cross(l->mInitialDirection, normal)));
    const V3 ahead = Add(object.mPosition, Scale(direction, speed * dt));
    V3 groundPoint = ahead;
    if (ground) {
        const float a[3] = {ahead.x, ahead.y, ahead.z};
        float g[3];
        ground->GetGroundPoint(g, a);
        groundPoint = {g[0], g[1], g[2]};
    }
    // Runs to the ground below the point ahead, so a drop or rise in the terrain makes the step
    // longer than speed x dt.
    const V3 motion = Sub(groundPoint, object.mPosition);
    // A step of no time keeps the velocity it has.
    if (dt > 0.0f)
        object.mLinearVelocity = Scale(motion, 1.0f / dt);
    Face(object, direction, normal);
    if (IsServer()) {
        cProjectileHit hit{};
        // The test runs even for a piercing shot, and its filter may add to the hit list; the hit
        // itself is then not recorded.
        if (TestCreatureHit(object, motion, hit) && !p.mPiercing) {
            RecordCreatureHit(*l, hit);
            Place(object, PointOf(hit));
            return;
        }
        // The normal is that of the ground under the position before the step.
        if (Vector3Dot(normal, kUp) < kWallUp) {
            RecordLevelHit(*l, groundPoint);
            Place(object, groundPoint);
            Face(object, Normalise(motion));
            return;
        }
    }
    Place(object, Add(object.mPosition, motion));
    Spin(object, dt);
}

void UpdateProjectileMotion(cGameObject& object, float dt)
{
    if (!object.mLocomotionData)
        return;
    switch (object.mMovementType) {
    case kMoveStraight:
        UpdateStraightFlight(object, dt);
        break;
    case kMoveBallistic:
        UpdateBallisticFlight(object, dt);
        break;
    case kMoveHoming:
        UpdateHomingFlight(object, dt);
        break;
    case kMoveLobbed:
        UpdateLobbedFlight(object);
        break;
    case kMoveOrbit:
        UpdateOrbit(object, dt);
        break;
    case kMoveGroundFollowing:
        UpdateGroundFollowing(object, dt);
        break;
    default:
        return;
    }
    // A step that has just stopped its object still gets here, so the actors reach the final
    // point. Types without a step return above and are not synced.
    if (IPhysicsWorld* physics = Physics())
        physics->SyncActorsToObject(object);
}

} // namespace Gameplay
