#include "simulator/components/RotationMath.h"

#include "app/kernel/PropertyValues.h"
#include "simulator/components/GameObjectHelpers.h"

#include <cmath>

namespace OV {

void QuaternionToEuler(float outRadians[3], float x, float y, float z, float w)
{
    float m[9];
    QuaternionToMatrix3(m, x, y, z, w);
    float angles[3];
    ::RotationToEulerAngles(angles, m);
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

void EulerDegreesToQuaternion(float outQuaternion[4], float xDegrees, float yDegrees, float zDegrees)
{
    constexpr float kHalfRadiansPerDegree = 3.14159265358979f / 360.0f;
    const float cx = std::cos(xDegrees * kHalfRadiansPerDegree), sx = std::sin(xDegrees * kHalfRadiansPerDegree);
    const float cy = std::cos(yDegrees * kHalfRadiansPerDegree), sy = std::sin(yDegrees * kHalfRadiansPerDegree);
    const float cz = std::cos(zDegrees * kHalfRadiansPerDegree), sz = std::sin(zDegrees * kHalfRadiansPerDegree);
    // qz * qy, then times qx.
    const float x1 = -sz * sy, y1 = cz * sy, z1 = sz * cy, w1 = cz * cy;
    outQuaternion[0] = w1 * sx + x1 * cx;
    outQuaternion[1] = y1 * cx + z1 * sx;
    outQuaternion[2] = z1 * cx - y1 * sx;
    outQuaternion[3] = w1 * cx - x1 * sx;
}

} // namespace OV
