// Layer-3 frames against mpg123: sox makes the signals, lame encodes them (with and without
// the bit reservoir), mpg123 decodes the reference as 32-bit floats. Every frame's samples
// must sit at the same positions with an SNR of at least 90 dB.
#include "audio/middleware/codecs/DecoderInstance.h"
#include "audio/middleware/codecs/Layer3Frames.h"
#include "audio/middleware/codecs/ZoLayer3PacketDecoder.h"

#include "CodecTestSupport.h"
#include "compat/dsound/tests/support/ReferenceTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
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
    const char* sox = nullptr; // sox's effects when the usual tone, silence and noise will not do
};

// Decodes a whole file; returns interleaved floats at full scale 1.0 (or empty on a failure).
std::vector<float> DecodeFile(const std::vector<uint8_t>& file, CoreOptions options, uint32_t& channels)
{
    Layer3FrameStream stream(options);
    std::vector<float> interleaved;
    alignas(16) float left[1152], right[1152];
    float* out[2] = {left, right};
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
                         wav + "' " + (c.sox ? std::string(c.sox) : "synth 0.2 sine 100 vol 0 : " + signal) + " 2>&1"),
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
    // The four-lane paths of the ZoLayer3 cores give the scalar path's samples.
    uint32_t channels = 0;
    const std::vector<float> scalar = DecodeFile(file, {PowerLaw::Octaves, Synthesis::Float}, channels);
    const std::vector<float> lanes = DecodeFile(file, {PowerLaw::Octaves, Synthesis::Float, true, true}, channels);
    ASSERT_EQ(lanes.size(), scalar.size());
    for (size_t i = 0; i < scalar.size(); ++i)
        ASSERT_NEAR(lanes[i], scalar[i], 1e-6f + std::fabs(scalar[i]) * 1e-6f) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Files, FramesAgainstMpg123,
    ::testing::Values(FrameCase{"Stereo44100", 44100, 2, "s", 128, ""},
                      FrameCase{"Joint48000", 48000, 2, "j", 160, ""},
                      FrameCase{"Mono32000", 32000, 1, "m", 64, ""},
                      FrameCase{"Joint44100NoReservoir", 44100, 2, "j", 128, "--nores"},
                      FrameCase{"Joint22050", 22050, 2, "j", 64, ""},
                      FrameCase{"Stereo24000", 24000, 2, "s", 96, ""},
                      FrameCase{"Mono16000", 16000, 1, "m", 32, "--nores"},
                      FrameCase{"Mono8000", 8000, 1, "m", 16, "--nores"},
                      FrameCase{"Mono8000High", 8000, 1, "m", 64, "--lowpass -1"},
                      FrameCase{"Mono11025SteadyTone", 11025, 1, "m", 16, "--nores",
                                "synth 1.1 sine 440 vol 0.4 fade 0.3 1.1 0.3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A lame file of the given parameters and mpg123's decode of it.
struct EncodedFile
{
    std::vector<uint8_t> mp3;
    std::vector<float> reference;
};

EncodedFile Encode(test::TempFolder& folder, uint32_t rate, uint32_t channels, const char* mode, uint32_t kbits)
{
    const std::string wav = folder.Path("c.wav"), mp3 = folder.Path("c.mp3"), raw = folder.Path("c.raw");
    RunCommand("sox -D -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 '" + wav +
               "' synth 1 sine 200-3000 vol 0.5 2>&1");
    RunCommand("lame --quiet -t -m " + std::string(mode) + " -b " + std::to_string(kbits) + " '" + wav + "' '" + mp3 +
               "' 2>&1");
    RunCommand("mpg123 -q --no-gapless -e f32 -s '" + mp3 + "' > '" + raw + "' 2>/dev/null");
    return {ReadWholeFile(mp3), test::ReadFloats(raw)};
}

// Frame starts of a file without tags, by the frame lengths in their headers.
std::vector<size_t> FrameStarts(const std::vector<uint8_t>& mp3)
{
    std::vector<size_t> starts;
    for (size_t at = 0; at + 4 <= mp3.size();) {
        MpegHeader header{};
        const uint32_t word = uint32_t(mp3[at]) << 24 | uint32_t(mp3[at + 1]) << 16 | uint32_t(mp3[at + 2]) << 8 |
                              mp3[at + 3];
        if (!ReadMpegHeader(word, header))
            break;
        starts.push_back(at);
        at += 4 + header.mFrameBytes;
    }
    return starts;
}

TEST(Mp30Codec, DecodesFrameByFrameAsMpg123)
{
    test::TempFolder folder;
    const EncodedFile file = Encode(folder, 44100, 2, "j", 128);
    const std::vector<size_t> starts = FrameStarts(file.mp3);
    ASSERT_GT(starts.size(), 30u);
    test::CodecHarness harness;
    DecoderInstance* decoder =
        harness.Make("MP30", 2, {{file.mp3.data(), nullptr, 0, int32_t(1152 * starts.size()), 0}});
    ASSERT_NE(decoder, nullptr);
    std::vector<std::vector<float>> out;
    std::vector<float> ours;
    for (size_t f = 0; f < starts.size(); ++f) {
        ASSERT_EQ(harness.Decode(decoder, 1152, 1152, out), 1152) << "frame " << f;
        for (int s = 0; s < 1152; ++s)
            ours.insert(ours.end(), {out[0][s], out[1][s]});
    }
    EXPECT_EQ(harness.Decode(decoder, 1152, 1152, out), 0);
    ASSERT_EQ(ours.size(), file.reference.size());
    EXPECT_GE(Snr(file.reference, ours), 80.0); // the octave power law, as above
}

TEST(Mp30Codec, AFrameWhoseMainDataBeganEarlierYieldsNothing)
{
    test::TempFolder folder;
    const EncodedFile file = Encode(folder, 48000, 1, "m", 64);
    const std::vector<size_t> starts = FrameStarts(file.mp3);
    // The first frame from the tenth on whose main data begins in the frames before it (the
    // 9-bit offset after the header; mono 48 kHz frames carry no check word).
    size_t first = 0;
    for (size_t f = 10; f < starts.size() && !first; ++f) {
        const uint8_t* p = file.mp3.data() + starts[f];
        if ((uint32_t(p[4]) << 1 | p[5] >> 7) != 0)
            first = f;
    }
    ASSERT_NE(first, 0u) << "lame used no reservoir";
    test::CodecHarness harness;
    const int32_t frames = int32_t(1152 * (starts.size() - first));
    DecoderInstance* decoder = harness.Make("MP30", 1, {{file.mp3.data() + starts[first], nullptr, 0, frames, 0}});
    std::vector<std::vector<float>> out;
    EXPECT_EQ(harness.Decode(decoder, 1152, 1152, out), 0);
    // The following frames decode once their main data lies within the frames read since the
    // chunk began (each holds its length less 4 header and 17 side-information bytes).
    size_t held = 0;
    for (size_t f = first + 1; f < first + 6; ++f) {
        held += starts[f] - starts[f - 1] - 21;
        const uint8_t* p = file.mp3.data() + starts[f];
        const size_t begins = uint32_t(p[4]) << 1 | p[5] >> 7;
        EXPECT_EQ(harness.Decode(decoder, 1152, 1152, out), begins <= held ? 1152 : 0) << "frame " << f;
    }
}

TEST(Layer3Frames, AWindowSwitchedChannelOfBlockType0IsASilentGranule)
{
    test::TempFolder folder;
    EncodedFile file = Encode(folder, 44100, 2, "s", 128);
    const std::vector<size_t> starts = FrameStarts(file.mp3);
    ASSERT_GT(starts.size(), 20u);
    // Frame 10, granule 0, channel 0: after the 4-byte header come main_data_begin 9, private
    // bits 3, scfsi 2 x 4, then part2_3_length 12, big_values 9, global_gain 8,
    // scalefac_compress 4: the window-switching bit is bit 53 of the side information; set it
    // and clear the two block-type bits after it (the field widths add up the same).
    uint8_t* side = file.mp3.data() + starts[10] + 4;
    auto setBit = [&](size_t bit, bool on) {
        const uint8_t mask = uint8_t(0x80u >> (bit & 7));
        side[bit >> 3] = uint8_t(on ? side[bit >> 3] | mask : side[bit >> 3] & ~mask);
    };
    setBit(53, true);
    setBit(54, false);
    setBit(55, false);

    Layer3FrameStream stream;
    std::vector<float> left(1152), right(1152);
    float* out[2] = {left.data(), right.data()};
    double maxGranule0 = 0.0, maxGranule1 = 0.0;
    for (size_t f = 0; f < starts.size(); ++f) {
        uint32_t samples = 0, channels = 0;
        ASSERT_GT(stream.Decode(file.mp3.data() + starts[f], file.mp3.size() - starts[f], out, samples, channels), 0);
        ASSERT_EQ(samples, 1152u) << "frame " << f;
        if (f != 10)
            continue;
        for (int s = 0; s < 576; ++s) {
            maxGranule0 = std::max({maxGranule0, double(std::fabs(left[s])), double(std::fabs(right[s]))});
            maxGranule1 = std::max(maxGranule1, double(std::fabs(left[576 + s])));
        }
    }
    EXPECT_EQ(maxGranule0, 0.0);
    EXPECT_GT(maxGranule1, 1000.0); // granule 1 of the same frame decodes
}

struct RecordCase
{
    const char* name;
    uint32_t rate;
    uint32_t channels;
    const char* mode;
    uint32_t kbits;
};

class GranuleRecordsAgainstMpg123 : public ::testing::TestWithParam<RecordCase>
{
};

// lame --nores frames repacked into granule records (data/zolayer3_convert.py) decode on one
// core as mpg123 decodes the frames.
TEST_P(GranuleRecordsAgainstMpg123, EveryGranuleMatches)
{
    const RecordCase& c = GetParam();
    test::TempFolder folder;
    const std::string wav = folder.Path("r.wav"), mp3 = folder.Path("r.mp3"), raw = folder.Path("r.raw"),
                      records = folder.Path("r.bin");
    RunCommand("sox -D -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " -b 16 '" + wav +
               "' synth 0.5 sine 300-4000 vol 0.5 : synth 0.2 whitenoise vol 0.25 2>&1");
    RunCommand("lame --quiet --nores -t -m " + std::string(c.mode) + " -b " + std::to_string(c.kbits) + " '" + wav +
               "' '" + mp3 + "' 2>&1");
    RunCommand("mpg123 -q --no-gapless -e f32 -s '" + mp3 + "' > '" + raw + "' 2>/dev/null");
    const std::string made = RunCommand("/usr/bin/python3 '" + test::DataFolder() + "/zolayer3_convert.py' '" + mp3 +
                                        "' '" + records + "' 2>&1");
    const std::vector<float> reference = test::ReadFloats(raw);
    const std::vector<uint8_t> data = ReadWholeFile(records);
    const size_t count = std::stoul(made);
    ASSERT_EQ(reference.size(), count * 576 * c.channels);

    Layer3Core core({PowerLaw::Table, Synthesis::Float});
    std::vector<float> left(576), right(576), ours;
    float* out[2] = {left.data(), right.data()};
    size_t at = 0;
    for (size_t g = 0; g < count; ++g) {
        GranuleHeader header;
        ASSERT_EQ(ReadGranuleHeader(data.data() + at, data.size() - at, header), GranuleError::None) << g;
        BitReader bits(data.data() + at, header.mBytes);
        bits.Skip(header.mMainDataBit);
        ASSERT_EQ(core.Decode(header, bits, out), GranuleResult::Decoded) << g;
        at += header.mBytes;
        for (int s = 0; s < 576; ++s)
            for (uint32_t ch = 0; ch < c.channels; ++ch)
                ours.push_back(out[ch][s] / 32768.0f);
    }
    EXPECT_EQ(at, data.size());
    EXPECT_GE(Snr(reference, ours), 90.0);
}

INSTANTIATE_TEST_SUITE_P(Files, GranuleRecordsAgainstMpg123,
                         ::testing::Values(RecordCase{"Joint44100", 44100, 2, "j", 128},
                                           RecordCase{"Mono22050", 22050, 1, "m", 32},
                                           RecordCase{"Stereo24000", 24000, 2, "s", 64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZL31Codec, MatchesMpg123AfterTheLeadIn)
{
    // lame --nores frames as "ZL31" steps: the codec drops the 1,105-sample lead-in, so its
    // sample i is mpg123's sample 1105 + i.
    test::TempFolder folder;
    const std::string wav = folder.Path("z.wav"), mp3 = folder.Path("z.mp3"), raw = folder.Path("z.raw"),
                      steps = folder.Path("z.bin");
    RunCommand("sox -D -n -r 48000 -c 2 -b 16 '" + wav + "' synth 0.5 sine 300-4000 vol 0.5 : synth 0.2 whitenoise "
               "vol 0.25 2>&1");
    RunCommand("lame --quiet --nores -t -m j -b 160 '" + wav + "' '" + mp3 + "' 2>&1");
    RunCommand("mpg123 -q --no-gapless -e f32 -s '" + mp3 + "' > '" + raw + "' 2>/dev/null");
    const size_t granules = std::stoul(RunCommand("/usr/bin/python3 '" + test::DataFolder() +
                                                  "/zolayer3_convert.py' '" + mp3 + "' '" + steps + "' zl31 2>&1"));
    const std::vector<float> reference = test::ReadFloats(raw);
    const std::vector<uint8_t> data = ReadWholeFile(steps);
    ASSERT_EQ(reference.size(), granules * 576 * 2);
    const int32_t samples = int32_t(granules * 576 - 1105);

    test::CodecHarness harness;
    DecoderInstance* decoder = harness.Make("ZL31", 2, {{data.data(), nullptr, 0, samples, 0}});
    ASSERT_NE(decoder, nullptr);
    std::vector<std::vector<float>> out;
    std::vector<float> ours, expected(reference.begin() + 2 * 1105, reference.end());
    for (;;) {
        const int32_t n = harness.Decode(decoder, 576, 576, out);
        ASSERT_GE(n, 0);
        if (n == 0)
            break;
        for (int32_t s = 0; s < n; ++s)
            ours.insert(ours.end(), {out[0][s], out[1][s]});
    }
    ASSERT_EQ(ours.size(), expected.size());
    EXPECT_GE(Snr(expected, ours), 80.0); // the stream core's octave power law, as above
}

struct IntensityCase
{
    const char* name;
    uint32_t rate;
    uint32_t kbits;
    const char* signal; // sox's effects
};

class IntensityAgainstMpg123 : public ::testing::TestWithParam<IntensityCase>
{
};

// lame writes no intensity stereo: its joint-stereo frames with intensity switched on in every
// header (mode extension 3) make streams whose upper bands of channel 1 are intensity coded
// (MPEG-2 channel 1 then also reads its scale factors by the intensity split). mpg123 decodes
// the same bytes. A steady signal keeps lame to long blocks; bursts after silence bring short
// blocks, with the same signal in both channels (channel 1 silent: every band but band 0 is
// intensity coded, at MPEG-2 with positions of no scale-factor bits) or different ones.
TEST_P(IntensityAgainstMpg123, SamplesMatchInPosition)
{
    const IntensityCase& c = GetParam();
    test::TempFolder folder;
    const std::string wav = folder.Path("i.wav"), mp3 = folder.Path("i.mp3"), raw = folder.Path("i.raw");
    RunCommand("sox -D -n -r " + std::to_string(c.rate) + " -c 2 -b 16 '" + wav + "' " + c.signal + " 2>&1");
    RunCommand("lame --quiet -t -m j -b " + std::to_string(c.kbits) + " '" + wav + "' '" + mp3 + "' 2>&1");
    std::vector<uint8_t> file = ReadWholeFile(mp3);
    const std::vector<size_t> starts = FrameStarts(file);
    ASSERT_GT(starts.size(), 10u);
    for (size_t start : starts)
        file[start + 3] |= 0x30;
    test::WriteFile(mp3, file);
    RunCommand("mpg123 -q --no-gapless -e f32 -s '" + mp3 + "' > '" + raw + "' 2>/dev/null");
    const std::vector<float> reference = test::ReadFloats(raw);
    uint32_t channels = 0;
    const std::vector<float> ours = DecodeFile(file, {PowerLaw::Table, Synthesis::Float}, channels);
    ASSERT_EQ(ours.size(), reference.size());
    EXPECT_GE(Snr(reference, ours), 90.0);
}

constexpr const char* kSteady = "synth 0.7 sine 300-4000 sine 500 vol 0.4";
// Bursts after silence: lame switches to short blocks around each onset. sox's synth gives
// every channel the same signal unless it names one per channel.
constexpr const char* kBursts = "synth 0.1 sine 100 vol 0 : synth 0.15 whitenoise vol 0.3 : synth 0.1 sine 100 vol 0 : "
                                "synth 0.2 sine 300-6000 sine 700 vol 0.4 : synth 0.1 sine 100 vol 0 : "
                                "synth 0.15 pinknoise vol 0.4";
constexpr const char* kStereoBursts = "synth 0.1 sine 100 vol 0 : synth 0.15 pinknoise whitenoise vol 0.3 : "
                                      "synth 0.1 sine 100 vol 0 : synth 0.2 sine 300-6000 square 700 vol 0.4 : "
                                      "synth 0.1 sine 100 vol 0 : synth 0.15 whitenoise sine 200 vol 0.4";

INSTANTIATE_TEST_SUITE_P(Files, IntensityAgainstMpg123,
                         ::testing::Values(IntensityCase{"Mpeg1", 44100, 128, kSteady},
                                           IntensityCase{"Mpeg2", 22050, 64, kSteady},
                                           IntensityCase{"Mpeg1ShortBlocks", 44100, 128, kBursts},
                                           IntensityCase{"Mpeg2ShortBlocks16000", 16000, 48, kBursts},
                                           IntensityCase{"Mpeg1ShortBlocksStereo", 48000, 128, kStereoBursts},
                                           IntensityCase{"Mpeg2ShortBlocksStereo", 22050, 64, kStereoBursts}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZL31Codec, AGranuleOfBlockType0UnderWindowSwitchingIsSilence)
{
    test::TempFolder folder;
    const std::string wav = folder.Path("b.wav"), mp3 = folder.Path("b.mp3"), steps = folder.Path("b.bin");
    RunCommand("sox -D -n -r 44100 -c 2 -b 16 '" + wav + "' synth 0.5 sine 300 sine 500 vol 0.5 2>&1");
    RunCommand("lame --quiet --nores -t -m s -b 128 '" + wav + "' '" + mp3 + "' 2>&1");
    const size_t granules = std::stoul(RunCommand("/usr/bin/python3 '" + test::DataFolder() +
                                                  "/zolayer3_convert.py' '" + mp3 + "' '" + steps + "' zl31 2>&1"));
    std::vector<uint8_t> data = ReadWholeFile(steps);
    ASSERT_GT(granules, 12u);
    // Step 10 (granule index 0): marker byte, then the record's header byte and granule bit;
    // channel 0's window-switching bit follows part2_3_length 12, big_values 9, global_gain 8
    // and scalefac_compress 4, at bit 8 + 9 + 33 = 50 of the step. Set it, clear block_type.
    size_t at = 0;
    for (int step = 0; step < 10; ++step) {
        GranuleHeader header;
        ASSERT_EQ(ReadGranuleHeader(data.data() + at + 1, data.size() - at - 1, header), GranuleError::None);
        at += 1 + header.mBytes;
    }
    uint8_t* step = data.data() + at;
    step[50 / 8] = uint8_t(step[50 / 8] | 0x80 >> (50 % 8));
    step[51 / 8] = uint8_t(step[51 / 8] & ~(0x80 >> (51 % 8)));
    step[52 / 8] = uint8_t(step[52 / 8] & ~(0x80 >> (52 % 8)));

    const int32_t samples = int32_t(granules * 576 - 1105);
    test::CodecHarness harness;
    DecoderInstance* decoder = harness.Make("ZL31", 2, {{data.data(), nullptr, 0, samples, 0, data.size()}});
    std::vector<std::vector<float>> out;
    std::vector<float> left;
    for (int32_t n; (n = harness.Decode(decoder, 576, 576, out)) > 0;)
        left.insert(left.end(), out[0].begin(), out[0].begin() + n);
    ASSERT_EQ(left.size(), size_t(samples));
    // Step 10's samples come out from 576 x 10 - 1105 on.
    float silentPeak = 0.0f, nextPeak = 0.0f;
    for (size_t s = 0; s < 576; ++s) {
        silentPeak = std::max(silentPeak, std::fabs(left[5760 - 1105 + s]));
        nextPeak = std::max(nextPeak, std::fabs(left[5760 - 1105 + 576 + s]));
    }
    EXPECT_EQ(silentPeak, 0.0f);
    EXPECT_GT(nextPeak, 0.1f);
}

TEST(ZL31Codec, AStartOffsetSeeksThroughTheSeekTable)
{
    test::TempFolder folder;
    const std::string wav = folder.Path("k.wav"), mp3 = folder.Path("k.mp3"), steps = folder.Path("k.bin");
    RunCommand("sox -D -n -r 44100 -c 2 -b 16 '" + wav + "' synth 0.6 sine 300-3000 sine 500 vol 0.5 2>&1");
    RunCommand("lame --quiet --nores -t -m j -b 128 '" + wav + "' '" + mp3 + "' 2>&1");
    const size_t granules = std::stoul(RunCommand("/usr/bin/python3 '" + test::DataFolder() +
                                                  "/zolayer3_convert.py' '" + mp3 + "' '" + steps + "' zl31 2>&1"));
    const std::vector<uint8_t> data = ReadWholeFile(steps);
    // The seek table: each step's size, 16-bit big-endian.
    std::vector<uint8_t> table;
    for (size_t at = 0; at < data.size();) {
        GranuleHeader header;
        ASSERT_EQ(ReadGranuleHeader(data.data() + at + 1, data.size() - at - 1, header), GranuleError::None);
        const size_t size = 1 + header.mBytes;
        table.insert(table.end(), {uint8_t(size >> 8), uint8_t(size)});
        at += size;
    }
    const int32_t samples = int32_t(granules * 576 - 1105);
    auto decodeAll = [&](int32_t startSkip) {
        test::CodecHarness harness;
        DecoderInstance* decoder =
            harness.Make("ZL31", 2, {{data.data(), table.data(), startSkip, samples, 0, data.size()}});
        std::vector<std::vector<float>> out;
        std::vector<float> left;
        for (int32_t n; (n = harness.Decode(decoder, 576, 576, out)) > 0;)
            left.insert(left.end(), out[0].begin(), out[0].begin() + n);
        return left;
    };
    const std::vector<float> whole = decodeAll(0);
    // Sample 1000: (1000 + 1105) / 576 = 3 steps skipped (576 x 3 - 1105 = 623 samples), then
    // 377 dropped. The histories start empty there, so from about two granules on the samples
    // are those of the whole decode.
    const std::vector<float> sought = decodeAll(1000);
    ASSERT_EQ(whole.size(), size_t(samples));
    ASSERT_EQ(sought.size(), size_t(samples - 1000));
    for (size_t k = 1200; k < sought.size(); ++k)
        ASSERT_NEAR(sought[k], whole[1000 + k], 1e-5f) << k;
}

// The synthesis of one channel with a single subband sample set at slot 0.
std::vector<float> Synthesise(Synthesis mode, float value, uint32_t subbands = 1)
{
    PolyphaseSynthesis synthesis(mode);
    std::vector<float> hybrid(576, 0.0f), out(576), all;
    for (uint32_t sb = 0; sb < subbands; ++sb)
        hybrid[18 * sb] = value * ((sb & 1) ? -1.0f : 1.0f);
    for (int g = 0; g < 2; ++g) {
        synthesis.Process(hybrid.data(), out.data());
        all.insert(all.end(), out.begin(), out.end());
        std::fill(hybrid.begin(), hybrid.end(), 0.0f);
    }
    return all;
}

TEST(Layer3Synthesis, FourLanesGiveTheScalarSamples)
{
    // Random subband samples over three granules, so the history wraps; the lanes need
    // 16-byte aligned buffers, and an unaligned output takes the scalar path.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    PolyphaseSynthesis scalar(Synthesis::Float), lanes(Synthesis::Float, true), unaligned(Synthesis::Float, true);
    alignas(16) float hybrid[576], expected[576], ours[576], shifted[577];
    for (int g = 0; g < 3; ++g) {
        for (float& v : hybrid)
            v = value(random);
        scalar.Process(hybrid, expected);
        lanes.Process(hybrid, ours);
        unaligned.Process(hybrid, shifted + 1);
        double peak = 0.0;
        for (int i = 0; i < 576; ++i) {
            ASSERT_NEAR(ours[i], expected[i], 1e-6f * std::max(1.0f, std::fabs(expected[i]))) << g << " " << i;
            ASSERT_EQ(shifted[1 + i], expected[i]) << g << " " << i;
            peak = std::max(peak, double(std::fabs(expected[i])));
        }
        EXPECT_GT(peak, 1000.0);
    }
}

TEST(Layer3Synthesis, SixteenBitInputWrapsOrSaturates)
{
    // 3.0 x 16384 = 49152: kept as its low 16 bits it is -16384 (-1.0); saturated, 32767.
    const std::vector<float> wrapped = Synthesise(Synthesis::Fixed16Wrap, 3.0f);
    const std::vector<float> saturated = Synthesise(Synthesis::Fixed16Saturate, 3.0f);
    const std::vector<float> minusOne = Synthesise(Synthesis::Float, -1.0f);
    const std::vector<float> nearTwo = Synthesise(Synthesis::Float, 32767.0f / 16384.0f);
    double peak = 0.0;
    for (size_t i = 0; i < minusOne.size(); ++i) {
        // Fixed point: 16-bit window and history, output truncated by the shift and clamped.
        EXPECT_NEAR(wrapped[i], std::clamp(minusOne[i], -32768.0f, 32767.0f), 6.0f) << i;
        EXPECT_NEAR(saturated[i], std::clamp(nearTwo[i], -32768.0f, 32767.0f), 10.0f) << i;
        peak = std::max(peak, double(std::fabs(saturated[i])));
    }
    EXPECT_GT(peak, 1000.0);
}

TEST(Layer3Synthesis, SixteenBitSumsClampAtTheOutput)
{
    // All 32 subbands at 1.9 with alternating signs sum far past the 16-bit range.
    const std::vector<float> floatPath = Synthesise(Synthesis::Float, 1.9f, 32);
    const std::vector<float> fixedPath = Synthesise(Synthesis::Fixed16Saturate, 1.9f, 32);
    float floatPeak = 0.0f, fixedHigh = -1e9f, fixedLow = 1e9f;
    for (size_t i = 0; i < floatPath.size(); ++i) {
        floatPeak = std::max(floatPeak, std::fabs(floatPath[i]));
        fixedHigh = std::max(fixedHigh, fixedPath[i]);
        fixedLow = std::min(fixedLow, fixedPath[i]);
    }
    ASSERT_GT(floatPeak, 40000.0f);
    EXPECT_LE(fixedHigh, 32767.0f);
    EXPECT_GE(fixedLow, -32768.0f);
    EXPECT_TRUE(fixedHigh == 32767.0f || fixedLow == -32768.0f);
}


// lame --nores frames repacked as L32 blocks (2-byte headers) and mpg123's decode of them.
struct L32Stream
{
    std::vector<float> reference;  // interleaved, full scale 1.0
    std::vector<uint8_t> data;     // the blocks
    std::vector<size_t> blockAt;   // each block's start in data
};

L32Stream MakeL32Stream(const test::TempFolder& folder, uint32_t rate, uint32_t channels, const char* mode,
                        uint32_t kbits)
{
    const std::string wav = folder.Path("l.wav"), mp3 = folder.Path("l.mp3"), raw = folder.Path("l.raw"),
                      blocks = folder.Path("l.bin");
    RunCommand("sox -D -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 '" + wav +
               "' synth 0.5 sine 300-4000 vol 0.5 : synth 0.2 whitenoise vol 0.25 2>&1");
    RunCommand("lame --quiet --nores -t -m " + std::string(mode) + " -b " + std::to_string(kbits) + " '" + wav +
               "' '" + mp3 + "' 2>&1");
    RunCommand("mpg123 -q --no-gapless -e f32 -s '" + mp3 + "' > '" + raw + "' 2>/dev/null");
    RunCommand("/usr/bin/python3 '" + test::DataFolder() + "/zolayer3_convert.py' '" + mp3 + "' '" + blocks +
               "' l32 2>&1");
    L32Stream stream{test::ReadFloats(raw), ReadWholeFile(blocks), {}};
    for (size_t at = 0; at + 2 <= stream.data.size(); at += (stream.data[at] << 8 | stream.data[at + 1]) & 0x0FFF)
        stream.blockAt.push_back(at);
    return stream;
}

// Decodes a decoder to its end; returns channel-interleaved floats.
std::vector<float> DecodeToEnd(test::CodecHarness& harness, DecoderInstance* decoder, uint32_t channels)
{
    std::vector<std::vector<float>> out;
    std::vector<float> all;
    for (int32_t n; (n = harness.Decode(decoder, 576, 576, out)) > 0;)
        for (int32_t s = 0; s < n; ++s)
            for (uint32_t ch = 0; ch < channels; ++ch)
                all.push_back(out[ch][s]);
    return all;
}

struct L32Case
{
    const char* name;
    const char* tag;
    uint32_t rate;
    uint32_t channels;
    const char* mode;
    uint32_t kbits;
};

class L32AgainstMpg123 : public ::testing::TestWithParam<L32Case>
{
};

// Blocks with 2-byte headers carry no start skip: sample i is mpg123's sample i.
TEST_P(L32AgainstMpg123, BlocksMatchFromTheFirstSample)
{
    const L32Case& c = GetParam();
    test::TempFolder folder;
    const L32Stream stream = MakeL32Stream(folder, c.rate, c.channels, c.mode, c.kbits);
    const int32_t samples = int32_t(stream.blockAt.size() * 576);
    ASSERT_EQ(stream.reference.size(), size_t(samples) * c.channels);
    test::CodecHarness harness;
    DecoderInstance* decoder =
        harness.Make(c.tag, c.channels, {{stream.data.data(), nullptr, 0, samples, 0, stream.data.size()}});
    ASSERT_NE(decoder, nullptr);
    const std::vector<float> ours = DecodeToEnd(harness, decoder, c.channels);
    ASSERT_EQ(ours.size(), stream.reference.size());
    EXPECT_GE(Snr(stream.reference, ours), 80.0); // the stream core's octave power law
}

INSTANTIATE_TEST_SUITE_P(Files, L32AgainstMpg123,
                         ::testing::Values(L32Case{"L32PJoint44100", "L32P", 44100, 2, "j", 128},
                                           L32Case{"L32SMono22050", "L32S", 22050, 1, "m", 32}),
                         [](const auto& info) { return std::string(info.param.name); });

// Extended headers: each mode's drop, zero fill and PCM samples, then blocks without a granule.
TEST(L32Codec, ModesPlaceThePcmSamplesAndShapeTheOutput)
{
    test::TempFolder folder;
    const L32Stream stream = MakeL32Stream(folder, 44100, 2, "s", 128);
    ASSERT_GE(stream.blockAt.size(), 8u);
    struct Rewrite
    {
        size_t block; // -1: a block without a granule appended at the end
        uint32_t mode, offset, pcm;
    };
    const Rewrite rewrites[] = {{2, 0, 100, 3}, {3, 1, 200, 2}, {4, 2, 50, 1}, {5, 3, 0, 0},
                                {size_t(-1), 0, 10, 4}, {size_t(-1), 2, 0, 3}, {size_t(-1), 3, 2, 1},
                                {size_t(-1), 1, 7, 2}};
    auto pcmValue = [](size_t serial) { return int16_t(-20000 + 1234 * int(serial)); };
    std::vector<uint8_t> data;
    std::vector<float> expected; // interleaved, by the block table of the format
    size_t serial = 0;
    auto append = [&](const uint8_t* record, uint32_t payload, const Rewrite* r, size_t granule) {
        std::vector<int16_t> pcm;
        const uint32_t pcmCount = r ? r->pcm : 0;
        for (uint32_t i = 0; i < 2 * pcmCount; ++i)
            pcm.push_back(pcmValue(serial++));
        const uint32_t size = (r ? 6 : 2) + payload + 4 * pcmCount;
        data.insert(data.end(), {uint8_t((r ? 0xC0 : 0x40) | size >> 8), uint8_t(size)});
        if (r) {
            const uint32_t word = payload | pcmCount << 10 | r->offset << 20 | r->mode << 30;
            data.insert(data.end(), {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)});
        }
        data.insert(data.end(), record, record + payload);
        for (int16_t v : pcm)
            data.insert(data.end(), {uint8_t(uint16_t(v) >> 8), uint8_t(v)});
        // The block's 576 frames before shaping: the granule (or silence), the PCM at offset.
        std::vector<float> frames(2 * 576, 0.0f);
        if (payload)
            std::copy_n(stream.reference.begin() + 2 * 576 * granule, 2 * 576, frames.begin());
        const uint32_t offset = r ? r->offset : 0;
        for (uint32_t i = 0; i < 2 * pcmCount; ++i)
            frames[2 * offset + i] = pcm[i] / 32768.0f;
        const uint32_t mode = r ? r->mode : 0;
        if (mode == 2)
            std::fill(frames.begin(), frames.begin() + 2 * offset, 0.0f);
        const uint32_t from = mode == 0 ? offset : 0;
        const uint32_t count = payload ? (mode == 0 ? 576 - offset : 576) : (mode == 3 ? 576 : pcmCount);
        expected.insert(expected.end(), frames.begin() + 2 * from, frames.begin() + 2 * (from + count));
    };
    for (size_t b = 0; b < stream.blockAt.size(); ++b) {
        const uint8_t* block = stream.data.data() + stream.blockAt[b];
        const uint32_t payload = ((block[0] << 8 | block[1]) & 0x0FFF) - 2;
        const Rewrite* r = nullptr;
        for (const Rewrite& w : rewrites)
            if (w.block == b)
                r = &w;
        append(block + 2, payload, r, b);
    }
    for (const Rewrite& w : rewrites)
        if (w.block == size_t(-1))
            append(nullptr, 0, &w, 0);

    test::CodecHarness harness;
    const int32_t samples = int32_t(expected.size() / 2);
    DecoderInstance* decoder = harness.Make("L32P", 2, {{data.data(), nullptr, 0, samples, 0, data.size()}});
    ASSERT_NE(decoder, nullptr);
    const std::vector<float> ours = DecodeToEnd(harness, decoder, 2);
    ASSERT_EQ(ours.size(), expected.size());
    EXPECT_GE(Snr(expected, ours), 80.0);
    // The PCM samples and the zero fill come out exactly: the tail is only blocks without a
    // granule (4 + 3 + 576 + 2 frames).
    const size_t tail = 2 * (4 + 3 + 576 + 2);
    for (size_t i = ours.size() - tail; i < ours.size(); ++i)
        ASSERT_EQ(ours[i], expected[i]) << i;
}

struct L32SeekCase
{
    const char* tag;
    int32_t startOffset;
    size_t landing; // the whole decode's sample the sought decode starts at
};

// Seeks through the L32 seek table (one entry per ten steps, the rest walked block by block):
// "L32P" lands on the sample asked for; "L32S" at stream start counts the 1,105-sample lead-in
// its streams' blocks drop, so from two steps on it lands 1,105 samples further.
TEST(L32Codec, AStartOffsetSeeksThroughTheSeekTable)
{
    test::TempFolder folder;
    const L32Stream stream = MakeL32Stream(folder, 44100, 2, "j", 128);
    std::vector<uint8_t> table;
    for (size_t first = 0; first < stream.blockAt.size(); first += 10) {
        const size_t end = first + 10 < stream.blockAt.size() ? stream.blockAt[first + 10] : stream.data.size();
        const size_t size = end - stream.blockAt[first];
        table.insert(table.end(), {uint8_t(size >> 8), uint8_t(size)});
    }
    const int32_t samples = int32_t(stream.blockAt.size() * 576);
    auto decodeFrom = [&](const char* tag, int32_t startOffset) {
        test::CodecHarness harness;
        DecoderInstance* decoder = harness.Make(
            tag, 2, {{stream.data.data(), table.data(), startOffset, samples, 0, stream.data.size()}});
        return DecodeToEnd(harness, decoder, 2);
    };
    const std::vector<float> whole = decodeFrom("L32P", 0);
    ASSERT_EQ(whole.size(), size_t(samples) * 2);
    // (1000 + 1105) / 576 = 3 steps, 3 x 576 - 1105 = 623 covered, 377 dropped: sample 2105.
    // 7000 / 576 = 12 steps (one table entry and two blocks walked), 88 dropped.
    const L32SeekCase cases[] = {{"L32P", 1000, 1000}, {"L32S", 1000, 2105}, {"L32P", 7000, 7000}};
    for (const L32SeekCase& c : cases) {
        const std::vector<float> sought = decodeFrom(c.tag, c.startOffset);
        ASSERT_GE(sought.size(), 2 * (size_t(samples) - c.landing) - 2 * 1105) << c.tag << c.startOffset;
        ASSERT_LE(sought.size() / 2 + c.landing, size_t(samples)) << c.tag << c.startOffset;
        // The histories start empty there; from about two granules on the samples are equal.
        for (size_t k = 2 * 1200; k < sought.size(); ++k)
            ASSERT_NEAR(sought[k], whole[2 * c.landing + k], 1e-5f) << c.tag << c.startOffset << " " << k;
    }
}

// lame --nores frames repacked as granule records, mpg123's decode of them and each record.
struct RecordStream
{
    std::vector<float> reference; // interleaved, full scale 1.0
    std::vector<uint8_t> data;
    std::vector<std::pair<size_t, size_t>> records; // start and bytes
};

RecordStream MakeRecords(const test::TempFolder& folder, uint32_t rate, uint32_t channels, const char* mode,
                         uint32_t kbits)
{
    const std::string wav = folder.Path("r.wav"), mp3 = folder.Path("r.mp3"), raw = folder.Path("r.raw"),
                      bin = folder.Path("r.bin");
    RunCommand("sox -D -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 '" + wav +
               "' synth 0.5 sine 300-4000 vol 0.5 : synth 0.2 whitenoise vol 0.25 2>&1");
    RunCommand("lame --quiet --nores -t -m " + std::string(mode) + " -b " + std::to_string(kbits) + " '" + wav +
               "' '" + mp3 + "' 2>&1");
    RunCommand("mpg123 -q --no-gapless -e f32 -s '" + mp3 + "' > '" + raw + "' 2>/dev/null");
    RunCommand("/usr/bin/python3 '" + test::DataFolder() + "/zolayer3_convert.py' '" + mp3 + "' '" + bin +
               "' records 2>&1");
    RecordStream stream{test::ReadFloats(raw), ReadWholeFile(bin), {}};
    for (size_t at = 0; at < stream.data.size();) {
        GranuleHeader header;
        if (ReadGranuleHeader(stream.data.data() + at, stream.data.size() - at, header) != GranuleError::None)
            break;
        stream.records.emplace_back(at, header.mBytes);
        at += header.mBytes;
    }
    return stream;
}

// "ZL30" blocks of two granule entries; a patch block (count, position, planar samples) after
// the entry of granule patchAt when patch is not empty.
std::vector<uint8_t> MakeZL30(const RecordStream& stream, size_t patchAt, const std::vector<uint8_t>& patch)
{
    std::vector<uint8_t> data;
    for (size_t g = 0; g < stream.records.size(); ++g) {
        if (g % 2 == 0)
            data.push_back(uint8_t(std::min<size_t>(2, stream.records.size() - g)));
        const bool patched = g == patchAt && !patch.empty();
        data.push_back(patched ? 1 : 0);
        const auto [at, bytes] = stream.records[g];
        data.insert(data.end(), stream.data.begin() + at, stream.data.begin() + at + bytes);
        if (patched)
            data.insert(data.end(), patch.begin(), patch.end());
    }
    return data;
}

struct ZL30Case
{
    const char* name;
    uint32_t rate;
    uint32_t channels;
    const char* mode;
    uint32_t kbits;
};

class ZL30AgainstMpg123 : public ::testing::TestWithParam<ZL30Case>
{
};

// Sample i is mpg123's sample 1105 + i; a patch of 3 frames at position 10 of granule 6 (whole
// past the lead-in) replaces output frames 576 x 6 - 1105 + 10 on.
TEST_P(ZL30AgainstMpg123, BlocksMatchAfterTheLeadInWithTheirPatch)
{
    const ZL30Case& c = GetParam();
    test::TempFolder folder;
    const RecordStream stream = MakeRecords(folder, c.rate, c.channels, c.mode, c.kbits);
    ASSERT_GE(stream.records.size(), 8u);
    ASSERT_EQ(stream.reference.size(), stream.records.size() * 576 * c.channels);
    std::vector<uint8_t> patch = {0, 0, 0, 3, 0xC0, 0, 0, 10}; // the top two position bits unused
    std::vector<float> expected(stream.reference.begin() + 1105 * c.channels, stream.reference.end());
    for (uint32_t ch = 0; ch < c.channels; ++ch)
        for (uint32_t k = 0; k < 3; ++k) {
            const int16_t v = int16_t(-30000 + 7000 * int(k) + 11000 * int(ch));
            patch.insert(patch.end(), {uint8_t(uint16_t(v) >> 8), uint8_t(v)});
            expected[(576 * 6 - 1105 + 10 + k) * c.channels + ch] = v / 32768.0f;
        }
    const std::vector<uint8_t> data = MakeZL30(stream, 6, patch);
    const int32_t samples = int32_t(stream.records.size() * 576 - 1105);

    test::CodecHarness harness;
    DecoderInstance* decoder = harness.Make("ZL30", c.channels, {{data.data(), nullptr, 0, samples, 0, data.size()}});
    ASSERT_NE(decoder, nullptr);
    std::vector<std::vector<float>> out;
    std::vector<float> ours;
    for (int32_t n; (n = harness.Decode(decoder, 1152, 1152, out)) > 0;) {
        ASSERT_LE(n, 1152);
        for (int32_t s = 0; s < n; ++s)
            for (uint32_t ch = 0; ch < c.channels; ++ch)
                ours.push_back(out[ch][s]);
    }
    ASSERT_EQ(ours.size(), expected.size());
    // The octave power law (80 dB, as above) under the 16-bit synthesis, whose input rounds to
    // integers and whose window sums run in 16-bit fixed point: about ten dB further. The same
    // blocks through float synthesis hold 80 dB.
    EXPECT_GE(Snr(expected, ours), 68.0);
    for (uint32_t ch = 0; ch < c.channels; ++ch)
        for (uint32_t k = 0; k < 3; ++k) {
            const size_t i = (576 * 6 - 1105 + 10 + k) * c.channels + ch;
            EXPECT_EQ(ours[i], expected[i]) << k;
        }
}

INSTANTIATE_TEST_SUITE_P(Files, ZL30AgainstMpg123,
                         ::testing::Values(ZL30Case{"Joint44100", 44100, 2, "j", 160},
                                           ZL30Case{"Mono24000", 24000, 1, "m", 48}),
                         [](const auto& info) { return std::string(info.param.name); });

// A decode that starts at a later chunk continuing the stream (a seek to the start of a later
// seek-table entry) has no lead-in to drop: its samples are the whole decode's from that
// chunk's first frame on, once the empty histories have settled (two granules).
TEST(ZL30Codec, AStartAtALaterEntryDropsNoLeadIn)
{
    test::TempFolder folder;
    const RecordStream stream = MakeRecords(folder, 44100, 2, "j", 160);
    ASSERT_GE(stream.records.size(), 16u);
    const std::vector<uint8_t> data = MakeZL30(stream, size_t(-1), {});
    // The first chunk holds four blocks (eight granules): its bytes are a count byte a block and
    // a flag byte and a record a granule.
    size_t split = 0;
    for (size_t g = 0; g < 8; ++g)
        split += (g % 2 == 0 ? 1 : 0) + 1 + stream.records[g].second;
    const int32_t firstFrames = 8 * 576 - 1105;
    const int32_t restFrames = int32_t(stream.records.size() - 8) * 576;
    auto decode = [&](std::vector<ChunkEntry> chunks) {
        test::CodecHarness harness;
        DecoderInstance* decoder = harness.Make("ZL30", 2, std::move(chunks));
        std::vector<std::vector<float>> out;
        std::vector<float> left;
        if (!decoder)
            return left;
        for (int32_t n; (n = harness.Decode(decoder, 1152, 1152, out)) > 0;)
            left.insert(left.end(), out[0].begin(), out[0].begin() + n);
        return left;
    };
    const std::vector<float> whole = decode({{data.data(), nullptr, 0, firstFrames, 0, split},
                                             {data.data() + split, nullptr, 0, restFrames, 1, data.size() - split}});
    const std::vector<float> later = decode({{data.data() + split, nullptr, 0, restFrames, 1, data.size() - split}});
    ASSERT_EQ(whole.size(), size_t(firstFrames + restFrames));
    ASSERT_EQ(later.size(), size_t(restFrames));
    for (size_t k = 2 * 576; k < later.size(); ++k)
        ASSERT_NEAR(later[k], whole[size_t(firstFrames) + k], 1e-4f) << k;
}

// Blocks the channel buffers cannot hold, and a patch past the data, are refused with the
// read position kept.
TEST(ZL30Codec, MalformedBlocksAreRefusedWithTheReadPositionKept)
{
    test::TempFolder folder;
    const RecordStream stream = MakeRecords(folder, 44100, 2, "j", 128);
    ASSERT_GE(stream.records.size(), 4u);
    const std::vector<uint8_t> valid = MakeZL30(stream, size_t(-1), {});
    std::vector<uint8_t> fourGranules = valid;
    fourGranules[0] = 4;
    std::vector<uint8_t> patchPast = MakeZL30(stream, 0, {0, 0, 0x7F, 0xFF, 0, 0, 0, 0});
    std::vector<uint8_t> negativeCount = MakeZL30(stream, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    for (const std::vector<uint8_t>* data : {&fourGranules, &patchPast, &negativeCount}) {
        test::CodecHarness harness;
        DecoderInstance* decoder = harness.Make("ZL30", 2, {{data->data(), nullptr, 0, 100000, 0, data->size()}});
        ASSERT_NE(decoder, nullptr);
        std::vector<std::vector<float>> out;
        EXPECT_EQ(harness.Decode(decoder, 1152, 1152, out), -1);
        EXPECT_EQ(decoder->State()->mpData, data->data());
    }
}

// Packets of lead byte and granule record, split in two at a record boundary (one stream), a
// patch of 2 frames at offset 566 after granule 4: frames 10 and 11 of that granule. Sample i
// is mpg123's sample 1105 + i at 16-bit scale. (MPEG-2.5 files are not held here yet: the
// 11025 and 12000 Hz rows end their short bands at 164 and 194 where mpg123 has 174 and 192,
// and 8000 Hz files do not yet decode as mpg123 decodes them.)
class PacketsAgainstMpg123 : public ::testing::TestWithParam<ZL30Case>
{
};

TEST_P(PacketsAgainstMpg123, MatchAfterTheLeadInWithTheirPatch)
{
    const ZL30Case& c = GetParam();
    test::TempFolder folder;
    const RecordStream stream = MakeRecords(folder, c.rate, c.channels, c.mode, c.kbits);
    ASSERT_GE(stream.records.size(), 8u);
    std::vector<float> expected(stream.reference.begin() + 1105 * c.channels, stream.reference.end());
    std::vector<uint8_t> data;
    size_t split = 0;
    for (size_t g = 0; g < stream.records.size(); ++g) {
        if (g == stream.records.size() / 2)
            split = data.size();
        data.push_back(0x00);
        const auto [at, bytes] = stream.records[g];
        data.insert(data.end(), stream.data.begin() + at, stream.data.begin() + at + bytes);
        if (g == 4) {
            data.insert(data.end(), {0xEE, 0x02, 0x36, 0x00, 0x02});
            for (uint32_t k = 0; k < 2; ++k)
                for (uint32_t ch = 0; ch < c.channels; ++ch) {
                    const int16_t v = int16_t(25000 - 9000 * int(k) - 13000 * int(ch));
                    data.insert(data.end(), {uint8_t(uint16_t(v) >> 8), uint8_t(v)});
                    expected[(576 * 4 - 1105 + 10 + k) * c.channels + ch] = v / 32768.0f;
                }
        }
    }
    ZoLayer3PacketDecoder decoder(c.channels);
    std::vector<float> left(700), right(700), ours;
    float* const out[2] = {left.data(), right.data()};
    for (const auto& [from, to] : {std::pair{size_t(0), split}, std::pair{split, data.size()}}) {
        ASSERT_EQ(decoder.SetPacket(data.data() + from, int32_t(to - from), -1), 0);
        for (uint32_t n; (n = decoder.Read(out, 700)) > 0;)
            for (uint32_t s = 0; s < n; ++s)
                for (uint32_t ch = 0; ch < c.channels; ++ch)
                    ours.push_back(out[ch][s] / 32768.0f);
    }
    ASSERT_EQ(ours.size(), expected.size());
    // The full power-law table under the 16-bit synthesis (see the "ZL30" case above).
    EXPECT_GE(Snr(expected, ours), 68.0);
    for (uint32_t k = 0; k < 2; ++k)
        for (uint32_t ch = 0; ch < c.channels; ++ch) {
            const size_t i = (576 * 4 - 1105 + 10 + k) * c.channels + ch;
            EXPECT_EQ(ours[i], expected[i]) << k;
        }
}

INSTANTIATE_TEST_SUITE_P(Files, PacketsAgainstMpg123,
                         ::testing::Values(ZL30Case{"Joint44100", 44100, 2, "j", 160},
                                           ZL30Case{"Mono24000", 24000, 1, "m", 48}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZoLayer3PacketDecoder, PacketsAreRefusedWhileOneIsPendingOrWhenShort)
{
    const uint8_t bytes[16] = {};
    ZoLayer3PacketDecoder decoder(2);
    EXPECT_EQ(decoder.SetPacket(bytes, 9, -1), -2);
    EXPECT_EQ(decoder.SetPacket(bytes, 10, -1), 0);
    EXPECT_EQ(decoder.SetPacket(bytes, 16, -1), -1);
    decoder.Reset();
    EXPECT_EQ(decoder.SetPacket(bytes, 16, -1), 0);
}

// A sample limit cuts the delivery; a patch reaching past its granule ends the packet.
TEST(ZoLayer3PacketDecoder, TheLimitAndABadPatchStopTheRead)
{
    test::TempFolder folder;
    const RecordStream stream = MakeRecords(folder, 8000, 1, "m", 16);
    ASSERT_GE(stream.records.size(), 6u);
    std::vector<uint8_t> data;
    for (size_t g = 0; g < 5; ++g) {
        data.push_back(0x00);
        const auto [at, bytes] = stream.records[g];
        data.insert(data.end(), stream.data.begin() + at, stream.data.begin() + at + bytes);
    }
    std::vector<float> buffer(4096);
    float* const out[2] = {buffer.data(), buffer.data()};
    ZoLayer3PacketDecoder limited(1);
    ASSERT_EQ(limited.SetPacket(data.data(), int32_t(data.size()), 300), 0);
    EXPECT_EQ(limited.Read(out, 4096), 300u);
    EXPECT_EQ(limited.Read(out, 4096), 0u);
    // Offset 3 with a count of 4 would write past sample 575 of granule 2.
    std::vector<uint8_t> badPatch(data.begin(), data.begin() + int64_t(stream.records[0].second + 1));
    for (size_t g = 1; g < 3; ++g) {
        badPatch.push_back(0x00);
        const auto [at, bytes] = stream.records[g];
        badPatch.insert(badPatch.end(), stream.data.begin() + at, stream.data.begin() + at + bytes);
    }
    badPatch.insert(badPatch.end(), {0xEE, 0, 3, 0, 4, 1, 2, 3, 4, 5, 6, 7, 8, 0x00});
    badPatch.insert(badPatch.end(), data.begin() + int64_t(stream.records[0].second + 1), data.end());
    ZoLayer3PacketDecoder decoder(1);
    ASSERT_EQ(decoder.SetPacket(badPatch.data(), int32_t(badPatch.size()), -1), 0);
    // Granules 0 and 1 (1,152 samples) are all lead-in but 47.
    EXPECT_EQ(decoder.Read(out, 4096), 47u);
}

// A packet continues the stream; Open starts it again, with a new lead-in of 1,105 samples.
TEST(ZoLayer3PacketDecoder, OpenStartsTheStreamAgain)
{
    test::TempFolder folder;
    const RecordStream stream = MakeRecords(folder, 8000, 1, "m", 16);
    ASSERT_GE(stream.records.size(), 5u);
    std::vector<uint8_t> data;
    for (size_t g = 0; g < 5; ++g) {
        data.push_back(0x00);
        const auto [at, bytes] = stream.records[g];
        data.insert(data.end(), stream.data.begin() + at, stream.data.begin() + at + bytes);
    }
    std::vector<float> buffer(4096);
    float* const out[2] = {buffer.data(), buffer.data()};
    ZoLayer3PacketDecoder decoder(1);
    const auto play = [&] {
        EXPECT_EQ(decoder.SetPacket(data.data(), int32_t(data.size()), -1), 0);
        return decoder.Read(out, 4096);
    };
    EXPECT_EQ(play(), 5u * 576 - 1105);
    EXPECT_EQ(play(), 5u * 576);
    EXPECT_EQ(decoder.Open(data.data() + 1), 0);
    EXPECT_EQ(play(), 5u * 576 - 1105);
    EXPECT_EQ(decoder.Open(nullptr), -1);
}

} // namespace
} // namespace tz::audio::codecs::layer3
