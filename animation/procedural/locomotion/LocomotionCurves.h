#pragma once
// The small shaping curves of the stepping code and the body motion, and the sampling of a
// foot path pair (two gait foot paths blended, each over its cycle of 100 tics).

#include <cstdint>

namespace ProceduralAnim::Gait {
struct GaitPath;
}

namespace ProceduralAnim::Locomotion {

constexpr float kPi = 3.14159265358979f;
constexpr float kTiny = 1e-6f;
constexpr float kTinySq = 1e-12f;

// B(x, p): x (p x - p + 1) when |p| < 1, 1 - (1 - x)^(2^-p) when p <= -1, x^(2^p) when p >= 1;
// clamped to [0, 1].
float BiasCurve(float x, float power);
// From `from` at a <= lo to `to` at a >= hi along 6f^5 - 15f^4 + 10f^3; clamped between them.
float QuinticEase(float a, float lo, float hi, float from, float to);
// The quintic ease at lo + l^power (hi - lo), l the clamped position of a; the mean of from
// and to when hi and lo (nearly) meet.
float PowerEase(float a, float lo, float hi, float from, float to, float power);
// -1 below 1e-6, +1 above, 0 at 1e-6.
float ThresholdSign(float x);
// 0.2 x / (0.2 x + 0.7).
float SpeedSaturation(float x);
// The factor of a phase bias at touch-down: b + 1 inside (-1, 1), 0 at or below -1, 2^b at
// or above 1.
float BiasFactor(float bias);
// An angle brought into (-pi, pi] by whole turns.
float WrapTurn(float a);
// The fractional part (x - floor x), kept in [0, 1).
float Frac(float x);
// q (x) the rotation by a about q's own axis (0 x, 1 y, 2 z).
void RotateAboutLocalAxis(float q[4], int32_t axis, float a);
inline void RotateAboutLocalZ(float q[4], float a) { RotateAboutLocalAxis(q, 2, a); }
// The radius of the ellipse of half axes a (x) and b (y) in the unit direction (dx, dy); 0
// when it is degenerate.
float EllipseRadius(float a, float b, float dx, float dy);

// The pair's position, angles and scalar at path time t (0 to 100): (1 - blend) A + blend B,
// the rotations blended on the sphere and turned into three angles.
void PathPosition(float out[3], float t, float blend, const Gait::GaitPath& a, const Gait::GaitPath& b);
void PathAngles(float out[3], float t, float blend, const Gait::GaitPath& a, const Gait::GaitPath& b);
float PathBend(float t, float blend, const Gait::GaitPath& a, const Gait::GaitPath& b);

} // namespace ProceduralAnim::Locomotion
