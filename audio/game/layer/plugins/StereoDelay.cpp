#include "audio/game/layer/plugins/StereoDelay.h"

#include <algorithm>
#include <cmath>

namespace Audio::Plugins
{

namespace
{

constexpr const char* kBufferName = "tz::audio::core::MultiDelay::DelayBuffer";

struct Rows
{
    PluginParameterRow mRows[StereoDelay::kParameterCount];
    Rows()
    {
        mRows[0] = {0, 1, 0.0, 1.0, 0.0}; // mix
        for (uint32_t k = 0; k < StereoDelay::kChannels; ++k)
        {
            mRows[2 * k + 1] = {0, 1, 0.0, 60.0, 0.0}; // delay, seconds
            mRows[2 * k + 2] = {0, 1, 0.0, 1.0, 0.0};  // feedback
        }
    }
};
const Rows kRows;

} // namespace

const PluginDescriptor StereoDelay::kDescriptor = {
    "Stereo Delay", &InstanceSize<StereoDelay>, &Construct<StereoDelay>, nullptr, &Plugins::Process<StereoDelay>,
    kRows.mRows,    nullptr,                    tz::audio::core::MakeTag("Dly0"), 4, kParameterCount, 0};

float DelayTail(const float* delays, const float* feedbacks, uint32_t count, float maxDelay, double rate)
{
    float largestDelay = 0.0f, largestFeedback = 0.0f;
    for (uint32_t c = 0; c < count; ++c)
    {
        largestDelay = std::max(largestDelay, std::clamp(delays[c], 0.0f, maxDelay));
        largestFeedback = std::max(largestFeedback, std::clamp(feedbacks[c], 0.0f, 0.999f));
    }
    if (largestDelay == 0.0f || largestFeedback == 0.0f)
        return 0.0f;
    return float(std::log(0.01) / std::log(double(largestFeedback)) * double(largestDelay) * rate);
}

StereoDelay::~StereoDelay()
{
    for (Line& line : mLines)
        FreeDelayBuffer(line.mBuffer);
}

bool StereoDelay::Initialize()
{
    mParameters = mSlots;
    return true;
}

void StereoDelay::Process(BlockContext& block)
{
    const uint32_t channels = ChannelsToProcess(mOutputChannels, block, kChannels);
    float delays[kChannels] = {}, feedbacks[kChannels] = {};
    float largest = 0.0f;
    for (uint32_t c = 0; c < channels; ++c)
    {
        delays[c] = std::clamp(mSlots[2 * c + 1].mValue, 0.0f, 60.0f);
        feedbacks[c] = mSlots[2 * c + 2].mValue;
        largest = std::max(largest, delays[c]);
    }
    if (largest == 0.0f)
        return;
    const double rate = double(block.mSampleRate) * double(block.mRateFactor);
    const float tail = DelayTail(delays, feedbacks, channels, 60.0f, rate);
    if (mNode != nullptr)
        mNode->mTailSamples += tail - mLastTail;
    mLastTail = tail;

    const float mix = mSlots[0].mValue;
    for (uint32_t c = 0; c < channels; ++c)
    {
        Line& line = mLines[c];
        const double length = std::trunc(double(delays[c]) * rate);
        const bool fits = length >= 0.0 && length <= kMaxDelayLength;
        const uint32_t size = fits ? uint32_t(length) : 0;
        if (line.mBuffer != nullptr && line.mLength != size)
        {
            FreeDelayBuffer(line.mBuffer);
            line = Line{};
        }
        if (size == 0)
        {
            CopyChannel(block, c);
            continue;
        }
        if (line.mBuffer == nullptr)
        {
            line.mBuffer = AllocateDelayBuffer(size, kBufferName);
            if (line.mBuffer == nullptr)
            {
                CopyChannel(block, c); // no memory this block: the next one tries again
                continue;
            }
            line.mLength = size;
            line.mPosition = 0;
        }
        const float feedback = feedbacks[c];
        float* buffer = line.mBuffer;
        for (uint32_t f = 0; f < block.mFrames; ++f)
        {
            const float x = Sample(*block.mInput, c, f);
            const float y = buffer[line.mPosition];
            buffer[line.mPosition] = y * feedback + x;
            Sample(*block.mOutput, c, f) = Mix(x, y, mix);
            if (++line.mPosition >= size)
                line.mPosition = 0;
        }
    }
    FinishBlock(block, channels);
}

} // namespace Audio::Plugins
