#pragma once
// cInspectCamera: a free camera controller for looking at a scene from any side. It orbits a
// focus point at a distance, with a sideways and vertical offset (panX, panY), starting from
// a base orientation; dragging turns, pans and zooms and, when the list allows it, changes
// the field of view and the clip planes. Every drag acts on a snapshot of the values taken
// when the button went down, so moving back to the press position restores them.
//
// Drag states (modifier bits 1 shift, 2 control, 4 alt; button bits 8, 16, 32):
//   normal mapping: 8 turn, 10 or 16 pan, 9 or 32 zoom (vertical motion); with lens drags
//   12 field of view, 20 near clip, 36 far clip;
//   alternate mapping (shift+control+alt+M toggles it): 12 turn, 20 pan, 28 or 36 zoom
//   (the larger motion).
// Shift+control+alt+R sets field of view 45, near clip 1 and far clip 120.
//
// The distance is clamped into [minDistance, maxDistance] each time the camera is placed and
// by every zoom, which also keeps it finite. A field of view or clip plane that is not
// positive leaves the viewer's. Angles are radians inside and degrees in lists. Cast answers
// 0x0A31E31B, 0x029DA727 and the reference count's id. Main thread only.

#include "client/cameras/CameraManager.h"
#include "client/cameras/CameraSmoothing.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "graphics/core/maths/Matrix.h"

#include <cstdint>

class Transform;

inline constexpr uint32_t kInspectCameraTypeId = 0x00EDD3BB; // camera-type of its factory
inline constexpr uint32_t kInspectCameraId = 0x0A31E31B;

class cInspectCamera : public Zo::tCounted<ICameraController, int32_t>
{
public:
    // The drag modes of ApplyDrag.
    enum DragMode : int32_t
    {
        kDragTurn = 0,
        kDragPan = 1,
        kDragZoom = 2,
        kDragZoomVertical = 3,
        kDragZoomLarger = 4,
        kDragFov = 5,
        kDragNearClip = 6,
        kDragFarClip = 7,
    };

    // Holds the list (a reference; null: none); its values are read by Initialize.
    explicit cInspectCamera(cPropertyList* list);
    ~cInspectCamera() override;
    cInspectCamera(const cInspectCamera&) = delete;
    cInspectCamera& operator=(const cInspectCamera&) = delete;

    void* Cast(uint32_t id) override;
    // The camera messages: true when known, false for unknown ids and for a payload shorter
    // than the message's floats.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    void Snap(uint32_t) override {}
    // With shift, control and alt only: M toggles the alternate mapping (true), R resets the
    // lens (false). Anything else: false.
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t, uint32_t) override { return false; }
    // Remembers the press position and takes the snapshot; true.
    bool OnMouseDown(uint32_t button, float x, float y, uint32_t state) override;
    bool OnMouseUp(uint32_t, float, float, uint32_t) override { return true; }
    // Drags by the state (see above); false for state 0, true otherwise.
    bool OnMouseMove(float x, float y, uint32_t state) override;
    // Zooms a notch (120) by 1.2 times the wheel sensitivity; false.
    bool OnMouseWheel(int32_t delta, float x, float y, uint32_t state) override;
    // Reads the list when there is one; true.
    bool Initialize(cCameraManager* manager) override;
    bool Shutdown() override { return true; }
    void Activate() override {}
    void Deactivate() override {}
    void SetHold(bool) override {}
    void Update(uint32_t elapsedMs, IViewer* viewer) override;
    bool Save(Zo::IO::IStream*) override { return false; }
    bool Load(Zo::IO::IStream*) override { return false; }
    cPropertyList* GetPropertyList() override { return mPropertyList; }
    void ReadProperties() override;
    float* GetFocus(float out[3]) override;
    float* GetViewPoint(float out[3]) override;

    // Copies the current values into the snapshot, first giving a field of view, near and
    // far clip that are not positive the values 45, 1 and 120.
    void TakeSnapshot();
    // Sets values from the snapshot: a and b are the horizontal and vertical motions, already
    // scaled.
    void ApplyDrag(int32_t mode, float a, float b);
    // Clamps the distance, then rows right, forward and up from the base orientation turned by
    // yaw, pitch and roll; the camera sits at focus + panX right - distance forward - panY up.
    void PlaceCamera(Transform& out);
    // Distance (current and target) = snapshot distance x e^c with exponential zoom, else
    // snapshot distance + c; clamped into [minDistance, maxDistance].
    void Zoom(float c);

    // For the camera's holders and tests.
    bool IsAlternateMapping() const { return mAlternateMapping; }
    bool IsExponentialZoom() const { return mExponentialZoom; }
    bool IsPanInViewPlane() const { return mPanInViewPlane; }
    bool IsLensDragEnabled() const { return mLensDragEnabled; }
    const cSmoothedValue& Yaw() const { return mYaw; }
    const cSmoothedValue& Pitch() const { return mPitch; }
    const cSmoothedValue& Roll() const { return mRoll; }
    const cSmoothedValue& Fov() const { return mFov; }
    const cSmoothedPoint& Focus() const { return mFocus; }
    // (panX, panY, distance).
    const cSmoothedPoint& Offset() const { return mOffset; }
    const Matrix3& GetBaseOrientation() const { return mBaseOrientation; }
    float GetNearClip() const { return mNearClip; }
    float GetFarClip() const { return mFarClip; }
    float GetPitchMin() const { return mPitchMin; }
    float GetPitchMax() const { return mPitchMax; }
    float GetMinDistance() const { return mMinDistance; }
    float GetMaxDistance() const { return mMaxDistance; }
    float GetWheelSensitivity() const { return mWheelSensitivity; }
    float GetZoomDragSensitivity() const { return mZoomDragSensitivity; }

private:
    struct cSnapshot
    {
        float mYaw = 0, mPitch = 0, mDistance = 0, mPanX = 0, mPanY = 0;
        float mFov = 0, mNearClip = 0, mFarClip = 0;
        float mFocus[3] = {};
    };

    void SetPropertyList(cPropertyList* list);
    void SetOrientation(const float q[4], bool snap);
    float ClampDistance(float distance) const;

    bool mAlternateMapping = false;
    bool mExponentialZoom = false;
    bool mPanInViewPlane = false;
    bool mLensDragEnabled = false;
    cPropertyList* mPropertyList = nullptr;
    float mZoomDragSensitivity = 1.0f;
    float mWheelSensitivity = 1.0f;
    float mPanSensitivity = 1.0f;
    float mRotateSensitivity = 1.0f;
    float mPanDistanceFactor = 1.0f;
    float mFovDragSensitivity = 5.0f;
    float mClipDragSensitivity = 10.0f;
    float mDragStart[2] = {};
    float mViewPoint[3] = {};
    cSmoothedValue mYaw, mPitch, mRoll;
    Matrix3 mBaseOrientation;
    cSmoothedPoint mFocus;
    cSmoothedValue mFov;
    cSmoothedPoint mOffset;
    cSnapshot mSnapshot;
    float mPitchMin = 0;
    float mPitchMax = 0;
    float mMinDistance = 1.0f;
    float mMaxDistance = 10000.0f;
    float mNearClip = -1.0f;
    float mFarClip = -1.0f;
};

// The factory registered under camera-type 0x00EDD3BB: a new camera for the list, or null.
ICameraController* CreateInspectCamera(cPropertyList* list);
