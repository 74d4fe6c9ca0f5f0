// Seating a part on its parent's surface: the ray cast back onto the parent that pins the part at
// the hit triangle, and the return to where that pin says the part sits now.

#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorModel.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/Picking.h"

#include "graphics/world/IEditorModelWorld.h"

// Binds the attachment to the triangle the ray hits and attaches the part there. False means that
// there is no usable parent, that the ray missed or that the binding failed.
bool cEditorRigblock::SnapToParentSurface(const float direction[3], const float point[3])
{
    cEditorRigblock* parent = mpParent;
    if (!parent || parent->HasFlag(kFlagOwnSkin) || !parent->mpModelInstance)
        return false;
    EditorInstance* instance = parent->mpModelInstance;
    const uint32_t savedVisible = instance->mFlags & EditorInstance::kFlagVisible;
    instance->mFlags |= EditorInstance::kFlagVisible;
    // The ray starts ten direction lengths behind the point, so a point on or just under the
    // surface is still approached from outside. Point (0, 0, 1) with direction (0, 0, -1) starts
    // at (0, 0, 11).
    const float from[3] = {point[0] - 10 * direction[0], point[1] - 10 * direction[1], point[2] - 10 * direction[2]};
    float hit[3];
    float normal[3];
    int32_t triangle = -1;
    bool mode2 = false;
    cEditorRigblock* found = PickPartAlongRay({parent}, from, direction, hit, normal, &triangle, &mode2, nullptr);
    // Puts back just the visible bit, ahead of the early return, so that a miss doesn't leave a
    // hidden parent showing.
    instance->mFlags = (instance->mFlags & ~EditorInstance::kFlagVisible) | savedVisible;
    if (!found)
        return false;
    if (found != parent)
        found->AddChildMirrored(this);
    // mpParent is read again because AddChildMirrored may have changed it.
    if (!mpParent || !Attachment().Bind(mpParent, triangle, mode2 ? 1 : 0))
        return false;
    AttachAtPoint(mpAttachment->GetTracker(), hit, direction, false);
    SetAttachPoint(point[0], point[1], point[2], false);
    return true;
}

void cEditorRigblock::ReattachToParent(bool moveAttached)
{
    if ((HasFlag(kFlagSnapped) && HasFlag(kFlagChainMember)) || !mpAttachment || !mpAttachment->GetTracker() ||
        !mpParent || mpParent->HasFlag(kFlagOwnSkin))
        return;
    float position[3];
    Matrix3 rotation;
    if (!mpAttachment->Evaluate(position, rotation))
        return;
    if (HasFlag(0))
    {
        const float down[3] = {-rotation.Row(1)[0], -rotation.Row(1)[1], -rotation.Row(1)[2]};
        Placement::SurfaceOrientation(rotation, this, down);
    }
    if (mParentSurfaceIndex != -2)
    {
        // Copies of the inputs, because the call writes its results into position and rotation. An
        // index of -2 stands for no slot and skips this step.
        const float at[3] = {position[0], position[1], position[2]};
        const Matrix3 turned = rotation;
        GetSlotAttachment(mpParent, at, turned, position, rotation, mParentSurfaceIndex);
    }
    const float reference[3] = {position[0], position[1], position[2]};
    ConstrainMove(position, rotation, reference, false, false);
    if (moveAttached)
        MoveTo(position, rotation, false);
    else
    {
        // Sets the pose directly here, without going through MoveTo.
        SetTransformMirrored(rotation);
        SetPosition(position);
    }
}

bool ReseatAttachedRigblocks(cEditorModel* model)
{
    if (!model)
        return true;
    bool all = true;
    const tEditorVector<cEditorRigblock*> parts = model->GetRigblocks();
    for (cEditorRigblock* part : parts)
    {
        if (!part->GetParent() || part->HasFlag(cEditorRigblock::kFlagBody) ||
            part->HasFlag(cEditorRigblock::kFlagChainMember))
            continue;
        float direction[3];
        part->GetAttachDirection(true, direction);
        float point[3];
        part->GetAttachPoint(true, point);
        // The call stands to the left of && so that the remaining parts are still seated after one
        // has failed. The result stays false from the first failure on.
        all = part->SnapToParentSurface(direction, point) && all;
    }
    return all;
}
