/*
 * Computes lengths, perpendiculars and rotations on plain float arrays, with a rotation held
 * either as a quaternion or as a Matrix3 that multiplies row vectors. Two routes lead to a
 * quaternion from other data: a look-at basis passes through Matrix3ToQuaternion, and three angles
 * pass through QuaternionMultiply twice. Functions whose results mix several input components copy
 * those to locals before the first write, which is what lets the output be one of the inputs. No
 * state is kept between calls.
 */
#include "graphics/core/maths/Vector.h"

#include "graphics/core/maths/Matrix.h"

#include <algorithm>
#include <cmath>

float Vector3Length(const float v[3])
{
    return std::sqrt(Vector3Dot(v, v));
}

float Vector3DistanceSquared(const float a[3], const float b[3])
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

float Vector3Distance(const float a[3], const float b[3])
{
    return std::sqrt(Vector3DistanceSquared(a, b));
}

float* Vector3Normalize(float dst[3], const float src[3])
{
    const float length = Vector3Length(src);
    for (int i = 0; i < 3; ++i)
        dst[i] = src[i] / length;
    return dst;
}

float* NormalizeVector3(float dst[3], const float src[3])
{
    // The added term caps the factor at 1e4, reached for a zero vector, so no division by zero can
    // occur. The factor is complete before the loop writes, since dst may be src.
    const float scale = 1.0f / std::sqrt(src[0] * src[0] + src[1] * src[1] + src[2] * src[2] + 1e-8f);
    for (int i = 0; i < 3; ++i)
        dst[i] = src[i] * scale;
    return dst;
}

float* Vector3Perpendicular(float out[3], const float v[3])
{
    const float x = v[0], y = v[1], z = v[2];
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    // The three branches drop a component of smallest magnitude, then swap the other two and
    // negate one. What remains holds at least two thirds of the squared length, so a nonzero v
    // never gives a zero result.
    if (ay > ax && ax < az)
    {
        out[0] = 0.0f;
        out[1] = z;
        out[2] = -y;
    }
    else if (ay <= ax && ay < az)
    {
        out[0] = -z;
        out[1] = 0.0f;
        out[2] = x;
    }
    else
    {
        out[0] = y;
        out[1] = -x;
        out[2] = 0.0f;
    }
    return out;
}

Matrix3& QuaternionToMatrix3(Matrix3& out, const float q[4])
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // Laid out for row vectors: a quarter turn about Z, q = (0, 0, 0.7071, 0.7071), gives m[1] = 2
    // (0 + 0.5) = 1, so row 0 is (0, 1, 0) and x goes to y.
    out.m[0] = 1.0f - 2.0f * (y * y + z * z);
    out.m[1] = 2.0f * (x * y + w * z);
    out.m[2] = 2.0f * (x * z - w * y);
    out.m[3] = 2.0f * (x * y - w * z);
    out.m[4] = 1.0f - 2.0f * (x * x + z * z);
    out.m[5] = 2.0f * (y * z + w * x);
    out.m[6] = 2.0f * (x * z + w * y);
    out.m[7] = 2.0f * (y * z - w * x);
    out.m[8] = 1.0f - 2.0f * (x * x + y * y);
    return out;
}

float* Matrix3ToQuaternion(float out[4], const Matrix3& matrix, float threshold)
{
    const float* m = matrix.m;
    const float m00 = m[0], m01 = m[1], m02 = m[2];
    const float m10 = m[3], m11 = m[4], m12 = m[5];
    const float m20 = m[6], m21 = m[7], m22 = m[8];
    const float t = m00 + (m11 + m22);
    // For a rotation the trace is 4w^2 - 1, so s is 2|w| and h is 1 / (4|w|). With a threshold of
    // 0, s is above 1 here. Without the other branches a half turn (trace -1) would divide by
    // zero.
    if (t > threshold)
    {
        const float s = std::sqrt(t + 1.0f);
        const float h = 0.5f / s;
        out[0] = (m12 - m21) * h;
        out[1] = (m20 - m02) * h;
        out[2] = (m01 - m10) * h;
        out[3] = 0.5f * s;
    }
    else if (m00 > m11 && m00 > m22)
    {
        // The same scheme solved for x, since m00 - m11 - m22 + 1 = 4x^2. Starting from the
        // largest diagonal element keeps the divisor s away from zero; the next two branches do
        // this for y and z.
        const float s = std::sqrt(m00 - (m11 + m22) + 1.0f);
        const float h = 0.5f / s;
        out[0] = 0.5f * s;
        out[1] = (m01 + m10) * h;
        out[2] = (m02 + m20) * h;
        out[3] = (m12 - m21) * h;
    }
    else if (m11 > m22)
    {
        const float s = std::sqrt(m11 - (m00 + m22) + 1.0f);
        const float h = 0.5f / s;
        out[0] = (m01 + m10) * h;
        out[1] = 0.5f * s;
        out[2] = (m12 + m21) * h;
        out[3] = (m20 - m02) * h;
    }
    else
    {
        const float s = std::sqrt(m22 - (m00 + m11) + 1.0f);
        const float h = 0.5f / s;
        out[0] = (m02 + m20) * h;
        out[1] = (m12 + m21) * h;
        out[2] = 0.5f * s;
        out[3] = (m01 - m10) * h;
    }
    return out;
}

float* QuaternionRotateVector3(float out[3], const float q[4], const float v[3])
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float vx = v[0], vy = v[1], vz = v[2];
    out[0] = vx + 2.0f * (-(y * y + z * z) * vx + (x * y - w * z) * vy + (x * z + w * y) * vz);
    out[1] = vy + 2.0f * ((x * y + w * z) * vx - (x * x + z * z) * vy + (y * z - w * x) * vz);
    out[2] = vz + 2.0f * ((x * z - w * y) * vx + (y * z + w * x) * vy - (x * x + y * y) * vz);
    return out;
}

float* QuaternionFromLookAt(float out[4], const float forward[3], const float up[3])
{
    Matrix3 basis;
    Matrix3FromLookAt(basis, forward, up);
    return Matrix3ToQuaternion(out, basis, 0.0f);
}

float* QuaternionMultiply(float out[4], const float a[4], const float b[4])
{
    const float ax = a[0], ay = a[1], az = a[2], aw = a[3];
    const float bx = b[0], by = b[1], bz = b[2], bw = b[3];
    out[0] = aw * bx + ax * bw + ay * bz - az * by;
    out[1] = aw * by - ax * bz + ay * bw + az * bx;
    out[2] = aw * bz + ax * by - ay * bx + az * bw;
    out[3] = aw * bw - ax * bx - ay * by - az * bz;
    return out;
}

// cos 5 degrees: closer orientations are blended linearly.
constexpr float kSlerpLinearCos = 0.9961947f;

float* QuaternionSlerp(float out[4], const float a[4], const float b[4], float t)
{
    float target[4] = {b[0], b[1], b[2], b[3]};
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and -q are the same rotation, so negating the target picks the shorter arc. At t = 1 the
    // result is then -b, equal to b as an orientation but not component by component.
    if (d < 0.0f)
    {
        d = -d;
        for (float& c : target)
            c = -c;
    }
    float wa, wb;
    if (d > kSlerpLinearCos)
    {
        wa = 1.0f - t;
        wb = t;
    }
    else
    {
        // theta lies between 5 and 90 degrees here, so s is at least about 0.087. For closer
        // inputs both sines would shrink towards 0 / 0, hence the linear branch.
        const float theta = std::acos(std::min(d, 1.0f));
        const float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = wa * a[i] + wb * target[i];
    // A linear blend cuts across the arc and comes out slightly short of unit length; the sine
    // weights already keep it.
    if (d > kSlerpLinearCos)
    {
        const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
        if (length > 0.0f)
            for (float& c : r)
                c /= length;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = r[i];
    return out;
}

float* EulerDegreesToQuaternion(float out[4], float xDegrees, float yDegrees, float zDegrees)
{
    // Pi / 360 rather than pi / 180, because a quaternion holds the sine and cosine of half the
    // angle: 90 degrees gives 0.7854 and both are 0.7071.
    constexpr float kHalfRadiansPerDegree = 3.14159265358979f / 360.0f;
    const float cx = std::cos(xDegrees * kHalfRadiansPerDegree), sx = std::sin(xDegrees * kHalfRadiansPerDegree);
    const float cy = std::cos(yDegrees * kHalfRadiansPerDegree), sy = std::sin(yDegrees * kHalfRadiansPerDegree);
    const float cz = std::cos(zDegrees * kHalfRadiansPerDegree), sz = std::sin(zDegrees * kHalfRadiansPerDegree);
    const float qx[4] = {sx, 0.0f, 0.0f, cx};
    const float qy[4] = {0.0f, sy, 0.0f, cy};
    const float qz[4] = {0.0f, 0.0f, sz, cz};
    float zy[4];
    // The right factor acts first, so qx has to be multiplied in last, on the right, for the turn
    // about x to come first.
    QuaternionMultiply(zy, qz, qy);
    return QuaternionMultiply(out, zy, qx);
}

float* Vector4ScaleByX(float out[4], const float v[4], const float s[4])
{
    // Read once before the loop, as out may be s and the first write would change the factor.
    const float x = s[0];
    for (int i = 0; i < 4; ++i)
        out[i] = v[i] * x;
    return out;
}
