// The mode's frame: the release of a button let go outside the window, the first frames while
// the viewer loads, the preview's turning, the current tool's frame, the part prompts near the
// cursor, the hover, the save sequence and the finish of the edit.

#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/IEditorPrompts.h"
#include "editor/mode/IEditorSaveServices.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorModelObserver.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorStringTable.h"
#include "editor/ui/HintManager.h"
#include "ui/windows/IEditorUIAnimator.h"
#include "editor/tools/EditorCamera.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/ICameraManager.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/RigblockCollections.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/EditorTool.h"
#include "editor/tools/spine/SpinePhysicsWorld.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "graphics/world/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kModifierAlt = 4;
// The editor list's marker key that turns the sell prompt on.
constexpr uint32_t kSellPromptKey = 0xD3A86352u;
// The save state of a finished save sequence.
constexpr int32_t kSaveDone = 6;

std::u16string PromptText(uint32_t stringId, const char16_t* fallback)
{
    cLocalizedAssetString text;
    if (text.Set(kEditorStringTable, stringId))
        if (const char16_t* found = text.GetText())
            return found;
    return fallback;
}

} // namespace

bool cAppModeEditorBase::HandlePartEvent(Zo::Messaging::IMessageRC* message)
{
    // The preview world that plays part events and the sound feedback come with the editor
    // screen; a part attached keeps its place in the usage record.
    if (const auto* event = dynamic_cast<const cEditorEventMessage*>(message))
        if (event->GetKind() == kEditorEventPartDetached)
            SetUsageFlag(1, 1);
    return true;
}

float cAppModeEditorBase::StepPreviewHeading(float current, float target, int32_t n)
{
    const float t = std::clamp(float(n) * 0.008f, 0.01f, 1.0f);
    return StepAngleTowards(current, target, t * AngleDifference(current, target));
}

bool cAppModeEditorBase::HasSellPrompt() const
{
    Zo::ResourceKey key;
    return cPropertyList::GetKey(mpConfiguration, kSellPromptKey, key);
}

void cAppModeEditorBase::Update(float gameSeconds, float realSeconds)
{
    (void)gameSeconds;
    const float elapsed = realSeconds;
    if (!mbActive)
        return;
    // A left button let go outside the window is released here.
    if (mLastMouseEvent == kEditorButtonLeft && mHeldButton == kEditorButtonLeft && !IsButtonDown(kEditorButtonLeft))
        OnMouseUp(kEditorButtonLeft, mLastMouseX, mLastMouseY, 0);
    // The first frames wait for the viewer's loads.
    if (mbFirstFrame)
    {
        if (GetViewerPendingWork() >= 1)
            return;
        mbFirstFrame = 0;
    }
    const float ms = elapsed * 1000.0f;
    const int32_t n = int32_t(std::lround(ms));
    // The whole milliseconds of the frame as the part ticks take them (never below zero).
    const uint32_t tick = uint32_t(std::max(n, 0));
    if (IEditorUIAnimator* animator = GetEditorUIAnimator())
        animator->Update(ms);
    // The editor camera frames the model while no tool works on it; the mode's cameras then
    // place the view (no game client's frame does while the editor runs).
    if (cEditorCamera* camera = GetEditorCamera(); camera && !mpCurrentTool && mpModel)
        camera->ZoomToFit(mpModel, tick);
    if (ICameraManager* cameras = mpModeManager ? mpModeManager->GetCameraManager() : nullptr)
        cameras->Update(tick);
    // The preview turns towards its target heading.
    if (std::fabs(mPreviewHeadingTarget - mPreviewHeading) > 1.0f / 65536.0f)
    {
        const float next = StepPreviewHeading(mPreviewHeading, mPreviewHeadingTarget, n);
        if (ApplyPreviewHeading(next))
            mPreviewHeading = next;
    }
    FollowShownSkin();
    // The current tool's frame.
    if (mpCurrentTool)
        mpCurrentTool->Update(ms);
    // The copy prompt.
    mbCopyPress = (!mpCurrentTool && (mModifierWord & kModifierAlt) && IsBuildMode(mSubMode)) ? 1 : 0;
    if (mpPrompts)
    {
        if (!mbCopyPress)
        {
            if (mpPrompts->IsShown(IEditorPrompts::kCopy))
                mpPrompts->Hide(IEditorPrompts::kCopy);
        }
        else if (cEditorRigblock* part = GetActivePart())
        {
            const int32_t price = GetSubtreePrice(part, 0);
            if (!mpPrompts->IsShown(IEditorPrompts::kCopy) || mpPrompts->GetShownPrice(IEditorPrompts::kCopy) != price)
                mpPrompts->Show(IEditorPrompts::kCopy, PromptText(1, u"Copy For ").c_str(), price, CanAddPart(part));
        }
    }
    // The asymmetry prompt.
    mbAsymmetryPrompt = (!mpCurrentTool && (mCursorFlags & 0x200u) && IsBuildMode(mSubMode)) ? 1 : 0;
    if (mpPrompts)
    {
        cEditorRigblock* active = mbAsymmetryPrompt ? GetActivePart() : nullptr;
        if (!active || !active->GetTwin())
        {
            if (mpPrompts->IsShown(IEditorPrompts::kAsymmetry))
                mpPrompts->Hide(IEditorPrompts::kAsymmetry);
        }
        else if (!mpPrompts->IsShown(IEditorPrompts::kAsymmetry))
            mpPrompts->Show(IEditorPrompts::kAsymmetry, PromptText(8, u"Make Asymmetric").c_str(), 0, true);
    }
    if (mpPartLoadListener)
        mpPartLoadListener->Tick(tick);
    // The sell prompt: shown once for a part marked for selling and left as it is.
    if (mpPrompts && HasSellPrompt())
    {
        const cEditorRigblock* marked = nullptr;
        if (mpModel)
            for (const cEditorRigblock* part : mpModel->GetRigblocks())
                if (part && part->HasFlag(37) && part->HasFlag(1))
                {
                    marked = part;
                    break;
                }
        if (marked && !mpPrompts->IsShown(IEditorPrompts::kSell))
            mpPrompts->Show(IEditorPrompts::kSell, PromptText(2, u"Sell For ").c_str(),
                            GetSubtreePrice(mpCurrentPart, 0), true);
        else if (!marked && mpPrompts->IsShown(IEditorPrompts::kSell))
            mpPrompts->Hide(IEditorPrompts::kSell);
    }
    // The spine world steps in build mode; every part takes the frame.
    if (IsBuildMode(mSubMode) && mbSpinePhysicsReady && mpSpinePhysics)
    {
        mpSpinePhysics->Update(tick, mpModel);
        UpdateHighlights(float(n));
    }
    if (mpModel)
        mpModel->UpdateRigblocks(tick);
    // The live skins follow the parts in build mode; elsewhere the live bake's result is applied.
    if (mpSaveServices && mpSaveServices->HasBakeSet(EditorBakeSet::kLive))
    {
        if (IsBuildMode(mSubMode))
            mpSaveServices->UpdateBakeSet(EditorBakeSet::kLive, mbHighlightFlagB, mbHighlightFlagA);
        else
            mpSaveServices->ApplyBakeResult(EditorBakeSet::kLive);
    }
    // The part event the last gesture left.
    if (Zo::Messaging::IMessageRC* event = mpPendingPartEvent)
    {
        mpPendingPartEvent = nullptr;
        HandlePartEvent(event);
        event->Release();
    }
    UpdatePreviewWorld(ms);
    UpdatePreviewSound();
    UpdateIdle(mLastMouseX, mLastMouseY, float(n));
    // The hover under the pointer.
    UpdateHover(mLastMouseX, mLastMouseY, mLastMouseFlags, ms);
    // The hints: triggered ones come on screen, shown ones fade and expire.
    if (HintManager* hints = GetHintManager())
        hints->Update();
    UpdateEditorHelpers(ms);
    UpdatePaletteViews(ms);
    // The save sequence.
    if (mSaveState != 0 && mSaveState != kSaveDone)
    {
        UpdateSaveSequence();
        if (mSaveState == kSaveDone)
        {
            RunAfterSaveAction();
            mAfterSaveAction = 0;
        }
    }
    // The finish of the edit.
    if (mFinishWords[kFinishRequested] == 1)
        CompleteEdit();
    if (mbActive)
        UpdateCursor();
}
