// The locomotion data component on game objects: its pool hooks, the movement orders that
// scripts, behaviours and handlers give, and the goal queries. An order only writes the record;
// the mover update of the path-finding glue reads it every frame.

#include "data/descriptors/level/LocomotionData.h"

#include "gameplay/IAbilityEvents.h"
#include "gameplay/IObjectManager.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "ai/navigation/IObjectNavigation.h"
#include "simulator/core/TrundleSystems.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using OV::cOVVector3;

constexpr uint32_t kMoveAbilityEvent = 256;
// Stands in for tolerances too small to be met in HasReachedGoal, and keeps the divisor above 0 in
// SlideToPoint.
constexpr float kMinimumTolerance = 1.0f / 65536.0f;
constexpr float kSmallTolerance = 0.1f;
// Added to a squared length under the root, so two equal points give a divisor of 0.0001 instead
// of 0.
constexpr float kFacingEpsilon = 1e-8f;
constexpr float kLandingStep = 0.2f;
constexpr float kLandingSearchRadius = 3.0f;
constexpr uint32_t kMaxLandingSteps = 256; // 51.2 units back from the ray's end
constexpr float kObstacleFootprintShare = 0.8f;
constexpr float kObstacleHalfHeight = 1.0f;
constexpr uint32_t kLandingObstacleKind = 2;
const cOVVector3 kWorldUp = {0.0f, 0.0f, 1.0f}; // the physics world's up, everywhere

cOVVector3 Sub(const cOVVector3& a, const cOVVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
cOVVector3 Add(const cOVVector3& a, const cOVVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
cOVVector3 Scale(const cOVVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
bool IsFinite(const cOVVector3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
cOVVector3 Cross(const cOVVector3& a, const cOVVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

cLocomotionData* DataOf(const cGameObject* object) { return object ? object->mLocomotionData : nullptr; }

// Gives 0 when there is no simulator, object manager or object, so the stop distances built from
// it shrink to the bare range.
float Footprint(const cGameObject* object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    Gameplay::IObjectManager* owner = simulator ? simulator->GetOwner() : nullptr;
    return owner && object ? owner->GetFootprintRadius(*object) : 0.0f;
}

bool HasMover(const cGameObject* object)
{
    IObjectNavigation* navigation = cGameSimulator::GetCurrentNavigation();
    return navigation && object && navigation->HasMover(*object);
}

// Ability events are server-mode work: a client sends none.
void SendMoveEvent(const cGameObject* object)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (!object || !simulator || simulator->IsClientMode() || !simulator->GetAbilityEvents())
        return;
    simulator->GetAbilityEvents()->SendAbilityEventToObject(kMoveAbilityEvent, object->mHandle);
}

// What every order but Stop and ClearExternalVelocity starts with.
void ResetOrder(cLocomotionData& d)
{
    // The goal position, the stop distances and the jump state are not reset. An order that
    // depends on one of them has to write it itself.
    d.mGoalFlags = 0;
    d.mReplanCountdown = 0.0f;
    d.mArrived = 0;
    d.mExternalLinearVelocity = {0.0f, 0.0f, 0.0f};
    d.mTargetObjectId = 0;
    d.mTargetPosition = {0.0f, 0.0f, 0.0f};
    d.mFacing = {0.0f, 0.0f, 0.0f};
}

// Nearly a unit vector, height included: an offset of (3, 4, 0) gives about (0.6, 0.8, 0). Equal
// points give a zero vector, not a division by zero.
cOVVector3 FacingToward(const cOVVector3& from, const cOVVector3& to)
{
    const cOVVector3 d = Sub(to, from);
    return Scale(d, 1.0f / std::sqrt(Vector3Dot(d, d) + kFacingEpsilon));
}

// The rotation whose forward axis (+y) is forward and whose up axis is as near up as it can be.
OV::cOVQuaternion RotationFacing(const cOVVector3& forward, const cOVVector3& up)
{
    const float forwardLength = Vector3Length(forward);
    const cOVVector3 y = forwardLength > 0.0f ? Scale(forward, 1.0f / forwardLength) : cOVVector3{0.0f, 1.0f, 0.0f};
    cOVVector3 x = Cross(y, up);
    const float xLength = Vector3Length(x);
    if (xLength <= 0.0f)
        return {0.0f, 0.0f, 0.0f, 1.0f};
    x = Scale(x, 1.0f / xLength);
    const cOVVector3 z = Cross(x, y);
    // Columns x, y, z of the rotation matrix to a quaternion.
    const float trace = x.x + y.y + z.z;
    // The four branches compute the same rotation. Each divides by a root taken from the largest
    // suitable term, because dividing by a component near 0 would lose precision; a half turn has
    // a trace of -1 and cannot use the first branch.
    if (trace > 0.0f)
    {
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        return {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
    }
    if (x.x > y.y && x.x > z.z)
    {
        const float s = 2.0f * std::sqrt(1.0f + x.x - y.y - z.z);
        return {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    }
    if (y.y > z.z)
    {
        const float s = 2.0f * std::sqrt(1.0f + y.y - x.x - z.z);
        return {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
    }
    const float s = 2.0f * std::sqrt(1.0f + z.z - x.x - y.y);
    return {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
}

void CopyDefaultHashes(cLocomotionData& d)
{
    const uint32_t typeId = OV::gcLocomotionDataType.mTypeId;
    // The stored fingerprints are preferred, and they are computed only when that list is empty.
    std::vector<uint32_t> words = OV::TarnGlobalData::DefaultFingerprints(typeId);
    if (words.empty())
        words = OV::TarnGlobalData::ComputeDefaultFingerprints(typeId);
    // Zeroed first because the copy stops at the shorter of the two lengths: missing words stay 0,
    // and surplus words are dropped.
    std::memset(d.mSentHashes, 0, sizeof d.mSentHashes);
    if (!words.empty()) // no descriptor table: nothing to copy (and no buffer to copy from)
        std::memcpy(d.mSentHashes, words.data(), std::min(words.size(), std::size(d.mSentHashes)) * sizeof(uint32_t));
}

} // namespace

cComponentPool* cLocomotionData::GetPool()
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage
               ? cComponentPool::In(*systems->mComponentStorage, kLocomotionDataTypeId)
               : nullptr;
}

cLocomotionData* cLocomotionData::AddToObject(cGameObject* object)
{
    // An object has at most one record. A second call returns null and leaves the existing record
    // as it is, so null does not mean that the object has none.
    if (!object || object->mLocomotionData)
        return nullptr;
    cComponentPool* pool = GetPool();
    auto* d = pool ? static_cast<cLocomotionData*>(pool->Alloc()) : nullptr;
    if (!d)
        return nullptr;
    d->mReserved = 0;
    d->mObstacle = 0;
    d->mFlight = cProjectileFlight{};
    d->mLeap = cLeapArc{};
    d->mLastFollowTarget = 0;
    d->mOwner = object;
    object->mLocomotionData = d;
    CopyDefaultHashes(*d);
    return d;
}

void cLocomotionData::RemoveFromObject(cGameObject* object)
{
    cLocomotionData* d = DataOf(object);
    if (!d)
        return;
    // The obstacle handle is kept in the record, so it must be released before the record goes
    // back to the pool.
    if (IObjectNavigation* navigation = cGameSimulator::GetCurrentNavigation())
        navigation->ReleaseObstacleHandle(d->mObstacle);
    if (cComponentPool* pool = GetPool())
        pool->Free(d);
    object->mLocomotionData = nullptr;
}

bool cLocomotionData::IsJumping(const cGameObject* object)
{
    const cLocomotionData* d = DataOf(object);
    return d && d->mJumpState != 0;
}

void cLocomotionData::MoveToPoint(cGameObject* object, const cOVVector3& point)
{
    if (cLocomotionData* d = DataOf(object))
    {
        ResetOrder(*d);
        d->mGoalFlags = kGoalMove;
        d->mGoalPosition = point;
        // With both stop distances at 0 the goal is the point itself. The footprint is not taken
        // into account, unlike in MoveToPointWithinRange.
        d->mAllowedStopDistance = d->mDesiredStopDistance = 0.0f;
    }
    // Outside the test above, so the event is sent even for an object without locomotion data.
    // SendMoveEvent does its own null test.
    SendMoveEvent(object);
}

void cLocomotionData::MoveToPointWithinRange(cGameObject* object, const cOVVector3& point, float range)
{
    if (cLocomotionData* d = DataOf(object))
    {
        ResetOrder(*d);
        d->mGoalFlags = kGoalMove;
        d->mGoalPosition = point;
        // Measured from centre to centre, so the object's own radius is added: footprint 1 and
        // range 2 stop it 3 units from the point.
        d->mAllowedStopDistance = d->mDesiredStopDistance = Footprint(object) + range;
    }
    SendMoveEvent(object);
}

void cLocomotionData::MoveToObject(cGameObject* object, cGameObject* target, float range, bool option40,
                                   bool option80)
{
    cLocomotionData* d = DataOf(object);
    if (d && target)
    {
        ResetOrder(*d);
        d->mGoalFlags = kGoalMove | (option40 ? kGoalHold : 0) | (option80 ? kGoalReportPartialGoal : 0);
        // The target's position at the time of the order; its handle is kept beside it so that the
        // target can be found again later.
        d->mGoalPosition = target->mPosition;
        d->mTargetObjectId = target->mHandle;
        // The target's radius counts only if it has a mover. With footprints of 1 and 0.5 and a
        // range of 2, the stop distance is 3.5 for a target with a mover and 3 for one without.
        const float targetRadius = HasMover(target) ? Footprint(target) : 0.0f;
        d->mAllowedStopDistance = d->mDesiredStopDistance = Footprint(object) + targetRadius + range;
    }
    SendMoveEvent(object);
}

void cLocomotionData::FollowAsPet(cGameObject* object, cGameObject* target, float distance, bool option40)
{
    cLocomotionData* d = DataOf(object);
    if (d && target)
    {
        ResetOrder(*d);
        d->mGoalFlags = kGoalFollow | (option40 ? kGoalHold : 0);
        d->mGoalPosition = target->mPosition;
        d->mTargetObjectId = target->mHandle;
        // The distance is used as given; no footprint is added, unlike in MoveToObject.
        d->mAllowedStopDistance = d->mDesiredStopDistance = distance;
    }
    SendMoveEvent(object);
}

// Needs both the record and a target, otherwise the earlier order stays in force. This order and
// the two turn orders send no move event.
void cLocomotionData::MoveToPointWhileFacingTarget(cGameObject* object, const cOVVector3& point, cGameObject* target)
{
    cLocomotionData* d = DataOf(object);
    if (!d || !target)
        return;
    ResetOrder(*d);
    d->mGoalFlags = kGoalFaceTargetOnly | kGoalMove;
    d->mGoalPosition = point;
    d->mTargetObjectId = target->mHandle;
    d->mAllowedStopDistance = d->mDesiredStopDistance = 0.0f;
}

void cLocomotionData::TurnToFace(cGameObject* object, const cOVVector3& point)
{
    cLocomotionData* d = DataOf(object);
    if (!d)
        return;
    ResetOrder(*d);
    d->mGoalFlags = kGoalHold | kGoalFace;
    // The goal is the object's own place, so HasReachedGoal sees no distance left while it stays
    // there, and the facing decides.
    d->mGoalPosition = object->mPosition;
    d->mTargetPosition = point;
    d->mFacing = FacingToward(object->mPosition, point);
}

void cLocomotionData::TurnToFaceTargetObject(cGameObject* object, cGameObject* target)
{
    cLocomotionData* d = DataOf(object);
    if (!d || !target)
        return;
    ResetOrder(*d);
    d->mGoalFlags = kGoalFaceTargetOnly | kGoalFace;
    d->mGoalPosition = object->mPosition;
    d->mTargetObjectId = target->mHandle;
    // Taken once, from where the target stands now; later movement of the target does not change
    // this vector.
    d->mFacing = FacingToward(object->mPosition, target->mPosition);
    d->mAllowedStopDistance = d->mDesiredStopDistance = Footprint(object);
}

void cLocomotionData::ApplyExternalVelocity(cGameObject* object, const cOVVector3& velocity)
{
    cLocomotionData* d = DataOf(object);
    if (!d)
        return;
    // Drops the movement order in progress, so the velocity is not mixed with an earlier goal.
    ResetOrder(*d);
    d->mGoalFlags = kGoalExternalVelocity;
    d->mExternalLinearVelocity = velocity;
}

void cLocomotionData::ClearExternalVelocity(cGameObject* object)
{
    if (cLocomotionData* d = DataOf(object))
    {
        // Assigned, not added, so every other goal flag is lost as well. Stop below keeps them.
        d->mGoalFlags = kGoalStop;
        d->mExternalLinearVelocity = {0.0f, 0.0f, 0.0f};
    }
}

void cLocomotionData::Stop(cGameObject* object)
{
    // Adds the flag and leaves the rest of the order in place. After stopping a turn,
    // HasReachedGoal therefore still checks the facing.
    if (cLocomotionData* d = DataOf(object))
        d->mGoalFlags |= kGoalStop;
}

// Finds a walkable landing point along a direction and writes the jump order once it has one. The
// goal flag is set last, so a failed search leaves no jump flag behind. The four p values are
// stored as given for whoever carries out the jump.
bool cLocomotionData::JumpInDirection(cGameObject* object, const cOVVector3& direction, float distance, float p1,
                                      const cOVVector3& landingFacing, float p2, float p3, float p4,
                                      bool placeObstacle)
{
    cLocomotionData* d = DataOf(object);
    IObjectNavigation* navigation = cGameSimulator::GetCurrentNavigation();
    if (!d || !navigation || !navigation->HasMover(*object))
        return false;
    // A jump of no finite length or direction has no landing point (and nothing is changed).
    if (!std::isfinite(distance) || !IsFinite(direction) || !IsFinite(object->mPosition))
        return false;
    // The checks above come first so that a refused jump keeps the earlier order. From here on
    // that order is gone, even if the function returns false.
    ResetOrder(*d);
    navigation->SetMoverHalted(*object, false);

    cOVVector3 start;
    if (d->mJumpState == 0)
    {
        start = object->mPosition;
        d->mJumpState = 1;
        d->mJumpStartPosition = object->mPosition;
    }
    else
    {
        // During a jump the object may be in the air, so the new jump is measured from the
        // walkable point nearest to where the first one began, not from the current position.
        if (!navigation->FindClosestNavPosition(*object, d->mJumpStartPosition, start, 0.0f, -1))
            return false;
        navigation->ReleaseObstacleHandle(d->mObstacle);
        // A jump still in state 1 stays there; any later state becomes 4.
        if (d->mJumpState != 1)
            d->mJumpState = 4;
    }
    // The full-length end is computed first, so end holds a defined point before the ray call
    // receives it.
    cOVVector3 end = Add(start, Scale(direction, distance));
    navigation->RaycastNav(*object, start, direction, distance, end);

    // Search back from the ray's end toward the start for a walkable landing point, a step at a
    // time and for at most kMaxLandingSteps steps (a counted search ends for any distance).
    const float length = Vector3Length(Sub(start, end));
    if (!std::isfinite(length))
        return false;
    // A vector of about 0.2 units pointing back to the start. The small term under the root keeps
    // it at zero, not infinite, when the ray's end is the start.
    const cOVVector3 step = Scale(Sub(start, end), kLandingStep / std::sqrt(length * length + kFacingEpsilon));
    // Worked out in double and clamped before the cast, because a huge or negative value would not
    // fit uint32_t. A length of 1 gives 4 tries, at 0, 0.2, 0.4 and 0.6 units back from the end; a
    // length of 0 gives -1, clamped to 0.
    const double stepsToStart = std::ceil(double(length) / double(kLandingStep) - 1.0);
    const uint32_t steps = uint32_t(std::clamp(stepsToStart, 0.0, double(kMaxLandingSteps)));
    cOVVector3 landing;
    for (uint32_t i = 0;; ++i)
    {
        if (navigation->FindClosestNavPosition(*object, end, landing, kLandingSearchRadius, -1))
            break;
        // Tested after the probe, so the ray's end is tried once even when steps is 0.
        if (i + 1 >= steps)
            return false;
        end = Add(end, step);
    }

    // An obstacle is placed only if none is recorded, so that the handle of an existing one is not
    // overwritten and lost.
    if (placeObstacle && d->mObstacle == 0)
    {
        const float footprint = Footprint(object);
        d->mObstacle = navigation->PlaceBoxObstacle(landing, RotationFacing(landingFacing, kWorldUp),
                                                    kObstacleFootprintShare * footprint,
                                                    kObstacleFootprintShare * footprint, kObstacleHalfHeight,
                                                    kLandingObstacleKind);
    }
    d->mLandingPosition = landing;
    d->mLandingFacing = landingFacing;
    d->mJumpParams[0] = p1;
    d->mJumpParams[1] = p2;
    d->mJumpParams[2] = p3;
    d->mJumpParams[3] = p4;
    d->mFacing = landingFacing;
    d->mGoalFlags |= kGoalJump;
    return true;
}

// Expresses the slide as a jump whose length is the distance to the point, with speed as the first
// jump parameter. For a point 3 and 4 units away the distance is 5 and the direction about (0.6,
// 0.8), which also serves as the landing facing.
bool cLocomotionData::SlideToPoint(cGameObject* object, const cOVVector3& point, float speed)
{
    if (!object)
        return false;
    const cOVVector3 d = Sub(point, object->mPosition);
    const float distance = Vector3Length(d);
    const cOVVector3 direction = Scale(d, 1.0f / (distance + kMinimumTolerance));
    return JumpInDirection(object, direction, distance, speed, direction, 0.0f, 0.0f, 0.0f, false);
}

bool cLocomotionData::HasReachedGoal(const cGameObject* object, float tolerance, float minFacingDot)
{
    const cLocomotionData* d = DataOf(object);
    if (!d)
        return false;
    // Anything below 0.1, negative values included, is replaced by 1/65536, so asking for 0.05 is
    // stricter than asking for 0.1.
    if (tolerance < kSmallTolerance)
        tolerance = kMinimumTolerance;
    minFacingDot = std::clamp(minFacingDot, 0.0f, 1.0f);
    cOVVector3 offset = Sub(d->mGoalPosition, object->mPosition);
    offset = Sub(offset, Scale(kWorldUp, Vector3Dot(kWorldUp, offset))); // the horizontal part
    // An offset of (3, 4, 10) counts as 5, since height is ignored. With a larger stop distance of
    // 4.5, 0.5 remains, and a tolerance of 0.5 just passes. Inside the stop distance the remainder
    // is 0, not negative.
    const float remaining =
        std::max(0.0f, Vector3Length(offset) - std::max(d->mAllowedStopDistance, d->mDesiredStopDistance));
    if (tolerance < remaining)
        return false;
    // Facing matters only for turn and jump orders. With unit vectors, a minimum of 0.5 asks for
    // less than 60 degrees between the two directions.
    return (d->mGoalFlags & (kGoalFace | kGoalJump)) == 0 ||
           Vector3Dot(cGameObject::GetFacing(object), d->mFacing) > minFacingDot;
}

bool cLocomotionData::IsWithinRange(const cGameObject* object, const cGameObject* other, float range)
{
    if (!object || !other)
        return false;
    // Uses the full distance, height included, unlike HasReachedGoal, and counts both footprints
    // whether or not the objects have movers. Footprints of 1 and 0.5 with a range of 2 reach to
    // just under 3.5; exactly 3.5 is out of range.
    return Footprint(object) + Footprint(other) + range > Vector3Length(Sub(object->mPosition, other->mPosition));
}
