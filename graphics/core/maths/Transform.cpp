/*
 * Applies, combines, inverts and stores a transform of uniform scale, rotation and position, which
 * carries a row vector p to p * rotation * scale + position. mFlags tells which parts are in use,
 * and several methods skip the rotation when its flag is clear, so the flags must agree with the
 * values. SetPosition, the rotations and the concatenations therefore end in Changed, with the
 * flags of the parts concerned. The bulk methods work in place on arrays with a byte stride, and
 * Write and Read share one big-endian layout.
 */
#include "graphics/core/maths/Transform.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "graphics/core/maths/Vector.h"

#include <cmath>
#include <cstring>

using namespace Zo::IO;

namespace {

// p M for a row vector p.
void RowTimes(float out[3], const float p[3], const Matrix3& m)
{
    // All three inputs are copied before the first write, so out may be p; RotateBy and the vector
    // loops rely on that.
    const float x = p[0], y = p[1], z = p[2];
    out[0] = x * m.m[0] + y * m.m[3] + z * m.m[6];
    out[1] = x * m.m[1] + y * m.m[4] + z * m.m[7];
    out[2] = x * m.m[2] + y * m.m[5] + z * m.m[8];
}

// The stride is in bytes, so the three floats can sit inside a larger vertex. Widening i first
// keeps the product from wrapping at 32 bits where size_t is 64 bits wide.
float* At(void* base, uint32_t i, uint32_t stride)
{
    return reinterpret_cast<float*>(static_cast<unsigned char*>(base) + size_t(i) * stride);
}

// rowA' = c rowA + s rowB, rowB' = c rowB - s rowA.
void MixRows(Matrix3& m, int a, int b, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    float* ra = m.Row(a);
    float* rb = m.Row(b);
    for (int i = 0; i < 3; ++i)
    {
        const float va = ra[i], vb = rb[i];
        ra[i] = c * va + s * vb;
        rb[i] = c * vb - s * va;
    }
}

} // namespace

Transform& Transform::Copy(const Transform& other)
{
    *this = other;
    return *this;
}

// Takes over the other's flags and values but not its change count: this object's own count moves
// on by one, and wraps from 65535 to 0.
void Transform::TakeParts(const Transform& other)
{
    mChangeCount = uint16_t(mChangeCount + 1);
    mFlags = other.mFlags;
    std::memcpy(mPosition, other.mPosition, sizeof mPosition);
    mScale = other.mScale;
    mRotation = other.mRotation;
}

void Transform::SetPosition(const float position[3])
{
    // memmove allows position to point into this transform's own mPosition.
    std::memmove(mPosition, position, sizeof mPosition);
    Changed(kFlagPosition);
}

void Transform::SetScale(float scale)
{
    mScale = scale;
    Changed(kFlagScale);
}

void Transform::SetRotation(const Matrix3& rotation)
{
    mRotation = rotation;
    Changed(kFlagRotation);
}

// Expects an affine matrix with three non-zero rows, as each row is divided by its length. The one
// scale is the mean of the row lengths: 2, 2 and 5 give 3, so uneven scaling is not preserved.
void Transform::SetFromMatrix4(const Matrix4& m)
{
    float lengths = 0.0f;
    for (int r = 0; r < 3; ++r)
    {
        float* row = mRotation.Row(r);
        for (int c = 0; c < 3; ++c)
            row[c] = m.m[4 * r + c];
        const float length = Vector3Length(row);
        for (int c = 0; c < 3; ++c)
            row[c] /= length;
        lengths += length;
    }
    for (int c = 0; c < 3; ++c)
        mPosition[c] = m.m[12 + c];
    mScale = lengths * 0.33333334f;
}

Matrix4& Transform::ToMatrix4(Matrix4& out) const
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            out.m[4 * r + c] = mRotation.m[3 * r + c] * mScale;
        out.m[4 * r + 3] = 0.0f;
    }
    out.m[12] = mPosition[0];
    out.m[13] = mPosition[1];
    out.m[14] = mPosition[2];
    out.m[15] = 1.0f;
    return out;
}

// The child is applied first, then this transform as it was. With scale 2 and position (1, 0, 0)
// here and the child at (3, 0, 0), unrotated, the new position is 1 + 2 * 3 = 7 in x.
void Transform::ConcatChild(const Transform& child)
{
    // The position has to be worked out before mRotation and mScale change, since it needs their
    // old values.
    const float scaled[3] = {mScale * child.mPosition[0], mScale * child.mPosition[1], mScale * child.mPosition[2]};
    float moved[3];
    RowTimes(moved, scaled, mRotation);
    for (int i = 0; i < 3; ++i)
        mPosition[i] += moved[i];
    Matrix3 rotation = child.mRotation;
    rotation *= mRotation;
    mRotation = rotation;
    mScale *= child.mScale;
    Changed(child.mFlags);
}

// The counterpart of ConcatChild, with this transform as the child. parent must be another object:
// mPosition is overwritten before parent.mPosition is added.
void Transform::ConcatParent(const Transform& parent)
{
    const float scaled[3] = {parent.mScale * mPosition[0], parent.mScale * mPosition[1], parent.mScale * mPosition[2]};
    RowTimes(mPosition, scaled, parent.mRotation);
    for (int i = 0; i < 3; ++i)
        mPosition[i] += parent.mPosition[i];
    mRotation *= parent.mRotation;
    mScale *= parent.mScale;
    Changed(parent.mFlags);
}

// Mixing two rows puts the turn ahead of the existing rotation, so it is about the local axis, and
// mPosition stays put. The order of the two rows sets the direction of the turn, hence 2, 0 for Y.
void Transform::RotateX(float angle)
{
    MixRows(mRotation, 1, 2, angle);
    Changed(kFlagRotation);
}

void Transform::RotateY(float angle)
{
    MixRows(mRotation, 2, 0, angle);
    Changed(kFlagRotation);
}

void Transform::RotateZ(float angle)
{
    MixRows(mRotation, 0, 1, angle);
    Changed(kFlagRotation);
}

// Applies r after the whole transform, so the position swings round the origin too. At (1, 0, 0),
// PostRotateZ by a quarter turn moves it to (0, 1, 0), while RotateZ would leave it.
void Transform::RotateBy(const Matrix3& r)
{
    // With the flag clear the present rotation counts as identity, so r simply replaces it.
    if (mFlags & kFlagRotation)
        mRotation *= r;
    else
        mRotation = r;
    RowTimes(mPosition, mPosition, r);
    Changed(kFlagRotation);
}

void Transform::PostRotateZ(float angle)
{
    Transform turn;
    turn.RotateZ(angle);
    RotateBy(turn.mRotation);
}

// The axis must be of unit length, as Matrix3FromAngleAxis expects.
void Transform::PostRotateAxisAngle(const float axis[3], float angle)
{
    Matrix3 r;
    Matrix3FromAngleAxis(r, axis, angle);
    RotateBy(r);
}

// Undoes ApplyToPoint in reverse order: position, scale, rotation. With scale 2 and position (1,
// 0, 0), x = 7 becomes 6, then 3.
void Transform::InverseTransformPoint(float p[3]) const
{
    for (int i = 0; i < 3; ++i)
        p[i] -= mPosition[i];
    if (mScale != 1.0f)
    {
        const float inverse = 1.0f / mScale;
        for (int i = 0; i < 3; ++i)
            p[i] *= inverse;
    }
    if (mFlags & kFlagRotation)
    {
        const float q[3] = {p[0], p[1], p[2]};
        // A dot product with each row multiplies by the transpose, which is the inverse only while
        // the rows are orthonormal.
        for (int i = 0; i < 3; ++i)
            p[i] = Vector3Dot(q, mRotation.Row(i));
    }
}

void Transform::ApplyToPoint(float p[3]) const
{
    if (mFlags & kFlagRotation) {
        const float q[3] = {p[0], p[1], p[2]};
        RowTimes(p, q, mRotation);
    }
    for (int i = 0; i < 3; ++i)
        p[i] = p[i] * mScale + mPosition[i];
}

// Undoes the rotation alone; scale and position play no part, so the vector keeps its length.
void Transform::InverseRotateVector(float v[3]) const
{
    if (!(mFlags & kFlagRotation))
        return;
    const float q[3] = {v[0], v[1], v[2]};
    for (int i = 0; i < 3; ++i)
        v[i] = Vector3Dot(q, mRotation.Row(i));
}

// Solving q = p * R * s + t for p gives the scale 1 / s, the transposed rotation and the position
// -(t * transposed R) / s. Scale 2 at (4, 0, 0) becomes scale 0.5 at (-2, 0, 0). A zero scale has
// no inverse and yields scale 0 and position 0.
void Transform::Invert()
{
    const float inverse = mScale != 0.0f ? 1.0f / mScale : 0.0f;
    Matrix3 transposed;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            transposed.m[r * 3 + c] = mRotation.m[c * 3 + r];
    float moved[3];
    RowTimes(moved, mPosition, transposed);
    for (int i = 0; i < 3; ++i)
        mPosition[i] = -moved[i] * inverse;
    mRotation = transposed;
    mScale = inverse;
    Changed(0);
}

// out becomes a followed by b: it starts as b and takes a as its child. out may be either input.
Transform& Transform::ComposeMoving(Transform& out, const Transform& a, const Transform& b)
{
    // a is copied only when out is a itself.
    if (&out == &a)
    {
        // out is about to be overwritten with b, so a is saved first. The second call gets a local
        // object, so it cannot come back to this branch.
        const Transform first = a;
        return ComposeMoving(out, first, b);
    }
    if (&out != &b)
        out.Copy(b);
    out.ConcatChild(a);
    return out;
}

void Transform::TransformPoints(const Transform& t, uint32_t count, void* points, uint32_t stride)
{
    const float s = t.mScale;
    const float* pos = t.mPosition;
    const float* m = t.mRotation.m;
    if (t.mFlags & kFlagRotation)
    {
        // Rotation, scale and position folded into one affine map.
        const float a[9] = {m[0] * s, m[1] * s, m[2] * s, m[3] * s, m[4] * s, m[5] * s, m[6] * s, m[7] * s, m[8] * s};
        for (uint32_t i = 0; i < count; ++i)
        {
            float* p = At(points, i, stride);
            const float x = p[0], y = p[1], z = p[2];
            p[0] = x * a[0] + y * a[3] + z * a[6] + pos[0];
            p[1] = x * a[1] + y * a[4] + z * a[7] + pos[1];
            p[2] = x * a[2] + y * a[5] + z * a[8] + pos[2];
        }
        return;
    }
    const bool moved = (t.mFlags & kFlagPosition) != 0;
    // Nothing would change, so the points are not touched at all. Without rotation, the position
    // counts only if its flag is set.
    if (s == 1.0f && !moved)
        return;
    const float o[3] = {moved ? pos[0] : 0.0f, moved ? pos[1] : 0.0f, moved ? pos[2] : 0.0f};
    for (uint32_t i = 0; i < count; ++i)
    {
        float* p = At(points, i, stride);
        p[0] = p[0] * s + o[0];
        p[1] = p[1] * s + o[1];
        p[2] = p[2] * s + o[2];
    }
}

// For directions and offsets: rotation and scale apply, the position does not.
void Transform::TransformVectors(const Transform& t, uint32_t count, void* vectors, uint32_t stride)
{
    const float s = t.mScale;
    if (t.mFlags & kFlagRotation)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            float* v = At(vectors, i, stride);
            RowTimes(v, v, t.mRotation);
            v[0] *= s;
            v[1] *= s;
            v[2] *= s;
        }
        return;
    }
    if (s == 1.0f)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        float* v = At(vectors, i, stride);
        v[0] *= s;
        v[1] *= s;
        v[2] *= s;
    }
}

// Leaves out the scale as well, so lengths are kept, as unit vectors need.
void Transform::RotateVectors(const Transform& t, uint32_t count, void* vectors, uint32_t stride)
{
    if (!(t.mFlags & kFlagRotation))
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        float* v = At(vectors, i, stride);
        RowTimes(v, v, t.mRotation);
    }
}

void Transform::TransformBox(const Transform& t, float min[3], float max[3])
{
    const float s = t.mScale;
    if (t.mFlags & kFlagRotation)
    {
        float c[3], e[3];
        for (int i = 0; i < 3; ++i)
        {
            // The rotated box is handled as a centre and half extents, which avoids turning eight
            // corners. The scale must not be negative, or the half extents would be too and min
            // would pass max.
            c[i] = (min[i] + max[i]) * 0.5f * s;
            e[i] = (max[i] - min[i]) * 0.5f * s;
        }
        float centre[3];
        RowTimes(centre, c, t.mRotation);
        for (int j = 0; j < 3; ++j)
        {
            float half = 0.0f;
            // Absolute values add up each axis's greatest reach. A box from -1 to 1 turned 45
            // degrees about Z gets a half width in x of 0.707 + 0.707 = 1.414.
            for (int i = 0; i < 3; ++i)
                half += std::fabs(t.mRotation.m[3 * i + j]) * e[i];
            const float at = centre[j] + t.mPosition[j];
            min[j] = at - half;
            max[j] = at + half;
        }
        return;
    }
    for (int i = 0; i < 3; ++i)
    {
        min[i] = min[i] * s + t.mPosition[i];
        max[i] = max[i] * s + t.mPosition[i];
    }
}

// The flags go first and tell Read which of scale, rotation and position follow, in that order. A
// failed write returns at once, leaving what was already written in the stream.
bool Transform::Write(IStream* stream) const
{
    uint16_t flags = uint16_t(mFlags | kFlagStored);
    // The scale flag is set from the value itself, whatever mFlags says, so a scale of 1 takes no
    // room.
    if (mScale != 1.0f)
        flags = uint16_t(flags | kFlagScale);
    else
        flags = uint16_t(flags & ~kFlagScale);
    if (!WriteUint16(stream, flags, kEndianBig))
        return false;
    if ((flags & kFlagScale) && !WriteFloat(stream, mScale, kEndianBig))
        return false;
    if ((flags & kFlagRotation) && !WriteFloatArray(stream, mRotation.m, 9, kEndianBig))
        return false;
    if ((flags & kFlagPosition) && !WriteFloatArray(stream, mPosition, 3, kEndianBig))
        return false;
    return true;
}

// Starts from a default transform, so parts absent from the stream get their identity values.
bool Transform::Read(IStream* stream)
{
    *this = Transform();
    uint16_t flags = 0;
    if (!ReadUint16(stream, flags, kEndianBig))
        return false;
    // The flags are taken before the fields, so after a failed read mFlags may name a part that
    // still has its default value.
    mFlags = flags;
    // Each field is read whole into a scratch value first, so a short read leaves it at
    // its identity value.
    if (flags & kFlagScale)
    {
        uint32_t bits = 0;
        if (!ReadUint32(stream, bits, kEndianBig))
            return false;
        // The 32 bits are copied as a pattern; assigning bits to mScale would convert the
        // integer's value instead.
        std::memcpy(&mScale, &bits, sizeof mScale);
    }
    if (flags & kFlagRotation)
    {
        float rotation[9];
        if (!ReadFloatArray(stream, rotation, 9, kEndianBig))
            return false;
        std::memcpy(mRotation.m, rotation, sizeof rotation);
    }
    if (flags & kFlagPosition)
    {
        float position[3];
        if (!ReadFloatArray(stream, position, 3, kEndianBig))
            return false;
        std::memcpy(mPosition, position, sizeof position);
    }
    return true;
}
