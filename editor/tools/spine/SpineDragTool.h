#pragma once
// cSpineDragTool: runs while the player drags one of the spine's end handles. The simulation
// is active and drags the chain; pulling the handle far enough outwards adds a vertebra at that
// end, pushing it inwards removes one (at most one a frame, 30 a second), and after every change
// the limbs are moved along with the outline. The manipulation sound reports the count.

#include "editor/tools/EditorTool.h"
#include "editor/tools/spine/SpinePhysicsDragTool.h"

#include <cstdint>
#include <map>
#include <vector>

class cPartBudget;
class cSpinePhysics;
class ISpineLimbChain;
class ISpineSkinEffect;
class ISpineSkinSet;

class cSpineDragTool : public cEditorTool
{
public:
    static constexpr uint32_t kKindId = 0xBB46D99Au;
    static constexpr uint32_t kBlockedSound = 0xC355901Au;
    static constexpr uint32_t kEditorEvent = 0x503B1435u;
    static constexpr uint32_t kLimbEffectProperty = 0xA76DB9A6u;
    static constexpr int32_t kMinVertebrae = 2;
    static constexpr int32_t kMaxVertebrae = 20;

    cSpineDragTool();

    void Setup(cEditorRigblock* endPart, float offsetX, float offsetY, float offsetZ, cSpinePhysics* spine,
               ISpineSkinSet* skins, const cPartBudget* budget, EditorPointerRay ray);

    void* Cast(uint32_t typeId) override;
    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    void Update(float elapsedMs) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    void End() override;
    cEditorRigblock* GetActivePart() override { return mpEndPart; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return {}; }

    bool IsDragPointValid() const { return mbDragPointValid != 0; }
    const float* GetDragPoint() const { return mDragPoint; }
    float GetBlockedTimer() const { return mBlockedTimer; }

protected:
    ~cSpineDragTool() override;

private:
    void ComputeDragPoint(float x, float y);
    void Step();
    bool Blocked();
    void FillLimbEffects();
    void SetVertebraState(cEditorRigblock* part, bool on);
    void ResnapChildren();
    bool Relayout();
    // Logs the end's new count, then the sound and the repeat as for every change.
    void ReportCount(bool atHead, bool grew);
    void ClearLimbEffects();

    cEditorRigblock* mpEndPart = nullptr; // not counted
    float mGrabOffset[3] = {0, 0, 0};
    std::vector<ISpineLimbChain*> mLimbChains; // owned
    cSpinePhysics* mpSpine = nullptr;          // not counted
    ISpineSkinSet* mpSkins = nullptr;          // not counted: the mode outlives the tool
    const cPartBudget* mpBudget = nullptr;
    EditorPointerRay mRay;
    uint8_t mbOutlineBuilt = 0;
    float mHeadParameter = 0;
    float mTailParameter = 0;
    std::map<cEditorRigblock*, ISpineSkinEffect*> mLimbEffects; // one reference each
    uint8_t mbOutlineReady = 0;
    float mBlockedTimer = 0;
    float mRepeatTimer = 0;
    uint8_t mbDragPointValid = 0;
    float mDragPoint[3] = {0, 0, 0};
    float mRepeatInterval = 1.0f / 30.0f;
};
