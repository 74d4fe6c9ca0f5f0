/*
 * Checks the mixing kernels against values worked out in the tests: gain ramps that overwrite or
 * add, a ramped fold between channel layouts, fade curves and the release of a held value. Each
 * test fills its own buffers, runs a kernel and compares frame by frame, so no state passes
 * between tests. Equality is strict where the kernel must give the very same float, with a
 * tolerance elsewhere.
 */
#include "audio/middleware/dsp/MixKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tz::audio::dsp {
namespace {

TEST(RampMultiply, RampsOverSixtyFourFramesThenHoldsTheEndGain)
{
    // The -9 prefill shows up in a frame that is skipped or added to. Steps of 1/64 are exact in
    // binary, so frame 32 gives exactly 2 x 0.5 = 1 and strict equality can hold.
    std::vector<float> in(256, 2.0f), out(256, -9.0f);
    RampMultiply(out.data(), in.data(), 0.0f, 1.0f / 64.0f, 256);
    for (uint32_t k = 0; k < 64; ++k)
        EXPECT_EQ(out[k], 2.0f * float(k) / 64.0f) << k;
    for (uint32_t k = 64; k < 256; ++k)
        EXPECT_EQ(out[k], 2.0f) << k;
}

TEST(RampMultiply, AddVariantAddsTheSameGains)
{
    std::vector<float> in(128, 1.0f), out(128, 0.5f);
    // The gain falls by 1/64 a frame: frame 32 adds 0.5, frame 63 the last 1/64, and from frame 64
    // the held gain is 0.
    RampMultiplyAdd(out.data(), in.data(), 1.0f, -1.0f / 64.0f, 128);
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[32], 1.0f);
    EXPECT_EQ(out[63], 0.5f + 1.0f / 64.0f);
    for (uint32_t k = 64; k < 128; ++k)
        EXPECT_EQ(out[k], 0.5f) << k;
}

TEST(RampMultiply, UnalignedBuffersGetTheSameGains)
{
    // One frame in from a 16-byte boundary the kernels take their scalar path.
    alignas(16) float in[260], aligned[260], shifted[260];
    for (uint32_t k = 0; k < 260; ++k) {
        // Neighbouring samples differ and repeat every 7 frames, out of step with groups of four,
        // so a gain applied to the wrong lane shows.
        in[k] = 0.5f + float(k % 7) * 0.125f;
        aligned[k] = shifted[k] = 0.75f;
    }
    RampMultiplyAdd(aligned, in, 0.3f, 0.7f / 65.0f, 256);
    RampMultiplyAdd(shifted + 1, in + 1, 0.3f, 0.7f / 65.0f, 256);
    for (uint32_t k = 0; k < 64; ++k) {
        // Strict equality ties both paths to start + k x step; a gain built by repeated addition
        // could drift. k counts from the pointer passed, so shifted[1] gets the gain of frame 0.
        const float gain = 0.3f + float(k) * (0.7f / 65.0f);
        EXPECT_EQ(aligned[k], 0.75f + in[k] * gain) << k;
        EXPECT_EQ(shifted[k + 1], 0.75f + in[k + 1] * gain) << k;
    }
}

TEST(RampMultiply, ZeroStepIsAConstantGainOverTheWholeCount)
{
    std::vector<float> in(100), out(100, 1.0f), added(100, 1.0f);
    for (uint32_t k = 0; k < 100; ++k)
        in[k] = float(k);
    RampMultiply(out.data(), in.data(), 0.25f, 0.0f, 100);
    RampMultiplyAdd(added.data(), in.data(), 0.25f, 0.0f, 100);
    for (uint32_t k = 0; k < 100; ++k) {
        EXPECT_EQ(out[k], 0.25f * float(k)) << k;
        EXPECT_EQ(added[k], 1.0f + 0.25f * float(k)) << k;
    }
}

TEST(RampedFoldAdd, AddsTheFoldWithARampAndNeverClearsAChannel)
{
    // Stereo into 5.1: left to front left, right to front right; the other four keep theirs.
    std::vector<std::vector<float>> out(6, std::vector<float>(256, 0.25f));
    std::vector<float> left(256, 1.0f), right(256, -1.0f);
    float* destination[6];
    for (int c = 0; c < 6; ++c)
        destination[c] = out[c].data();
    const float* source[] = {left.data(), right.data()};
    // The step is 0.65 / 65 = 0.01, so frame 63 reaches 0.25 + 0.63 = 0.88 and frame 64 takes the
    // full gain, 0.9. Front right is destination 2 here, not 1.
    RampedFoldAdd(destination, 6, source, 2, 0.0f, 0.65f);
    for (uint32_t k = 0; k < 64; ++k) {
        EXPECT_FLOAT_EQ(out[0][k], 0.25f + 0.01f * float(k)) << k;
        EXPECT_FLOAT_EQ(out[2][k], 0.25f - 0.01f * float(k)) << k;
    }
    for (uint32_t k = 64; k < 256; ++k) {
        ASSERT_FLOAT_EQ(out[0][k], 0.9f) << k;
        ASSERT_FLOAT_EQ(out[2][k], -0.4f) << k;
    }
    for (int c : {1, 3, 4, 5})
        EXPECT_EQ(out[c], std::vector<float>(256, 0.25f)) << c;
}

TEST(FadeCurve, LinearFadeOfLengthOneGivesTo)
{
    float gain = -1.0f;
    // Frame p of a fade stands at (p + 1) / length, so a fade of one frame is already at its end.
    FadeCurve(&gain, 1, 0.3f, 0.8f, 0, 1, FADETYPE_LINEARAMPLITUDE);
    EXPECT_EQ(gain, 0.8f);
}

TEST(FadeCurve, SineFadesRiseAndFallAlongTheQuarterWave)
{
    constexpr uint32_t kLength = 10;
    float rising[kLength], falling[kLength];
    FadeCurve(rising, kLength, 0.0f, 1.0f, 0, kLength, FADETYPE_SINAMPLITUDE);
    FadeCurve(falling, kLength, 1.0f, 0.0f, 0, kLength, 7); // above 2 is the sine
    for (uint32_t p = 0; p < kLength; ++p) {
        EXPECT_NEAR(rising[p], std::sin(std::numbers::pi / 2 * (p + 1) / kLength), 1e-6) << p;
        EXPECT_NEAR(falling[p], std::sin(std::numbers::pi / 2 * (kLength - p - 1) / kLength), 1e-6) << p;
    }
    EXPECT_EQ(rising[kLength - 1], 1.0f);
    EXPECT_EQ(falling[kLength - 1], 0.0f);
}

TEST(FadeCurve, ShapesAtTheirCurvePoints)
{
    // length 4, from 0.2 to 1.0 (d 0.8) and back; values worked out by hand.
    struct Case
    {
        uint32_t type;
        float from, to;
        float expected[4];
    };
    // g is the frame counted from 1: rising at g = 2 gives 0.2 + 0.8 x 1.4142 / 2 = 0.7657. The
    // falling value at g equals the rising one at 4 - g.
    const Case cases[] = {
        {FADETYPE_LINEARAMPLITUDE, 0.2f, 1.0f, {0.4f, 0.6f, 0.8f, 1.0f}},
        {FADETYPE_LINEARAMPLITUDE, 1.0f, 0.2f, {0.8f, 0.6f, 0.4f, 0.2f}},
        // 0.2 + 0.8 x sqrt(g) / 2
        {FADETYPE_LINEARPOWER, 0.2f, 1.0f, {0.6f, 0.7656854f, 0.8928203f, 1.0f}},
        // 0.2 + 0.8 x sqrt(4 - g) / 2
        {FADETYPE_LINEARPOWER, 1.0f, 0.2f, {0.8928203f, 0.7656854f, 0.6f, 0.2f}},
    };
    for (const Case& c : cases) {
        float gains[4];
        FadeCurve(gains, 4, c.from, c.to, 0, 4, c.type);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(gains[i], c.expected[i], 1e-6) << c.type << " " << c.from << " " << i;
    }
}

TEST(FadeCurve, FramesBeforeAndAfterTheFadeHoldItsEnds)
{
    std::vector<float> gains(256);
    // Position -100 puts the first fade frame at index 100, already one step in: 0.5 + 0.5 x 1 /
    // 50 = 0.51.
    FadeCurve(gains.data(), 256, 0.5f, 1.0f, -100, 50, FADETYPE_LINEARAMPLITUDE);
    for (uint32_t k = 0; k < 100; ++k)
        ASSERT_EQ(gains[k], 0.5f) << k;
    EXPECT_NEAR(gains[100], 0.51f, 1e-6);
    EXPECT_EQ(gains[149], 1.0f);
    for (uint32_t k = 150; k < 256; ++k)
        ASSERT_EQ(gains[k], 1.0f) << k;
    // A block in the middle of a fade continues it.
    float middle[2];
    FadeCurve(middle, 2, 0.5f, 1.0f, 24, 50, FADETYPE_LINEARAMPLITUDE);
    EXPECT_NEAR(middle[0], 0.75f, 1e-6);
    EXPECT_NEAR(middle[1], 0.76f, 1e-6);
}

TEST(SpreadRelease, AddsTheHeldValueFadingOverSixteenFramesAndClearsIt)
{
    std::vector<float> left(32, 1.0f), right(32, 0.0f);
    float* channels[] = {left.data(), right.data()};
    // Frame j adds held x (16 - j) / 17, so 17 gives whole steps from 16 down to 1 and the tail
    // ends one step above zero.
    float held[] = {17.0f, -1.7f};
    SpreadRelease(channels, held, 2);
    for (uint32_t j = 0; j < 16; ++j) {
        EXPECT_NEAR(left[j], 1.0f + float(16 - j), 1e-5) << j;
        EXPECT_NEAR(right[j], -0.1f * float(16 - j), 1e-6) << j;
    }
    for (uint32_t j = 16; j < 32; ++j) {
        EXPECT_EQ(left[j], 1.0f);
        EXPECT_EQ(right[j], 0.0f);
    }
    EXPECT_EQ(held[0], 0.0f);
    EXPECT_EQ(held[1], 0.0f);
}

} // namespace
} // namespace tz::audio::dsp
