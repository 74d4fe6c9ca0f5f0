// How decoded granules become output in "ZL31" and L32 streams; expected values worked out by
// hand from the start skip of 1,105 samples, the patch positions and the L32 mode table.
#include "audio/middleware/codecs/ZoLayer3Shaping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tz::audio::codecs {
namespace {

// A decoded stereo granule whose samples are their index (channel 1: index + 1000).
struct Granule
{
    std::vector<float> left = std::vector<float>(576), right = std::vector<float>(576);
    float* channels[2] = {left.data(), right.data()};
    Granule()
    {
        for (int i = 0; i < 576; ++i) {
            left[i] = float(i);
            right[i] = float(i + 1000);
        }
    }
};

struct Output
{
    std::vector<float> left = std::vector<float>(576, -1.0f), right = std::vector<float>(576, -1.0f);
    float* channels[2] = {left.data(), right.data()};
};

TEST(ZL31Shaping, TheStartSkipSpansTwoGranules)
{
    StreamSkips skips{1105, 0};
    Granule first, second;
    Output out;
    EXPECT_EQ(ShapeZL31Granule(first.channels, 2, nullptr, skips, out.channels), 0);
    EXPECT_EQ(skips.mStartSkip, 529u);
    EXPECT_EQ(ShapeZL31Granule(second.channels, 2, nullptr, skips, out.channels), 47);
    EXPECT_EQ(skips.mStartSkip, 0u);
    EXPECT_EQ(out.left[0], 529.0f);
    EXPECT_EQ(out.right[46], 1575.0f);
    EXPECT_EQ(out.left[47], -1.0f);
}

TEST(ZL31Shaping, ASeekAfterTheStartSkipLeavesOneSample)
{
    // Seeking to 46 at stream start: one step skipped, start skip 529 and seek skip 46.
    StreamSkips skips{529, 46};
    Granule g;
    Output out;
    EXPECT_EQ(ShapeZL31Granule(g.channels, 2, nullptr, skips, out.channels), 1);
    EXPECT_EQ(out.left[0], 575.0f);
    EXPECT_EQ(skips.mSeekSkip, 0u);
}

TEST(ZL31Shaping, PatchesCountFromTheFirstSurvivingSample)
{
    // Count 2 at position 3, planar: channel 0 {-2, 300}, channel 1 {7, -32768}.
    const uint8_t samples[] = {0xFF, 0xFE, 0x01, 0x2C, 0x00, 0x07, 0x80, 0x00};
    const PcmPatch patch{2, 3, samples, 16};
    StreamSkips skips{529, 0};
    Granule g;
    Output out;
    ASSERT_EQ(ShapeZL31Granule(g.channels, 2, &patch, skips, out.channels), 47);
    EXPECT_EQ(out.left[2], 531.0f);
    EXPECT_EQ(out.left[3], -2.0f);
    EXPECT_EQ(out.left[4], 300.0f);
    EXPECT_EQ(out.right[3], 7.0f);
    EXPECT_EQ(out.right[4], -32768.0f);
    EXPECT_EQ(out.left[5], 534.0f);
}

TEST(ZL31Shaping, APatchPastTheGranuleIsAnError)
{
    const uint8_t samples[4] = {};
    const PcmPatch past{2, 575, samples, 12};
    StreamSkips skips{0, 0};
    Granule g;
    Output out;
    EXPECT_EQ(ShapeZL31Granule(g.channels, 1, &past, skips, out.channels), -1);
    EXPECT_EQ(out.left[0], -1.0f);
    const PcmPatch empty{0, 575, samples, 8};
    EXPECT_EQ(ShapeZL31Granule(g.channels, 1, &empty, skips, out.channels), 576);
}

TEST(L32Shaping, ModesPlaceThePcmSamplesAndCutTheOutput)
{
    // Offset 100, three stereo PCM frames {7, -7}, {8, -8}, {9, -9} after a 10-byte payload.
    struct Case
    {
        uint32_t mode;
        bool granule;
        int32_t count;
        float at0, at100, at103;
    };
    const Case cases[] = {
        {0, true, 476, 7.0f, 200.5f, 203.5f}, // the first 100 decoded samples dropped
        {1, true, 576, 0.5f, 7.0f, 103.5f},
        {2, true, 576, 0.0f, 7.0f, 103.5f},   // the first 100 zeroed
        {3, true, 576, 0.5f, 7.0f, 103.5f},
        {0, false, 3, 7.0f, -1.0f, -1.0f},
        {1, false, 3, 0.0f, -1.0f, -1.0f},
        {2, false, 3, 0.0f, -1.0f, -1.0f},    // the PCM count, not twice it
        {3, false, 576, 0.0f, 7.0f, 0.0f},
    };
    for (const Case& c : cases) {
        L32BlockHeader h{6, 6 + 10 + 12, 1, c.mode, 100, 3, c.granule ? 10u : 0u, c.granule};
        std::vector<uint8_t> block(6 + h.mPayloadSize, 0);
        for (int16_t v : {7, -7, 8, -8, 9, -9}) {
            block.push_back(uint8_t(uint16_t(v) >> 8));
            block.push_back(uint8_t(v));
        }
        Granule g;
        for (float& v : g.left)
            v += 0.5f; // no decoded sample is 0
        Output out;
        uint32_t seekSkip = 0;
        ASSERT_EQ(ShapeL32Block(h, block.data(), c.granule ? g.channels : nullptr, 2, seekSkip, out.channels), c.count)
            << c.mode << c.granule;
        EXPECT_EQ(out.left[0], c.at0) << c.mode << c.granule;
        EXPECT_EQ(out.left[100], c.at100) << c.mode << c.granule;
        EXPECT_EQ(out.left[103], c.at103) << c.mode << c.granule;
        if (c.mode == 0) {
            EXPECT_EQ(out.right[1], -8.0f);
        }
    }
}

TEST(L32Shaping, TheSeekSkipDropsFromTheFront)
{
    L32BlockHeader h{2, 12, 0, 0, 0, 0, 10, true};
    const std::vector<uint8_t> block(12, 0);
    Granule g;
    Output out;
    uint32_t seekSkip = 600;
    EXPECT_EQ(ShapeL32Block(h, block.data(), g.channels, 1, seekSkip, out.channels), 0);
    EXPECT_EQ(seekSkip, 24u);
    EXPECT_EQ(ShapeL32Block(h, block.data(), g.channels, 1, seekSkip, out.channels), 552);
    EXPECT_EQ(seekSkip, 0u);
    EXPECT_EQ(out.left[0], 24.0f);
}

} // namespace
} // namespace tz::audio::codecs
