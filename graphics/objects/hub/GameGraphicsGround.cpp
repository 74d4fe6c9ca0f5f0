// The hub's ground queries: the height of ground or water under a point, and the ray test of
// the terrain surfaces against the level and the water planes.

#include "graphics/objects/hub/GameGraphics.h"

#include "ai/physics/IGroundQuery.h"
#include "ai/physics/IPhysicsWorld.h"
#include "graphics/renderers/IGameRenderers.h"
#include "simulator/core/GameSimulator.h"

#include <cmath>

namespace {

// The height a water-only query reports when no plane lies under the point.
constexpr float kNoWater = -256.0f;
const float kUp[3] = {0.0f, 0.0f, 1.0f};

void Up(float* normal)
{
    if (normal)
        normal[0] = kUp[0], normal[1] = kUp[1], normal[2] = kUp[2];
}

// Whether the point lies over the plane's quadrilateral grown by grow on each side.
bool OverPlane(const cWaterPlane& plane, const float point[3], float grow)
{
    // The offset is turned by minus the plane's angle into the plane's own axes, where the test is
    // a plain box test. For a 10 by 4 plane turned 90 degrees, an offset of (0, 4) becomes u = 4,
    // v = 0 and lies inside, since 4 <= 5; unturned it would fail against 2.
    const float dx = point[0] - plane.mCentre[0];
    const float dy = point[1] - plane.mCentre[1];
    const float c = std::cos(plane.mAngle), s = std::sin(plane.mAngle);
    const float u = c * dx + s * dy;
    const float v = -s * dx + c * dy;
    return std::fabs(u) <= 0.5f * plane.mSize[0] + grow && std::fabs(v) <= 0.5f * plane.mSize[1] + grow;
}

} // namespace

// A ground query set on the hub goes before the one of the current simulator's physics world. The
// result is null when neither exists, so callers must test it.
IGroundQuery* cGameGraphics::GetGround() const
{
    if (mGround)
        return mGround;
    IPhysicsWorld* physics = cGameSimulator::GetPhysXWorld(cGameSimulator::GetCurrent());
    return physics ? static_cast<IGroundQuery*>(physics->GetPhysicsInterface()) : nullptr;
}

// Only x and y decide, so a point far above or below the surface counts too. The first matching
// plane in index order wins, and height is left alone when the result is false.
bool cGameGraphics::GetWaterHeight(const float point[3], float& height) const
{
    if (!mWaterRenderer)
        return false;
    const uint32_t count = mWaterRenderer->GetWaterPlaneCount();
    for (uint32_t i = 0; i < count; ++i)
        if (const cWaterPlane* plane = mWaterRenderer->GetWaterPlane(i); plane && OverPlane(*plane, point, 0.0f))
        {
            height = plane->mCentre[2];
            return true;
        }
    return false;
}

// With ground at 12 and water at 15 the result is 15 with an upward normal; with the two swapped
// it is the ground's 15 and the ground's normal. Without physics the ground counts as 0. A null
// normal is allowed.
float cGameGraphics::GetGroundHeight(const float point[3], float* normal, bool includeWater, cWaterQuery* query)
{
    float water = kNoWater;
    const bool overWater = GetWaterHeight(point, water);
    if (query && query->mWaterOnly)
    {
        Up(normal);
        // The query's height is written only in this water-only mode, which does not ask the
        // physics at all.
        query->mWaterHeight = overWater ? water : kNoWater;
        return query->mWaterHeight;
    }
    float ground = 0.0f;
    if (IGroundQuery* physics = GetGround())
    {
        ground = physics->GetGroundHeight(point);
        if (normal)
            physics->GetGroundNormal(normal, point);
    }
    else
        Up(normal);
    if (includeWater && overWater && water > ground)
    {
        Up(normal);
        return water;
    }
    return ground;
}

// Bit 1 of flags tests the ground and bit 2 the water planes. contact and normal are written only
// when the result is true.
bool cGameGraphics::TestTerrainRay(uint32_t flags, const float start[3], const float direction[3], float radius,
                                   float length, float contact[3], float normal[3])
{
    bool ground = false;
    float hitHeight = 0.0f;
    float groundPoint[3] = {}, groundNormal[3] = {0.0f, 0.0f, 1.0f};
    if (flags & 1)
        if (IGroundQuery* physics = GetGround())
        {
            float hit[3], hitNormal[3];
            if (physics->RaycastGround(start, direction, hit, hitNormal, true))
            {
                const float dx = hit[0] - start[0], dy = hit[1] - start[1], dz = hit[2] - start[2];
                // Squares are compared to save the root. With length 3 and radius 0.5, a hit at
                // distance 3.4 counts, as 11.56 <= 12.25.
                if (dx * dx + dy * dy + dz * dz <= (length + radius) * (length + radius))
                {
                    ground = true;
                    hitHeight = hit[2];
                    for (int32_t k = 0; k < 3; ++k)
                    {
                        // The contact is lifted off the surface by the radius along the normal,
                        // which is where the centre of a sphere resting on the hit point would be.
                        groundPoint[k] = hit[k] + radius * hitNormal[k];
                        groundNormal[k] = hitNormal[k];
                    }
                }
            }
        }
    bool water = false;
    float waterPoint[3] = {};
    if ((flags & 2) && mWaterRenderer)
    {
        const uint32_t count = mWaterRenderer->GetWaterPlaneCount();
        for (uint32_t i = 0; i < count && !water; ++i)
        {
            const cWaterPlane* plane = mWaterRenderer->GetWaterPlane(i);
            if (!plane)
                continue;
            const float h = plane->mCentre[2];
            // The water test looks at the start point alone: it must be within the radius of the
            // surface height. Direction and length play no part here.
            if (std::fabs(start[2] - h) > radius)
                continue;
            // Once ground was hit, a plane counts only if the hit lies within the radius of its
            // height.
            if (ground && std::fabs(hitHeight - h) > radius)
                continue;
            if (!OverPlane(*plane, start, radius))
                continue;
            water = true;
            waterPoint[0] = start[0];
            waterPoint[1] = start[1];
            // The point moves away from the surface on the side where the start lies: with h = 10
            // and radius 0.5, a start at 10.2 gives 10.7 and one at 9.8 gives 9.3.
            waterPoint[2] = start[2] + (start[2] > h ? radius : -radius);
        }
    }
    // When both were hit, the higher contact wins, and equal heights go to the water.
    const bool useGround = ground && (!water || groundPoint[2] > waterPoint[2]);
    if (!useGround && !water)
        return false;
    for (int32_t k = 0; k < 3; ++k)
    {
        contact[k] = useGround ? groundPoint[k] : waterPoint[k];
        normal[k] = useGround ? groundNormal[k] : kUp[k];
    }
    return true;
}
