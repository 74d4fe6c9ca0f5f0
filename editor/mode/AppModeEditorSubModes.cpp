// Sub-modes and the part budget: the switch between build, paint and preview with what each
// leaves and sets up, where preview clones stand, the highlight fade, and whether a part fits.

#include "editor/mode/AppModeEditorBase.h"

#include "editor/mode/EditorToolRequest.h"
#include "editor/mode/IEditorSaveServices.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorTuning.h"
#include "editor/model/handles/EditorPartHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/RigblockCollections.h"
#include "editor/tools/EditorTool.h"
#include "editor/tools/PartBudget.h"
#include "editor/tools/EditorTelemetry.h"
#include "editor/tools/spine/SpinePhysicsWorld.h"
#include "editor/ui/EditorNameBox.h"
#include "graphics/world/IEditorModelWorld.h"
#include "ui/windows/IUIWindow.h"

#include "app/kernel/DirectPropertyList.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSaveDone = 6;
constexpr float kFullTurn = 6.2831853f;

// What the budget counts of one part: the block's cost, its two limit counts, its count kind
// (2: not counted) and its complexity weight.
int32_t LimitA(const cEditorRigblock& part) { return part.mBlockInts[1]; }
int32_t LimitB(const cEditorRigblock& part) { return part.mBlockInts[2]; }
int32_t CountKind(const cEditorRigblock& part) { return part.mBlockInts[3]; }
float Complexity(const cEditorRigblock& part) { return part.mBlockWeight; }

} // namespace

bool cAppModeEditorBase::SetSubMode(int32_t subMode, bool force)
{
    if (subMode == mSubMode && !force)
        return false;
    if (mSaveState != 0 && mSaveState != kSaveDone)
        return false;
    LeaveSubMode(subMode);
    mIdleElapsed = 0;
    const int32_t previous = mSubMode;
    mSubMode = subMode;
    EnterSubMode(previous);
    return true;
}

void cAppModeEditorBase::LeaveSubMode(int32_t next)
{
    (void)next;
    if (IsBuildMode(mSubMode) && mbWheelGesture)
        EndWheelGesture();
    if (IsPaintMode(mSubMode))
    {
        if (mpModel)
            for (cEditorRigblock* part : mpModel->GetRigblocks())
                if (part)
                    part->SetHoveredTree(false, false);
        mCursorFlags &= ~0x1u;
    }
    if (mSubMode == 2)
    {
        BeginTelemetryEvent(3, 0, mModelTypeId);
        // Back from the preview, the name panel the preview hid returns so the creation can be
        // named again.
        if (IUIWindow* panel = GetScreenElement(cEditorNameBox::kFrame))
            panel->SetFlag(cEditorNameBox::kWindowFlagVisible, true);
    }
    SetHoverPart(nullptr, -1);
    if (mpSelectedPart)
    {
        if (!mpSelectedPart->HasFlag(1))
        {
            if (mpPickedHandle && mpPickedHandle->GetPart() == mpSelectedPart)
                SetPickedHandle(nullptr, true);
            mpSelectedPart->SetSelectedTree(false);
        }
        mpSelectedPart->Release();
        mpSelectedPart = nullptr;
    }
    mbHighlightFlagB = 0;
    if (mbHighlightFlagA)
    {
        EndGrab();
        mbHighlightFlagA = 0;
    }
    FollowSubModeWithLiveSet(next);
    LeavePreviewForSubMode(next);
}

void cAppModeEditorBase::FollowSubModeWithLiveSet(int32_t next)
{
    // The build sub-modes rebuild the live skins frame by frame as the parts change; the others
    // show the skin the set builds when it is completed, and bake the creature's paint into it.
    if (!mpSaveServices || !mpSaveServices->HasBakeSet(EditorBakeSet::kLive))
        return;
    const bool complete = mpSaveServices->IsComplete(EditorBakeSet::kLive);
    if (complete && IsBuildMode(next))
        mpSaveServices->SetComplete(EditorBakeSet::kLive, false);
    else if (!complete && !IsBuildMode(next))
    {
        mpSaveServices->SetComplete(EditorBakeSet::kLive, true);
        if (!PendingBakeRunning())
            mpSaveServices->BakeModel(EditorBakeSet::kLive, mpModel);
    }
}

void cAppModeEditorBase::EnterSubMode(int32_t previous)
{
    PlaySubModeAmbience(mSubMode);
    EnterPreviewForSubMode(previous);
    if (IsPaintMode(mSubMode))
        SetUsageFlag(0, 1);
    else if (mSubMode == 2)
    {
        SetUsageFlag(6, 1);
        BeginTelemetryEvent(2, 0, mModelTypeId);
        // The preview shows the creature alone: the name panel along the top goes.
        if (IUIWindow* panel = GetScreenElement(cEditorNameBox::kFrame))
            panel->SetFlag(cEditorNameBox::kWindowFlagVisible, false);
    }
    StartPreviewForSubMode();
}

float cAppModeEditorBase::CloneAngle(int32_t n, int32_t count)
{
    return count > 0 ? float(n - 1) / float(count) * kFullTurn : 0.0f;
}

float cAppModeEditorBase::CloneDistance(float modelSize)
{
    return std::clamp(1.5f * modelSize, 2.0f, 3.75f);
}

float cAppModeEditorBase::HighlightFadeStep(float elapsedMs, float fadeTime)
{
    return fadeTime == 0.0f ? 1.0f : elapsedMs * 0.001f / fadeTime;
}

float cAppModeEditorBase::StepHighlight(float value, float target, float elapsedMs, float fadeTime)
{
    const float step = HighlightFadeStep(elapsedMs, fadeTime);
    if (std::fabs(target - value) <= step)
        return target;
    return value + (target > value ? step : -step);
}

void cAppModeEditorBase::UpdateHighlights(float elapsedMs)
{
    const cEditorTuning* tuning = GetEditorTuning();
    if (!mpModel || !tuning)
        return;
    const bool spineTool = mpCurrentTool && (mpCurrentTool->Cast(EditorToolKinds::kSpinePhysicsDrag) ||
                                             mpCurrentTool->Cast(EditorToolKinds::kSpineDrag));
    const float* colour = (mbHighlightFlagA || spineTool) ? tuning->mHighlightColorFlagA
                          : mbHighlightFlagB              ? tuning->mHighlightColorFlagB
                                                          : tuning->mHighlightColorIdle;
    // The spine from its root along the first spine child of each vertebra; a tree has no
    // loop, the count only guards against a broken one.
    int32_t left = mpModel->GetRigblockCount();
    for (cEditorRigblock* part = mpModel->FindRootFlag7Rigblock(); part && left-- > 0;
         part = cEditorRigblock::FindFlaggedChild(part))
    {
        const float* target = part == mpHoverPart ? tuning->mHighlightColorActive : colour;
        if (!part->mpModelInstance)
            continue;
        part->SetInstanceBrightness(
            StepHighlight(part->mpModelInstance->mBrightness, target[3], elapsedMs, tuning->mHighlightFadeTime));
        part->SetInstanceColour(target);
    }
    // The end handles come back while an end is dragged or a held interaction runs; a drag of
    // the spine's middle highlights it but leaves them as they are.
    const bool endDrag = mpCurrentTool && mpCurrentTool->Cast(EditorToolKinds::kSpineDrag);
    if (mpSpinePhysics && IsToolEnabled(EditorToolKinds::kSpineDrag) && (endDrag || mbHighlightFlagA))
        mpSpinePhysics->ShowEndHandles(true);
}

void cAppModeEditorBase::UpdatePartBudget(cEditorRigblock* part, int32_t kind)
{
    if (!part || !mpBudget)
        return;
    if (kind == 2)
        mpBudget->Add(0, -GetSubtreePrice(part, 0));
    else if (kind == 0)
    {
        cRigblockList parts;
        CollectDescendants(part, parts);
        parts.Append(part);
        for (int32_t i = 0; i < parts.Size(); ++i)
            mpBudget->Add(0, -parts[i]->GetPrice());
    }
}

bool cAppModeEditorBase::CanAddPart(const cEditorRigblock* part)
{
    if (!part || !mpBudget)
        return true;
    if (!mpBudget->Fits(0, GetSubtreePrice(part, 0)))
        return false;
    cRigblockList parts;
    CollectDescendants(part, parts);
    parts.Append(const_cast<cEditorRigblock*>(part));
    if (cEditorRigblock* twin = part->GetTwin())
    {
        CollectDescendants(twin, parts);
        parts.Append(twin);
    }
    int64_t a = 0, b = 0;
    int32_t counted = 0;
    float complexity = 0;
    for (int32_t i = 0; i < parts.Size(); ++i)
    {
        const cEditorRigblock& each = *parts[i];
        a += LimitA(each);
        b += LimitB(each);
        counted += CountKind(each) != 2 ? 1 : 0;
        complexity += Complexity(each);
    }
    const bool limitsOff = AppPropertyList().GetBool(kAppLimitsOff);
    const auto fits = [this](uint32_t counter, int64_t value) {
        return mpBudget->Fits(counter, int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
    };
    if (!limitsOff && (!fits(1, a) || !fits(2, b)))
        return false;
    if (!fits(3, counted))
        return false;
    if (!limitsOff && !fits(4, int64_t(std::ceil(complexity))))
        return false;
    return fits(5, parts.Size());
}
