// The mode's mouse: presses that pick and hand the gesture to a tool, releases that end it and
// push an undo step, and wheel notches that resize the part under the pointer.

#include "editor/mode/AppModeEditorBase.h"
#include "editor/model/placement/HandleOcclusion.h"
#include "editor/mode/EditorPartPlaces.h"
#include "editor/mode/IEditorSaveServices.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/IMainWindow.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include "editor/model/EditorModel.h"
#include "editor/model/handles/EditorPartHandle.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/model/placement/PartEvents.h"
#include "editor/model/placement/SymmetricTwins.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/RigblockCollections.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PalettePanel.h"
#include "editor/tools/EditorTool.h"
#include "editor/tools/RotatePartTool.h"
#include "editor/tools/spine/SpinePhysicsWorld.h"
#include "ui/windows/core/WindowCreation.h"

#include "graphics/world/IEditorModelWorld.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kNotchFactor = 0.008333334f;
// How far a notch over a limb's size handle moves the limb's muscle scale.
constexpr float kLimbWheelStep = 0.05f;
// The sound of a part a gesture placed.
constexpr uint32_t kSoundPartPlaced = 0x3BBDCCCAu;
// The kinds of paint items dropped on the model: a part's paint of two colours, and a whole
// paint, whose list gives the three skin slots' colours and paints.
constexpr uint32_t kPaintKindTwoColours = 0xBD110A25u;
constexpr uint32_t kPaintKindWhole = 0xDEE3D8A8u;
constexpr uint32_t kPaintSlotPaints = 0xB0E066A7u;  // key array
constexpr uint32_t kPaintSlotColours = 0xB0E066A8u; // colour array
constexpr uint32_t kAudioTwoColourPaintDropped = 0x108A5376u;
constexpr uint32_t kSoundTwoColourPaintDropped = 0x8B9EBC64u;
constexpr uint32_t kSoundWholePaintDropped = 0xBD1E7359u;
// A paint template (an item naming a model whose paint it carries) and a colour.
constexpr uint32_t kPaintKindTemplate = 0x0674AB27u;
constexpr uint32_t kPaintKindColour = 0x17D37D90u;
constexpr uint32_t kPaintItemColour = 0x921A7B98u; // colour
constexpr uint32_t kAudioTemplateDropped = 0xB6DA7093u;
constexpr uint32_t kSoundTemplateDropped = 0x401B14C3u;
// The copy a copy press drags (the part with its subtree, in the model) and its effect.
constexpr int32_t kCloneWithSubtree = 2;
constexpr uint32_t kEffectPartCopied = 0x1FE593BCu;
// The wheel may resize spine parts only with this tool id enabled.
constexpr uint32_t kSpineWheelTool = 0x7AD67439u;
constexpr int32_t kMaxWheelNeighbours = 5;

void AddScale(cEditorRigblock* part, float amount)
{
    part->SetScale(part->mScale + amount, false, true);
}

// The next spine part along the chain: the first child with flag bit 7.
cEditorRigblock* NextVertebra(const cEditorRigblock* part)
{
    for (cEditorRigblock* child : part->GetChildren())
        if (child && child->HasFlag(7))
            return child;
    return nullptr;
}

cEditorRigblock* PreviousVertebra(const cEditorRigblock* part)
{
    cEditorRigblock* parent = part->GetParent();
    return parent && parent->HasFlag(7) ? parent : nullptr;
}

float Distance(const float a[3], const float b[3])
{
    float sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

} // namespace

float EditorWheelShare(float distance, float radius, bool growing, bool largerThanNeighbour, float cap)
{
    float e = distance < radius ? 1.0f - 0.7f * distance / radius : (distance > 0 ? 0.3f * radius / distance : 0);
    if (growing != largerThanNeighbour)
        e *= 0.4f;
    return std::min(e, cap);
}

bool cAppModeEditorBase::OnMouseWheelPart(cEditorRigblock* part, cEditorPartHandle* handle, int32_t delta)
{
    const float notches = float(delta) * kNotchFactor;
    // Without a part only a size handle reacts: the limb at its part takes the notches.
    if (!part || part->HasFlag(3))
    {
        if (!handle || handle->GetTypeId() != cEditorPartHandle::kSizeHandleTypeId || !handle->GetPart())
            return false;
        ChangeMuscleScaleThroughChain(handle, notches * kLimbWheelStep);
        return true;
    }
    float h = notches * 0.1f;
    if (part->HasFlag(7))
    {
        if (!IsToolEnabled(kSpineWheelTool))
            return false;
        h *= 0.5f;
        AddScale(part, h);
        const float radius = part->GetHalfSize();
        for (cEditorRigblock* (*step)(const cEditorRigblock*) : {&NextVertebra, &PreviousVertebra})
        {
            float cap = 1.0f;
            cEditorRigblock* neighbour = step(part);
            for (int32_t i = 0; neighbour && i < kMaxWheelNeighbours; ++i, neighbour = step(neighbour))
            {
                cap *= 0.7f;
                const float share = EditorWheelShare(Distance(part->mPosition, neighbour->mPosition), radius, h > 0,
                                                     part->mScale > neighbour->mScale, cap);
                if (share < 0.1f)
                    break;
                AddScale(neighbour, share * h);
            }
        }
        return true;
    }
    if (part->HasFlag(11))
        return false; // limb segments are resized by their handle values
    part->SetScale(part->mScale * std::exp(0.75f * h), false, true);
    return true;
}

void cAppModeEditorBase::BreakSymmetryForWheel(cEditorRigblock* part)
{
    bool fromHandle = false;
    cEditorRigblock* start = part;
    if (!start && mpPickedHandle && mpPickedHandle->GetTypeId() == cEditorPartHandle::kSizeHandleTypeId)
    {
        start = mpPickedHandle->GetPart();
        fromHandle = true;
    }
    if (!start || !start->HasFlag(60) || start->HasFlag(7))
        return;
    cEditorRigblock* reached = start;
    cEditorRigblock* parent = start->GetParent();
    if ((start->HasFlag(44) || start->HasFlag(45) || fromHandle) && parent && !parent->HasFlag(7))
        reached = parent;
    if (reached->TestFlags57Or58() || !reached->HasFlag(60) || reached->HasFlag(7))
        return;
    cEditorRigblock* formerTwin = reached->GetTwin();
    auto breakTree = [](cEditorRigblock* top) {
        cRigblockList below;
        CollectDescendants(top, below);
        top->SetFlag(57, true);
        top->SetTwin(nullptr);
        for (int32_t i = 0; i < below.Size(); ++i)
        {
            below[i]->SetFlag(57, true);
            below[i]->SetTwin(nullptr);
        }
    };
    breakTree(reached);
    if (formerTwin && mpModel && mpModel->GetMirrorEdits())
        breakTree(formerTwin);
}

void cAppModeEditorBase::BeginWheelGesture(int32_t x, int32_t y, cEditorRigblock* part, cEditorPartHandle* handle)
{
    // A wheel gesture over a stale cursor drops the model's own skin.
    if (std::exchange(mbCursorStale, uint8_t(0)))
        ClearSkin();
    if (mpSpinePhysics && part && part->HasFlag(7))
        mpSpinePhysics->SetActive(true);
    mWheelStartX = x;
    mWheelStartY = y;
    mWheelElapsed = 0;
    zostl::IntrusivePtrAssign(mpWheelPart, part);
    zostl::IntrusivePtrAssign(mpWheelHandle, handle);
    mbWheelGesture = 1;
    StartGestureCursor();
    SetUsageFlag(2, 1);
}

void cAppModeEditorBase::EndWheelGesture()
{
    if (!mbWheelGesture)
        return;
    mbWheelGesture = 0;
    if (mpSpinePhysics)
        mpSpinePhysics->SetActive(false);
    zostl::IntrusivePtrReset(mpWheelPart);
    zostl::IntrusivePtrReset(mpWheelHandle);
    PushUndo(true, nullptr);
}

bool cAppModeEditorBase::WheelAction(int32_t delta, int32_t x, int32_t y, uint32_t flags, bool fromSelection)
{
    if (mbInputBlocked)
        return false;
    mIdleElapsed = 0;
    if ((flags & 0x1) && mSubMode != 2)
        SetUsageFlag(13, 1);
    if (flags & 0x1)
        return false;
    if (mSubMode == 2 || !IsBuildMode(mSubMode) || mpCurrentTool)
        return false;
    if (mbWheelGesture)
    {
        const bool handled = OnMouseWheelPart(mpWheelPart, mpWheelHandle, delta);
        mWheelStartX = x;
        mWheelStartY = y;
        mWheelElapsed = 0;
        return handled;
    }
    cEditorRigblock* part = fromSelection ? mpSelectedPart : mpHoverPart;
    if (mbAsymmetryPrompt)
        BreakSymmetryForWheel(part);
    if (OnMouseWheelPart(part, mpPickedHandle, delta))
    {
        BeginWheelGesture(x, y, part, mpPickedHandle);
        return true;
    }
    // Spine parts are not hovered: the wheel finds them under the pointer itself.
    IEditorModelWorld* world = GetMainModelWorld();
    float origin[3], end[3];
    if (!IsToolEnabled(kSpineWheelTool) || !world || !GetPickRay(float(x), float(y), origin, end))
        return false;
    EditorRayQuery query;
    for (uint32_t group : {EditorPickGroups::kParts, EditorPickGroups::kSkinPieces})
    {
        const int32_t bit = world->GetTagBit(group);
        if (bit >= 0 && bit < 64)
            query.mHitGroups |= uint64_t(1) << bit;
    }
    EditorRayHit hit;
    if (!world->RayQuery(origin, end, query, hit))
        return false;
    cEditorRigblock* spine = CastToRigblock(dynamic_cast<ICastRefCount*>(hit.mpOwnerObject));
    if (!spine || !spine->HasFlag(7))
        return false;
    if (!fromSelection)
        SetHoverPart(spine, -1);
    if (!OnMouseWheelPart(spine, nullptr, delta))
        return false;
    BeginWheelGesture(x, y, spine, nullptr);
    return true;
}

bool cAppModeEditorBase::OnMouseWheel(int32_t delta, int32_t x, int32_t y, uint32_t modifiers)
{
    return WheelAction(delta, x, y, modifiers, false);
}

bool cAppModeEditorBase::OnMouseDown(uint32_t button, int32_t x, int32_t y, uint32_t modifiers)
{
    const int32_t event = int32_t(button);
    if (mbInputBlocked)
        return false;
    mIdleElapsed = 0;
    if (mpCurrentTool || mHeldButton)
        return true;
    mHeldButton = event;
    mLastMouseEvent = event;
    if (mbWheelGesture)
        EndWheelGesture();
    if (mbCursorStale)
    {
        ResetCursorAnimation();
        return true;
    }
    mPressX = float(x);
    mPressY = float(y);
    const bool emptySpace = !mpHoverPart && !mpPickedHandle && !mbHighlightFlagB && mSubMode != 2 && !mpCurrentPart;
    if (event == kEditorButtonMiddle || event == kEditorButtonRight || (event == kEditorButtonLeft && emptySpace))
    {
        SetHoverPart(nullptr, -1);
        mbStillClick = 1;
        SetUsageFlag(7, 1);
        return false;
    }
    if (!mpModeManager || !GetMainModelWorld())
        return false;
    if (IsPaintMode(mSubMode))
    {
        // A click paints the highlighted parts at the slot with the palette's current paint.
        RigblockPaint paint;
        if (event == kEditorButtonLeft && mpHoverPart && !(mCursorFlags & 0x10u) && (mCursorFlags & 0x1u) &&
            GetCurrentPaint(paint))
        {
            for (cEditorRigblock* part : mHighlightedParts)
                part->SetPaint(paint, mPaintSlot);
            mbSavedOnce = 1;
            PushUndo(true, nullptr);
            AppLog("editor: paint %08x (%06x, %06x) applied to %zu parts at slot %d", paint.mPaintId,
                   cPalettePanel::PackedRgb(paint.mColor1),
                   cPalettePanel::PackedRgb(paint.mColor2), mHighlightedParts.size(), mPaintSlot);
        }
        return false;
    }
    if (!IsBuildMode(mSubMode))
        return false;
    if (mbAnimationActive && event == kEditorButtonLeft && RayHitsModel(float(x), float(y)))
        WakeFromIdle();

    mbAsymmetricPress = mpCurrentPart && mpCurrentPart->HasFlag(3) ? 1 : 0;
    if (mbAsymmetricPress)
        mpCurrentPart->SetFlag(3, false);
    if (mbCopyPress && !mbAsymmetricPress)
    {
        cEditorRigblock* active = GetActivePart();
        if (!active || !CanAddPart(active))
            return false;
    }
    cEditorPickRecord hit;
    float offset[3] = {0, 0, 0};
    cEditorPartHandle* handle = nullptr;
    if (!mbAsymmetricPress)
    {
        hit = PickPart(float(x), float(y), false);
        handle = hit.mpHandle;
        cEditorRigblock* part = hit.mpPart ? hit.mpPart : (handle ? handle->GetPart() : nullptr);
        SetCurrentPart(part);
        if (part)
            for (int i = 0; i < 3; ++i)
                offset[i] = hit.mPoint[i] - part->mPosition[i];
    }
    // A copy press drags a copy of the part with what hangs on it.
    bool copied = false;
    if (mbCopyPress && !mbAsymmetricPress && mpCurrentPart && mpModel)
        if (cEditorRigblock* copy = mpCurrentPart->Clone(kCloneWithSubtree, GetMainModelWorld(), mpModel->GetObserver()))
        {
            if (mpModel->GetMirrorEdits())
                CreateTwin(copy, copy->GetSide());
            if (cEditorRigblock* parent = copy->GetParent())
                parent->RemoveChildMirrored(copy);
            copy->SetFlag(cEditorRigblock::kFlagSnapped, false);
            SetPickedHandle(nullptr, true);
            handle = nullptr;
            StartEffectAtPart(kEffectPartCopied, copy, nullptr);
            SetCurrentPart(copy);
            copy->Release(); // the model keeps it
            copied = true;
        }
    if (handle)
        handle->AddRef();
    ChooseTool(event, modifiers, offset, hit, copied, handle);
    if (handle)
        handle->Release();
    if (hit.mpPart)
        SetHoverPart(nullptr, -1);

    if (!mpCurrentTool)
    {
        SetRolloverPart(nullptr, false);
        return false;
    }
    if (mbHighlightFlagA)
        EndGrab();
    const bool handled = mpCurrentTool->MouseDown(event, float(x), float(y), modifiers);
    if (mbAsymmetricPress && mpCurrentTool)
    {
        // A part just made under the pointer is carried from the press point on: a tool that
        // waited for the pointer to leave that point first would leave it where it was made
        // when the whole drag came in the frame before its press.
        mpCurrentTool->SetDragThresholdEnabled(false);
        mpCurrentTool->MouseMove(float(x), float(y), modifiers);
        mpCurrentTool->Update(0);
    }
    else
        DropDeadReferences();
    return handled;
}

bool cAppModeEditorBase::OnMouseUp(uint32_t button, int32_t x, int32_t y, uint32_t modifiers)
{
    const int32_t event = int32_t(button);
    if (event != mHeldButton)
        return false;
    mHeldButton = 0;
    if (IsPaintMode(mSubMode))
        return false;
    if (event == kEditorButtonMiddle || (event == kEditorButtonLeft && !mpCurrentTool))
    {
        mbReleased = 1;
        if (mbStillClick)
        {
            EndGrab();
            SetSelectedPart(nullptr, true);
        }
        return false;
    }
    if (!mpCurrentTool)
        return false;
    cEditorTool* tool = mpCurrentTool;
    tool->AddRef();
    // Every part works out its side again, and the current part's twins follow it.
    if (mpModel)
        for (cEditorRigblock* part : mpModel->GetRigblocks())
            part->SetSide(-2);
    if (mpCurrentPart && mpModel && mpModel->GetMirrorEdits() &&
        !mpCurrentPart->HasFlag(cEditorRigblock::kFlagAsymmetric))
        UpdateTwinVisibility(mpCurrentPart, false);
    const bool handled = tool->OnMouseUp(event, float(x), float(y), modifiers);
    const bool changed = tool->HasChanged();
    const bool turned = dynamic_cast<cRotatePartTool*>(tool) != nullptr;
    if (changed && mpCurrentPart)
        PlaySound(kSoundPartPlaced);
    if (mpModel)
        mpModel->SetRigblocksChanged(1);
    if (mpPreviousSelectedPart && !mpPreviousSelectedPart->HasFlag(1) && mpPreviousSelectedPart->IsShown())
        SetSelectedPart(mpPreviousSelectedPart, true);
    bool revert = false;
    const char* joined = nullptr;
    if (cEditorRigblock* part = mpCurrentPart)
    {
        if (part->HasFlag(2) && part->GetParent())
        {
            part->GetParent()->RemoveChild(part);
            revert = true;
        }
        else if (!part->HasFlag(1))
        {
            joined = JoinSpine(part);
            RefreshPlacementValidity(part, nullptr, GetLiveSkins(), false, false, true);
        }
    }
    tool->Release();
    ReleaseCurrentTool();
    DropDeadReferences();
    const cEditorPickRecord hit = PickPart(float(x), float(y), false);
    if (!hit.mpHandle)
        SetHoverPart(hit.mpPart, -1);
    if (CanMirror())
        PushUndo(true, nullptr);
    if (mpCurrentPart)
    {
        // Where the part shows on the window, when the main viewer can tell, and what it sits on.
        const cEditorRigblock* parent = mpCurrentPart->GetParent();
        const uint32_t parentId = parent ? parent->mBlockInstanceId : 0;
        float shownX = 0, shownY = 0;
        const std::string spine = joined ? std::string(", joined the spine ") + joined : std::string();
        if (ProjectToScreen(mpCurrentPart->mPosition, shownX, shownY))
            AppLog("editor: part %08x let go, %d parts, shown at (%.0f, %.0f) on the window, on part %08x%s",
                   mpCurrentPart->mBlockInstanceId, mpModel ? mpModel->GetRigblockCount() : 0, shownX, shownY,
                   parentId, spine.c_str());
        else
            AppLog("editor: part %08x let go, %d parts, on part %08x%s", mpCurrentPart->mBlockInstanceId,
                   mpModel ? mpModel->GetRigblockCount() : 0, parentId, spine.c_str());
        // What the gesture left: where the part now stands and how it is turned.
        LogPartPlace(turned && changed ? "turned:" : "placed:", *mpCurrentPart);
    }
    SetCurrentPart(nullptr);
    if (revert)
        Undo(false, false);
    return handled;
}

const char* cAppModeEditorBase::JoinSpine(cEditorRigblock* part)
{
    if (!mpModel || !part || !part->HasFlag(7))
        return nullptr;
    // The spine without the part: from the first vertebra without a parent (the part aside)
    // along each one's first vertebra child.
    cEditorRigblock* head = nullptr;
    for (cEditorRigblock* candidate : mpModel->GetRigblocks())
        if (candidate != part && candidate->HasFlag(7) && !candidate->GetParent())
        {
            head = candidate;
            break;
        }
    std::vector<cEditorRigblock*> chain;
    for (cEditorRigblock* p = head; p && chain.size() <= size_t(mpModel->GetRigblockCount()); p = NextVertebra(p))
    {
        if (p == part)
            return nullptr; // on the chain already
        chain.push_back(p);
    }
    if (chain.empty())
        return nullptr;
    cEditorRigblock* tail = chain.back();
    const bool atHead = Distance(part->mPosition, head->mPosition) < Distance(part->mPosition, tail->mPosition);
    cEditorRigblock* end = atHead ? head : tail;
    // One link beyond the end, as far from it as its neighbour on the chain is; a spine of one
    // vertebra leaves the part where it was let go.
    float position[3] = {part->mPosition[0], part->mPosition[1], part->mPosition[2]};
    if (chain.size() > 1)
    {
        const cEditorRigblock* neighbour = atHead ? chain[1] : chain[chain.size() - 2];
        for (int i = 0; i < 3; ++i)
            position[i] = 2.0f * end->mPosition[i] - neighbour->mPosition[i];
    }
    if (cEditorRigblock* parent = part->GetParent())
        parent->RemoveChildMirrored(part);
    part->SetOrientationMirrored(end->mUserOrientation);
    part->MoveTo(position, end->mBaseOrientation, false);
    // A spine world that holds this chain takes the part on at that end; otherwise the parts
    // are joined here, and a spine world holding another chain takes the one they now make.
    if (mpSpinePhysics && mpSpinePhysics->GetHead() == head && mpSpinePhysics->GetTail() == tail)
        mpSpinePhysics->AttachVertebra(part, atHead);
    else
    {
        if (atHead)
            part->AddChild(head);
        else
            tail->AddChild(part);
        if (mpSpinePhysics && mpSpinePhysics->GetHead())
            mpSpinePhysics->InitFromParts(mpModel, mpSpinePhysics->GetResourceWord());
    }
    return atHead ? "before its first vertebra" : "after its last vertebra";
}

bool cAppModeEditorBase::UpdateHover(int32_t x, int32_t y, uint32_t flags, float ms)
{
    (void)flags;
    if (mbWheelGesture)
    {
        mWheelElapsed += ms * 0.001f;
        const float dx = float(x - mWheelStartX), dy = float(y - mWheelStartY);
        if (mWheelElapsed >= mSettings.mWheelTimeLimit ||
            std::sqrt(dx * dx + dy * dy) > mSettings.mWheelMoveTolerance)
            EndWheelGesture();
    }
    if (std::exchange(mbMouseMoved, uint8_t(0)))
        WakeOnMove(x, y);
    if (mbWheelGesture || !GetMainModelWorld())
        return true;
    if (IsPaintMode(mSubMode))
    {
        // A creature that bakes its textures on save is painted whole (the pickers and paints
        // dropped on the model): no part is picked under the pointer.
        if (mSettings.mbBakeTexturesOnSave)
            return true;
        const cEditorPickRecord hit = PickPart(float(x), float(y), true);
        // The pointer paints (a paint click needs it) while the paint palette is shown.
        SetPaintShortcuts(mbPaintPaletteShown != 0);
        if (mbPaintPaletteShown && hit.mpPart && !hit.mpPart->HasFlag(3))
        {
            SetHoverPart(hit.mpPart, mHoverSlot);
            if (mpHoverPart)
                UpdateHighlightedParts();
        }
        else
            SetHoverPart(nullptr, -1);
        return true;
    }
    if (mSubMode == 2 || mpCurrentTool || mHeldButton)
        return true;
    const cEditorPickRecord hit = PickPart(float(x), float(y), false);
    SetPickedHandle(hit.mpHandle, true);
    if (!mpPickedHandle)
        SetHoverPart(hit.mpPart, -1);
    if (hit.mpPart || hit.mpHandle)
        mIdleElapsed = 0;
    return true;
}

bool cAppModeEditorBase::GetCurrentPaint(RigblockPaint& out) const
{
    if (!mpPaintPaletteView)
        return false;
    mpPaintPaletteView->GetPaintSelection(out.mPaintId, out.mColor1, out.mColor2);
    return true;
}

void cAppModeEditorBase::UpdateHighlightedParts()
{
    for (cEditorRigblock* part : mHighlightedParts)
    {
        part->SetHoveredTree(false, false);
        part->Release();
    }
    mHighlightedParts.clear();
    auto add = [this](cEditorRigblock* part) {
        if (!part || std::find(mHighlightedParts.begin(), mHighlightedParts.end(), part) != mHighlightedParts.end())
            return;
        part->AddRef();
        mHighlightedParts.push_back(part);
    };
    add(mpHoverPart);
    mPaintSlot = (mCursorFlags & 0x2u) ? -1 : mHoverSlot;
    if (mpHoverPart && mpModel && mpModel->GetMirrorEdits())
        add(mpHoverPart->GetTwin());
    if (mpHoverPart && !(mCursorFlags & 0x10u))
    {
        if ((mCursorFlags & 0x8u) && mpModel)
        {
            for (cEditorRigblock* part : tEditorVector<cEditorRigblock*>(mpModel->GetRigblocks()))
                add(part);
        }
        else if (mCursorFlags & 0x4u)
        {
            // The limb: up to its base and everything below it.
            cEditorRigblock* base = mpHoverPart;
            while (base->GetParent() && IsInLimb(base->GetParent()))
                base = base->GetParent();
            std::vector<cEditorRigblock*> stack{base};
            while (!stack.empty())
            {
                cEditorRigblock* part = stack.back();
                stack.pop_back();
                add(part);
                for (cEditorRigblock* child : part->GetChildren())
                    if (child)
                        stack.push_back(child);
            }
        }
    }
    for (cEditorRigblock* part : mHighlightedParts)
        part->SetHoveredTree(true, false);
}

bool cAppModeEditorBase::ApplyWholePaint(const Zo::ResourceKey& paintKey)
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!mpModel || !properties || !properties->GetPropertyList(paintKey.mInstance, paintKey.mGroup, list) || !list)
        return false;
    uint32_t colourCount = 0, paintCount = 0;
    const float* colours = nullptr;
    const Zo::ResourceKey* paints = nullptr;
    // The colours are a colour array, or an array of three-vectors as the paint lists of slot
    // paints give them.
    if (!cPropertyList::GetArrayColorRGB(list, kPaintSlotColours, colourCount, colours) &&
        !cPropertyList::GetArrayVector3(list, kPaintSlotColours, colourCount, colours))
        colourCount = 0;
    if (!cPropertyList::GetArrayKey(list, kPaintSlotPaints, paintCount, paints))
        paintCount = 0;
    for (uint32_t i = 0; i < 3; ++i)
    {
        if (i < colourCount)
            mpModel->SetSkinColor(int(i), colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]);
        if (i < paintCount && paints[i].mInstance != 0)
            mpModel->SetSkinEffect(int(i), paints[i].mInstance);
    }
    list->Release();
    mbSavedOnce = 1;
    PushUndo(false, nullptr);
    const ModelColor first = mpModel->GetSkinColor(0), second = mpModel->GetSkinColor(1);
    AppLog("editor: paint %08x dropped on the creature: skin colour 1 (%.2f, %.2f, %.2f), 2 (%.2f, %.2f, %.2f)",
           paintKey.mInstance, first.r, first.g, first.b, second.r, second.g, second.b);
    return true;
}

cPaintTemplate* cAppModeEditorBase::MakePaintTemplateOf(const Zo::ResourceKey& itemKey)
{
    if (!mpModel)
        return nullptr;
    cEditorModel* source = nullptr;
    uint32_t validation[4] = {};
    if (!LoadModelFromKey(itemKey, source, validation) || !source)
    {
        AppLog("editor: paint template 0x%08x!0x%08x.0x%08x: its model could not be loaded", itemKey.mGroup,
               itemKey.mInstance, itemKey.mType);
        return nullptr;
    }
    auto* made = new cPaintTemplate(mpModel->mModelType);
    made->AddRef();
    const bool taken = made->TakeFrom(source);
    source->Release();
    if (!taken)
    {
        AppLog("editor: paint template %08x: its model keeps no skin slots", itemKey.mInstance);
        made->Release();
        return nullptr;
    }
    return made;
}

bool cAppModeEditorBase::ApplyPaintTemplateItem(const Zo::ResourceKey& itemKey)
{
    cPaintTemplate* made = MakePaintTemplateOf(itemKey);
    if (!made)
        return false;
    made->ApplyToModel(mpModel, cPaintTemplate::kAllSlots);
    made->Attach(mpModel);
    zostl::IntrusivePtrReset(mpPaintTemplateB);
    mpPaintTemplateB = made;
    mbSavedOnce = 1;
    auto* record = new cEditSettingsRecord;
    record->AddRef();
    CaptureEditSettings(record);
    record->mDroppedTemplate = itemKey;
    record->mPaintTemplateId = made->GetId();
    PushUndo(false, record);
    record->Release();
    RefreshLiveBake();
    const ModelColor first = mpModel->GetSkinColor(0), second = mpModel->GetSkinColor(1);
    AppLog("editor: paint template %08x (id %08x) dropped on the creature: skin colour 1 (%.2f, %.2f, %.2f), "
           "2 (%.2f, %.2f, %.2f)",
           itemKey.mInstance, made->GetId(), first.r, first.g, first.b, second.r, second.g, second.b);
    return true;
}

cPaintTemplate* cAppModeEditorBase::CurrentPaintTemplate()
{
    if (!mpModel)
        return nullptr;
    if (!mpPaintTemplateB || mpPaintTemplateB->GetModel() != mpModel)
    {
        // The current template follows the edited model: made from its own paint when the last
        // template painted another model, or none was made yet.
        auto* own = new cPaintTemplate(mpModel->mModelType);
        own->AddRef();
        own->TakeFrom(mpModel);
        own->Attach(mpModel);
        zostl::IntrusivePtrReset(mpPaintTemplateB);
        mpPaintTemplateB = own;
    }
    return mpPaintTemplateB;
}

bool cAppModeEditorBase::ApplyColourItem(const Zo::ResourceKey& itemKey)
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!mpModel || !properties || !properties->GetPropertyList(itemKey.mInstance, itemKey.mGroup, list) || !list)
        return false;
    float colour[3];
    const bool coloured = cPropertyList::GetColorRGB(list, kPaintItemColour, colour);
    list->Release();
    if (!coloured)
        return false;
    cPaintTemplate* current = CurrentPaintTemplate();
    // The paint palette keeps no current slot: the first, as a slot of -1 names it.
    constexpr int32_t kSlot = 0;
    current->SetColour(kSlot, colour);
    mpModel->SetSkinColor(kSlot, colour[0], colour[1], colour[2]);
    mbSavedOnce = 1;
    PushUndo(true, nullptr);
    RefreshLiveBake();
    AppLog("editor: colour %08x dropped on the creature: skin colour %d (%.2f, %.2f, %.2f)", itemKey.mInstance,
           kSlot + 1, colour[0], colour[1], colour[2]);
    return true;
}

bool cAppModeEditorBase::ApplyPaintTemplateColour(int32_t slot, const float colour[3], bool fromPalette)
{
    if (!mpModel || slot < 0 || slot >= cPaintTemplate::kSlotCount)
        return false;
    if (fromPalette)
    {
        const cPaletteItemRecord* item = GetPickedPaintItem();
        cPaintTemplate* made = item ? MakePaintTemplateOf(item->GetItemKey()) : nullptr;
        if (!made)
        {
            AppLog("editor: the paint palette's picked item makes no paint template for skin colour %d", slot + 1);
            return false;
        }
        made->ApplyToModel(mpModel, slot);
        made->Attach(mpModel);
        zostl::IntrusivePtrReset(mpPaintTemplateB);
        mpPaintTemplateB = made;
        AppLog("editor: paint template %08x (id %08x) of the palette gives skin colour %d",
               item->GetItemKey().mInstance, made->GetId(), slot + 1);
        return true;
    }
    cPaintTemplate* current = CurrentPaintTemplate();
    current->SetColour(slot, colour);
    current->ApplyToModel(mpModel, slot);
    AppLog("editor: the paint template's skin colour %d (%.2f, %.2f, %.2f)", slot + 1, colour[0], colour[1],
           colour[2]);
    return true;
}

void cAppModeEditorBase::RefreshLiveBake()
{
    if (!mpSaveServices || !mpModel || !mpSaveServices->HasBakeSet(EditorBakeSet::kLive) ||
        !mpSaveServices->IsComplete(EditorBakeSet::kLive))
        return;
    if (BakeLivePaint())
        AppLog("editor: the live set's paint baked again after the drop");
}

bool cAppModeEditorBase::BakeLivePaint()
{
    if (!mpSaveServices || !mpModel || PendingBakeRunning())
        return false;
    mpSaveServices->BakeModel(EditorBakeSet::kLive, mpModel);
    return true;
}

bool cAppModeEditorBase::IsButtonDown(int32_t button) const
{
    // Only the three buttons the mode names; the input library maps them to the keys (swapped
    // buttons honoured) through its source, which is the window layer while the desktop runs.
    if (button < kEditorButtonLeft || button > kEditorButtonRight)
        return false;
    return IsEditorMouseButtonDown(uint32_t(button));
}

bool cAppModeEditorBase::GetPointerPosition(int32_t& x, int32_t& y) const
{
    IMainWindow* main = MainWindowInterface();
    if (!main || !main->GetHandle())
        return false;
    float unitsX = 0, unitsY = 0;
    GetUICursorPosition(unitsX, unitsY);
    x = WholeUnits(unitsX);
    y = WholeUnits(unitsY);
    return true;
}

bool cAppModeEditorBase::OnPaletteDrop(const Zo::ResourceKey& itemKey, uint32_t kind, uint32_t itemKind)
{
    constexpr uint32_t kDropPaint = 0xECCC3657u;
    constexpr uint32_t kDropPart = 0xA2E50993u;
    constexpr uint32_t kDropPartRecord = 0xC9DB779Bu;
    if (kind == kDropPaint)
    {
        SetUsageFlag(12, 1);
        if (itemKind == kPaintKindTwoColours)
        {
            // A part's paint of two colours paints nothing dropped on the model.
            PlaySound(kAudioTwoColourPaintDropped);
            PlaySound(kSoundTwoColourPaintDropped);
        }
        else if (itemKind == kPaintKindWhole && ApplyWholePaint(itemKey))
        {
            RefreshLiveBake();
            PlaySound(kSoundWholePaintDropped);
        }
        else if ((itemKind == kPaintKindTemplate && ApplyPaintTemplateItem(itemKey)) ||
                 (itemKind == kPaintKindColour && ApplyColourItem(itemKey)))
        {
            PlaySound(kAudioTemplateDropped);
            PlaySound(kSoundTemplateDropped);
        }
        return true;
    }
    if (kind != kDropPart && kind != kDropPartRecord)
        return true;
    if (!IsButtonDown(kEditorButtonLeft))
        return false;
    if (kind == kDropPartRecord)
        DropDeadReferences();
    SetUsageFlag(0, 1);
    if (mpCurrentTool)
    {
        DropDeadReferences();
        return true;
    }
    // The palette holds the pointer while its cell is dragged out, so the drag's moves need not
    // have come here: the part is made, and pressed, where the pointer is now.
    int32_t pointerX = 0, pointerY = 0;
    if (GetPointerPosition(pointerX, pointerY))
    {
        mLastMouseX = pointerX;
        mLastMouseY = pointerY;
    }
    cEditorRigblock* part = nullptr;
    if (!CreatePart(part, itemKey, float(mLastMouseX), float(mLastMouseY), false) || !part)
    {
        DropDeadReferences();
        return true;
    }
    SetCurrentPart(part);
    AppLog("editor: part %08x added from the palette, %d parts", itemKey.mInstance,
           mpModel ? mpModel->GetRigblockCount() : 0);
    mHeldButton = 0;
    const bool handled = OnMouseDown(uint32_t(kEditorButtonLeft), mLastMouseX, mLastMouseY, 0);
    OnPartAdded(part);
    part->Release();
    return handled;
}
