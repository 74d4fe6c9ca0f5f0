#pragma once
// cAimPartTool: turns a part about its own position so that it points at the pointer; a part
// on the symmetry plane of a mirroring model turns only within that plane. The release keeps the
// new transforms of the part and what hangs on it; it posts no editor event.

#include "editor/tools/EditorPointerRay.h"
#include "editor/tools/EditorTool.h"

#include <cstdint>
#include <vector>

class IPartEditOperations;

class cAimPartTool : public cEditorTool
{
public:
    static constexpr uint32_t kKindId = 0xE931544Du;
    // A pointer this near straight up (the cosine) points the part exactly up.
    static constexpr float kUpSnapCosine = 0.97f;

    cAimPartTool(IPartEditOperations* operations, EditorPointerRay ray);

    // The part that turns (counted): the aim handle's part's parent.
    void Setup(cEditorRigblock* part, float x, float y, float z);

    bool OnMouseDown(int32_t, float, float, uint32_t) override { return true; }
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    void Update(float) override {}
    cEditorRigblock* GetActivePart() override { return mpPart; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return mTouched; }
    void End() override {}

protected:
    ~cAimPartTool() override;

private:
    void Aim(const float v[3], const float up[3]);

    IPartEditOperations* mpOperations = nullptr;
    EditorPointerRay mRay;
    cEditorRigblock* mpPart = nullptr; // counted
    float mSetupOffset[3] = {0, 0, 0};
    std::vector<cEditorRigblock*> mTouched; // counted
};
