#include "ui/controls/framework/DrawingHelpers.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/testing/RenderableReader.h"

#include <gtest/gtest.h>

namespace Zo::AxlWin {
namespace {

using Testing::Quads;
using Testing::TakeRecorded;

struct cTexture final : ITexture
{
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override { return id == kIID_ITexture ? this : nullptr; }
    bool Upload() override { return true; }
    void Unload() override {}
    void* GetRaster() override { return nullptr; }
};

class DrawingHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Startup(nullptr));
        mImage32.AddRef();
        mImage30.AddRef();
    }
    void TearDown() override { Shutdown(); }

    cTexture mTexture;
    Image mImage32{&mTexture, 32, 32, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    Image mImage30{&mTexture, 30, 30, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    DrawContext2D mDc;
};

void ExpectRect(const WinRect& got, const WinRect& want, const char* what)
{
    EXPECT_FLOAT_EQ(got.mLeft, want.mLeft) << what;
    EXPECT_FLOAT_EQ(got.mTop, want.mTop) << what;
    EXPECT_FLOAT_EQ(got.mRight, want.mRight) << what;
    EXPECT_FLOAT_EQ(got.mBottom, want.mBottom) << what;
}

TEST_F(DrawingHelpersTest, ClippedImagesMapTheirCutIntoTheUvRect)
{
    struct Case
    {
        WinRect dest, uv, limit, rect, wantUv;
    } const cases[] = {
        // Cut to the limit: the right half with u 0.5 .. 1.
        {{0, 0, 100, 50}, {0, 0, 1, 1}, {50, 0, 200, 200}, {50, 0, 100, 50}, {0.5f, 0, 1, 1}},
        // Inside: unchanged, with the part's uv.
        {{10, 10, 20, 20}, {0.25f, 0, 0.75f, 0.5f}, {0, 0, 100, 100}, {10, 10, 20, 20}, {0.25f, 0, 0.75f, 0.5f}},
        // A part cut at the bottom: v maps into 0 .. 0.5 of the part.
        {{0, 0, 10, 40}, {0, 0, 1, 0.5f}, {0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 1, 0.125f}},
    };
    for (const Case& c : cases)
    {
        DrawImagePartClipped(mDc, c.dest, c.uv, &mImage32, c.limit);
        const auto q = Quads(TakeRecorded(mDc).AllVertices());
        ASSERT_EQ(q.size(), 1u);
        ExpectRect(q[0].mRect, c.rect, "rect");
        ExpectRect(q[0].mUv, c.wantUv, "uv");
    }
    // Smaller than a unit, or outside the limit: nothing.
    DrawImageClipped(mDc, {0, 0, 0.5f, 10}, &mImage32, {1, 1, 2, 2});
    DrawImageClipped(mDc, {0, 0, 10, 10}, &mImage32, {20, 20, 30, 30});
    EXPECT_TRUE(TakeRecorded(mDc).mCommands.empty());
}

TEST_F(DrawingHelpersTest, TilesStartAtTheOffsetBroughtIntoOneTile)
{
    EXPECT_FLOAT_EQ(TileStart(40, 32), -24.0f) << "40 - 2 * 32";
    EXPECT_FLOAT_EQ(TileStart(-40, 32), -8.0f) << "-40 + 32";
    EXPECT_FLOAT_EQ(TileStart(0, 32), 0.0f);
    EXPECT_FLOAT_EQ(TileStart(32, 32), 0.0f);
    DrawImageTiled(mDc, {100, 0, 180, 32}, &mImage32, 1, 1, 40, 0);
    const auto q = Quads(TakeRecorded(mDc).AllVertices());
    // Tiles at 76, 108, 140, 172 cut to 100 .. 180.
    ASSERT_EQ(q.size(), 4u);
    ExpectRect(q[0].mRect, {100, 0, 108, 32}, "first");
    ExpectRect(q[0].mUv, {24.0f / 32, 0, 1, 1}, "first uv");
    ExpectRect(q[1].mRect, {108, 0, 140, 32}, "second");
    ExpectRect(q[3].mRect, {172, 0, 180, 32}, "last");
    ExpectRect(q[3].mUv, {0, 0, 0.25f, 1}, "last uv");
}

TEST_F(DrawingHelpersTest, ANineSliceNarrowerThanItsBordersDrawsOnlyCornersAndSides)
{
    // Borders of 10 (a third of 30) on each side; 16 wide leaves no middle column.
    const WinRect inner{1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3};
    DrawImageNineSliceStretched(mDc, {0, 0, 16, 60}, {0, 0, 1, 1}, &mImage30, inner, 1, 1);
    const auto q = Quads(TakeRecorded(mDc).AllVertices());
    // Four corners, then the left and right edges; no top, bottom or centre.
    ASSERT_EQ(q.size(), 6u);
    ExpectRect(q[0].mRect, {0, 0, 8, 10}, "top left");
    ExpectRect(q[1].mRect, {8, 0, 16, 10}, "top right");
    ExpectRect(q[4].mRect, {0, 10, 8, 50}, "left edge");
    ExpectRect(q[5].mRect, {8, 10, 16, 50}, "right edge");
    ExpectRect(q[4].mUv, {0, 1.0f / 3, 1.0f / 3, 2.0f / 3}, "left edge uv");
    // Wide enough: all nine.
    DrawImageNineSliceStretched(mDc, {0, 0, 60, 60}, {0, 0, 1, 1}, &mImage30, inner, 1, 1);
    EXPECT_EQ(Quads(TakeRecorded(mDc).AllVertices()).size(), 9u);
    // Tiled edges: the top edge of 40 in tiles of 10.
    DrawImageNineSliceTiled(mDc, {0, 0, 60, 30}, {0, 0, 1, 1}, &mImage30, inner, 1, 1);
    EXPECT_EQ(Quads(TakeRecorded(mDc).AllVertices()).size(), 4u + 4 + 4 + 1 + 1 + 4);
}

TEST_F(DrawingHelpersTest, BevelPanelColoursByLook)
{
    // Left edge colours at the outer corner, inner fill: worked out by hand per channel,
    // trunc(a + (b - a) * t).
    struct Case
    {
        uint32_t color, look, left, top, right, bottom, fill;
    } const cases[] = {
        // 0x80 + 0x7F * 0.6 = 204.2; * 0.9 = 242.3; 0x80 * 0.6 = 76.8; * 0.3 = 38.4.
        {0xFF808080u, 0, 0xFFCCCCCCu, 0xFFF2F2F2u, 0xFF4C4C4Cu, 0xFF262626u, 0xFF808080u},
        // Pressed: base 128 * 0.9 = 115.2 -> 0x73; left 115 * 0.6 = 69 -> 0x45.
        {0xFF808080u, 3, 0xFF454545u, 0xFF222222u, 0xFFABABABu, 0xFFD5D5D5u, 0xFF737373u},
        // Sunken highlighted: pressed edges from the colour itself.
        {0xFF808080u, 0xA, 0xFF4C4C4Cu, 0xFF262626u, 0xFFB2B2B2u, 0xFFD8D8D8u, 0xFF808080u},
    };
    for (const Case& c : cases)
    {
        mDc.SetColor(0xFFFFFFFFu);
        DrawBevelPanel(mDc, {0, 0, 20, 20}, c.color, c.look);
        const auto r = TakeRecorded(mDc);
        const auto v = r.AllVertices();
        ASSERT_EQ(v.size(), 20u);
        EXPECT_EQ(v[0].mColor, c.left) << c.look;
        EXPECT_EQ(v[4].mColor, c.top) << c.look;
        EXPECT_EQ(v[8].mColor, c.right) << c.look;
        EXPECT_EQ(v[12].mColor, c.bottom) << c.look;
        EXPECT_EQ(v[1].mColor, c.fill) << c.look;
        EXPECT_EQ(v[16].mColor, c.fill) << c.look;
        ExpectRect(Testing::Bounds({v.begin() + 16, v.end()}), {3, 3, 17, 17}, "fill");
    }
}

TEST_F(DrawingHelpersTest, FocusRingFadesOutwardAndInward)
{
    DrawFocusRing(mDc, {10, 10, 20, 20}, 0xFFFFFFFFu, 4);
    const auto v = TakeRecorded(mDc).AllVertices();
    ASSERT_EQ(v.size(), 32u);
    // First band: outer corner at 2 outside in colour, inner at the rect clear.
    EXPECT_EQ(v[0].mX, 8.0f);
    EXPECT_EQ(v[0].mColor, 0xFFFFFFFFu);
    EXPECT_EQ(v[1].mX, 10.0f);
    EXPECT_EQ(v[1].mColor, 0u);
    // Second band: clear at 4 outside, coloured at 2 outside.
    EXPECT_EQ(v[16].mX, 6.0f);
    EXPECT_EQ(v[16].mColor, 0u);
    EXPECT_EQ(v[17].mColor, 0xFFFFFFFFu);
}

} // namespace
} // namespace Zo::AxlWin
