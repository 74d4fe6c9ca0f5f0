#pragma once
// Where an object may stand, whether a point can be reached, how far a straight walk goes and
// along which path, over one navigation space. Every query answers "not found" (false, an
// invalid area or the input point) when the space holds no nav-mesh. Z is up; horizontal
// distances are over x and y.

#include "compat/navpower/navpower.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Navigation {

class cNavigationSpace;

struct Vec3
{
    float x = 0, y = 0, z = 0;
};

struct PointResult
{
    Vec3 point;
    bool flag = false; // found, or shortened, as each query says
};

// The area nearest the point on the layer when its nearest point lies horizontally within
// radius; else invalid.
compat::navpower::AreaHandle GetClosestAreaWithin(const cNavigationSpace& space, const Vec3& point, float radius,
                                                  int32_t layer);
// The end of a kit probe from start along direction over distance.
Vec3 NavProbeFrom(const compat::navpower::AreaHandle& area, const Vec3& start, const Vec3& direction,
                  float distance);
// True when a probe from start to goal meets no edge and ends at least 0.25 from start. A
// zero-length segment is not clear (and nothing is probed).
bool IsSegmentClear(const Vec3& goal, const Vec3& start, const compat::navpower::AreaHandle& area);
// The target, or the point at maximum from origin towards it (flag: shortened).
PointResult ClampDistance(const Vec3& target, const Vec3& origin, float maximum);
// The farthest point, at whole-unit steps from min(|goal - origin|, 50) down, whose area is
// within 1 and reachable from the origin's area, then probed 15 towards the goal; the origin
// when none works. attempts (optional) counts the points tried.
PointResult FindReachablePointTowards(const cNavigationSpace& space, const Vec3& goal,
                                      const compat::navpower::AreaHandle& originArea, int32_t layer,
                                      const Vec3& origin, int* attempts = nullptr);
// The point lies on the layer's nav-mesh (height within [low, high] of it, horizontally within
// 0.1) and its area is reachable from the given one.
bool IsPointOnNavAndReachable(const cNavigationSpace& space, const Vec3& point, int32_t layer,
                              const compat::navpower::AreaHandle& from, float low, float high);
// The nearest walkable point on the layer (radius > 0 limits the search).
PointResult FindClosestNavPositionOnLayer(const cNavigationSpace& space, const Vec3& point, int32_t layer,
                                          float radius, uint32_t blockageFlags);
// A walkable point at a random distance in [rMin, max(rMin, rMax)] and angle around centre,
// snapped on the given layer; random gives uniform values in [0, 1).
PointResult RandomNavPositionAround(const cNavigationSpace& space, const Vec3& centre, float rMin, float rMax,
                                    int32_t layer, const std::function<float()>& random);
// A player's goal: cut to 15 from the position; kept when the line is clear or its area is
// reachable; else the farthest reachable point towards it (flag: shortened).
PointResult ResolvePlayerGoal(const cNavigationSpace& space, const Vec3& position,
                              const compat::navpower::AreaHandle& area, int32_t layer, const Vec3& goal);
// The length of the walk from position to goal on the layer, -1 when there is none.
float GetWalkingDistance(const cNavigationSpace& space, const Vec3& position,
                         const compat::navpower::AreaHandle& area, int32_t layer, const Vec3& goal,
                         float maxSearchDistance);
// The corner points of that walk: position first, then the end of each stretch; false, points
// untouched, when there is none.
bool GetWalkingPath(const cNavigationSpace& space, const Vec3& position, const compat::navpower::AreaHandle& area,
                    int32_t layer, const Vec3& goal, float maxSearchDistance, std::vector<Vec3>& points);

} // namespace Navigation
