#pragma once
// ReverbModel1: a model reverberator. Six damped feedback combs fed by channel 0 are summed
// and spread over the output channels (1, 2, 4 or 6) through one to three all-pass
// diffusers. Reverb time, space size and brightness become comb delays, damping and gains;
// the model is rebuilt after a command batch when any of them or the System rate changes.
// A reverb time of 0 or less silences the output.

#include "audio/middleware/core/PlugIn.h"
#include "audio/middleware/core/TimerClient.h"
#include "audio/middleware/dsp/DelayLine.h"

#include <cstdint>

namespace tz::audio::plugins {

class ReverbModel1 final : public core::PlugIn
{
public:
    enum Attribute : uint32_t
    {
        ATTRIBUTE_SETREVERBTIME = 0,
        ATTRIBUTE_SETSPACESIZE = 1,
        ATTRIBUTE_SETBRIGHTNESS = 2,
    };
    static constexpr uint32_t kCombs = 6;
    static constexpr uint32_t kMaxDiffusers = 3;
    static constexpr uint32_t kScratchBytes = 3072;

    // Damped feedback comb on a line set to D + 1 with two-value taps (w[n-D-1], w[n-D]):
    // w[n] = x[n] + g w[n-D] + d w[n-1]; out = (w[n-D] - d w[n-D-1]) x weight, nothing while
    // the line cross-fades to a new delay.
    struct CombProcessor : core::DelaySegmentProcessor
    {
        CombProcessor();
        float mDamping = 0.0f;
        float mGain = 0.0f;
        float mWeight = 0.0f;
        float mLast = 0.0f;
    };
    // All-pass: v[n] = u[n] - a v[n-D]; y[n] = s (a v[n] + v[n-D]).
    struct AllPassProcessor : core::DelaySegmentProcessor
    {
        AllPassProcessor();
        float mGain = 0.0f;
        float mScale = 0.0f;
    };
    struct Stage
    {
        explicit Stage(core::AudioAllocator* allocator) : mLine(allocator) {}
        core::DelayLine mLine;
    };

    explicit ReverbModel1(const core::PlugInHeader& header);
    bool Init(const void* parameters);
    void Release() override;

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}

    // The six comb distances (metres) of a space size, the size clamped to 2..83.3.
    static void Distances(float size, float (&distances)[kCombs]);
    // The comb delays (frames) of the distances at rate.
    static void CombDelays(const float (&distances)[kCombs], float rate, uint32_t (&delays)[kCombs]);
    // The table damping at a distance for rate.
    static float Damping(float distance, float rate);

    void Process(core::BlockRenderer& renderer);
    // After each command batch.
    void OnTimer();
    // Rebuilds the model from the attributes; false when a line cannot grow.
    bool Configure();

    core::AttributeSlot mSlots[3] = {};
    CombProcessor mCombProcessors[kCombs];
    Stage mCombs[kCombs];
    AllPassProcessor mDiffuserProcessors[kMaxDiffusers];
    Stage mDiffusers[kMaxDiffusers];
    uint32_t mDiffuserCount = 1;
    float mDistances[kCombs] = {};
    uint32_t mCombDelays[kCombs] = {};
    float mDampings[kCombs] = {};
    float mGains[kCombs] = {};
    uint32_t mDiffuserDelays[kMaxDiffusers] = {};
    float mDiffuserGains[kMaxDiffusers] = {};
    float mTime = 0.0f;
    float mSize = -1.0f;
    float mBrightness = 1.0f;
    float mRate = 0.0f;
    bool mConfigured = false;         // the model can run
    bool mDiffusersConfigured = false;
    float mDecay = 0.0f;
    core::TimerClient mTimer;
    bool mTimerRegistered = false;
};

} // namespace tz::audio::plugins
