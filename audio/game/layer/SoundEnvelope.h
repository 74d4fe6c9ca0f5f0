// The parts of a sound's update that stand on their own: the envelope, the pause contexts with
// their gain ramp and the gain slew.
//
// Envelope stages: 0 none (1.0), 1 fade-in 0 -> 1, 2 hold 1.0, 3 decay to the sustain level,
// 4 sustain, 5 fade-out to 0, 6 done (0). Decay and fade-out start from the value reached when
// they begin, so a fade-out during the fade-in ramps down from where the fade-in was.
#pragma once

#include <cstdint>

namespace Audio
{

class SoundEnvelope
{
public:
    static constexpr uint32_t kStages = 6;

    // Starts a stage with the time at 0; the ramp of a decay or fade-out begins at the current
    // value.
    void Start(uint32_t stage);
    void SetDuration(uint32_t stage, float seconds)
    {
        if (stage < kStages)
            mDurations[stage] = seconds;
    }
    void SetSustainLevel(float level) { mSustain = level; }
    void SetActive(bool active) { mActive = active; }
    // Moves the time on while the stage is 1, 2, 3 or 5; passes into later stages as their
    // durations run out (the excess is dropped), at most to stage 6.
    void Advance(float step);
    // The value of the current stage at the current time; stored as the current value.
    float Evaluate();

    uint32_t Stage() const { return mStage; }
    float Value() const { return mValue; }
    float Time() const { return mTime; }

private:
    float mDurations[kStages] = {};
    uint32_t mStage = 0;
    bool mActive = false;
    float mTime = 0.0f;
    float mSustain = 1.0f;
    float mValue = 1.0f;
    float mDecayStart = 0.0f;
    float mReleaseStart = 0.0f;
};

// Five pause contexts (0 game pause and mute, 1 caller, 2 inaudible, 3 polyphony, 4 the
// "pause" property) with a counter each and a total; a sound kind may use one more.
class PauseCounters
{
public:
    static constexpr int32_t kContexts = 5;
    static constexpr int32_t kMaxContexts = 6;

    // The number of contexts in use (5 unless set, at most 6).
    int32_t Count() const { return mCount; }
    void SetCount(int32_t count) { mCount = count < 1 ? 1 : count > kMaxContexts ? kMaxContexts : count; }

    // A pause counts when forced or when the context was not paused; returns whether it counted.
    bool Pause(int32_t context, bool force);
    // A resume of a paused context; returns whether it counted.
    bool Resume(int32_t context);
    // A context beyond the count (or -1) asks whether any context is paused.
    bool IsPaused(int32_t context) const;
    bool IsPausedElsewhere(int32_t context) const;
    uint32_t Total() const { return mTotal; }
    void Clear();

private:
    uint8_t mCounters[kMaxContexts] = {};
    uint32_t mTotal = 0;
    int32_t mCount = kContexts;
};

// The pause gain: moves to its target at a rate set from the fade time.
struct PauseRamp
{
    float mTarget = 1.0f;
    float mCurrent = 1.0f;
    float mRate = 0.0f;

    // A fade of 0, or a value already within 1e-6, jumps there at once.
    void SetTarget(float target, float fade);
    // One update of step seconds.
    void Advance(float step);
};

// The next gain to send: the final gain, or a step of at most slew toward it when a slew is set
// and a gain was sent before (last >= 0).
float SlewGain(float last, float target, float slew);

} // namespace Audio
