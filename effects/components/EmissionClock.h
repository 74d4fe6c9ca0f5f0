#pragma once
// The emission clock of the particle emitters (fast and meta particles): it counts loops (the
// integer part is the loop index, the fraction the place in the loop) and decides when and how
// many particles are born, in one of three modes:
//
// - rate: in steps of at most 1/15 s, the rate curve at the place in the loop times the rate
//   multiplier gives particles per second (fractions carried over), spread over each step;
// - inject: at every loop boundary, ceil(first rate key x multiplier) at once;
// - maintain: ceil(first rate key x multiplier) kept alive.
//
// Loops can be counted (0: endless; at the count the emitter stops softly, or with "hold" stays
// just below the count, or with "first loop only" just returns), delayed by a random loop delay,
// and the emitter can begin after a start delay. The owner births, kills and stops through the
// sink.

#include <cstdint>
#include <vector>

namespace Plexa
{

class IEmissionSink
{
public:
    // A new particle that has lived s seconds of this step (k of n in the step); false when no
    // particle could be made (the emission stops for the step).
    virtual bool Spawn(float s, int32_t k, int32_t n, float step) = 0;
    virtual void KillAll() = 0;
    virtual void StopSoftly() = 0;
    virtual int32_t LiveCount() const = 0;

protected:
    ~IEmissionSink() = default;
};

struct EmissionSettings
{
    enum eMode : uint8_t
    {
        kRate,
        kInject,
        kMaintain,
    };
    eMode mMode = kRate;
    const std::vector<float>* mRateCurve = nullptr;
    uint32_t mLoopCount = 0;
    bool mHoldLastLoop = false;
    bool mFirstLoopOnly = false;
    bool mKillAtLoop = false;
    float mLoopDelay[2] = {-1.0f, -1.0f}; // none when the minimum is below 0
    float mLifeMaximum = 0.0f;
    float mPreroll = 0.0f;
};

class cEmissionClock
{
public:
    static constexpr float kStep = 1.0f / 15.0f;
    static constexpr float kMinimumLoopPeriod = 0.000001f;

    // 1 / max(period, 0.000001).
    void SetLoopPeriod(float period);
    // Back to the first loop; the delay from the start delay range, else the loop delay
    // range (each used when its minimum is at least 0), else none.
    void Restart(const float startDelay[2], const float loopDelay[2]);
    // Waits out the delay, keeps a pre-roll step below the pre-roll time, then runs the mode.
    // rate: the particles per second multiplier (rate mode) or of the first key (the others).
    void Emit(float dt, float rate, const EmissionSettings& settings, IEmissionSink& sink);
    // The most a first-loop-only emitter may still advance: (1 - clock) x period - 0.01.
    double FirstLoopLimit() const { return (1.0 - mClock) / mRate - 0.01; }

    double Clock() const { return mClock; }
    double Rate() const { return mRate; }
    uint32_t LoopIndex() const { return mLoopIndex; }
    float Delay() const { return mDelay; }

private:
    void EmitRate(float dt, float r, const EmissionSettings& settings, IEmissionSink& sink);
    void EmitInject(float dt, float multiplier, const EmissionSettings& settings, IEmissionSink& sink);
    void EmitMaintain(float dt, float multiplier, const EmissionSettings& settings, IEmissionSink& sink);

    double mClock = 0.0;
    double mRate = 1.0;
    uint32_t mLoopIndex = 0;
    float mRemainder = 0.0f;
    float mDelay = 0.0f;
};

} // namespace Plexa
