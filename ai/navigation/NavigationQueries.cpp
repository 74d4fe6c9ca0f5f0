/*
 * Answers walkability questions by finding the nav-mesh area nearest a point and then testing,
 * probing or planning from that area. The small queries feed the larger ones: ResolvePlayerGoal
 * clamps the goal, tries a straight probe, then area reachability, and last steps back towards the
 * origin. Nothing is kept between calls; the caller supplies the space, the starting area and the
 * layer.
 */
#include "ai/navigation/NavigationQueries.h"

#include "ai/navigation/NavigationSpace.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>

namespace np = compat::navpower;

namespace Navigation {
namespace {

constexpr float kTwoPi = 6.2831855f;

// Sets only the low 16 blockage bits, unlike the default spec in RunProbe, which has all bits set.
np::PathSpec AreaRequest()
{
    np::PathSpec spec;
    spec.m_obstacleBlockageFlags = 0xFFFF;
    return spec;
}

Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 Along(const Vec3& origin, const Vec3& d, float scale)
{
    return {origin.x + d.x * scale, origin.y + d.y * scale, origin.z + d.z * scale};
}

np::AreaHandle ClosestArea(const cNavigationSpace& space, const Vec3& point, int32_t layer, const np::PathSpec& spec)
{
    if (!space.HasData())
        return {};
    const float p[3] = {point.x, point.y, point.z};
    return np::GetClosestArea(space.Space(), p, layer, spec);
}

bool AreaPoint(const np::AreaHandle& area, const Vec3& point, Vec3& out)
{
    const float p[3] = {point.x, point.y, point.z};
    float q[3];
    // out is written only on success. FindClosestNavPositionOnLayer relies on this to keep the
    // input point as its answer when the kit finds none.
    if (!np::AreaClosestPoint(area, p, q))
        return false;
    out = {q[0], q[1], q[2]};
    return true;
}

struct Probe
{
    int32_t collided = 0;
    Vec3 end;
};

Probe RunProbe(const np::AreaHandle& area, const Vec3& start, const Vec3& direction, float distance)
{
    np::PathSpec spec; // all bits
    const float s[3] = {start.x, start.y, start.z}, d[3] = {direction.x, direction.y, direction.z};
    const np::ProbeResult r = np::NavProbe(area, s, d, distance, spec);
    return {r.collided, {r.end[0], r.end[1], r.end[2]}};
}

} // namespace

np::AreaHandle GetClosestAreaWithin(const cNavigationSpace& space, const Vec3& point, float radius, int32_t layer)
{
    const np::AreaHandle area = ClosestArea(space, point, layer, AreaRequest());
    Vec3 q;
    if (!area.IsValid() || !AreaPoint(area, point, q))
        return {};
    // Height is left out, so a point far above or below the mesh can still pass. Offsets of 3 and
    // 4 give a distance of 5, which a radius of 5 accepts.
    const float dx = q.x - point.x, dy = q.y - point.y;
    return std::sqrt(dx * dx + dy * dy) <= radius ? area : np::AreaHandle{};
}

Vec3 NavProbeFrom(const np::AreaHandle& area, const Vec3& start, const Vec3& direction, float distance)
{
    return RunProbe(area, start, direction, distance).end;
}

bool IsSegmentClear(const Vec3& goal, const Vec3& start, const np::AreaHandle& area)
{
    const Vec3 d = Sub(goal, start);
    const float distance = Vector3Length(d);
    // The negated comparison refuses a NaN length as well as zero, before the divisions below.
    if (!(distance > 0.0f))
        return false;
    const Vec3 direction{d.x / distance, d.y / distance, d.z / distance};
    const Probe probe = RunProbe(area, start, direction, distance);
    // Both tests must hold: a probe that reports no collision but ends less than 0.25 from start
    // still counts as blocked. A goal only 0.2 away is therefore not clear when the probe ends at
    // it.
    return probe.collided != 1 && Vector3Length(Sub(probe.end, start)) >= 0.25f;
}

PointResult ClampDistance(const Vec3& target, const Vec3& origin, float maximum)
{
    const Vec3 d = Sub(target, origin);
    // The added 1/65536 keeps the divisor above zero when target and origin coincide. It also
    // means that a target exactly at the maximum is shortened by a hair: length 15 with maximum 15
    // gives a scale just under 1 and a true flag.
    const float length = Vector3Length(d) + 1.0f / 65536.0f;
    if (length > maximum)
        return {Along(origin, d, maximum / length), true};
    return {target, false};
}

PointResult FindReachablePointTowards(const cNavigationSpace& space, const Vec3& goal, const np::AreaHandle& originArea,
                                      int32_t layer, const Vec3& origin, int* attempts)
{
    if (attempts)
        *attempts = 0;
    const Vec3 d = Sub(goal, origin);
    const float total = Vector3Length(d);
    // Walks back one unit at a time and stops before step reaches 1. A total of 80 tries 50, 49
    // and so on down to 2, which is 49 points; a total of 3.5 tries 3.5, 2.5 and 1.5. A total of 1
    // or less tries none.
    for (float step = std::min(total, 50.0f); step > 1.0f; step -= 1.0f)
    {
        if (attempts)
            ++*attempts;
        // When step equals total the goal itself is used, so no rounding from the scaled form
        // creeps in.
        const bool shortOfGoal = step < total;
        const Vec3 point = shortOfGoal ? Along(origin, d, step / total) : goal;
        const np::AreaHandle area = GetClosestAreaWithin(space, point, 1.0f, layer);
        if (area.IsValid() && np::IsAreaReachableFromArea(originArea, area))
        {
            const Vec3 towards = Sub(goal, point);
            return {RunProbe(area, point, towards, 15.0f).end, shortOfGoal};
        }
    }
    // A false flag has two meanings here: the goal itself worked, or nothing did and the point is
    // the origin.
    return {origin, false};
}

bool IsPointOnNavAndReachable(const cNavigationSpace& space, const Vec3& point, int32_t layer,
                              const np::AreaHandle& from, float low, float high)
{
    const np::AreaHandle area = ClosestArea(space, point, layer, AreaRequest());
    Vec3 q;
    if (!area.IsValid() || !AreaPoint(area, point, q))
        return false;
    // dz is positive when the point is above the mesh. With low -0.1 and high 1.0, a point 0.5
    // above passes and one 0.5 below fails.
    const float dz = point.z - q.z;
    if (dz < low || dz > high)
        return false;
    const float dx = q.x - point.x, dy = q.y - point.y;
    // Compares squared distances, so 0.01 stands for the limit of 0.1.
    return dx * dx + dy * dy < 0.01f && np::IsAreaReachableFromArea(from, area);
}

PointResult FindClosestNavPositionOnLayer(const cNavigationSpace& space, const Vec3& point, int32_t layer,
                                          float radius, uint32_t blockageFlags)
{
    np::PathSpec spec;
    spec.m_obstacleBlockageFlags = blockageFlags;
    spec.m_maxSearchDist = radius > 0.0f ? radius : 0.0f;
    const np::AreaHandle area = ClosestArea(space, point, layer, spec);
    PointResult result{point, false};
    if (area.IsValid() && AreaPoint(area, point, result.point))
        result.flag = true;
    return result;
}

PointResult RandomNavPositionAround(const cNavigationSpace& space, const Vec3& centre, float rMin, float rMax,
                                    int32_t layer, const std::function<float()>& random)
{
    // An rMax below rMin collapses the range to rMin: 5 and 3 give r = 5. With 2 and 6, a random
    // value of 0.25 gives r = 3.
    const float high = std::max(rMin, rMax);
    const float r = rMin + (high - rMin) * random();
    // The radius is drawn before the angle; swapping the draws would change the points that a
    // given random sequence yields.
    const float theta = kTwoPi * random();
    const Vec3 candidate{centre.x + r * std::cos(theta), centre.y + r * std::sin(theta), centre.z};
    // The snap has no search limit, so the result can lie outside the ring.
    return FindClosestNavPositionOnLayer(space, candidate, layer, 0.0f, 0xFFFFFFFFu);
}

PointResult ResolvePlayerGoal(const cNavigationSpace& space, const Vec3& position, const np::AreaHandle& area,
                              int32_t layer, const Vec3& goal)
{
    const PointResult clamped = ClampDistance(goal, position, 15.0f);
    if (IsSegmentClear(clamped.point, position, area))
        return clamped;
    const float d = Vector3Length(Sub(clamped.point, position));
    // The tolerance grows with distance: 4 at d = 10 and 5.5 at the full 15. The clamped point is
    // returned as it stands, not snapped, so it may lie that far from its area.
    const np::AreaHandle goalArea = GetClosestAreaWithin(space, clamped.point, 0.3f * d + 1.0f, layer);
    if (np::IsAreaReachableFromArea(area, goalArea))
        return clamped;
    return FindReachablePointTowards(space, clamped.point, area, layer, position);
}

namespace {

// The planned walk from position to goal on the layer (not valid when the goal cannot be reached).
np::PolylinePath PlanWalk(const cNavigationSpace& space, const Vec3& position, const np::AreaHandle& area,
                          int32_t layer, const Vec3& goal, float maxSearchDistance)
{
    const np::AreaHandle goalArea = ClosestArea(space, goal, layer, AreaRequest());
    // Testing reachability first means an unreachable goal costs no path search.
    if (!np::IsAreaReachableFromArea(area, goalArea))
        return {};
    np::PathSpec spec;
    spec.m_maxSearchDist = maxSearchDistance;
    const float from[3] = {position.x, position.y, position.z}, to[3] = {goal.x, goal.y, goal.z};
    return np::CreatePolylinePath(area, from, goalArea, to, spec);
}

} // namespace

float GetWalkingDistance(const cNavigationSpace& space, const Vec3& position, const np::AreaHandle& area,
                         int32_t layer, const Vec3& goal, float maxSearchDistance)
{
    const np::PolylinePath path = PlanWalk(space, position, area, layer, goal, maxSearchDistance);
    return path.valid ? path.length : -1.0f;
}

bool GetWalkingPath(const cNavigationSpace& space, const Vec3& position, const np::AreaHandle& area, int32_t layer,
                    const Vec3& goal, float maxSearchDistance, std::vector<Vec3>& points)
{
    const np::PolylinePath path = PlanWalk(space, position, area, layer, goal, maxSearchDistance);
    if (!path.valid)
        return false;
    // Clearing waits until the path is known to be valid, which is what preserves the caller's
    // list on failure.
    points.clear();
    points.push_back(position);
    for (const np::PathElement& element : path.elements)
        points.push_back({element.end[0], element.end[1], element.end[2]});
    // Without this a valid path with no elements would give a single point. A path of three
    // elements gives four points.
    if (path.elements.empty())
        points.push_back(goal);
    return true;
}

} // namespace Navigation
