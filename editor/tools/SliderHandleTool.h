#pragma once
// cSliderHandleTool: drags a part's slider handle along its axis; the pointer's place along the
// axis becomes a value between 0 and 1 that the part applies every frame, with the manipulation
// sound following it. The release commits the handle.

#include "editor/tools/EditorPointerRay.h"
#include "editor/tools/EditorTool.h"

#include <cstdint>
#include <vector>

class IPartEditOperations;
class ISliderHandle;

class cSliderHandleTool : public cEditorTool
{
public:
    static constexpr uint32_t kKindId = 0x9F48C094u;
    static constexpr uint32_t kEventSliderChanged = 0x8FEA0DB4u;

    cSliderHandleTool(IPartEditOperations* operations, EditorPointerRay ray);

    // The handle and its part are counted.
    void Setup(ISliderHandle* handle, float offsetX, float offsetY, float offsetZ);

    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    void Update(float elapsedMs) override;
    cEditorRigblock* GetActivePart() override { return mpPart; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return {}; }
    void End() override {}

    float GetValue() const { return mValue; }

protected:
    ~cSliderHandleTool() override;

private:
    IPartEditOperations* mpOperations = nullptr;
    EditorPointerRay mRay;
    cEditorRigblock* mpPart = nullptr; // counted
    ISliderHandle* mpHandle = nullptr; // counted
    float mGrabOffset[3] = {0, 0, 0};
    float mLinkPointAtPress[3] = {0, 0, 0};
    float mLastX = 0;
    float mLastY = 0;
    uint32_t mModifiers = 0;
    float mValue = 0;
    float mPreviousValue = 0;
    float mMaximum = 1.0f;
    float mMinimum = 0.0f;
};
