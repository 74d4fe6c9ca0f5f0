/*
 * Drags a weapon part with the mouse, seating it on a socket target or letting it float. A press
 * prepares the touched parts and places the weapon on the support plane, each move searches for a
 * socket along the offset pointer ray, and the release ends the edit. The offset carries over
 * between moves: seating replaces it with the change the search reports, and floating may restore
 * the one saved in SetUp.
 */
#include "editor/mode/game/WeaponPartTool.h"

#include "editor/mode/game/LimbEndTool.h"

#include "editor/model/placement/ModelPartOperations.h"
#include "editor/parts/EditorRigblock.h"

#include <utility>

cWeaponPartTool::cWeaponPartTool(IPartDragSteps* dragSteps, ILimbToolSteps* steps, EditorPointerRay ray)
    : cSurfaceDragTool(dragSteps, ray), mpLimbSteps(steps), mPointerRay(std::move(ray))
{
}

cWeaponPartTool::~cWeaponPartTool()
{
    // The tool owns one reference to each touched part, to the hover target and to the holder part
    // left behind; all are given back here.
    for (cEditorRigblock* part : mTouched)
        part->Release();
    SetHoverTarget(nullptr);
    if (mpHolderLeft)
        mpHolderLeft->Release();
}

void cWeaponPartTool::SetUp(cEditorRigblock* part, float x, float y, float z, cEditorRigblock* other, bool flag)
{
    cSurfaceDragTool::SetUp(part, x, y, z);
    mOffset[0] = mSavedOffset[0] = x;
    mOffset[1] = mSavedOffset[1] = y;
    mOffset[2] = mSavedOffset[2] = z;
    mpOther = other;
    mbFlag = flag;
    // While the key's instance is 0, OnMouseMove passes no key to the socket search and loads no
    // holder part.
    mHolderKey = Zo::ResourceKey();
    mpStartParent = part ? part->GetParent() : nullptr;
}

void cWeaponPartTool::SetHoverTarget(cEditorRigblock* target)
{
    // The new reference is taken before the old one is dropped; otherwise setting the same target
    // again could free it in between.
    if (target)
        target->AddRef();
    if (mpHoverTarget)
        mpHoverTarget->Release();
    mpHoverTarget = target;
}

void cWeaponPartTool::SitInSocket(cEditorRigblock* weapon, cEditorRigblock* target)
{
    weapon->SetFlag(kFlagSocketSide, false);
    weapon->SetSide(target->GetSide());
    weapon->SetFlag(kFlagSocketSide, target->HasFlag(kFlagSocketSide));
    // The snap gives the centre-line flag, the link and its effect; the weapon's place, turn
    // and parent are the target's here alone, and it hangs on the target itself.
    mpLimbSteps->SnapToSocket(weapon, target);
    weapon->SetScale(target->mScale, false, false);
    const float position[3] = {target->mPosition[0], target->mPosition[1], target->mPosition[2]};
    // Both calls pass the same position but carry different orientations: the base one first, then
    // the user's.
    weapon->MoveTo(position, target->mBaseOrientation, false);
    weapon->MoveTo(position, target->mUserOrientation, true);
    // SetSide gives the twin the other side.
    weapon->SetSide(cEditorRigblock::SideOf(target->mPosition[0]));
    // Moves repeat while the weapon hovers over one socket, so nothing is done when it already
    // hangs on the target. Otherwise it leaves the old parent before it joins the new one.
    if (cEditorRigblock* parent = weapon->GetParent(); parent != target)
    {
        if (parent)
            parent->RemoveChild(weapon);
        target->AddChildMirrored(weapon);
    }
}

bool cWeaponPartTool::OnMouseDown(int32_t, float x, float y, uint32_t)
{
    cEditorRigblock* part = GetActivePart();
    if (!part || !mpLimbSteps)
        return true;
    cLimbEndTool::PressParts(*mpLimbSteps, part, mTouched);
    // Remembered for the whole drag: floating moves restore the saved offset only for a weapon
    // that began attached.
    mbAttachedAtStart = part->TestFlag(kFlagOnEnd);
    SetHoverTarget(nullptr);
    float origin[3], direction[3];
    const bool ray = cLimbEndTool::OffsetRay(mPointerRay, x, y, mOffset, origin, direction);
    mpLimbSteps->PlaceOnSupportPlane(part, mTouched, ray ? origin : nullptr, ray ? direction : nullptr);
    mX = x;
    mY = y;
    // A score of exactly -1 still counts as placed. The flag is handed to FloatWithSounds on later
    // moves.
    mbPlaced = mpLimbSteps->EvaluatePlacement(part) >= -1.0f;
    return true;
}

bool cWeaponPartTool::OnMouseMove(float x, float y, uint32_t)
{
    mX = x;
    mY = y;
    cEditorRigblock* weapon = GetActivePart();
    if (!weapon || !mpLimbSteps)
        return true;
    float origin[3], direction[3];
    // Without a ray only the pointer position is updated; the weapon, the offset and the changed
    // flag stay as they are.
    if (!cLimbEndTool::OffsetRay(mPointerRay, x, y, mOffset, origin, direction))
        return true;

    float change[3] = {0, 0, 0};
    cEditorRigblock* target = mpLimbSteps->FindSocketTarget(weapon, origin, direction,
                                                            mHolderKey.mInstance ? &mHolderKey : nullptr, change);
    // A search that returns the weapon itself counts as finding no socket.
    if (target && target != weapon)
    {
        SetHoverTarget(target);
        SitInSocket(weapon, target);
        for (int i = 0; i < 3; ++i)
            mOffset[i] = change[i];
    }
    else
    {
        // The move that leaves a socket only drops the hover target. A holder part is considered
        // on a move that starts without one, and not again once one has been loaded.
        if (mpHoverTarget)
            SetHoverTarget(nullptr);
        else if (cEditorRigblock* parent = weapon->GetParent())
        {
            // The part that held the weapon gets its default holder part back.
            if (mHolderKey.mInstance && !mpHolderLeft)
                mpHolderLeft = mpLimbSteps->LoadHolderPart(mHolderKey, weapon, parent);
        }
        if (mbAttachedAtStart)
            for (int i = 0; i < 3; ++i)
                mOffset[i] = mSavedOffset[i];
        // Comes after the holder step, which needs the weapon's parent.
        mpLimbSteps->Detach(weapon);
        cLimbEndTool::FloatWithSounds(*mpLimbSteps, weapon, origin, direction, mbPlaced);
    }
    mbChanged = true;
    return true;
}

bool cWeaponPartTool::OnMouseUp(int32_t, float, float, uint32_t)
{
    // Done even when no weapon is active, so the hover reference does not outlast the drag.
    SetHoverTarget(nullptr);
    if (cEditorRigblock* weapon = GetActivePart(); weapon && mpLimbSteps)
        mpLimbSteps->EndPartEdit(weapon);
    return true;
}
