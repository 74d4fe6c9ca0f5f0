#pragma once
// cFreeMovePartTool: carries a part (or every root part of the model) through a camera-facing
// vertical plane. Near the symmetry plane the part snaps onto it, farther away it keeps its
// depth along the view; it stays within 1.5 model sizes of the origin and above the floor.

#include "editor/tools/EditorPointerRay.h"
#include "editor/tools/EditorTool.h"

#include <cstdint>
#include <vector>

class IPartEditOperations;

class cFreeMovePartTool : public cEditorTool
{
public:
    static constexpr uint32_t kGateId = 0xF48AB41Cu;
    static constexpr uint32_t kFollowEffect = 0x16D0DAEDu;

    cFreeMovePartTool(IPartEditOperations* operations, EditorPointerRay ray);

    // The part is counted.
    void Setup(cEditorRigblock* part, float offsetX, float offsetY, float offsetZ, bool moveAll, bool attachEvent);

    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    void Update(float) override {}
    cEditorRigblock* GetActivePart() override { return mpPart; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return mMoved; }
    void End() override {}

    // The normal of the vertical plane facing a camera at the origin point (see the class note);
    // e receives |h.x| of the horizontal direction h towards the world origin.
    static void CameraFacingNormal(const float origin[3], float normal[3], float* e = nullptr);

protected:
    ~cFreeMovePartTool() override;

private:
    void ReleaseMoved();
    void AddMoved(cEditorRigblock* part);
    void SetMirrorEdits(uint8_t value);

    IPartEditOperations* mpOperations = nullptr;
    EditorPointerRay mRay;
    cEditorRigblock* mpPart = nullptr; // counted
    cEditorRigblock* mpStartParent = nullptr;
    std::vector<cEditorRigblock*> mMoved; // counted
    float mGrabOffset[3] = {0, 0, 0};
    bool mbAttachEvent = false;
    bool mbMoveAll = false;
    uint8_t mSavedMirrorEdits = 0;
};
