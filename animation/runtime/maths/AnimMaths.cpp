/*
 * Does rotation, vector, angle and bit arithmetic on raw float arrays and Matrix3, keeping no
 * state between calls. The quaternion code builds on Dot4 and QuatNormalized, the vector and
 * matrix code on NormalizeVector and the Vector3 helpers. Zero lengths and opposite directions
 * have branches of their own, which return a fixed or caller-given answer. Unit quaternions and
 * unit axes are taken on trust, and blended sums need a normalising step afterwards.
 */
#include "animation/runtime/maths/AnimMaths.h"

#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

namespace CreatureAnim {

namespace {

float Dot4(const float a[4], const float b[4])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

} // namespace

void QuatNormalize(float q[4], float* outLength)
{
    QuatNormalized(q, q, outLength);
}

// The length is taken first and each element is read before its own slot is written, which lets
// QuatNormalize pass one array as both input and output.
void QuatNormalized(float out[4], const float q[4], float* outLength)
{
    const float length = std::sqrt(Dot4(q, q));
    if (outLength)
        *outLength = length;
    for (int i = 0; i < 4; ++i)
        out[i] = length > 0.0f ? q[i] / length : q[i];
}

// The inputs go into locals first because out may be a or b; writing out[0] would otherwise change
// what the later lines read.
void QuatRelative(float out[4], const float a[4], const float b[4])
{
    // conjugate(a) * b, Hamilton product.
    const float ax = -a[0], ay = -a[1], az = -a[2], aw = a[3];
    const float bx = b[0], by = b[1], bz = b[2], bw = b[3];
    out[0] = aw * bx + bw * ax + (ay * bz - az * by);
    out[1] = aw * by + bw * ay + (az * bx - ax * bz);
    out[2] = aw * bz + bw * az + (ax * by - ay * bx);
    out[3] = aw * bw - (ax * bx + ay * by + az * bz);
}

// Same sums as QuatRelative without the conjugation. Swapping a and b flips the sign of the cross
// product part, so the order of arguments matters.
void QuatMultiply(float out[4], const float a[4], const float b[4])
{
    const float ax = a[0], ay = a[1], az = a[2], aw = a[3];
    const float bx = b[0], by = b[1], bz = b[2], bw = b[3];
    out[0] = aw * bx + bw * ax + (ay * bz - az * by);
    out[1] = aw * by + bw * ay + (az * bx - ax * bz);
    out[2] = aw * bz + bw * az + (ax * by - ay * bx);
    out[3] = aw * bw - (ax * bx + ay * by + az * bz);
}

// Conjugating twice gives q back, so the formula in QuatRotateInverse serves both directions.
void QuatRotate(float out[3], const float q[4], const float v[3])
{
    const float conjugate[4] = {-q[0], -q[1], -q[2], q[3]};
    QuatRotateInverse(out, conjugate, v);
}

// q must have unit length, since nothing here divides by |q|^2. Both cross products are finished
// before out is written, so out may be v.
void QuatRotateInverse(float out[3], const float q[4], const float v[3])
{
    // v + w t + u x t with u = -q.xyz and t = 2 u x v.
    const float u[3] = {-q[0], -q[1], -q[2]};
    float t[3];
    Vector3Cross(t, u, v);
    for (float& c : t)
        c *= 2.0f;
    float ut[3];
    Vector3Cross(ut, u, t);
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] + q[3] * t[i] + ut[i];
}

void QuatAddAligned(float out[4], const float a[4], const float b[4])
{
    // q and -q are the same rotation, yet adding them cancels to zero. Flipping b on a negative
    // dot product prevents that; the sum still has to be normalised.
    const float sign = Dot4(a, b) >= 0.0f ? 1.0f : -1.0f;
    for (int i = 0; i < 4; ++i)
        out[i] = a[i] + sign * b[i];
}

void QuatFromTo(float out[4], const float from[3], const float to[3], const float* fallbackAxis)
{
    const float fromSq = Vector3Dot(from, from);
    const float toSq = Vector3Dot(to, to);
    // With angle h between the vectors, the cross product has length |from||to| sin h and r is
    // |from||to|(1 + cos h), which are in the ratio sin(h/2) to cos(h/2). Normalising (cross, r)
    // therefore gives the half-angle quaternion without trigonometry. For (2, 0, 0) and (0, 3, 0)
    // it is (0, 0, 6, 6), or 90 degrees about z.
    const float r = std::sqrt(fromSq * toSq) + Vector3Dot(from, to);
    if (r >= 1e-6f)
    {
        float q[4];
        Vector3Cross(q, from, to);
        q[3] = r;
        QuatNormalized(out, q, nullptr);
        return;
    }
    // A zero vector also makes r zero, so it has to be separated from the opposite case before an
    // axis is chosen.
    if (fromSq < 1e-12f || toSq < 1e-12f)
    {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    float axis[3];
    // With w = 0 the axis itself becomes the vector part, so fallbackAxis must already have unit
    // length; it is copied as given.
    if (fallbackAxis)
        std::memcpy(axis, fallbackAxis, sizeof(axis));
    else
    {
        float perpendicular[3];
        Vector3Perpendicular(perpendicular, from);
        NormalizeVector(axis, perpendicular, nullptr);
    }
    out[0] = axis[0];
    out[1] = axis[1];
    out[2] = axis[2];
    out[3] = 0.0f;
}

void QuatToAxisAngle(float outAxis[3], float& outAngle, const float q[4], const float* defaultAxis)
{
    float s = 0.0f;
    float axis[3];
    // For a unit q, s is the sine of half the angle. Only the first three elements of q are read.
    NormalizeVector(axis, q, &s);
    if (s < 1e-6f)
    {
        static const float kX[3] = {1.0f, 0.0f, 0.0f};
        std::memcpy(outAxis, defaultAxis ? defaultAxis : kX, sizeof(float) * 3);
        outAngle = 0.0f;
        return;
    }
    std::memcpy(outAxis, axis, sizeof(axis));
    // Near w = 1 acos loses precision, so small angles use sin(h) ~ h instead. A negative w means
    // a turn of almost 2 pi, which is the same as a small negative one.
    if (s < 0.01f)
    {
        outAngle = q[3] < 0.0f ? -2.0f * s : 2.0f * s;
        return;
    }
    // The clamp keeps rounding errors in w out of acos's undefined range. The doubled result spans
    // [0, 2 pi], and the part above pi is moved down by a full turn.
    float angle = 2.0f * std::acos(std::clamp(q[3], -1.0f, 1.0f));
    if (angle > std::numbers::pi_v<float>)
        angle -= 2.0f * std::numbers::pi_v<float>;
    outAngle = angle;
}

void QuatSlerp(float out[4], const float q0[4], const float q1[4], float t)
{
    const float d = std::clamp(Dot4(q0, q1), -1.0f, 1.0f);
    // The sign goes onto q0's weight, so the result ends in q1's hemisphere: at t = 1 it is q1
    // exactly as given, at t = 0 it may be -q0.
    const float sigma = d < 0.0f ? -1.0f : 1.0f;
    const float x = std::fabs(d);
    float a = 1.0f - t;
    float b = t;
    // sin(theta) tends to 0 for close quaternions and would be a poor divisor, so the linear
    // weights set above are kept there.
    if (1.0f - x > 1.0e-4f)
    {
        const float theta = std::acos(x);
        const float sinTheta = std::sin(theta);
        a = std::sin(theta * (1.0f - t)) / sinTheta;
        b = std::sin(theta * t) / sinTheta;
    }
    float result[4];
    for (int i = 0; i < 4; ++i)
        result[i] = q0[i] * (sigma * a) + q1[i] * b;
    std::memcpy(out, result, sizeof(result));
}

void NormalizeWeightedTransform(WeightedTransform& record)
{
    // A weight of zero or less leaves both position and weight as they are.
    if (record.weight > 0.0f)
    {
        for (float& c : record.position)
            c /= record.weight;
        record.weight = 1.0f;
    }
    // The rotation sum is not divided by its weight, because normalising removes any common scale.
    if (record.rotationWeight > 0.0f)
    {
        QuatNormalize(record.rotation, nullptr);
        record.rotationWeight = 1.0f;
    }
    else
    {
        record.rotation[0] = record.rotation[1] = record.rotation[2] = 0.0f;
        record.rotation[3] = 1.0f;
        record.rotationWeight = 0.0f;
    }
}

// The half period added before trunc turns truncation into rounding to the nearest period. With a
// = 5.5 and period 2, trunc(6.5 / 2) = 3, giving 5.5 - 6 = -0.5.
float WrapAngle(float a, float period)
{
    const float half = period * 0.5f;
    if (a > half)
        return a - period * std::trunc((a + half) / period);
    if (a <= -half)
        return a - period * std::trunc((a - half) / period);
    return a;
}

float FastInverseSqrt(float x)
{
    int32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    // Shifting the float's bits right halves its exponent and the subtraction negates it, which
    // gives a first guess at x^-0.5. memcpy moves the bits because reading a float through an int
    // pointer is undefined.
    const int32_t i = int32_t(0x5F375A86u - uint32_t(bits >> 1));
    float y;
    std::memcpy(&y, &i, sizeof(y));
    return y * (1.5f - 0.5f * x * y * y);
}

float SmoothStep(float e0, float e1, float x)
{
    // The order of the tests settles the tie: when e0, e1 and x are all equal the result is 0.
    if (std::fabs(e1 - e0) < 1.1754944e-38f)
    {
        if (x <= e0)
            return 0.0f;
        if (x >= e1)
            return 1.0f;
        return 0.5f;
    }
    const float t = (std::min(std::max(x, e0), e1) - e0) / (e1 - e0);
    return 3.0f * t * t - 2.0f * t * t * t;
}

float WrapFraction(float x)
{
    const float f = x - std::floor(x);
    // A tiny negative x rounds up to 1 in float; the result stays in [0, 1).
    return f < 1.0f ? f : 0.0f;
}

// a & (~a + 1) isolates the lowest set bit of a, and k counts the bits of a already used. With a =
// 0xF0 and b = 0xA0, bits 5 and 7 of b have ranks 1 and 3, giving 0xA. Clearing each used bit in b
// lets the loop end once b is empty.
uint32_t CompressBits(uint32_t a, uint32_t b)
{
    uint32_t result = 0;
    for (uint32_t k = 0; a != 0 && b != 0; ++k)
    {
        const uint32_t lowest = a & (~a + 1u);
        if (b & lowest)
            result |= 1u << k;
        b &= ~lowest;
        a &= a - 1u;
    }
    return result;
}

float LengthSquared(const float v[3])
{
    return Vector3Dot(v, v);
}

void NormalizeVector(float out[3], const float v[3], float* outLength)
{
    const float length = std::sqrt(Vector3Dot(v, v));
    if (outLength)
        *outLength = length;
    for (int i = 0; i < 3; ++i)
        out[i] = length != 0.0f ? v[i] / length : v[i];
}

// Zeroing p where v is largest keeps p from being parallel to a non-zero v, so the first cross
// product does not vanish.
void OrthonormalBasis(const float v[3], float u[3], float w[3])
{
    const float ax = std::fabs(v[0]), ay = std::fabs(v[1]), az = std::fabs(v[2]);
    float p[3] = {1.0f, 1.0f, 1.0f};
    if (az > ax && az > ay)
        p[2] = 0.0f;
    else if (ay > ax)
        p[1] = 0.0f;
    else
        p[0] = 0.0f;
    float c[3];
    Vector3Cross(c, p, v);
    NormalizeVector(u, c, nullptr);
    Vector3Cross(c, v, u);
    NormalizeVector(w, c, nullptr);
}

// Each entry assumes a unit q; another length would add scale and shear.
Matrix3 QuaternionToMatrix(const float q[4])
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Matrix3 m;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y - z * w);
    m[2] = 2.0f * (x * z + y * w);
    m[3] = 2.0f * (x * y + z * w);
    m[4] = 1.0f - 2.0f * (x * x + z * z);
    m[5] = 2.0f * (y * z - x * w);
    m[6] = 2.0f * (x * z - y * w);
    m[7] = 2.0f * (y * z + x * w);
    m[8] = 1.0f - 2.0f * (x * x + y * y);
    return m;
}

// Rodrigues' formula. The axis must be unit length, and c and s must belong to the same angle.
Matrix3 AxisAngleMatrix(const float axis[3], float c, float s)
{
    const float x = axis[0], y = axis[1], z = axis[2];
    const float t = 1.0f - c;
    Matrix3 m;
    m[0] = x * x + (1.0f - x * x) * c;
    m[4] = y * y + (1.0f - y * y) * c;
    m[8] = z * z + (1.0f - z * z) * c;
    m[1] = t * x * y - s * z;
    m[3] = t * x * y + s * z;
    m[2] = t * x * z + s * y;
    m[6] = t * x * z - s * y;
    m[5] = t * y * z - s * x;
    m[7] = t * y * z + s * x;
    return m;
}

Matrix3 RotationBetween(const float a[3], const float b[3], float* outCosine, const float* fallbackAxis)
{
    const float c = Vector3Dot(a, b);
    if (outCosine)
        *outCosine = c;
    float n[3];
    Vector3Cross(n, a, b);
    const float s = std::sqrt(Vector3Dot(n, n));
    if (s > 0.0f)
    {
        const float axis[3] = {n[0] / s, n[1] / s, n[2] / s};
        return AxisAngleMatrix(axis, c, s);
    }
    // No cross product means parallel vectors. The same direction returns a default-constructed
    // Matrix3, which has to be the identity for this to hold.
    if (c > 0.0f)
        return Matrix3{};
    if (fallbackAxis)
        return AxisAngleMatrix(fallbackAxis, -1.0f, 0.0f);
    float u[3], w[3];
    OrthonormalBasis(a, u, w);
    return AxisAngleMatrix(u, -1.0f, 0.0f);
}

Matrix3 RotationBetweenVectors(const float from[3], const float to[3], float* outCosine,
                               const float* fallbackAxis)
{
    float a[3], b[3];
    NormalizeVector(a, from, nullptr);
    NormalizeVector(b, to, nullptr);
    return RotationBetween(a, b, outCosine, fallbackAxis);
}

Matrix3 TransposeMatrix(const Matrix3& m)
{
    Matrix3 out;
    Matrix3::Transpose(out, m);
    return out;
}

void MatrixToQuaternion(float out[4], const Matrix3& matrix)
{
    auto m = [&matrix](int r, int c) { return matrix[3 * r + c]; };
    float q[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float trace = m(0, 0) + m(1, 1) + m(2, 2);
    // For a rotation the trace is 4w^2 - 1, so r is 2w and at least 1 here, a sound divisor for
    // the other components.
    if (trace > 0.0f)
    {
        const float r = std::sqrt(trace + 1.0f);
        q[3] = r / 2.0f;
        q[0] = (m(2, 1) - m(1, 2)) * 0.5f / r;
        q[1] = (m(0, 2) - m(2, 0)) * 0.5f / r;
        q[2] = (m(1, 0) - m(0, 1)) * 0.5f / r;
    }
    else
    {
        // With w small, the largest diagonal entry marks the largest of x, y and z. Then r is
        // twice that component, so the division stays well away from zero.
        int i = m(0, 0) < m(1, 1) ? 1 : 0;
        if (m(2, 2) > m(i, i))
            i = 2;
        // i, j and k must stay in cyclic order, or the difference that yields w changes sign.
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        const float r = std::sqrt(m(i, i) - (m(k, k) + m(j, j)) + 1.0f);
        q[i] = r / 2.0f;
        q[j] = (m(j, i) + m(i, j)) * 0.5f / r;
        q[k] = (m(k, i) + m(i, k)) * 0.5f / r;
        q[3] = (m(k, j) - m(j, k)) * 0.5f / r;
    }
    std::memcpy(out, q, sizeof(q));
}

void MatrixToAngles(float out[3], const Matrix3& matrix)
{
    auto m = [&matrix](int r, int c) { return matrix[3 * r + c]; };
    const float m20 = m(2, 0);
    const float c = std::sqrt(std::max(0.0f, 1.0f - m20 * m20));
    out[1] = std::atan2(-m20, c);
    // At this pole x and z turn about the same line, so only their combination is defined; z is
    // set to 0 and x carries it all.
    if (-m20 == 1.0f || -m20 == -1.0f)
    {
        out[0] = std::atan2(-m(1, 2), m(1, 1));
        out[2] = 0.0f;
        return;
    }
    out[0] = std::atan2(m(2, 1) / c, m(2, 2) / c);
    out[2] = std::atan2(m(1, 0) / c, m(0, 0) / c);
}

bool IsToolAnimationA(uint32_t id)
{
    return id == 0x0452B634u || id == 0x04866D8Eu || id == 0x05CB2176u;
}

bool IsToolAnimationB(uint32_t id)
{
    static constexpr uint32_t kIds[] = {0x04482911u, 0x04482918u, 0x0448291Fu, 0x0452B651u, 0x04866DB9u,
                                        0x04866DC3u, 0x04866DCBu, 0x04866DD4u, 0x05CB21AEu, 0x05CB21AFu,
                                        0x05CB21B0u, 0x044828E9u, 0x04482906u, 0x0452B64Au, 0x04866DABu,
                                        0x05CB2177u};
    // Accepts whatever IsToolAnimationA accepts. The search is linear, so the table needs no
    // particular order.
    return IsToolAnimationA(id) || std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

} // namespace CreatureAnim
