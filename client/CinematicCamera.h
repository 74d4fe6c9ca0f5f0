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

#include "Core/AxlKernel/memory/IRefCount.h"
#include "data/descriptors/tables/CinematicUnlockWeapon.h"
#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <vector>

class cPropertyList;
class IViewer;

namespace Zo::IO {
class IStream;
}

inline constexpr uint32_t kCameraControllerInterfaceId = 0x029DA727;
inline constexpr uint32_t kCinematicCameraId = 0x088ACA0A;
inline constexpr uint32_t kCinematicCameraTypeId = 0x088FAB8F; // camera-type of its factory
inline constexpr uint32_t kCameraPropertyGroup = 0x40410100;

// The camera manager's controller interface, in slot order. (It moves to the camera
// manager's own header when the camera manager is built.)
class ICameraController
{
public:
    virtual void OnNotify(uint32_t value) = 0;                                 // 0
    virtual bool OnKeyDown(uint32_t key, uint32_t modifiers) = 0;              // 1
    virtual bool OnKeyUp(uint32_t key, uint32_t modifiers) = 0;                // 2
    virtual bool OnMouseDown(uint32_t button, float x, float y, uint32_t modifiers) = 0; // 3
    virtual bool OnMouseUp(uint32_t button, float x, float y, uint32_t modifiers) = 0;   // 4
    virtual bool OnMouseMove(float x, float y, uint32_t modifiers) = 0;        // 5
    virtual bool OnMouseWheel(int32_t delta, float x, float y, uint32_t modifiers) = 0; // 6
    virtual bool Attach(void* cameraManager) = 0;                              // 7
    virtual bool Detach() = 0;                                                 // 8
    virtual void Activate() = 0;                                               // 9
    virtual void Deactivate() = 0;                                             // 10
    virtual void SetValue(uint32_t value) = 0;                                 // 11
    virtual void Update(uint32_t elapsed, IViewer* viewer) = 0;                // 12
    virtual bool Query(uint32_t value) = 0;                                    // 13
    virtual bool WriteState(Zo::IO::IStream* stream) = 0;                      // 14
    virtual bool ReadState(Zo::IO::IStream* stream) = 0;                       // 15
    virtual cPropertyList* GetPropertyList() = 0;                              // 16
    virtual void ReadProperties() = 0;                                         // 17
    virtual float* GetVector(float out[3]) = 0;                                // 18
    virtual float* GetPosition(float out[3]) = 0;                              // 19
    virtual void OnEvent(uint32_t a, uint32_t b) = 0;                          // 20
    virtual void Load(uint32_t instanceId) = 0;                                // 21

protected:
    ~ICameraController() = default;
};

class cCinematicCamera final : public ICameraController, public Zo::COM::IRefCount
{
public:
    // Holds the list (a reference) and reads its properties when it is not null.
    explicit cCinematicCamera(cPropertyList* list);
    ~cCinematicCamera() override;
    cCinematicCamera(const cCinematicCamera&) = delete;
    cCinematicCamera& operator=(const cCinematicCamera&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    // At zero the camera is deleted and 0 returned.
    int32_t Release() override;
    // This camera for the controller interface id or its own id, else null.
    void* Cast(uint32_t id);

    void OnNotify(uint32_t) override {}
    bool OnKeyDown(uint32_t, uint32_t) override { return false; }
    bool OnKeyUp(uint32_t, uint32_t) override { return false; }
    bool OnMouseDown(uint32_t, float, float, uint32_t) override { return false; }
    bool OnMouseUp(uint32_t, float, float, uint32_t) override { return false; }
    bool OnMouseMove(float, float, uint32_t) override { return false; }
    bool OnMouseWheel(int32_t, float, float, uint32_t) override { return false; }
    bool Attach(void*) override { return false; }
    bool Detach() override { return false; }
    void Activate() override;
    void Deactivate() override;
    void SetValue(uint32_t) override {}
    void Update(uint32_t elapsed, IViewer* viewer) override;
    bool Query(uint32_t) override { return false; }
    bool WriteState(Zo::IO::IStream*) override { return false; }
    bool ReadState(Zo::IO::IStream*) override { return false; }
    cPropertyList* GetPropertyList() override { return mPropertyList; }
    void ReadProperties() override;
    float* GetVector(float out[3]) override;
    float* GetPosition(float out[3]) override;
    void OnEvent(uint32_t, uint32_t) override {}
    // Takes the camera list of that instance from the property manager and reads it; an
    // unknown instance changes nothing.
    void Load(uint32_t instanceId) override;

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

    int32_t mRefCount = 0;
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
