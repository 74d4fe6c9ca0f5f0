#pragma once
// The legacy mixer: turns the mixer voices into the output channels in pieces of at most 256
// frames. Each mixer voice pulls its processing chain (decoder, optional time stretch and
// resampler, filter nodes) into a
// temporary buffer and adds it to every output with a non-zero gain. Gain changes fade over
// the first 16 frames of the next piece (frame k takes current + (k + 1) x delta / 17); a
// freed voice hands last sample x gain to a per-channel carry that fades out over 16 frames
// (frame k adds carry x (16 - k) / 17). Samples are 16-bit scale inside and leave scaled by
// 3.05e-5 (a full-scale 32767 comes out as 0.99939).

#include "audio/middleware/sfx4/EffectSends.h"
#include "audio/middleware/sfx4/FilterNode.h"

#include <cstdint>

namespace tz::audio::core {
class AudioAllocator;
}

namespace tz::audio::sfx4 {

struct SourceDescriptor;

constexpr uint32_t kMixerChannels = 6;
constexpr uint32_t kMixerPiece = 256;
constexpr float kMixerOutputScale = 3.05e-5f;
constexpr uint32_t kGainRampFrames = 16;

// Codec kinds of the sample header and their decoder columns; kinds without a column get no
// decoder.
int32_t DecoderColumn(uint8_t codecKind);

enum class MixerVoiceState : uint8_t
{
    Free = 0,
    SetUp = 1,
    Playing = 2,
};

struct MixerVoice
{
    MixerVoiceState state = MixerVoiceState::Free;
    bool changed = false;
    float current[kMixerChannels] = {};
    float target[kMixerChannels] = {};
    float sendCurrent[kEffectSends] = {};
    float sendTarget[kEffectSends] = {};
    float last = 0.0f;
    FilterNode* head = nullptr;    // the chain the mixer pulls
    FilterNode* decoder = nullptr; // ends the chain
    FilterNode* resampler = nullptr;
    FilterNode* timeStretch = nullptr;
};

using VoiceFinished = void (*)(uint32_t voice);

class LegacyMixer
{
public:
    // False (nothing left allocated) when an allocation fails.
    bool Initialise(uint32_t sampleRate, uint32_t voices, uint32_t outputs, uint32_t features, uint8_t quality,
                    core::AudioAllocator& allocator);
    void Shutdown();
    bool IsReady() const { return mpVoices != nullptr; }
    void SetVoiceFinished(VoiceFinished callback) { mFinished = callback; }

    // A decoder for the codec kind over descriptor (mode 0 one-shot, 1 looped, 2 stream
    // queue); false when the kind has no decoder or the node cannot be made. State 1.
    // Layer-3 (kind 23) samples of one or two channels decode once layer-3 decoding is
    // registered; a stereo pair's second channel passes the first's voice as partner.
    // With time-stretch data in the descriptor the decoder feeds a time-stretch node (order
    // 200, ratio 1.0, the descriptor's stream queue for mode 2); data the node refuses plays
    // unstretched.
    bool SetUpVoice(uint32_t voice, uint8_t codecKind, uint32_t mode, const SourceDescriptor& descriptor,
                    uint32_t channels = 1, int32_t partner = -1);
    // The ratio (value / 4096) of the voice's time-stretch node; nothing without one.
    void SetTimeStretch(uint32_t voice, int32_t value4096);
    void EnableLayer3(bool enabled) { mLayer3 = enabled; }
    // State 2 with the last sample cleared and current gains = targets.
    void ActivateVoice(uint32_t voice);
    void SetTargetGain(uint32_t voice, uint32_t channel, float value);
    void SetTargetSendGain(uint32_t voice, uint32_t send, float value);
    EffectSends& Effects() { return mEffects; }
    // 16.16 input frames per output frame; 0x10000 passes through (the resampler stays).
    void SetStep(uint32_t voice, uint32_t step);
    // Voice filter nodes, kept in the chain by ascending priority (the decoder, 240, ends it).
    // Low-pass below 1.0 (a fraction of half the output rate) creates or retunes the node,
    // 1.0 or more removes it; a high-pass cutoff above 0 Hz likewise, 0 or less removes it.
    bool SetLowPass(uint32_t voice, float ratio);
    bool SetHighPass(uint32_t voice, float cutoffHz);
    // A client node of size bytes ("User Provided Filter State"), set up by init; false when
    // it cannot be made.
    bool AddClientNode(uint32_t voice, uint32_t size, uint16_t priority, void (*init)(FilterNode*, void*, int32_t),
                       void* userData, int32_t value);
    // Destroys and unlinks the node of that priority (never the decoder).
    bool RemoveNode(uint32_t voice, uint16_t priority);
    // Hands the last sample to the carries and releases the chain.
    void FreeVoice(uint32_t voice);

    // Mixes frames into the destinations and advances them.
    void Mix(float* destinations[kMixerChannels], uint32_t frames);

    MixerVoice* Voice(uint32_t voice) { return voice < mVoiceCount ? &mpVoices[voice] : nullptr; }
    uint32_t SampleRate() const { return mSampleRate; }
    // A new output rate for the effects and the filters set from now on.
    void SetSampleRate(uint32_t rate) { mSampleRate = rate; }
    uint32_t VoiceCount() const { return mVoiceCount; }
    float Carry(uint32_t channel) const { return mCarry[channel]; }

private:
    void MixPiece(float* destinations[kMixerChannels], uint32_t n);
    static void Insert(MixerVoice& voice, FilterNode* node);
    FilterNode* Find(MixerVoice& voice, uint16_t priority);
    FilterNode* MakeNode(MixerVoice& voice, size_t bytes, uint16_t priority, const char* name);
    // Pulls frames of the voice's chain into mpTemp[0]; the chain's result.
    int32_t Pull(MixerVoice& voice, uint32_t frames);

    core::AudioAllocator* mpAllocator = nullptr;
    MixerVoice* mpVoices = nullptr;
    uint32_t mVoiceCount = 0;
    uint32_t mOutputs = kMixerChannels;
    uint32_t mSampleRate = 0;
    uint32_t mFeatures = 0;
    uint8_t mQuality = 0;
    VoiceFinished mFinished = nullptr;
    void* mpTempBlocks[2] = {};
    float* mpTemp[2] = {};
    void* mpOutputBlock = nullptr;
    float* mpOutput[kMixerChannels] = {};
    float mCarry[kMixerChannels] = {};
    EffectSends mEffects;
    bool mLayer3 = false;
};

} // namespace tz::audio::sfx4
