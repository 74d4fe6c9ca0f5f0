#pragma once
// The ground under a point, as the physics world answers it: its second interface, which the
// simulator hands out as its physics interface. Z is up.

class IGroundQuery
{
public:
    virtual ~IGroundQuery() = default;
    // The height of the ground under the point: the level mesh's hit a unit above it, 0 when
    // there is no level mesh or the ray misses.
    virtual float GetGroundHeight(const float point[3]) = 0;
    // The level mesh's point under the point, else the point dropped to the plane z = 0.
    virtual void GetGroundPoint(float out[3], const float point[3]) = 0;
    // The level mesh's normal under the point, else up.
    virtual void GetGroundNormal(float out[3], const float point[3]) = 0;
    virtual void GetUpVector(float out[3], const float point[3]) = 0;
    // A ray against the level mesh (out to the world half size); when it misses and fallback
    // is allowed, against the fallback plane. normal may be null.
    virtual bool RaycastGround(const float origin[3], const float direction[3], float point[3], float normal[3],
                               bool noFallback) = 0;
};
