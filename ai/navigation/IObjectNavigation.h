#pragma once
// What the simulator and its components use of the path-finding glue, object by object (the
// navigation library implements it over the current simulator's navigation space; tests use a
// flat-plane double that records its calls). Every operation acts on an object's path-finding
// mover, if it has one. Not to be confused with the game mode's per-frame INavigation.

#include "data/descriptors/RecordTypes.h"

#include <cstdint>
#include <vector>

class cGameObject;
namespace OV {
class cAsset;
}

class IObjectNavigation
{
public:
    virtual ~IObjectNavigation() = default;

    // Re-applies the object's mover settings (collision filter, player control, size class,
    // repulsion); after a change of its team or of mDisableRepulsion.
    virtual void UpdateNavMoverSettings(cGameObject& object) = 0;
    // True when the object has a path-finding mover.
    virtual bool HasMover(const cGameObject& object) = 0;
    // True, with out set, when a walkable position lies within radius of point for the object's
    // path-finding size (layer -1: any).
    virtual bool FindClosestNavPosition(const cGameObject& object, const OV::cOVVector3& point, OV::cOVVector3& out,
                                        float radius, int32_t layer) = 0;
    // The navigation ray from a point along direction for distance; out is where it ends.
    virtual bool RaycastNav(const cGameObject& object, const OV::cOVVector3& from, const OV::cOVVector3& direction,
                            float distance, OV::cOVVector3& out) = 0;
    // A walkable point at a random distance between the two radii in a random direction around
    // centre, for the object's path-finding size; out is left as it was when there is none.
    virtual void RandomNavPointInRing(const cGameObject& object, const OV::cOVVector3& centre, float minRadius,
                                      float maxRadius, OV::cOVVector3& out) = 0;
    // The walkable point closest to point on the space's general layer (radius 0: no limit);
    // false, out as it was, when there is none.
    virtual bool FindClosestNavPositionFromPoint(const OV::cOVVector3& point, OV::cOVVector3& out, float radius) = 0;
    // A random point in the ring around centre, pulled back along the object's straight walk to
    // it (object may be null), on the general layer; false, out as it was, when there is none.
    virtual bool RandomReachablePointAround(const cGameObject* object, const OV::cOVVector3& centre, float minRadius,
                                            float maxRadius, OV::cOVVector3& out) = 0;
    // A random walkable point in the ring around centre on the general layer; false, out as it
    // was, when there is none.
    virtual bool RandomNavPointAround(const OV::cOVVector3& centre, float minRadius, float maxRadius,
                                      OV::cOVVector3& out) = 0;
    // The walkable point closest to point on the layer an object of the noun's size plans on
    // (radius 0: no limit); false, out as it was, when there is none.
    virtual bool FindClosestNavPositionForAsset(OV::cAsset* noun, const OV::cOVVector3& point, OV::cOVVector3& out,
                                                float radius) = 0;
    // An object of the noun's size can walk from one point to the other.
    virtual bool IsPointReachableForAsset(OV::cAsset* noun, const OV::cOVVector3& from, const OV::cOVVector3& to) = 0;
    // Places a box obstacle (the rotation turned by 45 degrees about z); its handle, 0 when none
    // was placed.
    virtual uint32_t PlaceBoxObstacle(const OV::cOVVector3& position, const OV::cOVQuaternion& rotation, float halfX,
                                      float halfY, float halfZ, uint32_t kind) = 0;
    // Releases an obstacle under the kit's lock and sets the handle to 0; 0 does nothing.
    virtual void ReleaseObstacleHandle(uint32_t& handle) = 0;
    // Halts (true) or releases (false) the object's mover, under the kit's lock.
    virtual void SetMoverHalted(cGameObject& object, bool halted) = 0;

    // The queries scripts choose where to go by; without navigation they find nothing.
    // The point lies on the mover's layer near its height (exact: a tighter band) and can be
    // reached from where the mover stands.
    virtual bool IsPositionReachable(const cGameObject&, const OV::cOVVector3&, bool /*exact*/) { return false; }
    // Where a ball rolled from the object toward the goal ends; false when nowhere.
    virtual bool FindBallRollPosition(const cGameObject&, const OV::cOVVector3& /*goal*/, bool /*allowFallback*/,
                                      OV::cOVVector3& /*out*/)
    {
        return false;
    }
    // The end of a probe from the object along the direction over the distance; false when
    // there is nothing to probe.
    virtual bool ProbeFromObject(const cGameObject&, const OV::cOVVector3& /*direction*/, float /*distance*/,
                                 OV::cOVVector3& /*end*/)
    {
        return false;
    }
    // The length of the walk from the object's mover to the goal, -1 when there is none.
    virtual float GetWalkingDistance(const cGameObject&, const OV::cOVVector3& /*goal*/, float /*maxSearch*/)
    {
        return -1.0f;
    }
    // The corner points of the walk from the object's position to the goal (the position first,
    // the goal last); false, points untouched, when there is none.
    virtual bool GetWalkingPath(const cGameObject&, const OV::cOVVector3& /*goal*/,
                                std::vector<OV::cOVVector3>& /*points*/)
    {
        return false;
    }
};
