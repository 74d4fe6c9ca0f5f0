#include "editor/tools/PartDragTool.h"

#include "editor/model/EditorModel.h"
#include "editor/model/RigblockChainNode.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/IPartEditOperations.h"
#include "editor/tools/IRigblockChain.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Handle states while the part is dragged and after.
constexpr int32_t kHandleStateDragged = 2;
constexpr int32_t kHandleStateReleased = 3;
// The free-drag plane stays below this share of the model's upper bound.
constexpr float kPlaneCeilingShare = 0.95f;

// Holds a model for the length of a call.
class cModelHold
{
public:
    explicit cModelHold(cEditorModel* model) : mpModel(model)
    {
        if (mpModel)
            mpModel->AddRef();
    }
    ~cModelHold()
    {
        if (mpModel)
            mpModel->Release();
    }
    cModelHold(const cModelHold&) = delete;
    cModelHold& operator=(const cModelHold&) = delete;

private:
    cEditorModel* mpModel;
};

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

void cPartDragTool::FillNodes(IRigblockChain* chain, const cEditorRigblock* part, std::vector<cRigblockChainNode*>& out)
{
    out.clear();
    if (!chain)
        return;
    cRigblockChainNode* node = chain->GetNode(part);
    if (!node)
        return;
    if (node->mpParent)
        out.assign(node->mpParent->mChildren.begin(), node->mpParent->mChildren.end());
    else
        out.push_back(node);
}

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
    if (handle)
        handle->AddRef();
    if (mpHandle)
        mpHandle->Release();
    mpHandle = handle;
    mGrabOffset[0] = offsetX;
    mGrabOffset[1] = offsetY;
    mGrabOffset[2] = offsetZ;
    mModifiers = modifiers;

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
    if (twin)
        mpTwinChain = mpOperations->BuildChain(twin, findLimbRoot);
    else if (handle && parentTwin)
        mpParentTwinChain = mpOperations->BuildChain(parentTwin, true);

    FillNodes(mpChain, part, mDragNodes);
    FillNodes(mpTwinChain, twin, mTwinNodes);
    mParentTwinNodes.clear();
    if (mpParentTwinChain)
        if (cRigblockChainNode* node = mpParentTwinChain->GetNode(parentTwin))
            mParentTwinNodes.assign(node->mChildren.begin(), node->mChildren.end());

    if (handle)
    {
        cRigblockChainNode* node = mpChain ? mpChain->GetNode(part) : nullptr;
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
    mMouseX = mLastX = x;
    mMouseY = mLastY = y;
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

void cPartDragTool::Update(float)
{
    // The per-frame move of the chain is not built yet: the part stays where it is.
}

bool cPartDragTool::OnMouseUp(int32_t, float, float, uint32_t)
{
    if (!mpPart || !mpOperations)
        return true;
    cEditorRigblock* part = mpPart;
    part->AddRef();
    if (HasChanged())
    {
        cEditorRigblock* anchor = mpChain ? mpChain->GetAnchorPart() : nullptr;
        if (!anchor)
            anchor = part;
        uint32_t event = 0;
        if (mpStartParent && part->GetParent())
            event = kEditorEventPartReattached;
        else if (mpStartParent)
            event = kEditorEventPartDetached;
        else if (part->GetParent())
            event = kEditorEventPartAttached;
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
