#pragma once
// What the front end needs of the game client's simulator while a level is loaded for show
// (the spaceship): its spline cameras, its clock and its random generator. At most one spline
// camera is active; a played camera is active but not started until someone starts it, and
// stops being active when its path has ended, was skipped or was stopped.

#include <cstdint>

// Where a skipped camera ends: eye point, target point and its three view values.
struct cCameraPose
{
    float mEye[3] = {0, 0, 0};
    float mTarget[3] = {0, 0, 0};
    float mView[3] = {0, 0, 0};
};

class IClientSimulator
{
public:
    // Whether the level has a spline camera of the 32-bit id.
    virtual bool FindSplineCamera(uint32_t id) = 0;
    // Makes the camera of the id the active one, played from the start; false when none.
    virtual bool PlaySplineCamera(uint32_t id) = 0;
    virtual bool HasActiveSplineCamera() = 0;
    // The active camera's started bit.
    virtual bool IsActiveSplineCameraStarted() = 0;
    // Sets the active camera's started bit and starts its timer.
    virtual void StartActiveSplineCamera() = 0;
    // No camera is active afterwards.
    virtual void StopActiveSplineCamera() = 0;
    // Sends the active camera's remaining events and jumps to its end; false when none was
    // active, else its final pose.
    virtual bool SkipActiveSplineCamera(cCameraPose& finalPose) = 0;
    // low + (high - low) * a uniform number in [0, 1).
    virtual float RandomRange(float low, float high) = 0;

    // The position of the last object in the object list whose noun is the asset id; false
    // when none has it.
    virtual bool FindLastObjectPosition(uint32_t nounId, float position[3]) = 0;

protected:
    ~IClientSimulator() = default;
};
