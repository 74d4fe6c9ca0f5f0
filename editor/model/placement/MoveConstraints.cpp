// The placement constraints a proposed move passes through before the part moves, and the snap
// onto the mirror plane that marks a part centred (flag bit 15).

#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorModel.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/model/placement/OrientationFrames.h"
#include "editor/model/placement/Picking.h"
#include "editor/model/placement/PlacementGeometry.h"

#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>

namespace {

// v / sqrt(|v|^2 + 1e-8): never a division by zero.
void SoftNormalise(float v[3])
{
    // A zero vector stays zero and a very short one stays short: length 0.0001 comes out at about
    // 0.71. Callers rely on this to detect a lost direction with Unusable.
    const float l = std::sqrt(Vector3Dot(v, v) + 1e-8f);
    for (int i = 0; i < 3; ++i)
        v[i] /= l;
}

void PlainNormalise(float v[3])
{
    // A zero vector becomes NaN here, which the NaN half of Unusable catches after the cross
    // product.
    const float l = Vector3Length(v);
    for (int i = 0; i < 3; ++i)
        v[i] /= l;
}

// True when a vector that should have unit length does not, or holds a NaN. After SoftNormalise
// the 0.9 limit rejects inputs shorter than about 0.0003.
bool Unusable(const float v[3]) { return Vector3Dot(v, v) < 0.9f || Placement::HasNanComponent(v); }

// The rows must not point into m: elements are written one column at a time, so an aliased row
// would be read after being overwritten.
void SetRows(Matrix3& m, const float r0[3], const float r1[3], const float r2[3])
{
    for (int i = 0; i < 3; ++i)
    {
        m.Row(0)[i] = r0[i];
        m.Row(1)[i] = r1[i];
        m.Row(2)[i] = r2[i];
    }
}

bool IsZero(const float v[3]) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

} // namespace

// Edits position and m in place and returns whether a constraint applied. The steps run in a fixed
// order, each working on the m left by the one before, so a later orientation rule overrides an
// earlier one. The reference point is used only in socket mode.
bool cEditorRigblock::ConstrainMove(float position[3], Matrix3& m, const float reference[3], bool centred,
                                    bool socketMode)
{
    const bool mirror = mpModel && mpModel->GetMirrorEdits() != 0;
    if (!mirror)
        centred = false;
    cEditorRigblock* parent = mpParent;
    // Socket mode needs a parent with bit 55. It also selects which bit asks for an upright part:
    // 50 in socket mode, 17 outside it.
    socketMode = socketMode && parent && parent->HasFlag(55);
    const bool upright = (HasFlag(17) && !socketMode) || (HasFlag(50) && socketMode);
    bool changed = false;
    // The incoming orientation is kept because the bit 18 step takes its push direction from it,
    // not from the constrained m.
    const Matrix3 m0 = m;
    const bool symmetric = (mirror && mSide == 0) || centred;

    if (parent && socketMode && mParentSurfaceIndex != -1)
    {
        // Replaces m entirely with a frame aimed from the parent. Surface index -1 skips this
        // block and -2 stops after the aim; other values select the parent slot whose edge
        // direction also aligns row 0.
        Placement::AimOrientation(m, parent, reference);
        if (mParentSurfaceIndex != -2)
        {
            float w[3];
            Placement::RowTimesMatrix(w, parent->GetSlot(mParentSurfaceIndex).mEdgeDirection, parent->mOrientation);
            Placement::AlignFirstRowToPlane(m, m, w, parent->mOrientation.Row(2));
        }
        changed = true;
    }
    if (parent && upright)
    {
        if (symmetric)
        {
            const Matrix3 in = m;
            Placement::SymmetricBaseOrientation(m, this, in);
        }
        else
        {
            // Keeps row 0 and flattens row 1 to the horizontal. With row 0 = (1, 0, 0) and row 1 =
            // (0, 0.6, 0.8), row 1 becomes (0, 1, 0) and row 2 becomes (0, 0, 1).
            const float row0[3] = {m.Row(0)[0], m.Row(0)[1], m.Row(0)[2]};
            float f[3] = {m.Row(1)[0], m.Row(1)[1], 0};
            SoftNormalise(f);
            float e[3];
            Vector3Cross(e, row0, f);
            SoftNormalise(e);
            // Reached when row 1 was vertical or its flattened form is parallel to row 0. Row 2 is
            // then z itself and row 1 is row 0 crossed with z.
            if (Unusable(e))
            {
                Vector3Cross(f, row0, Placement::kAxisZ);
                SoftNormalise(f);
                for (int i = 0; i < 3; ++i)
                    e[i] = Placement::kAxisZ[i];
            }
            SetRows(m, row0, f, e);
        }
        changed = true;
    }
    if (parent && HasFlag(19))
    {
        if (symmetric)
        {
            const Matrix3 in = m;
            Placement::SymmetricBaseOrientation(m, this, in);
        }
        else
        {
            // Row 0 is fixed to the y axis, negative for side -1, and row 1 loses its y component.
            // A row 1 lying along y leaves nothing to normalise and ends in the z fallback below.
            const float a[3] = {0, mSide == -1 ? -1.0f : 1.0f, 0};
            float f[3] = {m.Row(1)[0], 0, m.Row(1)[2]};
            PlainNormalise(f);
            float e[3];
            Vector3Cross(e, a, f);
            SoftNormalise(e);
            if (Unusable(e))
            {
                Vector3Cross(f, a, Placement::kAxisZ);
                SoftNormalise(f);
                for (int i = 0; i < 3; ++i)
                    e[i] = Placement::kAxisZ[i];
            }
            SetRows(m, a, f, e);
        }
        changed = true;
    }
    // Pulls the part back when it reaches past the parent's surface, by casting a horizontal ray
    // at the parent through a point on the part's box.
    if (parent && HasFlag(18) && !HasToolFlagOrFlag8() && !socketMode)
    {
        float v[3] = {m0.Row(1)[0], m0.Row(1)[1], 0};
        SoftNormalise(v);
        // A vertical row 1 has no heading, so the stored base orientation supplies one. If that is
        // vertical too, the step is skipped.
        if (Unusable(v))
        {
            v[0] = mBaseOrientation.Row(1)[0];
            v[1] = mBaseOrientation.Row(1)[1];
            v[2] = 0;
            SoftNormalise(v);
        }
        if (Vector3Dot(v, v) > 0.9f)
        {
            const PartBox box = GetBoundingBox(2, false, false);
            float centre[3];
            box.GetCentre(centre);
            // The probe is the middle of the box in x at its lowest y and z, carried into the
            // model's space by the constrained m and the proposed position.
            const float probe[3] = {centre[0], box.mMin[1], box.mMin[2]};
            float q[3];
            Placement::RowTimesMatrix(q, probe, m);
            for (int i = 0; i < 3; ++i)
                q[i] += position[i];
            // The ray is kept at least 0.1 above zero and 0.1 above the bottom of the parent's
            // box, so that a low part does not make it pass beneath the parent.
            const float parentFloor = parent->GetBoundingBox(0, false, false).mMin[2] + 0.1f;
            q[2] = std::max({q[2], 0.1f, parentFloor});
            // Starts 20 units back along the heading, so the ray meets the near side of the parent
            // even when the probe is already inside it.
            const float from[3] = {q[0] - 20 * v[0], q[1] - 20 * v[1], q[2] - 20 * v[2]};
            float h[3];
            float normal[3];
            int32_t index = -1;
            bool mode2 = false;
            if (PickPartAlongRay({parent}, from, v, h, normal, &index, &mode2, nullptr))
            {
                // d runs from the probe to the hit, less mFloatParam along row 1. With row 1 = (0,
                // 1, 0), the probe at y = 2, a hit at y = 1.5 and mFloatParam = 0.1, d is -0.6 in
                // y, and the position moves back by 0.6.
                const float* row1 = m.Row(1);
                const float d[3] = {h[0] - row1[0] * mFloatParam - q[0], h[1] - row1[1] * mFloatParam - q[1],
                                    h[2] - row1[2] * mFloatParam - q[2]};
                if (Vector3Dot(d, row1) < 0)
                {
                    changed = true;
                    const float l = Vector3Length(d);
                    for (int i = 0; i < 3; ++i)
                        position[i] -= l * row1[i];
                }
            }
        }
    }
    // Makes a part on the mirror plane symmetric when no earlier step applied. The earlier steps
    // take care of symmetry themselves where they need it.
    if (mirror && !TestFlags57Or58() && (mSide == 0 || centred) && !changed && HasFlag(0) && parent)
    {
        const Matrix3 in = m;
        Placement::SymmetricBaseOrientation(m, this, in);
        changed = true;
    }
    if (HasFlag(0))
        return changed;
    // Without bit 0 an attached part keeps its stored base orientation, whatever the steps above
    // did to m. A push applied to position remains.
    if (parent)
    {
        m = mBaseOrientation;
        return true;
    }
    return changed;
}

// Decides whether a part may snap to x = 0 and where it lands. Success is not free of effects: the
// surface tests can store a new surface normal and attach the part to a parent triangle.
// orientationAllowed becomes 0 only for the last-resort snap at the end.
bool cEditorRigblock::TestCentreSnap(const float position[3], float out[3], uint8_t& orientationAllowed,
                                     float tolerance, bool force)
{
    orientationAllowed = 1;
    for (int i = 0; i < 3; ++i)
        out[i] = position[i];
    // Parts with bit 57 or 58 do not snap, except a chain member whose parent is a chain member
    // without those bits.
    if (TestFlags57Or58() &&
        !(HasFlag(kFlagChainMember) && mpParent && mpParent->HasFlag(kFlagChainMember) && !mpParent->TestFlags57Or58()))
        return false;
    if (!IsNearCentreOf(position, tolerance))
        return false;
    bool ok = false;
    // The full snap needs a parent that is itself on the plane, or no parent.
    if (!mpParent || mpParent->HasFlag(kFlagOnPlane))
    {
        ok = true;
        float n[3] = {mStoredPoint[0], mStoredPoint[1], mStoredPoint[2]};
        if (!IsZero(n))
            Vector3Normalize(n, n);
        const bool surfaceTest = !IsZero(n) && Vector3Dot(n, n) > 0.9f && mpParent &&
                                 !(HasFlag(kFlagChainMember) && HasFlag(32));
        if (surfaceTest)
        {
            if (mpParent->HasFlag(kFlagOwnSkin))
            {
                // The stored direction must lie nearly in the mirror plane: a tolerance of 0.2
                // accepts an x component below 0.1.
                if (!(std::fabs(n[0]) < tolerance * 0.5f))
                    ok = false;
                else
                    SetSurfaceNormal(n[0], n[1], n[2]);
            }
            else
            {
                // Casts from 4 units out along the stored direction, starting from the part's
                // point moved to x = 0, back towards the parent. The hit must lie within tolerance
                // of that point. A miss leaves ok true and out at the incoming position.
                const float from[3] = {4 * n[0], position[1] + 4 * n[1], position[2] + 4 * n[2]};
                const float back[3] = {-n[0], -n[1], -n[2]};
                float h[3];
                float normal[3];
                int32_t triangle = -1;
                bool mode2 = false;
                if (PickPartAlongRay({mpParent}, from, back, h, normal, &triangle, &mode2, nullptr))
                {
                    const float onPlane[3] = {0, position[1], position[2]};
                    const float d[3] = {h[0] - onPlane[0], h[1] - onPlane[1], h[2] - onPlane[2]};
                    ok = IsNearCentre(Vector3Length(d), tolerance);
                    if (ok)
                    {
                        SetSurfaceNormal(normal[0], normal[1], normal[2]);
                        for (int i = 0; i < 3; ++i)
                            out[i] = h[i];
                        const float inward[3] = {-normal[0], -normal[1], -normal[2]};
                        AttachToParentTriangle(triangle, h, inward, mode2 ? 1 : 0);
                    }
                }
            }
        }
        if (ok && HasFlag(0) && !IsInBody(this) && !force)
            ok = false;
        if (ok)
        {
            orientationAllowed = 1;
            out[0] = 0;
            return true;
        }
    }
    (void)ok;
    // Within 0.2 of the plane the part snaps even though the full test was refused, but only in
    // position; the caller then keeps the user orientation.
    if (IsNearCentreOf(position, 0.2f))
    {
        orientationAllowed = 0;
        out[0] = 0;
        return true;
    }
    return false;
}

void cEditorRigblock::ApplyCentreSnap(float position[3], Matrix3& base, Matrix3& user, bool apply)
{
    if (apply)
    {
        const float here[3] = {mPosition[0], mPosition[1], mPosition[2]};
        ConstrainMove(position, base, here, true, false);
        const Matrix3 in = user;
        Placement::MakeOrientationSymmetric(user, this, in);
    }
    // Done last, because ConstrainMove can push the position along row 1 and off the plane.
    position[0] = 0;
}

// On success position, base and user hold the snapped placement, still to be applied by the
// caller. On failure all three are left as they came in.
bool cEditorRigblock::SnapToCentrePlane(float position[3], Matrix3& base, Matrix3& user, bool apply, float tolerance,
                                        bool force, bool notify)
{
    if ((!mpParent && !force) || !mpModel || !mpModel->GetMirrorEdits())
        return false;
    const bool wasCentred = HasFlag(kFlagOnPlane);
    float snapped[3];
    uint8_t allowed = 1;
    if (!TestCentreSnap(position, snapped, allowed, tolerance, force))
    {
        if (wasCentred)
        {
            // Descendants lose the bit as well, since TestCentreSnap accepts a child only while
            // its parent carries it. Setting it further down touches this part alone.
            SetFlag15InSubtree(this, false);
            if (notify)
                PlayCentreSnapEffect(true);
        }
        return false;
    }
    {
        const Matrix3 in = base;
        Placement::SymmetricBaseOrientation(base, this, in);
    }
    // The near-symmetry test receives user by pointer, so a copy is kept to undo any adjustment
    // when the snap must not touch it.
    const Matrix3 savedUser = user;
    // A nearly symmetric orientation forces apply on. Otherwise a part already centred keeps its
    // turn, and a newly centred one follows the caller's apply. A position-only snap overrides all
    // of these.
    if (IsOrientationNearSymmetric(&user, tolerance, force))
        apply = true;
    else if (wasCentred)
    {
        apply = false;
        user = savedUser;
    }
    if (!allowed)
    {
        apply = false;
        user = savedUser;
    }
    for (int i = 0; i < 3; ++i)
        position[i] = snapped[i];
    ApplyCentreSnap(position, base, user, apply);
    if (!wasCentred)
    {
        SetFlag(kFlagOnPlane, true);
        if (notify)
            PlayCentreSnapEffect(false);
    }
    return true;
}

bool cEditorRigblock::SnapToCentrePlaneAndMove(bool apply, float tolerance, bool force)
{
    float position[3] = {mPosition[0], mPosition[1], mPosition[2]};
    Matrix3 base = mBaseOrientation;
    Matrix3 user = mUserOrientation;
    const bool snapped = SnapToCentrePlane(position, base, user, apply, tolerance, force, true);
    if (snapped)
    {
        // Works on copies until the snap succeeds, then stores the user orientation before the
        // move. A failed snap moves nothing but can still clear the centred bit.
        SetOrientationMirrored(user);
        MoveTo(position, base, false);
    }
    return snapped;
}
