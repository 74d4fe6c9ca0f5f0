/*
 * Renders the legacy engine's sound one block ahead of the voice that plays it. The timer callback
 * runs RunUpdate, which alternates ticks from StartTick with calls to the engine's Mix until mpMix
 * holds kFrames frames; Process then copies mpMix out as the voice's signal. What is left of a
 * tick stays in mLeft for the next update, so tick length and block length need not match. Without
 * an installed engine the same loop writes silence.
 */
#include "audio/middleware/plugins/Sfx4Service.h"

#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace tz::audio::plugins {

using namespace tz::audio::core;

namespace {

// Not owned here. Null means that no engine is installed, and each user tests for it.
std::atomic<Sfx4Engine*> gEngine{nullptr};

// Output block of legacy channel 0 to 5.
constexpr uint32_t kBlockOfChannel[Sfx4Service::kChannels] = {1, 2, 4, 3, 0, 5};

uint32_t InstanceSize(const VoiceCreationRecord&) { return sizeof(Sfx4Service); }

int32_t Process(PlugIn* instance, BlockRenderer& renderer, bool)
{
    auto* service = static_cast<Sfx4Service*>(instance);
    ChannelBuffer& spare = renderer.Spare();
    for (uint32_t k = 0; k < Sfx4Service::kChannels; ++k)
        std::memcpy(spare.Channel(k), service->mpMix + k * Sfx4Service::kFrames, Sfx4Service::kFrames * sizeof(float));
    renderer.SwapCurrentAndSpare();
    renderer.SetProduced(int32_t(Sfx4Service::kFrames), uint8_t(Sfx4Service::kChannels),
                         service->mpSystem->GetSampleRate());
    return 1;
}

void Timer(void* userData, float)
{
    static_cast<Sfx4Service*>(userData)->RunUpdate();
}

const ChannelConfiguration kChannelList[] = {{0, 6}, {kChannelsEnd, kChannelsEnd}};
const PlugInDocumentation kDocumentation = {
    "The bridge that executes the legacy Sfx4 system and feeds its mixer output into the middleware."};

} // namespace

void SetSfx4Engine(Sfx4Engine* engine) { gEngine.store(engine); }
Sfx4Engine* GetSfx4Engine() { return gEngine.load(); }

bool Sfx4Service::Init(const void*)
{
    mRegistered = 0;
    mpMix = static_cast<float*>(
        mpSystem->Alloc(kChannels * kFrames * sizeof(float), "tz::audio::core::Sfx4Service::mpMixBufStart", 128));
    if (!mpMix)
        return false;
    std::memset(mpMix, 0, kChannels * kFrames * sizeof(float));
    // Points each legacy channel at its final place, so the engine mixes straight into output
    // order and Process can copy the blocks one after another.
    for (uint32_t c = 0; c < kChannels; ++c)
        mChannel[c] = mpMix + kBlockOfChannel[c] * kFrames;
    mRate = mpSystem->GetSampleRate();
    mTicks = mAccounted = mLeft = 0;
    if (mpSystem->AddTimerClient(&mTimer, &Timer, this, "Sfx4Service", 1, 1) != 0)
        return false;
    mRegistered = 1;
    return true;
}

// The timer client goes first so that RunUpdate cannot start again once the engine is shut down
// and the buffer freed. mRegistered guards against removing a client that was never added.
void Sfx4Service::Release()
{
    if (mRegistered)
        mpSystem->RemoveTimerClient(&mTimer);
    mRegistered = 0;
    if (Sfx4Engine* engine = GetSfx4Engine())
        engine->Shutdown();
    if (mpMix)
        mpSystem->Free(mpMix);
    mpMix = nullptr;
}

uint32_t Sfx4Service::GetStatus() { return mTimer.mFlags; }

// Frames come from the running total, not from a fixed length, so what the rounding cuts off
// returns in later ticks. At 44100 the totals due are 441, 882 and 1323, and the ticks get 432,
// 448 and 432 frames. The 64-bit product is needed because 30000 ticks at 192000 exceed 32 bits.
uint32_t Sfx4Service::StartTick()
{
    ++mTicks;
    const uint32_t rate = uint32_t(std::lround(mRate));
    const uint32_t due = uint32_t(uint64_t(mTicks) * rate / kTicksPerSecond);
    const uint32_t frames = (due - mAccounted) & 0x0FFFFFF0u;
    mAccounted += frames;
    if (mTicks > kTickReset)
        mTicks = mAccounted = 0;
    return frames;
}

void Sfx4Service::RunUpdate()
{
    Sfx4Engine* engine = GetSfx4Engine();
    const float rate = mpSystem->GetSampleRate();
    // The counters belong to the old rate. After 10 ticks at 48000, 4800 frames are accounted; at
    // 24000 tick 11 would have only 2640 due, and the unsigned difference would wrap.
    if (rate != mRate) {
        mRate = rate;
        if (engine)
            engine->Rebuild(rate);
        mTicks = mAccounted = mLeft = 0;
    }
    if (engine)
        engine->Update();
    float* out[kChannels];
    for (uint32_t c = 0; c < kChannels; ++c)
        out[c] = mChannel[c];
    uint32_t remaining = kFrames;
    // Counts the ticks of this call that gave no frames. At a rate of 0 none ever would, so after
    // more than 100 the rest of the block is filled with silence to end the loop.
    uint32_t guard = 0;
    while (remaining > 0) {
        if (mLeft == 0) {
            mLeft = StartTick();
            if (engine)
                engine->Tick();
            // A rate too low for one 16-frame piece per tick renders nothing.
            if (mLeft == 0 && ++guard > kTicksPerSecond) {
                for (uint32_t c = 0; c < kChannels; ++c)
                    std::fill(out[c], out[c] + remaining, 0.0f);
                return;
            }
            continue;
        }
        // At 48000 a tick has 480 frames: the first update mixes 256 and leaves 224; the second
        // mixes those, starts a new tick and mixes 32 of it.
        const uint32_t m = std::min(mLeft, remaining);
        if (engine)
            engine->Mix(out, m);
        else
            for (uint32_t c = 0; c < kChannels; ++c)
                std::fill(out[c], out[c] + m, 0.0f);
        if (engine)
            engine->DeliverNotices();
        for (uint32_t c = 0; c < kChannels; ++c)
            out[c] += m;
        mLeft -= m;
        remaining -= m;
    }
}

PlugInDescriptor& Sfx4Service::Descriptor()
{
    static PlugInDescriptor descriptor = {"Sfx4Service", &InstanceSize, &CreatePlugIn<Sfx4Service>, nullptr,
                                          &Process, kChannelList, nullptr, nullptr, nullptr, nullptr,
                                          FourCC("Fx40"), kPlugInProcessor, 0, 0, 0, {0, 0}, 0, 0};
    return descriptor;
}

void Sfx4Service::SetUpType() { Descriptor().mpDocumentation = &kDocumentation; }

} // namespace tz::audio::plugins
