#pragma once
// cOverviewCamera: a camera controller that looks down on a focus point (Z up). The distance
// is one of a list of zoom levels (ascending); the field of view and the clip planes follow
// the zoom level through per-level lists, and the pitch lies between a low and a high
// per-level pitch curve, chosen by a blend value in [0, 1]. The yaw snaps to a list of
// angles. The arrow keys pan, "=" and "-" change the zoom level, "," and "." step the yaw;
// a drag with button bit 16 or 32 pans, with bit 8 turns; the wheel steps the zoom level.
// Camera messages place it from other systems; a look-at point, once set, replaces the
// computed orientation. Every value glides toward its target (CameraSmoothing).
//
// The camera list (group 0x40410100) gives the lists as float arrays; a missing entry gives
// the default, and so does an empty array. When the list holds the
// low pitch curve (0x00FC71FC) the high curve is read from that same entry, as camera lists
// already written expect. Angles are radians inside and degrees in lists and messages.
//
// Cast answers 0x00F47A49, 0x029DA727 and the reference count's id. Main thread only.

#include "client/cameras/CameraManager.h"
#include "client/cameras/CameraSmoothing.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <vector>

class Transform;

inline constexpr uint32_t kOverviewCameraTypeId = 0x00F47A49;

class cOverviewCamera : public Zo::tCounted<ICameraController, int32_t>
{
public:
    using FloatList = std::vector<float>;

    static constexpr float kDefaultDragPanFactor = 0.004f;
    static constexpr float kDefaultDragYawFactor = 0.14f;
    static constexpr float kDefaultDragPitchFactor = 0.09f;

    // Holds the list (a reference; null: none). Everything starts empty until Initialize.
    explicit cOverviewCamera(cPropertyList* list);
    ~cOverviewCamera() override;
    cOverviewCamera(const cOverviewCamera&) = delete;
    cOverviewCamera& operator=(const cOverviewCamera&) = delete;

    void* Cast(uint32_t id) override;
    // The camera messages; false for unknown ids and for a payload shorter than the
    // message's floats. Every known message answers false except CameraAddVelocity.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // Snap, Activate and Deactivate put yaw, distance, focus, clips, fov and pitch blend on
    // their targets.
    void Snap(uint32_t) override;
    // Without modifiers: arrows start a pan, "=" / "-" zoom in / out, "," / "." step the yaw.
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    // Without modifiers: an arrow's release stops its pan direction.
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    // Starts a pan drag (state bit 16 or 32) or a turn drag (bit 8); false during a drag.
    bool OnMouseDown(uint32_t button, float x, float y, uint32_t state) override;
    // Ends the drag; false.
    bool OnMouseUp(uint32_t button, float x, float y, uint32_t state) override;
    // Moves the drag's pointer; false when no drag runs.
    bool OnMouseMove(float x, float y, uint32_t state) override;
    // One zoom level a notch (negative deltas zoom out); false.
    bool OnMouseWheel(int32_t delta, float x, float y, uint32_t state) override;
    // Resets; false.
    bool Initialize(cCameraManager* manager) override;
    bool Shutdown() override { return false; }
    void Activate() override { Snap(0); }
    void Deactivate() override { Snap(0); }
    void SetHold(bool) override {}
    void Update(uint32_t elapsedMs, IViewer* viewer) override;
    bool Save(Zo::IO::IStream*) override { return false; }
    bool Load(Zo::IO::IStream*) override { return false; }
    cPropertyList* GetPropertyList() override { return mPropertyList; }
    void ReadProperties() override;
    float* GetFocus(float out[3]) override;
    float* GetViewPoint(float out[3]) override;
    // Called by Update before smoothing; nothing here.
    virtual void PreUpdate() {}

    // v[i] + (v[i+1] - v[i]) (t - i) with t = (n - 1) f, i = t truncated; a one-element list
    // gives its value. An empty list gives fallback.
    static float InterpolateList(const FloatList& list, float fraction, float fallback = 0.0f);
    // Where x lies along an ascending list, in [0, 1]: 0 below the first value or with fewer
    // than two values, 1 at or beyond the last.
    static float InverseInterpolateList(const FloatList& list, float x);
    // Clamped into the levels; distance, fov and clip targets follow. Nothing without levels.
    void SetZoomIndex(int32_t index);
    // The first level at or beyond x; nothing when every level is smaller.
    void ZoomToValue(float x);
    // Wrapped into the angle list; the yaw target follows.
    void SetYawIndex(int32_t index);
    // The nearest angle (shorter arc; the first of equally near ones); nothing without angles.
    void SnapYawToNearest(float degrees);
    // The camera at distance D from the focus: rows right, forward (towards the focus) and up,
    // turned by the orientation.
    void PlaceCamera(float distance, Transform& out) const;
    // Rows right, forward and up of a view from eye towards target.
    static void LookAtFrame(const float eye[3], const float target[3], const float up[3], Transform& out);
    void ApplyDrag(float seconds);
    // Everything at rest on the farthest zoom level and the first yaw angle.
    void Reset();

    // For the camera's holders and tests.
    int32_t GetYawIndex() const { return mYawIndex; }
    int32_t GetZoomIndex() const { return mZoomIndex; }
    float GetZoomValue() const { return mZoomValue; }
    float GetZoomFraction() const { return mZoomFraction; }
    int32_t GetDragMode() const { return mDragMode; }
    bool IsLookAtActive() const { return mLookAtActive; }
    const FloatList& ZoomLevels() const { return mZoomLevels; }
    const FloatList& PitchLowByZoom() const { return mPitchLowByZoom; }
    const FloatList& PitchHighByZoom() const { return mPitchHighByZoom; }
    const FloatList& YawAngles() const { return mYawAngles; }
    const cSmoothedValue& Yaw() const { return mYaw; }
    const cSmoothedValue& Distance() const { return mDistance; }
    const cSmoothedValue& NearClip() const { return mNearClip; }
    const cSmoothedValue& FarClip() const { return mFarClip; }
    const cSmoothedValue& Fov() const { return mFov; }
    const cSmoothedValue& PitchBlend() const { return mPitchBlend; }
    const cSmoothedPoint& Focus() const { return mFocus; }
    const cSmoothedPoint& LookAtPoint() const { return mLookAtPoint; }
    // Its target is the sum of the held move directions.
    const cSmoothedPoint& PanVelocity() const { return mPanVelocity; }
    const cSmoothedRotation& Orientation() const { return mOrientation; }
    float GetDragPanFactor() const { return mDragPanFactor; }
    float GetDragYawFactor() const { return mDragYawFactor; }
    float GetDragPitchFactor() const { return mDragPitchFactor; }
    // The pitch of the current blend and zoom fraction, radians.
    float GetPitch() const;

private:
    void SetPropertyList(cPropertyList* list);
    void SendToSelf(uint32_t messageId, float x, float y, float z);
    void SetZoomValue(float value);

    cPropertyList* mPropertyList = nullptr;
    bool mLookAtActive = false;
    int32_t mYawIndex = 0;
    int32_t mZoomIndex = 0;
    float mZoomValue = 0;
    float mZoomFraction = 0;
    FloatList mZoomLevels, mFovByZoom, mNearByZoom, mFarByZoom, mPitchLowByZoom, mPitchHighByZoom, mYawAngles;
    float mViewPoint[3] = {};
    cSmoothedValue mYaw, mDistance, mNearClip, mFarClip, mFov, mPitchBlend;
    cSmoothedPoint mFocus, mLookAtPoint, mPanVelocity;
    cSmoothedRotation mOrientation;
    int32_t mDragMode = 0;
    float mDragCurrent[2] = {};
    float mDragStart[2] = {};
    float mDragPrevious[2] = {};
    float mDragPanFactor = kDefaultDragPanFactor;
    float mDragYawFactor = kDefaultDragYawFactor;
    float mDragPitchFactor = kDefaultDragPitchFactor;
};

// The factory registered under camera-type 0x00F47A49: a new camera for the list, or null.
ICameraController* CreateOverviewCamera(cPropertyList* list);
