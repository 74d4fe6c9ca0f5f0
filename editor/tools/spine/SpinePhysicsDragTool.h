#pragma once
// cSpinePhysicsDragTool: a press on a vertebra itself. The pointer ray (plus the grab offset)
// goes to the spine world, which moves the spine by simulation; the tool moves nothing. Mirrored
// edits are off from the press to the release.

#include "editor/tools/EditorPointerRay.h"
#include "editor/tools/EditorTool.h"

class cEditorModel;
class cSpinePhysics;

class cSpinePhysicsDragTool : public cEditorTool
{
public:
    static constexpr uint32_t kKindId = 0x5FDE642Eu;

    cSpinePhysicsDragTool() { mbDragThreshold = true; }

    void Setup(cEditorRigblock* part, float offsetX, float offsetY, float offsetZ, cSpinePhysics* spine,
               cEditorModel* model, EditorPointerRay ray);

    void* Cast(uint32_t typeId) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    void Update(float) override {}
    cEditorRigblock* GetActivePart() override { return mpPart; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return {}; }
    void End() override {}

protected:
    ~cSpinePhysicsDragTool() override = default;

private:
    bool Ray(float x, float y, float origin[3], float direction[3]) const;

    cEditorRigblock* mpPart = nullptr; // not counted
    float mGrabOffset[3] = {0, 0, 0};
    cSpinePhysics* mpSpine = nullptr; // not counted
    cEditorModel* mpModel = nullptr;  // not counted
    EditorPointerRay mRay;
    uint8_t mbSavedMirrorEdits = 0;
};
