#pragma once
// Channel sampling and event collection: a channel's keys turned into one AnimSample at a time
// in frames (cubic Hermite on the values with per-key tangent modes, nested spherical blends for
// rotations), and the keys whose events a play position has passed.

#include "animation/runtime/clips/AnimFormat.h"

#include <cstdint>
#include <span>
#include <vector>

class cAnimation;

// A key whose events were passed: the channel's index and the key's.
struct FiredEvent
{
    uint16_t channelIndex = 0;
    uint32_t keyIndex = 0;
};

// Channel state flags, set by whoever plays the instance (the player's slots, procedural
// blocks): the channel's look target receives contacts, the channel adds onto the pose
// (feet take its full weight, the root gives its weight up), the channel hits the other body,
// and the hit is held back.
constexpr uint32_t kChannelStateLookContact = 1u << 0;
constexpr uint32_t kChannelStateAdditive = 1u << 1;
constexpr uint32_t kChannelStateHit = 1u << 2;
constexpr uint32_t kChannelStateSkipHit = 1u << 3;

// One channel of a playing animation.
struct AnimChannelState
{
    const AnimChannel* channel = nullptr;
    AnimSample sample{};
    uint32_t previousKeyFlags = 0;
    uint32_t flags = 0; // kChannelState* bits
    // The last body-relative target of a whole-body channel (position, rotation).
    float previousPosition[3] = {0, 0, 0};
    float previousRotation[4] = {0, 0, 0, 1};
    // The instance's completed loops when the previous target was taken.
    uint32_t previousLoops = 0;
    float runtime[7] = {0, 0, 0, 0, 0, 0, 1.0f};
    // Per key: the instance cycle in which its events were last fired.
    std::vector<uint32_t> firedCycle;
};

// A new sample: all zero but the INFO reserved word, the next value of a process-wide counter
// that starts at 1.
AnimSample NewAnimSample();

// From j (the number of keys whose frame is at most the time) the span k0..k1 (j is set to
// k1) and its neighbours prev and next, wrapping for a looping animation.
void FindKeyNeighbours(const cAnimation& animation, const AnimChannel& channel, uint32_t& j, uint32_t& prev,
                       uint32_t& k0, uint32_t& next);
// Copies the value of every component bound to a slot into the sample.
void CopyKeyToSample(const uint8_t* key, const AnimComponent* components, uint32_t count, AnimSample& sample);
// Samples the channel at the time (in frames) from key count j. True, with the key's index,
// when the time is exactly a span key's frame; false and -1 otherwise. A channel without keys
// or without an INFO component leaves the sample alone and returns false.
bool SampleChannel(const cAnimation& animation, float time, uint32_t j, const AnimChannel& channel,
                   AnimSample& sample, int32_t& exactKey);
// The number of keys whose frame is at most the time (-1 for a channel without keys or INFO);
// appends every such key with events whose fired cycle is below `cycle` to `fired` (nothing
// without an array or a list).
int32_t CollectChannelEvents(const cAnimation& animation, float time, const AnimChannel& channel,
                             uint16_t channelIndex, uint32_t cycle, const std::vector<uint32_t>* firedCycle,
                             std::vector<FiredEvent>* fired);
// For each channel i below 64 with bit i of collectMask, keys and the enabled flag: collects its
// events (into `fired` when collect is set), then with sample set and bit i of sampleMask keeps
// the sample's keyFlags as previousKeyFlags and samples it.
void EvaluateAnimationChannels(const cAnimation& animation, std::span<AnimChannelState> states, float time,
                               bool sample, bool collect, uint64_t collectMask, uint64_t sampleMask, uint32_t cycle,
                               std::vector<FiredEvent>& fired);
