#pragma once
// cCinematicCamera: the camera controller that plays a scripted flight, a list of keyframes
// (position, orientation, vertical field of view, time to travel there, time to hold there).
// While active, each Update moves the current view toward the keyframe being approached
// (positions by SlerpVector3, orientations by quaternion slerp along the shorter arc, the
// field of view linearly), holds it, snaps it onto the keyframe and moves on; the result goes
// to the viewer with the clip distances. Activate starts at the first keyframe; with fewer
// than two keyframes the camera stays still. Deactivate empties the keyframes: fill them again
// (AddKeyframe or SetKeyframes, e.g. from a "Cinematic" record's views) before the next
// Activate. The field of view (property 0x044C6220) is read only while constructing; near and
// far clip (0x01102B20, 0x01102B2F, floats) on every ReadProperties. Main thread only.

#include "client/cameras/CameraManager.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "data/descriptors/tables/CinematicUnlockWeapon.h"
#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <vector>

class cPropertyList;
class IViewer;

namespace Zo::IO {
class IStream;
}

inline constexpr uint32_t kCinematicCameraId = 0x088ACA0A;
inline constexpr uint32_t kCinematicCameraTypeId = 0x088FAB8F; // camera-type of its factory

class cCinematicCamera final : public Zo::tCounted<ICameraController, int32_t>
{
public:
    // Holds the list (a reference) and reads its properties when it is not null.
    explicit cCinematicCamera(cPropertyList* list);
    ~cCinematicCamera() override;
    cCinematicCamera(const cCinematicCamera&) = delete;
    cCinematicCamera& operator=(const cCinematicCamera&) = delete;

    // This camera for the controller interface id, its own id and the reference count's id,
    // else null.
    void* Cast(uint32_t id) override;
    // It understands no camera message.
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override { return false; }

    void Snap(uint32_t) override {}
    bool OnKeyDown(uint32_t, uint32_t) override { return false; }
    bool OnKeyUp(uint32_t, uint32_t) override { return false; }
    bool OnMouseDown(uint32_t, float, float, uint32_t) override { return false; }
    bool OnMouseUp(uint32_t, float, float, uint32_t) override { return false; }
    bool OnMouseMove(float, float, uint32_t) override { return false; }
    bool OnMouseWheel(int32_t, float, float, uint32_t) override { return false; }
    bool Initialize(cCameraManager*) override { return false; }
    bool Shutdown() override { return false; }
    void Activate() override;
    void Deactivate() override;
    void SetHold(bool) override {}
    void Update(uint32_t elapsed, IViewer* viewer) override;
    bool Save(Zo::IO::IStream*) override { return false; }
    bool Load(Zo::IO::IStream*) override { return false; }
    cPropertyList* GetPropertyList() override { return mPropertyList; }
    void ReadProperties() override;
    float* GetFocus(float out[3]) override;
    float* GetViewPoint(float out[3]) override;
    // Takes the camera list of that instance from the property manager and reads it; an
    // unknown instance changes nothing.
    void LoadFromKey(uint32_t instanceId);

    void AddKeyframe(const OV::cCinematicView& view) { mKeyframes.push_back(view); }
    void SetKeyframes(const OV::cCinematicView* views, uint32_t count);

    // For the camera's holders and tests.
    bool IsActive() const { return mActive; }
    bool IsMoving() const { return mMoving; }
    bool IsFinished() const { return mFinished; }
    int32_t GetKeyframeIndex() const { return mKeyframeIndex; }
    uint32_t GetKeyframeCount() const { return uint32_t(mKeyframes.size()); }
    const float* GetOrientation() const { return mOrientation; }
    float GetFieldOfView() const { return mFov; }
    float GetNearClip() const { return mNearClip; }
    float GetFarClip() const { return mFarClip; }
    const Transform& GetTransform() const { return mTransform; }

private:
    void SetPropertyList(cPropertyList* list);
    void TakeTarget(const OV::cCinematicView& view);

    cPropertyList* mPropertyList = nullptr;
    bool mActive = false;
    bool mConstructed = false;
    Transform mTransform;
    std::vector<OV::cCinematicView> mKeyframes;
    int32_t mKeyframeIndex = 0;
    float mTravelRemaining = 0;
    float mHoldRemaining = 0;
    bool mMoving = false;
    bool mFinished = false;
    float mPosition[3] = {};
    float mOrientation[4] = {};
    float mFov = 0;
    float mTargetPosition[3] = {};
    float mTargetOrientation[4] = {};
    float mTargetFov = 0;
    float mNearClip = 0;
    float mFarClip = 0;
};

// The factory registered under camera-type 0x088FAB8F: a new camera for the list, or null.
ICameraController* CreateCinematicCamera(cPropertyList* list);

// Interpolates two 3-vectors: linearly when a . b is above cos 5 degrees, else along the arc
// (a sin((1 - t) theta) + b sin(t theta)) / sin theta with theta = acos(a . b clamped to
// [-1, 1]). Inputs and result are not normalised. Where sin theta vanishes (opposite
// vectors) the path goes through a perpendicular of a, so the result stays finite.
float* SlerpVector3(float out[3], const float a[3], const float b[3], float t);
