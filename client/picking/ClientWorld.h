#pragma once
// cClientWorld: the running match as cursor picking and the game camera ask it, over the
// client simulator's game world (objects along a segment), its objects (bounds and placement)
// and its physics world (rays, the ground). The game client publishes it as the pick world of
// the client neighbour table and hands it to the game camera while its simulator exists.
//
// Object models come from the model world of the game graphics: SetModelSource gives the
// query that answers them (none: no object has a model, picking goes by bounds). The level's
// far distance comes from the level's graphics zones, which are not read here (unknown).
// Main thread only.

#include "client/cameras/ICameraWorld.h"
#include "client/picking/IPickWorld.h"

#include <functional>

class cGameSimulator;
class IViewer;

class cClientWorld final : public IPickWorld, public ICameraWorld
{
public:
    // The model of an object handle, or null.
    using ModelSource = std::function<ICreatureModelGeometry*(uint32_t handle)>;

    explicit cClientWorld(cGameSimulator& simulator) : mSimulator(simulator) {}

    void SetModelSource(ModelSource source) { mModelSource = std::move(source); }

    // IPickWorld.
    uint32_t GetObjectsAlongLine(const float start[3], const float end[3], uint32_t* out, uint32_t maxCount) override;
    bool ObjectExists(uint32_t handle) override;
    bool GetObjectBounds(uint32_t handle, float box[6], cPickPlacement& placement) override;
    ICreatureModelGeometry* GetObjectModel(uint32_t handle) override;
    // The physics ray; false without a physics world or a unit direction.
    bool RayCast(const float origin[3], const float direction[3], float length, float hit[3]) override;
    // The world's up axis (z).
    void GetProbeAxis(float axis[3]) override;

    // ICameraWorld (RayCast is shared).
    // The level's collision below the point (a ray down from 1000 units above it).
    bool GetGround(const float point[3], float ground[3], float normal[3]) override;
    bool GetLevelFarDistance(const float point[3], float& distance) override;
    // The object's own position; no look-at offset.
    bool GetFollowPoint(uint32_t handle, float position[3], float lookAtOffset[3]) override;
    uint32_t GetLocalPlayerObjectId() override;

    // The ray from the viewer's camera along its view axis (the camera's second rotation row),
    // as long as the world is wide; true with the first hit.
    bool CastViewCentreRay(IViewer& viewer, float hit[3]);
    static constexpr float kViewRayLength = 10000.0f;

private:
    cGameSimulator& mSimulator;
    ModelSource mModelSource;
};
