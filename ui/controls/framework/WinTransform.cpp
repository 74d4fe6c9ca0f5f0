/*
 * Builds, chains and inverts the 4x4 matrices that place windows. Each operation multiplies on the
 * right, so it acts after what the matrix already does, and then raises the kind tag to cover what
 * was added. Invert trusts that tag to choose between a diagonal, a 3x3 and a full 4x4 inverse, so
 * a tag that is too low gives a wrong result rather than an error. The free functions at the end
 * do the arithmetic on bare float arrays and leave their output alone when they fail.
 */
#include "ui/controls/framework/WinTransform.h"

#include <cmath>
#include <cstring>

#include "graphics/core/maths/Matrix.h"

namespace Zo::AxlWin {

namespace {

// Works on copies, so out may be the same array as a or b. RotateAxis and MultiplyFull depend on
// this when they write back into m.
void Product(float out[16], const float a[16], const float b[16])
{
    Matrix4 left, right, result;
    std::memcpy(left.m, a, sizeof(left.m));
    std::memcpy(right.m, b, sizeof(right.m));
    Matrix4::Multiply(result, left, right);
    std::memcpy(out, result.m, sizeof(result.m));
}

} // namespace

// The kind is taken on trust: nothing checks that the values fit it, and Invert and Multiply pick
// their paths by it.
void WinTransform::Set(const float values[16], int32_t kind)
{
    std::memcpy(m, values, sizeof(m));
    mKind = kind;
}

// General form of Translate, for matrices whose last column may hold more than the corner. Each
// row moves by its own w: a row with w 0.5 and t (10, 0, 0) gains 5 in its first column, and a row
// with w 0 stays.
void WinTransform::TranslateRows(const float t[3])
{
    for (int r = 0; r < 4; ++r)
    {
        const float w = At(r, 3);
        if (w == 0.0f)
            continue;
        At(r, 0) += w * t[0];
        At(r, 1) += w * t[1];
        At(r, 2) += w * t[2];
    }
    Raise(kScaleTranslation);
}

void WinTransform::Scale(const float s[3])
{
    // The factors (never inside m) are read once, so that the rows scale as one.
    const float x = s[0], y = s[1], z = s[2];
    // Columns are scaled in all four rows, so an earlier translation is scaled too: a shift of 10
    // followed by a scale of 2 ends as a shift of 20.
    for (int r = 0; r < 4; ++r)
    {
        At(r, 0) *= x;
        At(r, 1) *= y;
        At(r, 2) *= z;
    }
    Raise(kScaleTranslation);
}

// Turns y towards z: at a quarter turn the row (0, 1, 0) becomes (0, 0, 1). Both old values are
// read before either is written, since each result needs both.
void WinTransform::RotateX(float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    for (int r = 0; r < 4; ++r)
    {
        const float a = At(r, 1), b = At(r, 2);
        At(r, 1) = a * c - b * s;
        At(r, 2) = b * c + a * s;
    }
    Raise(kAffine);
}

// Turns z towards x: at a quarter turn (0, 0, 1) becomes (1, 0, 0), and (1, 0, 0) becomes (0, 0,
// -1).
void WinTransform::RotateY(float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    for (int r = 0; r < 4; ++r)
    {
        const float a = At(r, 0), b = At(r, 2);
        At(r, 0) = b * s + a * c;
        At(r, 2) = b * c - a * s;
    }
    Raise(kAffine);
}

void WinTransform::RotateZ(float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    // Stopping before row 3 turns the content about its own origin and keeps an earlier
    // translation, whereas RotateX and RotateY turn that translation as well.
    for (int r = 0; r < 3; ++r)
    {
        const float a = At(r, 0), b = At(r, 1);
        At(r, 0) = a * c - b * s;
        At(r, 1) = b * c + a * s;
    }
    Raise(kAffine);
}

void WinTransform::RotateAxis(const float axis[3], float radians)
{
    WinTransform rotation;
    MakeAxisRotation(rotation, axis, radians);
    Product(m, m, rotation.m);
    Raise(kAffine);
}

// Makes w grow with depth. On an identity matrix with d 500, row 2 gets 0.002 in the last column,
// so a point at z 250 has w 0.5 + 1 = 1.5. d must not be 0, as it is the divisor.
void WinTransform::Perspective(float d)
{
    for (int r = 0; r < 4; ++r)
        At(r, 3) += At(r, 2) / d;
    Raise(kProjective);
}

void WinTransform::MultiplyFull(const WinTransform& b)
{
    Product(m, m, b.m);
    // kSingular is the highest kind, so multiplying by a singular matrix makes the product
    // singular as well.
    Raise(b.mKind);
}

// Identity is its own inverse and a singular matrix stays as it is, so both fall to the default
// case. Callers must look at the returned kind, because after a failure m still holds the matrix
// that was not inverted.
int32_t WinTransform::Invert()
{
    switch (mKind)
    {
    case kScaleTranslation:
    {
        const float d0 = At(0, 0), d1 = At(1, 1), d2 = At(2, 2);
        if (d0 == 0.0f || d1 == 0.0f || d2 == 0.0f)
        {
            mKind = kSingular;
            break;
        }
        // Solves p * d + t = q for p. With scale 2 and translation 10 the result is scale 0.5 and
        // translation -5, so 30 goes back to 10.
        At(0, 0) = 1.0f / d0;
        At(1, 1) = 1.0f / d1;
        At(2, 2) = 1.0f / d2;
        At(3, 0) = -At(3, 0) / d0;
        At(3, 1) = -At(3, 1) / d1;
        At(3, 2) = -At(3, 2) / d2;
        break;
    }
    case kAffine:
    {
        const float upper[9] = {At(0, 0), At(0, 1), At(0, 2), At(1, 0), At(1, 1), At(1, 2), At(2, 0), At(2, 1), At(2, 2)};
        float inverse[9];
        if (Inverse3(inverse, upper) == 0.0f)
        {
            mKind = kSingular;
            break;
        }
        // The translation is copied first because the loop below overwrites row 3 one column at a
        // time while later columns still need the old values.
        const float t[3] = {At(3, 0), At(3, 1), At(3, 2)};
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                At(r, c) = inverse[r * 3 + c];
            At(r, 3) = 0.0f;
        }
        // The inverse must undo the translation before the 3x3 part, which in this row-vector form
        // gives the row -t * inverse.
        for (int c = 0; c < 3; ++c)
            At(3, c) = -(t[0] * inverse[c] + t[1] * inverse[3 + c] + t[2] * inverse[6 + c]);
        At(3, 3) = 1.0f;
        break;
    }
    case kProjective:
        if (!Inverse4(m, m))
            mKind = kSingular;
        break;
    default:
        break;
    }
    return mKind;
}

// The result is gathered in a local array, so out and p may be the same. Column 3 is not read, so
// a perspective term has no effect here.
void WinTransform::TransformPoint(float out[3], const float p[3]) const
{
    float result[3];
    for (int c = 0; c < 3; ++c)
        result[c] = p[0] * At(0, c) + p[1] * At(1, c) + p[2] * At(2, c) + At(3, c);
    std::memcpy(out, result, sizeof(result));
}

void WinTransform::TransformVector(float out[3], const float v[3]) const
{
    float result[3];
    for (int c = 0; c < 3; ++c)
        result[c] = v[0] * At(0, c) + v[1] * At(1, c) + v[2] * At(2, c);
    std::memcpy(out, result, sizeof(result));
}

// For the axis (0, 0, 1) the first rows are (c, s, 0) and (-s, c, 0), the same sense as RotateZ.
// The formula gives a pure rotation only for an axis of length 1.
void WinTransform::MakeAxisRotation(WinTransform& out, const float axis[3], float radians)
{
    const float x = axis[0], y = axis[1], z = axis[2];
    const float c = std::cos(radians), s = std::sin(radians), k = 1.0f - c;
    const float values[16] = {
        x * x * k + c,     y * x * k + z * s, z * x * k - y * s, 0, //
        x * y * k - z * s, y * y * k + c,     z * y * k + x * s, 0, //
        x * z * k + y * s, y * z * k - x * s, z * z * k + c,     0, //
        0,                 0,                 0,                 1,
    };
    out.Set(values, kAffine);
}

float Determinant3(const float a[9])
{
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
}

float Inverse3(float out[9], const float a[9])
{
    const float det = Determinant3(a);
    if (det == 0.0f || !std::isfinite(det))
        return 0.0f;
    // A tiny determinant can be nonzero and still have a reciprocal that overflows to infinity;
    // that counts as singular too.
    const float inv = 1.0f / det;
    if (!std::isfinite(inv))
        return 0.0f;
    const float result[9] = {
        (a[4] * a[8] - a[5] * a[7]) * inv, (a[2] * a[7] - a[1] * a[8]) * inv, (a[1] * a[5] - a[2] * a[4]) * inv,
        (a[5] * a[6] - a[3] * a[8]) * inv, (a[0] * a[8] - a[2] * a[6]) * inv, (a[2] * a[3] - a[0] * a[5]) * inv,
        (a[3] * a[7] - a[4] * a[6]) * inv, (a[1] * a[6] - a[0] * a[7]) * inv, (a[0] * a[4] - a[1] * a[3]) * inv,
    };
    std::memcpy(out, result, sizeof(result));
    return det;
}

bool Inverse4(float out[16], const float a[16])
{
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first row, reusing the cofactors already in the first column of inv.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Written as a negated comparison so that a NaN determinant is refused as well: any comparison
    // with NaN is false.
    if (!(std::fabs(det) >= 1e-6f))
        return false;
    const float scale = 1.0f / det;
    for (float& value : inv)
        value *= scale;
    std::memcpy(out, inv, sizeof(inv));
    return true;
}

} // namespace Zo::AxlWin
