/*
 * Drives the path-finding movers of all walking objects for one simulator step. UpdateNavMovers
 * goes over the locomotion pool once to freeze, leap or order each mover, steps the navigation
 * space, then goes over the pool again to copy the results back to the objects. A leap is a small
 * state machine in mJumpState (1 start, 2 fly, 3 land, 4 re-plan) and takes the place of normal
 * orders while it runs. Goal orders pass through IssueMoveOrder, and cLocomotionData carries the
 * state from one step to the next.
 */
#include "ai/navigation/MoverUpdate.h"

#include "ai/navigation/MoverSettings.h"
#include "ai/navigation/NavObjects.h"
#include "ai/navigation/SimulatorNavigation.h"
#include "ai/physics/IPhysicsWorld.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "data/descriptors/level/LocomotionData.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/IGameWorld.h"
#include "gameplay/rules/ProjectileFlight.h"
#include "gameplay/rules/Targeting.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/TarnAStarSystem.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>

namespace np = compat::navpower;

namespace Navigation {
namespace {

// App property: only objects seen by this frame's activation pass move (players always do).
constexpr uint32_t kActiveSetProperty = 0x9CD16A6Cu;
// Gameplay tuning: the clamp of the speed multiplier under an external force.
constexpr uint32_t kForceMultiplierMinimum = 5;
constexpr uint32_t kForceMultiplierMaximum = 6;
// With the force no longer than 0.8, its sideways part cannot pass 0.8 either, so the root in
// ExternalForceSpeedMultiplier stays at 0.6 or more.
constexpr float kForceCap = 0.8f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kLookAheadSeconds = 0.75f;

Vec3 V(const OV::cOVVector3& v) { return {v.x, v.y, v.z}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
bool IsZero(const Vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
bool IsZero(const OV::cOVVector3& v) { return IsZero(V(v)); }

int32_t GameMode()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? int32_t(simulator->GetGameType()) : 0;
}

IPhysicsWorld* Physics()
{
    return cGameSimulator::GetPhysXWorld(cGameSimulator::GetCurrent());
}

Vec3 MoverPosition(np::MoverHandle mover)
{
    float p[3] = {0, 0, 0};
    np::MoverGetPosition(mover, p);
    return {p[0], p[1], p[2]};
}

void Stop(np::MoverHandle mover, bool immediately)
{
    np::StopSpec spec;
    spec.m_stopImmediately = immediately;
    np::MoverStop(mover, spec);
}

// The orientation order by the locomotion's flags and its target (Part of the mover settings).
void Orient(const cGameObject& object)
{
    const cLocomotionData& d = *object.mLocomotionData;
    UpdateMoverOrientation(object, d.mArrived != 0, cGameSimulator::FindCurrentObject(d.mTargetObjectId));
}

// A zero vector means no facing is wanted at the goal; IssueMoveOrder then leaves orientation at
// the goal disabled.
Vec3 OrientOf(const cLocomotionData& d)
{
    return (d.mGoalFlags & cLocomotionData::kGoalFace) ? V(d.mFacing) : Vec3{};
}

// The re-plan timer's next period: 0.2 to 0.3 s.
float ReplanPeriod()
{
    return 0.1f * cGameSimulator::RandomFloat() + 0.2f;
}

// The orders of a walking object that may move, after its leap (if any) is done with.
void GiveOrders(const cNavigationSpace& space, cGameObject& object, np::MoverHandle mover, cGameObject* local,
                bool replay, bool client, float dt)
{
    cLocomotionData& d = *object.mLocomotionData;
    // The cases below are tried in order and the first that applies wins: external velocity, stop,
    // a client's partial goal, a target object, then the object's own goal. The first two return
    // early, so they also skip the speed multiplier at the end.
    const uint32_t flags = d.mGoalFlags;
    if (flags & cLocomotionData::kGoalExternalVelocity)
    {
        const Vec3 velocity = V(d.mExternalLinearVelocity);
        // A zero velocity issues nothing, so the mover keeps the order it had.
        if (IsZero(velocity))
            return;
        const float speed = Vector3Length(velocity);
        // The small term in the divisor hardly changes the direction: at speed 1 its length is
        // about 0.99998.
        const Vec3 direction = Scale(velocity, 1.0f / (speed + 1.0f / 65536.0f));
        const float along[3] = {direction.x, direction.y, direction.z};
        np::MoveInDirectionSpec spec;
        spec.m_stopWhenBlocked = true;
        spec.m_pushableByConstraintSolver = false;
        np::MoverMoveInDirection(mover, along, speed, spec);
        // The object keeps its own facing while it is carried along, whatever the direction of the
        // external velocity.
        const OV::cOVVector3 facing = cGameObject::GetFacing(&object);
        const float faceAlong[3] = {facing.x, facing.y, facing.z};
        np::MoverOrientInDirection(mover, faceAlong);
        return;
    }
    if (flags & cLocomotionData::kGoalStop)
    {
        Orient(object);
        if (!np::MoverReachedGoal(mover))
            Stop(mover, true);
        return;
    }
    // On a client, objects other than the local one, and the local one too during a replay, walk
    // to mPartialGoalPosition, which WriteBack leaves alone there. The move flag makes
    // IssueMoveOrder ask for a stop at the goal, and the zero distances make that stop exact.
    if (client && (&object != local || replay))
    {
        d.mGoalFlags |= cLocomotionData::kGoalMove;
        d.mAllowedStopDistance = d.mDesiredStopDistance = 0.0f;
        IssueMoveOrder(space, object, V(d.mPartialGoalPosition), Vec3{});
    }
    else if (d.mTargetObjectId != 0 && !(flags & cLocomotionData::kGoalFaceTargetOnly))
    {
        const cGameObject* target = cGameSimulator::FindCurrentObject(d.mTargetObjectId);
        if (!target)
        {
            Stop(mover, false);
            return;
        }
        // A target may move, so the order is renewed on every update, with neither the countdown
        // nor mArrived holding it back.
        IssueMoveOrder(space, object, V(target->mPosition), OrientOf(d));
    }
    else if (!d.mArrived)
    {
        // Once mArrived is set, no new walk, hold or stop is ordered here; only the orientation
        // and speed below are still kept up to date.
        if (flags & cLocomotionData::kGoalMove)
        {
            d.mReplanCountdown -= dt;
            // An expired countdown issues the order at once and restarts. With a step of 0.05 and
            // a period of 0.25 the path is planned anew about every fifth update, and the random
            // part keeps objects that started together from re-planning together for long.
            if (d.mReplanCountdown <= 0.0f)
            {
                d.mReplanCountdown = ReplanPeriod();
                IssueMoveOrder(space, object, V(d.mGoalPosition), OrientOf(d));
            }
        }
        else if (flags & cLocomotionData::kGoalHold)
        {
            d.mReplanCountdown -= dt;
            if (d.mReplanCountdown <= 0.0f)
            {
                d.mReplanCountdown = ReplanPeriod();
                Stop(mover, true);
            }
        }
        else
            Stop(mover, false);
    }
    Orient(object);
    float rotation[4];
    if (!np::MoverGetRotation(mover, rotation))
        return;
    // Set after the orders, because IssueMoveOrder updates the mover's speed as well.
    np::MoverSetSpeedX(mover, ExternalForceSpeedMultiplier(rotation, d.mExternalForce,
                                                           Gameplay::GetTuningFloat(kForceMultiplierMinimum),
                                                           Gameplay::GetTuningFloat(kForceMultiplierMaximum)));
}

// Writes the mover's state back to its object after the space's step.
void WriteBack(cGameObject& object, np::MoverHandle mover, bool client, IPhysicsWorld* physics)
{
    cLocomotionData& d = *object.mLocomotionData;
    const bool reached = np::MoverReachedGoal(mover);
    if (!client)
    {
        // The partial goal is the mover's own position when it has arrived, belongs to a player or
        // asks for this by flag; otherwise it is a point some way ahead on its path.
        const Vec3 partial =
            reached || object.mbPlayerControlled || (d.mGoalFlags & cLocomotionData::kGoalReportPartialGoal)
                ? MoverPosition(mover)
                : GetLookAheadPoint(object);
        d.mPartialGoalPosition = {partial.x, partial.y, partial.z};
    }
    float velocity[3] = {0, 0, 0};
    np::MoverGetVelocity(mover, velocity);
    object.mLinearVelocity = {velocity[0], velocity[1], velocity[2]};
    object.mAngularVelocity = {0.0f, 0.0f, np::MoverGetAngularVelocity(mover) * kDegreesToRadians};
    // Physics actors are moved only when the sync reports true, and after it, since they take
    // their placement from the object.
    if (SyncObjectFromMover(object) && physics)
        physics->SyncActorsToObject(object);
    if (reached)
    {
        // An object that only faces its target is never marked as arrived here. The velocities are
        // cleared after being copied above, so what the mover still reports does not linger on an
        // object at its goal.
        if (!(d.mGoalFlags & cLocomotionData::kGoalFaceTargetOnly))
            d.mArrived = 1;
        object.mLinearVelocity = {0.0f, 0.0f, 0.0f};
        object.mAngularVelocity = {0.0f, 0.0f, 0.0f};
    }
}

// The height of a leap's arc above its ground track at an arc position.
float ArcHeight(const cLeapArc& arc, float at)
{
    // A parabola through the apex: height 2 at distance 4 has curvature -0.125, which gives 0 at
    // position 0, 2 at 4 and 0 again at 8.
    const float x = at - arc.mApexDistance;
    return arc.mCurvature * x * x + arc.mApexHeight;
}

// A flat arc for a leap that has no apex distance (a slide), instead of a division by zero.
float Curvature(float apexHeight, float apexDistance)
{
    return apexDistance > 0.0f ? -apexHeight / (apexDistance * apexDistance) : 0.0f;
}

void StartLeap(cGameObject& object, cLocomotionData& d, np::MoverHandle mover)
{
    // Puppet mode and the disabled collision last for the whole flight; LandLeap undoes both, so a
    // leap must end through state 3.
    np::MoverEnablePuppetMode(mover, true);
    // Face along the leap's facing direction, about up.
    float yaw[4] = {0.0f, 0.0f, object.mOrientation.z, object.mOrientation.w};
    if (d.mLandingFacing.x != 0.0f || d.mLandingFacing.y != 0.0f)
    {
        // Heading 0 looks along +y, so a facing of (1, 0) gives -90 degrees. Without a horizontal
        // facing the object keeps its present yaw.
        const float heading = std::atan2(-d.mLandingFacing.x, d.mLandingFacing.y);
        yaw[2] = std::sin(heading / 2);
        yaw[3] = std::cos(heading / 2);
    }
    float rotation[4];
    YawToKitRotation(yaw, rotation);
    np::MoverSetPuppetRot(mover, rotation);
    if (IPhysicsWorld* physics = Physics())
        physics->SetCollisionEnabled(object, false);
    cLeapArc& arc = d.mLeap;
    const Vec3 remaining = Sub(V(d.mLandingPosition), V(object.mPosition));
    arc.mRemaining = {remaining.x, remaining.y, remaining.z};
    d.mJumpStartPosition = object.mPosition;
    const float distance = Vector3Length(remaining);
    const float half = d.mJumpParams[3], minimumApex = d.mJumpParams[1], maximumApex = d.mJumpParams[2];
    // A leap too short for a full rise and fall gets a lower apex in its middle. With half 4, apex
    // limits 0.5 and 2 and distance 4, the share is 0.5, the apex height 1 and the apex distance
    // 2. A longer leap rises over the first 4, stays at height 2 and falls over the last 4.
    if (distance <= 2.0f * half)
    {
        const float share = half > 0.0f ? distance / (2.0f * half) : 0.0f;
        arc.mApexHeight = std::max(std::min(minimumApex, maximumApex), share * maximumApex);
        arc.mApexDistance = distance / 2;
        arc.mLong = 0;
    }
    else
    {
        arc.mApexDistance = half;
        arc.mApexHeight = maximumApex;
        arc.mLong = 1;
    }
    arc.mCurvature = Curvature(arc.mApexHeight, arc.mApexDistance);
    arc.mArcPosition = arc.mArcOffset = 0.0f;
    arc.mCovered = 0.0f;
    d.mJumpState = 2;
}

void FlyLeap(cLocomotionData& d, np::MoverHandle mover, float dt)
{
    cLeapArc& arc = d.mLeap;
    const Vec3 remaining = V(arc.mRemaining);
    const float total = Vector3Length(remaining);
    // mRemaining is the whole vector from take-off or the last re-plan and does not shrink during
    // the flight; mCovered tells how much of it is done.
    const Vec3 step = total > 0.0f ? Scale(remaining, d.mJumpParams[0] * dt / total) : Vec3{};
    const float stepLength = Vector3Length(step);
    arc.mCovered += stepLength;
    arc.mArcPosition += stepLength;
    // The last step puts the mover exactly on the landing position instead of overshooting. A leap
    // of zero length ends here on its first step.
    if (total <= arc.mCovered)
    {
        const float target[3] = {d.mLandingPosition.x, d.mLandingPosition.y, d.mLandingPosition.z};
        np::MoverSetPuppetPos(mover, target);
        d.mJumpState = 3;
        return;
    }
    // mJumpStartPosition moves along with the flight as the current point on the ground track,
    // without the arc's height; ReplanLeap measures the remaining way from it.
    const Vec3 ground = Add(V(d.mJumpStartPosition), step);
    d.mJumpStartPosition = {ground.x, ground.y, ground.z};
    const float half = d.mJumpParams[3];
    float height;
    if (!arc.mLong || arc.mArcPosition < half)
        height = ArcHeight(arc, arc.mArcPosition);
    else if (arc.mArcPosition > arc.mArcOffset + total - half)
        height = ArcHeight(arc, arc.mArcPosition - (total - half - (half - arc.mArcOffset)));
    else
        height = d.mJumpParams[2];
    const float at[3] = {ground.x, ground.y, ground.z + height};
    np::MoverSetPuppetPos(mover, at);
}

void LandLeap(cGameObject& object, cLocomotionData& d, np::MoverHandle mover)
{
    DestroyLocomotionObstacle(object);
    np::MoverEnablePuppetMode(mover, false);
    if (IPhysicsWorld* physics = Physics())
        physics->SetCollisionEnabled(object, true);
    // State 0 hands the object back to normal orders from the next update.
    d.mJumpState = 0;
}

void ReplanLeap(cLocomotionData& d)
{
    cLeapArc& arc = d.mLeap;
    const float half = d.mJumpParams[3], maximumApex = d.mJumpParams[2];
    // Must be read before the arc's fields are overwritten below, or the new arc would not start
    // at the height the object has now.
    const float current = ArcHeight(arc, arc.mArcPosition);
    const Vec3 remaining = Sub(V(d.mLandingPosition), V(d.mJumpStartPosition));
    arc.mRemaining = {remaining.x, remaining.y, remaining.z};
    const float distance = Vector3Length(remaining);
    // The ground needed to climb from the current height to the top and come down again. With half
    // 4, maximum 2 and current height 1 it is 1 * 2 + 4 = 6; from the ground it is the full 8.
    const float reach = maximumApex != 0.0f ? (maximumApex - current) * (half / maximumApex) + half : half;
    if (distance <= reach)
    {
        arc.mApexHeight = std::max(current, reach > 0.0f ? distance / reach * maximumApex : 0.0f);
        arc.mApexDistance = distance / 2;
        arc.mLong = 0;
    }
    else
    {
        arc.mApexDistance = half;
        arc.mApexHeight = maximumApex;
        arc.mLong = 1;
    }
    arc.mCurvature = Curvature(arc.mApexHeight, arc.mApexDistance);
    // Where on the new arc the current height lies, on its rising side.
    const float below = arc.mCurvature != 0.0f ? std::max((current - arc.mApexHeight) / arc.mCurvature, 0.0f) : 0.0f;
    // Solves the parabola for the current height. For a long arc with apex 2 at distance 4 and
    // current height 1, below is 8 and the position 4 - 2.83 = 1.17. The offset remembers this
    // start, so that FlyLeap can tell where the fall begins.
    arc.mArcPosition = arc.mArcOffset = arc.mApexDistance - std::sqrt(below);
    arc.mCovered = 0.0f;
    d.mJumpState = 2;
}

} // namespace

float ExternalForceSpeedMultiplier(const float kitRotation[4], const OV::cOVVector3& force, float minimum,
                                   float maximum)
{
    if (IsZero(force))
        return 1.0f;
    float yaw[4];
    KitRotationToYaw(kitRotation, yaw);
    // The inverse of the yaw (0, 0, z, w) turns the force into the mover's frame.
    const float c = yaw[3] * yaw[3] - yaw[2] * yaw[2], s = 2.0f * yaw[3] * yaw[2];
    Vec3 local{c * force.x + s * force.y, -s * force.x + c * force.y, force.z};
    const float length = Vector3Length(local);
    if (length > kForceCap)
        local = Scale(local, kForceCap / length);
    // Local y is straight ahead. A force of 0.5 ahead gives 1.5, the same force from the front
    // gives 0.5, and 0.6 from the side gives 0.8, because part of the effort goes into holding the
    // line.
    const float multiplier = local.y + std::sqrt(std::max(1.0f - local.x * local.x, 0.0f));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return std::clamp(multiplier, minimum, std::max(minimum, maximum));
}

void IssueMoveOrder(const cNavigationSpace& space, cGameObject& object, const Vec3& goal, const Vec3& orient)
{
    cLocomotionData* d = object.mLocomotionData;
    const np::MoverHandle mover = ObjectMover(object);
    if (!d || !mover.IsValid())
        return;
    const bool client = cGameSimulator::IsClient();
    float allowed = d->mAllowedStopDistance, desired = d->mDesiredStopDistance;
    Vec3 to = goal;
    // A player's free goal is first resolved against the navigation space; when the result is
    // flagged, both stop distances drop to zero so the walk ends at the resolved point itself.
    if (object.mbPlayerControlled && d->mTargetObjectId == 0)
    {
        const PointResult resolved = ResolvePlayerGoal(space, V(object.mPosition), GetObjectNavArea(space, object),
                                                       GetObjectNavSizeClass(space, object), goal);
        to = resolved.point;
        if (resolved.flag)
            allowed = desired = 0.0f;
    }
    if ((d->mGoalFlags & cLocomotionData::kGoalFollow) && d->mTargetObjectId != 0 && !client)
    {
        const cGameObject* target = cGameSimulator::FindCurrentObject(d->mTargetObjectId);
        // Without a mover to follow, nothing is ordered and the speed is left alone, so the
        // previous order stays in force.
        if (!target || !ObjectMover(*target).IsValid())
            return;
        d->mLastFollowTarget = d->mTargetObjectId;
        np::FollowMoverSpec spec;
        spec.m_formation = 0;
        spec.m_followDistance = desired;
        spec.m_arcSpread = 180.0f;
        np::MoverFollowMover(mover, ObjectMover(*target), spec);
    }
    else
    {
        np::GotoPosSpec spec;
        spec.m_allowedToStopDist = allowed;
        spec.m_desiredStopDist = desired;
        // Read from the data again rather than from a caller's copy, so the move flag GiveOrders
        // has just set for a client counts.
        spec.m_stopAtGoal = (d->mGoalFlags & cLocomotionData::kGoalMove) != 0;
        spec.m_pushThroughCrowdAtGoal = false;
        spec.m_orientAtGoalEnable = !IsZero(orient);
        spec.m_orientAtGoalDir[0] = orient.x;
        spec.m_orientAtGoalDir[1] = orient.y;
        spec.m_orientAtGoalDir[2] = orient.z;
        const float at[3] = {to.x, to.y, to.z};
        np::MoverGotoPos(mover, at, spec, false);
    }
    UpdateMoverSpeed(object, NavAssetInfoOf(object), client, GameMode());
}

Vec3 GetLookAheadPoint(const cGameObject& object)
{
    const np::MoverHandle mover = ObjectMover(object);
    const float reach = kLookAheadSeconds * Gameplay::GetMovementSpeed(&object, GameMode());
    float corners[6] = {0, 0, 0, 0, 0, 0}, goal[3] = {0, 0, 0};
    const int32_t count = np::MoverCalculateNextNCorners(mover, 2, corners);
    np::MoverGetGoal(mover, goal);
    const Vec3 end{goal[0], goal[1], goal[2]};
    // Entries without a corner hold the goal: with one corner the points are the mover, that
    // corner and the goal; with none, the mover and the goal twice.
    Vec3 points[3] = {MoverPosition(mover), end, end};
    if (count >= 1)
        points[1] = {corners[0], corners[1], corners[2]};
    if (count >= 2)
        points[2] = {corners[3], corners[4], corners[5]};
    for (int i = 0; i < 2; ++i)
    {
        const Vec3 along = Sub(points[i + 1], points[i]);
        const float length = Vector3Length(along);
        // At speed 4 the reach is 3, so a first corner 5 away gives the point 3 along the way to
        // it. The strict comparison also keeps a zero length, such as a repeated goal, out of the
        // division.
        if (reach < length)
            return Add(points[i], Scale(along, reach / length));
    }
    return points[2];
}

bool UpdateLeap(cGameObject& object, float dt)
{
    cLocomotionData* d = object.mLocomotionData;
    const np::MoverHandle mover = ObjectMover(object);
    if (!d || !mover.IsValid())
        return false;
    // One state is handled per call, so a leap started in this update first moves in the next.
    // True tells UpdateNavMovers that the leap had the mover and no order may be given.
    switch (d->mJumpState)
    {
    case 1:
        StartLeap(object, *d, mover);
        return true;
    case 2:
        FlyLeap(*d, mover, dt);
        return true;
    case 3:
        LandLeap(object, *d, mover);
        return true;
    case 4:
        ReplanLeap(*d);
        return true;
    default:
        return false;
    }
}

void UpdateNavMovers(cSimulatorNavigation& navigation, cGameObject* local, bool replay)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    cComponentPool* pool = cLocomotionData::GetPool();
    if (!simulator || !pool || !navigation.space.HasData())
        return;
    const bool client = simulator->IsClientMode();
    const cDirectPropertyList* properties = gAppServiceTable.mAppPropertyList;
    const bool activeSet = properties && properties->GetBool(kActiveSetProperty);
    const float dt = simulator->GetTimeSeconds();
    const Gameplay::IGameWorld* world = simulator->GetGameWorld();

    int32_t index = 0;
    while (auto* d = static_cast<cLocomotionData*>(pool->Next(index)))
    {
        cGameObject* object = d->mOwner;
        if (!object)
            continue;
        bool mayMove = !Gameplay::IsImmobilized(object);
        // With the property on and no game world, objects that are not players count as not
        // activated and stay put.
        if (activeSet && !object->mbPlayerControlled && !(world && world->WasActivated(*object, 0)))
            mayMove = false;
        // Comes last so that it overrides both checks above: a leap under way is always finished,
        // even when its object becomes immobilized in mid-air.
        if (d->mJumpState != 0)
            mayMove = true;
        const np::MoverHandle mover = ObjectMover(*object);
        if (!mover.IsValid())
        {
            // Objects without a mover are dealt with here and miss the rest of the loop. Those
            // with a movement type get their projectile motion even when they may not move.
            if (object->mMovementType != 0)
                Gameplay::UpdateProjectileMotion(*object, dt);
            else if (!mayMove)
                object->mLinearVelocity = object->mAngularVelocity = {0.0f, 0.0f, 0.0f};
            continue;
        }
        const bool frozen = np::MoverIsFrozen(mover);
        if (!mayMove)
        {
            // The frozen state is changed only when it differs, and a frozen mover gets no orders;
            // it is still written back below.
            if (!frozen)
                np::MoverSetFrozen(mover, true);
            continue;
        }
        if (frozen)
            np::MoverSetFrozen(mover, false);
        if (UpdateLeap(*object, dt))
            continue;
        GiveOrders(navigation.space, *object, mover, local, replay, client, dt);
    }

    // Runs once, after every mover has its orders for this step and before any result is read, so
    // all objects move on the same basis.
    np::SimulateSpace(navigation.space.Space(), dt);

    IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(simulator);
    // The second pass starts from the beginning of the pool again and looks up each mover anew.
    index = 0;
    while (auto* d = static_cast<cLocomotionData*>(pool->Next(index)))
    {
        cGameObject* object = d->mOwner;
        const np::MoverHandle mover = object ? ObjectMover(*object) : np::MoverHandle{};
        if (mover.IsValid())
            WriteBack(*object, mover, client, physics);
    }
}

} // namespace Navigation
