/*
 * Drags a part, directly or by a handle, by solving chains of linked nodes. Setup picks the part,
 * builds its chain and one for its twin or its parent's twin, and sets mDragMode; the press
 * snapshots the transforms, and moves record the pointer. Update does the work once per frame: it
 * builds the ray, resets the targets, records child poses and runs the routine for the mode, which
 * sets node targets, mirrors them, solves and applies them to the parts. The release posts the
 * event and finishes the parts, and End frees the chains that the node lists point into.
 */
#include "editor/tools/PartDragTool.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/handles/EditorChainNode.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/IPartEditOperations.h"
#include "editor/tools/ModelHold.h"
#include "editor/tools/EditorSounds.h"
#include "editor/tools/IRigblockChain.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "graphics/world/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Handle states while the part is dragged and after.
constexpr int32_t kHandleStateDragged = 2;
constexpr int32_t kHandleStateReleased = 3;
// The free-drag plane stays below this share of the model's upper bound.
constexpr float kPlaneCeilingShare = 0.95f;

// The side of a value: -1 below -0.001, +1 above 0.001, else 0.
int32_t SideOfValue(float x)
{
    return x < -0.001f ? -1 : (x > 0.001f ? 1 : 0);
}

void Mirror(const float in[3], float out[3])
{
    out[0] = -in[0];
    out[1] = in[1];
    out[2] = in[2];
}

float Length(const float v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

float DistanceBetween(const float a[3], const float b[3])
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return Length(d);
}

// The kept effect that highlights the dragged part.
constexpr uint32_t kPartHighlightEffect = 0x03F1BF5Du;
constexpr uint32_t kKeyQ = 'Q';
constexpr uint32_t kKeyW = 'W';
constexpr uint32_t kKeyE = 'E';
// Pixels of pointer movement to units of a nudge.
constexpr float kNudgePerPixel = 0.01f;
// The far-side reversal: the view is not near the y axis, and the grab reaches far enough.
constexpr float kFarSideMaxDotY = 0.8f;
constexpr float kFarSideMinGrab = 0.05f;

} // namespace

cPartDragTool::cPartDragTool(IPartEditOperations* operations, EditorPointerRay ray, EditorCameraUp cameraUp)
    : mpOperations(operations), mRay(std::move(ray)), mCameraUp(std::move(cameraUp)), mSamples(kSampleCount)
{
}

cPartDragTool::~cPartDragTool()
{
    End();
    if (mpScorer)
        mpScorer->Release();
    if (mpHandle)
        mpHandle->Release();
}

void* cPartDragTool::Cast(uint32_t typeId)
{
    if (typeId == kKindId)
        return this;
    return cEditorTool::Cast(typeId);
}

// Climbs while the next ancestor is a segment or has flag 8 and returns the last part reached. For
// a part on segment S1, on segment S2, on a parent with neither flag, the answer is S2; a part
// with no such parent is its own base.
cEditorRigblock* cPartDragTool::FindLimbBase(cEditorRigblock* part)
{
    if (!part)
        return nullptr;
    cEditorRigblock* base = part;
    for (cEditorRigblock* p = part->GetParent(); p && (p->HasFlag(cEditorRigblock::kFlagSegment) || p->HasFlag(8));
         p = p->GetParent())
        base = p;
    return base;
}

// Gathers the whole sibling group of the part's node, so parts that share a parent node are given
// the same target during the drag. A node without a parent stands alone. The list holds plain
// pointers into the chain, and is empty when the chain or the node is missing.
void cPartDragTool::FillNodes(IRigblockChain* chain, const cEditorRigblock* part, std::vector<cEditorChainNode*>& out)
{
    out.clear();
    if (!chain)
        return;
    cEditorChainNode* node = chain->GetNode(part);
    if (!node)
        return;
    if (node->mpParent)
        out.assign(node->mpParent->mChildren.begin(), node->mpParent->mChildren.end());
    else
        out.push_back(node);
}

// Takes the pointer by reference and nulls it, which lets End run at the end of the drag and again
// from the destructor.
void cPartDragTool::FreeChain(IRigblockChain*& chain)
{
    if (!chain)
        return;
    chain->Clear();
    chain->Destroy();
    chain = nullptr;
}

cEditorPartHandle* cPartDragTool::HandleObject() const
{
    return mpPart ? mpPart->GetSizeHandle() : nullptr;
}

void cPartDragTool::Setup(cEditorPartHandle* handle, cEditorRigblock* part, ISpineSkinSet* skins, float offsetX,
                          float offsetY, float offsetZ, uint32_t modifiers)
{
    mpSkins = skins;
    zostl::IntrusivePtrAssign(mpHandle, handle);
    mGrabOffset[0] = offsetX;
    mGrabOffset[1] = offsetY;
    mGrabOffset[2] = offsetZ;
    mModifiers = modifiers;

    // A handle decides the part and overrides the argument. With the limb-base modifier, and
    // without the re-parent one, the drag moves to the base of the limb, and the grab offset grows
    // by the way from the pressed part to the base. With the part at x 1 and the base at x 3, 2 is
    // added, so the pointer stays on the pressed part.
    if (handle)
        part = handle->GetPart();
    else if (part && (modifiers & kModifierLimbBase) && !(modifiers & kModifierReparent))
    {
        cEditorRigblock* base = FindLimbBase(part);
        for (int i = 0; i < 3; ++i)
            mGrabOffset[i] += base->mPosition[i] - part->mPosition[i];
        part = base;
    }
    mpPart = part;
    if (!part || !mpOperations)
        return;

    const bool findLimbRoot = handle != nullptr;
    mpChain = mpOperations->BuildChain(part, findLimbRoot);
    cEditorRigblock* twin = part->GetTwin();
    cEditorRigblock* parentTwin = part->GetParent() ? part->GetParent()->GetTwin() : nullptr;
    // At most one extra chain is built here: the twin's when the part has a twin, otherwise the
    // parent twin's, and that one only for a handle drag. Later code takes either being null as
    // normal.
    if (twin)
        mpTwinChain = mpOperations->BuildChain(twin, findLimbRoot);
    else if (handle && parentTwin)
        mpParentTwinChain = mpOperations->BuildChain(parentTwin, true);

    FillNodes(mpChain, part, mDragNodes);
    FillNodes(mpTwinChain, twin, mTwinNodes);
    mParentTwinNodes.clear();
    if (mpParentTwinChain)
        if (cEditorChainNode* node = mpParentTwinChain->GetNode(parentTwin))
            mParentTwinNodes.assign(node->mChildren.begin(), node->mChildren.end());

    if (handle)
    {
        cEditorChainNode* node = mpChain ? mpChain->GetNode(part) : nullptr;
        // -1, for a missing chain or node, falls to the default case: mode 3 without a new scorer.
        // When there is no scorer SamplePath answers 0, and UpdateScoredPath keeps the part's
        // position as the target unless the camera-plane modifier or a nudge key supplies another.
        const int32_t kind = node ? node->mKind : -1;
        switch (kind)
        {
        case 0:
        case 4:
        case 5:
            mDragMode = kind;
            break;
        case 1:
        case 2:
        case 3:
            mDragMode = kind;
            mpScorer = CreatePlacementScorer(kind);
            if (mpScorer)
                mpScorer->AddRef();
            break;
        default:
            mDragMode = 3;
            break;
        }
    }
    else
        mDragMode = part->SelfOrAncestorHasFlags() ? 7 : 6;

    // The release compares this parent with the final one to choose the event. The grab offset
    // kept below is restored when UpdatePressedPart releases a part from its snap.
    mpStartParent = part->GetParent();
    mStartDragMode = mDragMode;
    std::copy(mGrabOffset, mGrabOffset + 3, mStartGrabOffset);
    std::copy(part->mPosition, part->mPosition + 3, mStartPosition);
    if (mpChain)
        mpChain->SetRestPose(part);
    if (mpTwinChain)
        mpTwinChain->SetRestPose(twin);
}

bool cPartDragTool::OnMouseDown(int32_t, float x, float y, uint32_t modifiers)
{
    if (!mpPart || !mpOperations)
        return true;
    cModelHold hold(mpPart->GetModel());
    mModifiers = modifiers;
    // Equal current and last positions make Update return early, so nothing moves until the
    // pointer does.
    mMouseX = mLastX = x;
    mMouseY = mLastY = y;
    // The chains are snapshotted before PrepareUnmirroredMove and RefreshTwinsExcept run, so the
    // saved transforms are those from before the edit.
    for (IRigblockChain* chain : {mpChain, mpTwinChain, mpParentTwinChain})
        if (chain)
            mpOperations->SnapshotTransforms(chain->GetRootPart(), chain->GetParts());
    if (mpChain)
    {
        if (!mpPart->MirrorsEdits())
            mpOperations->PrepareUnmirroredMove(mpChain->GetParts());
        mpChain->RefreshTwinsExcept(mpPart);
    }
    cEditorPartHandle* own = HandleObject();
    mpPart->HideHandles(own, true);
    if (own)
        own->SetState(kHandleStateDragged, false);
    ComputeFreeDragPlane();
    return true;
}

// Sets the plane a loose part is dragged over, at the press and again when UpdateOnSurface loses
// the parent. The height is raised to the chain's lowest allowed height first and capped last, so
// the cap wins. With a lowest height of 0.5 and a ceiling of 10, a root at 0.2 gives 0.5 and a
// root at 12 gives 9.5.
void cPartDragTool::ComputeFreeDragPlane()
{
    cEditorRigblock* root = mpChain ? mpChain->GetRootPart() : nullptr;
    if (!root)
        root = mpPart;
    std::copy(root->mPosition, root->mPosition + 3, mPlanePoint);
    if (mpChain)
        mPlanePoint[2] = std::max(mPlanePoint[2], mpChain->GetLowestAllowedHeight());
    if (cEditorModel* model = mpPart->GetModel())
        mPlanePoint[2] = std::min(mPlanePoint[2], kPlaneCeilingShare * model->GetBoundsCeiling());
    float up[3] = {0, 0, 1};
    if (mCameraUp)
        mCameraUp(up);
    // Horizontal while the camera is level, turning towards the camera as it tilts.
    const float o = std::fabs(up[2]);
    for (int i = 0; i < 3; ++i)
        mPlaneNormal[i] = (i == 2 ? o : 0.0f) + (o - 1.0f) * up[i];
}

// Stores the pointer and leaves the drag itself to Update, so several moves within one frame cost
// one solve. The root flag is swapped for flag 51 on a move, not at the press, so a click without
// movement leaves both flags alone.
bool cPartDragTool::OnMouseMove(float x, float y, uint32_t modifiers)
{
    mMouseX = x;
    mMouseY = y;
    mModifiers = modifiers;
    if (mpPart && mpPart->HasFlag(cEditorRigblock::kFlagRoot) && !mpPart->HasFlag(51))
    {
        mpPart->SetFlag(cEditorRigblock::kFlagRoot, false);
        mpPart->SetFlag(51, true);
    }
    return true;
}

bool cPartDragTool::OnMouseUp(int32_t, float, float, uint32_t)
{
    if (!mpPart || !mpOperations)
        return true;
    cEditorRigblock* part = mpPart;
    // mpPart is not counted, so this reference keeps the part alive through the calls below, up to
    // the last flag test.
    part->AddRef();
    if (HasChanged())
    {
        cEditorRigblock* anchor = mpChain ? mpChain->GetAnchorPart() : nullptr;
        if (!anchor)
            anchor = part;
        const uint32_t event = AttachmentEventFor(mpStartParent != nullptr, part->GetParent() != nullptr);
        if (event)
            PostEditorEvent(event, anchor, anchor->GetModel());
    }
    for (IRigblockChain* chain : {mpChain, mpTwinChain, mpParentTwinChain})
        if (chain)
        {
            chain->FinishParts();
            chain->RefreshSides();
        }
    cEditorRigblock::PropagateFlag58(part);
    if (mpChain)
        mpOperations->UpdateLinks({mpChain->GetRootPart()});
    mpOperations->ReapplyPlacementStates(part, mpSkins);
    mpOperations->EndPartEdit(part);
    if (cEditorPartHandle* own = HandleObject())
        own->SetState(kHandleStateReleased, false);
    if (part->TestFlags57Or58())
        mpOperations->RebuildTwinBelowParent(part);
    part->Release();
    return true;
}

void cPartDragTool::End()
{
    FreeChain(mpChain);
    FreeChain(mpTwinChain);
    FreeChain(mpParentTwinChain);
    mDragNodes.clear();
    mTwinNodes.clear();
    mParentTwinNodes.clear();
}

// Q nudges along z, W along y and E along x, tested in that order, so Q wins when several are
// held. -1 means no nudge, also when no key query was set.
int cPartDragTool::NudgeAxis() const
{
    if (!mKeyDown)
        return -1;
    if (mKeyDown(kKeyQ))
        return 2;
    if (mKeyDown(kKeyW))
        return 1;
    if (mKeyDown(kKeyE))
        return 0;
    return -1;
}

// Plays once on entering the limit and rearms on the first step without it: limited, limited,
// free, limited gives two sounds.
void cPartDragTool::LimitSound(bool limited)
{
    if (limited && !mbLimitSoundLatched)
    {
        mbLimitSoundLatched = true;
        PlayEditorSound(kLimitSound);
    }
    else if (!limited && mbLimitSoundLatched)
        mbLimitSoundLatched = false;
}

void cPartDragTool::ClosingSequence()
{
    cEditorRigblock::PropagateFlag58(mpPart);
    if (mpChain)
    {
        mpOperations->UpdateLinks({mpChain->GetRootPart()});
        mpOperations->UpdatePlacement(mpChain->GetParts(), nullptr);
    }
}

// Puts back the poses Update recorded before the move. After a change of side they go to
// MirrorChildPoses instead, which needs the twin chain; without one they stay as the drag left
// them.
void cPartDragTool::ChildPoses(bool sideChanged)
{
    if (sideChanged)
    {
        if (mpTwinChain)
            mpOperations->MirrorChildPoses(mAttachedA, mAttachedB);
        return;
    }
    mpOperations->RestoreChildPoses(mAttachedA);
    mpOperations->RestoreChildPoses(mAttachedB);
}

// Writes each drag node's target with x negated, (2, 1, 3) becoming (-2, 1, 3), to two places: the
// node of the part's twin, and the children of the parent twin's node. The second covers drags
// where the part has no twin but its parent has. The call must be repeated after a step that
// changes the drag targets, or the twin side lags behind.
void cPartDragTool::MirrorTargetsToTwin()
{
    for (cEditorChainNode* q : mDragNodes)
    {
        float mirrored[3];
        Mirror(q->mTarget, mirrored);
        if (cEditorRigblock* twin = q->mpPart ? q->mpPart->GetTwin() : nullptr)
            for (cEditorChainNode* t : mTwinNodes)
                if (t->mpPart == twin)
                    std::copy(mirrored, mirrored + 3, t->mTarget);
        cEditorRigblock* parentPart = q->mpParent ? q->mpParent->mpPart : nullptr;
        cEditorRigblock* parentTwin = parentPart ? parentPart->GetTwin() : nullptr;
        IRigblockChain* other = mpParentTwinChain ? mpParentTwinChain : mpTwinChain;
        if (!parentTwin || !other)
            continue;
        if (cEditorChainNode* node = other->GetNode(parentTwin))
            for (cEditorChainNode* child : node->mChildren)
                std::copy(mirrored, mirrored + 3, child->mTarget);
    }
}

// First of three steps around a change of side: this, then FlipSide, then CrossLinkSideLinks. Both
// lists are stored before any node is relinked, and CrossLinkSideLinks reads them afterwards. A
// missing chain gives an empty list, so the loops below do not touch a null pointer.
void cPartDragTool::RebuildSideLinks()
{
    mSideLinksA = mpChain ? mpChain->ListSideLinks() : std::vector<cEditorChainNode*>{};
    mSideLinksB = mpTwinChain ? mpTwinChain->ListSideLinks() : std::vector<cEditorChainNode*>{};
    for (cEditorChainNode* node : mSideLinksA)
        mpChain->RelinkToParent(node);
    for (cEditorChainNode* node : mSideLinksB)
        mpTwinChain->RelinkToParent(node);
}

void cPartDragTool::CrossLinkSideLinks()
{
    if (!mpTwinChain || !mpChain)
        return;
    auto copyAcross = [](const std::vector<cEditorChainNode*>& links, IRigblockChain* into) {
        for (cEditorChainNode* node : links)
        {
            cEditorRigblock* parentPart = node->mpParent ? node->mpParent->mpPart : nullptr;
            if (!parentPart || !parentPart->GetTwin() || !node->mpPart || !node->mpPart->GetTwin())
                continue;
            if (cEditorChainNode* onto = into->GetNode(node->mpPart->GetTwin()))
                into->CopyMirrored(node, onto);
        }
    };
    copyAcross(mSideLinksA, mpTwinChain);
    copyAcross(mSideLinksB, mpChain);
}

// Walks one chain from its root with an explicit stack and writes mirrored targets into the other.
// A part without a twin falls back to the children of its parent's twin. Pushing the children in
// reverse makes them come off the stack in their own order.
void cPartDragTool::MirrorSubtreeTargets(IRigblockChain* from, IRigblockChain* into)
{
    if (!from || !into)
        return;
    cEditorChainNode* root = from->GetNode(from->GetRootPart());
    std::vector<cEditorChainNode*> pending;
    if (root)
        pending.push_back(root);
    while (!pending.empty())
    {
        cEditorChainNode* node = pending.back();
        pending.pop_back();
        float mirrored[3];
        Mirror(node->mTarget, mirrored);
        cEditorRigblock* parentPart = node->mpParent ? node->mpParent->mpPart : nullptr;
        if (cEditorRigblock* twin = node->mpPart ? node->mpPart->GetTwin() : nullptr)
        {
            if (cEditorChainNode* onto = into->GetNode(twin))
                std::copy(mirrored, mirrored + 3, onto->mTarget);
        }
        else if (parentPart && parentPart->GetTwin())
        {
            if (cEditorChainNode* onto = into->GetNode(parentPart->GetTwin()))
                for (cEditorChainNode* child : onto->mChildren)
                    std::copy(mirrored, mirrored + 3, child->mTarget);
        }
        for (auto it = node->mChildren.rbegin(); it != node->mChildren.rend(); ++it)
            pending.push_back(*it);
    }
}

// Reads part positions, not targets, so it must run before the drag moves anything. A part on the
// centre plane takes the side its first child leans to: a part at x 0 and a child at x 0.3 give
// +1. 0 means that no side can be told.
int32_t cPartDragTool::FirstDragSide() const
{
    if (mDragNodes.empty() || !mDragNodes[0]->mpPart)
        return 0;
    const cEditorChainNode* node = mDragNodes[0];
    const int32_t side = SideOfValue(node->mpPart->mPosition[0]);
    if (side != 0 || node->mChildren.empty() || !node->mChildren[0]->mpPart)
        return side;
    return SideOfValue(node->mChildren[0]->mpPart->mPosition[0] - node->mpPart->mPosition[0]);
}

// Compares the side before the move with the side of the first drag target, so the targets must be
// set first. With byNodes the side links are rebuilt and the node groups flipped; otherwise each
// chain flips by part. The result tells ChildPoses whether to mirror the poses.
bool cPartDragTool::FlipSides(int32_t sideBefore, bool byNodes)
{
    if (mDragNodes.empty() || !mpOperations->SideChanged(sideBefore, SideOfValue(mDragNodes[0]->mTarget[0])))
        return false;
    if (byNodes)
    {
        RebuildSideLinks();
        mpChain->FlipSide(mDragNodes, true);
        if (mpTwinChain)
            mpTwinChain->FlipSide(mTwinNodes, false);
        CrossLinkSideLinks();
    }
    else
    {
        mpChain->FlipSidePart(mpPart, true);
        if (mpTwinChain && mpPart->GetTwin())
            mpTwinChain->FlipSidePart(mpPart->GetTwin(), false);
    }
    return true;
}

// wantParent tells whether the hit part counts as a possible new parent rather than the skin
// surface. It is true when no surface was hit, or when the part lies nearer to the ray's origin
// and is not a body part: distances of 3 against 5 give true, 5 against 3 false. It implies a
// non-null result, which the callers rely on for ReattachPart.
cEditorRigblock* cPartDragTool::FindOverPart(const float origin[3], const float direction[3], float hitPoint[3],
                                             bool& wantParent)
{
    const std::vector<cEditorRigblock*> parts = mpChain->GetParts();
    float surfacePoint[3] = {0, 0, 0};
    cEditorRigblock* surfacePart =
        mpOperations->PickSurfaceUnderRay(mpPart, origin, direction, mpSkins, parts, surfacePoint);
    cEditorRigblock* hitPart = mpOperations->FindPartUnderRay(origin, direction, mpPart, parts, hitPoint);
    wantParent = (!surfacePart && hitPart) ||
                 (hitPart && surfacePart && DistanceBetween(hitPoint, origin) < DistanceBetween(surfacePoint, origin) &&
                  !hitPart->HasFlag(cEditorRigblock::kFlagBody));
    return hitPart;
}

float cPartDragTool::GetMaxFreeHeight() const
{
    cEditorModel* model = mpPart ? mpPart->GetModel() : nullptr;
    return model ? kPlaneCeilingShare * model->GetBoundsCeiling() : 0.0f;
}

void cPartDragTool::Update(float)
{
    if (!mpPart || !mpPart->GetModel() || !mpOperations || !mpChain || (mMouseX == mLastX && mMouseY == mLastY))
        return;
    mbChanged = true;
    float origin[3] = {0, 0, 0};
    float direction[3] = {0, 0, -1};
    if (!mRay || !mRay(mMouseX, mMouseY, origin, direction))
    {
        // The position counts as handled even without a ray, so the next try waits for the pointer
        // to move again.
        mLastX = mMouseX;
        mLastY = mMouseY;
        return;
    }
    if (mDragMode == 6 || mDragMode == 7)
    {
        // A part on the far side of the symmetry plane is picked on the far side's surface: the
        // ray starts as far behind the origin as the camera is in front and looks back.
        const float size = mpPart->GetModel()->GetBoundsWidth();
        const bool partPositive = mpPart->mPosition[0] >= 0.0f;
        const bool originPositive = origin[0] >= 0.0f;
        // For a model 4 wide the grab offset must be longer than 0.05 * 4 = 0.2. The reversal then
        // turns an origin of (10, 0, 0) looking along (-1, 0, 0) into (-10, 0, 0) looking along
        // (1, 0, 0), which relies on a direction of unit length.
        if (std::fabs(direction[1]) < kFarSideMaxDotY && Length(mGrabOffset) > kFarSideMinGrab * size &&
            partPositive != originPositive)
        {
            const float reach = 2.0f * Length(origin);
            for (int i = 0; i < 3; ++i)
            {
                origin[i] += direction[i] * reach;
                direction[i] = -direction[i];
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        origin[i] += mGrabOffset[i];

    for (IRigblockChain* chain : {mpChain, mpTwinChain, mpParentTwinChain})
        if (chain)
            chain->ResetTargets(true);
    // Recorded before the mode's routine moves any part, because ChildPoses later restores or
    // mirrors these poses.
    mAttachedA.clear();
    mAttachedB.clear();
    mpOperations->RecordChildPoses(mpChain->GetRootPart(), mAttachedA);
    if (mpTwinChain)
        mpOperations->RecordChildPoses(mpTwinChain->GetRootPart(), mAttachedB);
    if (mpParentTwinChain)
        mpOperations->RecordChildPoses(mpParentTwinChain->GetRootPart(), mAttachedB);
    const int32_t sideBefore = FirstDragSide();

    switch (mDragMode)
    {
    case 0:
        UpdateFloorSlide(origin, direction, sideBefore);
        break;
    case 1:
    case 2:
    case 3:
        UpdateScoredPath(origin, direction, sideBefore);
        break;
    case 4:
    case 5:
        UpdateOnSurface(origin, direction);
        break;
    case 6:
    case 7:
        UpdatePressedPart(origin, direction, sideBefore);
        break;
    default:
        break;
    }
    // Advanced last, as a nudge measures the pointer's travel from mLastX.
    mLastX = mMouseX;
    mLastY = mMouseY;
}

void cPartDragTool::UpdateFloorSlide(const float origin[3], const float direction[3], int32_t sideBefore)
{
    cEditorChainNode* node = mpChain->GetNode(mpPart);
    if (!node)
        return;
    // The hit point itself is not used; a ray that misses z = 0 ends the step here, before the
    // division by direction[2] below.
    float floorHit[3];
    if (!RayPlaneIntersect(origin, direction, Placement::kZero, Placement::kAxisZ, floorHit))
        return;
    float ground[3] = {0, 0, 0};
    mpOperations->GetGroundOffset(mpPart, ground);
    float target[3];
    // The distance along the ray to height ground[2]: from z 10 with a direction z of -0.5 down to
    // height 1 it is (1 - 10) / -0.5 = 18.
    const float s = (ground[2] - origin[2]) / direction[2];
    for (int i = 0; i < 3; ++i)
        target[i] = origin[i] + direction[i] * s;
    if (mpPart->HasFlag(cEditorRigblock::kFlagOnPlane) && mpPart->GetModel()->GetMirrorEdits())
    {
        float centre[3], mirrored[3];
        Mirror(target, mirrored);
        // The part goes to the centre plane when the ray's hit there lies nearer to its present
        // position than both the target and the target's mirror image. For distances of 0.2
        // against 0.5 and 0.5, x becomes 0.
        if (RayPlaneIntersect(origin, direction, Placement::kZero, Placement::kAxisX, centre))
            if (DistanceBetween(centre, mpPart->mPosition) < DistanceBetween(target, mpPart->mPosition) &&
                DistanceBetween(centre, mpPart->mPosition) < DistanceBetween(mirrored, mpPart->mPosition))
                target[0] = 0.0f;
    }
    std::copy(target, target + 3, node->mTarget);
    const bool locked = mpPart->TestFlags57Or58();
    if (!mpChain->SnapToCentreLine(mDragNodes))
        mpChain->SnapToSides(mDragNodes);
    const bool limitedA = mpChain->ClampTargets(mDragNodes);
    MirrorTargetsToTwin();
    bool sideChanged = false;
    if (!locked && mpOperations->SideChanged(sideBefore, SideOfValue(node->mTarget[0])))
    {
        RebuildSideLinks();
        mpChain->FlipSide(mDragNodes, true);
        if (mpTwinChain)
            mpTwinChain->FlipSide(mTwinNodes, false);
        CrossLinkSideLinks();
        sideChanged = true;
    }
    const float nodeTarget[3] = {node->mTarget[0], node->mTarget[1], node->mTarget[2]};
    mpChain->SetNodeTarget(node, nodeTarget);
    mpChain->Solve();
    const bool limitedB = mpChain->ClampAll(false);
    if (mpTwinChain && mpPart->GetTwin())
        if (cEditorChainNode* twinNode = mpTwinChain->GetNode(mpPart->GetTwin()))
        {
            float mirrored[3];
            Mirror(nodeTarget, mirrored);
            mpTwinChain->SetNodeTarget(twinNode, mirrored);
            mpTwinChain->Solve();
            mpTwinChain->ClampAll(false);
        }
    LimitSound(limitedB || limitedA);
    for (IRigblockChain* chain : {mpChain, mpTwinChain})
        if (chain)
        {
            chain->GroundJoints(false);
            chain->ApplyToParts();
            chain->UpdateAttachments();
        }
    ChildPoses(sideChanged);
    ClosingSequence();
}

// Scores points between the far and the near end of the segment and keeps the one with the lowest
// score in mBestSample. The return value is the number of points scored, 0 without a scorer, and
// mBestSample belongs to this call only when it is above 0.
int cPartDragTool::SamplePath(const cEditorChainNode* node, const float nearPoint[3], const float farPoint[3],
                              int count)
{
    if (!mpScorer || count < 2)
        return 0;
    if (int(mSamples.size()) < count)
        mSamples.resize(size_t(count));
    float rayOrigin[3] = {0, 0, 0};
    float rayDirection[3] = {0, 0, -1};
    if (mRay)
        mRay(mMouseX, mMouseY, rayOrigin, rayDirection);

    int evaluated = 0;
    int first = 0;
    int steps = count - 1;
    mBestSampleIndex = -1;
    auto keep = [&](int index) {
        const PathSample& sample = mSamples[size_t(index)];
        // Strictly lower, so on a tie the earlier sample stays; the centre-plane point in slot 0
        // therefore wins against an equal score.
        if (mBestSampleIndex < 0 || sample.mScore < mBestSample.mScore)
        {
            mBestSampleIndex = index;
            mBestSample = sample;
        }
        if (index == 0 || evaluated == 1 || sample.mScore > mWorstSample.mScore)
            mWorstSample = sample;
    };
    const bool crosses = (nearPoint[0] < 0.0f) != (farPoint[0] < 0.0f);
    if (crosses || (node && node->mpPart && node->mpPart->HasFlag(cEditorRigblock::kFlagOnPlane)))
    {
        // The crossing of x = 0 (the nearer end's side kept when the segment runs along it).
        const float span = farPoint[0] - nearPoint[0];
        // Finds where x is 0: far x 3 and near x -1 give span 4 and t 0.75, and 3 - 4 * 0.75 = 0.
        // When the part is on the plane but the segment misses it, the clamp picks the end closest
        // to the plane and x is forced to 0 below. A span of 0 takes the midpoint.
        const float t = span != 0.0f ? std::clamp(farPoint[0] / span, 0.0f, 1.0f) : 0.5f;
        PathSample& sample = mSamples[0];
        float along[3];
        for (int i = 0; i < 3; ++i)
        {
            sample.mPosition[i] = farPoint[i] + (nearPoint[i] - farPoint[i]) * t;
            along[i] = farPoint[i] - nearPoint[i];
        }
        sample.mPosition[0] = 0.0f;
        const float length = Length(along);
        if (length > 0)
            for (float& c : along)
                c /= length;
        sample.mScore = mpScorer->Evaluate(node, sample.mPosition, rayOrigin, along);
        ++evaluated;
        keep(0);
        first = 1;
        // The plane point used one slot, so the rest share one step less and still reach both
        // ends: with count 5, f runs 0, 1/3, 2/3, 1 instead of 0, 0.25, 0.5, 0.75, 1.
        steps = count - 2;
    }
    for (int k = 0; first + k < count; ++k)
    {
        PathSample& sample = mSamples[size_t(first + k)];
        const float f = steps > 0 ? float(k) / float(steps) : 0.0f;
        for (int i = 0; i < 3; ++i)
            sample.mPosition[i] = farPoint[i] + (nearPoint[i] - farPoint[i]) * f;
        sample.mScore = mpScorer->Evaluate(node, sample.mPosition, rayOrigin, rayDirection);
        ++evaluated;
        keep(first + k);
    }
    return evaluated;
}

// Takes the target from the first source that applies: the camera-plane modifier, a nudge key, or
// the best sample along the ray through the part. If that source yields nothing, the target stays
// at the part's position.
void cPartDragTool::UpdateScoredPath(const float origin[3], const float direction[3], int32_t sideBefore)
{
    const int axis = NudgeAxis();
    const bool nudge = axis >= 0;
    float target[3] = {mpPart->mPosition[0], mpPart->mPosition[1], mpPart->mPosition[2]};
    if (mModifiers & kModifierCameraPlane)
    {
        const float normal[3] = {-direction[0], -direction[1], -direction[2]};
        float hit[3];
        if (RayPlaneIntersect(origin, direction, mpPart->mPosition, normal, hit))
            std::copy(hit, hit + 3, target);
    }
    else if (nudge)
        target[axis] += kNudgePerPixel * (mMouseX - mLastX);
    else if (cEditorChainNode* node = mpChain->GetNode(mpPart))
    {
        float nearPoint[3], farPoint[3];
        if (mpOperations->RayThroughPart(mpPart, origin, direction, nearPoint, farPoint) &&
            SamplePath(node, nearPoint, farPoint) > 0)
        {
            std::copy(mBestSample.mPosition, mBestSample.mPosition + 3, target);
            if (mpScorer->WantsDirectionSnap())
            {
                float anchor[3];
                node->GetParentPoint(cEditorChainNode::kPartPosition, anchor);
                const float v[3] = {target[0] - anchor[0], target[1] - anchor[1], target[2] - anchor[2]};
                float snapped[3];
                if (Placement::SnapDirectionToGrid(v, snapped, 1.0f))
                    for (int i = 0; i < 3; ++i)
                        target[i] = anchor[i] + snapped[i];
            }
        }
    }
    for (cEditorChainNode* q : mDragNodes)
        std::copy(target, target + 3, q->mTarget);
    // The centre-line snap comes before the test for a change of side. The side snap and the clamp
    // come after it and can move the targets, so the twin's targets are mirrored a second time
    // below.
    const bool moved = mpChain->SnapToCentreLine(mDragNodes);
    MirrorTargetsToTwin();
    const bool sideChanged = !mpPart->TestFlags57Or58() && FlipSides(sideBefore, true);
    if (!moved)
        mpChain->SnapToSides(mDragNodes);
    // This clamp and the ClampAll after the solve are skipped for the dragged chain while a nudge
    // key is held, so a nudge plays no limit sound.
    const bool limitedA = nudge ? false : mpChain->ClampTargets(mDragNodes);
    MirrorTargetsToTwin();
    // Targets are propagated from the nodes below only when none of the chains has a joint, and
    // nodes of kind 2 are left out.
    bool hasJoints = false;
    for (IRigblockChain* chain : {mpChain, mpTwinChain, mpParentTwinChain})
        hasJoints = hasJoints || (chain && chain->GetJointCount() > 0);
    if (!hasJoints)
    {
        auto propagate = [](IRigblockChain* chain, const std::vector<cEditorChainNode*>& nodes) {
            if (chain)
                for (cEditorChainNode* node : nodes)
                    if (node->mKind != 2)
                        chain->PropagateTarget(node);
        };
        propagate(mpChain, mDragNodes);
        propagate(mpTwinChain, mTwinNodes);
        propagate(mpParentTwinChain, mParentTwinNodes);
    }
    mpChain->Solve();
    const bool limitedB = nudge ? false : mpChain->ClampAll(false);
    LimitSound(limitedA || limitedB);
    mpChain->GroundJoints(false);
    mpOperations->SnapshotTransforms(mpChain->GetRootPart(), mpChain->GetParts());
    mpChain->ApplyToParts();
    for (IRigblockChain* chain : {mpTwinChain, mpParentTwinChain})
        if (chain)
        {
            chain->Solve();
            chain->ClampAll(false);
            chain->GroundJoints(false);
            mpOperations->SnapshotTransforms(chain->GetRootPart(), chain->GetParts());
            chain->ApplyToParts();
        }
    ChildPoses(sideChanged);
    mpChain->UpdateAttachments();
    ClosingSequence();
    if (mDragMode != 2 && !hasJoints)
        mpChain->RebaseRest(mpPart);
}

void cPartDragTool::UpdateOnSurface(const float origin[3], const float direction[3])
{
    const int axis = NudgeAxis();
    const bool nudge = axis >= 0;
    cEditorRigblock* const parentBefore = mpPart->GetParent();
    const int32_t sideBefore = FirstDragSide();
    float hitPoint[3] = {0, 0, 0};
    bool wantParent = false;
    cEditorRigblock* hitPart = FindOverPart(origin, direction, hitPoint, wantParent);
    const std::vector<cEditorRigblock*> parts = mpChain->GetParts();
    if (nudge)
    {
        float position[3] = {mpPart->mPosition[0], mpPart->mPosition[1], mpPart->mPosition[2]};
        // Horizontal pointer travel drives whichever axis the key selects, as in UpdateScoredPath:
        // 15 pixels to the right move the part by 0.15.
        position[axis] += kNudgePerPixel * (mMouseX - mLastX);
        mpOperations->MoveTo(mpPart, position, mpPart->mOrientation);
    }
    else if (wantParent && (mModifiers & kModifierReparent))
    {
        if (hitPart != mpPart->GetParent())
        {
            mpOperations->SnapshotTransforms(mpChain->GetRootPart(), parts);
            mpOperations->ReattachPart(mpPart, parts, hitPart, hitPoint);
        }
    }
    else
    {
        if (mpPart->HasFlag(cEditorRigblock::kFlagSnapped))
            mpOperations->ClearFlag12State(mpPart);
        float point[3], normal[3];
        const bool placed =
            mpOperations->PlaceRigblockOnSurface(mpPart, parts, origin, direction, mpSkins, point, normal);
        // Worked out in the step in which the part loses its parent, and used just below to place
        // it. Mode 6 then takes over, so later steps do not come back here until UpdatePressedPart
        // sets mode 4 or 5.
        if (!mpPart->GetParent() && parentBefore)
            mpOperations->ComputeSupportPlane(mpPart, direction, mSupportNormal, mSupportPoint);
        if (placed && !mpPart->GetParent())
            mpOperations->PlaceOnSupportPlane(mpPart, origin, direction, mSupportNormal, mSupportPoint);
    }
    if (!mpPart->GetParent())
    {
        mpPart->SetFlag(cEditorRigblock::kFlagSnapped, false);
        ComputeFreeDragPlane();
        mDragMode = 6;
    }
    // Here the part was moved first, so the nodes take their targets from the part instead of the
    // part from the nodes.
    for (cEditorChainNode* q : mDragNodes)
        std::copy(mpPart->mPosition, mpPart->mPosition + 3, q->mTarget);
    mpChain->SnapToCentreLine(mDragNodes);
    for (cEditorChainNode* q : mDragNodes)
        mpChain->PropagateTarget(q);
    MirrorTargetsToTwin();
    const bool sideChanged = !mpPart->TestFlags57Or58() && FlipSides(sideBefore, false);
    // Joints are settled in one chain and the resulting targets mirrored to the other. The dragged
    // chain is preferred; the twin's is used when the dragged one has no joints.
    if (mpChain->GetJointCount() == 0)
    {
        if (mpTwinChain && mpTwinChain->GetJointCount() > 0)
        {
            mpTwinChain->SettleJoints();
            MirrorSubtreeTargets(mpTwinChain, mpChain);
        }
    }
    else
    {
        mpChain->SettleJoints();
        MirrorSubtreeTargets(mpChain, mpTwinChain);
    }
    mpChain->Solve();
    // The short circuit skips the clamp of the dragged chain during a nudge; the twin's chain is
    // clamped either way.
    LimitSound(!nudge && mpChain->ClampAll(false));
    if (mpTwinChain)
    {
        mpTwinChain->Solve();
        mpTwinChain->ClampAll(false);
    }
    for (IRigblockChain* chain : {mpChain, mpTwinChain})
        if (chain)
        {
            chain->GroundJoints(false);
            chain->GroundEnds(false);
        }
    for (IRigblockChain* chain : {mpChain, mpTwinChain})
        if (chain)
            chain->ApplyToParts();
    ChildPoses(sideChanged);
    for (IRigblockChain* chain : {mpChain, mpTwinChain})
        if (chain)
            chain->UpdateAttachments();
    ClosingSequence();
}

void cPartDragTool::UpdatePressedPart(const float origin[3], const float direction[3], int32_t sideBefore)
{
    // Mode 7, which Setup chooses when SelfOrAncestorHasFlags answers true, lets the part move
    // only when it is the chain's root or the re-parent modifier is held.
    if (mDragMode == 7 && !(mModifiers & kModifierReparent) && mpChain->GetRootPart() != mpPart)
        return;
    bool placed = false;
    cEditorRigblock* parent = mpPart->GetParent();
    if (!parent || parent->HasFlag(cEditorRigblock::kFlagBody) || (mModifiers & kModifierReparent))
    {
        float hitPoint[3] = {0, 0, 0};
        bool wantParent = false;
        cEditorRigblock* hitPart = FindOverPart(origin, direction, hitPoint, wantParent);
        const std::vector<cEditorRigblock*> parts = mpChain->GetParts();
        if (wantParent && (mModifiers & kModifierReparent))
        {
            if (hitPart != mpPart->GetParent())
            {
                mpOperations->SnapshotTransforms(mpChain->GetRootPart(), parts);
                mpOperations->ReattachPart(mpPart, parts, hitPart, hitPoint);
                // Uses the position after ReattachPart, so the offset grows by how far from the
                // hit point the part came to rest.
                for (int i = 0; i < 3; ++i)
                    mGrabOffset[i] += mpPart->mPosition[i] - hitPoint[i];
                if (Zo::Messaging::MessageServer* server = GetMessageManager())
                {
                    auto* message = new cPartDragValueMessage(kReparentedValue);
                    message->AddRef();
                    server->Send(kMsgPartReparented, message);
                    message->Release();
                }
            }
        }
        else
        {
            if (mpPart->HasFlag(cEditorRigblock::kFlagSnapped))
            {
                mpOperations->ClearFlag12State(mpPart);
                std::copy(mStartGrabOffset, mStartGrabOffset + 3, mGrabOffset);
            }
            mpOperations->SnapshotTransforms(mpPart, parts);
            float point[3], normal[3];
            placed = mpOperations->PlaceRigblockOnSurface(mpPart, parts, origin, direction, mpSkins, point, normal);
            cEditorEffectPlayer* effects = GetEditorEffectPlayer();
            if (mpPart->SelfOrAncestorHasFlags())
            {
                bool childEnd = false;
                for (const cEditorRigblock* child : mpPart->GetChildren())
                    childEnd = childEnd || child->HasFlag(44);
                if (!childEnd)
                {
                    // Once the parent is a body part, and no child has flag 44, the drag goes over
                    // to the surface modes, 4 for a limb root and 5 otherwise. Update then calls
                    // UpdateOnSurface from the next step on.
                    cEditorRigblock* now = mpPart->GetParent();
                    if (now && now->HasFlag(cEditorRigblock::kFlagBody))
                        mDragMode = mpOperations->IsLimbRoot(mpPart) ? 4 : 5;
                }
                if (mDragMode != 4 && mDragMode != 5)
                    mpOperations->PlaceFloating(mpPart, 1.0f);
                if (effects)
                    effects->SetEffectVisible(kPartHighlightEffect, true);
            }
            else if (effects)
                effects->SetEffectVisible(kPartHighlightEffect, false);
        }
    }
    // Read again, because the placement above may have attached or detached the part; the value
    // steers the rest of the step.
    parent = mpPart->GetParent();
    if (parent)
    {
        mpChain->ResetTargets(false);
        if (mpTwinChain)
            mpTwinChain->ResetTargets(false);
    }
    else
    {
        // A ray that misses the free-drag plane leaves the part where it is.
        float target[3] = {mpPart->mPosition[0], mpPart->mPosition[1], mpPart->mPosition[2]};
        RayPlaneIntersect(origin, direction, mPlanePoint, mPlaneNormal, target);
        target[2] = std::min(target[2], GetMaxFreeHeight());
        for (cEditorChainNode* q : mDragNodes)
        {
            std::copy(target, target + 3, q->mTarget);
            mpChain->PropagateTarget(q);
        }
        MirrorTargetsToTwin();
        if (mpTwinChain)
            for (cEditorChainNode* q : mTwinNodes)
                mpTwinChain->PropagateTarget(q);
    }
    if (!mDragNodes.empty())
    {
        // Kept to turn the snap into an offset, which ShiftTargets then applies to each drag node:
        // a target snapped from x 0.1 to 0 shifts by -0.1.
        const float before[3] = {mDragNodes[0]->mTarget[0], mDragNodes[0]->mTarget[1], mDragNodes[0]->mTarget[2]};
        if (parent && mpChain->SnapToCentreLine(mDragNodes))
        {
            const float offset[3] = {mDragNodes[0]->mTarget[0] - before[0], mDragNodes[0]->mTarget[1] - before[1],
                                     mDragNodes[0]->mTarget[2] - before[2]};
            for (cEditorChainNode* q : mDragNodes)
                mpChain->ShiftTargets(q, offset);
        }
    }
    MirrorTargetsToTwin();
    const bool sideChanged = FlipSides(sideBefore, false);
    if (parent)
    {
        mpChain->Solve();
        if (mpTwinChain)
            mpTwinChain->Solve();
    }
    for (IRigblockChain* chain : {mpChain, mpTwinChain})
        if (chain)
        {
            chain->SettleJoints();
            chain->ClampAll(!parent);
            chain->ApplyToParts();
            chain->UpdateAttachments();
        }
    ChildPoses(sideChanged);
    cEditorRigblock::PropagateFlag58(mpPart);
    mpOperations->UpdateLinks({mpChain->GetRootPart()});
    // A part left where the surface did not take it keeps its placement state.
    if (placed || parent)
        mpOperations->UpdatePlacement(mpChain->GetParts(), nullptr);
    // Comes last, so the highlight follows the position the part has at the end of this step.
    if (cEditorEffectPlayer* effects = GetEditorEffectPlayer())
        effects->MoveEffectToRigblock(kPartHighlightEffect, mpPart);
}
