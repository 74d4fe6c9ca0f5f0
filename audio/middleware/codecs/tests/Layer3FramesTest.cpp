// Layer-3 frames against mpg123: sox makes the signals, lame encodes them (with and without
// the bit reservoir), mpg123 decodes the reference as 32-bit floats. Every frame's samples
// must sit at the same positions with an SNR of at least 90 dB.
#include "audio/middleware/codecs/Layer3Frames.h"

#include "CodecTestSupport.h"
#include "compat/dsound/tests/support/ReferenceTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tz::audio::codecs::layer3 {
namespace {

using compat::dsound::test::ReadWholeFile;
using compat::dsound::test::RunCommand;

struct FrameCase
{
    const char* name;
    uint32_t rate;
    uint32_t channels;
    const char* mode; // lame's -m
    uint32_t kbits;
    const char* lameExtra;
};

// Decodes a whole file; returns interleaved floats at full scale 1.0 (or empty on a failure).
std::vector<float> DecodeFile(const std::vector<uint8_t>& file, CoreOptions options, uint32_t& channels)
{
    Layer3FrameStream stream(options);
    std::vector<float> interleaved;
    std::vector<float> left(1152), right(1152);
    float* out[2] = {left.data(), right.data()};
    size_t at = 0;
    while (at < file.size()) {
        uint32_t samples = 0;
        const int32_t used = stream.Decode(file.data() + at, file.size() - at, out, samples, channels);
        if (used <= 0)
            return {};
        at += size_t(used);
        for (uint32_t s = 0; s < samples; ++s)
            for (uint32_t ch = 0; ch < channels; ++ch)
                interleaved.push_back(out[ch][s] / 32768.0f);
    }
    return interleaved;
}

double Snr(const std::vector<float>& reference, const std::vector<float>& ours)
{
    double signal = 0.0, noise = 0.0;
    for (size_t i = 0; i < reference.size(); ++i) {
        signal += double(reference[i]) * reference[i];
        const double d = double(reference[i]) - ours[i];
        noise += d * d;
    }
    return noise == 0.0 ? 300.0 : 10.0 * std::log10(signal / noise);
}

class FramesAgainstMpg123 : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(FramesAgainstMpg123, SamplesMatchInPosition)
{
    const FrameCase& c = GetParam();
    test::TempFolder folder;
    const std::string wav = folder.Path("in.wav"), mp3 = folder.Path("in.mp3"), raw = folder.Path("ref.raw");
    // A rising tone that starts after silence (a transient for short blocks) and noise.
    const std::string signal = "synth 0.6 sine 300-5000 sine 440 vol 0.45 : synth 0.3 whitenoise vol 0.25";
    ASSERT_EQ(RunCommand("sox -D -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " -b 16 '" +
                         wav + "' synth 0.2 sine 100 vol 0 : " + signal + " 2>&1"),
              "");
    ASSERT_EQ(RunCommand("lame --quiet -t " + std::string(c.lameExtra) + " -m " + c.mode + " -b " +
                         std::to_string(c.kbits) + " '" + wav + "' '" + mp3 + "' 2>&1"),
              "");
    ASSERT_EQ(RunCommand("mpg123 -q --no-gapless -e f32 -s '" + mp3 + "' > '" + raw + "' 2>/dev/null; echo $?"),
              "0\n");
    const std::vector<float> reference = test::ReadFloats(raw);
    ASSERT_FALSE(reference.empty());

    // With n^(4/3) from the table the decode is mpg123's to 90 dB. The stream core's cubic
    // polynomials per octave are off by up to 2e-5 of the value (464.1493 for 464.1589 at 100),
    // which costs up to ten dB on loud noise: a listed difference, held to 80 dB.
    const std::vector<uint8_t> file = ReadWholeFile(mp3);
    for (const auto& [law, floor] : {std::pair{PowerLaw::Table, 90.0}, std::pair{PowerLaw::Octaves, 80.0}}) {
        uint32_t channels = 0;
        const std::vector<float> ours = DecodeFile(file, {law, Synthesis::Float}, channels);
        ASSERT_EQ(channels, c.channels);
        ASSERT_EQ(ours.size(), reference.size());
        EXPECT_GE(Snr(reference, ours), floor) << (law == PowerLaw::Table ? "table" : "octaves");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FramesAgainstMpg123,
    ::testing::Values(FrameCase{"Stereo44100", 44100, 2, "s", 128, ""},
                      FrameCase{"Joint48000", 48000, 2, "j", 160, ""},
                      FrameCase{"Mono32000", 32000, 1, "m", 64, ""},
                      FrameCase{"Joint44100NoReservoir", 44100, 2, "j", 128, "--nores"},
                      FrameCase{"Joint22050", 22050, 2, "j", 64, ""},
                      FrameCase{"Stereo24000", 24000, 2, "s", 96, ""},
                      FrameCase{"Mono16000", 16000, 1, "m", 32, "--nores"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tz::audio::codecs::layer3
