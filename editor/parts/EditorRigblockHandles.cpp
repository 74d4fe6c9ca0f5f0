// The part's placement test and the refresh of its axis handles from its box.

#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorModel.h"
#include "editor/model/handles/EditorAxisHandle.h"
#include "editor/model/placement/PlacementGeometry.h"

// Tests whether the part may stand at a point, and keeps its three axis handles in step with its
// box. The test switches the model's mirroring off and puts the old value back before it returns,
// so no return may be added in between. A body passes once a model exists, and a part without a
// model fails. RefreshHandleBounds works in a fixed order: model box, handle corners, then handle
// update.
bool cEditorRigblock::IsPlacementValid(const float* point) const
{
    cEditorModel* model = mpModel;
    if (!model)
        return false;
    model->AddRef();
    const uint8_t mirror = model->GetMirrorEdits();
    model->SetMirrorEdits(0);
    bool valid = true;
    if (!HasFlag(kFlagBody))
    {
        float q[3];
        const float* from = point ? point : mPosition;
        for (int i = 0; i < 3; ++i)
            q[i] = from[i];
        // The clamp works on the copy q, so the part does not move; only its verdict is used.
        bool outside = Placement::ClampToBuildVolume(q, model->GetBoundsWidth(), model->GetBoundsFloor(),
                                                     model->GetBoundsCeiling(), nullptr) != Placement::kClampInside &&
                       !HasFlag(51);
        // This comes after the flag 51 exemption on purpose: a loose part counts as outside even
        // with flag 51, and only flag 20 excuses it.
        if (!mpParent && !HasFlag7Or8Or35(this))
            outside = true;
        const bool invalid = HasFlag(42) || (outside && !HasFlag(20)) || (mpParent && mpParent->HasFlag(kFlagHidden));
        valid = !invalid;
    }
    model->SetMirrorEdits(mirror);
    model->Release();
    return valid;
}

void cEditorRigblock::SetHandleBoxes()
{
    const PartBox box = GetBoundingBox(2, false, false);
    const float corners[6] = {box.mMin[0], box.mMin[1], box.mMin[2], box.mMax[0], box.mMax[1], box.mMax[2]};
    // Empty slots and handles that do not answer to the axis type are skipped.
    for (int i = 0; i < 3; ++i)
        if (auto* axis = static_cast<cEditorAxisHandle*>(
                mHandles[i] ? mHandles[i]->Cast(cEditorPartHandle::kAxisHandleTypeId) : nullptr))
            axis->SetBounds(corners);
}

void cEditorRigblock::UpdateHandles()
{
    if (!mbLiveInstance)
        return;
    for (int i = 0; i < 3; ++i)
        if (auto* axis = static_cast<cEditorAxisHandle*>(
                mHandles[i] ? mHandles[i]->Cast(cEditorPartHandle::kAxisHandleTypeId) : nullptr))
        {
            axis->RefreshTarget();
            axis->Update();
            if (axis->IsShown())
                axis->UpdateChannel();
        }
}

void cEditorRigblock::RefreshHandleBounds()
{
    if (!mbLiveInstance || !mpModelInstance || !mpModelWorld)
        return;
    GetModelBox();
    mbRefreshPending = 1;
    SetHandleBoxes();
    UpdateHandles();
}

void cEditorRigblock::RefreshHandleBoundsMirrored()
{
    RefreshHandleBounds();
    if (MirrorsEdits())
        mpTwin->RefreshHandleBounds();
}
