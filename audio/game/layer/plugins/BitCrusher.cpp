/*
 * Quantises samples by masking off the lower bits of their 16-bit form and blends the result with
 * the dry sample; Process reads both slots once per block and hands them to Crush, which keeps no
 * state.
 */
#include "audio/game/layer/plugins/BitCrusher.h"

#include <algorithm>
#include <cmath>

namespace Audio::Plugins
{

namespace
{

const PluginParameterRow kRows[BitCrusher::kParameterCount] = {
    {0, 1, 0.0, 16.0, 16.0}, // bit depth
    {0, 1, 0.0, 1.0, 0.0},   // mix
};

} // namespace

const PluginDescriptor BitCrusher::kDescriptor = {
    "BitCrusher", &InstanceSize<BitCrusher>, &Construct<BitCrusher>, nullptr, &Plugins::Process<BitCrusher>,
    kRows,        nullptr,                   tz::audio::core::MakeTag("Btc0"), 4, kParameterCount, 0};

bool BitCrusher::Initialize()
{
    mParameters = mSlots;
    mSlots[0].mValue = 16.0f;
    mSlots[1].mValue = 0.0f;
    return true;
}

float BitCrusher::Crush(float x, int32_t bits, float mix)
{
    if (mix == 0.0f)
        return x;
    // Depth 8 gives 0xFF00, so 0.5 scales to 16383 (0x3FFF) and becomes 0x3F00, or 16128. Depth 0
    // gives an empty mask and a crushed signal of zero.
    const uint32_t mask = (0xFFFFu << (16 - bits)) & 0xFFFFu;
    // In single precision, as the sample is; beyond the 16-bit range it clamps, NaN is 0.
    const float scaled = std::trunc(x * 32767.0f);
    const int32_t whole = std::isnan(scaled) ? 0 : int32_t(std::clamp(scaled, -32768.0f, 32767.0f));
    // Masking two's complement rounds downwards: at depth 8, -1 becomes -256.
    const uint16_t word = uint16_t(uint32_t(whole) & mask);
    const float q = float(int16_t(word)) / 32767.0f;
    if (mix == 1.0f)
        return q;
    return q * mix + x * (1.0f - mix);
}

void BitCrusher::Process(BlockContext& block)
{
    const float depth = mSlots[0].mValue;
    // Fractions are dropped, so 7.9 crushes at 7 bits. NaN counts as 16, which returns below and
    // keeps the shift in Crush within range.
    const int32_t bits = depth >= 16.0f || std::isnan(depth) ? 16 : depth <= 0.0f ? 0 : int32_t(depth);
    if (bits == 16)
        return;
    const float mix = mSlots[1].mValue;
    const uint32_t channels = ChannelsToProcess(mOutputChannels, block, 8);
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t f = 0; f < block.mFrames; ++f)
            Sample(*block.mOutput, c, f) = Crush(Sample(*block.mInput, c, f), bits, mix);
    FinishBlock(block, channels);
}

} // namespace Audio::Plugins
