#pragma once
// The cameras' smoothing rules. Each value glides from its current value toward its target:
// over dt seconds with rate r it moves by x = r dt of the way, and x >= 1 jumps to the
// target.
// - A plain value with difference d: by d x, or, when |d| is below minStep, by at most
//   minStep x.
// - An angle (radians): along the shorter arc by max(d x, min(minStep x, d)) with d the
//   shorter-arc difference; the result stays within one turn around zero, (-pi, pi].
// - A point at distance D from its target: by the fraction x, or, when D is below minSpeed,
//   by min(1, minSpeed / sqrt(D^2 + 1e-8) x).
// - A rotation (unit quaternion x, y, z, w): slerped toward the target by x (at most 1).

namespace CameraSmoothing {

// Within one turn around zero: (-pi, pi].
float WrapAngle(float radians);

void SmoothValue(float& current, float target, float rate, float minStep, float dt);
void SmoothAngle(float& current, float target, float rate, float minStep, float dt);
void SmoothPoint(float current[3], const float target[3], float rate, float minSpeed, float dt);
void SmoothRotation(float current[4], const float target[4], float rate, float dt);

} // namespace CameraSmoothing

// The smoothed records of the overview and inspect cameras.
struct cSmoothedValue
{
    float mCurrent = 0;
    float mTarget = 0;
    float mRate = 0;
    float mMinStep = 0;

    void SetBoth(float value) { mCurrent = mTarget = value; }
    void Snap() { mCurrent = mTarget; }
    void Smooth(float dt) { CameraSmoothing::SmoothValue(mCurrent, mTarget, mRate, mMinStep, dt); }
    void SmoothAsAngle(float dt) { CameraSmoothing::SmoothAngle(mCurrent, mTarget, mRate, mMinStep, dt); }
};

struct cSmoothedPoint
{
    float mCurrent[3] = {};
    float mTarget[3] = {};
    float mRate = 0;
    float mMinSpeed = 0;

    void SetTarget(const float p[3])
    {
        for (int i = 0; i < 3; ++i)
            mTarget[i] = p[i];
    }
    void SetBoth(const float p[3])
    {
        for (int i = 0; i < 3; ++i)
            mCurrent[i] = mTarget[i] = p[i];
    }
    void Snap()
    {
        for (int i = 0; i < 3; ++i)
            mCurrent[i] = mTarget[i];
    }
    void Smooth(float dt) { CameraSmoothing::SmoothPoint(mCurrent, mTarget, mRate, mMinSpeed, dt); }
};

struct cSmoothedRotation
{
    float mCurrent[4] = {0, 0, 0, 1};
    float mTarget[4] = {0, 0, 0, 1};
    float mRate = 0;

    void Smooth(float dt) { CameraSmoothing::SmoothRotation(mCurrent, mTarget, mRate, dt); }
};
