/*
 * Answers picking and camera questions from the client simulator, looking everything up afresh on
 * each call: only the simulator reference and the model query are kept between calls. Object
 * questions go through FindObject, segment questions through the game world and rays through the
 * physics world. A missing piece gives false, 0 or null. RayCast merges level and object hits and
 * also serves CastViewCentreRay, while GetGround asks the level's collision directly.
 */
#include "client/picking/ClientWorld.h"

#include "client/game/GameClient.h"

#include "ai/physics/IPhysicsWorld.h"
#include "gameplay/rules/GameWorld.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/IViewer.h"

#include <cmath>

namespace {

// The ground ray starts this far above the point and is twice as long, so it ends equally far
// below: for a point at z 50 it runs from 1050 down to -950.
constexpr float kGroundProbeHeight = 1000.0f;

// Rows of the rotation of a unit quaternion (x, y, z, w): the object's axes in world space.
void RotationRows(const OV::cOVQuaternion& q, float rows[9])
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // Holds for unit quaternions only; ToLocal in cursor picking relies on the rows being unit
    // axes. A quarter turn about z, (0, 0, 0.7071, 0.7071), gives the first row (0, 1, 0): the
    // object's x axis points along world y.
    rows[0] = 1 - 2 * (y * y + z * z), rows[1] = 2 * (x * y + w * z), rows[2] = 2 * (x * z - w * y);
    rows[3] = 2 * (x * y - w * z), rows[4] = 1 - 2 * (x * x + z * z), rows[5] = 2 * (y * z + w * x);
    rows[6] = 2 * (x * z + w * y), rows[7] = 2 * (y * z - w * x), rows[8] = 1 - 2 * (x * x + y * y);
}

} // namespace

uint32_t cClientWorld::GetObjectsAlongLine(const float start[3], const float end[3], uint32_t* out, uint32_t maxCount)
{
    // The cast yields null both for no game world and for one of another type; either way out is
    // not written and the count is 0.
    auto* world = dynamic_cast<Gameplay::cGameWorld*>(mSimulator.GetGameWorld());
    return world ? world->GetObjectsAlongLine(start, end, out, maxCount, 0) : 0;
}

bool cClientWorld::ObjectExists(uint32_t handle)
{
    return handle && mSimulator.FindObject(handle);
}

bool cClientWorld::GetObjectBounds(uint32_t handle, float box[6], cPickPlacement& placement)
{
    const cGameObject* object = handle ? mSimulator.FindObject(handle) : nullptr;
    if (!object || !object->mNoun)
        return false;
    const Gameplay::cBox local = Gameplay::GetObjectLocalBox(*object);
    box[0] = local.mMin.x, box[1] = local.mMin.y, box[2] = local.mMin.z;
    box[3] = local.mMax.x, box[4] = local.mMax.y, box[5] = local.mMax.z;
    // Fails only when no axis has a positive extent, so a flat 2 x 2 x 0 box still counts. The box
    // is already written by then, so callers must go by the result.
    if (!(box[3] > box[0] || box[4] > box[1] || box[5] > box[2]))
        return false; // no extent
    placement.mPosition[0] = object->mPosition.x;
    placement.mPosition[1] = object->mPosition.y;
    placement.mPosition[2] = object->mPosition.z;
    // A zero or negative scale becomes 1, because picking divides by it to bring points into the
    // box's space.
    placement.mScale = object->mScale > 0.0f ? object->mScale : 1.0f;
    RotationRows(object->mOrientation, placement.mRotation);
    return true;
}

ICreatureModelGeometry* cClientWorld::GetObjectModel(uint32_t handle)
{
    // The source is tested first because calling an empty std::function throws.
    return mModelSource && ObjectExists(handle) ? mModelSource(handle) : nullptr;
}

bool cClientWorld::RayCast(const float origin[3], const float direction[3], float length, float hit[3])
{
    const IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(&mSimulator);
    const float size = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    // The distances below are compared with length in world units, which needs a unit direction; a
    // size within a thousandth of 1 passes.
    if (!physics || !(length > 0.0f) || std::fabs(size - 1.0f) > 1e-3f)
        return false;
    float normal[3];
    float distance = 0.0f;
    float point[3];
    // The level's collision first, then anything else the ray meets (objects), whichever is nearer.
    const bool level = physics->RaycastStatic(origin, direction, length, point, normal, &distance);
    float any[3];
    if (physics->RaycastClosest(origin, direction, any))
    {
        // RaycastClosest takes no length and gives only a point, so the distance is worked out
        // here and hits beyond the length are dropped. With length 20, a level hit at 12 and
        // another hit at 8, the one at 8 wins; equal distances keep the level's.
        const float d[3] = {any[0] - origin[0], any[1] - origin[1], any[2] - origin[2]};
        const float anyDistance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (anyDistance <= length && (!level || anyDistance < distance))
        {
            hit[0] = any[0], hit[1] = any[1], hit[2] = any[2];
            return true;
        }
    }
    if (!level)
        return false;
    hit[0] = point[0], hit[1] = point[1], hit[2] = point[2];
    return true;
}

void cClientWorld::GetProbeAxis(float axis[3])
{
    axis[0] = 0.0f, axis[1] = 0.0f, axis[2] = 1.0f;
}

bool cClientWorld::GetGround(const float point[3], float ground[3], float normal[3])
{
    const IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(&mSimulator);
    if (!physics)
        return false;
    // Objects are not ground here, since only the level's collision is asked. As the ray comes
    // from far above, the hit may lie higher than the point itself.
    const float origin[3] = {point[0], point[1], point[2] + kGroundProbeHeight};
    const float down[3] = {0.0f, 0.0f, -1.0f};
    float distance = 0.0f;
    return physics->RaycastStatic(origin, down, 2.0f * kGroundProbeHeight, ground, normal, &distance);
}

bool cClientWorld::GetLevelFarDistance(const float[3], float&)
{
    // The distance stays unwritten, so a caller must have its own value ready.
    return false;
}

bool cClientWorld::GetFollowPoint(uint32_t handle, float position[3], float lookAtOffset[3])
{
    const cGameObject* object = handle ? mSimulator.FindObject(handle) : nullptr;
    if (!object)
        return false;
    position[0] = object->mPosition.x, position[1] = object->mPosition.y, position[2] = object->mPosition.z;
    lookAtOffset[0] = lookAtOffset[1] = lookAtOffset[2] = 0.0f;
    return true;
}

uint32_t cClientWorld::GetLocalPlayerObjectId()
{
    // The id follows the player's current creature, so ask again rather than keep it; 0 means no
    // such player, and the lookups above treat 0 as no object.
    const cSimPlayer* player = mSimulator.FindPlayer(::GetLocalPlayerIndex());
    return player ? player->mCurrentCreatureId : 0;
}

bool cClientWorld::CastViewCentreRay(IViewer& viewer, float hit[3])
{
    Transform camera;
    viewer.GetCameraTransform(camera);
    const float* axis = camera.mRotation.Row(1);
    const float size = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // RayCast refuses directions that are not of unit length, so the row is normalised below; a
    // zero row has to be turned away before that division.
    if (!(size > 0.0f))
        return false;
    const float direction[3] = {axis[0] / size, axis[1] / size, axis[2] / size};
    return RayCast(camera.mPosition, direction, kViewRayLength, hit);
}
