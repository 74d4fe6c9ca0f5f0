/*
 * Compares the filter designs and the block filter with a Python reference, both tap by tap and on
 * streamed noise. Reference runs the script and reads back 65 taps, against which the 33
 * coefficients of a symmetric kernel are checked. The filter tests pass one Fir64State through
 * successive blocks; it carries the past input, so the blocks must be given in order.
 */
#include "audio/middleware/dsp/Fir64.h"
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

constexpr uint32_t kFrames = Fir64State::kBlockFrames;
constexpr float kPi = 3.1415927f;

// A table row holds the same design twice, as script arguments and as a call with a and b, and the
// two must be kept in step. The lambdas capture nothing, so they convert to the plain function
// pointer; single-parameter designs ignore b.
struct Design
{
    const char* name;
    std::string arguments; // for the reference script
    void (*design)(Fir64::Coefficients&, float, float);
    float a, b;
};

// The first argument is the float kPi / 2 written out in full, 1.5707963705..., not the exact
// 1.5707963267..., so both sides design for the same cutoff.
const Design kDesigns[] = {
    {"low pass pi/2", "lowpass 1.5707963705062866", [](auto& c, float w, float) { Fir64::DesignLowPass(c, w); },
     kPi / 2, 0},
    {"low pass 1 kHz", "lowpass 0.1308996975", [](auto& c, float w, float) { Fir64::DesignLowPass(c, w); },
     0.1308997f, 0},
    {"high pass", "highpass 0.5", [](auto& c, float w, float) { Fir64::DesignHighPass(c, w); }, 0.5f, 0},
    {"band pass", "bandpass 1 0.5", [](auto& c, float w, float d) { Fir64::DesignBandPass(c, w, d); }, 1.0f, 0.5f},
    {"band pass from 0", "bandpass 0.2 1", [](auto& c, float w, float d) { Fir64::DesignBandPass(c, w, d); }, 0.2f,
     1.0f},
    {"band pass to pi", "bandpass 3 1", [](auto& c, float w, float d) { Fir64::DesignBandPass(c, w, d); }, 3.0f, 1.0f},
};

std::vector<double> Reference(const test::TemporaryFolder& folder, const std::string& arguments,
                              const std::string& extra = "")
{
    // Each call writes taps.f64 anew in the caller's folder. The extra text is appended directly,
    // so it must begin with a space.
    const std::string script = QmTest::TestPath("QM_DSP_TEST_DATA") + "/fir_reference.py";
    EXPECT_EQ(compat::dsound::test::RunCommand("/usr/bin/python3 '" + script + "' '" + (folder / "taps.f64") + "' " +
                                               arguments + extra + " 2>&1"),
              "");
    return test::ReadArray<double>(folder / "taps.f64");
}

TEST(Fir64Test, DesignsEqualTheWindowedSincReference)
{
    test::TemporaryFolder folder;
    for (const Design& d : kDesigns) {
        SCOPED_TRACE(d.name);
        Fir64::Coefficients c;
        d.design(c, d.a, d.b);
        const std::vector<double> taps = Reference(folder, d.arguments);
        ASSERT_EQ(taps.size(), 65u);
        // Coefficient k stands for taps k and 64 - k; at k = 32 both are the centre tap.
        for (uint32_t k = 0; k <= 32; ++k) {
            EXPECT_NEAR(c[k], taps[k], 1e-6) << k;
            EXPECT_NEAR(c[k], taps[64 - k], 1e-6) << k;
        }
    }
}

TEST(Fir64Test, CentreTapOfTheHalfBandLowPassIsAHalf)
{
    // An ideal low pass has cutoff / pi as its centre tap, here (pi / 2) / pi = 0.5.
    Fir64::Coefficients c;
    Fir64::DesignLowPass(c, kPi / 2);
    EXPECT_FLOAT_EQ(c[32], 0.5f); // the window is 1 at the centre
}

TEST(Fir64Test, AnImpulseGivesTheKernelAcrossTheBlockEdge)
{
    Fir64::Coefficients c;
    Fir64::DesignBandPass(c, 1.0f, 0.5f);
    Fir64State state;
    state.mChannels = 1;
    // The output starts at -1, so a frame the filter did not write would show up in the
    // comparison.
    std::vector<float> in(kFrames, 0.0f), out(2 * kFrames, -1.0f);
    in[224] = 1.0f;
    const float* input[] = {in.data()};
    float* first[] = {out.data()};
    Fir64::FilterBlock(state, input, first, c);
    // The second block is silent, so whatever it outputs can come only from the history kept in
    // the state.
    in[224] = 0.0f;
    float* second[] = {out.data() + kFrames};
    Fir64::FilterBlock(state, input, second, c);
    test::TemporaryFolder folder;
    const std::vector<double> taps = Reference(folder, "bandpass 1 0.5");
    for (uint32_t k = 0; k < 2 * kFrames; ++k) {
        // The 65 taps occupy frames 224 to 288, with the centre tap 32 at frame 256.
        const double expected = k >= 224 && k <= 288 ? taps[k - 224] : 0.0;
        ASSERT_NEAR(out[k], expected, 1e-6) << k;
    }
    for (uint32_t k = 0; k < 32; ++k)
        EXPECT_EQ(out[224 + k], out[288 - k]) << k;
}

TEST(Fir64Test, StreamsOfBlocksEqualTheConvolution)
{
    const uint32_t blocks = 6;
    // The fixed seed repeats the same noise on each run. The channels get different values, so
    // mixing them up would be noticed.
    std::mt19937 random(21);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> left(blocks * kFrames), right(blocks * kFrames);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = uniform(random);
        right[i] = uniform(random);
    }
    test::TemporaryFolder folder;
    for (const auto& [name, signal] : {std::pair{"left", &left}, std::pair{"right", &right}}) {
        SCOPED_TRACE(name);
        FILE* file = std::fopen((folder / "in.f32").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(signal->data(), sizeof(float), signal->size(), file);
        // The file has to be closed before the script starts, or buffered samples could be missing
        // from what it reads.
        std::fclose(file);
        Reference(folder, "highpass 0.5", " '" + (folder / "in.f32") + "' '" + (folder / name) + "'");
    }
    const std::vector<double> expectLeft = test::ReadArray<double>(folder / "left");
    const std::vector<double> expectRight = test::ReadArray<double>(folder / "right");

    Fir64::Coefficients c;
    Fir64::DesignHighPass(c, 0.5f);
    Fir64State state;
    state.mChannels = 2;
    std::vector<float> outLeft(left.size()), outRight(right.size());
    for (uint32_t b = 0; b < blocks; ++b) {
        const float* input[] = {left.data() + b * kFrames, right.data() + b * kFrames};
        float* output[] = {outLeft.data() + b * kFrames, outRight.data() + b * kFrames};
        Fir64::FilterBlock(state, input, output, c);
    }
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_NEAR(outLeft[i], expectLeft[i], 2e-6) << i;
        ASSERT_NEAR(outRight[i], expectRight[i], 2e-6) << i;
    }
    // A cleared history starts from silence: an all-zero block then gives zeros.
    Fir64::ClearHistory(state);
    // A 65-tap filter looks back 64 frames, so noise left in the history would reach the start of
    // this block; exact zeros show that it is gone.
    const std::vector<float> zeros(kFrames, 0.0f);
    const float* input[] = {zeros.data(), zeros.data()};
    float* output[] = {outLeft.data(), outRight.data()};
    Fir64::FilterBlock(state, input, output, c);
    for (uint32_t k = 0; k < kFrames; ++k)
        ASSERT_EQ(outLeft[k], 0.0f) << k;
}

} // namespace
} // namespace tz::audio::dsp
