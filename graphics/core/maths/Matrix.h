#pragma once
// The program's 3x3 and 4x4 matrices. Vectors are rows: a point p is carried by M as p M,
// so A B applies A first. A rotation's rows are the images of the local X, Y and Z axes; a
// Matrix4 keeps the linear part in rows 0 to 2 and the translation in row 3. Both are
// stored row by row; all arithmetic is in 32-bit floats.

#include <cstdint>

struct Matrix3
{
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // identity unless written

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
    float* Row(int r) { return m + 3 * r; }
    const float* Row(int r) const { return m + 3 * r; }

    // this = this * b; the result may overwrite this.
    Matrix3& operator*=(const Matrix3& b)
    {
        float r[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[3 * i + j] = m[3 * i] * b.m[j] + m[3 * i + 1] * b.m[3 + j] + m[3 * i + 2] * b.m[6 + j];
        for (int i = 0; i < 9; ++i)
            m[i] = r[i];
        return *this;
    }

    // 1 when any of the nine floats differ (a NaN differs from everything), else 0.
    static int NotEqual(const Matrix3& a, const Matrix3& b);
    // out = in transposed; out must not be in. Returns out.
    static Matrix3& Transpose(Matrix3& out, const Matrix3& in);
    // In place, row 1 leading: row 1 normalised, row 2 made orthogonal to it and normalised,
    // row 0 = row 1 x row 2; when rows 1 and 2 were nearly parallel, row 2 becomes a
    // perpendicular of row 1 and row 0 is made again.
    static void Orthonormalize(Matrix3& m);
    // The determinant (rule of Sarrus).
    static float Determinant(const Matrix3& m);
    // out = m inverted; *determinant (when given) receives m's determinant. A singular m (a
    // determinant of 0) leaves out untouched. out may be m. Returns out.
    static Matrix3& Inverse(Matrix3& out, const Matrix3& m, float* determinant);
};
static_assert(sizeof(Matrix3) == 36);

struct Matrix4
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // identity unless written

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    // Copies the sixteen floats; returns this.
    Matrix4& Copy(const Matrix4& other);
    // out = a * b, every result computed before out is written (out may be a or b).
    static Matrix4& Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b);
    // out = m transposed (out may be m). Returns out.
    static Matrix4& Transpose(Matrix4& out, const Matrix4& m);
    // The box (min, max; in place) replaced by the bounds of its eight corners carried by m
    // with the perspective divide (each corner p M divided by its w, p M's fourth column).
    static void TransformBoxProjected(const Matrix4& m, float min[3], float max[3]);
};
static_assert(sizeof(Matrix4) == 64);

// Rotation about X, then Y, then Z (angles in radians) in the row-vector convention.
Matrix3& Matrix3FromEulerAngles(Matrix3& out, const float angles[3]);
// The rotation about the unit axis by the angle (radians).
Matrix3& Matrix3FromAngleAxis(Matrix3& out, const float axis[3], float angle);
// Row 1 = forward normalised, row 0 = normalise(row 1 x up), row 2 = normalise(row 0 x row 1):
// local +Y looks along forward, local +Z is up.
Matrix3& Matrix3FromLookAt(Matrix3& out, const float forward[3], const float up[3]);
