/*
 * Lengthens or shortens the spine as one end vertebra is dragged. Pointer moves only store a drag
 * point; Update runs the timers and calls Step, which measures that point along the end's outward
 * axis and inserts or removes one vertebra. After a change mpEndPart names the new end, and
 * Relayout carries the limbs from the old outline to the new one through pairs of spine
 * parameters. An end vertebra that carries a limb is not removed: the limb is highlighted and a
 * sound played instead. Release settles the chains, and End frees them and the highlight effects.
 */
#include "editor/tools/spine/SpineDragTool.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorTuning.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/EditorSounds.h"
#include "editor/tools/PartBudget.h"
#include "editor/tools/spine/ISpineSkinSet.h"
#include "editor/tools/spine/MirrorEditsOff.h"
#include "editor/tools/spine/SpineEndHandle.h"
#include "editor/tools/spine/SpinePhysics.h"

#include "app/kernel/AppLog.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kEpsilon = 1.0f / 65536.0f;
constexpr float kTwoPi = 6.28318530718f;

bool IsLimbRootChild(const cEditorRigblock* child)
{
    return child->HasFlag(cEditorRigblock::kFlagSegment) &&
           cEditorRigblock::FindFlag45InSubtree(const_cast<cEditorRigblock*>(child)) != nullptr;
}

} // namespace

cSpineDragTool::cSpineDragTool()
{
    mbDragThreshold = false;
}

cSpineDragTool::~cSpineDragTool()
{
    // Only what the tool owns is touched here, since the end part and the spine are not counted
    // and may be gone.
    for (ISpineLimbChain* chain : mLimbChains)
    {
        chain->Clear();
        delete chain;
    }
    ClearLimbEffects();
}

void cSpineDragTool::Setup(cEditorRigblock* endPart, float offsetX, float offsetY, float offsetZ, cSpinePhysics* spine,
                           ISpineSkinSet* skins, const cPartBudget* budget, EditorPointerRay ray)
{
    mpEndPart = endPart;
    mGrabOffset[0] = offsetX;
    mGrabOffset[1] = offsetY;
    mGrabOffset[2] = offsetZ;
    mpSpine = spine;
    mpSkins = skins;
    mpBudget = budget;
    mRay = std::move(ray);
}

void* cSpineDragTool::Cast(uint32_t typeId)
{
    if (typeId == kKindId)
        return this;
    return cEditorTool::Cast(typeId);
}

void cSpineDragTool::ComputeDragPoint(float x, float y)
{
    float o[3] = {0, 0, 0}, d[3] = {0, 0, 0};
    mbDragPointValid = 0;
    mDragPoint[0] = mDragPoint[1] = mDragPoint[2] = 0;
    if (!mRay || !mRay(x, y, o, d))
        return;
    // The ray is shifted as a whole and then cut with the plane x = 0. From a shifted origin (10,
    // 1, 2) along (-1, 0, 0.1), t = 10 and the point is (0, 1, 3).
    for (int i = 0; i < 3; ++i)
        o[i] += mGrabOffset[i];
    if (d[0] == 0.0f)
        return;
    const float t = -o[0] / d[0];
    if (!(t >= 0.0f) || !std::isfinite(t))
        return;
    mDragPoint[1] = o[1] + t * d[1];
    mDragPoint[2] = o[2] + t * d[2];
    mbDragPointValid = 1;
}

bool cSpineDragTool::OnMouseDown(int32_t, float x, float y, uint32_t)
{
    if (!mpEndPart || !mpSpine)
        return false;
    mpSpine->MakeLimbChains(mLimbChains);
    if (mpSpine->BuildOutline())
    {
        mbOutlineBuilt = 1;
        mpSpine->ComputeLimbParameters();
        if (mpSpine->GetHead())
            mHeadParameter = mpSpine->GetHead()->mSpineParameter;
        if (mpSpine->GetTail())
            mTailParameter = mpSpine->GetTail()->mSpineParameter;
    }
    mpSpine->SetActive(true);
    if (cSpineEndHandle* handle = mpSpine->GetEndHandle(mpEndPart))
        handle->SetState(cSpineEndHandle::kStateActive, true);
    ComputeDragPoint(x, y);
    return false;
}

bool cSpineDragTool::OnMouseMove(float x, float y, uint32_t)
{
    ComputeDragPoint(x, y);
    return true;
}

void cSpineDragTool::Update(float elapsedMs)
{
    const float dt = elapsedMs * 0.001f;
    if (mBlockedTimer > 0.0f)
    {
        mBlockedTimer -= dt;
        if (mBlockedTimer <= 0.0f)
        {
            // Exactly 0 is what Step tests before it plays the blocked sound again.
            mBlockedTimer = 0.0f;
            SetVertebraState(mpEndPart, false);
        }
    }
    if (mRepeatTimer > 0.0f)
        mRepeatTimer -= dt;
    // A held pointer goes on changing the spine without moving. After a change the timer holds
    // 0.0333 s, so at 16 ms a frame it falls to 0.0173, 0.0013 and then below zero, and the third
    // frame steps again.
    if (mRepeatTimer <= 0.0f && mbDragPointValid)
        Step();
}

void cSpineDragTool::Step()
{
    if (!mpEndPart || !mpSpine)
        return;
    const bool atHead = mpEndPart == mpSpine->GetHead();
    // Outwards is -y in the head's own axes and +y in the tail's; row 1 of the orientation turns
    // it into the world, and the x part is dropped to stay in the symmetry plane.
    const float local[3] = {0, atHead ? -1.0f : 1.0f, 0};
    const Matrix3& m = mpEndPart->mOrientation;
    float oy = local[1] * m.Row(1)[1], oz = local[1] * m.Row(1)[2];
    const float ol = std::hypot(oy, oz);
    if (!(ol > 0.0f))
        return;
    oy /= ol;
    oz /= ol;
    const float vy = mDragPoint[1] - mpEndPart->mPosition[1], vz = mDragPoint[2] - mpEndPart->mPosition[2];
    if (!mpSpine->GetEndHandle(mpEndPart))
        return;
    // How far the drag point lies beyond the handle's distance, along the outward axis. With a
    // distance of 0.4 and a half width of 0.1, a point 0.7 out gives u = 0.3 and grows the spine,
    // while 0.5 gives 0.1 and falls in the dead band of one link width either way.
    const float u = (vy * oy + vz * oz) - GetEditorTuningOrDefaults().mEndHandleDistance;
    if (std::fabs(u) <= 2.0f * mpSpine->GetLinkHalfWidth())
        return;
    const int32_t count = mpSpine->GetVertebraCount();
    if (u > 0.0f && count < kMaxVertebrae && (!mpBudget || mpBudget->CanAddPart(mpEndPart)))
    {
        float lower = 0, upper = 0;
        mpSpine->GetBendLimits(mpEndPart->mScale, mpEndPart->mScale, lower, upper);
        // The signed angle about x from o to v, in (-pi, pi].
        float a = std::atan2(oy * vz - oz * vy, oy * vy + oz * vz);
        if (a > kTwoPi / 2)
            a -= kTwoPi;
        // The new vertebra turns towards the drag point no further than the joint bends: o = (1,
        // 0) and v = (1, 1) ask for 0.785, which limits of -0.5 and 0.5 cut to 0.5.
        a = std::clamp(a, lower, upper);
        // Turned about x by a (row vectors: (0, 1, 0) goes to (0, cos a, sin a)).
        Matrix3 turn;
        turn[4] = std::cos(a);
        turn[5] = std::sin(a);
        turn[7] = -std::sin(a);
        turn[8] = std::cos(a);
        const float direction[3] = {0, oy, oz};
        if (cEditorRigblock* added = mpSpine->InsertVertebra(mpEndPart, direction, turn))
        {
            // The highlight and its effects belong to the old end's children, so they are dropped
            // while mpEndPart still names it.
            mBlockedTimer = 0;
            SetVertebraState(mpEndPart, false);
            ClearLimbEffects();
            mpEndPart = added;
            Relayout();
            ReportCount(atHead, true);
        }
    }
    else if (u < 0.0f && count > kMinVertebrae)
    {
        if (!Blocked())
        {
            // Found before the removal, while the end is still linked. The chain runs from the
            // head down to the tail, so the head's neighbour is a child and the tail's is its
            // parent.
            cEditorRigblock* neighbour =
                atHead ? cEditorRigblock::FindFlaggedChild(mpEndPart) : mpEndPart->GetParent();
            mpSpine->RemoveVertebra(mpEndPart);
            mpEndPart = neighbour;
            if (!Relayout())
                ResnapChildren();
            ReportCount(atHead, false);
        }
        else if (mBlockedTimer == 0.0f)
        {
            mBlockedTimer = 1.0f;
            PlayEditorSound(kBlockedSound);
        }
    }
    if (mbChanged)
    {
        cMirrorEditsOff off(mpSpine->GetModel());
        for (ISpineLimbChain* chain : mLimbChains)
        {
            chain->ResetTargets(true);
            chain->Settle();
        }
    }
}

void cSpineDragTool::ReportCount(bool atHead, bool grew)
{
    AppLog("editor: the spine's %s end %s, %d vertebrae", atHead ? "head" : "tail", grew ? "grew" : "shrank",
           mpSpine->GetVertebraCount());
    PostSoundCommand_0347537a(kManipulationSound, kManipulationNameParam, "creature_spine");
    PostSoundValue(kManipulationSound, kManipulationValueParam, float(mpSpine->GetVertebraCount()) / 20.0f);
    mRepeatTimer = mRepeatInterval;
    mbChanged = true;
}

bool cSpineDragTool::Blocked()
{
    bool blocked = false;
    // A copy, because FillLimbEffects takes children off the part and adds them again.
    const tEditorVector<cEditorRigblock*> children = mpEndPart->GetChildren();
    for (cEditorRigblock* child : children)
    {
        if (!IsLimbRootChild(child))
            continue;
        if (mLimbEffects.empty())
            FillLimbEffects();
        SetVertebraState(child, true);
        blocked = true;
    }
    return blocked;
}

void cSpineDragTool::FillLimbEffects()
{
    if (!mpSkins)
        return;
    uint32_t n = 0x20000000u;
    const tEditorVector<cEditorRigblock*> children = mpEndPart->GetChildren();
    for (cEditorRigblock* child : children)
    {
        if (!IsLimbRootChild(child))
            continue;
        // Holds the child while it is off its parent, as the removal could drop its last
        // reference.
        child->AddRef();
        mpEndPart->RemoveChild(child);
        ISpineSkinEffect* effect = mpSkins->CreateSkinPartEffect(child, n++);
        if (effect)
        {
            effect->SetProperty(kLimbEffectProperty);
            effect->Mark();
            ISpineSkinEffect*& slot = mLimbEffects[child];
            if (slot)
                slot->Release();
            slot = effect;
        }
        mpEndPart->AddChild(child);
        child->Release();
    }
}

void cSpineDragTool::SetVertebraState(cEditorRigblock* part, bool on)
{
    if (!part)
        return;
    // Segments light up through their skin effect, other parts through a display mode, and a
    // vertebra only passes the call on. The walk stops at body children, so the rest of the spine
    // stays as it is.
    if (part->HasFlag(cEditorRigblock::kFlagSegment))
    {
        const auto found = mLimbEffects.find(part);
        if (found != mLimbEffects.end() && found->second)
            found->second->SetOn(on);
    }
    else if (!part->HasFlag(cEditorRigblock::kFlagBody))
        part->SetDisplayModeTree(on ? 5 : 0, true, true);
    for (cEditorRigblock* child : part->GetChildren())
        if (!child->HasFlag(cEditorRigblock::kFlagBody))
            SetVertebraState(child, on);
}

void cSpineDragTool::ResnapChildren()
{
    if (!mpSkins || !mpEndPart)
        return;
    const tEditorVector<cEditorRigblock*> children = mpEndPart->GetChildren();
    for (cEditorRigblock* child : children)
    {
        if (child->HasFlag(cEditorRigblock::kFlagBody))
            continue;
        // The ray runs from the vertebra's position through the child, so the child lands on the
        // skin in the direction it already had. A child at that very position has no direction and
        // is skipped, and one whose ray misses stays put.
        float d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = child->mPosition[i] - mpEndPart->mPosition[i];
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (!(l > 0.0f))
            continue;
        for (float& c : d)
            c /= l;
        float hit[3];
        cEditorRigblock* on = nullptr;
        if (!mpSkins->RayCast(mpEndPart->mPosition, d, hit, on))
            continue;
        child->SetPosition(hit);
        if (on && on != child)
            on->AddChild(child);
    }
}

bool cSpineDragTool::Relayout()
{
    if (mpSkins)
        mpSkins->ResetPending();
    cSpinePhysics& spine = *mpSpine;
    // Until an outline has been built here there is nothing to remap from, so this call only takes
    // the parameters and reports false.
    if (!mbOutlineReady)
    {
        if (spine.BuildOutline())
        {
            spine.ComputeLimbParameters();
            mHeadParameter = spine.GetHead()->mSpineParameter;
            mTailParameter = spine.GetTail()->mSpineParameter;
            mbOutlineReady = 1;
        }
        return false;
    }
    std::vector<float> oldBreaks = {0, 1}, newBreaks = {0, 1};
    // The parameters the limbs had before this change, kept while the new outline is made.
    std::map<cEditorRigblock*, float> before;
    for (cEditorRigblock* part : spine.GetLimbParts())
        before[part] = part->mSpineParameter;
    if (!spine.BuildOutline())
        return false;
    float low = 0, high = 1;
    bool skipHead = false, skipTail = false;
    if (mpEndPart == spine.GetHead())
    {
        if (cEditorRigblock* first = spine.FirstLimbPart())
        {
            // The first limb keeps its place in space: its parameter is measured on the new
            // outline and paired with the old one. The range given to PlaceLimbs stops just short
            // of it.
            const float old = before.count(first) ? before[first] : first->mSpineParameter;
            float t = 0, ratio = 0;
            spine.ParameterOfPart(first, t, ratio);
            oldBreaks.push_back(old);
            newBreaks.push_back(t);
            high = t - kEpsilon;
            // A limb at or before the old head would collide with the head's own pair, so that
            // pair is left out.
            skipHead = !(old > mHeadParameter + kEpsilon);
        }
    }
    else if (mpEndPart == spine.GetTail())
    {
        if (cEditorRigblock* last = spine.LastLimbPart())
        {
            const float old = before.count(last) ? before[last] : last->mSpineParameter;
            float t = 0, ratio = 0;
            spine.ParameterOfPart(last, t, ratio);
            oldBreaks.push_back(old);
            newBreaks.push_back(t);
            skipTail = old >= mTailParameter - kEpsilon;
            low = t + kEpsilon;
        }
    }
    if (!skipHead)
    {
        oldBreaks.push_back(mHeadParameter);
        newBreaks.push_back(spine.GetHead()->mSpineParameter);
    }
    if (!skipTail)
    {
        oldBreaks.push_back(mTailParameter);
        newBreaks.push_back(spine.GetTail()->mSpineParameter);
    }
    // The outline gave the vertebrae new parameters; the limbs keep theirs until remapped.
    for (auto& [part, t] : before)
        part->mSpineParameter = t;
    // Each list is sorted by itself, so pairs match by index only while the breaks keep their
    // order along the spine. Old 0.1, 0.3, 0.9 beside new 0.08, 0.35, 0.92 pair a limb's 0.3 with
    // 0.35.
    std::sort(oldBreaks.begin(), oldBreaks.end());
    std::sort(newBreaks.begin(), newBreaks.end());
    spine.RemapLimbParameters(oldBreaks, newBreaks);
    spine.PlaceLimbs(low, high, mpSkins);
    // These become the old side of the next change.
    mHeadParameter = spine.GetHead()->mSpineParameter;
    mTailParameter = spine.GetTail()->mSpineParameter;
    return true;
}

bool cSpineDragTool::OnMouseUp(int32_t, float, float, uint32_t)
{
    if (mpEndPart && mpSpine)
    {
        for (ISpineLimbChain* chain : mLimbChains)
            chain->Settle();
        if (mbChanged)
            PostEditorEvent(kEditorEvent, mpEndPart, mpSpine->GetModel());
        mpSpine->SetActive(false);
        if (cSpineEndHandle* handle = mpSpine->GetEndHandle(mpEndPart))
            handle->SetState(cSpineEndHandle::kStateShown, true);
        cMirrorEditsOff off(mpSpine->GetModel());
        for (ISpineLimbChain* chain : mLimbChains)
            chain->FinishParts();
    }
    // Stops Update from stepping after the release.
    mbDragPointValid = 0;
    return false;
}

void cSpineDragTool::ClearLimbEffects()
{
    for (auto& entry : mLimbEffects)
        if (entry.second)
        {
            entry.second->End();
            entry.second->Release();
        }
    mLimbEffects.clear();
}

void cSpineDragTool::End()
{
    mBlockedTimer = 0;
    // The highlight has to go off while its effects still exist; they are released last.
    SetVertebraState(mpEndPart, false);
    if (mpSpine)
        if (cSpineEndHandle* handle = mpSpine->GetEndHandle(mpEndPart))
            handle->UpdatePlacement();
    for (ISpineLimbChain* chain : mLimbChains)
    {
        chain->Clear();
        delete chain;
    }
    mLimbChains.clear();
    ClearLimbEffects();
}
