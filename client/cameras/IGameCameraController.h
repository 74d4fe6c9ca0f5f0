#pragma once
// The game camera controller (camera 0x6DE3415): its mode word and its per-frame advance.

#include <cstdint>

inline constexpr uint32_t kGameCameraControllerId = 0x6DE3415;
inline constexpr uint32_t kGameCameraControllerFactoryId = 0x6FC9F95;

class IGameCameraController
{
public:
    virtual void SetCameraMode(int32_t mode) = 0;
    // Advances by the milliseconds.
    virtual void Advance(uint64_t milliseconds) = 0;

    // Makes it the active camera again.
    virtual void Activate() = 0;
    // Puts the camera at the eye point looking at the target, with the three view values.
    virtual void PlaceCamera(const float eye[3], const float target[3], const float view[3]) = 0;
    // The level's follow camera. Modes 1 and 2 are scripted modes that callers leave alone.
    virtual int32_t GetCameraMode() = 0;
    virtual void SetFollowTarget(uint32_t handle) = 0;
    // The desired and current focus point; the view jumps there at once.
    virtual void SetFocusPoint(const float point[3]) = 0;
    // Degrees, and the distance, each clamped to the camera's limits.
    virtual void SetPitch(float degrees) = 0;
    virtual void SetYaw(float degrees) = 0;
    virtual void SetDistance(float distance) = 0;
    virtual void Reset() = 0;
    // Takes the camera name the level's application mode names.
    virtual void SetCameraName(const char* name) = 0;

    // The replay's camera: whether the follow controller is active, and the game camera's
    // activation.
    virtual bool IsFollowActive() = 0;
    virtual void SetActive(bool active) = 0;

    // What the client scripts ask of it. Follows the object (applied again, even when it
    // already follows it, when force is set).
    virtual void SetFollowObject(uint32_t handle, bool force)
    {
        (void)force;
        SetFollowTarget(handle);
    }
    // The view values: a goal limited to the camera's range, taken at once when immediate; the
    // current value.
    enum ViewValue : int32_t
    {
        kViewDistance = 0,
        kViewPitch = 1,
        kViewYaw = 2,
        kViewFieldOfView = 3,
    };
    virtual void SetViewValue(ViewValue which, float goal, bool immediate)
    {
        (void)immediate;
        if (which == kViewDistance)
            SetDistance(goal);
        else if (which == kViewPitch)
            SetPitch(goal);
        else if (which == kViewYaw)
            SetYaw(goal);
    }
    virtual float GetViewValue(ViewValue which) { return (void)which, 0.0f; }
    // The target point and the look-at point both at the point.
    virtual void SetTargetPoint(const float point[3], bool immediate)
    {
        (void)immediate;
        SetFocusPoint(point);
    }

protected:
    ~IGameCameraController() = default;
};
