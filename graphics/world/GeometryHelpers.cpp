/*
 * Small geometry routines on plain float arrays: big-endian vector and matrix streaming, angle
 * arithmetic, rotations and bases, closest points, ray and segment tests, and matrix inversion.
 * They share no mutable state, and results go to the caller's arrays or the return value. The
 * intersection tests report a miss by returning false before writing their outputs, so those keep
 * their old contents. Matrices are laid out for row vectors, and a singular one inverts to all
 * zeros. Several routines take unit vectors without checking, while others normalise local copies
 * first.
 */
#include "graphics/world/GeometryHelpers.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"
#include "platform/src/graphics/core/device/target/dx9/InvertTransformMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

float Dot(const float a[3], const float b[3]) { return Vector3Dot(a, b); }
void Cross(const float a[3], const float b[3], float out[3]) { Vector3Cross(out, a, b); }
float Length(const float v[3]) { return Vector3Length(v); }
// Leaves a zero vector as it is.
void Normalise(float v[3])
{
    // The test avoids dividing by a zero length, so callers can still receive a zero vector from
    // here.
    if (Length(v) > 0)
        Vector3Normalize(v, v);
}

// Bound below which the cylinder test treats a sine or cosine as zero, about 0.000015.
constexpr float kParallel = 1.0f / 65536.0f;

} // namespace

bool ReadMatrix3(Zo::IO::IStream* stream, float out[9])
{
    return Zo::IO::ReadFloatArray(stream, out, 9, Zo::IO::kEndianBig);
}
bool ReadVector3(Zo::IO::IStream* stream, float out[3])
{
    return Zo::IO::ReadFloatArray(stream, out, 3, Zo::IO::kEndianBig);
}
bool WriteMatrix3(Zo::IO::IStream* stream, const float m[9])
{
    return Zo::IO::WriteFloatArray(stream, m, 9, Zo::IO::kEndianBig);
}
bool WriteVector3(Zo::IO::IStream* stream, const float v[3])
{
    return Zo::IO::WriteFloatArray(stream, v, 3, Zo::IO::kEndianBig);
}
Zo::IO::IStream* ReadVector3Chained(Zo::IO::IStream* stream, float out[3])
{
    // The read's success flag is dropped in favour of the stream, so a caller that must detect a
    // short read needs ReadVector3 itself.
    ReadVector3(stream, out);
    return stream;
}
Zo::IO::IStream* WriteVector3Chained(Zo::IO::IStream* stream, const float v[3])
{
    WriteVector3(stream, v);
    return stream;
}

float WrapAngle(float a)
{
    // fmod keeps the sign of a and stays within one turn of zero, so a single correction is
    // enough. The result lies in -pi to pi with both ends possible: 5 becomes about -1.283, and -5
    // becomes about 1.283.
    float r = std::fmod(a, kTwoPi);
    if (r > kPi)
        r -= kTwoPi;
    else if (r < -kPi)
        r += kTwoPi;
    return r;
}

float AngleDifference(float a, float b)
{
    // Wraps as WrapAngle does and then drops the sign, giving 0 to pi. Angles of 350 and 10
    // degrees differ by 340, which wraps to -20 and returns 20.
    const float c = std::fmod(a - b, kTwoPi);
    if (c > kPi)
        return std::fabs(c - kTwoPi);
    if (c < -kPi)
        return std::fabs(c + kTwoPi);
    return std::fabs(c);
}

float AngleDifferenceDegrees(float a, float b)
{
    return AngleDifference(a * kDegreesToRadians, b * kDegreesToRadians) * kRadiansToDegrees;
}

float StepAngleTowards(float current, float target, float step)
{
    const float gap = WrapAngle(current - target);
    // The target is returned exactly as passed, not wrapped, once it is within reach. This also
    // stops the steps below from overshooting.
    if (step >= std::fabs(gap))
        return target;
    // Half a turn away either way is a tie (judged to float precision, where the two sides'
    // distances differ only by rounding), and a tie steps the negative way.
    constexpr float kHalfTurn = 3.14159265f;
    if (std::fabs(std::fabs(gap) - kHalfTurn) <= 1e-5f)
        return WrapAngle(current - step);
    // Tries both directions and keeps the one that ends nearer. From 0 towards 1 with step 0.25,
    // stepping down leaves 1.25 and stepping up leaves 0.75, so the result is 0.25.
    if (AngleDifference(current - step, target) > AngleDifference(current + step, target))
        return WrapAngle(current + step);
    return WrapAngle(current - step);
}

float FullAngleBetween(const float a[3], const float b[3], const float axis[3])
{
    // Equal vectors have a zero cross product, which would fall into the last line's second case
    // and give a full turn instead of 0.
    if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2])
        return 0;
    // Both vectors must be unit length for this to be a cosine. The clamp keeps rounding just past
    // 1 from making acos return NaN.
    const float x = std::clamp(Dot(a, b), -1.0f, 1.0f);
    float c[3];
    Cross(a, b, c);
    const float angle = std::acos(x);
    // The axis picks the side from which the turn is measured. From x to y about +z gives a
    // quarter turn; about -z it gives three quarters. Opposite vectors have no cross product but
    // still give pi, as both cases agree there.
    return Dot(axis, c) > 0 ? angle : kTwoPi - angle;
}

float FullAngleBetweenVectors(const float a[3], const float b[3], const float axis[3])
{
    float na[3] = {a[0], a[1], a[2]}, nb[3] = {b[0], b[1], b[2]};
    Normalise(na);
    Normalise(nb);
    return FullAngleBetween(na, nb, axis);
}

void QuaternionFromTo(const float from[3], const float to[3], float out[4])
{
    float f[3] = {from[0], from[1], from[2]}, t[3] = {to[0], to[1], to[2]};
    Normalise(f);
    Normalise(t);
    // The half vector lies midway between the two, so the cross and dot products of f with it are
    // the sine and cosine of half the angle, which is what a quaternion stores. From x to y, h is
    // (0.707, 0.707, 0) and the result is (0, 0, 0.707, 0.707), with w last.
    float h[3] = {f[0] + t[0], f[1] + t[1], f[2] + t[2]};
    // The squared length falls to this bound within about 0.6 degrees of opposite, where h is too
    // short to give a reliable direction.
    if (Dot(h, h) > 1e-4f)
    {
        Normalise(h);
        out[0] = f[1] * h[2] - f[2] * h[1];
        out[1] = f[2] * h[0] - f[0] * h[2];
        out[2] = f[0] * h[1] - f[1] * h[0];
        out[3] = Dot(f, h);
        return;
    }
    // Opposite vectors: a half turn about an axis perpendicular to from.
    if (std::fabs(f[0]) > std::fabs(f[1]))
    {
        const float s = 1.0f / std::sqrt(f[2] * f[2] + f[0] * f[0]);
        out[0] = -f[2] * s;
        out[1] = 0;
        out[2] = f[0] * s;
    }
    else
    {
        const float s = 1.0f / std::sqrt(f[2] * f[2] + f[1] * f[1]);
        out[0] = 0;
        out[1] = -f[2] * s;
        out[2] = f[1] * s;
    }
    out[3] = 0;
}

void BasisAroundDirection(const float direction[3], float out[9])
{
    float* r0 = out;
    float* r1 = out + 3;
    float* r2 = out + 6;
    // The small term keeps a zero direction from dividing by zero; all three rows then come out as
    // zeros.
    const float s = 1.0f / std::sqrt(Dot(direction, direction) + 1e-8f);
    for (int i = 0; i < 3; ++i)
        r2[i] = direction[i] * s;
    const float x = r2[0], y = r2[1], z = r2[2];
    // The first row is normally horizontal, at right angles to the direction's x and y. Near the z
    // axis those two are almost zero, so the row is built from x and z instead. Direction (0, 0,
    // 1) gives the identity.
    if (std::fabs(z) < 0.999f)
    {
        const float k = 1.0f / std::sqrt(x * x + y * y + 1e-8f);
        r0[0] = -y * k;
        r0[1] = x * k;
        r0[2] = 0;
    }
    else
    {
        const float k = 1.0f / std::sqrt(x * x + z * z + 1e-8f);
        r0[0] = z * k;
        r0[1] = 0;
        r0[2] = -x * k;
    }
    // This order makes the rows right-handed: row 0 cross row 1 is row 2.
    Cross(r2, r0, r1);
}

void AnyPerpendicular(const float v[3], float out[3]) { Vector3Perpendicular(out, v); }

void RotationBetween(const float from[3], const float to[3], float out[9])
{
    float axis[3];
    Cross(from, to, axis);
    // For unit inputs this is the sine of the angle and must be read before the axis is
    // normalised, since the matrix below uses it.
    const float s = Length(axis);
    // Parallel and opposite vectors leave no usable axis. When parallel, t is about 0 and any axis
    // gives the identity; when opposite, c is -1 and any perpendicular axis gives a correct half
    // turn.
    if (s < 1e-6f)
        AnyPerpendicular(from, axis);
    Normalise(axis);
    const float c = Dot(from, to), t = 1 - c;
    const float x = axis[0], y = axis[1], z = axis[2];
    // Rows for row vectors, so from times this matrix gives to. For x to y the axis is z, s is 1
    // and c is 0, making the first row (0, 1, 0).
    const float rows[9] = {x * x * t + c,     x * y * t + z * s, x * z * t - y * s,
                           x * y * t - z * s, y * y * t + c,     y * z * t + x * s,
                           x * z * t + y * s, y * z * t - x * s, z * z * t + c};
    std::memcpy(out, rows, sizeof rows);
}

void BasisFromForwardUp(const float forward[3], const float up[3], Matrix3& out)
{
    Matrix3FromLookAt(out, forward, up);
}

void MoveTowards(const float from[3], const float to[3], float distance, float out[3])
{
    float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float length = Length(d);
    // Copying the target lands on it exactly and, for a distance of zero or more, keeps coinciding
    // points away from the division below.
    if (length <= distance)
    {
        std::memcpy(out, to, 3 * sizeof(float));
        return;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = from[i] + d[i] / length * distance;
}

namespace {

template <int N>
void ClosestOnSegment(const float* p, const float* a, const float* b, float* out)
{
    // t stays scaled by the squared length, so the end tests need no division. With a (0, 0), b
    // (4, 0) and p (1, 3), t is 4 of 16 and the point is (1, 0). A segment of zero length has t 0
    // and returns a.
    float t = 0, lengthSquared = 0;
    for (int i = 0; i < N; ++i)
    {
        t += (p[i] - a[i]) * (b[i] - a[i]);
        lengthSquared += (b[i] - a[i]) * (b[i] - a[i]);
    }
    if (t <= 0)
        std::memcpy(out, a, N * sizeof(float));
    else if (t >= lengthSquared)
        std::memcpy(out, b, N * sizeof(float));
    else
        for (int i = 0; i < N; ++i)
            out[i] = a[i] + (b[i] - a[i]) * t / lengthSquared;
}

template <int N>
float DistanceOnSegment(const float* p, const float* a, const float* b)
{
    float c[N];
    ClosestOnSegment<N>(p, a, b, c);
    float sum = 0;
    for (int i = 0; i < N; ++i)
        sum += (p[i] - c[i]) * (p[i] - c[i]);
    return std::sqrt(sum);
}

} // namespace

void ClosestPointOnSegment(const float p[3], const float a[3], const float b[3], float out[3])
{
    ClosestOnSegment<3>(p, a, b, out);
}
float DistanceToSegment(const float p[3], const float a[3], const float b[3]) { return DistanceOnSegment<3>(p, a, b); }
void ClosestPointOnSegment2D(const float p[2], const float a[2], const float b[2], float out[2])
{
    ClosestOnSegment<2>(p, a, b, out);
}
float DistanceToSegment2D(const float p[2], const float a[2], const float b[2])
{
    return DistanceOnSegment<2>(p, a, b);
}

bool SegmentIntersectsBox(const float p0[3], const float p1[3], const float box[6], float* t)
{
    // Intersects the parameter ranges in which the line lies between each pair of box faces. The
    // box holds the three minimums, then the three maximums. For x from 0 to 10 and faces at 2 and
    // 4, the range is 0.2 to 0.4.
    float entry = -INFINITY, exit = INFINITY;
    for (int i = 0; i < 3; ++i)
    {
        const float d = p1[i] - p0[i];
        // A segment that doesn't move along this axis is either outside the faces for its whole
        // length or not limited by them; dividing would give infinities or NaN.
        if (d == 0)
        {
            if (p0[i] < box[i] || p0[i] > box[i + 3])
                return false;
            continue;
        }
        float t0 = (box[i] - p0[i]) / d, t1 = (box[i + 3] - p0[i]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        entry = std::max(entry, t0);
        exit = std::min(exit, t1);
    }
    // A box first reached exactly at p1 doesn't count, while one touched at p0 does. A start
    // inside has a negative entry, reported as 0.
    if (!(entry <= exit && exit >= 0 && entry < 1))
        return false;
    if (t)
        *t = std::max(entry, 0.0f);
    return true;
}

bool RayPlaneIntersect(const float origin[3], const float direction[3], const float point[3], const float normal[3],
                       float out[3])
{
    const float denominator = direction[0] * normal[0] + direction[1] * normal[1] + direction[2] * normal[2];
    if (denominator == 0.0f || !std::isfinite(denominator))
        return false;
    const float s = ((point[0] - origin[0]) * normal[0] + (point[1] - origin[1]) * normal[1] +
                     (point[2] - origin[2]) * normal[2]) /
                    denominator;
    // Written as a negated test so that NaN is rejected too. Planes behind the origin miss; an
    // origin on the plane hits at once. The plane is hit from either side.
    if (!(s >= 0.0f) || !std::isfinite(s))
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = origin[i] + direction[i] * s;
    return true;
}

bool RaySphereIntersect(const float origin[3], const float d[3], const float centre[3], float radius, float out[3])
{
    const float m[3] = {origin[0] - centre[0], origin[1] - centre[1], origin[2] - centre[2]};
    const float a = Dot(d, d);
    const float b = Dot(m, d);
    const float c = Dot(m, m) - radius * radius;
    // Uses half the usual linear term, so the factors 4 and 2 drop out. From z = -5 along (0, 0,
    // 2) at a unit sphere: a 4, b -10, c 24, discriminant 4, t 2, hit at z = -1.
    const float discriminant = b * b - a * c;
    if (!(a > 0.0f) || discriminant < 0.0f)
        return false;
    const float root = std::sqrt(discriminant);
    float t = (-b - root) / a;
    // A negative near root means the origin is inside the sphere or past it; the far root then
    // gives the exit point, or is negative as well.
    if (t < 0.0f)
        t = (-b + root) / a;
    if (!(t >= 0.0f))
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = origin[i] + t * d[i];
    return true;
}

bool RayIntersectsCylinder(const float origin[3], const float direction[3], const float base[3], const float axis[3],
                           float radius, float height, float* entry, float* exit)
{
    // The axis must be unit length and runs from base to base plus height times axis. The
    // direction should be unit length too, because the parallel branch measures in and out as
    // plain distances. An entry may be negative when the origin is already inside.
    const float m[3] = {origin[0] - base[0], origin[1] - base[1], origin[2] - base[2]};
    const float along = Dot(m, axis);
    const float da = Dot(direction, axis);
    float n[3];
    Cross(direction, axis, n);
    float in, out;
    if (Length(n) < kParallel)
    {
        // Parallel to the axis: inside the radius, between the caps.
        const float off[3] = {m[0] - along * axis[0], m[1] - along * axis[1], m[2] - along * axis[2]};
        if (Length(off) > radius)
            return false;
        if (da > 0)
        {
            in = -along;
            out = height - along;
        }
        else
        {
            in = along - height;
            out = along;
        }
        if (in < 0 && out < 0)
            return false;
    }
    else
    {
        Normalise(n);
        // With n normalised, this is the shortest distance between the ray's line and the axis.
        if (std::fabs(Dot(n, m)) > radius)
            return false;
        // The infinite cylinder: |perpendicular part of m + s d|^2 = r^2.
        const float dp[3] = {direction[0] - da * axis[0], direction[1] - da * axis[1], direction[2] - da * axis[2]};
        const float mp[3] = {m[0] - along * axis[0], m[1] - along * axis[1], m[2] - along * axis[2]};
        const float a = Dot(dp, dp), b = 2 * Dot(dp, mp), c = Dot(mp, mp) - radius * radius;
        // The line is already known to pass within the radius, so a negative value here is only
        // rounding at a grazing hit.
        const float disc = std::max(b * b - 4 * a * c, 0.0f);
        const float root = std::sqrt(disc);
        in = (-b - root) / (2 * a);
        out = (-b + root) / (2 * a);
        // The caps at axis parameters 0 and height.
        if (std::fabs(da) < kParallel)
        {
            if (along < 0 || along > height)
                return false;
        }
        else
        {
            // Clips the range to the part between the caps, whose order depends on which way the
            // ray runs along the axis.
            float c0 = -along / da, c1 = (height - along) / da;
            if (c0 > c1)
                std::swap(c0, c1);
            in = std::max(in, c0);
            out = std::min(out, c1);
        }
        if (in > out || out < 0)
            return false;
    }
    if (entry)
        *entry = in;
    if (exit)
        *exit = out;
    return true;
}

bool PointInPolygon2D(const float* points, uint32_t count, const float point[2])
{
    // Even-odd test: counts the edges crossed to the right of the point. Points are three floats
    // apart and the third is ignored. In a square from 0 to 4, point (1, 2) crosses only the side
    // at x = 4, so it is inside.
    bool inside = false;
    if (count == 0)
        return false;
    const float px = point[0], py = point[1];
    for (uint32_t i = 0, j = count - 1; i < count; j = i++)
    {
        const float xi = points[3 * i], yi = points[3 * i + 1];
        const float xj = points[3 * j], yj = points[3 * j + 1];
        // Including just the lower end counts a shared vertex once, and horizontal edges never
        // match, which keeps yi - yj from being zero below.
        if ((yj <= py && py < yi) || (yi <= py && py < yj))
        {
            const float x = xj + (py - yj) * (xi - xj) / (yi - yj);
            if (px < x)
                inside = !inside;
        }
    }
    return inside;
}

Matrix4& InvertMatrixByKind(Matrix4& out, const Matrix4& m, uint32_t kind)
{
    // The result is built in a local, so out may be the same matrix as m.
    Matrix4 r;
    if (!(kind & tz::graphics::kMatrixIdentity) && (kind & 3) != tz::graphics::kMatrixRigid)
    {
        // The graphics core's affine inverse, except that a singular matrix gives zeros.
        float c0[3];
        Cross(m.m + 4, m.m + 8, c0);
        // Determinant of the upper 3x3 part. Identity and rigid kinds skip this test, so kind must
        // describe m truthfully.
        if (Dot(m.m, c0) == 0)
        {
            ClearMatrix4(out);
            return out;
        }
    }
    tz::graphics::InvertTransformMatrix(r.m, m.m, kind);
    out = r;
    return out;
}

Matrix4& InvertMatrix4(Matrix4& out, const Matrix4& m)
{
    const float* a = m.m;
    // Transposed cofactors of the full 4x4, for matrices such as projections whose last column is
    // not 0, 0, 0, 1. Kept apart from out, which may be m itself.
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
    // Expands along the first row, reusing the cofactors already found. For a diagonal of 2, 2, 2,
    // 1 it is 8, and inv[0] of 4 becomes 0.5.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Only an exact zero counts as singular; a tiny determinant still divides and gives very large
    // entries.
    if (det == 0)
    {
        ClearMatrix4(out);
        return out;
    }
    for (int i = 0; i < 16; ++i)
        out.m[i] = inv[i] / det;
    return out;
}

void ClearMatrix4(Matrix4& m) { std::memset(m.m, 0, sizeof m.m); }
