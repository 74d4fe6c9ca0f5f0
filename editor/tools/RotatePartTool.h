#pragma once
// cRotatePartTool: turns a part while one of its rotation handles is dragged. A ring turns it
// about the ring's axis by the angle the pointer sweeps around it, snapping to the six world-axis
// directions, the orientation approached smoothly frame by frame; the ball turns it freely to
// face the point where the pointer ray meets a sphere around it. The manipulation sound follows
// the amount of rotation.

#include "editor/tools/EditorPointerRay.h"
#include "editor/tools/EditorTool.h"
#include "graphics/core/maths/Matrix.h"

#include <cstdint>
#include <vector>

class IPartEditOperations;
class IRotationHandle;

class cRotatePartTool : public cEditorTool
{
public:
    static constexpr uint32_t kKindId = 0x855DE44Du;
    static constexpr uint32_t kEventPartRotated = 0x211685F7u;
    // Ring ids: about z, x and y.
    static constexpr uint32_t kRingZ = 0x01D369EEu;
    static constexpr uint32_t kRingX = 0x067489DCu;
    static constexpr uint32_t kRingY = 0x3BC16BCDu;
    static constexpr float kMaxSnapSeconds = 1.35f;

    cRotatePartTool(IPartEditOperations* operations, EditorPointerRay ray);

    // The handle and its part are counted.
    void Setup(IRotationHandle* handle, float offsetX, float offsetY, float offsetZ, float pickX, float pickY,
               float pickZ);

    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    void Update(float elapsedMs) override;
    cEditorRigblock* GetActivePart() override { return mpPart; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return mTouched; }
    void End() override;

    // The angle aimed at (degrees) and the angle reached (radians).
    float GetTargetAngle() const { return mTargetAngle; }
    float GetCurrentAngle() const { return mCurrentAngle; }
    float GetSnapTime() const { return mSnapTime; }
    bool IsSnapArmed() const { return mbSnapArmed; }

protected:
    ~cRotatePartTool() override;

private:
    void BeginDrag();
    void ReleaseTouched();
    void UpdateRing(float dt, const float origin[3], const float direction[3]);
    void UpdateBall(const float origin[3], const float direction[3]);
    void Apply(const Matrix3& orientation);

    IPartEditOperations* mpOperations = nullptr;
    EditorPointerRay mRay;
    IRotationHandle* mpHandle = nullptr; // counted
    cEditorRigblock* mpPart = nullptr;   // counted
    std::vector<cEditorRigblock*> mTouched; // counted
    float mGrabOffset[3] = {0, 0, 0};
    float mPressPoint[3] = {0, 0, 0};
    float mAngleOffset = 0;
    Matrix3 mSavedOrientation;
    float mAxisRest[3] = {0, 0, 1};
    float mRingStart[3] = {0, 1, 0};
    float mAxisWorld[3] = {0, 0, 1};
    Matrix3 mParentOrientation;
    float mSnapTime = 0;
    bool mbSnapArmed = false;
    float mTargetAngle = 0;
    float mCurrentAngle = 0;
    float mAngleGain = 1.0f;
    float mLastX = 0;
    float mLastY = 0;
    float mPickPoint[3] = {0, 0, 0};
    uint32_t mModifiers = 0;
};
