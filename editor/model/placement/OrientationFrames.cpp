/*
 * Builds and adjusts 3x3 orientations stored as rows, from surface normals, triangles, slots and
 * the mirror plane. The frames made from a surface normal carry the negated normal in row 1. For
 * mirrored parts, SymmetricBaseOrientation puts one row on the x axis, and
 * MakeOrientationSymmetric uses GetAxisOrder to find that row and straighten the user orientation
 * about it. The functions only read the part, and those that return a matrix finish reading their
 * inputs before writing out, so out may be the input matrix.
 */
#include "editor/model/placement/OrientationFrames.h"

#include "editor/model/placement/PlacementGeometry.h"
#include "editor/parts/EditorRigblock.h"

#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Placement {

namespace {

void SetRows(Matrix3& m, const float r0[3], const float r1[3], const float r2[3])
{
    // Copies first: a row may be read from m.
    float rows[9];
    std::memcpy(rows, r0, sizeof(float) * 3);
    std::memcpy(rows + 3, r1, sizeof(float) * 3);
    std::memcpy(rows + 6, r2, sizeof(float) * 3);
    std::memcpy(m.m, rows, sizeof(rows));
}

void Negate(float out[3], const float v[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = -v[i];
}

// v - (v . n) n.
void RemoveAlong(float out[3], const float v[3], const float n[3])
{
    const float d = Vector3Dot(v, n);
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] - d * n[i];
}

bool Flag19Or40(const cEditorRigblock* part)
{
    return part->TestFlag(19) || part->TestFlag(40);
}

} // namespace

// Row 1 is -a, row 0 is row 1 crossed with b, and row 2 is the part of b perpendicular to a. With
// a = (1, 0, 0) and b = (0, 0, 1) the rows are (0, 1, 0), (-1, 0, 0) and (0, 0, 1).
Matrix3& FrameFromNormal(Matrix3& out, const float a[3], const float b[3])
{
    float n[3], c[3];
    Negate(n, a);
    Vector3Cross(c, n, b);
    // For unit vectors this means a and b are within about 0.3 degrees of parallel, too close for
    // a stable cross product. The fixed frames have row 1 along z, so they suit b = z.
    if (Vector3Length(c) < 0.005f)
    {
        if (Vector3Dot(b, n) < 0.0f)
            out = Matrix3{{1, 0, 0, 0, 0, -1, 0, 1, 0}};
        else
            out = Matrix3{{-1, 0, 0, 0, 0, 1, 0, 1, 0}};
        return out;
    }
    float r0[3], r1[3], r2[3], cn[3];
    Vector3Normalize(r0, c);
    Vector3Normalize(r1, n);
    Vector3Cross(cn, c, n);
    Vector3Normalize(r2, cn);
    SetRows(out, r0, r1, r2);
    return out;
}

// Row 1 follows e1 x e2 and row 2 the first edge, so swapping two corners can turn row 1 round.
// Corners (0, 0, 0), (1, 0, 0) and (0, 1, 0) give the rows y, z, x.
Matrix3& FrameFromTriangle(Matrix3& out, const float c0[3], const float c1[3], const float c2[3])
{
    const float e1[3] = {c1[0] - c0[0], c1[1] - c0[1], c1[2] - c0[2]};
    const float e2[3] = {c2[0] - c0[0], c2[1] - c0[1], c2[2] - c0[2]};
    float cross[3], a[3], b[3];
    Vector3Cross(cross, e2, e1);
    Vector3Normalize(a, cross);
    Vector3Normalize(b, e1);
    return FrameFromNormal(out, a, b);
}

// Keeps row 1 of m and makes row 2 the part of a side vector v that is perpendicular to it. For u
// = (0, 1, 0) and side 0 the rows are z, y and -x.
Matrix3& FrameFromUpAndSide(Matrix3& out, const Matrix3& m, int side)
{
    // Scales (1, 0, 0.2) to unit length: 1 + 0.04 = 1.04.
    static const float kTilt = 1.0f / std::sqrt(1.04f);
    static const float kRight[3] = {kTilt, 0, 0.2f * kTilt};
    static const float kLeft[3] = {-kTilt, 0, 0.2f * kTilt};
    static const float kMinusX[3] = {-1, 0, 0};

    float u[3];
    std::memcpy(u, m.Row(1), sizeof(u));
    const float t = std::fabs(Vector3Dot(u, kAxisX));
    float v[3];
    if (side == 0)
        std::memcpy(v, kMinusX, sizeof(v));
    else
    {
        const float* p = side == 1 ? kRight : kLeft;
        // Blends v towards z as u nears the x axis, where v and u would otherwise be almost
        // parallel. At u = (1, 0, 0), t is 1 and v is exactly z.
        for (int i = 0; i < 3; ++i)
            v[i] = p[i] + (kAxisZ[i] - p[i]) * t;
    }
    float r[3], r0[3], r1[3], r2[3], cross[3];
    Vector3Cross(r, u, v);
    // Compares a squared length, so this applies when r is shorter than 1/256. Row 0 is then -x,
    // and row 1 is rebuilt perpendicular to it instead of being kept.
    if (Vector3Dot(r, r) < 1.0f / 65536.0f)
    {
        std::memcpy(r, kMinusX, sizeof(r));
        Vector3Cross(cross, r, u);
        Vector3Normalize(r2, cross);
        Vector3Cross(r1, r2, r);
    }
    else
    {
        Vector3Cross(cross, r, u);
        Vector3Normalize(r2, cross);
        std::memcpy(r1, u, sizeof(r1));
    }
    Vector3Normalize(r0, r);
    SetRows(out, r0, r1, r2);
    return out;
}

Matrix3& SurfaceOrientation(Matrix3& out, const cEditorRigblock* part, const float n[3])
{
    if (!part)
    {
        out = Matrix3{};
        return out;
    }
    if (!part->TestFlag0ForChildren())
    {
        out = part->mOrientation;
        return out;
    }
    constexpr float kTiny = 1.1754944e-38f;
    const float f = Vector3Dot(n, kAxisZ);
    // Floats next to 1 differ by far more than kTiny, so only a normal whose z component is
    // exactly 1 or -1 passes. A nearly vertical one goes on to FrameFromNormal.
    if (std::fabs(1.0f - std::fabs(f)) < kTiny)
    {
        const float a[3] = {0, 0, std::fabs(1.0f - f) < kTiny ? -1.0f : 1.0f};
        const Matrix3& base = part->mBaseOrientation;
        // Keeps the part's own heading on a level surface, where FrameFromNormal would return a
        // fixed one. For n = (0, 0, 1) and base row 0 = (0, 1, 0), the rows are (0, 1, 0), (0, 0,
        // -1) and (-1, 0, 0).
        const float heading[3] = {base.Row(0)[0], base.Row(0)[1], 0};
        float h[3], r0[3], r2[3];
        NormalizeVector3(h, heading);
        if (Vector3Dot(h, h) > 0.9f)
        {
            std::memcpy(r0, h, sizeof(r0));
            Vector3Cross(r2, h, a);
        }
        else
        {
            // Base row 0 is vertical here, so the heading comes from row 2 and row 0 is derived
            // from it.
            const float back[3] = {base.Row(2)[0], base.Row(2)[1], 0};
            float cross[3];
            NormalizeVector3(r2, back);
            Vector3Cross(cross, a, r2);
            Vector3Normalize(r0, cross);
        }
        if (!HasNanComponent(r0) && !HasNanComponent(a) && !HasNanComponent(r2))
        {
            SetRows(out, r0, a, r2);
            return out;
        }
    }
    return FrameFromNormal(out, n, kAxisZ);
}

// Keeps only the tilt of row 1 within the mirror plane and rebuilds the other rows around the x
// axis. Bit 17 ignores b altogether. Bits 19 and 40 move the x axis to another row.
Matrix3& SymmetricBaseOrientation(Matrix3& out, const cEditorRigblock* part, const Matrix3& b)
{
    const bool f = Flag19Or40(part);
    Matrix3 result;
    if (part->TestFlag(17))
    {
        if (f)
            result = Matrix3{{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    }
    else
    {
        // Elements 4 and 5 are y and z of row 1; when both are zero, row 1 points down. A row 1 of
        // (0.6, 0, -0.8) becomes (0, 0, -1), giving the rows x, -z and y in the plain case.
        float u[3] = {0, 0, -1};
        if (b.m[4] != 0.0f || b.m[5] != 0.0f)
        {
            const float up[3] = {0, b.m[4], b.m[5]};
            Vector3Normalize(u, up);
        }
        float cross[3], other[3];
        if (f)
        {
            Vector3Cross(cross, u, kAxisX);
            Vector3Normalize(other, cross);
            SetRows(result, other, u, kAxisX);
        }
        else
        {
            Vector3Cross(cross, kAxisX, u);
            Vector3Normalize(other, cross);
            SetRows(result, kAxisX, u, other);
        }
    }
    // Negates rows 0 and 2, a half turn about row 1, which keeps the frame's handedness.
    if (!f && !part->TestFlag(52) && part->mStoredPoint[1] > 0.0f)
        for (int i : {0, 1, 2, 6, 7, 8})
            result.m[i] = -result.m[i];
    out = result;
    return out;
}

Matrix3& SymmetricBaseOrientation(Matrix3& out, const cEditorRigblock* part)
{
    return SymmetricBaseOrientation(out, part, part->mBaseOrientation);
}

// order[0] is the row that SymmetricBaseOrientation lays on the x axis under bits 19 or 40: row 1
// with bit 17, else row 2. The user orientation is straightened about that axis.
void GetAxisOrder(const cEditorRigblock* part, int order[3])
{
    order[0] = 0;
    order[1] = 1;
    order[2] = 2;
    if (!Flag19Or40(part))
        return;
    if (part->TestFlag(17))
    {
        order[0] = 1;
        order[1] = 0;
    }
    else
    {
        order[0] = 2;
        order[2] = 0;
    }
}

// Removes the component along axis p from the other two rows, then rebuilds row p from their cross
// product. Row o keeps its flattened direction, and row q is recomputed to be perpendicular.
Matrix3& MakeOrientationSymmetric(Matrix3& out, const cEditorRigblock* part, const Matrix3& m)
{
    int order[3];
    GetAxisOrder(part, order);
    const int p = order[0], o = order[1], q = order[2];
    float rowO[3], rowQ[3];
    std::memcpy(rowO, m.Row(o), sizeof(rowO));
    std::memcpy(rowQ, m.Row(q), sizeof(rowQ));
    rowO[p] = 0.0f;
    rowQ[p] = 0.0f;
    float oPrime[3], qPrime[3];
    NormalizeVector3(oPrime, rowO);
    NormalizeVector3(qPrime, rowQ);
    Matrix3 result;
    // A row that lay along axis p has no direction left once flattened, so the result is the
    // default matrix.
    if (Vector3Dot(oPrime, oPrime) <= 0.9f || Vector3Dot(qPrime, qPrime) <= 0.9f)
    {
        out = result;
        return out;
    }
    float cross[3], pNew[3], qNew[3];
    // The operand order depends on the permutation, to keep the rows right-handed: 1 x 2 gives row
    // 0, 2 x 0 gives row 1 and 0 x 1 gives row 2. The choice for row q below follows the same
    // rule.
    if (p == 0)
        Vector3Cross(cross, oPrime, qPrime);
    else
        Vector3Cross(cross, qPrime, oPrime);
    Vector3Normalize(pNew, cross);
    if (q == 2 && o >= p)
        Vector3Cross(cross, pNew, oPrime);
    else
        Vector3Cross(cross, oPrime, pNew);
    Vector3Normalize(qNew, cross);
    std::memcpy(result.Row(p), pNew, sizeof(pNew));
    std::memcpy(result.Row(o), oPrime, sizeof(oPrime));
    std::memcpy(result.Row(q), qNew, sizeof(qNew));
    out = result;
    return out;
}

// Turns the frame so that row 0 stands perpendicular to the plane spanned by a and b, with rows 1
// and 2 projected into that plane.
Matrix3& AlignFirstRowToPlane(Matrix3& out, const Matrix3& m, const float a[3], const float b[3])
{
    float cross[3], n[3];
    Vector3Cross(cross, a, b);
    Vector3Normalize(n, cross);
    const float* r0 = m.Row(0);
    const float* r1 = m.Row(1);
    const float* r2 = m.Row(2);
    // With row 0 already in the plane, rows 1 and 2 would project onto one line and their cross
    // product would vanish. The frame is turned about its own row 1 instead.
    if (std::fabs(Vector3Dot(r0, n)) <= 1.0f / 65536.0f)
    {
        float projected[3], nPrime[3];
        RemoveAlong(projected, n, r1);
        Vector3Normalize(nPrime, projected);
        // The clamp keeps rounding, such as a dot product of 1.0000001, from making acos return
        // NaN.
        const float angle = std::acos(std::clamp(Vector3Dot(r0, nPrime), -1.0f, 1.0f));
        float axis[3];
        std::memcpy(axis, r1, sizeof(axis));
        Transform turn;
        turn.SetRotation(m);
        turn.PostRotateAxisAngle(axis, angle);
        out = turn.mRotation;
        return out;
    }
    float p1[3], p2[3], n1[3], n2[3], n0[3];
    RemoveAlong(p1, r1, n);
    RemoveAlong(p2, r2, n);
    Vector3Normalize(n1, p1);
    Vector3Normalize(n2, p2);
    Vector3Cross(cross, n1, n2);
    Vector3Normalize(n0, cross);
    SetRows(out, n0, n1, n2);
    return out;
}

void TransformTriangle(const Transform& transform, float p0[3], float p1[3], float p2[3])
{
    transform.ApplyToPoint(p0);
    transform.ApplyToPoint(p1);
    transform.ApplyToPoint(p2);
}

// Builds a frame in the part's own axes, then multiplies it by the part's orientation. Row 1 is
// local down, so it ends up as the negated row 2 of that orientation.
Matrix3& AimOrientation(Matrix3& out, const cEditorRigblock* part, const float target[3])
{
    const Matrix3 m = part->mOrientation;
    float k[3];
    part->GetCentre(true, k);
    const float d[3] = {target[0] - k[0], target[1] - k[1], target[2] - k[2]};
    float dir[3];
    if (part->HasFlag(49))
    {
        // Takes the offset into the part's axes, drops its z and points it back towards the
        // centre: a local offset of (3, 4, 5) gives (-0.6, -0.8, 0).
        dir[0] = -(m.Row(0)[0] * d[0] + m.Row(0)[1] * d[1] + m.Row(0)[2] * d[2]);
        dir[1] = -(m.Row(1)[0] * d[0] + m.Row(1)[1] * d[1] + m.Row(1)[2] * d[2]);
        dir[2] = 0;
        Vector3Normalize(dir, dir);
    }
    else if (part->GetSlotCount() < 1)
    {
        out = Matrix3{};
        return out;
    }
    else
    {
        const float* edge = part->FindSlot(target[0], target[1], target[2], 0).mEdgeDirection;
        for (int i = 0; i < 3; ++i)
            dir[i] = -edge[i];
    }
    const float down[3] = {0, 0, -1};
    float row0[3];
    Vector3Cross(row0, down, dir);
    Matrix3 local;
    for (int i = 0; i < 3; ++i)
    {
        local.Row(0)[i] = row0[i];
        local.Row(1)[i] = down[i];
        local.Row(2)[i] = dir[i];
    }
    out = local;
    out *= m;
    return out;
}

} // namespace Placement
