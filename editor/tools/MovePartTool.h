#pragma once
// cMovePartTool: a press on a part itself drags the part with everything attached to it over
// the creature. Over another part it is re-attached there at the hit point; over nothing it
// floats where it is, fitted onto the symmetry plane when it lies close to it, with a sound at
// each change between snapped and unsnapped. The part glides towards its target each frame.

#include "editor/tools/EditorPointerRay.h"
#include "editor/tools/EditorTool.h"

#include <cstdint>
#include <vector>

class IPartEditOperations;

class cMovePartTool : public cEditorTool
{
public:
    static constexpr uint32_t kKindId = 0x67B68E4Du;

    cMovePartTool(IPartEditOperations* operations, EditorPointerRay ray);

    // The part is counted; the set-up flag makes a release without a move still post its event.
    void Setup(cEditorRigblock* part, float offsetX, float offsetY, float offsetZ, bool setupFlag);

    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    void Update(float elapsedMs) override;
    cEditorRigblock* GetActivePart() override { return mpPart; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return mTouched; }
    void End() override {}

    const float* GetTargetPosition() const { return mTarget; }
    const float* GetGrabOffset() const { return mGrabOffset; }
    bool IsSnapped() const { return mbSnapped; }

protected:
    ~cMovePartTool() override;

private:
    // Moves the part the share t of the way to its target (all of it from 1), the parts it
    // carries along, and places them.
    void GlideTowardsTarget(float t);
    void ReleaseTouched();

    IPartEditOperations* mpOperations = nullptr;
    EditorPointerRay mRay;
    cEditorRigblock* mpPressParent = nullptr;
    cEditorRigblock* mpCurrentParent = nullptr;
    cEditorRigblock* mpPart = nullptr;       // counted
    std::vector<cEditorRigblock*> mTouched;  // counted
    float mGrabOffset[3] = {0, 0, 0};
    float mStart[3] = {0, 0, 0};
    float mLastX = 0;
    float mLastY = 0;
    uint32_t mModifiers = 0;
    float mTarget[3] = {0, 0, 0};
    cEditorRigblock* mpShadedParent = nullptr;
    uint32_t mSavedParentMode = 0;
    bool mbSetupFlag = false;
    bool mbSnapped = false;
};

// The parts attached below the part, depth first in child order (the part itself not included).
void CollectAttachedParts(cEditorRigblock* part, std::vector<cEditorRigblock*>& out);
// The ids of the interface sounds of the symmetry snap.
uint32_t SymmetrySnapSoundId();
uint32_t SymmetryUnsnapSoundId();
