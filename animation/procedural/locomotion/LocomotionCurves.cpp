/*
 * Shaping curves, wrapping helpers and gait path sampling, all free of stored state. PowerEase
 * warps its input and hands it to QuinticEase. The path functions sample two paths at the same
 * time t and then blend the samples, so blend 0 gives path a and 1 gives path b.
 */
#include "animation/procedural/locomotion/LocomotionCurves.h"

#include "animation/procedural/gait/GaitParams.h"
#include "animation/procedural/solver/SolverMaths.h"
#include "animation/runtime/maths/AnimMaths.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace ProceduralAnim::Locomotion {

// Bends the line from 0 to 1: at x = 0.5, p = 0 gives 0.5, p = 1 gives 0.25 and p = -1 gives 0.75.
// The quadratic meets both power forms exactly at p = 1 and p = -1, so p can change without a
// jump.
float BiasCurve(float x, float p)
{
    float r;
    if (std::fabs(p) < 1.0f)
        r = x * (p * x - p + 1.0f);
    else if (p <= -1.0f)
        r = 1.0f - std::pow(std::max(1.0f - x, 0.0f), std::exp2(-p));
    else
        r = std::pow(std::max(x, 0.0f), std::exp2(p));
    return std::clamp(r, 0.0f, 1.0f);
}

// An empty range yields the end value. A quarter of the way from 0 to 1 gives about 0.104.
float QuinticEase(float a, float lo, float hi, float from, float to)
{
    const float ap = std::max(a, lo);
    const float span = hi - lo;
    float f = span != 0.0f ? std::fabs((std::min(hi, ap) - lo) / span) : 1.0f;
    f = std::min(f, 1.0f);
    float v = from;
    if (std::fabs((to - from) * 1e-6f) < f)
        v = from + (to - from) * f * f * f * (6 * f * f - 15 * f + 10);
    return std::clamp(v, std::min(from, to), std::max(from, to));
}

// Unlike QuinticEase, an empty range gives the midpoint. Halfway with power 2 eases as a quarter.
float PowerEase(float a, float lo, float hi, float from, float to, float power)
{
    if (std::fabs(hi - lo) <= kTiny)
        return (from + to) * 0.5f;
    const float l = std::clamp((a - lo) / (hi - lo), 0.0f, 1.0f);
    const float ap = l >= kTiny ? lo + std::pow(l, power) * (hi - lo) : lo;
    return QuinticEase(ap, lo, hi, from, to);
}

float ThresholdSign(float x)
{
    if (x < kTiny)
        return -1.0f;
    if (x > kTiny)
        return 1.0f;
    return 0.0f;
}

float SpeedSaturation(float x)
{
    const float d = 0.2f * x + 0.7f;
    return std::fabs(d) > kTiny ? 0.2f * x / d : 0.0f;
}

// The slope of BiasCurve at x = 1 for the same bias.
float BiasFactor(float b)
{
    if (std::fabs(b) < 1.0f)
        return b + 1.0f;
    if (b <= -1.0f)
        return 0.0f;
    return std::exp2(b);
}

float WrapTurn(float a) { return CreatureAnim::WrapAngle(a, 2 * kPi); }

float Frac(float x) { return CreatureAnim::WrapFraction(x); }

void RotateAboutLocalAxis(float q[4], int32_t axis, float a)
{
    SolverMaths::RotateLocal(q, axis, std::cos(a * 0.5f), std::sin(a * 0.5f));
}

// The direction must have unit length: radii 2 and 1 give 2 along (1, 0), but 1 along (2, 0).
float EllipseRadius(float a, float b, float dx, float dy)
{
    const float d = std::sqrt((a * dy) * (a * dy) + (b * dx) * (b * dx));
    return d > kTiny ? a * b / d : 0.0f;
}

namespace {

template <class Key> Key Sample(const std::vector<Key>& track, float t)
{
    uint32_t k0 = 0, k1 = 0;
    FindKeySpan(std::span<const Key>(track), t, k0, k1);
    return SampleKey(std::span<const Key>(track), t, k0, k1);
}

} // namespace

void PathPosition(float out[3], float t, float blend, const Gait::GaitPath& a, const Gait::GaitPath& b)
{
    const GaitVec3Key pa = Sample(a.posKeys, t);
    const GaitVec3Key pb = Sample(b.posKeys, t);
    for (int i = 0; i < 3; ++i)
        out[i] = pa.value[i] * (1 - blend) + pb.value[i] * blend;
}

void PathAngles(float out[3], float t, float blend, const Gait::GaitPath& a, const Gait::GaitPath& b)
{
    const GaitQuatKey qa = Sample(a.rotKeys, t);
    const GaitQuatKey qb = Sample(b.rotKeys, t);
    float q[4];
    // Blending rotations before taking angles avoids jumps where an angle wraps.
    CreatureAnim::QuatSlerp(q, qa.value, qb.value, blend);
    CreatureAnim::QuatNormalize(q, nullptr);
    CreatureAnim::MatrixToAngles(out, CreatureAnim::QuaternionToMatrix(q));
}

float PathBend(float t, float blend, const Gait::GaitPath& a, const Gait::GaitPath& b)
{
    return Sample(a.bndKeys, t).value[0] * (1 - blend) + Sample(b.bndKeys, t).value[0] * blend;
}

} // namespace ProceduralAnim::Locomotion
