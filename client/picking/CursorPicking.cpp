/*
 * Turns the cursor or a world point into a segment and finds what the segment meets. For the
 * cursor, the window layer gives the position, the viewer makes the near-to-far segment, and the
 * objects along it are ranked by script priority and then by nearness. For a surface, a short
 * probe along the world's axis finds the nearest model face, whose id is decoded into a surface
 * code. Hits are kept as fractions of the segment and become points only at the end. The
 * neighbours are read again on each call, so no state is carried over.
 */
#include "client/picking/CursorPicking.h"

#include "client/game/ClientNeighbours.h"
#include "client/picking/IPickWorld.h"

#include "graphics/objects/IGameGraphics.h"
#include "graphics/world/IViewer.h"
#include "lua/ILuaSystem.h"
#include "ui/windows/IUIWindowManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* kPickTable = "nInputManagerUtil";
constexpr const char* kPickFunction = "PickFunction";
// Starting above the point lets the probe cross a surface lying exactly at it. With a unit axis
// the segment is 5.5 long, and such a surface is met at 0.5 / 5.5, about 0.09 of the way.
constexpr float kSurfaceProbeAbove = 0.5f;
constexpr float kSurfaceProbeBelow = 5.0f;

// Face id bits.
constexpr uint32_t kFaceIndexMask = 0x3FFFF;
// A face id holds the first index in bits 0-17, the corner in 18-19, the material in 20-25 and the
// sub-mesh in 26-31. For example, 0x08540006 is sub-mesh 2, material 5, corner 1, index 6.
constexpr uint32_t kCornerShift = 18;
constexpr uint32_t kMaterialShift = 20;
constexpr uint32_t kMaterialMask = 0x3F;
constexpr uint32_t kSubMeshShift = 26;
// Applies to a material's flags, not to the face id: bits 20-23 are the kind of corner 1, and a
// nonzero value there marks a material with per-corner kinds.
constexpr uint32_t kCornerKindsFlag = 0xF00000;

void Lerp(const float a[3], const float b[3], float t, float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + t * (b[i] - a[i]);
}

// The cursor in UI coordinates and the segment under it; false when the cursor lies outside
// the main window area or a neighbour is missing.
bool CursorSegment(float nearPoint[3], float farPoint[3], bool requireInsideArea)
{
    IUIWindowManager* windows = gClientNeighbours.mUIWindows;
    IViewer* viewer = gClientNeighbours.mViewer;
    if (!windows || !viewer)
        return false;
    float x = 0.0f;
    float y = 0.0f;
    windows->GetCursorPosition(x, y);
    if (requireInsideArea)
    {
        float area[4] = {};
        windows->GetMainWindowArea(area);
        // The area is left, top, right, bottom. With a right edge of 800, x 799 is inside and 800
        // is outside.
        if (!(x >= area[0] && x < area[2] && y >= area[1] && y < area[3]))
            return false;
    }
    return viewer->GetSegmentUnderPoint(x, y, nearPoint, farPoint);
}

// The physics ray from near towards far, as long as the segment.
bool CastGroundRay(IPickWorld& world, const float nearPoint[3], const float farPoint[3], float out[3])
{
    float direction[3];
    float lengthSquared = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        direction[i] = farPoint[i] - nearPoint[i];
        lengthSquared += direction[i] * direction[i];
    }
    // The small term keeps the division below from being by zero when both points coincide; at
    // ordinary lengths it is negligible. A difference of (3, 0, 4) gives length 5 and direction
    // (0.6, 0, 0.8).
    const float length = std::sqrt(lengthSquared + 1e-8f);
    for (float& d : direction)
        d /= length;
    return world.RayCast(nearPoint, direction, length, out);
}

float PickPriority(uint32_t handle)
{
    ILuaSystem* lua = gClientNeighbours.mLuaSystem;
    const int64_t argument = handle;
    double result = 0.0;
    // NaN must not get through: every comparison with it is false, so it would pass the caller's
    // "worse than best" test. The fallback of 1000 still leaves the object pickable, behind those
    // with lower priorities.
    if (!lua || !lua->CallNumberFunction(kPickTable, kPickFunction, &argument, 1, result) || std::isnan(result))
        return kPickPriorityNone;
    return float(result);
}

// A world point in the object's own space.
void ToLocal(const cPickPlacement& placement, const float world[3], float local[3])
{
    // Undoes the placement in reverse: subtract the position, project onto the object's axes,
    // divide by the scale. With position (10, 0, 0), scale 2 and x axis (0, 1, 0), the world point
    // (10, 4, 0) gets local x 4 / 2 = 2. Fractions along a segment survive this mapping, so a box
    // hit in local space compares directly with a model hit in world space.
    const float d[3] = {world[0] - placement.mPosition[0], world[1] - placement.mPosition[1],
                        world[2] - placement.mPosition[2]};
    const float scale = placement.mScale != 0.0f ? placement.mScale : 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float* row = placement.mRotation + axis * 3;
        local[axis] = (d[0] * row[0] + d[1] * row[1] + d[2] * row[2]) / scale;
    }
}

} // namespace

bool GetCursorSegment(float nearPoint[3], float farPoint[3])
{
    return CursorSegment(nearPoint, farPoint, false);
}

uint32_t PickObjectUnderCursor(float* hitPoint, bool allowBoundsHit)
{
    IPickWorld* world = gClientNeighbours.mPickWorld;
    // Used below without a null test, because CursorSegment succeeds only when the viewer is
    // present.
    IViewer* viewer = gClientNeighbours.mViewer;
    float nearPoint[3];
    float farPoint[3];
    if (!world || !CursorSegment(nearPoint, farPoint, true))
        return 0;

    uint32_t handles[IPickWorld::kMaxObjectsAlongLine];
    // The clamp keeps the loop within the array whatever count the world returns.
    const uint32_t count =
        std::min(world->GetObjectsAlongLine(nearPoint, farPoint, handles, IPickWorld::kMaxObjectsAlongLine),
                 IPickWorld::kMaxObjectsAlongLine);

    constexpr float kFar = std::numeric_limits<float>::max();
    // Starting at 1000 makes the first test in the loop drop priorities above 1000, while exactly
    // 1000 can still win on nearness. Only model hits lower this bound; bounds hits are ranked
    // apart.
    float bestPriority = kPickPriorityNone;
    float bestModelT = kFar;
    float bestBoundsPriority = kPickPriorityNone;
    float bestBoundsT = kFar;
    uint32_t modelCandidate = 0;
    uint32_t boundsCandidate = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t handle = handles[i];
        if (!world->ObjectExists(handle))
            continue;
        const float priority = PickPriority(handle);
        if (priority > bestPriority)
            continue;
        if (allowBoundsHit)
        {
            float box[6];
            cPickPlacement placement;
            float t = 0.0f;
            float p0[3];
            float p1[3];
            bool hit = world->GetObjectBounds(handle, box, placement);
            if (hit)
            {
                ToLocal(placement, nearPoint, p0);
                ToLocal(placement, farPoint, p1);
                hit = viewer->SegmentIntersectsBox(p0, p1, box, t);
            }
            // With bounds allowed, an object whose box is missed or is entered beyond the best
            // model hit is dropped whatever its priority, and its model is not tested either.
            if (!hit || t > bestModelT)
                continue;
            // Priority decides before distance: 5 at fraction 0.6 beats 10 at 0.2, and only equal
            // priorities go to the nearer box.
            if (priority < bestBoundsPriority || (priority == bestBoundsPriority && t < bestBoundsT))
            {
                bestBoundsPriority = priority;
                bestBoundsT = t;
                boundsCandidate = handle;
            }
        }
        if (ICreatureModelGeometry* model = world->GetObjectModel(handle))
        {
            float t = 0.0f;
            uint32_t face = 0;
            if (model->IntersectSegment(nearPoint, farPoint, t, face) &&
                (priority < bestPriority || (priority == bestPriority && t < bestModelT)))
            {
                bestPriority = priority;
                bestModelT = t;
                modelCandidate = handle;
            }
        }
    }

    // A model hit is preferred to any bounds hit, even one with a better priority; bounds count
    // only when no model was hit.
    if (modelCandidate)
    {
        if (hitPoint)
            Lerp(nearPoint, farPoint, bestModelT, hitPoint);
        return modelCandidate;
    }
    if (allowBoundsHit && boundsCandidate)
    {
        if (hitPoint)
            Lerp(nearPoint, farPoint, bestBoundsT, hitPoint);
        return boundsCandidate;
    }
    // The result is 0 whether or not this ray hits, and a miss may leave the point unwritten.
    // GetGroundUnderCursor reports the difference.
    if (hitPoint)
        CastGroundRay(*world, nearPoint, farPoint, hitPoint);
    return 0;
}

bool GetGroundUnderCursor(float out[3])
{
    IPickWorld* world = gClientNeighbours.mPickWorld;
    float nearPoint[3];
    float farPoint[3];
    // Unlike picking, this does not require the cursor to be inside the main window area.
    if (!world || !CursorSegment(nearPoint, farPoint, false))
        return false;
    return CastGroundRay(*world, nearPoint, farPoint, out);
}

int32_t SurfaceCodeOfKind(uint32_t kind)
{
    // Indexed by kind. Kind 0 holds -1, meaning no code, while kind 4 holds 0, which is a real
    // code. Some entries turn negative when cast, so test for -1 and not for less than zero.
    static const uint32_t kCodes[11] = {0xFFFFFFFFu, 3, 0x7FD0653A, 0x2FE99727, 0, 0x9375C65E,
                                        0x7AAB588A, 2, 0x920790DF, 4, 0x2EF661D4};
    return kind < 11 ? int32_t(kCodes[kind]) : -1;
}

bool GetSurfaceUnderPoint(const float point[3], float hitPoint[3], int32_t& surfaceCode)
{
    // Set before any exit, so each failure leaves -1 here.
    surfaceCode = -1;
    IPickWorld* world = gClientNeighbours.mPickWorld;
    if (!world)
        return false;
    float axis[3];
    world->GetProbeAxis(axis);
    float start[3];
    float end[3];
    for (int i = 0; i < 3; ++i)
    {
        start[i] = point[i] + kSurfaceProbeAbove * axis[i];
        end[i] = point[i] - kSurfaceProbeBelow * axis[i];
    }

    uint32_t handles[IPickWorld::kMaxObjectsAlongLine];
    const uint32_t count = std::min(world->GetObjectsAlongLine(start, end, handles, IPickWorld::kMaxObjectsAlongLine),
                                    IPickWorld::kMaxObjectsAlongLine);
    ICreatureModelGeometry* hitModel = nullptr;
    float bestT = std::numeric_limits<float>::max();
    uint32_t hitFace = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        ICreatureModelGeometry* model = world->GetObjectModel(handles[i]);
        float t = 0.0f;
        uint32_t face = 0;
        // Neither script priority nor boxes matter here: the nearest model face wins, and a tie
        // keeps the earlier object.
        if (model && model->IntersectSegment(start, end, t, face) && t < bestT)
        {
            bestT = t;
            hitFace = face;
            hitModel = model;
        }
    }
    if (!hitModel)
        return false;
    // Only the nearest model is asked; if it has no collision data the query fails without trying
    // the next one.
    const cModelCollisionData* collision = hitModel->GetCollisionData();
    if (!collision)
        return false;
    Lerp(start, end, bestT, hitPoint);

    const uint32_t material = (hitFace >> kMaterialShift) & kMaterialMask;
    // The hit point is already written and stands; an unusable material only leaves the code at
    // -1.
    if (material >= collision->mMaterialCount || !collision->mMaterialFlags)
        return true;
    uint32_t flags = collision->mMaterialFlags[material];
    if (flags & kCornerKindsFlag)
    {
        // Per-corner kinds only where the face lies inside a sub-mesh of the model; a face id
        // pointing elsewhere takes the material's own kind.
        const uint32_t subMesh = hitFace >> kSubMeshShift;
        // A face takes three consecutive indices, so one starting at index 6 needs a sub-mesh of
        // at least 9.
        const uint64_t faceEnd = uint64_t(hitFace & kFaceIndexMask) + 3;
        if (subMesh < collision->mSubMeshCount && collision->mSubMeshIndexCounts &&
            faceEnd <= collision->mSubMeshIndexCounts[subMesh])
            flags >>= 4 * ((hitFace >> kCornerShift) & 3);
    }
    // The kind is read from bits 16-19, after the shift has moved the corner's four bits there.
    // With flags 0x00A30000, corner 0 gives kind 3 and corner 1 gives kind 10; without a shift the
    // material's own kind, 3, is used.
    surfaceCode = SurfaceCodeOfKind((flags >> 16) & 0xF);
    return true;
}
