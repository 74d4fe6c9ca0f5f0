/*
 * Runs the subpixel filter on tiny coverage rows and compares the results with values worked by
 * hand. SubpixelFilter_Line spreads one row of samples into a work row of three channel entries
 * per output pixel, changing the samples as it goes. SubpixelFilter_Apply does this for a whole
 * image, turns each channel triple into one byte through a colour cube, and updates the image's
 * size and metrics. The first tests check the line filter alone; the later ones check Apply, using
 * cubes chosen so that the output bytes show what was looked up.
 */
#include "text/engine/FontMemory.h"
#include "text/engine/SubpixelFilter.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// The samples come by value because the filter writes to them. The work row holds (n + 6) / 3
// whole pixels, so 12 samples give 18 entries, and it starts as 0xEE so that an entry left
// unwritten shows up in an exact comparison.
std::vector<uint8_t> Line(std::vector<uint8_t> samples, int32_t phaseB = 2)
{
    std::vector<uint8_t> work(3 * ((samples.size() + 6) / 3), 0xEE);
    SubpixelFilter_Line(samples.data(), int32_t(samples.size()), 1, phaseB, work.data());
    return work;
}

// A cube whose entries tell the first index from the third: 2 x first + third.
std::vector<uint8_t> OrderCube()
{
    std::vector<uint8_t> cube(kColourCubeSize);
    // The entry is 20 x first + third. As the third index stays below 20, both can be read back
    // from the byte, and the largest value, 20 x 12 + 12 = 252, still fits. The second index has
    // no effect.
    for (int a = 0; a < 13; ++a)
        for (int b = 0; b < 13; ++b)
            for (int c = 0; c < 13; ++c)
                cube[size_t(169 * a + 13 * b + c)] = uint8_t(20 * a + c);
    return cube;
}

class SubpixelFilterTest : public EngineTest
{
};

} // namespace

TEST(SubpixelFilter, FullRunGivesEqualInnerChannels)
{
    const std::vector<uint8_t> work = Line(std::vector<uint8_t>(30, 126));
    ASSERT_EQ(work.size(), 36u);
    // Inner output pixels (clear of the run's two ends): all three channels the same.
    for (size_t k = 2; k + 2 < work.size() / 3; ++k) {
        EXPECT_EQ(work[3 * k], work[3 * k + 1]) << k;
        EXPECT_EQ(work[3 * k + 1], work[3 * k + 2]) << k;
        // Full coverage of 126 lands on 12, the highest of the 13 cube levels.
        EXPECT_EQ(work[3 * k], 12) << k;
    }
}

TEST(SubpixelFilter, SmallCommonGreyIsLeftInPlace)
{
    // A triple of 10s: no common grey. The spreading alone: sums 10, 20 (q 0 and 1), ...
    std::vector<uint8_t> ten = {0, 10, 10, 10, 0, 0};
    // (10 x 390 + 12) >> 12 = 3,912 >> 12 = 0, so nothing is taken out and the samples stay as
    // they were. The work row is a temporary because its values are not looked at here.
    SubpixelFilter_Line(ten.data(), 6, 1, 2, std::vector<uint8_t>(12).data());
    EXPECT_EQ(ten, (std::vector<uint8_t>{0, 10, 10, 10, 0, 0}));
    // 11s: g = (11 x 390 + 12) >> 12 = 1, taken 10 from each, and 1 put two entries right.
    std::vector<uint8_t> eleven = {0, 11, 11, 11, 0, 0};
    std::vector<uint8_t> work(12);
    SubpixelFilter_Line(eleven.data(), 6, 1, 2, work.data());
    EXPECT_EQ(eleven, (std::vector<uint8_t>{0, 1, 1, 1, 0, 0}));
    // A lower bound, because the 1s left in the samples may spread into the same entry.
    EXPECT_GE(work[3], 1);
}

TEST(SubpixelFilter, LoneSampleSpreadsOverFiveEntries)
{
    // Sample 5 is at phase 1 (2, 0, 1, 2, 0, 1): table A, quantum (126 + 17) >> 5 = 4.
    std::vector<uint8_t> samples(12, 0);
    samples[5] = 126;
    const std::vector<uint8_t> work = Line(samples);
    // The spread 1 3 4 3 1 adds up to 12, the full level, so a lone sample keeps its total weight.
    // It begins at the sample's own index and reaches four entries to the right.
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 1, 3, 4, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0}; // 3 x 6 entries
    EXPECT_EQ(work, expected);
    // At phase 2 (sample 3) the second table: 3 3 4 1 1 from the sample on.
    std::vector<uint8_t> atThree(12, 0);
    atThree[3] = 126;
    // This table is lopsided but also adds up to 12.
    EXPECT_EQ(Line(atThree), (std::vector<uint8_t>{0, 0, 0, 3, 3, 4, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SubpixelFilterTest, ChannelOrders)
{
    const std::vector<uint8_t> cube = OrderCube();
    const struct { uint16_t flags; bool reversed; } cases[] = {
        {kSubpixelDefault, false}, {kSubpixelRgb, false}, {kSubpixelBgr, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run([&] {
                      std::vector<uint8_t> samples(9, 0);
                      samples[3] = 126;
                      // The line filter changes its input, so it works on a copy and the bitmap
                      // below gets the untouched samples.
                      std::vector<uint8_t> copy = samples;
                      std::vector<uint8_t> work(15);
                      // The reference row comes from the line filter itself, with phase 0 for the
                      // reversed order and 2 otherwise. Apply must then agree with it pixel by
                      // pixel.
                      SubpixelFilter_Line(copy.data(), 9, 1, c.flags == kSubpixelBgr ? 0 : 2, work.data());
                      auto* bitmap = static_cast<uint8_t*>(FontMemory_Alloc(mMem, 9));
                      std::copy(samples.begin(), samples.end(), bitmap);
                      SubpixelImage image{bitmap, true, 9, 1, 9, 0, 0, 0, 0, 0, 0, 0};
                      SubpixelFilter_Apply(mMem, &image, c.flags, cube.data(), nullptr, nullptr);
                      EXPECT_EQ(image.width, 5);
                      EXPECT_EQ(image.stride, 5);
                      for (int k = 0; k < 5; ++k) {
                          const int a = work[size_t(3 * k)], b = work[size_t(3 * k + 2)];
                          // Swapping the first and third channels swaps their weights in the cube
                          // entry, so a wrong order gives a different byte wherever the two
                          // channels differ.
                          EXPECT_EQ(image.bitmap[k], c.reversed ? 20 * b + a : 20 * a + b) << c.flags << " " << k;
                      }
                      // Freed through the image, which holds the pointer Apply left there, and not
                      // through the local one.
                      FontMemory_Free(mMem, image.bitmap);
                  }),
                  0);
    }
}

TEST_F(SubpixelFilterTest, VerticalFilterRowsAndEmptyBitmaps)
{
    // With the same value in every entry, any looked-up pixel is 7, so the loop below shows that
    // the whole output was written.
    const std::vector<uint8_t> cube(kColourCubeSize, 7);
    // Height shrinks as (h + 6) / 3, so 9 and 10 both give 5, and width stays. A bitmap without
    // rows keeps height 0 instead of growing to 2, and a width of 0 becomes 1.
    const struct { int32_t width, height, outWidth, outHeight, outStride; } cases[] = {
        {4, 9, 4, 5, 4}, {3, 10, 3, 5, 3}, {2, 0, 2, 0, 2}, {0, 0, 1, 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run([&] {
                      const uint32_t size = uint32_t(c.width * c.height);
                      // An empty bitmap still asks for one byte, so the image starts with a real
                      // allocation.
                      auto* bitmap = static_cast<uint8_t*>(FontMemory_Alloc(mMem, size ? size : 1));
                      std::fill(bitmap, bitmap + size, uint8_t(126));
                      SubpixelImage image{bitmap, true, c.width, c.height, c.width, 0, 0, 0, 0, 0, 0, 0};
                      SubpixelFilter_Apply(mMem, &image, kSubpixelVertical, cube.data(), nullptr, nullptr);
                      EXPECT_EQ(image.width, c.outWidth);
                      EXPECT_EQ(image.height, c.outHeight);
                      EXPECT_EQ(image.stride, c.outStride);
                      for (int32_t i = 0; i < image.height * image.stride; ++i)
                          EXPECT_EQ(image.bitmap[i], 7);
                      FontMemory_Free(mMem, image.bitmap);
                  }),
                  0)
            << c.width << " x " << c.height;
    }
}

TEST_F(SubpixelFilterTest, DefaultFilterMetrics)
{
    // w 9: d 5, m = (15 - 9 - 4) x 32 = 64. left (640 - 128 + 64 - 127) / 3 = 149; bearing
    // (300 + 64 - 127) / 3 = 79; advance (0x90000 + 1) / 3 + 0x8000 = 0x38000, whole: 0x30000;
    // 5 + (149 >> 6) = 7 reaches 3: the left edge drops by 64.
    EXPECT_EQ(Run([&] {
                  // The bitmap and cube are all zero because this test looks at the metrics alone.
                  const std::vector<uint8_t> cube(kColourCubeSize, 0);
                  auto* bitmap = static_cast<uint8_t*>(FontMemory_Alloc(mMem, 9));
                  std::fill(bitmap, bitmap + 9, uint8_t(0));
                  SubpixelImage image{bitmap, true, 9, 1, 9, 640, 300, 0, 0, 0x30001, 2, 0x90000};
                  SubpixelFilter_Apply(mMem, &image, kSubpixelDefault, cube.data(), nullptr, nullptr);
                  EXPECT_EQ(image.left, 149 - 64);
                  EXPECT_EQ(image.horizontalBearing, 79);
                  // Linear advances are divided by three with rounding: (0x30001 + 1) / 3 =
                  // 0x10000, and for y (2 + 1) / 3 = 1.
                  EXPECT_EQ(image.linearX, 0x10000);
                  EXPECT_EQ(image.linearY, 1);
                  EXPECT_EQ(image.advance, 0x30000);
                  FontMemory_Free(mMem, image.bitmap);
              }),
              0);
}
