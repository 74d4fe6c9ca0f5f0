// Where a part sits on its parent (the placement direction, the picked point, the surface
// attachment), the frame it takes when placed, and the slots it offers its children.

#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorModel.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/PlacementGeometry.h"

#include "graphics/core/maths/Vector.h"
#include "graphics/world/IEditorModelWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// v M^T: v taken from model space into the frame whose rows are M's.
void IntoFrame(float out[3], const float v[3], const Matrix3& m)
{
    // The copy lets out and v be the same array; without it, row 1 would be dotted with a
    // component already overwritten by row 0.
    const float in[3] = {v[0], v[1], v[2]};
    for (int r = 0; r < 3; ++r)
        out[r] = Vector3Dot(in, m.Row(r));
}

// d / |d|, or zero for a zero d.
void UnitOrZero(float out[3], const float d[3])
{
    const float length = Vector3Length(d);
    for (int i = 0; i < 3; ++i)
        out[i] = length > 0.0f ? d[i] / length : 0.0f;
}

// GetSlot returns a reference to this for a bad index, so it must outlive every call.
const RigblockSlot kDefaultSlot{};
// Stands in for the weights of a part without an attachment; the sum is 0, not 1.
const float kNoWeights[3] = {0, 0, 0};

} // namespace

float AngleBetween(const float u[3], const float v[3])
{
    float a[3], b[3];
    Vector3Normalize(a, u);
    Vector3Normalize(b, v);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN. The
    // result is in radians from 0 to pi and carries no sign.
    return std::acos(std::clamp(Vector3Dot(a, b), -1.0f, 1.0f));
}

// With a parent, the direction is kept in the parent's frame, so it turns with the parent. Without
// one there is no frame to convert into, and the value is stored as given.
void cEditorRigblock::SetAttachDirection(float x, float y, float z, bool inParentFrame)
{
    const float d[3] = {x, y, z};
    // If the parent's rows are (0,1,0), (-1,0,0), (0,0,1), a world direction (0,1,0) is stored as
    // (1,0,0).
    if (!inParentFrame && mpParent)
        IntoFrame(mTriangleDirection, d, mpParent->GetDisplayOrientation());
    else
        std::memcpy(mTriangleDirection, d, sizeof(d));
}

void cEditorRigblock::GetAttachDirection(bool inWorld, float out[3]) const
{
    if (inWorld && mpParent)
        Placement::RowTimesMatrix(out, mTriangleDirection, mpParent->GetDisplayOrientation());
    else
        std::memcpy(out, mTriangleDirection, sizeof(mTriangleDirection));
}

// The point is held as an offset from mPosition along world axes, so it moves with the part but
// does not turn with it. At position (2,0,0), the absolute point (5,1,0) is stored as (3,1,0).
void cEditorRigblock::SetAttachPoint(float x, float y, float z, bool relative)
{
    const float p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        mTrianglePickOrigin[i] = relative ? p[i] : p[i] - mPosition[i];
}

void cEditorRigblock::GetAttachPoint(bool absolute, float out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = absolute ? mTrianglePickOrigin[i] + mPosition[i] : mTrianglePickOrigin[i];
}

void cEditorRigblock::GetParentDirection(float out[3]) const
{
    if (!mpParent)
    {
        // Marks the lack of a parent; its length is about 1.73, so callers must not take it for a
        // unit vector.
        out[0] = out[1] = out[2] = -1.0f;
        return;
    }
    const Matrix3 parentFrame = mpParent->GetDisplayOrientation();
    float d[3];
    // The fallback direction, towards the parent's position, kept when no triangle can be read or
    // the centroid test below rejects its own.
    for (int i = 0; i < 3; ++i)
        d[i] = mpParent->mPosition[i] - mPosition[i];
    float corners[9];
    IEditorTriangleTracker* tracker = GetAttachmentTracker();
    if (tracker && tracker->GetCorners(corners))
    {
        // The corners are moved to world space in place, because they are compared with mPosition,
        // which is a world position.
        Placement::TransformTriangle(mpParent->GetWorldTransform(), corners, corners + 3, corners + 6);
        Matrix3 frame;
        Placement::FrameFromTriangle(frame, corners, corners + 3, corners + 6);
        const float* n = frame.Row(1);
        float w[3];
        Placement::BarycentricWeights(w, corners, corners + 3, corners + 6, mPosition);
        if (w[0] + w[1] + w[2] <= 1.0f)
        {
            for (int i = 0; i < 3; ++i)
                out[i] = -n[i];
            return;
        }
        // Runs from a point one normal away from the part to the triangle's centroid. With the
        // part at the origin, n = (0,1,0) and the centroid at (3,0,0), this is (3,-1,0); its dot
        // with n is -1, so it replaces d.
        float toCentre[3];
        for (int i = 0; i < 3; ++i)
            toCentre[i] = (corners[i] + corners[3 + i] + corners[6 + i]) * 0.333333f - (mPosition[i] + n[i]);
        if (Vector3Dot(n, toCentre) != 0.0f)
            std::memcpy(d, toCentre, sizeof(d));
    }
    // A part at its parent's position has no direction: zero rather than a division by 0.
    float unit[3];
    UnitOrZero(unit, d);
    IntoFrame(out, unit, parentFrame);
}

// Creates the attachment on first use. The const getters test mpAttachment instead, so merely
// querying a part allocates nothing.
cEditorSurfaceAttachment& cEditorRigblock::Attachment()
{
    if (!mpAttachment)
        mpAttachment = new cEditorSurfaceAttachment;
    return *mpAttachment;
}

IEditorTriangleTracker* cEditorRigblock::GetAttachmentTracker() const
{
    return mpAttachment ? mpAttachment->GetTracker() : nullptr;
}

void cEditorRigblock::SetAttachmentTracker(IEditorTriangleTracker* tracker)
{
    Attachment().SetTracker(tracker);
}

// The attachment exists after this call even when Bind returns false.
bool cEditorRigblock::BindAttachment(int32_t triangle, int32_t flag)
{
    return Attachment().Bind(mpParent, triangle, flag);
}

const float* cEditorRigblock::GetAttachmentWeights() const
{
    return mpAttachment ? mpAttachment->mWeights : kNoWeights;
}

void cEditorRigblock::AttachToSurfacePoint(IEditorTriangleTracker* tracker, float w0, float w1, float w2)
{
    float corners[9];
    // Returning before Attachment() is called leaves an unattached part without an allocation.
    if (!mpParent || !tracker || !tracker->GetCorners(corners))
        return;
    Placement::TransformTriangle(mpParent->GetWorldTransform(), corners, corners + 3, corners + 6);
    float p[3];
    // Weights follow the corner order and are not checked; a sum of 1 keeps p in the triangle's
    // plane. For example, (0.5, 0.5, 0) is the middle of the first edge.
    for (int i = 0; i < 3; ++i)
        p[i] = w0 * corners[i] + w1 * corners[3 + i] + w2 * corners[6 + i];
    Attachment().Attach(mpParent, tracker, p, mPosition, &mBaseOrientation);
    for (int i = 0; i < 3; ++i)
        mTrianglePickOrigin[i] = p[i] - mPosition[i];
}

void cEditorRigblock::AttachAtPoint(IEditorTriangleTracker* tracker, const float point[3], const float direction[3],
                                    bool mirrored)
{
    // The point and direction are in world space, and nothing is stored unless all of these are
    // present.
    if (!mpParent || !mpParent->mpModelWorld || !mpParent->mpModelInstance || !tracker)
        return;
    Attachment().Attach(mpParent, tracker, point, mPosition, &mBaseOrientation);
    SetAttachPoint(point[0], point[1], point[2], false);
    SetAttachDirection(direction[0], direction[1], direction[2], false);
    // mpTwin is read only after MirrorsEdits returns true, so that call has to vouch for a twin.
    if (mirrored && MirrorsEdits() && mpTwin->mpParent)
    {
        float along[3];
        // Read back in world space because the mirror plane is world x = 0 and the twin's parent
        // may be turned differently. A point (2,1,0) with direction (-1,0,0) reaches the twin as
        // (-2,1,0) with (1,0,0).
        GetAttachDirection(true, along);
        along[0] = -along[0];
        float origin[3] = {mPosition[0] + mTrianglePickOrigin[0], mPosition[1] + mTrianglePickOrigin[1],
                           mPosition[2] + mTrianglePickOrigin[2]};
        origin[0] = -origin[0];
        mpTwin->SnapToParentSurface(along, origin);
    }
}

void cEditorRigblock::AttachToParentTriangle(int32_t triangle, const float point[3], const float direction[3],
                                             int32_t bindFlag)
{
    // Order matters: a negative index stops before an attachment is created, and Bind must succeed
    // before its tracker is used below.
    if (!mpParent || triangle < 0 || !Attachment().Bind(mpParent, triangle, bindFlag))
        return;
    AttachAtPoint(mpAttachment->GetTracker(), point, direction);
}

Matrix3 cEditorRigblock::GetAttachFrame(float dx, float dy) const
{
    if (HasFlag(kFlagSegment))
        return mOrientation;
    // A part on the plane counts as fixed when it has no model, or while its model mirrors edits.
    const bool fixed = HasFlag(kFlagOnPlane) && (!mpModel || mpModel->GetMirrorEdits());
    const bool left = mPosition[0] < 0.0f;
    if (HasFlag(34) || fixed)
    {
        Matrix3 out;
        // Negating two rows rather than one or three keeps the determinant's sign, so a rotation
        // stays a rotation.
        if (left)
            for (int i = 0; i < 6; ++i)
                out.m[i] = -out.m[i];
        return out;
    }
    // The frame faces against (dx, dy) with no z part: (0, -2) gives v = (0,1,0).
    const float horizontal[3] = {-dx, -dy, 0};
    float v[3];
    Vector3Normalize(v, horizontal);
    Matrix3 frame;
    Placement::FrameFromNormal(frame, v, Placement::kAxisZ);
    if (!HasFlag(19))
        return frame;
    // The first two axes flip together with the side, so the third is the same for both: (0,1,0) x
    // (-1,0,0) and (0,-1,0) x (1,0,0) are each (0,0,1). A part at x = 0 counts as right.
    const float u[3] = {0, left ? -1.0f : 1.0f, 0};
    float w[3] = {left ? 1.0f : -1.0f, 0, 0};
    float t[3], a[3], cross[3];
    NormalizeVector3(t, w);
    Vector3Cross(cross, u, t);
    NormalizeVector3(a, cross);
    if (Vector3Dot(a, a) < 0.9f)
    {
        w[0] = mOrientation.Row(1)[0];
        w[1] = 0.0f;
        w[2] = mOrientation.Row(1)[2];
        Vector3Normalize(t, w);
        Vector3Cross(cross, u, t);
        Vector3Normalize(a, cross);
    }
    Matrix3 out;
    std::memcpy(out.Row(0), u, sizeof(u));
    std::memcpy(out.Row(1), t, sizeof(t));
    std::memcpy(out.Row(2), a, sizeof(a));
    return out;
}

const RigblockSlot& cEditorRigblock::GetSlot(int32_t index) const
{
    if (index < 0 || index >= GetSlotCount())
        return kDefaultSlot;
    return mSlots[static_cast<size_t>(index)];
}

// Moves each attached slot to where its child's attachment now lies, in the instance's own frame.
// Slots without a part or tracker, or whose evaluation fails, keep their last point.
void cEditorRigblock::UpdateSlots()
{
    if (!mpModelInstance)
        return;
    const Transform& instance = mpModelInstance->mTransform;
    const float* origin = instance.mPosition;
    float centre[3];
    if (HasFlag(kFlagCentreBone))
    {
        Transform bone = instance;
        bone.ConcatChild(mBoneTransformB);
        std::memcpy(centre, bone.mPosition, sizeof(centre));
    }
    else
        GetBoundingBox(0, false, false).GetCentre(centre);
    const float fromOrigin[3] = {centre[0] - origin[0], centre[1] - origin[1], centre[2] - origin[2]};
    float c[3];
    // The centre goes into the same frame as the slot points, since its coordinates are swapped
    // into them below.
    IntoFrame(c, fromOrigin, instance.mRotation);
    for (RigblockSlot& slot : mSlots)
    {
        cEditorSurfaceAttachment* attachment = slot.mpAttachment;
        if (!attachment || !attachment->mpPart || !attachment->GetTracker())
            continue;
        float p[3];
        Matrix3 unused;
        if (!attachment->Evaluate(p, unused))
            continue;
        const float offset[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
        float l[3];
        IntoFrame(l, offset, instance.mRotation);
        // A flagged slot far out on one axis is centred on the other, with x tested first. With c
        // = (0, 0.1), (0.8, 0.3) becomes (0.8, 0.1) and (0.2, 0.7) becomes (0, 0.7); a slot within
        // 0.5 on both axes is left alone.
        if (slot.mbFlag && std::fabs(l[0]) > 0.5f)
            l[1] = c[1];
        else if (slot.mbFlag && std::fabs(l[1]) > 0.5f)
            l[0] = c[0];
        slot.mPoint[0] = l[0];
        slot.mPoint[1] = l[1];
        slot.mPoint[2] = 0.0f;
    }
}

bool cEditorRigblock::IsOrientationWithinSymmetricTolerance(const Matrix3& m, float tolerance) const
{
    Matrix3 symmetric, base;
    Placement::MakeOrientationSymmetric(symmetric, this, m);
    Placement::SymmetricBaseOrientation(base, this, m);
    int k = 0;
    // Picks the first base row with an x component, the axis that crosses the mirror plane; if
    // none has one, row 0 is used.
    for (int row = 0; row < 3; ++row)
        if (base.Row(row)[0] != 0.0f)
        {
            k = row;
            break;
        }
    // Only that one row is compared, so a turn about it goes unnoticed. The tolerance is in
    // radians before scaling, and a zero tolerance never passes because the test is strict.
    return AngleBetween(m.Row(k), symmetric.Row(k)) < mEdgeFactor2 * tolerance;
}
