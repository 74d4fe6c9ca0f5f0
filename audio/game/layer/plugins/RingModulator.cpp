#include "audio/game/layer/plugins/RingModulator.h"

#include <cmath>
#include <numbers>

namespace Audio::Plugins
{

namespace
{

struct Rows
{
    PluginParameterRow mRows[RingModulator::kParameterCount];
    Rows()
    {
        mRows[0] = {0, 1, 0.0, 96000.0, 0.0}; // frequency, Hz
        mRows[1] = {0, 1, 0.0, 1.0, 0.0};     // wet mix
        for (uint32_t i = 2; i < RingModulator::kParameterCount; ++i)
            mRows[i] = {0, 1, 0.0, i % 2 == 0 ? 60.0 : 1.0, 0.0};
    }
};
const Rows kRows;

} // namespace

const PluginDescriptor RingModulator::kDescriptor = {
    "RingModulator", &InstanceSize<RingModulator>, &Construct<RingModulator>, nullptr,
    &Plugins::Process<RingModulator>, kRows.mRows, nullptr, tz::audio::core::MakeTag("Rmd0"), 4, kParameterCount, 0};

const float* RingModulator::SineTable()
{
    static const struct Table
    {
        float mEntries[4096];
        Table()
        {
            for (int k = 0; k < 4096; ++k)
                mEntries[k] = float(std::sin(2.0 * std::numbers::pi * k / 4096.0));
        }
    } table;
    return table.mEntries;
}

bool RingModulator::Initialize()
{
    mParameters = mSlots;
    mSlots[1].mValue = 1.0f;
    mPhase = 0;
    SineTable();
    return true;
}

void RingModulator::Process(BlockContext& block)
{
    const float frequency = mSlots[0].mValue;
    if (frequency == 0.0f)
        return;
    const float wet = mSlots[1].mValue;
    const uint32_t increment =
        PhaseIncrement(double(block.mRateFactor) * double(frequency) / double(block.mSampleRate));
    const float* table = SineTable();
    const uint32_t channels = ChannelsToProcess(mOutputChannels, block, 8);
    uint32_t phase = mPhase;
    for (uint32_t c = 0; c < channels; ++c)
    {
        phase = mPhase;
        for (uint32_t f = 0; f < block.mFrames; ++f)
        {
            const float x = Sample(*block.mInput, c, f);
            const float r = x * table[phase >> 16];
            Sample(*block.mOutput, c, f) = Mix(x, r, wet);
            phase += increment;
            while (phase >= kPhaseWrap)
                phase -= kPhaseWrap;
        }
    }
    mPhase = phase;
    FinishBlock(block, channels);
}

} // namespace Audio::Plugins
