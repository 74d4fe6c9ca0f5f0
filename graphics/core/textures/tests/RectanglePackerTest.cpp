#include "graphics/core/textures/RectanglePacker.h"

#include <gtest/gtest.h>


namespace {

struct Rect
{
    int32_t x0, y0, x1, y1;
    bool operator==(const Rect&) const = default;
};

Rect RectOf(const cRectanglePacker& packer, int32_t index)
{
    const cRectanglePacker::Node& n = packer.GetNode(index);
    return {n.mX0, n.mY0, n.mX1, n.mY1};
}

} // namespace

TEST(RectanglePackerTest, FullSizeTakesTheRoot)
{
    cRectanglePacker packer(16, 16);
    packer.Reset(256, 256);
    EXPECT_EQ(packer.Place(256, 256), 0);
    EXPECT_EQ(packer.Place(1, 1), -1);
    EXPECT_EQ(packer.Place(300, 10), -1);
}

TEST(RectanglePackerTest, SplitsAcrossYThenXAndMergesBack)
{
    cRectanglePacker packer(16, 16);
    packer.Reset(256, 256);
    // 206 left in height is not smaller than 156 in width: across y, then across x in the strip.
    const int32_t a = packer.Place(100, 50);
    ASSERT_GE(a, 0);
    EXPECT_EQ(RectOf(packer, a), (Rect{0, 0, 100, 50}));
    const cRectanglePacker::Node& strip = packer.GetNode(packer.GetNode(a).mParent);
    EXPECT_EQ((Rect{strip.mX0, strip.mY0, strip.mX1, strip.mY1}), (Rect{0, 0, 256, 50}));
    EXPECT_EQ(RectOf(packer, strip.mSecond), (Rect{100, 0, 256, 50}));
    EXPECT_EQ(RectOf(packer, packer.GetNode(0).mSecond), (Rect{0, 50, 256, 256}));

    const int32_t b = packer.Place(156, 50); // the rest of the strip
    EXPECT_EQ(RectOf(packer, b), (Rect{100, 0, 256, 50}));
    EXPECT_EQ(packer.Place(256, 256), -1);

    packer.Release(a);
    EXPECT_EQ(packer.Place(256, 256), -1); // b still holds its half
    packer.Release(b);
    EXPECT_EQ(packer.Place(256, 256), 0);
}

TEST(RectanglePackerTest, FreeIgnoresWhatIsNotAUsedLeaf)
{
    cRectanglePacker packer(64, 64);
    const int32_t a = packer.Place(32, 64);
    ASSERT_GE(a, 0);
    for (int32_t bad : {-1, 0, 2, 99}) // out of range, an inner node, a free leaf
        EXPECT_FALSE(packer.Release(bad)) << bad;
    // a is still held: only the other half fits.
    EXPECT_EQ(packer.Place(64, 64), -1);
    EXPECT_EQ(RectOf(packer, packer.Place(32, 64)), (Rect{32, 0, 64, 64}));
    EXPECT_TRUE(packer.Release(a));
    EXPECT_FALSE(packer.Release(a)); // twice
    EXPECT_EQ(RectOf(packer, packer.Place(32, 64)), (Rect{0, 0, 32, 64}));
}
