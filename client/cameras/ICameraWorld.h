#pragma once
// What the game camera asks of the world around it: the physics ray and the ground under a
// point, the level's far distance at a point, where a followed object is watched, and the
// local player's creature. The game client hands one to its camera; without one the camera
// hits nothing, keeps its own far clip and follows nobody.

#include <cstdint>

class ICameraWorld
{
public:
    // The first hit of the ray from origin along direction within maxDistance; false when
    // nothing is hit.
    virtual bool RayCast(const float origin[3], const float direction[3], float maxDistance, float hit[3]) = 0;
    // The ground point and its normal below (or above) the point; false when there is none.
    virtual bool GetGround(const float point[3], float ground[3], float normal[3]) = 0;
    // The level's far distance at the point (from its graphics zones); false when unknown.
    virtual bool GetLevelFarDistance(const float point[3], float& distance) = 0;
    // The watched point of the object (its locomotion position when it moves by locomotion,
    // else its model's, else its own) and its look-at offset; false for no such object.
    virtual bool GetFollowPoint(uint32_t handle, float position[3], float lookAtOffset[3]) = 0;
    // The handle of the local player's creature, 0 when there is none.
    virtual uint32_t GetLocalPlayerObjectId() = 0;

protected:
    ~ICameraWorld() = default;
};
