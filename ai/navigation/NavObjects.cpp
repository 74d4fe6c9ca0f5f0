/*
 * Ties game objects to the kit's movers and obstacles through the ids kept in the object's
 * navigation handle. OnObjectCreated makes either a mover or an obstacle, OnObjectTeleported moves
 * it, and OnObjectDestroyed releases it and clears the handle. In between, the update functions
 * read the mover's tune, change some fields and write it back, and SyncObjectFromMover copies the
 * result of a step onto the object. A second kind of obstacle, owned by the locomotion component,
 * has its id stored there instead of in the handle.
 */
#include "ai/navigation/NavObjects.h"

#include "ai/navigation/MoverSettings.h"
#include "ai/navigation/NavigationSpace.h"
#include "data/descriptors/level/LocomotionData.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "gameplay/rules/Targeting.h"

using Gameplay::cObstacleBox;
using Gameplay::GetObjectFootprintRadius;
using Gameplay::GetObstacleBox;
#include "simulator/core/GameObject.h"

#include <vector>

namespace np = compat::navpower;

namespace Navigation {
namespace {

constexpr uint32_t kInstantAcceleration = 0x800;

// Runs both when the tune is built and in UpdateMoverSpeed, so setting or clearing the goal flag
// on a living mover takes effect at its next speed update. An object without locomotion data gets
// the asset's values.
void SetAccelerations(const cGameObject& object, const cNavAssetInfo& asset, np::MoverTune& tune)
{
    const bool instant = object.mLocomotionData && (object.mLocomotionData->mGoalFlags & kInstantAcceleration);
    tune.m_cruiseAcc = instant ? 1000.0f : asset.acceleration;
    tune.m_startStopAcc = tune.m_pathAcc = instant ? 1000.0f : asset.deceleration;
    tune.TurnInPlaceTune.m_speed = instant ? 1800.0f : asset.turnRate;
}

// Writes both halves at once, so a caller changing one id must pass the other back in. Mover 5
// with obstacle 3 gives 0x0000000300000005. The obstacle is widened before the shift because
// shifting a 32-bit value by 32 is undefined.
void SetHandles(cGameObject& object, uint32_t mover, uint32_t obstacle)
{
    object.mNavigationHandle.mValue = uint64_t(mover) | uint64_t(obstacle) << 32;
}

void KitRotation(const cGameObject& object, float out[4])
{
    const float yaw[4] = {object.mOrientation.x, object.mOrientation.y, object.mOrientation.z,
                          object.mOrientation.w};
    YawToKitRotation(yaw, out);
}

// Takes centre, size and orientation from the object's obstacle box, not from its position, so the
// box must be up to date before the call. The new id overwrites the old one in the handle, so an
// earlier obstacle has to be destroyed first, as OnObjectTeleported does.
void PlaceObstacle(cNavigationSpace& space, cGameObject& object, const cNavAssetInfo& asset)
{
    const cObstacleBox box = GetObstacleBox(object);
    const float yaw[4] = {box.mOrientation.x, box.mOrientation.y, box.mOrientation.z, box.mOrientation.w};
    float rotation[4];
    YawToKitRotation(yaw, rotation);
    const float centre[3] = {box.mCentre.x, box.mCentre.y, box.mCentre.z};
    const float size[3] = {box.mSize.x, box.mSize.y, box.mSize.z};
    np::ObstacleData data;
    data.affectedLayers = 0xFFFFFFFFu;
    data.penalty = 15.0f;
    // The two masks differ only in bit 2: 0xFFFF without 0x4 is 0xFFFB.
    data.blockageFlags = asset.pathBlocking ? 0xFFFFu : 0xFFFBu;
    const np::ObstacleHandle obstacle = np::CreateObstacle(space.Space(), centre, rotation, size, data);
    SetHandles(object, ObjectMover(object).id, obstacle.id);
}

} // namespace

// The radii are gathered in layer order, and callers use the resulting class directly as the
// mover's plan layer.
int32_t SpaceSizeClass(const cNavigationSpace& space, float radius)
{
    std::vector<float> radii;
    for (int32_t i = 0; i < space.LayerCount(); ++i)
        radii.push_back(np::SpaceLayerRadius(space.Space(), i));
    return GetNavSizeClass(radius, radii.data(), radii.size());
}

// Works on a copy of base, so fields not assigned here keep base's values. The collision filter
// and link usage are left to OnObjectCreated, and the speed to UpdateMoverSpeed.
np::MoverTune BuildMoverTune(const cNavigationSpace& space, const cGameObject& object, const cNavAssetInfo& asset,
                             const np::MoverTune& base)
{
    np::MoverTune tune = base;
    tune.RadiusData.m_radius = GetObjectFootprintRadius(object);
    tune.RadiusData.m_outerCushion = 0.25f;
    tune.RadiusData.m_innerCushion = 0.1f;
    SetAccelerations(object, asset, tune);
    // Reads the radius stored above, so it must come after that assignment.
    tune.m_planLayer = SpaceSizeClass(space, tune.RadiusData.m_radius);
    tune.m_obstacleBlockageFlags = object.mbPlayerControlled ? 1u : 2u;
    tune.m_tetherDist = 0.0f;
    tune.TurnInPlaceTune.m_whenMovingAngle = 360.0f;
    tune.TurnInPlaceTune.m_whenStoppedAngle = 360.0f;
    tune.TurnInPlaceTune.m_enableUTurn = false;
    tune.RepulsionAccelerationTune.m_initialAcc = 0.0f;
    tune.RepulsionAccelerationTune.m_outerCushionAcc = 5.0f;
    tune.RepulsionAccelerationTune.m_innerCushionAcc = 10.0f;
    tune.m_clientMotion = false;
    return tune;
}

np::MoverHandle ObjectMover(const cGameObject& object)
{
    return {uint32_t(object.mNavigationHandle.mValue)};
}

np::ObstacleHandle ObjectObstacle(const cGameObject& object)
{
    return {uint32_t(object.mNavigationHandle.mValue >> 32)};
}

// Movement type 0 with locomotion data leads to a mover and an early return, so such an object
// never also gets a box obstacle here. An object that fails that test gets an obstacle only if the
// asset has both its obstacle and collision flags and the object itself has collision; otherwise
// its handle is left alone.
void OnObjectCreated(cNavigationSpace& space, cGameObject& object, const cNavAssetInfo& asset)
{
    if (object.mLocomotionData && object.mMovementType == 0)
    {
        np::MoverTune tune = BuildMoverTune(space, object, asset, np::MoverTune{});
        // The owner is taken as not player-controlled at this point; UpdateNavMoverSettings
        // recomputes the filter with the real answer.
        const MoverCollisionFilter filter =
            ComputeMoverCollisionFilter(object.mTeam, object.mbPlayerControlled, false, object.mDisableRepulsion);
        tune.m_repulsorIdentityFlags = filter.identity;
        tune.m_repulsorBlockageFlags = filter.blockage;
        tune.m_linkUsageFlags = object.mbPlayerControlled ? 1u : 0u;
        const float position[3] = {object.mPosition.x, object.mPosition.y, object.mPosition.z};
        float rotation[4];
        KitRotation(object, rotation);
        const np::MoverHandle mover = np::CreateMover(space.Space(), position, rotation, tune, 0);
        SetHandles(object, mover.id, ObjectObstacle(object).id);
        return;
    }
    if (asset.obstacle && asset.collision && object.mbHasCollision)
        PlaceObstacle(space, object, asset);
}

// An obstacle is destroyed and built again from the current box, which gives it a new id, so
// copies of the old id must not be kept. A mover is moved in place and keeps its id and tune. The
// object's position, orientation and velocity must already hold their new values.
void OnObjectTeleported(cNavigationSpace& space, cGameObject& object, const cNavAssetInfo& asset)
{
    if (const np::ObstacleHandle obstacle = ObjectObstacle(object); obstacle.IsValid())
    {
        np::DestroyObstacle(obstacle);
        // Clears the obstacle half before the rebuild so the handle does not hold the destroyed id
        // meanwhile.
        SetHandles(object, ObjectMover(object).id, 0);
        PlaceObstacle(space, object, asset);
    }
    if (const np::MoverHandle mover = ObjectMover(object); mover.IsValid())
    {
        const float position[3] = {object.mPosition.x, object.mPosition.y, object.mPosition.z};
        const float velocity[3] = {object.mLinearVelocity.x, object.mLinearVelocity.y, object.mLinearVelocity.z};
        float rotation[4];
        KitRotation(object, rotation);
        np::MoverTeleport(mover, position, rotation, velocity);
    }
}

// The two branches are alternatives because OnObjectCreated makes one or the other. Clearing the
// handle afterwards means a second call finds nothing to destroy.
void OnObjectDestroyed(cGameObject& object)
{
    if (const np::ObstacleHandle obstacle = ObjectObstacle(object); obstacle.IsValid())
        np::DestroyObstacle(obstacle);
    else if (const np::MoverHandle mover = ObjectMover(object); mover.IsValid())
        np::DestroyMover(mover);
    SetHandles(object, 0, 0);
    // This obstacle's id lives in the locomotion component, so clearing the handle does not
    // release it.
    DestroyLocomotionObstacle(object);
}

// Changes a copy of the live tune and writes it back, which preserves the radius, filter and plan
// layer set elsewhere.
bool UpdateMoverSpeed(const cGameObject& object, const cNavAssetInfo& asset, bool clientSimulator, int32_t gameMode)
{
    const np::MoverHandle mover = ObjectMover(object);
    np::MoverTune tune;
    if (!mover.IsValid() || !np::MoverGetTune(mover, tune))
        return false;
    const cLocomotionData* locomotion = object.mLocomotionData;
    // A follow flag alone is not enough: with a target id of 0, or on a client simulator, the
    // fraction stays 1.25.
    const bool following = locomotion && (locomotion->mGoalFlags & cLocomotionData::kGoalFollow) &&
                           locomotion->mTargetObjectId != 0 && !clientSimulator;
    tune.m_speed = Gameplay::GetMovementSpeed(&object, gameMode);
    tune.m_maxSpeedFraction = following ? 1.0f : 1.25f;
    SetAccelerations(object, asset, tune);
    np::MoverSetTune(mover, tune);
    return true;
}

// The order of the tests matters because several flags can be set together. A holding object turns
// to the live target until it arrives, then to the stored target position. With only the
// face-target flag and no target, control falls through to the jump and travel cases.
void UpdateMoverOrientation(const cGameObject& object, bool arrived, const cGameObject* target)
{
    const np::MoverHandle mover = ObjectMover(object);
    const cLocomotionData* locomotion = object.mLocomotionData;
    if (!mover.IsValid() || !locomotion)
        return;
    const uint32_t flags = locomotion->mGoalFlags;
    if (!arrived && (flags & (cLocomotionData::kGoalHold | cLocomotionData::kGoalFaceTargetOnly)) && target)
    {
        const float at[3] = {target->mPosition.x, target->mPosition.y, target->mPosition.z};
        np::MoverOrientTowardsTargetPos(mover, at);
    }
    else if (flags & cLocomotionData::kGoalHold)
    {
        const float at[3] = {locomotion->mTargetPosition.x, locomotion->mTargetPosition.y,
                             locomotion->mTargetPosition.z};
        np::MoverOrientTowardsTargetPos(mover, at);
    }
    else if (flags & cLocomotionData::kGoalJump)
    {
        const float along[3] = {locomotion->mFacing.x, locomotion->mFacing.y, locomotion->mFacing.z};
        np::MoverOrientInDirection(mover, along);
    }
    else if (np::MoverIsTravelling(mover))
        np::MoverOrientInDirectionOfTravel(mover);
}

bool IsMoverProgressing(const cGameObject& object)
{
    const np::MoverHandle mover = ObjectMover(object);
    return mover.IsValid() && np::MoverIsProgressing(mover);
}

// Refuses when an id is already stored, since overwriting it would lose the only record of the
// earlier obstacle. Unlike PlaceObstacle, the caller supplies the box and the blockage flags.
bool CreateLocomotionObstacle(cNavigationSpace& space, cGameObject& object, const float position[3],
                              const float orientation[4], const float extents[3], uint32_t blockageFlags)
{
    cLocomotionData* locomotion = object.mLocomotionData;
    if (!locomotion || locomotion->mObstacle != 0)
        return false;
    float rotation[4];
    YawToKitRotation(orientation, rotation);
    np::ObstacleData data;
    data.affectedLayers = 0xFFFFFFFFu;
    data.penalty = 15.0f;
    data.blockageFlags = blockageFlags;
    const np::ObstacleHandle obstacle = np::CreateObstacle(space.Space(), position, rotation, extents, data);
    locomotion->mObstacle = obstacle.id;
    return obstacle.IsValid();
}

bool DestroyLocomotionObstacle(cGameObject& object)
{
    if (cLocomotionData* locomotion = object.mLocomotionData; locomotion && locomotion->mObstacle != 0)
    {
        np::DestroyObstacle({locomotion->mObstacle});
        // Zero marks the slot as free, which lets CreateLocomotionObstacle succeed again.
        locomotion->mObstacle = 0;
    }
    return true;
}

int32_t GetObjectNavSizeClass(const cNavigationSpace& space, const cGameObject& object)
{
    np::MoverTune tune;
    // The tune read doubles as the test for a mover; when it fails, the class is computed from the
    // footprint.
    if (np::MoverGetTune(ObjectMover(object), tune))
        return tune.m_planLayer;
    return SpaceSizeClass(space, GetObjectFootprintRadius(object));
}

// The tune is fetched before the current area is asked for because the fallback search needs its
// plan layer. That search starts from the object's own position, not the mover's.
np::AreaHandle GetObjectNavArea(const cNavigationSpace& space, const cGameObject& object)
{
    const np::MoverHandle mover = ObjectMover(object);
    np::MoverTune tune;
    if (!mover.IsValid() || !np::MoverGetTune(mover, tune))
        return {};
    if (const np::AreaHandle area = np::MoverCurrentArea(mover); area.IsValid())
        return area;
    const float position[3] = {object.mPosition.x, object.mPosition.y, object.mPosition.z};
    np::PathSpec spec;
    spec.m_obstacleBlockageFlags = 0xFFFF;
    return np::GetClosestArea(space.Space(), position, tune.m_planLayer, spec);
}

bool UpdateNavMoverSettings(const cNavigationSpace& space, cGameObject& object, bool ownerPlayerControlled)
{
    const np::MoverHandle mover = ObjectMover(object);
    np::MoverTune tune;
    if (!mover.IsValid() || !np::MoverGetTune(mover, tune))
        return false;
    const MoverCollisionFilter filter = ComputeMoverCollisionFilter(object.mTeam, object.mbPlayerControlled,
                                                                    ownerPlayerControlled, object.mDisableRepulsion);
    tune.m_repulsorIdentityFlags = filter.identity;
    tune.m_repulsorBlockageFlags = filter.blockage;
    // Objects owned by a player get the same link usage as player-controlled ones, whereas
    // creation looks at the object alone.
    tune.m_linkUsageFlags = (object.mbPlayerControlled || ownerPlayerControlled) ? 1u : 0u;
    tune.m_planLayer = SpaceSizeClass(space, GetObjectFootprintRadius(object));
    np::MoverSetTune(mover, tune);
    return false;
}

// Both reads must succeed before anything is written, so a failure leaves the object untouched.
// The comparisons are exact, so even the smallest difference counts as a change.
bool SyncObjectFromMover(cGameObject& object)
{
    const np::MoverHandle mover = ObjectMover(object);
    float position[3], rotation[4];
    if (!np::MoverGetPosition(mover, position) || !np::MoverGetRotation(mover, rotation))
        return false;
    bool changed = false;
    if (position[0] != object.mPosition.x || position[1] != object.mPosition.y || position[2] != object.mPosition.z)
    {
        object.mPosition = {position[0], position[1], position[2]};
        changed = true;
    }
    float yaw[4];
    // Converted first so that the comparison and the copy both use the object's own orientation
    // form.
    KitRotationToYaw(rotation, yaw);
    if (yaw[0] != object.mOrientation.x || yaw[1] != object.mOrientation.y || yaw[2] != object.mOrientation.z ||
        yaw[3] != object.mOrientation.w)
    {
        object.mOrientation = {yaw[0], yaw[1], yaw[2], yaw[3]};
        changed = true;
    }
    return changed;
}

} // namespace Navigation
