/*
 * Converts a quaternion to Euler angles by way of a rotation matrix, and builds the quaternion
 * that turns one direction onto another from the vector halfway between them. The directions given
 * to ShortestArcRotation need not be of unit length, as Normalise scales them first.
 */
#include "simulator/components/RotationMath.h"

#include "app/kernel/PropertyValues.h"
#include "graphics/core/maths/Matrix.h"

#include <cmath>

namespace OV {

void QuaternionToEuler(float outRadians[3], float x, float y, float z, float w)
{
    const float q[4] = {x, y, z, w};
    Matrix3 m;
    QuaternionToMatrix3(m, q);
    float angles[3];
    ::RotationToEulerAngles(angles, m.m);
    for (int i = 0; i < 3; ++i)
        outRadians[i] = angles[i];
}

namespace {

void Normalise(float out[3], const float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float scale = length > 0.0f ? 1.0f / length : 0.0f;
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] * scale;
}

} // namespace

void ShortestArcRotation(float outQuaternion[4], const float from[3], const float to[3])
{
    float a[3], b[3];
    Normalise(a, from);
    Normalise(b, to);
    const float h[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    const float h2 = h[0] * h[0] + h[1] * h[1] + h[2] * h[2];
    // h2 is 2 + 2 cos of the angle, near 0 for opposite directions, where h gives no axis. For x
    // onto y, h = (1, 1, 0), h2 = 2 and the result is (0, 0, 0.707, 0.707), a quarter turn about
    // z.
    if (h2 > 1e-4f)
    {
        const float inv = 1.0f / std::sqrt(h2);
        outQuaternion[0] = (a[1] * h[2] - a[2] * h[1]) * inv;
        outQuaternion[1] = (a[2] * h[0] - a[0] * h[2]) * inv;
        outQuaternion[2] = (a[0] * h[1] - a[1] * h[0]) * inv;
        outQuaternion[3] = (a[0] * h[0] + a[1] * h[1] + a[2] * h[2]) * inv;
        return;
    }
    // Opposite directions: a half turn about an axis perpendicular to a.
    if (std::fabs(a[0]) > std::fabs(a[1]))
    {
        // Using the larger of x and y keeps the divisor off zero for a unit vector.
        const float t = 1.0f / std::sqrt(a[2] * a[2] + a[0] * a[0]);
        outQuaternion[0] = -a[2] * t;
        outQuaternion[1] = 0.0f;
        outQuaternion[2] = a[0] * t;
    }
    else
    {
        const float t = 1.0f / std::sqrt(a[2] * a[2] + a[1] * a[1]);
        outQuaternion[0] = 0.0f;
        outQuaternion[1] = -a[2] * t;
        outQuaternion[2] = a[1] * t;
    }
    outQuaternion[3] = 0.0f;
}

} // namespace OV
