/*
 * Bends a point around a pivot: the offset from the pivot is turned into the pivot's own frame,
 * displaced there by sines of the time, and turned back into the world. WindSwayPoint only fetches
 * strength and time for WindSwayPointAt, which does the work and keeps no state.
 */
#include "graphics/objects/hub/WindSway.h"

#include "graphics/core/maths/Matrix.h"
#include "graphics/core/system/ShaderData.h"

#include <cmath>

namespace {
constexpr uint32_t kShaderDataWind = 677;
constexpr uint32_t kShaderDataTime = 584;
constexpr float kDegrees = 3.14159265358979323846f / 180.0f;
} // namespace

void WindSwayPointAt(float out[3], const float p[3], const float c[3], const float degrees[3], float flex, float w,
                     float t)
{
    const float angles[3] = {degrees[0] * kDegrees, degrees[1] * kDegrees, degrees[2] * kDegrees};
    Matrix3 r;
    Matrix3FromEulerAngles(r, angles);
    Matrix3 inverse = r;
    Matrix3::Inverse(inverse, r, nullptr);
    // The offset is taken before out is written, so out may be the same array as p.
    const float d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    float l[3];
    for (int j = 0; j < 3; ++j)
        l[j] = d[0] * inverse.m[j] + d[1] * inverse.m[3 + j] + d[2] * inverse.m[6 + j];
    const float a = w * flex * 0.05f;
    // The phase comes from the pivot alone, so points that share a pivot sway together.
    const float phase = c[0] * c[1];
    const float s = std::sin(t + phase);
    const float horizontal = l[0] * l[0] + l[1] * l[1];
    float nx = 0.0f, ny = 0.0f;
    if (horizontal > 0.0f)
    {
        const float length = std::sqrt(horizontal);
        nx = l[0] / length;
        ny = l[1] / length;
    }
    // The sideways push grows with the square of the height over the pivot: strength 2 and flex 1
    // give a = 0.1, so height 10 gives k = 1 and height 20 gives 4.
    const float k = (l[2] * a) * (l[2] * a);
    const float moved[3] = {l[0] + k * std::sin(s), l[1] + k * std::sin(3.0f * s),
                            l[2] + 0.5f * a * a * horizontal * std::sin(5.0f * std::sin(phase + 1.5f * t) + 3.0f * nx * ny)};
    for (int j = 0; j < 3; ++j)
        out[j] = c[j] + moved[0] * r.m[j] + moved[1] * r.m[3 + j] + moved[2] * r.m[6 + j];
}

bool WindSwayPoint(float out[3], const float point[3], const float pivot[3], const float pivotDegrees[3], float flex)
{
    const auto* wind = static_cast<const float*>(GetShaderData(kShaderDataWind));
    const auto* time = static_cast<const float*>(GetShaderData(kShaderDataTime));
    if (!wind || !time)
    {
        for (int j = 0; j < 3; ++j)
            out[j] = point[j];
        return false;
    }
    WindSwayPointAt(out, point, pivot, pivotDegrees, flex, wind[2], time[0]);
    return true;
}
