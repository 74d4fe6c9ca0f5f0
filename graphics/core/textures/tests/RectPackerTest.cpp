#include "graphics/core/textures/RectPacker.h"

#include <gtest/gtest.h>

using OV::Graphics::RectPacker;

namespace {

struct Rect
{
    int32_t x0, y0, x1, y1;
    bool operator==(const Rect&) const = default;
};

Rect RectOf(const RectPacker& packer, int32_t index)
{
    const RectPacker::Node& n = packer.Nodes()[size_t(index)];
    return {n.x0, n.y0, n.x1, n.y1};
}

} // namespace

TEST(RectPackerTest, FullSizeTakesTheRoot)
{
    RectPacker packer;
    packer.Reset(256, 256);
    EXPECT_EQ(packer.Insert(256, 256), 0);
    EXPECT_EQ(packer.Insert(1, 1), -1);
    EXPECT_EQ(packer.Insert(300, 10), -1);
}

TEST(RectPackerTest, SplitsAcrossYThenXAndMergesBack)
{
    RectPacker packer;
    packer.Reset(256, 256);
    // 206 left in height is not smaller than 156 in width: across y, then across x in the strip.
    const int32_t a = packer.Insert(100, 50);
    ASSERT_GE(a, 0);
    EXPECT_EQ(RectOf(packer, a), (Rect{0, 0, 100, 50}));
    const RectPacker::Node& strip = packer.Nodes()[size_t(packer.Nodes()[size_t(a)].parent)];
    EXPECT_EQ((Rect{strip.x0, strip.y0, strip.x1, strip.y1}), (Rect{0, 0, 256, 50}));
    EXPECT_EQ(RectOf(packer, strip.second), (Rect{100, 0, 256, 50}));
    EXPECT_EQ(RectOf(packer, packer.Nodes()[0].second), (Rect{0, 50, 256, 256}));

    const int32_t b = packer.Insert(156, 50); // the rest of the strip
    EXPECT_EQ(RectOf(packer, b), (Rect{100, 0, 256, 50}));
    EXPECT_EQ(packer.Insert(256, 256), -1);

    packer.Free(a);
    EXPECT_EQ(packer.Insert(256, 256), -1); // b still holds its half
    packer.Free(b);
    EXPECT_EQ(packer.Insert(256, 256), 0);
}

TEST(RectPackerTest, FreeIgnoresWhatIsNotAUsedLeaf)
{
    RectPacker packer;
    packer.Reset(64, 64);
    const int32_t a = packer.Insert(32, 64);
    ASSERT_GE(a, 0);
    for (int32_t bad : {-1, 0, 2, 99}) // out of range, an inner node, a free leaf
        packer.Free(bad);
    // a is still held: only the other half fits.
    EXPECT_EQ(packer.Insert(64, 64), -1);
    EXPECT_EQ(RectOf(packer, packer.Insert(32, 64)), (Rect{32, 0, 64, 64}));
    packer.Free(a);
    packer.Free(a); // twice
    EXPECT_EQ(RectOf(packer, packer.Insert(32, 64)), (Rect{0, 0, 32, 64}));
}
