#pragma once
// What cursor picking and the surface queries need of the running game: the objects along a
// segment (game world), each object's box, placement and model (game objects), the physics
// ray, and the simulation's probe axis. The game client publishes one over its simulator in
// the client neighbour table; tests use a scripted one.

#include <cstdint>

class ICreatureModelGeometry;

// An object's placement in the world: position, uniform scale and the 3 x 3 rotation, rows
// being the object's axes in world space.
struct cPickPlacement
{
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    float mScale = 1.0f;
    float mRotation[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
};

class IPickWorld
{
public:
    static constexpr uint32_t kMaxObjectsAlongLine = 128;

    // Up to maxCount handles of objects whose bounds meet the segment; returns the count.
    virtual uint32_t GetObjectsAlongLine(const float start[3], const float end[3], uint32_t* out,
                                         uint32_t maxCount) = 0;
    // Whether the handle still names a live object.
    virtual bool ObjectExists(uint32_t handle) = 0;
    // The object's local bounding box (min x, y, z, max x, y, z) and placement; false when it
    // has none.
    virtual bool GetObjectBounds(uint32_t handle, float box[6], cPickPlacement& placement) = 0;
    // The object's model, null when it has none.
    virtual ICreatureModelGeometry* GetObjectModel(uint32_t handle) = 0;
    // The physics ray from origin along the unit direction for length; false when it hits
    // nothing.
    virtual bool RayCast(const float origin[3], const float direction[3], float length, float hit[3]) = 0;
    // The simulation's probe axis: a unit vector fixed at start-up.
    virtual void GetProbeAxis(float axis[3]) = 0;

protected:
    ~IPickWorld() = default;
};
