/*
 * Moves a value, angle, point or rotation part of the way to its target, the share being rate
 * times dt, and writes it back through the first argument. Nothing is remembered between calls, so
 * the caller keeps current and target from frame to frame.
 */
#include "client/cameras/CameraSmoothing.h"

#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>

namespace CameraSmoothing {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
} // namespace

float WrapAngle(float a)
{
    a = std::remainder(a, kTwoPi);
    // remainder can return either end of [-pi, pi]; lifting the lower one leaves a single value
    // for a half turn.
    return a <= -kPi ? a + kTwoPi : a;
}

void SmoothValue(float& current, float target, float rate, float minStep, float dt)
{
    const float x = rate * dt;
    if (x >= 1.0f)
    {
        current = target;
        return;
    }
    const float d = target - current;
    // The cap at |d| prevents overshoot: with minStep 1, x 0.1 and d 0.05 the step is 0.05, not
    // 0.1.
    if (std::fabs(d) < minStep)
        current += std::copysign(std::min(std::fabs(d), minStep * x), d);
    else
        current += d * x;
}

void SmoothAngle(float& current, float target, float rate, float minStep, float dt)
{
    const float x = rate * dt;
    if (x >= 1.0f)
    {
        current = WrapAngle(target);
        return;
    }
    const float d = WrapAngle(target - current);
    current = WrapAngle(current + std::max(d * x, std::min(minStep * x, d)));
}

void SmoothPoint(float current[3], const float target[3], float rate, float minSpeed, float dt)
{
    const float x = rate * dt;
    if (x >= 1.0f)
    {
        std::copy(target, target + 3, current);
        return;
    }
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = target[i] - current[i];
    const float distance = Vector3Length(d);
    // The small term under the root keeps the division finite when current already equals target.
    const float fraction =
        distance < minSpeed ? std::min(1.0f, minSpeed / std::sqrt(distance * distance + 1e-8f) * x) : x;
    for (int i = 0; i < 3; ++i)
        current[i] += d[i] * fraction;
}

void SmoothRotation(float current[4], const float target[4], float rate, float dt)
{
    // Past a whole step the slerp would run beyond the target.
    QuaternionSlerp(current, current, target, std::clamp(rate * dt, 0.0f, 1.0f));
}

} // namespace CameraSmoothing
