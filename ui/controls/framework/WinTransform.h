#pragma once
// WinTransform: a 4x4 matrix in the row-vector convention (a point (x, y, z, 1) times m; row
// 3 holds the translation) with a kind tag saying how general it is, so that products and
// inverses can take cheap paths. Operations raise the kind to at least what they apply;
// only SetIdentity and Set lower it. A failed inversion leaves the matrix and sets kSingular.

#include <cstdint>
#include <cstring>

namespace Zo::AxlWin {

class WinTransform
{
public:
    enum Kind : int32_t
    {
        kIdentity = 0,
        kScaleTranslation = 1,
        kAffine = 2,
        kProjective = 3,
        kSingular = 4,
    };

    WinTransform() { SetIdentity(); }

    // Inline, with the shortcuts of Translate and Multiply: a window's transform pass makes
    // and chains several records each time it runs.
    void SetIdentity()
    {
        static constexpr float kIdentityValues[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(m, kIdentityValues, sizeof(m));
        mKind = kIdentity;
    }
    // The sixteen floats row by row, with the kind given.
    void Set(const float values[16], int32_t kind);
    // diag(scale, 1) with row 3 = (translation, 1); kind 1.
    void SetScaleTranslation(const float translation[3], const float scale[3])
    {
        SetIdentity();
        for (int c = 0; c < 3; ++c)
        {
            At(c, c) = scale[c];
            At(3, c) = translation[c];
        }
        mKind = kScaleTranslation;
    }

    void Translate(const float t[3])
    {
        // A diagonal with a translation row has 0 in the last column above its corner: only
        // the translation row moves.
        if (mKind > kScaleTranslation)
        {
            TranslateRows(t);
            return;
        }
        const float w = m[15];
        if (w != 0.0f)
        {
            m[12] += w * t[0];
            m[13] += w * t[1];
            m[14] += w * t[2];
        }
        mKind = kScaleTranslation;
    }
    // s lies outside m.
    void Scale(const float s[3]);
    void RotateX(float radians);
    void RotateY(float radians);
    // Rotates rows 0 to 2 only: the translation row stays.
    void RotateZ(float radians);
    // m = m * the rotation about the axis (taken as given, not normalised).
    void RotateAxis(const float axis[3], float radians);
    void Perspective(float d);
    // m = m * b; an identity record becomes a copy of b.
    void Multiply(const WinTransform& b)
    {
        if (mKind == kIdentity)
        {
            *this = b;
            return;
        }
        if (b.mKind == kIdentity)
            return;
        if (mKind == kScaleTranslation && b.mKind == kScaleTranslation)
        {
            // Both a diagonal and a translation row: the full product's other terms are
            // products of zeros, so these are its values.
            for (int c = 0; c < 3; ++c)
            {
                At(c, c) *= b.At(c, c);
                At(3, c) = At(3, c) * b.At(c, c) + b.At(3, c);
            }
            return;
        }
        MultiplyFull(b);
    }
    // The kind after the call: kinds 1 and 2 with a zero scale or a singular 3x3, and kind 3
    // with a determinant below 1e-6, keep the matrix and become kSingular.
    int32_t Invert();

    // p * m with w = 1, no division.
    void TransformPoint(float out[3], const float p[3]) const;
    // v * the upper 3x3.
    void TransformVector(float out[3], const float v[3]) const;

    static void MakeAxisRotation(WinTransform& out, const float axis[3], float radians);

    float At(int row, int column) const { return m[row * 4 + column]; }
    float& At(int row, int column) { return m[row * 4 + column]; }
    int32_t GetKind() const { return mKind; }
    // The same kind and the same bits in every value.
    bool IsSameAs(const WinTransform& other) const
    {
        return mKind == other.mKind && std::memcmp(m, other.m, sizeof m) == 0;
    }

    float m[16];

private:
    void TranslateRows(const float t[3]);
    void MultiplyFull(const WinTransform& b);
    void Raise(int32_t kind)
    {
        if (mKind < kind)
            mKind = kind;
    }

    int32_t mKind = kIdentity;
};

// The determinant of a 3x3 matrix stored row by row.
float Determinant3(const float a[9]);
// out = the inverse of a by adjugate over determinant; out is untouched and the result 0
// when a is singular. Returns the determinant.
float Inverse3(float out[9], const float a[9]);
// out = the inverse of a by cofactors; out is untouched and false when |det| < 1e-6.
bool Inverse4(float out[16], const float a[16]);

} // namespace Zo::AxlWin
