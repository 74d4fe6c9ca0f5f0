// The PCM codecs against hand-worked values and against sox, which converts the same raw
// bytes to 32-bit floats. Expected differences: none for the 8-bit and 24-bit formats; sox
// divides 16-bit values by 32768 where "P6L0" multiplies by 32769 / 2^30, at most 3.1e-5 apart.
#include "CodecTestSupport.h"

#include "compat/dsound/tests/support/ReferenceTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace tz::audio::codecs {
namespace {

using test::CodecHarness;

// command -v exits with 0 when the shell finds the program. Where sox is missing, the comparison
// is skipped rather than failed.
bool HaveSox() { return std::system("command -v sox > /dev/null 2>&1") == 0; }

// A chunk is given here as its data, a null pointer, the start frame, the frame count and 0.
// Decode returns the number of frames delivered and fills out as out[channel][frame].
TEST(PcmCodecs, HandWorkedFirstFrames)
{
    CodecHarness harness;
    std::vector<std::vector<float>> out;

    // Unsigned bytes are centred on 128: (0 - 128) / 128 = -1 and (255 - 128) / 128 = 0.9921875.
    // With two channels the two bytes are one frame.
    const uint8_t u8[] = {0x00, 0xFF};
    DecoderInstance* p8u = harness.Make("P8U0", 2, {{u8, nullptr, 0, 1, 0}});
    ASSERT_EQ(harness.Decode(p8u, 1, 1, out), 1);
    EXPECT_EQ(out[0][0], -1.0f);
    EXPECT_EQ(out[1][0], 0.9921875f);

    const uint8_t s8[] = {0x80, 0x7F};
    DecoderInstance* p8s = harness.Make("P8S0", 1, {{s8, nullptr, 0, 2, 0}});
    ASSERT_EQ(harness.Decode(p8s, 2, 2, out), 2);
    EXPECT_EQ(out[0], (std::vector<float>{-1.0f, 0.9921875f}));

    // Little-endian 0x8000 and 0x7FFF. -32768 * 32769 / 2^30 is -1.0000305, slightly beyond -1,
    // while 32767 * 32769 is 2^30 - 1 and stays just under 1.
    const uint8_t s16[] = {0x00, 0x80, 0xFF, 0x7F};
    DecoderInstance* p6l = harness.Make("P6L0", 1, {{s16, nullptr, 0, 2, 0}});
    ASSERT_EQ(harness.Decode(p6l, 2, 2, out), 2);
    EXPECT_NEAR(out[0][0], -1.0000305, 1e-7);
    EXPECT_NEAR(out[0][1], 0.999999999, 1e-7);

    // The same six bytes are read in both orders. Big-endian they are -8388608 and 64;
    // little-endian they are 128 and 4194304, which is half of 2^23. A swapped byte order
    // therefore cannot pass.
    const uint8_t s24[] = {0x80, 0x00, 0x00, 0x00, 0x00, 0x40};
    DecoderInstance* p2b = harness.Make("P2B0", 1, {{s24, nullptr, 0, 2, 0}});
    ASSERT_EQ(harness.Decode(p2b, 2, 2, out), 2);
    EXPECT_EQ(out[0], (std::vector<float>{-1.0f, 1.0f / 8388608.0f * 64.0f}));
    DecoderInstance* p2l = harness.Make("P2L0", 1, {{s24, nullptr, 0, 2, 0}});
    ASSERT_EQ(harness.Decode(p2l, 2, 2, out), 2);
    EXPECT_EQ(out[0], (std::vector<float>{128.0f / 8388608.0f, 0.5f}));
}

TEST(PcmCodecs, P6B0SkipsTheChunksStartFrames)
{
    // A sample is ten times its frame plus its channel, so a wrong value tells where it came from:
    // 1011 is frame 101, channel 1. The high byte goes first.
    std::vector<uint8_t> data;
    for (int k = 0; k < 200; ++k)
        for (int c = 0; c < 2; ++c) {
            const int16_t v = int16_t(k * 10 + c);
            data.push_back(uint8_t(uint16_t(v) >> 8));
            data.push_back(uint8_t(v));
        }
    CodecHarness harness;
    // The count of 200 includes the 100 frames skipped: 100 skipped, 3 read and 97 left.
    DecoderInstance* decoder = harness.Make("P6B0", 2, {{data.data(), nullptr, 100, 200, 0}});
    std::vector<std::vector<float>> out;
    ASSERT_EQ(harness.Decode(decoder, 3, 3, out), 3);
    EXPECT_EQ(out[0], (std::vector<float>{1000 / 32768.0f, 1010 / 32768.0f, 1020 / 32768.0f}));
    EXPECT_EQ(out[1], (std::vector<float>{1001 / 32768.0f, 1011 / 32768.0f, 1021 / 32768.0f}));
    // 97 frames are left in the chunk: a larger request stops at its end.
    EXPECT_EQ(harness.Decode(decoder, 500, 500, out), 97);
    // Frame 199 is the chunk's last. After it the decoder delivers 0 frames and does not start
    // over.
    EXPECT_EQ(out[0].back(), 1990 / 32768.0f);
    EXPECT_EQ(harness.Decode(decoder, 1, 1, out), 0);
}

TEST(PcmCodecs, OtherFormatsStartAtTheFirstFrameAndStopAtTheChunkEnd)
{
    const uint8_t bytes[] = {0x00, 0x40, 0x80, 0xC0};
    CodecHarness harness;
    // The start frame is 2, yet the first sample out is byte 0, unlike P6B0 above. Of the 8 frames
    // asked for, the chunk's 4 arrive.
    DecoderInstance* decoder = harness.Make("P8U0", 1, {{bytes, nullptr, 2, 4, 0}});
    std::vector<std::vector<float>> out;
    ASSERT_EQ(harness.Decode(decoder, 8, 8, out), 4);
    EXPECT_EQ(out[0], (std::vector<float>{-1.0f, -0.5f, 0.0f, 0.5f}));
}

// soxFormat goes into the sox command as it stands and describes the input. A tolerance of 0
// selects exact comparison.
struct SoxCase
{
    const char* tag;
    const char* soxFormat;
    uint32_t bytesPerSample;
    double tolerance;
};

class PcmAgainstSox : public ::testing::TestWithParam<SoxCase>
{
};

TEST_P(PcmAgainstSox, DecodesAsSoxDoes)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    const SoxCase& c = GetParam();
    // Every byte value for the 8-bit formats; extremes and random words for the wider ones.
    std::vector<uint8_t> bytes;
    const uint32_t channels = 2;
    if (c.bytesPerSample == 1) {
        for (int v = 0; v < 256; ++v)
            bytes.push_back(uint8_t(v));
    } else {
        std::mt19937 random(7);
        for (int k = 0; k < 4000; ++k)
            bytes.push_back(uint8_t(random()));
        const uint8_t extremes[] = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x80, 0x00, 0x00, 0x7F, 0xFF, 0xFF};
        bytes.insert(bytes.end(), std::begin(extremes), std::end(extremes));
    }
    const uint32_t frameBytes = c.bytesPerSample * channels;
    // Leaves whole frames only: the 4012 bytes make 1003 stereo frames of 16 bits, but 668 of 24
    // bits with four bytes dropped.
    bytes.resize(bytes.size() / frameBytes * frameBytes);
    const uint32_t frames = uint32_t(bytes.size() / frameBytes);

    test::TempFolder folder;
    test::WriteFile(folder.Path("in.raw"), bytes);
    // -D turns off dither, whose noise would spoil the exact comparisons. Raw input has no header,
    // so its format must be spelled out; the output keeps the input's rate, so nothing is
    // resampled. A failed run shows up in the size check below.
    compat::dsound::test::RunCommand(std::string("sox -D -t raw -r 8000 -c 2 ") + c.soxFormat + " '" +
                                     folder.Path("in.raw") + "' -t raw -e floating-point -b 32 -L '" +
                                     folder.Path("out.raw") + "' 2>&1");
    const std::vector<float> reference = test::ReadFloats(folder.Path("out.raw"));
    ASSERT_EQ(reference.size(), size_t(frames) * channels);

    CodecHarness harness;
    DecoderInstance* decoder = harness.Make(c.tag, channels,
                                            {{bytes.data(), nullptr, 0, int32_t(frames), 0}});
    ASSERT_NE(decoder, nullptr);
    std::vector<std::vector<float>> out;
    ASSERT_EQ(harness.Decode(decoder, frames, frames, out), int32_t(frames));
    // sox writes the channels interleaved, while the harness gives one vector per channel.
    for (uint32_t k = 0; k < frames; ++k)
        for (uint32_t ch = 0; ch < channels; ++ch) {
            if (c.tolerance == 0.0)
                ASSERT_EQ(out[ch][k], reference[k * channels + ch]) << "frame " << k << " channel " << ch;
            else
                ASSERT_NEAR(out[ch][k], reference[k * channels + ch], c.tolerance) << "frame " << k;
        }
}

// Only P6L0 needs a margin: its scale differs from sox's by 1 / 2^30 per step, so 32768 steps
// differ by 3.05e-5, within 4e-5.
INSTANTIATE_TEST_SUITE_P(Formats, PcmAgainstSox,
                         ::testing::Values(SoxCase{"P8U0", "-e unsigned-integer -b 8", 1, 0.0},
                                           SoxCase{"P8S0", "-e signed-integer -b 8", 1, 0.0},
                                           SoxCase{"P2L0", "-e signed-integer -b 24 -L", 3, 0.0},
                                           SoxCase{"P2B0", "-e signed-integer -b 24 -B", 3, 0.0},
                                           SoxCase{"P6L0", "-e signed-integer -b 16 -L", 2, 4e-5},
                                           SoxCase{"P6B0", "-e signed-integer -b 16 -B", 2, 0.0}),
                         [](const auto& info) { return std::string(info.param.tag); });

} // namespace
} // namespace tz::audio::codecs
