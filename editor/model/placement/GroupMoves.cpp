// Rigid motions of groups of parts, the reflection of a subtree across a plane, the re-attachment
// of twins to a part on the mirror plane and the two vectors the placement code keeps per part.

#include "editor/parts/EditorRigblock.h"

#include "editor/model/MirrorOrientation.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/PlacementGeometry.h"

#include "graphics/core/maths/Vector.h"

// Kept in mStoredPoint exactly as given: the vector is not normalised here, and the twin is not
// touched.
void cEditorRigblock::SetSurfaceNormal(float x, float y, float z)
{
    mStoredPoint[0] = x;
    mStoredPoint[1] = y;
    mStoredPoint[2] = z;
}

void cEditorRigblock::GetSurfaceNormal(float out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = mStoredPoint[i];
}

// Stores the offset on this part and its reflection across x = 0 on the twin: (1, 2, 3) here
// becomes (-1, 2, 3) there. The twin's field is written directly, so the call does not bounce back
// from it.
void cEditorRigblock::SetSetAsideOffsetMirrored(const float offset[3])
{
    for (int i = 0; i < 3; ++i)
        mAsideOffset[i] = offset[i];
    if (mpTwin)
    {
        mpTwin->mAsideOffset[0] = -offset[0];
        mpTwin->mAsideOffset[1] = offset[1];
        mpTwin->mAsideOffset[2] = offset[2];
    }
}

// Expects the part to stand at its new position already; the shift is measured against
// oldPosition. With the old position (0, 0, 0) and the part now at (0, 2, 0), a listed part at (1,
// 1, 0) goes to (1, 3, 0). The part itself must not be in the list, or it would be shifted a
// second time.
void CarryListWithPart(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>& parts, const float oldPosition[3])
{
    if (!part)
        return;
    const float delta[3] = {part->mPosition[0] - oldPosition[0], part->mPosition[1] - oldPosition[1],
                            part->mPosition[2] - oldPosition[2]};
    // Old position plus delta is where the part already stands, up to rounding; this sends that
    // value through SetPosition as well.
    const float again[3] = {oldPosition[0] + delta[0], oldPosition[1] + delta[1], oldPosition[2] + delta[2]};
    part->SetPosition(again);
    for (cEditorRigblock* other : parts)
    {
        if (!other)
            continue;
        const float moved[3] = {other->mPosition[0] + delta[0], other->mPosition[1] + delta[1],
                                other->mPosition[2] + delta[2]};
        other->SetPosition(moved);
    }
}

// Turns this part to the new base orientation at the new position and carries the listed parts
// along as one rigid body, with this part's old position as the pivot.
void cEditorRigblock::RotateWithParts(const tEditorVector<cEditorRigblock*>& parts, const float position[3],
                                      const Matrix3& base)
{
    Matrix3 r;
    // r is the turn from the old base to the new one, so old base times r gives base. The
    // transpose stands in for the inverse, which holds only while mBaseOrientation is a pure
    // rotation.
    Matrix3::Transpose(r, mBaseOrientation);
    r *= base;
    // The old pivot and r must be taken before the two setters below overwrite the position and
    // base they come from.
    const float origin[3] = {mPosition[0], mPosition[1], mPosition[2]};
    SetPosition(position);
    SetTransformMirrored(base);
    for (cEditorRigblock* q : parts)
    {
        if (!q)
            continue;
        Matrix3 turned = q->mBaseOrientation;
        turned *= r;
        q->SetTransformMirrored(turned);
        // The offset from the old pivot is turned by r and laid off from the new position, so a
        // part that sat exactly on the pivot lands exactly on position.
        const float d[3] = {q->mPosition[0] - origin[0], q->mPosition[1] - origin[1], q->mPosition[2] - origin[2]};
        float moved[3];
        Placement::RowTimesMatrix(moved, d, r);
        for (int i = 0; i < 3; ++i)
            moved[i] += position[i];
        q->SetPosition(moved);
    }
}

// Mirrors across the plane x = c: with c = 1, a part at x = 3 goes to x = -1. A part that passes
// the flag test stops the walk, leaving its whole subtree where it was.
void cEditorRigblock::ReflectSubtreeAcrossPlane(float c, bool skipFlag31Parts, bool swapSides)
{
    if (TestFlags57Or58())
        return;
    // A skipped chain member keeps its own placement, but its children are still visited below.
    if (!(skipFlag31Parts && HasFlag(kFlagChainMember)))
    {
        const float reflected[3] = {2 * c - mPosition[0], mPosition[1], mPosition[2]};
        SetPosition(reflected);
        Matrix3 user;
        MirrorOrientation(user, mUserOrientation);
        SetOrientationMirrored(user);
        Matrix3 base;
        MirrorOrientation(base, mBaseOrientation);
        SetTransformMirrored(base);
        if (swapSides)
            SwitchSide(-mSide, false, false, false, nullptr);
    }
    // The walk runs over a copy, so changes to mChildren during the calls cannot upset the loop.
    const tEditorVector<cEditorRigblock*> children = mChildren;
    for (cEditorRigblock* child : children)
        if (child)
            child->ReflectSubtreeAcrossPlane(c, skipFlag31Parts, swapSides);
}

// Expresses the offset from origin in the rows of m, negates the first component and rebuilds it
// on the rows of t. With both rotations identity, origin at zero and t at (10, 0, 0), a part at
// (2, 1, 0) lands at (8, 1, 0). The scale of t plays no part.
void cEditorRigblock::PlaceMirroredOffset(const float origin[3], const Matrix3& m, const Transform& t)
{
    const float d[3] = {mPosition[0] - origin[0], mPosition[1] - origin[1], mPosition[2] - origin[2]};
    const float a = -Vector3Dot(d, m.Row(0));
    const float b = Vector3Dot(d, m.Row(1));
    const float c = Vector3Dot(d, m.Row(2));
    float placed[3];
    for (int i = 0; i < 3; ++i)
        placed[i] = t.mPosition[i] + a * t.mRotation.Row(0)[i] + b * t.mRotation.Row(1)[i] + c * t.mRotation.Row(2)[i];
    SetPosition(placed);
}

void cEditorRigblock::MirrorOrientationsBetweenFrames(const Matrix3& m, const Transform& t)
{
    // The base is taken into the frame m by its transpose, mirrored there, then carried out by t's
    // rotation. Mirroring before leaving m would reflect across the wrong axis. The user
    // orientation is mirrored without any change of frame.
    Matrix3 back;
    Matrix3::Transpose(back, m);
    Matrix3 inFrame = mBaseOrientation;
    inFrame *= back;
    Matrix3 base;
    MirrorOrientation(base, inFrame);
    base *= t.mRotation;
    Matrix3 user;
    MirrorOrientation(user, mUserOrientation);
    SetOrientationMirrored(user);
    SetTransformMirrored(base);
}

// Descends only through parts with side 0; a part on either side ends the walk.
void cEditorRigblock::ReattachOrphanTwins()
{
    if (mSide != 0)
        return;
    const tEditorVector<cEditorRigblock*> children = mChildren;
    for (cEditorRigblock* k : children)
    {
        if (!k)
            continue;
        cEditorRigblock* w = k->mpTwin;
        if (w && !w->mpParent)
        {
            // The twin has no parent until this call, and the snap below works on the parent's
            // surface, so the link has to come first.
            AddChildMirrored(w);
            float direction[3];
            w->GetAttachDirection(true, direction);
            float point[3];
            w->GetAttachPoint(true, point);
            w->SnapToParentSurface(direction, point);
        }
        else
            k->ReattachOrphanTwins();
    }
}

// A null user means the part's own user orientation is tested. Failing the tolerance gives false
// whatever force says; force decides only for a part with flag 0 that has neither the flags on
// itself or an ancestor nor a mirrored root.
bool cEditorRigblock::IsOrientationNearSymmetric(const Matrix3* user, float tolerance, bool force) const
{
    const Matrix3& u = user ? *user : mUserOrientation;
    if (!IsOrientationWithinSymmetricTolerance(u, tolerance))
        return false;
    if (HasFlag(0) && !SelfOrAncestorHasFlags() && !HasMirroredFlag15Root(this))
        return force;
    return true;
}
