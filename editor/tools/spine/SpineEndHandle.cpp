/*
 * Keeps the two models of a spine end handle on the vertebra it belongs to. Attaching, changing
 * the part, showing and updating all lead to UpdatePlacement, which takes the point from
 * GetWorldPosition and the rotation from both the handle and the part, and gives both models the
 * same placement.
 */
#include "editor/tools/spine/SpineEndHandle.h"

#include "editor/model/EditorTuning.h"
#include "editor/parts/EditorRigblock.h"

#include "graphics/core/maths/Transform.h"
#include "graphics/world/IEditorModelWorld.h"

Zo::ResourceKey cSpineEndHandle::GetTuningKey() const
{
    return GetEditorTuningOrDefaults().mEndHandleModelKey;
}

void cSpineEndHandle::AttachToPart(cEditorRigblock* part, const float offset[3], const Matrix3& rotation)
{
    Attach(part, true, 0, 0);
    // Attach can leave no part, and then the offset, rotation and tags stay untouched.
    if (!mpPart)
        return;
    SetState(kStateShown, false);
    for (int i = 0; i < 3; ++i)
        mOffset[i] = offset[i];
    mRotation = rotation;
    JoinLayer(mpModelA, kTagModelA);
    JoinLayer(mpModelB, kTagModelB);
    JoinLayer(mpModelB, kTagModelB2);
    // The chain re-places its handles only while it is dragged, so they are placed here, as
    // they are made.
    UpdatePlacement();
}

void cSpineEndHandle::SetPart(cEditorRigblock* part)
{
    if (!mpModelA || !mpModelB)
        return;
    mpPart = part;
    UpdatePlacement();
}

void cSpineEndHandle::SetShown(bool shown)
{
    if (!mpModelA || !mpModelB)
        return;
    const bool isShown = (mpModelA->mFlags & EditorInstance::kFlagVisible) != 0;
    if (isShown == shown)
        return;
    if (shown)
    {
        // Placed before it is shown, so it does not appear at an earlier spot.
        UpdatePlacement();
        SetState(kStateShown, true);
    }
    else
        SetState(kStateHidden, true);
}

void cSpineEndHandle::GetWorldPosition(float out[3]) const
{
    out[0] = out[1] = out[2] = 0;
    if (!mpModelA || !mpPart)
        return;
    const PartBox local = mpPart->GetBoundingBox(2, false, false);
    float min[3], max[3];
    for (int i = 0; i < 3; ++i)
    {
        // An empty box shrinks to a point at the part's position, which then serves as the centre.
        min[i] = local.IsEmpty() ? 0.0f : local.mMin[i];
        max[i] = local.IsEmpty() ? 0.0f : local.mMax[i];
    }
    Transform transform;
    transform.SetPosition(mpPart->mPosition);
    transform.SetRotation(mpPart->mOrientation);
    Transform::TransformBox(transform, min, max);
    const Matrix3& r = mpPart->mOrientation;
    // With no rotation, a part at y = 5, a box from -1 to 3 and an offset of 2 along y, the centre
    // is at 6 and the handle at 8.
    for (int i = 0; i < 3; ++i)
        out[i] = (min[i] + max[i]) * 0.5f + mOffset[0] * r.Row(0)[i] + mOffset[1] * r.Row(1)[i] +
                 mOffset[2] * r.Row(2)[i];
}

void cSpineEndHandle::UpdatePlacement()
{
    if (!mpModelA || !mpModelB)
        return;
    float p[3];
    GetWorldPosition(p);
    Matrix3 r = mRotation;
    if (mpPart)
        r *= mpPart->mOrientation;
    for (EditorInstance* model : {mpModelA, mpModelB})
    {
        model->mTransform.SetPosition(p);
        model->mTransform.SetRotation(r);
    }
}
