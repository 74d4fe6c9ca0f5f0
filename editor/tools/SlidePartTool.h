#pragma once
// cSlidePartTool: slides one part in the horizontal plane through it, or only up and down. The
// part stays on the parent it had at set-up while their boxes overlap and comes off when it is
// dragged clear.

#include "editor/tools/EditorPointerRay.h"
#include "editor/tools/EditorTool.h"

#include <cstdint>
#include <vector>

class IPartEditOperations;

class cSlidePartTool : public cEditorTool
{
public:
    static constexpr uint32_t kGateId = 0x6125EE88u;

    cSlidePartTool(IPartEditOperations* operations, EditorPointerRay ray);

    // The part is counted.
    void Setup(cEditorRigblock* part, float offsetX, float offsetY, float offsetZ, bool vertical);

    // Answers false.
    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    void Update(float) override {}
    cEditorRigblock* GetActivePart() override { return mpPart; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return mMoved; }
    void End() override {}

protected:
    ~cSlidePartTool() override;

private:
    IPartEditOperations* mpOperations = nullptr;
    EditorPointerRay mRay;
    cEditorRigblock* mpPart = nullptr; // counted
    cEditorRigblock* mpStartParent = nullptr;
    std::vector<cEditorRigblock*> mMoved; // counted
    float mGrabOffset[3] = {0, 0, 0};
    bool mbVertical = false;
};
