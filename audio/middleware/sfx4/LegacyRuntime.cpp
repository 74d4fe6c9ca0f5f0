/*
 * Holds the one global runtime, made up of the mixer, the voice pool and the stream queues, and
 * the functions that set it up, run it and take it down. The pool works on the mixer, so the mixer
 * is initialised first and shut down last. When a voice ends while mixing, the mixer's callback
 * releases it in the pool.
 */
#include "audio/middleware/sfx4/LegacyRuntime.h"

#include "audio/middleware/core/System.h"
#include "audio/middleware/sfx4/LegacyMixer.h"
#include "audio/middleware/sfx4/Sfx4Library.h"
#include "audio/middleware/sfx4/StreamQueue.h"
#include "audio/middleware/sfx4/VoicePool.h"

#include <algorithm>
#include <cmath>

namespace tz::audio::sfx4 {

namespace {

struct Runtime
{
    LegacyMixer mixer;
    VoicePool voices;
    StreamQueues queues;
    uint32_t voiceCount = 0;
    uint32_t outputs = 6;
    uint32_t features = 0;
    uint8_t quality = 0;
    core::AudioAllocator* allocator = nullptr;
};

Runtime gRuntime;

void OnVoiceFinished(uint32_t voice) { gRuntime.voices.ReleaseMember(voice); }

} // namespace

LegacyMixer& Mixer() { return gRuntime.mixer; }
VoicePool& Voices() { return gRuntime.voices; }
StreamQueues& Queues() { return gRuntime.queues; }

bool SetUpRuntime(core::System& system, const Configuration& configuration, uint32_t capabilities)
{
    Runtime& r = gRuntime;
    r.allocator = system.GetAllocator();
    // At least one voice, because the mixer refuses to initialise with none.
    r.voiceCount = std::max<uint32_t>(configuration.voiceCount, 1);
    r.outputs = std::min<uint32_t>(uint32_t(configuration.mainChannels) + configuration.lfeChannels, kMixerChannels);
    // Without vector mixing, bit 1 is masked out: capabilities of 7 become 5.
    r.features = configuration.vectorMixing ? capabilities : (capabilities & ~2u);
    r.quality = configuration.resampleQuality;
    const uint32_t rate = uint32_t(std::lround(system.GetSampleRate()));
    if (!r.mixer.Initialise(rate, r.voiceCount, r.outputs, r.features, r.quality, *r.allocator))
        return false;
    if (!r.voices.Initialise(r.voiceCount, configuration.voiceStealing != 0, r.mixer, Speakers(), *r.allocator)) {
        r.mixer.Shutdown();
        return false;
    }
    r.voices.SetOutputRate(rate);
    r.mixer.SetVoiceFinished(&OnVoiceFinished);
    // The registration is read at this moment, so decoders registered afterwards do not switch
    // layer 3 on by themselves.
    r.mixer.EnableLayer3(Layer3DecodersRegistered());
    r.queues.Reset(configuration.streamCount);
    return true;
}

void ShutDownRuntime(core::System&)
{
    Runtime& r = gRuntime;
    // Only voices with a negative leader are stopped directly, through their group's handle; the
    // other members are skipped.
    for (uint32_t v = 0; v < r.voices.Count(); ++v)
        if (const LegacyVoice* voice = r.voices.Voice(v); voice && voice->active && voice->leader < 0)
            r.voices.StopGroup(voice->handle);
    r.queues.Reset(0);
    r.voices.Shutdown();
    r.mixer.Shutdown();
}

void RebuildMixer(float sampleRate)
{
    Runtime& r = gRuntime;
    if (!r.mixer.IsReady())
        return;
    // The voices keep playing: only their steps follow the new output rate.
    const uint32_t rate = uint32_t(std::lround(sampleRate));
    r.mixer.SetSampleRate(rate);
    // The pool needs the new rate before RecomputeSteps.
    r.voices.SetOutputRate(rate);
    r.voices.RecomputeSteps();
}

void MixFrames(float* const channels[6], uint32_t frames)
{
    // Mix advances the pointers it is given, so it works on a copy. Before setup the channels are
    // filled with silence.
    float* out[kMixerChannels];
    std::copy(channels, channels + kMixerChannels, out);
    if (!gRuntime.mixer.IsReady()) {
        for (float* channel : out)
            std::fill(channel, channel + frames, 0.0f);
        return;
    }
    gRuntime.mixer.Mix(out, frames);
}

void DeliverQueuedNotices() { gRuntime.queues.DeliverNotices(); }

void TickVoices() { gRuntime.voices.Tick(); }

} // namespace tz::audio::sfx4
