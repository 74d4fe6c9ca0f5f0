#pragma once
// cMoveCreatureTool: a press on the skin where no part is picked drags the whole body. Every
// part of the flagged chain (the spine and what hangs on it, limbs excepted) moves by the same
// offset in the symmetry plane, the limbs follow through their chains, and the body stays inside
// the model's bounds: the spine between the front and back limits and below the upper bound,
// its lowest point not below the floor. The spine's simulation is off during the drag.

#include "editor/parts/PartBox.h"
#include "editor/tools/EditorTool.h"
#include "editor/tools/spine/SpinePhysicsDragTool.h"

#include <cstdint>
#include <map>
#include <vector>

class cEditorModel;
class cSpinePhysics;
class ISpineLimbChain;

class cMoveCreatureTool : public cEditorTool
{
public:
    static constexpr uint32_t kKindId = 0x9ED74A02u;

    cMoveCreatureTool() = default;

    // The model and the spine world are counted.
    void Setup(cEditorModel* model, cSpinePhysics* spine, EditorPointerRay ray);

    void* Cast(uint32_t typeId) override;
    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    void Update(float) override {}
    cEditorRigblock* GetActivePart() override { return nullptr; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return {}; }
    void End() override;

    // The grab point in the drag plane for a screen point (x always 0).
    void DragPlanePoint(float x, float y, float out[3]) const;
    // The boxes of the moved parts at the offset: all of them, and the vertebrae's.
    void ComputeMovedBounds(const float offset[3], PartBox& all, PartBox& spine,
                            std::vector<cEditorRigblock*>* parts) const;

    const PartBox& GetBounds() const { return mBounds; }

protected:
    ~cMoveCreatureTool() override;

private:
    cEditorModel* mpModel = nullptr;  // counted
    cSpinePhysics* mpSpine = nullptr; // counted
    std::vector<ISpineLimbChain*> mLimbChains;
    uint8_t mbSavedMirrorEdits = 0;
    float mPressPoint[3] = {0, 0, 0};
    std::map<cEditorRigblock*, std::vector<float>> mStartPositions;
    PartBox mBounds;
    EditorPointerRay mRay;
};
