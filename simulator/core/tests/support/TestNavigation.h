#pragma once
// A flat-plane path-finding double: the plane z = 0 is walkable within mWalkableRadius of the
// origin; rays run straight; obstacles get running handles. Objects have a mover when their
// handle is in mMovers. Every call is logged as a text line, in order.

#include "ai/navigation/IObjectNavigation.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace SimTest {

class cFlatPlaneNavigation : public IObjectNavigation
{
public:
    void UpdateNavMoverSettings(cGameObject& object) override;
    bool HasMover(const cGameObject& object) override;
    bool FindClosestNavPosition(const cGameObject& object, const OV::cOVVector3& point, OV::cOVVector3& out,
                                float radius, int32_t layer) override;
    bool RaycastNav(const cGameObject& object, const OV::cOVVector3& from, const OV::cOVVector3& direction,
                    float distance, OV::cOVVector3& out) override;
    // The point at the middle of the ring along +x from centre (on the plane).
    void RandomNavPointInRing(const cGameObject& object, const OV::cOVVector3& centre, float minRadius,
                              float maxRadius, OV::cOVVector3& out) override;
    // The point on the plane, like FindClosestNavPosition.
    bool FindClosestNavPositionFromPoint(const OV::cOVVector3& point, OV::cOVVector3& out, float radius) override;
    // Both: the point at the middle of the ring along +x from centre.
    bool RandomReachablePointAround(const cGameObject* object, const OV::cOVVector3& centre, float minRadius,
                                    float maxRadius, OV::cOVVector3& out) override;
    bool RandomNavPointAround(const OV::cOVVector3& centre, float minRadius, float maxRadius,
                              OV::cOVVector3& out) override;
    // The point on the plane, like FindClosestNavPosition; every point reaches every other
    // unless mUnreachable is set.
    bool FindClosestNavPositionForAsset(OV::cAsset* noun, const OV::cOVVector3& point, OV::cOVVector3& out,
                                        float radius) override;
    bool IsPointReachableForAsset(OV::cAsset* noun, const OV::cOVVector3& from, const OV::cOVVector3& to) override;
    uint32_t PlaceBoxObstacle(const OV::cOVVector3& position, const OV::cOVQuaternion& rotation, float halfX,
                              float halfY, float halfZ, uint32_t kind) override;
    void ReleaseObstacleHandle(uint32_t& handle) override;
    void SetMoverHalted(cGameObject& object, bool halted) override;
    // Points on the plane within the walkable radius are reachable unless mUnreachable is set.
    bool IsPositionReachable(const cGameObject& object, const OV::cOVVector3& point, bool exact) override;
    // The goal, on the plane within the walkable radius.
    bool FindBallRollPosition(const cGameObject& object, const OV::cOVVector3& goal, bool allowFallback,
                              OV::cOVVector3& out) override;
    // Straight on for the whole distance, or up to mProbeLimit when that is shorter.
    bool ProbeFromObject(const cGameObject& object, const OV::cOVVector3& direction, float distance,
                         OV::cOVVector3& end) override;
    // The straight horizontal distance (-1 when unreachable).
    float GetWalkingDistance(const cGameObject& object, const OV::cOVVector3& goal, float maxSearch) override;

    float mWalkableRadius = 1.0e6f;
    bool mUnreachable = false;
    float mProbeLimit = 1.0e9f;
    std::unordered_set<uint32_t> mMovers;
    uint32_t mNextObstacle = 1;
    std::vector<std::string> mLog;
};

} // namespace SimTest
