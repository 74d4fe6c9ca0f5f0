#pragma once
// cGameCamera: the player's camera. It looks at a focus point from a distance along the
// direction of pitch, yaw and roll, with screen offsets, field of view and clip planes; each
// value glides from its current value to a target value at its own rate. Modes choose where
// the focus comes from (fixed, free movement, movement on the ground, an object, the local
// player with the zoom-dependent presets) and what zoom input does.
//
// Smoothing with rate r over dt seconds moves a value by x = r dt of the way (a value closer
// than its minimum step moves by at most minStep x); x >= 1 jumps to the target. Angles move
// along the shorter arc and stay within one turn around zero. Angles are radians inside and
// degrees in the setters, getters and property lists. A negative field of view (-1 by
// default) keeps the viewer's; a set one never drops below 5 degrees, the near clip never
// below 1.
//
// Cast answers 0x029DA727 and the reference count's id with the ICameraController face, and
// 0x06DE3415 with the IGameCameraController face. The camera manager's per-frame Update is
// the camera's step (the game client runs the manager once a frame). The arrow keys the UI
// declines (key slots of the manager's input) pan the focus while held, at the camera
// settings' translation sensitivity per second. Main thread only.

#include "client/cameras/CameraManager.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "client/cameras/IGameCameraController.h"
#include "graphics/core/maths/Transform.h"

#include <cstdint>

class ICameraWorld;
struct Matrix3;

class cGameCamera final : public Zo::tCounted<ICameraController, int32_t>, public IGameCameraController
{
public:
    struct cValue
    {
        float mCurrent = 0;
        float mTarget = 0;
        float mRate = 2.5f;
        float mMinStep = 0.001f;
        float mFar = 0;  // the value at zero zoom (player presets)
        float mNear = 0; // the value at full zoom
    };
    struct cPoint
    {
        float mCurrent[3] = {};
        float mTarget[3] = {};
        float mRate = 2.5f;
        float mMinSpeed = 0.001f;
    };
    enum Mode : int32_t
    {
        kModeFixed = 0,
        kModeOrbit = 1,
        kModeOrbitGround = 2,
        kModeFreeGround = 3,
        kModeFollowObject = 4,
        kModeFollowPlayer = 5,
    };
    static constexpr float kFollowLagSeconds = 1.235f;

    // Holds the list (a reference) and, when given, loads it with reset.
    explicit cGameCamera(cPropertyList* list);
    ~cGameCamera() override;
    cGameCamera(const cGameCamera&) = delete;
    cGameCamera& operator=(const cGameCamera&) = delete;

    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override { return false; }
    void* Cast(uint32_t id) override;

    // ICameraController.
    void Snap(uint32_t) override {}
    // Arrow keys (37 left, 38 up, 39 right, 40 down): held or released; other keys are not taken.
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnMouseDown(uint32_t, float, float, uint32_t) override { return false; }
    bool OnMouseUp(uint32_t, float, float, uint32_t) override { return false; }
    bool OnMouseMove(float, float, uint32_t) override { return false; }
    bool OnMouseWheel(int32_t, float, float, uint32_t) override { return false; }
    bool Initialize(cCameraManager*) override { return false; }
    bool Shutdown() override { return false; }
    void Activate() override { mActive = true; }
    void Deactivate() override
    {
        mActive = false;
        mHeldArrows = 0;
    }
    void SetHold(bool hold) override { mHold = hold; }
    // The manager's step: UpdateView.
    void Update(uint32_t elapsedMs, IViewer* viewer) override { UpdateView(elapsedMs, viewer); }
    // Focus, pitch, roll, yaw, distance, screen offsets, fov, near and far clip (current
    // values, big-endian floats).
    bool Save(Zo::IO::IStream* stream) override;
    // Reads what Save wrote into current and target values; a short stream changes nothing.
    bool Load(Zo::IO::IStream* stream) override;
    cPropertyList* GetPropertyList() override { return mPropertyList; }
    // Reloads the list with reset.
    void ReadProperties() override { LoadParameters(true); }
    float* GetFocus(float out[3]) override;
    float* GetViewPoint(float out[3]) override;

    // The camera's own step: input, smoothing, transform, viewer (elapsed milliseconds).
    void UpdateView(uint32_t elapsedMs, IViewer* viewer);
    // Takes the camera list of the instance from the property manager (unknown: nothing).
    void LoadFromPropertyList(uint32_t instance, bool reset);

    // IGameCameraController.
    void SetCameraMode(int32_t mode) override { SetMode(mode); }
    void Advance(uint64_t milliseconds) override;
    void PlaceCamera(const float eye[3], const float target[3], const float view[3]) override;
    int32_t GetCameraMode() override { return mMode; }
    void SetFollowTarget(uint32_t handle) override { SetFollowCameraOnObject(handle, false); }
    void SetFocusPoint(const float point[3]) override { SetTargetPosition(point, point, true); }
    void SetPitch(float degrees) override { SetCameraPitch(degrees, degrees, false, true); }
    void SetYaw(float degrees) override { SetCameraYaw(degrees, degrees, false); }
    void SetDistance(float distance) override { SetCameraDistance(distance, distance, false, true); }
    void Reset() override;
    void SetCameraName(const char* name) override;
    bool IsFollowActive() override { return IsFollowing(); }
    void SetActive(bool active) override { mActive = active; }

    // The world the camera asks (borrowed; null: none).
    void SetWorld(ICameraWorld* world) { mpWorld = world; }

    void LoadParameters(bool reset);
    void SetMode(int32_t mode);
    void SetRotateMode(int32_t mode);
    // Follows the object (translate mode 3); with force the focus jumps to it at once.
    void SetFollowCameraOnObject(uint32_t handle, bool force);
    // Follows the local player's creature with the Default camera preset (mode 5).
    void FollowLocalPlayer();
    // Ignored while the follow lag runs.
    void SetTargetPosition(const float farPoint[3], const float nearPoint[3], bool snap);
    void SetCameraDistance(float farValue, float nearValue, bool snap, bool clamp);
    void SetCameraPitch(float farDegrees, float nearDegrees, bool snap, bool clamp);
    void SetCameraYaw(float farDegrees, float nearDegrees, bool snap);
    void SetCameraFOV(float farDegrees, float nearDegrees, bool snap);
    float GetCameraDistance() const { return mDistance.mCurrent; }
    float GetCameraPitch() const;
    float GetCameraYaw() const;
    float GetCameraFOV() const { return mFov.mCurrent; }
    void AddRotateInput(float pitch, float yaw, float third);
    void AddZoomInput(float amount);
    void AddMoveInput(float right, float forward, float up);
    // (distance target - near distance) / (zoomedStartDistance - near distance) in [0, 1];
    // 1 (the far values) when the two distances are equal.
    float GetZoomFraction() const;
    bool IsFollowing() const { return mTranslateMode == 3 || mTranslateMode == 4; }
    void StartFollowLag() { mFollowLag = kFollowLagSeconds; }
    // Focus at the position, distance and offsets 0, angles from the rotation.
    void SetFromTransform(const float position[3], const Matrix3& rotation, float fov, float nearClip, float farClip);

    // For the camera's holders and tests.
    bool IsActive() const { return mActive; }
    const cValue& Pitch() const { return mPitch; }
    const cValue& Yaw() const { return mYaw; }
    const cValue& Roll() const { return mRoll; }
    const cValue& Distance() const { return mDistance; }
    const cValue& Fov() const { return mFov; }
    const cValue& NearClip() const { return mNearClip; }
    const cValue& ScreenOffsetX() const { return mScreenOffsetX; }
    const cValue& ScreenOffsetY() const { return mScreenOffsetY; }
    const cPoint& Focus() const { return mFocus; }
    float GetFarClip() const { return mFarClip; }
    float GetFollowLag() const { return mFollowLag; }
    const float* GetPitchLimits() const { return mPitchLimits; }
    const float* GetDistanceLimits() const { return mDistanceLimits; }
    int32_t GetZoomMode() const { return mZoomMode; }
    int32_t GetRotateMode() const { return mRotateMode; }
    int32_t GetTranslateMode() const { return mTranslateMode; }
    // The camera transform, rebuilt first when stale.
    const Transform& GetTransform();

private:
    void SetPropertyList(cPropertyList* list);
    void ApplyInput();
    void Smooth(float dt);
    void BuildTransform();
    void PassToViewer(IViewer* viewer);
    void FollowObject();
    void ApplyZoomPresets(float f);
    // The held arrow keys' move input for dt seconds.
    void AddArrowInput(float dt);

    cPropertyList* mPropertyList = nullptr;
    bool mActive = false;
    bool mHold = false;
    bool mLoaded = false;
    int32_t mZoomMode = 0;
    int32_t mRotateMode = 0;
    int32_t mTranslateMode = 0;
    int32_t mMode = 0;
    uint32_t mFollowed = 0;
    cPoint mFocus;
    float mFocusFar[3] = {};
    float mFocusNear[3] = {};
    cValue mPitch, mYaw, mRoll, mDistance, mFov, mNearClip, mScreenOffsetX, mScreenOffsetY;
    float mFarClip = 10000.0f;
    float mPitchInput = 0, mYawInput = 0, mThirdInput = 0, mZoomInput = 0;
    float mMoveRight = 0, mMoveForward = 0, mMoveUp = 0;
    Transform mTransform;
    bool mTransformStale = true;
    float mPitchLimits[2] = {};
    float mDefaultPitchLimits[2] = {};
    float mSecondPitchLimits[2] = {};
    float mDistanceLimits[2] = {};
    float mDefaultDistanceLimits[2] = {};
    float mMode2DistanceLimits[2] = {};
    float mZoomedStartDistance = 0;
    float mFollowLag = 0;
    ICameraWorld* mpWorld = nullptr;
    uint32_t mHeldArrows = 0; // bit 0 left, 1 up, 2 right, 3 down
};

// The factory registered under camera-type 0x06FC9F95: a new camera for the list, or null.
ICameraController* CreateGameCamera(cPropertyList* list);

// Euler angles (x, y, z) of a rotation given by rows (row-vector convention).
void EulerFromMatrix(const Matrix3& m, float out[3]);
// The same for the rotation of a unit quaternion (x, y, z, w).
void EulerFromQuaternion(const float q[4], float out[3]);
