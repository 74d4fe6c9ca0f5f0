/*
 * The press collects everything below the part, snapshots the transforms and notes whether the
 * part already sits at a snap. Each move tries the body surface first; only when that fails does
 * the part come off its parent, float free and look for a snap from its new pose. Both paths meet
 * in the same follow-up steps, which also take the collected parts. The release turns the parents
 * at set-up and now into one event and ends the move. SetUp must run first, as it supplies the
 * part, the starting parent and the grab offset.
 */
#include "editor/tools/SurfaceDragTool.h"

#include "app/kernel/AppServiceTables.h"
#include "editor/model/EditorModel.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/IPartDragSteps.h"
#include "editor/tools/ModelHold.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/ui/HintManager.h"

#include <cmath>
#include <utility>

namespace {

// Accepts null, so parents can be compared without checking first that there was one.
cEditorRigblock* TwinOf(const cEditorRigblock* part)
{
    return part ? part->GetTwin() : nullptr;
}

bool MirrorsEdits(const cEditorModel* model)
{
    return model && model->GetMirrorEdits() != 0;
}

} // namespace

cSurfaceDragTool::cSurfaceDragTool(IPartDragSteps* steps, EditorPointerRay ray) : mpSteps(steps), mRay(std::move(ray))
{
}

cSurfaceDragTool::~cSurfaceDragTool()
{
    if (mpPart)
        mpPart->Release();
}

void cSurfaceDragTool::SetUp(cEditorRigblock* part, float x, float y, float z)
{
    // Counting the new part before letting the old one go keeps the part alive when the same one
    // is set again.
    if (part)
        part->AddRef();
    if (mpPart)
        mpPart->Release();
    mpPart = part;
    // The working offset drifts as the part slides over the surface; the initial one stays as the
    // value to return to.
    mOffset[0] = mInitialOffset[0] = x;
    mOffset[1] = mInitialOffset[1] = y;
    mOffset[2] = mInitialOffset[2] = z;
    mpStartParent = part ? part->GetParent() : nullptr;
    mbReparented = false;
}

std::vector<cEditorRigblock*> cSurfaceDragTool::GetTouchedParts()
{
    const auto& parts = mMoved.Parts();
    return {parts.begin(), parts.end()};
}

void cSurfaceDragTool::RefillMarkers()
{
    // Cleared first, so the list ends up empty when there are no steps, part or model.
    mMarkers.clear();
    if (mpSteps && mpPart && mpPart->GetModel())
        mpSteps->CollectMarkers(mpPart->GetModel(), mMarkers);
}

void cSurfaceDragTool::SwitchMarkersOff()
{
    for (IPartMarker* marker : mMarkers)
        if (marker)
            marker->Switch(false);
}

float cSurfaceDragTool::SearchSnap(float outPosition[3], Matrix3& outOrientation, bool& outPlacedOnPart)
{
    outPlacedOnPart = false;
    if (!mpSteps)
        return -1.0f;
    return mpSteps->FindSnapPlacement(mpPart, mpPart->mPosition, mpPart->mOrientation, mMoved.Parts(),
                                      mpPart->IsFloating(), outPosition, outOrientation, outPlacedOnPart);
}

bool cSurfaceDragTool::OnMouseDown(int32_t, float x, float y, uint32_t)
{
    if (!mpPart)
        return true;
    cEditorModel* model = mpPart->GetModel();
    // The hold is a local, so it lasts until the handler returns, by whichever path.
    cModelHold hold(model);

    // Everything below the part moves with it.
    mMoved.Clear();
    cRigblockList below;
    CollectDescendants(mpPart, below);
    for (cEditorRigblock* part : below.Parts())
        if (part != mpPart)
            mMoved.Append(part);

    SnapshotRigblockTransforms(mpPart, mMoved.Parts());
    if (mpSteps && !MirrorsEdits(model))
        mpSteps->SnapshotUnmirrored(mpPart, mMoved.Parts());

    if (!mpPart->TestFlag(kFlagOnEnd))
    {
        if (mpPart->TestFlag(kFlagBodyMarkerA) || mpPart->TestFlag(kFlagBodyMarkerB))
            RefillMarkers();
        // The placing hint is given only when there are no markers.
        if (mMarkers.empty())
            if (HintManager* hints = GetHintManager())
                hints->ActivateHint(kHintPlacePart);
    }

    if (mpSteps)
        mpSteps->PreMove(mpPart, mMoved.Parts());
    mMouseX = x;
    mMouseY = y;

    float position[3];
    Matrix3 orientation;
    bool placedOnPart = false;
    // The pose found is not used here. Only the state is noted, so a part that is already snapped
    // makes no snap sound on its first free step.
    if (SearchSnap(position, orientation, placedOnPart) > -1.0f)
        mbSnapped = true;
    return true;
}

bool cSurfaceDragTool::OnMouseMove(float x, float y, uint32_t)
{
    mMouseX = x;
    mMouseY = y;
    if (!mpPart || !mpSteps)
        return true;
    cEditorModel* model = mpPart->GetModel();
    cModelHold hold(model);
    // Flag and parent are read before the surface step, which may change both.
    const bool wasOnEnd = mpPart->TestFlag(kFlagOnEnd);
    cEditorRigblock* parentBefore = mpPart->GetParent();

    float origin[3], direction[3];
    if (!mRay || !mRay(x, y, origin, direction))
        return true;
    for (int i = 0; i < 3; ++i)
        origin[i] += mOffset[i];

    float change[3] = {0, 0, 0};
    const tEditorVector<cEditorRigblock*>& moved = mMoved.Parts();
    if (mpSteps->PlaceOnBodySurface(mpPart, origin, direction, moved, change))
    {
        cEditorRigblock* parent = mpPart->GetParent();
        // A parent counts as new only if it is neither the previous nor the starting one, nor a
        // twin of either. Starting on A, a move to A's twin leaves the mark unset, while landing
        // on another part B sets it. Once set, it stays until the next SetUp.
        if (parent && parent != parentBefore && parent != TwinOf(parentBefore) && parent != mpStartParent &&
            parent != TwinOf(mpStartParent) && mpPart->TestFlag(kFlagOnEnd))
            mbReparented = true;
        SwitchMarkersOff();
        // The correction is carried into the next move's ray: offset (0, 0, 0.5) with change (0,
        // 0, -0.2) becomes (0, 0, 0.3).
        for (int i = 0; i < 3; ++i)
            mOffset[i] += change[i];
        if (HintManager* hints = GetHintManager())
        {
            if (mpPart->TestFlag(kFlagBodyMarkerA))
                hints->DeactivateHint(kHintPlaceFlag44Part, true);
            else if (mpPart->TestFlag(kFlagBodyMarkerB))
                hints->DeactivateHint(kHintPlaceFlag45Part, true);
        }
    }
    else
    {
        // On the first step off the surface, the corrections gathered there no longer apply, so
        // the initial offset returns.
        if (wasOnEnd)
        {
            for (int i = 0; i < 3; ++i)
                mOffset[i] = mInitialOffset[i];
            mMarkers.clear();
            if (mpPart->TestFlag(kFlagBodyMarkerA) || mpPart->TestFlag(kFlagBodyMarkerB))
                RefillMarkers();
        }
        if (mpPart->GetParent())
        {
            mpSteps->DetachFromParent(mpPart);
            mpPart->SetFloating(false);
            mpSteps->Recompute(mpPart, moved);
        }

        // Free in front of the creature, pushed back by the model's radius across the view.
        float side[3] = {direction[0], direction[1], 0.0f};
        // The push points against the view, flattened to the horizontal: direction (3, 4, -2) with
        // radius 10 gives (-6, -8, 0). Looking straight down gives no push.
        const float length = std::sqrt(side[0] * side[0] + side[1] * side[1]);
        const float radius = mpSteps->GetModelRadius(model);
        for (float& v : side)
            v = length > 0.0f ? -radius * v / length : 0.0f;
        // Must come before the search, which starts from the part's current pose. As the pointer
        // places the part afresh each time, it can also leave a snap.
        mpSteps->PlaceFree(mpPart, origin, direction, mOffset, side);

        float position[3];
        Matrix3 orientation;
        bool placedOnPart = false;
        if (SearchSnap(position, orientation, placedOnPart) > -1.0f)
        {
            mpPart->MoveTo(position, orientation, false);
            mpPart->SetFloating(placedOnPart);
            // The sound marks the change of state, so dragging along within a snap stays quiet.
            if (!mbSnapped)
            {
                mpSteps->PostAudioEvent(kSoundSymSnap);
                mbSnapped = true;
            }
        }
        else if (mbSnapped)
        {
            mpSteps->PostAudioEvent(kSoundSymUnsnap);
            mbSnapped = false;
        }

        if (MirrorsEdits(model))
        {
            // Computed after any snap has moved the part, and passed on only when the side
            // differs.
            const int32_t side = mpPart->ComputeSide();
            if (mpPart->GetSide() != side)
                mpSteps->SetSideMirrored(mpPart, side);
        }
    }

    cEditorRigblock::PropagateFlag58(mpPart);
    mpSteps->PreMove(mpPart, moved);
    mpSteps->PostMoveUpdate(mpPart, moved);
    // Reached only by a completed step; a missed ray returns earlier and does not mark the model
    // as changed.
    SetActive(true);
    return true;
}

bool cSurfaceDragTool::OnMouseUp(int32_t, float, float, uint32_t)
{
    return EndDrag();
}

bool cSurfaceDragTool::EndDrag()
{
    if (!mpPart)
        return true;
    cEditorModel* model = mpPart->GetModel();
    cModelHold hold(model);
    if (IsActive())
    {
        // With a starting parent the event is reattached or detached, and reattached also covers
        // ending on that same parent. Without one it is attached, or none if the part is still
        // free.
        uint32_t kind = 0;
        if (mpStartParent)
            kind = mpPart->GetParent() ? kEventReattached : kEventDetached;
        else if (mpPart->GetParent())
            kind = kEventAttached;
        if (kind)
            PostEditorEvent(kind, mpPart, model);
    }
    // Done even when there are no steps to end the move with.
    SwitchMarkersOff();
    if (mpSteps)
    {
        mpSteps->EndMove(mpPart, mMoved.Parts());
        if (mpPart->TestFlags57Or58())
            mpSteps->Flag58FollowUp(mpPart, mMoved.Parts());
    }
    return true;
}
