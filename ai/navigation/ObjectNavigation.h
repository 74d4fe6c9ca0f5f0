#pragma once
// The object-level navigation the simulator and its components use, over the current
// simulator's navigation space: mover settings, nearest walkable points, probes, random points
// in a ring, box obstacles and halting a mover. With no current space every answer is "none".

#include "ai/navigation/IObjectNavigation.h"

namespace Navigation {

class cObjectNavigation final : public IObjectNavigation
{
public:
    void UpdateNavMoverSettings(cGameObject& object) override;
    bool HasMover(const cGameObject& object) override;
    // Layer -1 takes the object's own size class.
    bool FindClosestNavPosition(const cGameObject& object, const OV::cOVVector3& point, OV::cOVVector3& out,
                                float radius, int32_t layer) override;
    bool RaycastNav(const cGameObject& object, const OV::cOVVector3& from, const OV::cOVVector3& direction,
                    float distance, OV::cOVVector3& out) override;
    void RandomNavPointInRing(const cGameObject& object, const OV::cOVVector3& centre, float minRadius,
                              float maxRadius, OV::cOVVector3& out) override;
    bool FindClosestNavPositionFromPoint(const OV::cOVVector3& point, OV::cOVVector3& out, float radius) override;
    bool RandomReachablePointAround(const cGameObject* object, const OV::cOVVector3& centre, float minRadius,
                                    float maxRadius, OV::cOVVector3& out) override;
    bool RandomNavPointAround(const OV::cOVVector3& centre, float minRadius, float maxRadius,
                              OV::cOVVector3& out) override;
    bool FindClosestNavPositionForAsset(OV::cAsset* noun, const OV::cOVVector3& point, OV::cOVVector3& out,
                                        float radius) override;
    bool IsPointReachableForAsset(OV::cAsset* noun, const OV::cOVVector3& from, const OV::cOVVector3& to) override;
    // A box of twice the half sizes whose blockage flags are the kind.
    uint32_t PlaceBoxObstacle(const OV::cOVVector3& position, const OV::cOVQuaternion& rotation, float halfX,
                              float halfY, float halfZ, uint32_t kind) override;
    void ReleaseObstacleHandle(uint32_t& handle) override;
    void SetMoverHalted(cGameObject& object, bool halted) override;
    bool IsPositionReachable(const cGameObject& object, const OV::cOVVector3& point, bool exact) override;
    bool FindBallRollPosition(const cGameObject& object, const OV::cOVVector3& goal, bool allowFallback,
                              OV::cOVVector3& out) override;
    bool ProbeFromObject(const cGameObject& object, const OV::cOVVector3& direction, float distance,
                         OV::cOVVector3& end) override;
    float GetWalkingDistance(const cGameObject& object, const OV::cOVVector3& goal, float maxSearch) override;
    bool GetWalkingPath(const cGameObject& object, const OV::cOVVector3& goal,
                        std::vector<OV::cOVVector3>& points) override;

    static cObjectNavigation& Instance();
};

} // namespace Navigation
