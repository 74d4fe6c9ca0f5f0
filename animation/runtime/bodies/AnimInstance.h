#pragma once
// cAnimInstance: one animation playing on one creature body. Holds the animation, the body and
// the binding of the animation to the body's rig (each by reference), one channel state per
// channel, the play clock and the events passed in the last advance.
//
// Reference counted: a new instance has count 0; Release at zero (or from at most 1) resets it
// and deletes it.

#include "animation/runtime/clips/AnimSampling.h"

#include <cstdint>
#include <vector>

class cAnimation;
class cAnimBinding;
class cCreatureInstance;

class cAnimInstance
{
public:
    cAnimInstance();
    cAnimInstance(const cAnimInstance&) = delete;
    cAnimInstance& operator=(const cAnimInstance&) = delete;

    int32_t AddRef() { return ++refCount; }
    int32_t Release();

    // Drops the animation, body and binding, clears the clock and the events and draws a new
    // serial; with destroyStates the channel states go too (their storage stays).
    void Reset(bool destroyStates);
    // Plays the animation (not null) on the body: its states are prepared, and without a
    // binding given the instance's own is rebuilt for the body's rig. True.
    bool Assign(cAnimation* animation, cCreatureInstance* creature, cAnimBinding* binding);
    // Starts at time 0 in the given binding pass; false without an animation.
    bool Start(int32_t pass, bool collect);
    void Stop();
    // Moves the clock to t seconds and samples there; returns the normalised position (above 1
    // for a non-looping animation past its end; 0 when not playing).
    double AdvanceTo(double t, bool sample, bool collect);
    double AdvanceBy(double seconds, bool sample, bool collect) { return AdvanceTo(time + seconds, sample, collect); }

    uint32_t ChannelCount() const;

    cAnimation* animation = nullptr;
    cCreatureInstance* creature = nullptr;
    cAnimBinding* binding = nullptr;
    int32_t passIndex = -1;
    uint32_t instanceSerial = 0;
    AnimChannelState* channelStates = nullptr;
    std::vector<AnimChannelState> stateStorage;
    float motionA[25] = {};
    float motionB[7] = {};
    bool playing = false;
    bool looping = false;
    double time = 0.0;
    double duration = 0.0;
    uint32_t cycle = 1;
    uint32_t completedLoops = 0;
    std::vector<FiredEvent> firedEvents;
    int32_t refCount = 0;

private:
    ~cAnimInstance();
    void Evaluate(double position, bool sample, bool collect);
};

// The process-wide serial counter of instances (it starts at 0xD6000000): the current value,
// then the counter moves on.
uint32_t TakeAnimInstanceSerial();
