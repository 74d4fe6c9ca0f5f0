/*
 * Answers navigation queries with simple geometry on a flat plane, where the walkable ground is a
 * disc around the origin. Nearly every call first appends a line to `mLog`, so a test can check
 * which queries were made, in what order and with what numbers, including those that fail. Results
 * are fixed by the arguments and a few settings such as `mWalkableRadius`, `mProbeLimit` and
 * `mUnreachable`, so even the random queries are repeatable.
 */
#include "simulator/core/tests/support/TestNavigation.h"

#include "simulator/core/GameObject.h"

#include <cmath>
#include <cstdio>

namespace SimTest {

namespace {

// Formats that use fewer than four numbers are fine, as printf ignores extra arguments. Each
// placeholder must take a double, and text beyond 159 characters is cut.
std::string Text(const char* format, double a = 0, double b = 0, double c = 0, double d = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

} // namespace

void cFlatPlaneNavigation::UpdateNavMoverSettings(cGameObject& object)
{
    mLog.push_back("settings " + std::to_string(object.mHandle));
}

// Leaves no log line, unlike the queries around it.
bool cFlatPlaneNavigation::HasMover(const cGameObject& object)
{
    return mMovers.count(object.mHandle) != 0;
}

bool cFlatPlaneNavigation::FindClosestNavPosition(const cGameObject&, const OV::cOVVector3& point,
                                                  OV::cOVVector3& out, float radius, int32_t layer)
{
    mLog.push_back(Text("closest %g %g r%g l%g", point.x, point.y, radius, layer));
    const float distance = std::sqrt(point.x * point.x + point.y * point.y);
    if (distance > mWalkableRadius + radius)
        return false;
    // A point outside the disc is pulled straight back to its edge. With a walkable radius of 10
    // and a search radius of 5, (12, 0) becomes (10, 0), while (16, 0) fails above and leaves
    // `out` untouched.
    const float scale = distance > mWalkableRadius ? mWalkableRadius / distance : 1.0f;
    out = {point.x * scale, point.y * scale, 0.0f};
    return true;
}

bool cFlatPlaneNavigation::RaycastNav(const cGameObject&, const OV::cOVVector3& from, const OV::cOVVector3& direction,
                                      float distance, OV::cOVVector3& out)
{
    mLog.push_back(Text("ray %g %g -> %g", from.x, from.y, distance));
    // Nothing blocks the ray, so it runs its full distance. The direction isn't normalised: (2, 0)
    // over a distance of 3 moves 6 units. Height always ends at 0.
    out = {from.x + direction.x * distance, from.y + direction.y * distance, 0.0f};
    return true;
}

void cFlatPlaneNavigation::RandomNavPointInRing(const cGameObject&, const OV::cOVVector3& centre, float minRadius,
                                                float maxRadius, OV::cOVVector3& out)
{
    mLog.push_back(Text("ring %g %g %g..%g", centre.x, centre.y, minRadius, maxRadius));
    // Picks the middle of the ring along +x instead of a random point: centre (1, 2) with radii 2
    // to 4 gives (4, 2).
    out = {centre.x + 0.5f * (minRadius + maxRadius), centre.y, 0.0f};
}

bool cFlatPlaneNavigation::FindClosestNavPositionFromPoint(const OV::cOVVector3& point, OV::cOVVector3& out,
                                                           float radius)
{
    mLog.push_back(Text("closest point %g %g r%g", point.x, point.y, radius));
    const float distance = std::sqrt(point.x * point.x + point.y * point.y);
    if (distance > mWalkableRadius + radius)
        return false;
    const float scale = distance > mWalkableRadius ? mWalkableRadius / distance : 1.0f;
    out = {point.x * scale, point.y * scale, 0.0f};
    return true;
}

// Same midpoint rule as the plain ring. It succeeds even outside the walkable disc or with
// `mUnreachable` set.
bool cFlatPlaneNavigation::RandomReachablePointAround(const cGameObject*, const OV::cOVVector3& centre,
                                                      float minRadius, float maxRadius, OV::cOVVector3& out)
{
    mLog.push_back(Text("reachable ring %g %g %g..%g", centre.x, centre.y, minRadius, maxRadius));
    out = {centre.x + 0.5f * (minRadius + maxRadius), centre.y, 0.0f};
    return true;
}

bool cFlatPlaneNavigation::RandomNavPointAround(const OV::cOVVector3& centre, float minRadius, float maxRadius,
                                                OV::cOVVector3& out)
{
    mLog.push_back(Text("nav ring %g %g %g..%g", centre.x, centre.y, minRadius, maxRadius));
    out = {centre.x + 0.5f * (minRadius + maxRadius), centre.y, 0.0f};
    return true;
}

// The asset plays no part in the answer. The log prefix is what tells this query from the other
// closest-point ones.
bool cFlatPlaneNavigation::FindClosestNavPositionForAsset(OV::cAsset*, const OV::cOVVector3& point,
                                                          OV::cOVVector3& out, float radius)
{
    mLog.push_back(Text("closest for asset %g %g r%g", point.x, point.y, radius));
    const float distance = std::sqrt(point.x * point.x + point.y * point.y);
    if (distance > mWalkableRadius + radius)
        return false;
    const float scale = distance > mWalkableRadius ? mWalkableRadius / distance : 1.0f;
    out = {point.x * scale, point.y * scale, 0.0f};
    return true;
}

// Depends on the switch alone, so points far outside the disc still count as reachable.
bool cFlatPlaneNavigation::IsPointReachableForAsset(OV::cAsset*, const OV::cOVVector3& from, const OV::cOVVector3& to)
{
    mLog.push_back(Text("reachable %g %g", from.x, from.y) + Text(" to %g %g", to.x, to.y));
    return !mUnreachable;
}

uint32_t cFlatPlaneNavigation::PlaceBoxObstacle(const OV::cOVVector3& position, const OV::cOVQuaternion&, float halfX,
                                                float halfY, float halfZ, uint32_t kind)
{
    mLog.push_back(Text("obstacle %g %g", position.x, position.y) + Text(" %g %g %g", halfX, halfY, halfZ) +
                   " kind " + std::to_string(kind));
    // Handles count upwards and aren't reused after a release, so each log line names one
    // obstacle.
    return mNextObstacle++;
}

void cFlatPlaneNavigation::ReleaseObstacleHandle(uint32_t& handle)
{
    if (handle == 0)
        return;
    mLog.push_back("release obstacle " + std::to_string(handle));
    // Zeroing the caller's handle makes a second release do nothing and log nothing.
    handle = 0;
}

void cFlatPlaneNavigation::SetMoverHalted(cGameObject& object, bool halted)
{
    mLog.push_back(std::string(halted ? "halt " : "release ") + std::to_string(object.mHandle));
}

bool cFlatPlaneNavigation::IsPositionReachable(const cGameObject&, const OV::cOVVector3& point, bool exact)
{
    mLog.push_back(Text(exact ? "reachable exact %g %g %g" : "reachable point %g %g %g", point.x, point.y, point.z));
    // Needs both the switch off and the point inside the disc, edge included. `exact` changes only
    // the log text, and height is ignored.
    return !mUnreachable && std::sqrt(point.x * point.x + point.y * point.y) <= mWalkableRadius;
}

bool cFlatPlaneNavigation::FindBallRollPosition(const cGameObject&, const OV::cOVVector3& goal, bool,
                                                OV::cOVVector3& out)
{
    mLog.push_back(Text("ball roll %g %g", goal.x, goal.y));
    // Unlike the closest-point queries, a goal outside the disc is refused, not pulled to the
    // edge.
    if (std::sqrt(goal.x * goal.x + goal.y * goal.y) > mWalkableRadius)
        return false;
    out = {goal.x, goal.y, 0.0f};
    return true;
}

bool cFlatPlaneNavigation::ProbeFromObject(const cGameObject& object, const OV::cOVVector3& direction, float distance,
                                           OV::cOVVector3& end)
{
    mLog.push_back(Text("probe %g %g -> %g", direction.x, direction.y, distance));
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Dividing by the length makes the end lie at the wanted distance whatever the direction's
    // size: (0, 2, 0) with distance 10 and limit 6 gives 6 / 2 = 3, so the end is 6 units away. A
    // zero direction divides by 1 and ends at the object.
    const float reach = std::fmin(distance, mProbeLimit) / (length > 0.0f ? length : 1.0f);
    end = {object.mPosition.x + direction.x * reach, object.mPosition.y + direction.y * reach,
           object.mPosition.z + direction.z * reach};
    // True even when the limit cut the probe short; a caller can tell only from `end`.
    return true;
}

float cFlatPlaneNavigation::GetWalkingDistance(const cGameObject& object, const OV::cOVVector3& goal, float maxSearch)
{
    mLog.push_back(Text("walk %g %g max %g", goal.x, goal.y, maxSearch));
    if (mUnreachable)
        return -1.0f;
    // Straight-line distance without height. `maxSearch` is only logged, so a longer walk is still
    // returned; -1 means unreachable.
    return std::hypot(goal.x - object.mPosition.x, goal.y - object.mPosition.y);
}

} // namespace SimTest
