/*
 * Checks the filter coefficients that Butterworth::Design produces and the audio that FilterBlock
 * makes with them. The tests cover the order-one coefficients directly, pass-band signals run
 * through Filter, and the frequency response of orders one to four against a Python reference
 * script. The last one evaluates the transfer function from the coefficients and filters no audio.
 */
#include "audio/middleware/dsp/Butterworth.h"
#include "audio/middleware/tests/support/IrFiles.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace tz::audio::dsp {
namespace {

constexpr uint32_t kFrames = ButterworthState::kBlockFrames;

// The state carries over from block to block, so the signal is filtered as one stream. Frames
// after the last whole block stay 0 in the result, so signals should be a multiple of kFrames
// long.
std::vector<float> Filter(ButterworthState& state, const std::vector<float>& signal)
{
    std::vector<float> out(signal.size());
    for (size_t b = 0; b + kFrames <= signal.size(); b += kFrames) {
        const float* input[] = {signal.data() + b};
        float* output[] = {out.data() + b};
        Butterworth::FilterBlock(state, input, output);
    }
    return out;
}

TEST(ButterworthTest, OrderOneLowPassHasUnityGainAtDc)
{
    ButterworthState s;
    Butterworth::Design(s, 1000.0f, 1, 48000.0f, false);
    EXPECT_EQ(s.a[0], 1.0);
    EXPECT_EQ(s.b[0], s.b[1]);
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(s.a[i], 0.0);
        EXPECT_EQ(s.b[i], 0.0);
    }
    // At DC z is 1, so the gain is (b0 + b1) / (1 + a1), and b0 = b1 was checked above.
    EXPECT_NEAR(s.b[0] * 2.0 / (1.0 + s.a[1]), 1.0, 1e-12);
}

TEST(ButterworthTest, PassBandSignalsComeThroughUnchanged)
{
    for (int order = 1; order <= 4; ++order) {
        SCOPED_TRACE(order);
        ButterworthState low, high;
        // Filter passes a single channel pointer, so the state must not process more than one
        // channel.
        low.mChannels = high.mChannels = 1;
        Butterworth::Design(low, 2000.0f, order, 48000.0f, false);
        Butterworth::Design(high, 2000.0f, order, 48000.0f, true);
        // A constant is 0 Hz and an alternating sign is half the sample rate, the two points where
        // the low-pass and the high-pass have a gain of exactly 1.
        std::vector<float> constant(8 * kFrames, 0.5f), alternating(8 * kFrames);
        for (size_t k = 0; k < alternating.size(); ++k)
            alternating[k] = k & 1 ? -1.0f : 1.0f;
        const std::vector<float> lowOut = Filter(low, constant), highOut = Filter(high, alternating);
        // The first four blocks are left out because the filters start from rest and need time to
        // settle.
        for (size_t k = 4 * kFrames; k < constant.size(); ++k) {
            ASSERT_NEAR(lowOut[k], 0.5f, 1e-5f) << k;
            ASSERT_NEAR(highOut[k], alternating[k], 1e-5f) << k;
        }
    }
}

TEST(ButterworthTest, OrdersOneToFourMatchTheBilinearReference)
{
    test::TemporaryFolder folder;
    std::vector<double> frequencies;
    std::string list;
    // Logarithmic steps of 15 percent give 50 frequencies, from 20 Hz to just under 19 kHz.
    for (double f = 20.0; f <= 20000.0; f *= 1.15) {
        frequencies.push_back(f);
        list += " " + std::to_string(f);
    }
    const std::string script = QmTest::TestPath("QM_DSP_TEST_DATA") + "/butterworth_reference.py";
    for (const bool highPass : {false, true})
        for (const float cutoff : {100.0f, 1000.0f, 10000.0f})
            for (int order = 1; order <= 4; ++order) {
                SCOPED_TRACE(std::string(highPass ? "high " : "low ") + std::to_string(cutoff) + " order " +
                             std::to_string(order));
                ButterworthState s;
                Butterworth::Design(s, cutoff, order, 48000.0f, highPass);
                // Standard error is merged into the output, so a Python error message makes the
                // comparison with the empty string fail and shows up in the test log.
                ASSERT_EQ(compat::dsound::test::RunCommand("/usr/bin/python3 '" + script + "' '" + (folder / "r") +
                                                           "' " + std::to_string(order) + " " +
                                                           std::to_string(cutoff) + " 48000 " +
                                                           (highPass ? "high" : "low") + list + " 2>&1"),
                          "");
                const std::vector<double> expected = test::ReadArray<double>(folder / "r");
                ASSERT_EQ(expected.size(), frequencies.size());
                for (size_t i = 0; i < frequencies.size(); ++i) {
                    // This is z to the power -1 on the unit circle, so coefficient k is weighted
                    // with its k-th power.
                    const std::complex<double> z = std::polar(1.0, -2 * M_PI * frequencies[i] / 48000);
                    std::complex<double> num = 0, den = 0, zi = 1;
                    for (int k = 0; k < 5; ++k, zi *= z) {
                        num += double(s.b[k]) * zi;
                        den += double(s.a[k]) * zi;
                    }
                    const double db = 20 * std::log10(std::abs(num / den));
                    EXPECT_NEAR(db, expected[i], 0.01) << frequencies[i] << " Hz";
                }
            }
}

} // namespace
} // namespace tz::audio::dsp
