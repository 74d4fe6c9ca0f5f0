/*
 * Tests the dynamics processor's gain computation on three levels: the power function alone, one
 * channel's attack, hold and release from a prepared state, and whole blocks with linked or
 * separate channels. Reference results come from a Python model that exchanges raw float files
 * with the tests through a temporary folder. The expected gain is the envelope over the upper
 * threshold, raised to an exponent that moves between 0 and the target.
 */
#include "audio/middleware/dsp/DynamicsCore.h"
#include "audio/middleware/tests/support/IrFiles.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace tz::audio::dsp {
namespace {

constexpr uint32_t kFrames = DynamicsCore::kBlockFrames;

// The assertion leaves only this helper, not the calling test, which carries on after a failed
// open.
template <class T> void WriteArray(const std::string& path, const std::vector<T>& values)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(values.data(), sizeof(T), values.size(), file);
    std::fclose(file);
}

// Returns what the script printed, errors included, so callers compare with an empty string to see
// that it ran cleanly.
std::string Model(const std::string& arguments)
{
    const std::string script = QmTest::TestPath("QM_DSP_TEST_DATA") + "/dynamics_model.py";
    return compat::dsound::test::RunCommand("/usr/bin/python3 '" + script + "' " + arguments + " 2>&1");
}

TEST(DynamicsCoreTest, PowerGainsMatchTheModelAndPow)
{
    // A fixed seed makes the inputs the same on every run.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> envelope(0.001f, 4.0f), exponent(-0.95f, 0.0f);
    std::vector<float> envelopes(1024), exponents(1024), gains(1024);
    for (size_t k = 0; k < envelopes.size(); ++k) {
        envelopes[k] = envelope(random);
        exponents[k] = exponent(random);
    }
    // An envelope of 0 with a negative exponent would be infinite in pow; the kernel gives 0
    // instead, and the comparison with pow below leaves this entry out.
    envelopes[5] = 0.0f;
    // The second argument multiplies the envelope, so each gain is (envelope x 2) ^ exponent.
    DynamicsCore::PowerGains(envelopes.data(), 2.0f, exponents.data(), gains.data(), 1024);
    EXPECT_EQ(gains[5], 0.0f);

    test::TemporaryFolder folder;
    WriteArray(folder / "env.f32", envelopes);
    WriteArray(folder / "exp.f32", exponents);
    ASSERT_EQ(Model("power '" + (folder / "env.f32") + "' '" + (folder / "exp.f32") + "' 2 '" + (folder / "g.f32") + "'"),
              "");
    const std::vector<float> model = test::ReadArray<float>(folder / "g.f32");
    ASSERT_EQ(model.size(), gains.size());
    for (size_t k = 0; k < gains.size(); ++k) {
        // The tolerance is absolute for gains up to 1 and relative above, where small envelopes
        // with strong exponents give large values.
        ASSERT_NEAR(gains[k], model[k], 1e-6 * std::max(1.0f, model[k])) << k;
        if (envelopes[k] > 0.0f) {
            ASSERT_NEAR(gains[k], std::pow(envelopes[k] * 2.0, double(exponents[k])), 2e-5 * model[k]) << k;
        }
    }
}

// A constant input of level v keeps a settled envelope at v.
struct Settled
{
    DynamicsCore core;
    std::vector<float> input = std::vector<float>(kFrames);
    std::vector<float> gains = std::vector<float>(kFrames);
    Settled(float level, float exponent, float upper, float lower, float target, int attack, int release)
    {
        core.Configure(upper, lower, target, attack, release, false);
        // The envelope starts at the input's own level, so the first frame is already settled and
        // only the exponent moves.
        core.mChannels[0] = {level, exponent};
        std::fill(input.begin(), input.end(), level);
        core.ComputeGains(input.data(), gains.data(), 0);
    }
    // The exponent behind a gain, with the envelope over the upper threshold u.
    float Exponent(uint32_t k, float ratio) const { return float(std::log(gains[k]) / std::log(ratio)); }
};

TEST(DynamicsCoreTest, TheExponentHoldsBetweenTheThresholds)
{
    Settled s(0.5f, -0.3f, 0.6f, 0.4f, -0.8f, 10, 10);
    // Exact equality: between the thresholds the exponent must not move at all, neither towards
    // -0.8 nor towards 0.
    EXPECT_EQ(s.core.mChannels[0].exponent, -0.3f);
    // (0.5 / 0.6) ^ -0.3 = 1.2 ^ 0.3, to the polynomials' accuracy.
    for (float g : s.gains)
        ASSERT_NEAR(g, 1.0562199f, 2e-6f);
}

TEST(DynamicsCoreTest, AttackReachesTheTargetAfterItsFramesAndHolds)
{
    Settled s(1.0f, 0.0f, 0.5f, 0.45f, -0.5f, 100, 50);
    // The level is twice the upper threshold, so the logarithm to base 2 of the gain is the
    // exponent. Each frame moves it by -0.5 / 100 = -0.005, and frame 0 already has one step.
    EXPECT_NEAR(s.Exponent(0, 2.0f), -0.005f, 1e-5f);
    EXPECT_NEAR(s.Exponent(49, 2.0f), -0.25f, 1e-5f);
    EXPECT_NEAR(s.Exponent(99, 2.0f), -0.5f, 1e-5f);
    // Rounding may leave the hundredth step a hair short of the target: one more step then
    // passes it by less than a step, and from there the exponent holds.
    const float held = s.core.mChannels[0].exponent;
    EXPECT_GE(held, -0.505f - 1e-6f);
    EXPECT_LE(held, -0.5f + 1e-6f);
    // Starts after frame 100, the one that may still take the extra step.
    for (uint32_t k = 101; k < kFrames; ++k)
        ASSERT_NEAR(s.Exponent(k, 2.0f), held, 1e-5f) << k;
}

TEST(DynamicsCoreTest, ReleaseReturnsToExactlyZero)
{
    Settled s(0.1f, -0.5f, 0.5f, 0.45f, -0.5f, 10, 64);
    // The exponent rises by 0.5 / 64 per frame, so frame 61 is at -0.0156, and 0.2 ^ -0.0156 is
    // about 1.025.
    EXPECT_GT(s.gains[61], 1.0f); // during release the gain lifts the signal
    // Frame 63 takes the 64th step. From there the gain must be exactly 1, with no remainder of
    // the exponent left.
    for (uint32_t k = 63; k < kFrames; ++k)
        ASSERT_EQ(s.gains[k], 1.0f) << k;
    EXPECT_EQ(s.core.mChannels[0].exponent, 0.0f);
}

TEST(DynamicsCoreTest, LinkedChannelsShareTheSmallerGain)
{
    DynamicsCore core;
    core.Configure(0.5f, 0.45f, -0.5f, 10, 10, true);
    // Both exponents start at the target, so no attack ramp blurs the result. On its own, channel
    // 0 would get (1 / 0.5) ^ -0.5, about 0.707.
    core.mChannels[0] = {1.0f, -0.5f};
    core.mChannels[1] = {2.0f, -0.5f};
    std::vector<float> in0(kFrames, 1.0f), in1(kFrames, 2.0f), out0(kFrames), out1(kFrames);
    const float* input[] = {in0.data(), in1.data()};
    float* output[] = {out0.data(), out1.data()};
    core.ProcessBlock(input, output, 2);
    // The louder channel's gain (2 / 0.5) ^ -0.5 = 0.5 applies to both.
    for (uint32_t k = 0; k < kFrames; ++k) {
        ASSERT_NEAR(out0[k], 0.5f, 1e-5f) << k;
        ASSERT_NEAR(out1[k], 1.0f, 1e-5f) << k;
    }
}

TEST(DynamicsCoreTest, WholeBlocksMatchTheModel)
{
    const uint32_t channels = 2, blocks = 8;
    std::mt19937 random(12);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> input(blocks * channels * kFrames);
    // The samples are planar, block by block and channel by channel. Blocks 0, 1, 4 and 5 are loud
    // and the others quiet, well to either side of the thresholds, so attack and release both run
    // twice. Channel 1 has half the level, so linking changes its gain.
    for (size_t i = 0; i < input.size(); ++i) {
        const size_t block = i / (channels * kFrames), channel = i / kFrames % channels;
        const float level = (block % 4 < 2 ? 0.6f : 0.02f) * (channel ? 0.5f : 1.0f);
        input[i] = level * uniform(random);
    }
    test::TemporaryFolder folder;
    WriteArray(folder / "in.f32", input);
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "apart");
        // A new core for each mode keeps the first run's envelopes and exponents out of the
        // second.
        DynamicsCore core;
        core.Configure(0.1f, 0.095f, -0.75f, 240, 480, linked);
        std::vector<float> output(input.size());
        for (uint32_t b = 0; b < blocks; ++b) {
            float* base = output.data() + b * channels * kFrames;
            const float* in[] = {input.data() + b * channels * kFrames, input.data() + (b * channels + 1) * kFrames};
            float* out[] = {base, base + kFrames};
            core.ProcessBlock(in, out, channels);
        }
        // The channel count, block count and parameters repeat the values given to Configure and
        // the loops above; they have to be changed together.
        ASSERT_EQ(Model("block '" + (folder / "in.f32") + "' '" + (folder / "out.f32") +
                        "' 2 8 0.1 0.095 -0.75 240 480 " + (linked ? "1" : "0")),
                  "");
        const std::vector<float> model = test::ReadArray<float>(folder / "out.f32");
        ASSERT_EQ(model.size(), output.size());
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_NEAR(output[i], model[i], 1e-6f) << i;
    }
}

} // namespace
} // namespace tz::audio::dsp
