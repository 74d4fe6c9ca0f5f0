/*
 * Builds, multiplies, transposes and inverts the row-vector matrices, and brings a rotation back
 * to orthonormal. Nothing is kept between calls: the builders and products write into the caller's
 * out and return it, so that calls can be nested. Where out may also be an input, the result is
 * gathered in a local array first, because each result float needs several input floats.
 */
#include "graphics/core/maths/Matrix.h"

#include "graphics/core/maths/Vector.h"

#include <cmath>

// The floats are compared by value, not by bits, so 0.0 and -0.0 count as equal.
int Matrix3::NotEqual(const Matrix3& a, const Matrix3& b)
{
    for (int i = 0; i < 9; ++i)
        if (!(a.m[i] == b.m[i]))
            return 1;
    return 0;
}

// There is no scratch copy: with in the same as out, m[1] would take m[3], and m[3] would then
// read back the new m[1], losing the old one.
Matrix3& Matrix3::Transpose(Matrix3& out, const Matrix3& in)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[3 * i + j] = in.m[3 * j + i];
    return out;
}

void Matrix3::Orthonormalize(Matrix3& m)
{
    float* r0 = m.Row(0);
    float* r1 = m.Row(1);
    float* r2 = m.Row(2);
    // The 1e-8 keeps a zero row from dividing by zero; for a row of length near 1 it vanishes in
    // rounding.
    const float l1 = Vector3Length(r1) + 1e-8f;
    for (int i = 0; i < 3; ++i)
        r1[i] /= l1;
    // Row 1 has to be of unit length by now for d * r1 to be the part of r2 along it. With r1 =
    // (0, 1, 0) and r2 = (0, 0.5, 2), d is 0.5 and r2 becomes (0, 0, 2).
    const float d = Vector3Dot(r1, r2);
    for (int i = 0; i < 3; ++i)
        r2[i] -= d * r1[i];
    const float l2 = Vector3Length(r2) + 1e-8f;
    for (int i = 0; i < 3; ++i)
        r2[i] /= l2;
    Vector3Cross(r0, r1, r2);
    // Perpendicular unit rows give a squared length of 1. An r2 that was a multiple of r1 has been
    // reduced to about zero above, which shows here as a short r0.
    if (Vector3Dot(r0, r0) < 0.95f)
    {
        Vector3Perpendicular(r2, r1);
        Vector3Cross(r0, r1, r2);
    }
}

Matrix4& Matrix4::Copy(const Matrix4& other)
{
    for (int i = 0; i < 16; ++i)
        m[i] = other.m[i];
    return *this;
}

// With fourth columns of 0, 0, 0, 1, row 3 becomes a's translation carried by b plus b's own: a
// moving x by 1 and b scaling by 2 and moving by 3 give 1 * 2 + 3 = 5.
Matrix4& Matrix4::Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b)
{
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = a.m[4 * i] * b.m[j] + a.m[4 * i + 1] * b.m[4 + j] + a.m[4 * i + 2] * b.m[8 + j] +
                           a.m[4 * i + 3] * b.m[12 + j];
    for (int i = 0; i < 16; ++i)
        out.m[i] = r[i];
    return out;
}

Matrix4& Matrix4::Transpose(Matrix4& out, const Matrix4& m)
{
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = m.m[4 * j + i];
    for (int i = 0; i < 16; ++i)
        out.m[i] = r[i];
    return out;
}

float Matrix3::Determinant(const Matrix3& a)
{
    const float* m = a.m;
    return m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7] - m[2] * m[4] * m[6] - m[1] * m[3] * m[8] -
           m[0] * m[5] * m[7];
}

Matrix3& Matrix3::Inverse(Matrix3& out, const Matrix3& m, float* determinant)
{
    const float det = Determinant(m);
    if (determinant)
        *determinant = det;
    // The determinant has been stored before this return, so a caller who passes the pointer can
    // recognise the singular case by its 0.
    if (det == 0.0f)
        return out;
    // The columns of the inverse are the cross products of the other two rows.
    float columns[3][3];
    Vector3Cross(columns[0], m.Row(1), m.Row(2));
    Vector3Cross(columns[1], m.Row(2), m.Row(0));
    Vector3Cross(columns[2], m.Row(0), m.Row(1));
    const float inverse = 1.0f / det;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[3 * r + c] = columns[c][r] * inverse;
    return out;
}

void Matrix4::TransformBoxProjected(const Matrix4& m, float min[3], float max[3])
{
    float low[3], high[3];
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 of corner choose max over min for x, y and z: corner 5 (binary 101) is
        // max x, min y, max z.
        const float p[3] = {(corner & 1) ? max[0] : min[0], (corner & 2) ? max[1] : min[1],
                            (corner & 4) ? max[2] : min[2]};
        const float w = p[0] * m.m[3] + p[1] * m.m[7] + p[2] * m.m[11] + m.m[15];
        const float scale = 1.0f / w;
        for (int i = 0; i < 3; ++i)
        {
            const float v = (p[0] * m.m[i] + p[1] * m.m[4 + i] + p[2] * m.m[8 + i] + m.m[12 + i]) * scale;
            low[i] = corner == 0 ? v : std::fmin(low[i], v);
            high[i] = corner == 0 ? v : std::fmax(high[i], v);
        }
    }
    // min and max are written only now, as each corner above still reads them.
    for (int i = 0; i < 3; ++i)
    {
        min[i] = low[i];
        max[i] = high[i];
    }
}

Matrix3& Matrix3FromEulerAngles(Matrix3& out, const float angles[3])
{
    const float cx = std::cos(angles[0]), sx = std::sin(angles[0]);
    const float cy = std::cos(angles[1]), sy = std::sin(angles[1]);
    const float cz = std::cos(angles[2]), sz = std::sin(angles[2]);
    out.m[0] = cy * cz;
    out.m[1] = cy * sz;
    out.m[2] = -sy;
    out.m[3] = sx * sy * cz - cx * sz;
    out.m[4] = sx * sy * sz + cx * cz;
    out.m[5] = sx * cy;
    out.m[6] = cx * sy * cz + sx * sz;
    out.m[7] = cx * sy * sz - sx * cz;
    out.m[8] = cx * cy;
    return out;
}

// The axis must have length 1, or the rows are no longer orthonormal. For axis (0, 0, 1) and a
// quarter turn, row 0 is (0, 1, 0): local X goes to Y.
Matrix3& Matrix3FromAngleAxis(Matrix3& out, const float axis[3], float angle)
{
    const float x = axis[0], y = axis[1], z = axis[2];
    const float c = std::cos(angle), s = std::sin(angle), f = 1.0f - c;
    out.m[0] = x * x * f + c;
    out.m[1] = x * y * f + z * s;
    out.m[2] = x * z * f - y * s;
    out.m[3] = x * y * f - z * s;
    out.m[4] = y * y * f + c;
    out.m[5] = y * z * f + x * s;
    out.m[6] = x * z * f + y * s;
    out.m[7] = y * z * f - x * s;
    out.m[8] = z * z * f + c;
    return out;
}

// up need not be perpendicular to forward, but must not be parallel to it, since the first cross
// product would be zero. Forward (0, 1, 0) with up (0, 0, 1) gives the identity.
Matrix3& Matrix3FromLookAt(Matrix3& out, const float forward[3], const float up[3])
{
    float r0[3], r1[3], r2[3];
    Vector3Normalize(r1, forward);
    Vector3Cross(r0, r1, up);
    Vector3Normalize(r0, r0);
    Vector3Cross(r2, r0, r1);
    Vector3Normalize(r2, r2);
    for (int i = 0; i < 3; ++i)
    {
        out.m[i] = r0[i];
        out.m[3 + i] = r1[i];
        out.m[6 + i] = r2[i];
    }
    return out;
}
