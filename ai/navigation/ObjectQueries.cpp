/*
 * Turns questions about an object or an asset into the plain space queries by supplying what those
 * need: a layer, a starting area and a position. The reachability, goal and walking functions read
 * the plan layer and current area from the object's mover and fail without one; others take the
 * object's size class or the asset's bounds. Only FindNavPath keeps something between calls, the
 * goal's area in the simulator's path cache.
 */
#include "ai/navigation/ObjectQueries.h"

#include "ai/navigation/NavObjects.h"
#include "ai/navigation/SimulatorNavigation.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace np = compat::navpower;

namespace Navigation {
namespace {

Vec3 PositionOf(const cGameObject& object)
{
    return {object.mPosition.x, object.mPosition.y, object.mPosition.z};
}

// On false the tune must not be used; callers either give up or choose a layer of their own.
bool MoverTune(const cGameObject& object, np::MoverTune& tune)
{
    return np::MoverGetTune(ObjectMover(object), tune);
}

// Uses the same low 16 blockage bits as the area lookups in the plain queries, so both choose
// areas by the same rule.
np::AreaHandle AreaOn(const cNavigationSpace& space, const Vec3& point, int32_t layer)
{
    if (!space.HasData())
        return {};
    np::PathSpec spec;
    spec.m_obstacleBlockageFlags = 0xFFFF;
    const float p[3] = {point.x, point.y, point.z};
    return np::GetClosestArea(space.Space(), p, layer, spec);
}

// Normalised with 1 / sqrt(length^2 + 1e-8), so a zero vector stays zero.
Vec3 SoftNormalise(const Vec3& v)
{
    const float k = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + 1e-8f);
    return {v.x * k, v.y * k, v.z * k};
}

bool ReachableFromMover(const cNavigationSpace& space, const cGameObject& object, const Vec3& point, float low,
                        float high)
{
    np::MoverTune tune;
    if (!space.HasData() || !MoverTune(object, tune))
        return false;
    // The start is the mover's current area, so the answer holds for where the object is now and
    // can change as it moves.
    return IsPointOnNavAndReachable(space, point, tune.m_planLayer, np::MoverCurrentArea(ObjectMover(object)), low,
                                    high);
}

} // namespace

PointResult FindClosestNavPosition(const cNavigationSpace& space, const cGameObject& object, const Vec3& point,
                                   float radius, uint32_t blockageFlags)
{
    np::MoverTune tune;
    // Without a mover the search falls back to layer 0 instead of failing.
    const int32_t layer = MoverTune(object, tune) ? tune.m_planLayer : 0;
    return FindClosestNavPositionOnLayer(space, point, layer, radius, blockageFlags);
}

PointResult FindClosestNavPositionFromPoint(const cNavigationSpace& space, const Vec3& point, float radius,
                                            uint32_t blockageFlags)
{
    // The subtraction can go negative: a space without data has 0 layers, and 0 - 2 is raised to
    // 0.
    const int32_t layer = std::max(space.LayerCount() - 2, 0);
    return FindClosestNavPositionOnLayer(space, point, layer, radius, blockageFlags);
}

int32_t AssetNavSizeClass(const cNavigationSpace& space, OV::cAsset* noun)
{
    const Gameplay::cBox box = Gameplay::GetAssetLocalBox(noun);
    OV::tAssetReader<OV::Noun> reader(noun);
    const bool preset = reader.Get() && reader.Get()->mPresetExtents >= 1 && reader.Get()->mPresetExtents <= 17;
    const float dx = box.mMax.x - box.mMin.x, dy = box.mMax.y - box.mMin.y;
    // A preset takes half the x width as its radius, anything else the whole diagonal. A box 3 by
    // 4 gives 1.5 as a preset and 5 otherwise. A noun that cannot be read counts as not preset.
    const float radius = preset ? dx * 0.5f : std::sqrt(dx * dx + dy * dy);
    return SpaceSizeClass(space, radius);
}

PointResult FindClosestNavPositionForAsset(const cNavigationSpace& space, OV::cAsset* noun, const Vec3& point,
                                           float radius, uint32_t blockageFlags)
{
    return FindClosestNavPositionOnLayer(space, point, AssetNavSizeClass(space, noun), radius, blockageFlags);
}

bool IsPositionReachable(const cNavigationSpace& space, const cGameObject& object, const Vec3& point)
{
    return ReachableFromMover(space, object, point, -5.0f, 5.0f);
}

bool IsPositionReachableExact(const cNavigationSpace& space, const cGameObject& object, const Vec3& point)
{
    return ReachableFromMover(space, object, point, -0.1f, 1.0f);
}

bool IsPointReachableForAsset(const cNavigationSpace& space, OV::cAsset* noun, const Vec3& from, const Vec3& to)
{
    const int32_t layer = AssetNavSizeClass(space, noun);
    // Both ends use the same layer, since areas are compared for reachability. The start only
    // needs some nearest area, at any distance, while the end must lie on the mesh within the
    // height band.
    return IsPointOnNavAndReachable(space, to, layer, AreaOn(space, from, layer), -5.0f, 5.0f);
}

PointResult ResolveObjectGoal(const cNavigationSpace& space, const cGameObject& object, const Vec3& goal,
                              bool allowFallback)
{
    np::MoverTune tune;
    if (!space.HasData() || !MoverTune(object, tune))
        return {goal, false};
    const np::AreaHandle area = np::MoverCurrentArea(ObjectMover(object));
    const Vec3 position = PositionOf(object);
    // Either test accepts the goal unchanged: a clear straight line, or an area within 0.3
    // horizontally. The second does not ask whether that area can be reached, so true means a
    // usable goal, not a proven path.
    if (IsSegmentClear(goal, position, area) || GetClosestAreaWithin(space, goal, 0.3f, tune.m_planLayer).IsValid())
        return {goal, true};
    if (!allowFallback)
        return {goal, false};
    // The search's own flag is dropped and true is returned even when it found nothing; the point
    // is then the object's position.
    return {FindReachablePointTowards(space, goal, area, tune.m_planLayer, position).point, true};
}

PointResult FindBallRollPosition(const cNavigationSpace& space, const cGameObject& object, const Vec3& goal,
                                 bool allowFallback)
{
    if (!space.HasData())
        return {goal, false};
    const np::AreaHandle area = GetObjectNavArea(space, object);
    const Vec3 origin = PositionOf(object);
    // Only a clear straight line accepts the goal as it is. Unlike ResolveObjectGoal, a mesh area
    // close to the goal is not enough.
    if (IsSegmentClear(goal, origin, area))
        return {goal, true};
    if (!allowFallback)
        return {goal, false};
    return {FindReachablePointTowards(space, goal, area, GetObjectNavSizeClass(space, object), origin).point, true};
}

float GetObjectWalkingDistance(const cNavigationSpace& space, const cGameObject& object, const Vec3& goal,
                               float maxSearchDistance)
{
    np::MoverTune tune;
    if (!space.HasData() || !MoverTune(object, tune))
        return -1.0f;
    return GetWalkingDistance(space, PositionOf(object), np::MoverCurrentArea(ObjectMover(object)), tune.m_planLayer,
                              goal, maxSearchDistance);
}

bool GetObjectWalkingPath(const cNavigationSpace& space, const cGameObject& object, const Vec3& goal,
                          float maxSearchDistance, std::vector<Vec3>& points)
{
    np::MoverTune tune;
    // points is left as it was on this exit, as it is when GetWalkingPath finds no walk.
    if (!space.HasData() || !MoverTune(object, tune))
        return false;
    return GetWalkingPath(space, PositionOf(object), np::MoverCurrentArea(ObjectMover(object)), tune.m_planLayer, goal,
                          maxSearchDistance, points);
}

// Gives the point where the probe ends, not a length; subtract the object's position to get the
// distance.
Vec3 DistanceToObstacle(const cNavigationSpace& space, const cGameObject& object, const Vec3& direction,
                        float distance)
{
    return NavProbeFrom(GetObjectNavArea(space, object), PositionOf(object), direction, distance);
}

Vec3 ProbeFromPoint(const cNavigationSpace& space, const cGameObject& object, const Vec3& start,
                    const Vec3& direction, float distance)
{
    // The object only supplies the size class. The area is looked up at start, which may be far
    // from the object.
    return NavProbeFrom(AreaOn(space, start, GetObjectNavSizeClass(space, object)), start, direction, distance);
}

// Probes to both sides of the direction and returns the middle of the two ends. For direction (1,
// 0, 0) side is (0, -1, 0); from y = 0, ends at y = -2 and y = 6 give y = 2.
Vec3 CenterBetweenWalls(const cNavigationSpace& space, const cGameObject& object, const Vec3& point,
                        const Vec3& direction, float distance)
{
    // direction x (0, 0, 1)
    const Vec3 side = SoftNormalise({direction.y, -direction.x, 0.0f});
    const np::AreaHandle area = AreaOn(space, point, GetObjectNavSizeClass(space, object));
    // A zero or vertical direction has no horizontal side. SoftNormalise keeps such a vector at
    // zero instead of NaN, which is what lets this test catch it.
    if (!area.IsValid() || !(side.x != 0.0f || side.y != 0.0f))
        return point;
    const Vec3 a = NavProbeFrom(area, point, side, distance);
    const Vec3 b = NavProbeFrom(area, point, {-side.x, -side.y, -side.z}, distance);
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

PointResult RandomReachablePositionAround(const cNavigationSpace& space, const cGameObject* object,
                                          const Vec3& centre, float rMin, float rMax,
                                          const std::function<float()>& random)
{
    const float high = std::max(rMin, rMax);
    const float r = rMin + (high - rMin) * random();
    const float theta = 6.2831855f * random();
    Vec3 candidate{centre.x + r * std::cos(theta), centre.y + r * std::sin(theta), centre.z};
    if (object)
    {
        const Vec3 d{candidate.x - object->mPosition.x, candidate.y - object->mPosition.y,
                     candidate.z - object->mPosition.z};
        // Replaces the candidate with the end of a probe from the object towards it, so an edge in
        // between cuts it short. Direction and length are passed apart: an offset of (3, 4, 0)
        // becomes about (0.6, 0.8, 0) and 5.
        candidate = DistanceToObstacle(space, *object, SoftNormalise(d), std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
    // The final snap takes its layer from the layer count, not from the object, and has no search
    // limit, so the point can end outside the ring.
    return FindClosestNavPositionFromPoint(space, candidate, 0.0f, 0xFFFFFFFFu);
}

bool FindNavPath(cSimulatorNavigation& navigation, const cGameObject& object, const Vec3& goal, uint32_t flags,
                 std::vector<PathPiece>& pieces)
{
    // The list holds this search's path or nothing: a failed search never leaves an older one.
    pieces.clear();
    const cNavigationSpace& space = navigation.space;
    np::MoverTune tune;
    if (!space.HasData() || !MoverTune(object, tune))
        return false;
    cPathCache& cache = navigation.pathCache;
    // The goal's area is looked up again only when the goal or layer differs from the cached one.
    // Coordinates are compared exactly, so a goal that moves at all misses the cache. An invalid
    // area is never reused, so a failed lookup is tried again on the next call.
    if (cache.goal.x != goal.x || cache.goal.y != goal.y || cache.goal.z != goal.z || cache.layer != tune.m_planLayer ||
        !cache.area.IsValid())
    {
        cache.goal = goal;
        cache.layer = tune.m_planLayer;
        cache.area = AreaOn(space, goal, tune.m_planLayer);
    }
    const uint32_t b = (flags & 1u) ? 0u : (object.mbPlayerControlled ? 1u : 2u);
    np::PathSpec spec;
    // Bit 4 is set in each case. With bit 0 of flags set the result is 4; otherwise a
    // player-controlled object gets 1 | 4 = 5 and any other 2 | 4 = 6.
    spec.m_obstacleBlockageFlags = b | 4u;
    const float from[3] = {object.mPosition.x, object.mPosition.y, object.mPosition.z};
    const float to[3] = {goal.x, goal.y, goal.z};
    const np::PolylinePath path =
        np::CreatePolylinePath(np::MoverCurrentArea(ObjectMover(object)), from, cache.area, to, spec);
    if (path.valid)
    {
        // Elements of other kinds are dropped, so one piece need not start where the one before it
        // ended. If nothing is kept, the function returns false even though the path was valid.
        for (const np::PathElement& e : path.elements)
            if (e.kind == 0 || e.kind == 1)
                pieces.push_back({e.kind, {e.start[0], e.start[1], e.start[2]}, {e.end[0], e.end[1], e.end[2]}});
    }
    return !pieces.empty();
}

} // namespace Navigation
