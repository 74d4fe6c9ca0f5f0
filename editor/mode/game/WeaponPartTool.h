#pragma once
// cWeaponPartTool: drags a weapon into the weapon socket of another part. A weapon moved off
// the part that held it leaves a default holder part there, loaded from the creature's holder
// key; elsewhere it floats in front of the creature with the snap and unsnap sounds.

#include "editor/mode/game/ILimbToolSteps.h"
#include "editor/tools/SurfaceDragTool.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class cWeaponPartTool final : public cSurfaceDragTool
{
public:
    static constexpr uint32_t kKindId = 0x58891023u;
    // The flag a weapon takes over from the part whose socket it sits in.
    static constexpr int kFlagSocketSide = 57;

    cWeaponPartTool(IPartDragSteps* dragSteps, ILimbToolSteps* steps, EditorPointerRay ray);

    // Holds the weapon, keeps the grab offset as the offset and the saved offset, remembers the
    // other part, the flag and the weapon's parent; the holder key is cleared.
    void SetUp(cEditorRigblock* part, float x, float y, float z, cEditorRigblock* other, bool flag);
    void SetHolderKey(const Zo::ResourceKey& key) { mHolderKey = key; }

    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    void End() override {}

    cEditorRigblock* GetHoverTarget() const { return mpHoverTarget; }
    const Zo::ResourceKey& GetHolderKey() const { return mHolderKey; }
    cEditorRigblock* GetHolderLeft() const { return mpHolderLeft; }

protected:
    ~cWeaponPartTool() override;

private:
    void SetHoverTarget(cEditorRigblock* target);
    // Takes the target's side, flag and socket, its scale and orientation, and hangs the weapon
    // on it.
    void SitInSocket(cEditorRigblock* weapon, cEditorRigblock* target);

    ILimbToolSteps* mpLimbSteps = nullptr;
    std::vector<cEditorRigblock*> mTouched;
    float mX = 0;
    float mY = 0;
    float mOffset[3] = {0, 0, 0};
    float mSavedOffset[3] = {0, 0, 0};
    cEditorRigblock* mpHoverTarget = nullptr; // counted
    cEditorRigblock* mpHolderLeft = nullptr;  // counted: the default holder left behind
    Zo::ResourceKey mHolderKey;
    cEditorRigblock* mpOther = nullptr;
    bool mbFlag = false;
    cEditorRigblock* mpStartParent = nullptr;
    bool mbAttachedAtStart = false;
    bool mbPlaced = false;
    EditorPointerRay mPointerRay;
};
