#pragma once
// What an application mode with cameras offers beside its life-cycle: it takes a 32-bit camera
// name value, and its camera manager has a state (1 while a scene is shown for the front end,
// 0 otherwise). Callers find it on the current mode with dynamic_cast; a mode without cameras
// does not implement it.

#include <cstdint>

class IModeCameras
{
public:
    virtual void TakeCameraName(uint32_t nameValue) = 0;
    virtual void SetCameraManagerState(int32_t state) = 0;

protected:
    ~IModeCameras() = default;
};
