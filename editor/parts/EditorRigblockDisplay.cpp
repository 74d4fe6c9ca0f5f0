// The part's display state: display codes on its instances and size handle, the hover copy of
// its model, hiding and showing, the handles' reveal, flash and hide, draw modes and the stop of
// its preview.

#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/PaintMaterials.h"
#include "editor/model/handles/EditorAxisHandle.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/model/handles/EditorDirectionHandle.h"
#include "editor/model/placement/HandleOcclusion.h"
#include "editor/model/placement/PartEvents.h"

#include "app/kernel/PropertyList.h"
#include "effects/IEffectsWorld.h"
#include "graphics/world/IEditorModelWorld.h"

namespace {

constexpr int32_t kHoverMode = 6;
constexpr uint32_t kHoverLayer = 0x023008D4u;
// SetDrawMode sets this bit along with the mode, and RestoreDrawMode clears it to end the
// override.
constexpr uint32_t kDrawOverrideBit = 0x100;
constexpr uint32_t kSoundHandlesFlashed = 0xA95D8242u;
constexpr uint32_t kSoundHandlesRevealed = 0xD0A55625u;
// The same property id that SetScale tests as a literal before it updates the attachment bounds.
constexpr uint32_t kPropertyBoxWithAttachments = 0x00F9EFC0u;

cEditorPartHandle* AsHandle(IRigblockHandle* handle)
{
    return handle ? static_cast<cEditorPartHandle*>(handle->Cast(cEditorPartHandle::kTypeId)) : nullptr;
}

// Accepts null, so callers can pass the offset or model instance without checking that it exists.
void Highlight(EditorInstance* instance, uint8_t code)
{
    if (!instance)
        return;
    instance->mFlags |= EditorInstance::kFlagHighlight;
    instance->mDisplayCode = code;
}

} // namespace

// Reapplies the codes only when selection, hover or mode differs from what was last applied, or
// when forced. SetHovered and SetSelected save the old state in the mApplied fields before
// changing it, which is how this call notices the change. The mode is stored even if nothing is
// reapplied.
bool cEditorRigblock::ApplyDisplayState(uint32_t mode, bool force)
{
    mDisplayMode = mode;
    if (!force && mAppliedSelected == mbSelected && mAppliedHovered == mbHovered && mAppliedDisplayMode == mode)
        return false;
    mAppliedSelected = mbSelected;
    mAppliedHovered = mbHovered;
    mAppliedDisplayMode = mode;
    cEditorPartHandle* size = AsHandle(mpSizeHandle);
    auto apply = [&](uint8_t code, bool offset) {
        if (size)
            size->SetHighlight(true, code);
        if (offset)
            Highlight(mpOffsetInstance, code);
        Highlight(mpModelInstance, code);
    };
    switch (mode)
    {
    case 0:
        // The combined case must be tested first, or the plain hover branch would catch it. It
        // leaves the offset instance with the code it already has.
        if (mbHovered && mbSelected)
            apply(kCodeHoveredSelected, false);
        else if (mbHovered)
            apply(kCodeHovered, true);
        else if (mbSelected)
            apply(kCodeSelected, true);
        else
        {
            // The size handle and offset instance lose their highlight, while the model instance
            // keeps the flag and takes the neutral code.
            if (size)
                size->SetHighlight(false, kCodeNeither);
            if (mpOffsetInstance)
                mpOffsetInstance->mFlags &= ~EditorInstance::kFlagHighlight;
            Highlight(mpModelInstance, kCodeNeither);
        }
        break;
    case 1: apply(kCodeMode1, true); break;
    case 2: apply(kCodeMode2, true); break;
    case 4: apply(kCodeMode4, true); break;
    case 5: apply(kCodeMode5, true); break;
    // Other modes, 3 among them, write no codes but still count as applied. In mode 3 SetSelected
    // shows the selection with a hover copy instead.
    default: break;
    }
    return true;
}

// Returns true only if the hover state changed. A part with the hidden flag ignores the call in
// both directions, so it also keeps a hover state it already had.
bool cEditorRigblock::SetHovered(bool hovered, bool hideAll)
{
    if (HasFlag(kFlagHidden) || hovered == (mbHovered != 0))
        return false;
    // Saves the state from before the change, so that the next ApplyDisplayState sees a difference
    // and does not return early.
    mAppliedSelected = mbSelected;
    mAppliedHovered = mbHovered;
    mAppliedDisplayMode = mDisplayMode;
    if (!hovered)
    {
        HideHandles(nullptr, hideAll);
        RemoveHoverInstance();
    }
    else
    {
        // The model gets the hover code at once, without waiting for the next ApplyDisplayState.
        Highlight(mpModelInstance, kCodeHovered);
        MakeHoverInstance(1, 1, 1);
        RevealHandles();
    }
    mbHovered = hovered ? 1 : 0;
    return true;
}

bool cEditorRigblock::SetSelected(bool selected)
{
    if (selected == (mbSelected != 0))
        return false;
    mAppliedSelected = mbSelected;
    mAppliedHovered = mbHovered;
    mAppliedDisplayMode = mDisplayMode;
    mbSelected = selected ? 1 : 0;
    // In this mode selection is shown by a copy coloured 1, 1, 0, while hovering uses 1, 1, 1.
    // Both share mpHoverInstance, so the later one replaces the earlier.
    if (mDisplayMode == 3)
    {
        if (selected)
            MakeHoverInstance(1, 1, 0);
        else
            RemoveHoverInstance();
    }
    return true;
}

// Builds a second instance of the part's model in the given colour. It returns false if copies are
// turned off, there is no world, or the instance can't be created.
bool cEditorRigblock::MakeHoverInstance(float r, float g, float b)
{
    if (mbNoHoverInstance)
        return false;
    // The previous copy goes first, so the part never holds more than one and no instance is left
    // behind in the world.
    RemoveHoverInstance();
    if (!mpModelWorld)
        return false;
    mpHoverInstance = mpModelWorld->CreateInstance(mBlockInstanceId, mBlockGroupId, kHoverMode);
    if (!mpHoverInstance)
        return false;
    mpHoverInstance->mColor[0] = r;
    mpHoverInstance->mColor[1] = g;
    mpHoverInstance->mColor[2] = b;
    const int32_t bit = mpModelWorld->GetTagBit(kHoverLayer);
    // The mask has 64 bits, and shifting by a negative number or by 64 and more is undefined, so
    // such a tag bit is skipped.
    if (bit >= 0 && bit < 64)
        mpHoverInstance->mLayerMask |= uint64_t(1) << bit;
    UpdateHoverInstance();
    return true;
}

// Brings the copy in line with the model: transform first, then the channel presets, and the
// handle weights last, so that a handle has the final say on its channel.
void cEditorRigblock::UpdateHoverInstance()
{
    if (!mpHoverInstance || !mpModelWorld)
        return;
    if (mpModelInstance)
        mpHoverInstance->mTransform.Copy(mpModelInstance->mTransform);
    mpModelWorld->RefreshInstance(mpHoverInstance);
    ApplyChannelPresets(mpHoverInstance, mpModelWorld, mBlockInstanceId, mBlockGroupId, false);
    // The hover copy takes each handle's weight on its channel.
    const int32_t channels = mpModelWorld->GetChannelCount(mpHoverInstance);
    for (int32_t i = 0; i < GetDeformHandleCount(); ++i)
    {
        const cEditorDeformHandle* handle = GetDeformHandle(i);
        if (!handle)
            continue;
        // Channels are looked up by id on the copy itself, so its index order need not match the
        // model's. The search ends at the first match.
        for (int32_t c = 0; c < channels; ++c)
            if (mpModelWorld->GetChannelId(mpHoverInstance, c) == handle->mSpec.mChannelId)
            {
                float low = 0, high = 1;
                mpModelWorld->GetChannelRange(mpHoverInstance, c, low, high);
                mpModelWorld->SetChannelValue(mpHoverInstance, c, low + (high - low) * handle->mWeight, 0.0f);
                break;
            }
    }
}

void cEditorRigblock::RemoveHoverInstance()
{
    // Also while a preview hides the hover copy: its end must not bring it back.
    mPreviewAnim.mbHoverShown = 0;
    if (!mpHoverInstance)
        return;
    // The copy is taken out of the world, with the mode it was created in, before it is freed.
    if (mpModelWorld)
        mpModelWorld->RemoveInstance(mpHoverInstance, kHoverMode);
    FreeInstance(mpHoverInstance, false);
}

// Clears the visible flags and puts the size handle away. A part that is already hidden skips this
// but still passes the call on to its children and twin.
void cEditorRigblock::Hide(bool withTwin, bool withChildren)
{
    if (!mpModelInstance)
        return;
    if (mbShown)
    {
        SetFlag(kFlagChanged, true);
        mpModelInstance->mFlags &= ~EditorInstance::kFlagVisible;
        if (cEditorPartHandle* size = AsHandle(mpSizeHandle))
            size->SetState(cEditorPartHandle::kStateHidden, false);
        // With flag 5 set, the offset instance keeps its visibility in both Hide and Show.
        if (!HasFlag(5) && mpOffsetInstance)
            mpOffsetInstance->mFlags &= ~EditorInstance::kFlagVisible;
        mbShown = 0;
    }
    const bool inBody = IsInBody(this);
    // The loop runs over a copy, so it does not depend on mChildren staying unchanged during the
    // calls.
    const tEditorVector<cEditorRigblock*> children = mChildren;
    for (cEditorRigblock* child : children)
    {
        // Such a child is hidden together with its own children even when withChildren is false.
        if (!inBody && child->TestFlags57Or58())
            child->Hide(withTwin, true);
        else if (withChildren)
            child->Hide(withTwin, withChildren);
    }
    // Both arguments are false so that the twin does not call back here. Its children are not
    // reached from this call; each child handles its own twin in the loop above.
    if (withTwin && mpTwin)
        mpTwin->Hide(false, false);
}

void cEditorRigblock::Show(bool withTwin, bool withChildren)
{
    if (!mpModelInstance)
        return;
    if (!mbShown)
    {
        SetFlag(kFlagChanged, true);
        // A segment with its own skin counts as shown, but its model instance is not made visible.
        if (!(HasFlag(kFlagOwnSkin) && HasFlag(kFlagSegment)))
            mpModelInstance->mFlags |= EditorInstance::kFlagVisible;
        if (!HasFlag(5) && mpOffsetInstance)
            mpOffsetInstance->mFlags |= EditorInstance::kFlagVisible;
        mbShown = 1;
    }
    const bool inBody = IsInBody(this);
    const tEditorVector<cEditorRigblock*> children = mChildren;
    for (cEditorRigblock* child : children)
    {
        if (inBody && child->TestFlags57Or58())
            child->Show(withTwin, true);
        else if (withChildren)
            child->Show(withTwin, withChildren);
    }
    if (withTwin && mpTwin)
        mpTwin->Show(false, false);
}

namespace {

// The model's two part-effect switches (false without a model).
void PartEffects(const cEditorModel* model, bool& a, bool& b)
{
    // Both switches read as off without a model, so the handles that depend on them are left out.
    a = model && model->GetPartEffectsA();
    b = model && model->GetPartEffectsB();
}

} // namespace

// Flashes the handles that may be seen at the moment. Flag 25 excludes the axis and direction
// handles, flag 24 the deform handles, and without a UI animator nothing happens.
void cEditorRigblock::FlashHandles()
{
    if (!GetEditorUIAnimator())
        return;
    bool a, b;
    PartEffects(mpModel, a, b);
    bool flashed = false;
    if (!HasFlag(25))
    {
        for (int i = 0; i < 3; ++i)
            if (auto* axis = static_cast<cEditorAxisHandle*>(
                    mHandles[i] ? mHandles[i]->Cast(cEditorPartHandle::kAxisHandleTypeId) : nullptr))
                if (!axis->mbVisibleByProperty || a)
                {
                    axis->Flash();
                    flashed = true;
                }
        if (cEditorPartHandle* direction = AsHandle(mHandles[3]))
        {
            direction->Flash();
            flashed = true;
        }
    }
    if (!HasFlag(24))
        for (int32_t i = 0; i < static_cast<int32_t>(mDeformHandles.size()); ++i)
        {
            cEditorDeformHandle* handle = GetDeformHandle(i);
            // A segment's size handle needs the second switch. A handle with mbShown set needs the
            // first, so it is passed over while that switch is off.
            if (!handle || (i == mSizeHandleIndex && HasFlag(kFlagSegment) && !b) || (handle->mbShown && !a))
                continue;
            handle->Flash();
            flashed = true;
        }
    // One sound is posted for the whole pass, and none if no handle qualified.
    if (flashed)
        PostEditorAudioEvent(kSoundHandlesFlashed);
}

// Uses the same exclusion flags as FlashHandles, but puts the handles into the flashed state
// through SetState and does not call Flash.
void cEditorRigblock::RevealHandles()
{
    if (!GetEditorUIAnimator())
        return;
    bool a, b;
    PartEffects(mpModel, a, b);
    // With the first switch off, the optional handles are hidden here and the loops below skip
    // them, so they do not stay visible from an earlier reveal.
    if (!a)
        HideOptionalHandles();
    bool revealed = false;
    if (!HasFlag(25))
    {
        for (int i = 0; i < 3; ++i)
            if (auto* axis = static_cast<cEditorAxisHandle*>(
                    mHandles[i] ? mHandles[i]->Cast(cEditorPartHandle::kAxisHandleTypeId) : nullptr))
                if (!axis->mbVisibleByProperty || a)
                {
                    axis->SetState(cEditorPartHandle::kStateFlashed, true);
                    revealed = true;
                }
        // The direction handle is optional when mbPivotFlag is set, and is then revealed only with
        // the first switch on.
        if (auto* direction = static_cast<cEditorDirectionHandle*>(
                mHandles[3] ? mHandles[3]->Cast(cEditorPartHandle::kDirectionHandleTypeId) : nullptr))
            if (!direction->mbPivotFlag || a)
            {
                direction->SetState(cEditorPartHandle::kStateFlashed, true);
                revealed = true;
            }
    }
    if (!HasFlag(24))
        for (int32_t i = 0; i < static_cast<int32_t>(mDeformHandles.size()); ++i)
        {
            cEditorDeformHandle* handle = GetDeformHandle(i);
            if (!handle || (i == mSizeHandleIndex && HasFlag(kFlagSegment) && !b) || (handle->mbShown && !a))
                continue;
            handle->SetState(cEditorPartHandle::kStateFlashed, true);
            revealed = true;
        }
    if (revealed)
        PostEditorAudioEvent(kSoundHandlesRevealed);
}

// Picks handles by the same three marks that RevealHandles tests, so a change to one must be made
// in the other. Flags 24 and 25 are not consulted here.
void cEditorRigblock::HideOptionalHandles()
{
    for (int i = 0; i < 3; ++i)
        if (auto* axis = static_cast<cEditorAxisHandle*>(
                mHandles[i] ? mHandles[i]->Cast(cEditorPartHandle::kAxisHandleTypeId) : nullptr))
            if (axis->mbVisibleByProperty)
                axis->SetState(cEditorPartHandle::kStateHidden, true);
    if (auto* direction = static_cast<cEditorDirectionHandle*>(
            mHandles[3] ? mHandles[3]->Cast(cEditorPartHandle::kDirectionHandleTypeId) : nullptr))
        if (direction->mbPivotFlag)
            direction->SetState(cEditorPartHandle::kStateHidden, true);
    for (int32_t i = 0; i < static_cast<int32_t>(mDeformHandles.size()); ++i)
        if (cEditorDeformHandle* handle = GetDeformHandle(i); handle && handle->mbShown)
            handle->SetState(cEditorPartHandle::kStateHidden, true);
}

// Hides all the handles that the flags allow, apart from the one passed in. Null means no
// exception, as when the hover ends.
void cEditorRigblock::HideHandles(const IRigblockHandle* except, bool hideAll)
{
    if (!HasFlag(25))
        for (int i = 0; i < 4; ++i)
            if (mHandles[i] != except)
                if (cEditorPartHandle* handle = AsHandle(mHandles[i]))
                    handle->SetState(cEditorPartHandle::kStateHidden, true);
    // The extra null test matters: without it a missing exception and a missing size handle would
    // compare equal and pass as a match.
    if (hideAll && InFlag8Or11Chain(this))
        ResetSizeHandlesFromTop(this, except && except == mpSizeHandle);
    if (!HasFlag(24))
        for (IRigblockHandle* held : mDeformHandles)
            if (held != except)
                if (cEditorPartHandle* handle = AsHandle(held))
                    handle->SetState(cEditorPartHandle::kStateHidden, true);
}

void cEditorRigblock::ScaleHandles()
{
    if (!mpModel)
        return;
    const float width = mpModel->GetBoundsWidth();
    // Half the model's width is the base size, or 1 when the width is zero. Width 6 gives 3 for
    // deform handles, about 0.5 for the direction handle and 1.5 for the axis handles.
    const float s = width != 0.0f ? width / 2.0f : 1.0f;
    for (IRigblockHandle* held : mDeformHandles)
        if (cEditorPartHandle* handle = AsHandle(held))
            handle->SetScale(s);
    if (cEditorPartHandle* direction = AsHandle(mHandles[3]))
        direction->SetScale(s * 0.16666f);
    for (int i = 0; i < 3; ++i)
        if (cEditorPartHandle* axis = AsHandle(mHandles[i]))
            axis->SetScale(s * 0.5f);
}

void cEditorRigblock::SetDrawMode(uint8_t mode)
{
    if (!mpModelInstance)
        return;
    // Mode 2 needs the attachment property; a part without it, or without a property list, gets
    // mode 4 instead.
    if (mode == 2 && !(mpPropList && mpPropList->HasProperty(kPropertyBoxWithAttachments)))
        mode = 4;
    mpModelInstance->mFlags |= kDrawOverrideBit;
    mpModelInstance->mDrawMode = mode;
}

// With flag 47 set and no force, the mode passed in is ignored and the part's own mShadowMode is
// applied.
void cEditorRigblock::SetDrawModeUnlessFlag47(uint8_t mode, bool force)
{
    if (force || !HasFlag(47))
        SetDrawMode(mode);
    else
        SetDrawMode(static_cast<uint8_t>(mShadowMode));
}

void cEditorRigblock::RestoreDrawMode()
{
    if (!mpModelInstance)
        return;
    // With flag 46 the part's own mode is put back through SetDrawMode, so the swap of mode 2 for
    // 4 applies here too. Otherwise only the override bit is cleared and mDrawMode keeps its last
    // value.
    if (HasFlag(46))
        SetDrawMode(static_cast<uint8_t>(mInstanceMode));
    else
        mpModelInstance->mFlags &= ~kDrawOverrideBit;
}

void cEditorRigblock::SetInstanceFlag(uint32_t bit, bool on)
{
    // Bits from 64 up are refused, as the shift would be undefined. The bit belongs to mLayerMask,
    // not mFlags: bit 3 changes the value 8 there.
    if (!mpModelInstance || bit >= 64)
        return;
    const uint64_t mask = uint64_t(1) << bit;
    if (on)
        mpModelInstance->mLayerMask |= mask;
    else
        mpModelInstance->mLayerMask &= ~mask;
}

void cEditorRigblock::SetInstanceColour(const float colour[3])
{
    if (mpModelInstance)
        for (int i = 0; i < 3; ++i)
            mpModelInstance->mColor[i] = colour[i];
}

void cEditorRigblock::SetInstanceBrightness(float value)
{
    if (mpModelInstance)
        mpModelInstance->mBrightness = value;
}

void cEditorRigblock::StopPreview()
{
    mPreviewAnim.mTime = 0.0f;
    if (IEffectInstance* effect = mPreviewAnim.mpRunningEffect)
    {
        // The pointer is cleared before the effect is stopped and released, so a nested call would
        // find nothing left to stop or release twice.
        mPreviewAnim.mpRunningEffect = nullptr;
        effect->StopEffect(1);
        effect->Release();
    }
    // Only this mark ends the preview; mbActive is left as it is, which is why IsPreviewActive
    // tests both.
    mPreviewAnim.mbStopped = 1;
}

// Calls the plain StopPreview on the twin, so the request is not mirrored back.
void cEditorRigblock::StopPreviewMirrored()
{
    StopPreview();
    if (MirrorsEdits())
        mpTwin->StopPreview();
}

// True only for the mode the preview was started in, and only until it is stopped.
bool cEditorRigblock::IsPreviewPlaying(uint32_t mode) const
{
    return mPreviewAnim.mMode == mode && IsPreviewActive();
}

bool cEditorRigblock::IsPreviewActive() const
{
    return mPreviewAnim.mbActive && !mPreviewAnim.mbStopped;
}
