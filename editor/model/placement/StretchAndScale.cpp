/*
 * Moves the children of a part when its length or scale changes, so that they keep their place on
 * it. Stretching turns a length into a weight on the part's size handle and shifts the children
 * from the old end point to the new one. Scaling records the poses of the model's parts, sets the
 * new scale and then places the children from that record, so the record has to be taken before
 * the scale changes. The twin's asymmetric children get a pass of their own when mirror edits are
 * on.
 */
#include "editor/model/placement/StretchAndScale.h"

#include "editor/model/EditorModel.h"
#include "editor/model/handles/EditorChain.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/RigblockCollections.h"

#include <cmath>

namespace {

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

void StretchChildren(cEditorRigblock* part, const float oldEnd[3], const float newEnd[3])
{
    if (!part)
        return;
    float axis[3], reach[3];
    for (int i = 0; i < 3; ++i)
    {
        axis[i] = oldEnd[i] - part->mPosition[i];
        reach[i] = newEnd[i] - part->mPosition[i];
    }
    const float l = Length(axis);
    const float t = Length(reach);
    float u[3] = {0, 0, 0};
    // A zero old length leaves u at zero and avoids the division. Snapped children still go to
    // newEnd in that case.
    if (l > 0)
        for (int i = 0; i < 3; ++i)
            u[i] = axis[i] / l;
    const bool ownSkin = part->HasFlag(cEditorRigblock::kFlagOwnSkin);
    const tEditorVector<cEditorRigblock*> children = part->GetChildren();
    for (cEditorRigblock* child : children)
    {
        if (!child)
            continue;
        float moved[3];
        if (child->HasFlag(cEditorRigblock::kFlagSnapped))
        {
            for (int i = 0; i < 3; ++i)
                moved[i] = newEnd[i];
        }
        else if (ownSkin && l > 0)
        {
            float rel[3];
            for (int i = 0; i < 3; ++i)
                rel[i] = child->mPosition[i] - part->mPosition[i];
            // along is the child's distance down the old axis. The child is shifted by the change
            // in its share of the length, so its sideways offset stays. With l = 2, t = 3 and
            // along = 1 the share is one half, the new distance is 1.5 and the child moves by 0.5.
            const float along = Dot(rel, u);
            for (int i = 0; i < 3; ++i)
                moved[i] = child->mPosition[i] + u[i] * (along / l * t - along);
        }
        else
            continue; // without an old axis there is no share of it to keep
        child->MoveTo(moved, child->mBaseOrientation, false);
    }
}

// The offsets at weight 0 and weight 1 give two lengths at the current scale, and the wanted
// length is placed linearly between them. With a = 1 and b = 3, a length of 2 gives g = 0.5; a
// length of 0.5 gives -0.25, which is raised to 0, and 1 is returned.
float SetStretchFromLength(cEditorRigblock* part, float length, bool refresh)
{
    if (!part || !part->HasFlag(cEditorRigblock::kFlagSegment))
        return -1;
    const float s = part->mScale;
    const float a = Length(part->mOffsetAtZero) * s;
    const float b = Length(part->mOffsetAtOne) * s;
    // Equal shortest and longest lengths leave nothing to stretch: parameter 0, length a.
    float g = b != a ? (length - a) / (b - a) : 0.0f;
    if (g < 0)
        g = 0;
    const float scaled[3] = {part->mOffset[0] * s, part->mOffset[1] * s, part->mOffset[2] * s};
    float w[3];
    Placement::RowTimesMatrix(w, scaled, part->mOrientation);
    const float used = (b - a) * g + a;
    const float wl = Length(w);
    float oldEnd[3], newEnd[3];
    // Both ends are worked out from mOffset before the weight is set below. newEnd keeps the
    // direction of the old end, and a zero offset puts both on the part's position.
    for (int i = 0; i < 3; ++i)
    {
        oldEnd[i] = part->mPosition[i] + w[i];
        newEnd[i] = part->mPosition[i] + (wl > 0 ? w[i] / wl : 0.0f) * used;
    }
    if (!part->HasFlag(cEditorRigblock::kFlagOwnSkin) && g > 1)
        g = 1;
    cEditorDeformHandle* handle = part->GetSizeHandle();
    // With no handle or an unchanged weight the children stay put, but the length is still
    // reported.
    if (!handle || g == handle->mWeight)
        return used;
    part->SetWeightByHandle(handle, g, nullptr, true);
    StretchChildren(part, oldEnd, newEnd);
    if (refresh)
        part->RefreshHandleBoundsMirrored();
    return used;
}

// Expects the saved poses to date from before the scaling, and oldScale to be nonzero because the
// saved offsets are divided by it. Measuring from saved poses makes the result independent of
// where a child stands now.
void CarryChildrenOnScale(cEditorRigblock* part, float newScale, float oldScale,
                          const tEditorVector<cEditorRigblock*>& parts, bool rebuildChain)
{
    if (!part || newScale == oldScale)
        return;
    const bool body = part->HasFlag(cEditorRigblock::kFlagBody);
    for (cEditorRigblock* child : parts)
    {
        if (!child || child->HasFlag(cEditorRigblock::kFlagBody))
            continue;
        float r[3];
        for (int i = 0; i < 3; ++i)
            r[i] = (child->mSavedPosition[i] - part->mSavedPosition[i]) / oldScale;
        float moved[3];
        if (body)
        {
            // In the saved frame: across the segment scaled, along it kept.
            float local[3];
            for (int k = 0; k < 3; ++k)
                local[k] = Dot(r, part->mSavedOrientation.Row(k));
            // r was divided by oldScale, so multiplying the middle component by oldScale restores
            // the saved distance along row 1. From scale 2 to 3, a saved local offset of (2, 4, 0)
            // becomes (1, 2, 0) in r and ends as (3, 4, 0).
            local[0] *= newScale;
            local[1] *= oldScale;
            local[2] *= newScale;
            float turned[3];
            Placement::RowTimesMatrix(turned, local, part->mOrientation);
            for (int i = 0; i < 3; ++i)
                moved[i] = part->mPosition[i] + turned[i];
        }
        else
            for (int i = 0; i < 3; ++i)
                moved[i] = part->mPosition[i] + r[i] * newScale;
        child->MoveTo(moved, child->mBaseOrientation, false);
    }
    if (cEditorRigblock::InFlag8Or11Chain(part))
    {
        cEditorRigblock* top = cEditorRigblock::GetFlag8Or11ChainTop(part);
        if (rebuildChain && top && !body &&
            (top->HasFlag(cEditorRigblock::kFlagBody) || (top->GetParent() && top->GetParent()->HasFlag(cEditorRigblock::kFlagBody))))
        {
            // Reached when the part is no body segment but the top of its chain, or that top's
            // parent, is one. Both chains are built before either is solved.
            cEditorChain own, twin;
            own.Build(part, false, false);
            if (part->GetTwin())
                twin.Build(part->GetTwin(), false, false);
            own.Solve();
            twin.Solve();
            own.Clear();
            twin.Clear();
        }
    }
    if (part->HasFlag(45) && !part->SelfOrAncestorHasFlags())
    {
        float offset[3];
        Placement::GetStackOffset(offset, part);
        // Keeps x and y and takes just the height from the stack offset.
        const float to[3] = {part->mPosition[0], part->mPosition[1], offset[2]};
        part->MoveTo(to, part->mBaseOrientation, false);
    }
}

void SetScaleWithChildren(cEditorRigblock* part, float scale, bool clamp, bool rebuildChain)
{
    if (!part)
        return;
    const float old = part->mScale;
    cEditorModel* model = part->GetModel();
    if (model)
    {
        model->AddRef();
        // Recorded before SetScaleMirrored, because CarryChildrenOnScale measures the children's
        // offsets from these poses.
        for (cEditorRigblock* other : model->GetRigblocks())
        {
            for (int i = 0; i < 3; ++i)
                other->mSavedPosition[i] = other->mPosition[i];
            other->mSavedOrientation = other->mOrientation;
            other->mSavedBaseOrientation = other->mBaseOrientation;
        }
    }
    if (clamp)
    {
        if (scale < part->mMinScale)
            scale = part->mMinScale;
        // Tested last, so the upper limit wins if the two limits cross.
        if (scale > part->mMaxScale)
            scale = part->mMaxScale;
    }
    part->SetScaleMirrored(scale, false, false);
    const tEditorVector<cEditorRigblock*> children = part->GetChildren();
    // Receives the clamped scale. If clamping brought it back to old, the call returns at once and
    // no child moves.
    CarryChildrenOnScale(part, scale, old, children, rebuildChain);
    if (part->GetTwin() && model && model->GetMirrorEdits())
    {
        cRigblockList asymmetric;
        CollectAsymmetricChildren(part->GetTwin(), asymmetric, false);
        // The twin's pass uses the same old and new scale as the part's own.
        if (asymmetric.Size() > 0)
            CarryChildrenOnScale(part->GetTwin(), scale, old, asymmetric.Parts(), rebuildChain);
    }
    if (model)
        model->Release();
}

void AddScale(cEditorRigblock* part, float delta, bool clamp, bool rebuildChain)
{
    if (part)
        SetScaleWithChildren(part, part->mScale + delta, clamp, rebuildChain);
}
