// The 4-bit ADPCM decoder: blocks worked out by hand, and random blocks of every filter and
// shift decoded as the float32 model in support/adpcm_model.py decodes them (bit for bit in
// the SSE form, to float rounding in the plain form).
#include "audio/middleware/sfx4/AdpcmDecoder.h"

#include "support/ModelFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

namespace test = audio::test;

constexpr AdpcmKernel kKernels[] = {AdpcmKernel::Plain, AdpcmKernel::Sse};

// A coded block from its header byte and 28 codes (-8..7).
std::vector<uint8_t> Block(uint8_t head, const std::vector<int>& codes)
{
    std::vector<uint8_t> b(15, 0);
    b[0] = head;
    for (size_t i = 0; i < codes.size(); ++i)
        b[1 + i / 2] |= uint8_t((codes[i] & 15) << (i % 2 ? 0 : 4));
    return b;
}

std::vector<float> DecodeAll(const std::vector<uint8_t>& bytes, uint32_t frames, AdpcmKernel kernel,
                             float h1 = 0, float h2 = 0)
{
    AdpcmDecoder decoder(kernel);
    decoder.SetHistory(h1, h2);
    std::vector<float> out(frames);
    EXPECT_EQ(decoder.Feed(bytes.data(), bytes.size(), frames), 0);
    float* at = out.data();
    EXPECT_EQ(decoder.Read(at, int32_t(frames)), int32_t(frames));
    return out;
}

TEST(AdpcmDecoder, HandWorkedBlocks)
{
    std::vector<int> ramp;
    for (int c = -8; c < 8; ++c)
        ramp.push_back(c);
    ramp.resize(28, 0);
    for (AdpcmKernel kernel : kKernels) {
        // Filter 0, shift 12: the codes themselves.
        std::vector<float> out = DecodeAll(Block(0x0C, ramp), 28, kernel);
        for (int i = 0; i < 28; ++i)
            EXPECT_EQ(out[i], float(ramp[i])) << i;
        // Filter 1, shift 8: 16, then 0.9375 of each sample before.
        out = DecodeAll(Block(0x18, {1}), 4, kernel);
        EXPECT_EQ(out, (std::vector<float>{16.0f, 15.0f, 14.0625f, 13.18359375f}));
        // Filter 3 from history (100, 50): 1.53125 x 100 - 0.859375 x 50, code -1 at shift 0
        // adds -4096.
        out = DecodeAll(Block(0x30, {-1}), 2, kernel, 100, 50);
        EXPECT_EQ(out[0], 153.125f - 4096.0f - 42.96875f);
        EXPECT_EQ(out[1], 1.53125f * out[0] - 0.859375f * 100.0f);
        // Shifts 13 to 15 carry no code value.
        for (uint8_t shift : {13, 14, 15})
            EXPECT_EQ(DecodeAll(Block(shift, {7, -8, 3}), 3, kernel), (std::vector<float>{0, 0, 0}));
    }
}

TEST(AdpcmDecoder, RawBlocksCopyTheirSamplesAndSetTheHistory)
{
    std::vector<uint8_t> bytes = {0xEE, 0x01, 0x00, 0xFF, 0x00};
    for (int i = 0; i < 28; ++i) {
        const int16_t v = int16_t(i * 1000 - 14000);
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
        bytes.push_back(uint8_t(v));
    }
    const std::vector<uint8_t> next = Block(0x10, {}); // filter 1, no codes: 0.9375 h1
    bytes.insert(bytes.end(), next.begin(), next.end());
    for (AdpcmKernel kernel : kKernels) {
        const std::vector<float> out = DecodeAll(bytes, 30, kernel);
        EXPECT_EQ(out[0], -14000.0f);
        EXPECT_EQ(out[27], 13000.0f);
        EXPECT_EQ(out[28], 0.9375f * 256.0f); // from the header's h1, not the last sample
        EXPECT_EQ(out[29], 0.9375f * 0.9375f * 256.0f);
    }
}

TEST(AdpcmDecoder, FilterAboveThreeIsSilenceAndKeepsTheHistory)
{
    std::vector<uint8_t> bytes = Block(0x4C, {7, 7, 7});
    const std::vector<uint8_t> next = Block(0x10, {});
    bytes.insert(bytes.end(), next.begin(), next.end());
    for (AdpcmKernel kernel : kKernels) {
        const std::vector<float> out = DecodeAll(bytes, 29, kernel, 64, 0);
        EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 28), std::vector<float>(28, 0.0f));
        EXPECT_EQ(out[28], 60.0f);
    }
}

TEST(AdpcmDecoder, ReadsSplitAnywhereAndFeedsAreGuarded)
{
    test::ModelFolder folder;
    ASSERT_EQ(test::RunModel("adpcm_model.py", "gen 3 '" + folder.Path("") + "' 12"), "made\n");
    const std::vector<uint8_t> blocks = compat::dsound::test::ReadWholeFile(folder.Path("blocks.bin"));
    const std::vector<float> expected = test::ReadFloats(folder.Path("out.bin"));
    AdpcmDecoder decoder(AdpcmKernel::Sse);
    EXPECT_EQ(decoder.Feed(nullptr, 0, 10), -1);
    ASSERT_EQ(decoder.Feed(blocks.data(), blocks.size(), 300), 0);
    EXPECT_EQ(decoder.Feed(blocks.data(), blocks.size(), 300), -1);
    std::vector<float> out(400, -1.0f);
    float* at = out.data();
    for (int32_t chunk : {5, 23, 1, 60, 28, 27, 200})
        decoder.Read(at, chunk);
    EXPECT_EQ(at, out.data() + 300);
    EXPECT_EQ(decoder.Read(at, 10), 0);
    EXPECT_EQ(std::memcmp(out.data(), expected.data(), 300 * sizeof(float)), 0);
    // The feed ended inside a block: its rest is dropped, the next feed starts afresh.
    ASSERT_EQ(decoder.Feed(blocks.data(), blocks.size(), 2), 0);
    at = out.data();
    decoder.Read(at, 2);
    EXPECT_EQ(decoder.FramesLeft(), 0u);
}

TEST(AdpcmDecoder, RandomBlocksDecodeAsTheModelDecodes)
{
    test::ModelFolder folder;
    for (int seed : {1, 2, 3}) {
        ASSERT_EQ(test::RunModel("adpcm_model.py", "gen " + std::to_string(seed) + " '" + folder.Path("") + "' 90"),
                  "made\n");
        const std::vector<uint8_t> blocks = compat::dsound::test::ReadWholeFile(folder.Path("blocks.bin"));
        const std::vector<float> expected = test::ReadFloats(folder.Path("out.bin"));
        const std::vector<float> sse = DecodeAll(blocks, uint32_t(expected.size()), AdpcmKernel::Sse);
        EXPECT_EQ(std::memcmp(sse.data(), expected.data(), sse.size() * sizeof(float)), 0) << seed;
        // Rounding differences feed back through the predictor: they are bounded by the
        // signal's peak, not by each sample.
        float peak = 0.0f;
        for (float v : expected)
            peak = std::max(peak, std::fabs(v));
        const std::vector<float> plain = DecodeAll(blocks, uint32_t(expected.size()), AdpcmKernel::Plain);
        for (size_t i = 0; i < plain.size(); ++i)
            ASSERT_NEAR(plain[i], expected[i], peak * 2e-6f) << seed << " at " << i;
    }
}

} // namespace
} // namespace tz::audio::sfx4
