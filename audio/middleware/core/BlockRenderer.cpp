/*
 * Renders one block for each voice of a mix that is not on hold, by running its chain of plug-ins
 * over three shared buffers. If the voice has a pull stage, PullStage first runs the front of the
 * chain in rounds until a block is assembled, and Render then runs the remaining plug-ins once.
 * The plug-ins are handed the renderer itself, whose produced counts are read back after a round.
 * When the first plug-in returns 0, DecayStep supplies silence until the decay is used up. The
 * buffers trade roles by pointer swaps, and RebuildBuffers resets those roles for each block.
 */
#include "audio/middleware/core/BlockRenderer.h"

#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tz::audio::core {

namespace {

// Rounds in a row that may report output without frames (a source skipping data) before
// the rest of the block is taken as silence.
constexpr uint32_t kMaxEmptyRounds = 16;

} // namespace

void BlockRenderer::RebuildBuffers()
{
    for (uint32_t i = 0; i < 3; ++i) {
        ChannelBuffer& b = mBuffers[i];
        b.mpSystem = mpSystem;
        b.mpData = mAreas[i];
        b.mChannels = 0;
        b.mStride = kBlockFrames;
        b.mCapacity = kMaxChannels;
    }
    mpCurrent = &mBuffers[0];
    mpSpare = &mBuffers[1];
    mpAssembly = &mBuffers[2];
}

// Exchanges pointers, so no samples move, but a channel pointer taken from mpCurrent before the
// call refers to the spare buffer after it.
void BlockRenderer::SwapCurrentAndSpare()
{
    std::swap(mpCurrent, mpSpare);
}

int32_t BlockRenderer::Render(const MixInfo& mix)
{
    mMix = mix;
    RebuildBuffers();
    int32_t result = 0;
    for (uint32_t v = 0; v < mix.mVoiceCount; ++v) {
        Voice& voice = *mix.mpVoices[v].mpVoice;
        if (voice.mHold)
            continue;
        mRateScale = 1.0f;
        uint32_t start = 0;
        result = 1;
        if (voice.mLastPullStage != Voice::kNoPullStage) {
            mBlockTime = mix.mTime;
            result = PullStage(voice, voice.mLastPullStage);
            start = voice.mLastPullStage + 1u;
        }
        // PullStage moves mBlockTime on as it fills the block; the plug-ins after it work on the
        // whole block and need its start time again.
        mBlockTime = mix.mTime;
        if (result == 1) {
            PlugIn** plugIns = voice.PlugIns();
            ProcessRecord* records = voice.ProcessRecords();
            bool whole = true;
            for (uint32_t k = start; k < voice.mPlugInCount; ++k) {
                PlugIn* plugIn = plugIns[k];
                const bool first = k >= voice.mStartedCount;
                result = records[k].mProcess(plugIn, *this, first);
                if (k == 0) {
                    if (result == 0)
                        result = DecayStep(voice, int32_t(kBlockFrames));
                    else
                        voice.mDecayElapsed = 0.0f;
                }
                plugIn->mFrameCount = 0;
                if (result == 0) {
                    whole = false;
                    break;
                }
            }
            // mStartedCount is raised only when no plug-in ended the chain; until then those at or
            // past it are told that this is their first run.
            if (whole)
                voice.mStartedCount = voice.mPlugInCount;
        }
        voice.mBlockWord = 0;
        // A three-block average of the voice's load; nothing measures it, so it falls to 0.
        const float third = 0.0f / 3.0f;
        voice.mLoad[0] = third + voice.mLoad[1] + voice.mLoad[2];
        voice.mLoad[2] = voice.mLoad[1];
        voice.mLoad[1] = third;
    }
    mBlockResult = 0;
    return result;
}

int32_t BlockRenderer::PullStage(Voice& voice, uint32_t last)
{
    PlugIn** plugIns = voice.PlugIns();
    ProcessRecord* records = voice.ProcessRecords();
    int32_t filled = 0;
    bool firstRound = true;
    int32_t result = 1;
    uint8_t channels = 0;
    float rate = 0.0f;
    uint32_t emptyRounds = 0;
    while (filled < int32_t(kBlockFrames)) {
        mRateScale = 1.0f;
        int32_t wanted = int32_t(kBlockFrames) - filled;
        // A time changer that needs no input (a paused one) is where pulling stops and
        // processing starts: the plug-ins before it are not run.
        uint32_t first = 0;
        for (uint32_t j = last + 1; j-- > 0;) {
            // j counts down, so once first is set, j > first fails for the rest and they are not
            // asked for input. A flow controller at index 0 needs no mark, as the forward pass
            // starts there anyway.
            if (records[j].mPull && (first == 0 || j > first)) {
                wanted = std::min(records[j].mPull(plugIns[j], *this, j >= voice.mStartedCount, wanted),
                                  int32_t(kBlockFrames));
                if (wanted <= 0 && first == 0 && plugIns[j]->mpDescriptor->mKind == kPlugInFlowController)
                    first = j;
            }
            if (firstRound)
                plugIns[j]->mFrameCount = 0;
        }
        firstRound = false;
        result = 1;
        if (first > 0)
            SetProduced(0, 0, 0.0f); // no input reaches the time changer
        for (uint32_t j = first; j <= last; ++j) {
            result = records[j].mProcess(plugIns[j], *this, j >= voice.mStartedCount);
            if (j == 0) {
                if (result == 0)
                    result = DecayStep(voice, wanted);
                else
                    voice.mDecayElapsed = 0.0f;
            }
            if (result == 0)
                break;
        }
        if (result == 1) {
            // The clamp keeps the copy inside the assembly block: a round that produces 16 frames
            // with room for 10 contributes 10. The first piece changes place by pointer, later
            // ones are copied behind it.
            const int32_t n = std::clamp(mFramesProduced, 0, int32_t(kBlockFrames) - filled);
            if (n > 0) {
                if (filled == 0) {
                    std::swap(mpCurrent, mpAssembly);
                } else {
                    for (uint32_t c = 0; c < mChannelsProduced; ++c)
                        std::memcpy(mpAssembly->Channel(c) + filled, mpCurrent->Channel(c), size_t(n) * sizeof(float));
                }
                if (mMix.mSampleRate > 0.0f)
                    mBlockTime += double(n) / mMix.mSampleRate;
                channels = mChannelsProduced;
                rate = mProducedRate;
                filled += n;
                emptyRounds = 0;
            } else if (++emptyRounds >= kMaxEmptyRounds) {
                // A chain that keeps reporting output without frames would never fill the
                // block: the rest is silence.
                for (uint32_t c = 0; c < channels; ++c)
                    std::memset(mpAssembly->Channel(c) + filled, 0,
                                size_t(int32_t(kBlockFrames) - filled) * sizeof(float));
                filled = int32_t(kBlockFrames);
            }
        } else {
            // The chain stopped partway: what was gathered is padded with silence and counts as a
            // full block. With nothing gathered the result stays 0 and Render skips the later
            // plug-ins.
            if (filled > 0) {
                for (uint32_t c = 0; c < channels; ++c)
                    std::memset(mpAssembly->Channel(c) + filled, 0,
                                size_t(int32_t(kBlockFrames) - filled) * sizeof(float));
                mChannelsProduced = channels;
                mProducedRate = rate;
                result = 1;
            }
            break;
        }
    }
    if (result == 1) {
        std::swap(mpCurrent, mpAssembly);
        mFramesProduced = int32_t(kBlockFrames);
        mChannelsProduced = channels;
        mProducedRate = rate;
    }
    return result;
}

// Puts out silence in the source's place, or returns 0 once the decay is used up. With a maximum
// of 1000 frames and steps of 256, the calls at 0, 256, 512 and 768 give silence and the one at
// 1024 returns 0. The maximum is only ever raised here, so a decay time that shrinks midway does
// not cut the tail short.
int32_t BlockRenderer::DecayStep(Voice& voice, int32_t frames)
{
    if (voice.mDecayMaximum < voice.mDecayTime)
        voice.mDecayMaximum = voice.mDecayTime;
    if (voice.mDecayElapsed >= voice.mDecayMaximum) {
        // Gives every plug-in its first-run flag again should the voice be rendered once more.
        voice.mStartedCount = 0;
        return 0;
    }
    voice.mDecayElapsed += float(frames);
    const PlugIn* source = voice.PlugIns()[0];
    const uint32_t channels = source->mOutputChannels;
    for (uint32_t c = 0; c < channels && c < kMaxChannels; ++c)
        std::memset(mpCurrent->Channel(c), 0, size_t(std::clamp(frames, 0, int32_t(kBlockFrames))) * sizeof(float));
    mFramesProduced = frames;
    mChannelsProduced = uint8_t(channels);
    return 1;
}

} // namespace tz::audio::core
