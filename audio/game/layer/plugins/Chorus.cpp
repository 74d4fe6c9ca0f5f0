/*
 * Delays up to six channels through ring buffers, optionally moving the read position with a sine
 * LFO, and mixes the delayed signal with the input. Process updates the node's tail and then runs
 * ProcessChannel for each channel. That method sizes the channel's line from its parameters,
 * rebuilds it when the size changes, and carries its positions and phase from block to block.
 * Parameters sit five to a channel, so slot 5 * c + n belongs to channel c.
 */
#include "audio/game/layer/plugins/Chorus.h"

#include "audio/game/layer/plugins/StereoDelay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Audio::Plugins
{

namespace
{

constexpr const char* kBufferName = "tz::audio::core::Chorus::DelayBuffer";

struct Rows
{
    PluginParameterRow mRows[Chorus::kParameterCount];
    Rows()
    {
        for (uint32_t k = 0; k < Chorus::kChannels; ++k)
        {
            mRows[5 * k + 0] = {0, 1, 0.0, 1.0, 0.0};     // mix
            mRows[5 * k + 1] = {0, 1, 0.0, 1.0, 0.0};     // delay, seconds
            mRows[5 * k + 2] = {0, 1, 0.0, 1.0, 0.0};     // feedback
            mRows[5 * k + 3] = {0, 1, 0.0, 96000.0, 0.0}; // LFO frequency, Hz
            mRows[5 * k + 4] = {0, 1, 0.0, 1000.0, 0.0};  // LFO depth, samples
        }
    }
};
const Rows kRows;

} // namespace

const PluginDescriptor Chorus::kDescriptor = {
    "Chorus",    &InstanceSize<Chorus>, &Construct<Chorus>, nullptr, &Plugins::Process<Chorus>,
    kRows.mRows, nullptr,               tz::audio::core::MakeTag("Chr0"), 4, kParameterCount, 0};

// The first call builds the table and later calls share it. Entry 1024 is 65536 (1.0) and entry
// 3072 is -65536 (-1.0).
const int32_t* Chorus::SineTable()
{
    static const struct Table
    {
        int32_t mEntries[4096];
        Table()
        {
            for (int k = 0; k < 4096; ++k)
                mEntries[k] = int32_t(std::floor(65536.0 * std::sin(2.0 * std::numbers::pi * k / 4096.0)));
        }
    } table;
    return table.mEntries;
}

Chorus::~Chorus()
{
    // Channels that never made a line pass a null buffer here, so FreeDelayBuffer has to accept
    // null.
    for (Line& line : mLines)
        FreeDelayBuffer(line.mBuffer);
}

bool Chorus::Initialize()
{
    mParameters = mSlots;
    // Builds the table now, so that the first block does not pay for 4096 sines.
    SineTable();
    return true;
}

void Chorus::Process(BlockContext& block)
{
    const uint32_t channels = ChannelsToProcess(mOutputChannels, block, kChannels);
    float delays[kChannels] = {}, feedbacks[kChannels] = {};
    for (uint32_t c = 0; c < channels; ++c)
    {
        delays[c] = mSlots[5 * c + 1].mValue;
        feedbacks[c] = mSlots[5 * c + 2].mValue;
    }
    const double rate = double(block.mSampleRate) * double(block.mRateFactor);
    const float tail = DelayTail(delays, feedbacks, channels, 1.0f, rate);
    float largest = 0.0f;
    for (uint32_t c = 0; c < channels; ++c)
        largest = std::max(largest, std::clamp(delays[c], 0.0f, 1.0f));
    if (largest == 0.0f)
        return;
    // Adding only the change keeps this plug-in's share of the node's total equal to its latest
    // tail, whatever else is counted there.
    if (mNode != nullptr)
        mNode->mTailSamples += tail - mLastTail;
    mLastTail = tail;
    for (uint32_t c = 0; c < channels; ++c)
        ProcessChannel(block, c);
    FinishBlock(block, channels);
}

void Chorus::ProcessChannel(BlockContext& block, uint32_t c)
{
    const float mix = mSlots[5 * c].mValue;
    const float delay = mSlots[5 * c + 1].mValue;
    const float feedback = mSlots[5 * c + 2].mValue;
    float frequency = mSlots[5 * c + 3].mValue;
    float depth = mSlots[5 * c + 4].mValue;
    Line& line = mLines[c];
    // Another channel may still have a delay, so this one is copied to the output rather than
    // skipped.
    if (delay == 0.0f)
    {
        CopyChannel(block, c);
        return;
    }
    // The LFO needs both values. Clearing both leaves a line of just the delay plus one sample.
    if (frequency == 0.0f || depth == 0.0f)
        frequency = depth = 0.0f;
    const double rate = double(block.mSampleRate) * double(block.mRateFactor);
    const double sweep = std::ceil(double(frequency) * rate);
    // At a rate of 48,000, a delay of 0.01 s, depth 10 and frequency 1 give 480 + 20 + 48000 + 1 =
    // 48501 samples.
    const double length = std::ceil(double(delay) * rate) + std::ceil(2.0 * double(depth)) + sweep + 1.0;
    // The test is negated so that a NaN length also ends up here.
    if (!(length >= 1.0 && length <= kMaxDelayLength))
    {
        // No line of that length can be held: the channel passes through.
        FreeDelayBuffer(line.mBuffer);
        line = Line{};
        CopyChannel(block, c);
        return;
    }
    const uint32_t size = uint32_t(length);
    // A change of delay, depth, frequency or rate that alters the length drops the stored sound;
    // mix and feedback changes do not.
    if (line.mBuffer != nullptr && line.mLength != size)
    {
        FreeDelayBuffer(line.mBuffer);
        line = Line{};
    }
    if (line.mBuffer == nullptr)
    {
        line.mBuffer = AllocateDelayBuffer(size, kBufferName);
        if (line.mBuffer == nullptr)
        {
            CopyChannel(block, c); // no memory this block: the next one tries again
            return;
        }
        line.mLength = size;
        line.mWrite = 0;
        // Continuing the example, reading starts at 48011 and writing at 0, so the tap trails by
        // 490 samples and the LFO moves it between 480 and 500. Without modulation it trails by
        // exactly the delay.
        line.mRead = uint32_t(std::fmod(std::ceil(double(depth) + sweep + 1.0), double(size)));
        line.mPhase = kStartPhase;
    }

    const int32_t* table = SineTable();
    const bool modulated = depth != 0.0f;
    const int64_t depthWhole = int64_t(std::trunc(depth));
    const uint32_t increment = PhaseIncrement(double(frequency) / double(block.mSampleRate));
    float* buffer = line.mBuffer;
    const int64_t size64 = size;
    for (uint32_t f = 0; f < block.mFrames; ++f)
    {
        if (line.mWrite >= size)
            line.mWrite = 0;
        if (line.mRead >= size)
            line.mRead = 0;
        const float x = Sample(*block.mInput, c, f);
        float y;
        if (!modulated)
        {
            y = buffer[line.mRead];
        }
        else
        {
            const int64_t k = int64_t(table[line.mPhase >> 16]) * depthWhole;
            const int64_t offset = k >> 16;
            float fraction = float(k & 0xFFFF) / 65536.0f;
            if (offset < 0)
                fraction = 1.0f - fraction;
            int64_t tap = int64_t(line.mRead) + offset;
            // The remainder keeps the sign of a negative tap, hence the correction: read position
            // 5 with offset -10 in a line of 501 gives -5, then 496.
            tap %= size64;
            if (tap < 0)
                tap += size64;
            const float a = buffer[tap];
            const float b = buffer[tap + 1 < size64 ? tap + 1 : 0];
            y = a + (b - a) * fraction;
            line.mPhase += increment;
            // Subtracting instead of resetting to zero keeps the fraction of a step, so the LFO
            // does not drift.
            while (line.mPhase >= kPhaseWrap)
                line.mPhase -= kPhaseWrap;
        }
        // The tap was read before this write, so the feedback uses the delayed sample and not the
        // one being stored.
        buffer[line.mWrite] = y * feedback + x;
        Sample(*block.mOutput, c, f) = Mix(x, y, mix);
        ++line.mWrite;
        ++line.mRead;
    }
}

} // namespace Audio::Plugins
