#pragma once
// AudioEncoder_Pcm: 16-bit PCM passed through unchanged; it only checks that each block has the
// configured rate and channel count.

#include "sharing/movie/MovieEncoder.h"

namespace Movie {

class AudioEncoderPcm final : public IAudioEncoder
{
public:
    static constexpr const char* kWrongSamples =
        "AudioEncoder_Pcm: the supplied AudioSamples object has the wrong sampling properties.";

    bool Init(Zo::ICoreAllocator* allocator) override
    {
        mpAllocator = allocator;
        return true;
    }
    void Shutdown() override {}
    void Reset() override {}

    void SetSampleRate(uint32_t rate) override { mSampleRate = rate; }
    uint32_t GetSampleRate() const override { return mSampleRate; }
    void SetChannels(uint32_t channels) override { mChannels = channels; }
    uint32_t GetChannels() const override { return mChannels; }
    uint32_t GetBitRate() const override { return GetBitsPerSample() * mChannels * mSampleRate; }
    uint32_t GetBlockAlign() const override { return GetBitsPerSample() * mChannels / 8; }
    uint32_t GetBufferHint() const override { return GetBitRate() / 4; }
    int32_t Encode(const AudioSamples& samples) override;

private:
    Zo::ICoreAllocator* mpAllocator = nullptr;
    uint32_t mSampleRate = 0;
    uint32_t mChannels = 0;
};

} // namespace Movie
