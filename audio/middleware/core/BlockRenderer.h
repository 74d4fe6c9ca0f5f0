#pragma once
// The block renderer: produces one block of 256 frames for every voice of the System, in
// voice-list order, by running each voice's plug-in chain. Plug-ins find their input in the
// current buffer and leave their output there (or in the spare buffer, then swap the two),
// and report the frames, channels and rate they produced. Sources before a rate stage are
// pulled in runs until a whole block is assembled; a finished source renders silence for
// its voice's decay time.

#include <cstdint>

namespace tz::audio::core {

class System;
class Voice;
struct VoiceListNode;

struct ChannelBuffer
{
    System* mpSystem = nullptr;
    float* mpData = nullptr;
    uint16_t mChannels = 0;
    uint16_t mStride = 0;   // frames between channels
    uint8_t mCapacity = 0;  // channels
    float* Channel(uint32_t channel) const { return mpData + channel * mStride; }
};

// What the Dac hands to the renderer for one block.
struct MixInfo
{
    double mTime = 0.0;
    const VoiceListNode* mpVoices = nullptr;
    float mSampleRate = 0.0f;
    uint16_t mVoiceCount = 0;
    uint8_t mEngineFlag = 0;
};

class BlockRenderer
{
public:
    static constexpr uint32_t kBlockFrames = 256;
    static constexpr uint32_t kMaxChannels = 64;
    static constexpr uint32_t kAlignment = 128;

    explicit BlockRenderer(System* system) : mpSystem(system) { RebuildBuffers(); }
    BlockRenderer(const BlockRenderer&) = delete;
    BlockRenderer& operator=(const BlockRenderer&) = delete;

    // Renders one block of every voice; the result of the last chain step (1 output, 0 none).
    int32_t Render(const MixInfo& mix);

    ChannelBuffer& Current() { return *mpCurrent; }
    ChannelBuffer& Spare() { return *mpSpare; }
    void SwapCurrentAndSpare();

    // Sources (and any stage that changes them) report what they produced.
    void SetProduced(int32_t frames, uint8_t channels, float sampleRate)
    {
        mFramesProduced = frames;
        mChannelsProduced = channels;
        mProducedRate = sampleRate;
    }
    int32_t GetFramesProduced() const { return mFramesProduced; }
    uint8_t GetChannelsProduced() const { return mChannelsProduced; }
    float GetProducedRate() const { return mProducedRate; }

    double GetBlockTime() const { return mBlockTime; }
    float GetRateScale() const { return mRateScale; }
    void SetRateScale(float scale) { mRateScale = scale; }
    const MixInfo& GetMixInfo() const { return mMix; }
    System* GetSystem() const { return mpSystem; }

private:
    int32_t PullStage(Voice& voice, uint32_t last);
    int32_t DecayStep(Voice& voice, int32_t frames);
    void RebuildBuffers();

    alignas(kAlignment) float mAreas[3][kMaxChannels * kBlockFrames];
    double mBlockTime = 0.0;
    System* mpSystem;
    ChannelBuffer mBuffers[3];
    ChannelBuffer* mpCurrent = &mBuffers[0];
    ChannelBuffer* mpSpare = &mBuffers[1];
    ChannelBuffer* mpAssembly = &mBuffers[2];
    MixInfo mMix;
    int32_t mFramesProduced = 0;
    float mProducedRate = 0.0f;
    float mRateScale = 1.0f;
    uint32_t mBlockResult = 0;
    uint8_t mChannelsProduced = 0;
};

} // namespace tz::audio::core
