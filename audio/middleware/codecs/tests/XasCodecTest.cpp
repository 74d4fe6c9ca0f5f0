// The 4-bit ADPCM codecs against hand-worked blocks and against a Python model of the block
// formats (data/xas_model.py), bit for bit on random valid blocks.
#include "CodecTestSupport.h"

#include "compat/dsound/tests/support/ReferenceTools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tz::audio::codecs {
namespace {

using test::CodecHarness;

// Each code byte holds two signed 4-bit codes, the high nibble being the earlier frame. Index and
// shift sit in the low nibbles of the header bytes; with both 0, no earlier output enters a frame
// after the first two.
TEST(Xas0Codec, IndexZeroAndShiftZeroGiveTheNibblesTimesAnEighth)
{
    // One channel: frame 0 = 0x1230 / 32768, frame 1 = -0x10 / 32768 (b1 0xFF, top nibble 0xF).
    std::vector<uint8_t> block = {0x30, 0x12, 0xF0, 0xFF};
    // A channel's block is 4 header bytes plus 15 code bytes, so 2 + 30 = 32 frames. For r = 3 the
    // byte is 0x3B, which decodes to 3 / 8 and -5 / 8.
    for (int r = 0; r < 15; ++r)
        block.push_back(uint8_t(((r & 7) << 4) | (8 + (r & 7)))); // codes r&7 and -8 + (r&7)
    CodecHarness harness;
    DecoderInstance* decoder = harness.Make("Xas0", 1, {{block.data(), nullptr, 0, 32, 0}});
    std::vector<std::vector<float>> out;
    ASSERT_EQ(harness.Decode(decoder, 32, 32, out), 32);
    EXPECT_EQ(out[0][0], 0x1230 / 32768.0f);
    EXPECT_EQ(out[0][1], -16 / 32768.0f);
    for (int r = 0; r < 15; ++r) {
        EXPECT_EQ(out[0][2 + 2 * r], (r & 7) / 8.0f) << r;
        EXPECT_EQ(out[0][3 + 2 * r], (-8 + (r & 7)) / 8.0f) << r;
    }
    EXPECT_EQ(harness.Decode(decoder, 32, 32, out), 0);
}

// A bad header is not a decode error: the call still returns 32 frames, and even the two header
// samples (0x7700 before scaling here) come out as 0.
TEST(Xas0Codec, IndexesAndShiftsOutsideTheTablesGiveASilentChannel)
{
    // Two channels: channel 0 has index 4, channel 1 shift 13; a third block is valid.
    std::vector<uint8_t> block(38, 0x77);
    // All channel headers come before any codes, 4 bytes each, so channel 1's index is in byte 4
    // and its shift in byte 6. Each channel has one bad field and one good one: shift 1 for
    // channel 0, index 0 for channel 1.
    block[0] = 0x04;
    block[2] = 0x01;
    block[4] = 0x00;
    block[6] = 0x0D;
    CodecHarness harness;
    DecoderInstance* decoder = harness.Make("Xas0", 2, {{block.data(), nullptr, 0, 32, 0}});
    std::vector<std::vector<float>> out;
    ASSERT_EQ(harness.Decode(decoder, 32, 32, out), 32);
    EXPECT_EQ(out[0], std::vector<float>(32, 0.0f));
    EXPECT_EQ(out[1], std::vector<float>(32, 0.0f));
}

// A one-channel "Xas1" block: every sub-block with predictor index, shift and codes given.
std::vector<uint8_t> Xas1Block(uint8_t index, uint8_t shift, uint8_t codeByte, int16_t first, int16_t second)
{
    std::vector<uint8_t> block(76, codeByte);
    for (int k = 0; k < 4; ++k) {
        // The low nibble belongs to the index or the shift, so a header sample keeps only its top
        // 12 bits. Callers pass multiples of 16 to get their value back exactly.
        block[4 * k] = uint8_t((first & 0xF0) | index);
        block[4 * k + 1] = uint8_t(uint16_t(first) >> 8);
        block[4 * k + 2] = uint8_t((second & 0xF0) | shift);
        block[4 * k + 3] = uint8_t(uint16_t(second) >> 8);
    }
    return block;
}

TEST(Xas1Codec, ZeroCodesGiveTheHeaderSamplesThenZeros)
{
    // With codes 0 the shift of 5 has nothing to scale, and predictor 0 carries nothing over from
    // the header samples, hence zeros from the third sample of each 32-sample sub-block.
    const std::vector<uint8_t> block = Xas1Block(0, 5, 0x00, 0x4560, -0x2000);
    CodecHarness harness;
    DecoderInstance* decoder = harness.Make("Xas1", 1, {{block.data(), nullptr, 0, 128, 0}});
    std::vector<std::vector<float>> out;
    ASSERT_EQ(harness.Decode(decoder, 128, 128, out), 128);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out[0][32 * k], 0x4560 / 32768.0f);
        EXPECT_EQ(out[0][32 * k + 1], -0.25f);
        for (int n = 2; n < 32; ++n)
            EXPECT_EQ(out[0][32 * k + n], 0.0f);
    }
}

// Sample 200 lies 200 - 128 = 72 samples into block 1, so block 0 is passed over and the first
// call yields 128 - 72 = 56 samples instead of topping itself up from block 2.
TEST(Xas1Codec, AChunkStartingAtSample200SkipsABlockAndDrops72)
{
    // Stereo: three blocks per channel; block b of channel c has first header sample
    // (16 b + 4 c + 1) x 16, code 0, predictor 0, so each sub-block starts with a known value.
    std::vector<uint8_t> data;
    for (int b = 0; b < 3; ++b)
        for (int c = 0; c < 2; ++c) {
            const std::vector<uint8_t> block = Xas1Block(0, 0, 0x00, int16_t((16 * b + 4 * c + 1) * 16), 0);
            data.insert(data.end(), block.begin(), block.end());
        }
    CodecHarness harness;
    DecoderInstance* decoder = harness.Make("Xas1", 2, {{data.data(), nullptr, 200, 384, 0}});
    std::vector<std::vector<float>> out;
    ASSERT_EQ(harness.Decode(decoder, 128, 128, out), 56);
    // Sample 200 is sample 72 of block 1: sub-block 2, offset 8 (zero); sample 96 is sub-block 3's first.
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(out[c][0], 0.0f);
        EXPECT_EQ(out[c][24], (16 + 4 * c + 1) * 16 / 32768.0f) << c;
    }
    ASSERT_EQ(harness.Decode(decoder, 128, 128, out), 128);
    EXPECT_EQ(out[1][0], (32 + 4 + 1) * 16 / 32768.0f);
    EXPECT_EQ(harness.Decode(decoder, 128, 128, out), 0);
}

TEST(Xas1Codec, APredictorIndexOutsideTheTableGivesASilentBlock)
{
    std::vector<uint8_t> block = Xas1Block(1, 0, 0x35, 0x1000, 0x1000);
    // Byte 8 is in the header of sub-block 2 alone, yet all 128 samples are expected to be 0,
    // including those of the three sub-blocks with a valid index.
    block[8] = uint8_t((block[8] & 0xF0) | 9);
    CodecHarness harness;
    DecoderInstance* decoder = harness.Make("Xas1", 1, {{block.data(), nullptr, 0, 128, 0}});
    std::vector<std::vector<float>> out;
    ASSERT_EQ(harness.Decode(decoder, 128, 128, out), 128);
    EXPECT_EQ(out[0], std::vector<float>(128, 0.0f));
}

struct ModelCase
{
    const char* kind;
    const char* tag;
    uint32_t channels;
    uint32_t framesPerBlock;
};

class XasAgainstModel : public ::testing::TestWithParam<ModelCase>
{
};

TEST_P(XasAgainstModel, TenThousandRandomBlocksMatchBitForBit)
{
    const ModelCase& c = GetParam();
    const uint32_t blocks = 10000 / c.channels;
    test::TempFolder folder;
    ASSERT_FALSE(test::DataFolder().empty());
    const std::string model = test::DataFolder() + "/xas_model.py";
    // stderr is merged into the compared text, so a Python warning or traceback fails the test
    // here and shows up in the message.
    ASSERT_EQ(compat::dsound::test::RunCommand("python3 '" + model + "' " + c.kind + " '" + folder.Path("") + "' 11 " +
                                               std::to_string(blocks) + " " + std::to_string(c.channels) + " 2>&1"),
              "made " + std::to_string(blocks) + "\n");
    const std::vector<uint8_t> data = compat::dsound::test::ReadWholeFile(folder.Path("in.bin"));
    const std::vector<float> expected = test::ReadFloats(folder.Path("out.bin"));
    ASSERT_EQ(expected.size(), size_t(blocks) * c.channels * c.framesPerBlock);

    CodecHarness harness;
    DecoderInstance* decoder =
        harness.Make(c.tag, c.channels, {{data.data(), nullptr, 0, int32_t(blocks * c.framesPerBlock), 0}});
    std::vector<std::vector<float>> out;
    size_t at = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
        ASSERT_EQ(harness.Decode(decoder, c.framesPerBlock, c.framesPerBlock, out), int32_t(c.framesPerBlock));
        // The model's output is ordered by block, then channel, then frame, so at moves on by one
        // block of one channel. Comparing bytes also tells -0.0 from 0.0, which a float comparison
        // would not.
        for (uint32_t ch = 0; ch < c.channels; ++ch, at += c.framesPerBlock)
            ASSERT_EQ(std::memcmp(out[ch].data(), &expected[at], c.framesPerBlock * sizeof(float)), 0)
                << "block " << b << " channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, XasAgainstModel,
                         ::testing::Values(ModelCase{"xas0", "Xas0", 3, 32}, ModelCase{"xas1", "Xas1", 2, 128}),
                         [](const auto& info) { return std::string(info.param.tag); });

} // namespace
} // namespace tz::audio::codecs
