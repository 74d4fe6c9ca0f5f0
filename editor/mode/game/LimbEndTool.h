#pragma once
// cLimbEndTool: drags a grasper or a foot (a part with flag bit 44 or 45) over the creature. A
// part that is not attached may take the place of another limb end: the parts with the limb
// markers' socket and one of the tool's flag bits are its candidates (restricted: only parts of
// its own kind; otherwise graspers, feet and parts with bit 20). Under the pointer it takes the
// place of the limb end it is over, which comes back when the pointer leaves; elsewhere it
// floats in front of the creature, with a sound as it snaps into and out of a valid place.

#include "editor/mode/game/ILimbToolSteps.h"
#include "editor/tools/SurfaceDragTool.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class cLimbEndTool final : public cSurfaceDragTool
{
public:
    static constexpr uint32_t kKindId = 0xFAB2A3D8u;
    // The socket and the grasper and foot flags are the part operations' (cEditorToolOperations).
    static constexpr int kFlagLimbEnd = 20;
    static const int kAllLimbEnds[3];
    static const int kGraspers[1];
    static const int kFeet[1];
    // The slot bits a limb end may take the place of: its own kind's when restricted, every
    // limb end's otherwise; false (none) for a part that is neither grasper nor foot.
    static bool SlotBits(const cEditorRigblock* part, bool restricted, const int*& bits, size_t& count);

    // dragSteps serve the base tool's release; neither is owned.
    cLimbEndTool(IPartDragSteps* dragSteps, ILimbToolSteps* steps, EditorPointerRay ray);

    // The base's set-up; the changed-parent flag, the slot key and restricted are cleared.
    void SetUp(cEditorRigblock* part, float x, float y, float z);
    void SetRestricted(bool restricted) { mbRestricted = restricted; }
    void SetSlotKey(const Zo::ResourceKey& key) { mSlotKey = key; }

    void* Cast(uint32_t typeId) override;
    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    std::vector<cEditorRigblock*> GetTouchedParts() override { return mTouched; }

    // The press of a limb tool: the part's descendants become its touched parts (counted, the
    // former ones let go), their transforms are kept and, while the model does not mirror edits,
    // the twins are prepared.
    static void PressParts(ILimbToolSteps& steps, cEditorRigblock* part, std::vector<cEditorRigblock*>& touched);
    // The pointer ray of the screen point with its origin moved by the offset; false without one.
    static bool OffsetRay(const EditorPointerRay& ray, float x, float y, const float offset[3], float origin[3],
                          float direction[3]);
    // Floats the part in front of the camera along the ray made level, with the snap sound on a
    // change to a valid place and the unsnap sound on a change back.
    static void FloatWithSounds(ILimbToolSteps& steps, cEditorRigblock* part, const float rayOrigin[3],
                                const float rayDirection[3], bool& placed);

    const std::vector<cEditorRigblock*>& GetCandidates() const { return mCandidates; }
    bool IsChangedParent() const { return mbChangedParent; }
    bool IsRestricted() const { return mbRestricted; }
    const Zo::ResourceKey& GetSlotKey() const { return mSlotKey; }
    bool IsSnappedToPlace() const { return mbPlaced; }
    cEditorRigblock* GetReplacedPart() const { return mpReplaced; }

protected:
    ~cLimbEndTool() override;

private:
    void CollectCandidates();

    ILimbToolSteps* mpLimbSteps = nullptr;
    std::vector<cEditorRigblock*> mTouched;
    std::vector<cEditorRigblock*> mCandidates;
    float mX = 0;
    float mY = 0;
    float mGrabOffset[3] = {0, 0, 0};
    float mStartGrabOffset[3] = {0, 0, 0};
    bool mbChangedParent = false;
    bool mbPlaced = false;
    bool mbRestricted = false;
    bool mbAttachedAtStart = false;
    Zo::ResourceKey mSlotKey;
    cEditorRigblock* mpStartParent = nullptr;
    cEditorRigblock* mpReplaced = nullptr; // counted: the limb end whose place the part took
    EditorPointerRay mPointerRay;
};
