#pragma once
// cEditorCamera: the orbit camera of the creature editor. It circles a target point at a
// distance with a heading (yaw) and a pitch and two framing offsets; every value approaches
// its goal smoothly (k = clamp(elapsed ms x 0.008, 0.01, 1) per frame). The mouse orbits,
// pans and zooms, the keyboard zooms (+/-) and turns (< and >), the arrow keys cycle preset
// targets, and ZoomToFit keeps the creature in view until the user zooms by hand. Its settings
// come from its camera property list (group 0x40410100, type kEditorCameraTypeId); angles are
// radians inside and degrees in the list. It saves and loads nothing. Main thread only.

#include "client/cameras/CameraManager.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/memory/CoreAllocatorNew.h"
#include "graphics/mesh/InputState.h"

#include <cstdint>
#include <vector>

class cEditorModel;
class Transform;

inline constexpr uint32_t kEditorCameraTypeId = 0x00FCC521u;
inline constexpr const char* kEditorCameraAllocationTag = "OV_App";

class cEditorCamera : public Zo::tCounted<ICameraController, int32_t>
{
public:
    // Property ids of the camera list.
    static constexpr uint32_t kPropZoomSensitivity = 0x00C7C4F8u;
    static constexpr uint32_t kPropOrbitSensitivity = 0x00C7C4F9u;
    static constexpr uint32_t kPropPanSensitivity = 0x00C7C4FAu;
    static constexpr uint32_t kPropFitMinDistance = 0x00C7C4FBu;
    static constexpr uint32_t kPropPitch = 0x00C7C4FCu;
    static constexpr uint32_t kPropYaw = 0x00C7C4FDu;
    static constexpr uint32_t kPropMinDistance = 0x00FE23B2u;
    static constexpr uint32_t kPropMaxDistance = 0x00FE2437u;
    static constexpr uint32_t kPropMinPitch = 0x00FE243Bu;
    static constexpr uint32_t kPropMaxPitch = 0x00FE243Fu;
    static constexpr uint32_t kPropNearClip = 0x01102B20u;
    static constexpr uint32_t kPropFarClip = 0x01102B2Fu;
    static constexpr uint32_t kPropFieldOfView = 0x044C6220u;
    static constexpr uint32_t kPropPresets = 0x0A2F42AFu;
    static constexpr uint32_t kPropIgnoredButtons = 0x0B0DFBD8u;
    static constexpr uint32_t kPropOffsetA = 0x08B8DE34u;
    static constexpr uint32_t kPropOffsetB = 0x08B8DE37u;
    static constexpr uint32_t kPropZoomedOffsetA = 0x08B8DE82u;
    static constexpr uint32_t kPropZoomedOffsetB = 0x08B8DE84u;
    static constexpr uint32_t kPropPlainOffsetA = 0x6FDA2E1Cu;
    static constexpr uint32_t kPropPlainOffsetB = 0x8FDA2E23u;

    // Move kinds of the mouse.
    enum MoveKind : int32_t
    {
        kMoveOrbit = 0,
        kMovePan = 1,
        kMoveZoomX = 2,
        kMoveZoomY = 3,
        kMoveZoomLarger = 4,
    };

    // Holds the list (a reference; null: none) and reads it.
    explicit cEditorCamera(cPropertyList* list);
    ~cEditorCamera() override;
    cEditorCamera(const cEditorCamera&) = delete;
    cEditorCamera& operator=(const cEditorCamera&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* block);

    // The controller for 0x029DA727, kEditorCameraTypeId and 0xEE3F516E; else null.
    void* Cast(uint32_t id) override;
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override { return false; }
    void Snap(uint32_t) override {}
    // Arrow keys cycle the presets (true with at least one); the zoom, turn and free-move keys
    // are held in the tracker (true); anything else false.
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnMouseDown(uint32_t button, float x, float y, uint32_t state) override;
    bool OnMouseUp(uint32_t button, float x, float y, uint32_t state) override;
    // Orbits, pans or zooms by the pointer's motion while dragging (see the source); true
    // when it acted.
    bool OnMouseMove(float x, float y, uint32_t state) override;
    // Zooms by delta x zoom sensitivity / 3000 (a notch is 120); true.
    bool OnMouseWheel(int32_t delta, float x, float y, uint32_t state) override;
    bool Initialize(cCameraManager*) override { return true; }
    bool Shutdown() override { return true; }
    void Activate() override {}
    // Losing the focus forgets the held keys and buttons.
    void Deactivate() override { mTracker.Clear(); }
    void SetHold(bool) override {}
    void Update(uint32_t elapsedMs, IViewer* viewer) override;
    bool Save(Zo::IO::IStream*) override { return false; }
    bool Load(Zo::IO::IStream*) override { return false; }
    cPropertyList* GetPropertyList() override { return mpSettings; }
    // Reads the list again (a missing property keeps its value) and clears user moved.
    void ReadProperties() override;
    // The current target.
    float* GetFocus(float out[3]) override;
    // The camera's position of the last view transform.
    float* GetViewPoint(float out[3]) override;

    // Setters the editor mode uses.
    void SetSpeed(float speed) { mSpeed = speed; }
    float GetSpeed() const { return mSpeed; }
    void SetAngleDragMode(bool on) { mbAngleDrag = on; }
    bool GetAngleDragMode() const { return mbAngleDrag; }
    void SetFreeMode(bool on) { mbFreeMode = on; }
    // The App setting under which dragging with a modifier pans.
    void SetModifierPan(bool on) { mbModifierPan = on; }
    // Unless in free mode: the goal target, and the current one too when asked.
    void SetTarget(float x, float y, float z, bool alsoCurrent);
    void SetOffsetBFromPitch();
    // Target distance x (1 + z), clamped to the distance limits unless in free mode; counts as
    // the user's own zoom, so the automatic fit stops.
    void Zoom(float z);
    // Turns the target heading by the step (radians).
    void Turn(float step) { mTargetYaw += step; }
    // The framing offsets of the normal (false) or the zoomed (true) set.
    void UseOffsetSet(bool zoomed);
    // Offset a := 0.15 x the plain offset a property (0 without it).
    void ApplyZoomOffset();
    // Zooms out a step while a part's bounds leave the narrowed view, in a step while all are
    // inside the full view; nothing without a viewer, after the user zoomed, or in free mode.
    void ZoomToFit(const cEditorModel* model, uint32_t elapsedMs);
    // The view transform of the current values.
    void BuildViewTransform(Transform& out) const;
    static float SmoothingFactor(uint32_t elapsedMs);

    // For the camera's holders and tests.
    float GetTargetYaw() const { return mTargetYaw; }
    float GetTargetPitch() const { return mTargetPitch; }
    float GetTargetDistance() const { return mTargetDistance; }
    float GetTargetOffsetA() const { return mTargetOffsetA; }
    float GetTargetOffsetB() const { return mTargetOffsetB; }
    float GetYaw() const { return mYaw; }
    float GetPitch() const { return mPitch; }
    float GetDistance() const { return mDistance; }
    float GetOffsetA() const { return mOffsetA; }
    float GetOffsetB() const { return mOffsetB; }
    float GetMinDistance() const { return mMinDistance; }
    float GetMaxDistance() const { return mMaxDistance; }
    float GetMinPitch() const { return mMinPitch; }
    float GetMaxPitch() const { return mMaxPitch; }
    float GetFitMinDistance() const { return mFitMinDistance; }
    float GetFieldOfView() const { return mFieldOfView; }
    uint32_t GetIgnoredButtons() const { return mIgnoredButtons; }
    const float* GetGoalTarget() const { return mGoalTarget; }
    const float* GetCurrentTarget() const { return mCurrentTarget; }
    const std::vector<float>& GetPresets() const { return mPresets; }
    uint32_t GetPresetIndex() const { return mPresetIndex; }
    bool HasUserMoved() const { return mbUserMoved; }
    // True once an update left the view as the one before it: every value is at its goal (the
    // step too small to change a float ends the approach there), so no later update moves it
    // until a goal moves, however long its frame. The update that brings it to rest logs
    // "editor camera: at rest"; the one whose view changes after a rest logs "editor camera:
    // moving".
    bool IsAtRest() const { return mbAtRest; }
    const float* GetLastPointer() const { return mLastPointer; }
    void SetCurrent(float yaw, float pitch, float distance, float offsetA, float offsetB);
    void SetGoals(float yaw, float pitch, float distance, float offsetA, float offsetB);

private:
    float ClampDistance(float distance) const;
    void Move(int32_t kind, float a, float b);
    bool AngleAtPointer(float x, float y, float& angle) const;
    // Reads the offsets of a set into target offsets (and current ones when asked).
    void ReadOffsets(uint32_t idA, uint32_t idB, bool negatePlain, bool alsoCurrent);

    cPropertyList* mpSettings = nullptr; // counted
    float mZoomSensitivity = 1.0f;
    float mPanSensitivity = 1.0f;
    float mOrbitSensitivity = 1.0f;
    float mLastPointer[2] = {0, 0};
    float mFitMinDistance = 1.0f;
    bool mbDragging = false;
    float mTargetYaw = 0;
    float mTargetPitch = 0;
    float mTargetDistance = 10.0f;
    float mTargetOffsetA = 0;
    float mTargetOffsetB = 0;
    float mYaw = 0;
    float mPitch = 0;
    float mDistance = 10.0f;
    float mOffsetA = 0;
    float mOffsetB = 0;
    float mMinDistance = 5.0f;
    float mMaxDistance = 25.0f;
    float mMinPitch;
    float mMaxPitch;
    float mNearClip = -1.0f;
    float mFarClip = -1.0f;
    float mFieldOfView = 45.0f;
    std::vector<float> mPresets; // three floats a point
    uint32_t mPresetIndex = 0;
    float mCurrentTarget[3] = {0, 0, 0};
    float mGoalTarget[3] = {0, 0, 0};
    float mSpeed = 1.0f;
    bool mbAngleDrag = false;
    float mAngleDragStartAngle = 0;
    float mAngleDragStartYaw = 0;
    bool mbUserMoved = false;
    InputState mTracker;
    bool mbFreeMode = false;
    bool mbModifierPan = false;
    uint32_t mIgnoredButtons = 0;
    IViewer* mpViewer = nullptr;
    float mViewPoint[3] = {0, 0, 0};
    // The values the last update built the view from (distance, pitch, yaw, the offsets and
    // the current target), and whether the one before built the same.
    float mLastView[8] = {};
    bool mbHaveLastView = false;
    bool mbAtRest = false;
};

// The camera manager's factory of the editor camera (allocation tag "OV_App").
ICameraController* CreateEditorCamera(cPropertyList* list);
