#include "audio/middleware/core/BlockRenderer.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/core/Voice.h"
#include "audio/middleware/plugins/Iir2Filter.h"
#include "audio/middleware/plugins/tests/ChainHarness.h"
#include "audio/middleware/tests/support/IrFiles.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"
#include "audio/middleware/tests/support/TestPlugIns.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tz::audio::plugins {
namespace {

using namespace tz::audio::core;
using test::Noise;

constexpr uint32_t kFrames = BlockRenderer::kBlockFrames;

class Iir2FilterTest : public test::ChainHarness
{
protected:
    void Start(PlugInDescriptor& descriptor, std::vector<float> table, uint8_t channels, float rate = 48000.0f)
    {
        ChainHarness::Start(descriptor, std::move(table), channels, rate);
        mFilter = static_cast<Iir2Filter*>(mPlugIn);
    }

    test::TemporaryFolder mFolder;
    Iir2Filter* mFilter = nullptr;
};

TEST_F(Iir2FilterTest, DescriptorsAndDecay)
{
    struct Case
    {
        PlugInDescriptor& descriptor;
        const char* name;
        uint32_t id;
        uint8_t attributes;
        float decay;
    };
    const Case cases[] = {
        {Iir2Filter::PeakingDescriptor(), "PeakingIir2", FourCC("PI20"), 3, 1500.0f},
        {Iir2Filter::LowShelfDescriptor(), "LowShelfIir2", FourCC("LS20"), 2, 700.0f},
        {Iir2Filter::HighShelfDescriptor(), "HighShelfIir2", FourCC("HS20"), 2, 700.0f},
        {Iir2Filter::LowPassDescriptor(), "LowPassIir2", FourCC("LI20"), 1, 450.0f},
        {Iir2Filter::HighPassDescriptor(), "HighPassIir2", FourCC("HI20"), 1, 450.0f},
        {Iir2Filter::BandPassDescriptor(), "BandPassIir2", FourCC("BI20"), 2, 1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.descriptor.mpName, c.name);
        EXPECT_EQ(c.descriptor.mId, c.id);
        EXPECT_EQ(c.descriptor.mKind, kPlugInProcessor);
        EXPECT_EQ(c.descriptor.mAttributeCount, c.attributes);
        EXPECT_STREQ(c.descriptor.mpFields[0].mpInfo->mpName, "ATTRIBUTE_SETFREQUENCY");
        Start(c.descriptor, Noise(kFrames, 1), 1);
        EXPECT_EQ(mFilter->mDecayApplied, c.decay);
        Stop();
    }
}

// Blocks that must come out bit-exactly as they went in.
TEST_F(Iir2FilterTest, StandingAsidePassesBitExactly)
{
    struct Case
    {
        const char* name;
        PlugInDescriptor& descriptor;
        float rate;
        std::vector<std::pair<uint32_t, float>> attributes;
    };
    const Case cases[] = {
        {"peaking at unity gain", Iir2Filter::PeakingDescriptor(), 48000.0f, {{0, 1000.0f}, {2, 5.0f}}},
        {"low pass at its init frequency", Iir2Filter::LowPassDescriptor(), 48000.0f, {}},
        {"high pass at 0 Hz", Iir2Filter::HighPassDescriptor(), 48000.0f, {}},
        {"band pass at its init values", Iir2Filter::BandPassDescriptor(), 48000.0f, {}},
        {"low shelf at unity gain", Iir2Filter::LowShelfDescriptor(), 48000.0f, {{0, 300.0f}}},
        {"high shelf at 0.999 of Nyquist", Iir2Filter::HighShelfDescriptor(), 48000.0f, {{0, 23980.0f}, {1, 2.0f}}},
        {"low pass before the rate is set", Iir2Filter::LowPassDescriptor(), 0.0f, {{0, 1000.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> noise = Noise(4 * kFrames, 2);
        Start(c.descriptor, noise, 1, c.rate);
        for (const auto& [index, value] : c.attributes)
            Set(index, value);
        EXPECT_EQ(Step(1, 4), noise);
        Stop();
    }
}

TEST_F(Iir2FilterTest, PeakingQIsClampedAndWrittenBack)
{
    Start(Iir2Filter::PeakingDescriptor(), Noise(kFrames, 3), 1);
    Set(Iir2Filter::ATTRIBUTE_SETFREQUENCY, 1000.0f);
    Set(Iir2Filter::ATTRIBUTE_SETGAIN, 2.0f);
    Set(Iir2Filter::ATTRIBUTE_SETQ, 50.0f);
    Step(1);
    EXPECT_EQ(mFilter->Attribute(Iir2Filter::ATTRIBUTE_SETQ), 20.0f);
    EXPECT_EQ(mFilter->mLastQ, 20.0f);
    // Q = 20 by hand: alpha = sin w / 40, b0 = (1 + alpha A) / (1 + alpha / A), A = sqrt 2.
    const double w = 2 * M_PI * 1000 / 48000, alpha = std::sin(w) / 40, a = std::sqrt(2.0);
    EXPECT_NEAR(mFilter->mCoefficients.b0, (1 + alpha * a) / (1 + alpha / a), 1e-6);
}

TEST_F(Iir2FilterTest, LowPassDesignsFromTheBlockAfterTheChange)
{
    const std::vector<float> noise = Noise(2 * kFrames, 4);
    Start(Iir2Filter::LowPassDescriptor(), noise, 1);
    EXPECT_EQ(Step(1), std::vector<float>(noise.begin(), noise.begin() + kFrames));
    Set(Iir2Filter::ATTRIBUTE_SETFREQUENCY, 1000.0f);
    const std::vector<float> filtered = Step(1);
    EXPECT_NEAR(mFilter->mLastW, 0.1308997f, 1e-7f);
    EXPECT_NE(filtered, std::vector<float>(noise.begin() + kFrames, noise.end()));
}

TEST_F(Iir2FilterTest, BandPassOfAThousandHertzAndAHundredWideHasQTen)
{
    Start(Iir2Filter::BandPassDescriptor(), Noise(kFrames, 5), 1);
    Set(Iir2Filter::ATTRIBUTE_SETFREQUENCY, 1000.0f);
    Set(Iir2Filter::ATTRIBUTE_SETBANDWIDTH, 100.0f);
    Step(1);
    // By hand with Q = 10: alpha = sin w / 20, b0 = alpha / (1 + alpha), a1 = -2 cos w / (1 + alpha).
    EXPECT_NEAR(mFilter->mCoefficients.b0, 0.006483993, 1e-7);
    EXPECT_NEAR(mFilter->mCoefficients.a1, -1.970032680, 1e-6);
    EXPECT_NEAR(mFilter->mCoefficients.a2, 0.987032014, 1e-6);
    EXPECT_EQ(mFilter->mCoefficients.b1, 0.0f);
}

TEST_F(Iir2FilterTest, SixChannelsKeepSixStates)
{
    // Channel c carries channel 0's noise times c + 1: a shared state would break the scaling.
    const std::vector<float> mono = Noise(4 * kFrames, 6, 0.1f);
    std::vector<float> table;
    for (float v : mono)
        for (int c = 0; c < 6; ++c)
            table.push_back(v * float(c + 1));
    Start(Iir2Filter::HighPassDescriptor(), table, 6);
    Set(Iir2Filter::ATTRIBUTE_SETFREQUENCY, 2000.0f);
    const std::vector<float> out = Step(6, 4);
    for (uint32_t b = 0; b < 4; ++b)
        for (uint32_t c = 1; c < 6; ++c)
            for (uint32_t k = 0; k < kFrames; ++k) {
                const float first = out[(b * 6) * kFrames + k];
                ASSERT_NEAR(out[(b * 6 + c) * kFrames + k], first * float(c + 1), 1e-5f) << c << " " << k;
            }
}

TEST_F(Iir2FilterTest, SwitchingBackOnStartsFromSilence)
{
    // Loud noise then silence: a filter that kept its state would ring into the silence.
    std::vector<float> table = Noise(2 * kFrames, 7);
    table.resize(8 * kFrames, 0.0f);
    Start(Iir2Filter::PeakingDescriptor(), table, 1);
    Set(Iir2Filter::ATTRIBUTE_SETFREQUENCY, 1000.0f);
    Set(Iir2Filter::ATTRIBUTE_SETGAIN, 4.0f);
    Set(Iir2Filter::ATTRIBUTE_SETQ, 20.0f);
    Step(1, 2);
    Set(Iir2Filter::ATTRIBUTE_SETGAIN, 1.0f);
    EXPECT_EQ(Step(1), std::vector<float>(kFrames, 0.0f));
    Set(Iir2Filter::ATTRIBUTE_SETGAIN, 4.0f);
    for (float v : Step(1))
        ASSERT_LT(std::fabs(v), 1e-15f);
}

// sox runs the same cookbook designs: its biquad effects on 2 s of noise are the references,
// and a double-precision transcription of the textbook formulas the reference responses.
TEST_F(Iir2FilterTest, MatchesSoxAndTheTextbookResponses)
{
    if (std::system("command -v sox > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox is not installed";
    struct Case
    {
        const char* kind;
        PlugInDescriptor& descriptor;
        float frequency, gain, q, bandwidth;
        std::string sox;
    };
    const Case cases[] = {
        {"peaking", Iir2Filter::PeakingDescriptor(), 1000.0f, std::pow(10.0f, 6.0f / 20), 2.0f, 0.0f,
         "equalizer 1000 2q 6"},
        {"lowpass", Iir2Filter::LowPassDescriptor(), 1000.0f, 1.0f, 1.0f, 0.0f, "lowpass 1000 1q"},
        {"highpass", Iir2Filter::HighPassDescriptor(), 500.0f, 1.0f, 1.0f, 0.0f, "highpass 500 1q"},
        {"bandpass", Iir2Filter::BandPassDescriptor(), 2000.0f, 1.0f, 1.0f, 400.0f, "bandpass 2000 400h"},
        {"lowshelf", Iir2Filter::LowShelfDescriptor(), 300.0f, std::pow(10.0f, 6.0f / 20), 1.0f, 0.0f,
         "bass 6 300 1s"},
        {"highshelf", Iir2Filter::HighShelfDescriptor(), 4000.0f, std::pow(10.0f, -6.0f / 20), 1.0f, 0.0f,
         "treble -6 4000 1s"},
    };
    const uint32_t blocks = 375; // 2 s at 48,000 Hz
    const std::vector<float> noise = Noise(blocks * kFrames, 8);
    {
        FILE* file = std::fopen((mFolder / "in.f32").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(noise.data(), sizeof(float), noise.size(), file);
        std::fclose(file);
    }
    std::vector<double> frequencies;
    std::string frequencyList;
    for (double f = 20.0; f <= 20000.0; f *= 1.1) {
        frequencies.push_back(f);
        frequencyList += " " + std::to_string(f);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string out = mFolder / "out.f32";
        const std::string command = "sox -D -V1 -t raw -e floating-point -b 32 -L -r 48000 -c 1 '" +
                                    (mFolder / "in.f32") + "' -t raw -e floating-point -b 32 -L '" + out + "' " +
                                    c.sox + " 2>&1";
        ASSERT_EQ(compat::dsound::test::RunCommand(command), "");
        const std::vector<float> reference = test::ReadArray<float>(out);
        ASSERT_EQ(reference.size(), noise.size());

        Start(c.descriptor, noise, 1);
        Set(Iir2Filter::ATTRIBUTE_SETFREQUENCY, c.frequency);
        if (c.descriptor.mAttributeCount > 1)
            Set(1, c.descriptor.mId == FourCC("BI20") ? c.bandwidth : c.gain);
        if (c.descriptor.mAttributeCount > 2)
            Set(Iir2Filter::ATTRIBUTE_SETQ, c.q);
        const std::vector<float> output = Step(1, blocks);
        double worst = 0.0;
        for (size_t k = 0; k < output.size(); ++k)
            worst = std::max(worst, double(std::fabs(output[k] - reference[k])));
        EXPECT_LT(worst, 1e-4);

        const std::string responses = mFolder / "response.f64";
        const std::string script = QmTest::TestPath("QM_PLUGINS_TEST_DATA") + "/biquad_response.py";
        char arguments[160];
        std::snprintf(arguments, sizeof arguments, " %s 48000 %.9g %.9g %.9g %.9g '", c.kind, double(c.frequency),
                      double(c.gain), double(c.q), double(c.bandwidth));
        ASSERT_EQ(compat::dsound::test::RunCommand("/usr/bin/python3 '" + script + "'" + arguments + responses + "'" +
                                                   frequencyList + " 2>&1"),
                  "");
        const std::vector<double> expected = test::ReadArray<double>(responses);
        ASSERT_EQ(expected.size(), frequencies.size());
        const dsp::BiquadCoefficients& k = mFilter->mCoefficients;
        for (size_t i = 0; i < frequencies.size(); ++i) {
            const std::complex<double> z = std::polar(1.0, -2 * M_PI * frequencies[i] / 48000);
            const std::complex<double> h = (double(k.b0) + double(k.b1) * z + double(k.b2) * z * z) /
                                           (1.0 + double(k.a1) * z + double(k.a2) * z * z);
            EXPECT_NEAR(20 * std::log10(std::abs(h)), expected[i], 0.01) << frequencies[i] << " Hz";
        }
        Stop();
    }
}

} // namespace
} // namespace tz::audio::plugins
