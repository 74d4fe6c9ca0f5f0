#include "audio/game/layer/plugins/SignalTap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Audio::Plugins
{

namespace
{

// The command arguments, as rows of the parameter table.
const PluginParameterRow kRows[6] = {
    {0, 1, 0.0, double(SignalTap::kMaxBufferBytes), 0.0}, // buffer size in bytes
    {0, 4, 0.0, 0.0, 0.0},                                // completion callback
    {0, 5, 0.0, 0.0, 0.0},                                // user data
    {0, 1, 0.0, double(SignalTap::kMaxTargetRate), 0.0},  // target sample rate
    {0, 4, 0.0, 0.0, 0.0},                                // buffers
    {0, 1, 0.0, double(SignalTap::kMaxBuffersPerCommand), 0.0},
};

int16_t Pcm(float x)
{
    const float clamped = std::isnan(x) ? 0.0f : std::clamp(x, -1.0f, 1.0f);
    return int16_t(clamped * 32767.0f);
}

} // namespace

const PluginDescriptor SignalTap::kDescriptor = {
    "SignalTap", &InstanceSize<SignalTap>, &Construct<SignalTap>, nullptr, &Plugins::Process<SignalTap>,
    kRows,       nullptr,                  tz::audio::core::MakeTag("Stp0"), 4, 0, 0};

bool SignalTap::Initialize()
{
    mQueue.reserve(100);
    return true;
}

void SignalTap::Shutdown() { Stop(); }

uint32_t SignalTap::Step(float systemRate, uint32_t targetRate)
{
    if (targetRate == 0 || !(double(targetRate) < double(systemRate)))
        return 1;
    const double step = std::trunc(double(systemRate) / double(targetRate));
    return step < 1.0 ? 1 : step > 256.0 ? 256 : uint32_t(step);
}

void SignalTap::SetTailContribution(float tail)
{
    if (mNode != nullptr)
        mNode->mTailSamples += tail - mTail;
    mTail = tail;
}

void SignalTap::Stop()
{
    mActive = false;
    std::vector<void*> queued;
    queued.swap(mQueue);
    mQueue.reserve(100);
    if (mCallback != nullptr)
        for (void* buffer : queued)
            mCallback(buffer, mUser);
    mFill = 0;
    SetTailContribution(0.0f);
}

int32_t SignalTap::Command(uint32_t kind, const void* arguments)
{
    switch (kind)
    {
    case kStart:
    {
        if (arguments == nullptr)
            return -1;
        const auto& start = *static_cast<const SignalTapStart*>(arguments);
        mBufferBytes = std::min(start.mBufferBytes, kMaxBufferBytes);
        mCallback = start.mCallback;
        mUser = start.mUser;
        mTargetRate = std::min(start.mTargetRate, kMaxTargetRate);
        mActive = true;
        mFill = 0;
        return 0;
    }
    case kStop:
        Stop();
        return 0;
    case kAddBuffers:
    {
        if (arguments == nullptr)
            return -1;
        const auto& add = *static_cast<const SignalTapBuffers*>(arguments);
        const uint32_t count = std::min(add.mCount, kMaxBuffersPerCommand);
        for (uint32_t i = 0; i < count && add.mBuffers != nullptr; ++i)
            mQueue.push_back(add.mBuffers[i]);
        return 0;
    }
    default:
        return -1;
    }
}

void SignalTap::Process(BlockContext& block)
{
    if (!mActive)
        return;
    SetTailContribution(FLT_MAX);
    if (mQueue.empty() || block.mInput == nullptr)
        return;
    const uint32_t frames = std::min(block.mFrames, tz::audio::core::kBlockFrames);
    float left[tz::audio::core::kBlockFrames] = {};
    float right[tz::audio::core::kBlockFrames] = {};
    const uint32_t channels = ChannelsToProcess(mInputChannels, block, 8);
    // Contiguous copies of the inputs for the down-mix.
    float gathered[8][tz::audio::core::kBlockFrames];
    const float* inputs[8] = {};
    for (uint32_t c = 0; c < channels; ++c)
    {
        for (uint32_t f = 0; f < frames; ++f)
            gathered[c][f] = Sample(*block.mInput, c, f);
        inputs[c] = gathered[c];
    }
    if (block.mCore != nullptr)
        block.mCore->DownMix(left, right, inputs, channels, frames);
    else if (channels > 0)
        for (uint32_t f = 0; f < frames; ++f)
        {
            left[f] = inputs[0][f];
            right[f] = inputs[channels > 1 ? 1 : 0][f];
        }

    const uint32_t step = Step(block.mSampleRate, mTargetRate);
    uint32_t frame = 0;
    uint32_t remaining = frames / step;
    while (remaining > 0 && !mQueue.empty())
    {
        auto* bytes = static_cast<uint8_t*>(mQueue.front());
        const uint32_t space = (mBufferBytes - std::min(mFill, mBufferBytes)) / 4;
        const uint32_t count = std::min(space, remaining);
        for (uint32_t i = 0; i < count; ++i, frame += step)
        {
            const int16_t l = Pcm(left[frame]);
            const int16_t r = Pcm(right[frame]);
            uint8_t* at = bytes + mFill + size_t(i) * 4;
            at[0] = uint8_t(uint16_t(l) & 0xFF);
            at[1] = uint8_t(uint16_t(l) >> 8);
            at[2] = uint8_t(uint16_t(r) & 0xFF);
            at[3] = uint8_t(uint16_t(r) >> 8);
        }
        mFill += count * 4;
        remaining -= count;
        if ((mBufferBytes - mFill) / 4 == 0)
        {
            if (mCallback != nullptr)
                mCallback(bytes, mUser);
            mQueue.front() = mQueue.back();
            mQueue.pop_back();
            mFill = 0;
        }
    }
}

} // namespace Audio::Plugins
