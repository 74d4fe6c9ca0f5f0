#pragma once
// The position queries as gameplay and scripts ask them of an object: its mover's plan layer and
// current area stand for the object. A query that needs a mover answers "not found" (false, -1
// or the input point) for an object without one, and every query does so when the space holds
// no nav-mesh.

#include "ai/navigation/NavigationQueries.h"

#include <cstdint>
#include <functional>
#include <vector>

class cGameObject;
namespace OV {
class cAsset;
}

namespace Navigation {

struct cSimulatorNavigation;
class cNavigationSpace;

// The nearest walkable point on the object's plan layer (0 without a mover).
PointResult FindClosestNavPosition(const cNavigationSpace& space, const cGameObject& object, const Vec3& point,
                                   float radius, uint32_t blockageFlags);
// The same on the last-but-one layer (the only one when there is one).
PointResult FindClosestNavPositionFromPoint(const cNavigationSpace& space, const Vec3& point, float radius,
                                            uint32_t blockageFlags);
// The same on the layer an object of the asset's size would plan on.
PointResult FindClosestNavPositionForAsset(const cNavigationSpace& space, OV::cAsset* noun, const Vec3& point,
                                           float radius, uint32_t blockageFlags);
// The layer for an asset: the radius is half its box width for a preset size, else the horizontal
// length of its bounds' diagonal.
int32_t AssetNavSizeClass(const cNavigationSpace& space, OV::cAsset* noun);

// The point lies on the mover's layer within 5 above or below it and can be reached from the
// mover's area; the exact form allows 0.1 below to 1 above.
bool IsPositionReachable(const cNavigationSpace& space, const cGameObject& object, const Vec3& point);
bool IsPositionReachableExact(const cNavigationSpace& space, const cGameObject& object, const Vec3& point);
bool IsPointReachableForAsset(const cNavigationSpace& space, OV::cAsset* noun, const Vec3& from, const Vec3& to);

// A client move command's goal: the goal when the line to it is clear or it lies within 0.3 of
// the mesh; else, with fallback, the farthest reachable point towards it (flag: found).
PointResult ResolveObjectGoal(const cNavigationSpace& space, const cGameObject& object, const Vec3& goal,
                              bool allowFallback);
// Where a ball rolled from the object towards the goal ends (flag: found).
PointResult FindBallRollPosition(const cNavigationSpace& space, const cGameObject& object, const Vec3& goal,
                                 bool allowFallback);
// The walk from the object's mover to the goal, -1 when there is none or no mover.
float GetObjectWalkingDistance(const cNavigationSpace& space, const cGameObject& object, const Vec3& goal,
                               float maxSearchDistance);
// Its corner points (GetWalkingPath); false without a mover or a walk.
bool GetObjectWalkingPath(const cNavigationSpace& space, const cGameObject& object, const Vec3& goal,
                          float maxSearchDistance, std::vector<Vec3>& points);
// The end of a probe from the object along the direction over the distance.
Vec3 DistanceToObstacle(const cNavigationSpace& space, const cGameObject& object, const Vec3& direction,
                        float distance);
// The end of a probe from a start point on the object's layer.
Vec3 ProbeFromPoint(const cNavigationSpace& space, const cGameObject& object, const Vec3& start,
                    const Vec3& direction, float distance);
// The midpoint between the walls met by probes from the point to either side of the direction
// (across it, on the ground plane); the point when either probe fails.
Vec3 CenterBetweenWalls(const cNavigationSpace& space, const cGameObject& object, const Vec3& point,
                        const Vec3& direction, float distance);
// A random point around the centre (see RandomNavPositionAround), first pulled back along the
// object's straight walk to it, then snapped like FindClosestNavPositionFromPoint.
PointResult RandomReachablePositionAround(const cNavigationSpace& space, const cGameObject* object,
                                          const Vec3& centre, float rMin, float rMax,
                                          const std::function<float()>& random);

// One piece of a path: walked (0) or a link (1), from start to end.
struct PathPiece
{
    int32_t kind = 0;
    Vec3 start;
    Vec3 end;
};
// The path from the object's mover to the goal, through the space's cache of the goal's area;
// bit 0 of flags lets the path through every obstacle (else a player's path is blocked by
// obstacles with bit 0, another object's by bit 1, both also by bit 2). The walked and link
// elements of a path found replace the pieces; the answer is whether pieces are held (a search
// that finds no path leaves them as they were).
bool FindNavPath(cSimulatorNavigation& navigation, const cGameObject& object, const Vec3& goal, uint32_t flags,
                 std::vector<PathPiece>& pieces);

} // namespace Navigation
