// Game windows painted into a draw context: the progress bars' bars and markers, and the
// variable-width drawable's ends and tiled middle.

#include "ui/windows/behaviours/GameWindows.h"

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/WinClassFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace OV::UI;
using namespace Zo::AxlWin;

namespace {

struct Quad
{
    float left, top, right, bottom, u0, u1;
    uint32_t color;
};

// The quads drawn (four vertices each), with their extents and horizontal texture span.
std::vector<Quad> Quads(DrawContext2D& dc)
{
    std::vector<Quad> quads;
    const Renderable2DBuilder& b = dc.Builder();
    // Testing i + 3 against the count leaves out an incomplete last group, and an empty builder
    // gives no pass at all. Subtracting 3 from an unsigned count of 0 would wrap round instead.
    for (uint32_t i = 0; i + 3 < b.VertexCount(); i += 4) {
        const Vertex2D* v = b.Vertices() + i;
        // The extents start from the first vertex and the loop widens them with the other three,
        // so the order in which a quad's corners were written does not matter. The colour is taken
        // from the first vertex alone.
        Quad q{v[0].mX, v[0].mY, v[0].mX, v[0].mY, v[0].mU, v[0].mU, v[0].mColor};
        for (int k = 1; k < 4; ++k) {
            q.left = std::min(q.left, v[k].mX);
            q.right = std::max(q.right, v[k].mX);
            q.top = std::min(q.top, v[k].mY);
            q.bottom = std::max(q.bottom, v[k].mY);
            q.u0 = std::min(q.u0, v[k].mU);
            q.u1 = std::max(q.u1, v[k].mU);
        }
        quads.push_back(q);
    }
    // Clearing here means each call returns just what was painted since the last one. It has to
    // follow the loop, because v points into the builder's own vertices.
    dc.Builder().Clear();
    return quads;
}

void ExpectQuad(const Quad& q, float l, float t, float r, float b)
{
    EXPECT_NEAR(q.left, l, 1e-4f);
    EXPECT_NEAR(q.top, t, 1e-4f);
    EXPECT_NEAR(q.right, r, 1e-4f);
    EXPECT_NEAR(q.bottom, b, 1e-4f);
}

TEST(GameWindows, TheGradientBarDrawsItsModesAndTheMarker)
{
    auto* bar = NewAllocated<cOVUIProgressBarGradientWin>("test/Bar", nullptr);
    bar->AddRef();
    bar->SetArea({0.0f, 0.0f, 100.0f, 20.0f});
    struct Case
    {
        uint32_t mode;
        float percent;
        float left, right; // the bar
        bool marker;
    };
    // Mode 3 grows from the middle, so 75 covers 50 to 75 and 25 covers 25 to 50. At exactly 50 it
    // would have no width and is drawn 0.2 wide. Mode 1 fills from the left, and mode 2 from the
    // right: 100 - 25 = 75.
    const Case cases[] = {
        {3, 50.0f, 49.9f, 50.1f, true}, {3, 75.0f, 50.0f, 75.0f, true}, {3, 25.0f, 25.0f, 50.0f, true},
        {1, 25.0f, 0.0f, 25.0f, false}, {2, 25.0f, 75.0f, 100.0f, false},
    };
    DrawContext2D dc;
    for (const Case& c : cases) {
        bar->GetFields().mMode = c.mode;
        bar->SetProgress(c.percent);
        ASSERT_EQ(bar->GetProgress(), c.percent);
        bar->PaintBar(dc, nullptr);
        const std::vector<Quad> quads = Quads(dc);
        ASSERT_EQ(quads.size(), c.marker ? 2u : 1u) << c.mode << "/" << c.percent;
        ExpectQuad(quads[0], c.left, 0.0f, c.right, 20.0f);
        if (c.marker) {
            // The marker comes after the bar and so lies on top of it: one unit wide around the
            // middle at 50, over the full height.
            ExpectQuad(quads[1], 49.5f, 0.0f, 50.5f, 20.0f);
            EXPECT_EQ(quads[1].color, 0xFFFFFFFFu);
        }
    }
    // Red to green at one half: each channel trunc((b - a) / 2 + a).
    bar->GetFields().mMode = 3;
    bar->SetProgress(50.0f);
    bar->PaintBar(dc, nullptr);
    // Red goes (0 - 255) / 2 + 255 = 127.5 and green (255 - 0) / 2 + 0 = 127.5. Both are cut down
    // to 127, or 0x7F.
    EXPECT_EQ(Quads(dc)[0].color, 0xFF7F7F00u);
    // Another mode draws nothing; progress outside 0 to 100 is refused.
    bar->GetFields().mMode = 7;
    bar->PaintBar(dc, nullptr);
    EXPECT_TRUE(Quads(dc).empty());
    // A value out of range is dropped and not clamped: the progress stays at 50 instead of moving
    // to 100 or 0.
    bar->SetProgress(101.0f);
    bar->SetProgress(-1.0f);
    EXPECT_EQ(bar->GetProgress(), 50.0f);
    bar->Release();
}

TEST(GameWindows, TheVariableWidthDrawableKeepsTheEndsAndTilesTheMiddle)
{
    auto* drawable = NewAllocated<cOVUIVariableWidthDrawable>("test/Drawable", nullptr);
    drawable->AddRef();
    auto* image = NewAllocated<Image>("test/Image", nullptr, nullptr, 16, 8, 0.0f, 0.0f, 1.0f, 1.0f, 0u);
    drawable->SetImage(image);
    DrawContext2D dc;

    // At the image's width: the image once.
    drawable->PaintInto(dc, {10.0f, 0.0f, 26.0f, 8.0f});
    std::vector<Quad> quads = Quads(dc);
    ASSERT_EQ(quads.size(), 1u);
    ExpectQuad(quads[0], 10.0f, 0.0f, 26.0f, 8.0f);
    EXPECT_FLOAT_EQ(quads[0].u0, 0.0f);
    EXPECT_FLOAT_EQ(quads[0].u1, 1.0f);

    // Narrower (8 of 16): a quarter from each end.
    drawable->PaintInto(dc, {0.0f, 0.0f, 8.0f, 8.0f});
    quads = Quads(dc);
    ASSERT_EQ(quads.size(), 2u);
    ExpectQuad(quads[0], 0.0f, 0.0f, 4.0f, 8.0f);
    EXPECT_FLOAT_EQ(quads[0].u1, 0.25f);
    ExpectQuad(quads[1], 4.0f, 0.0f, 8.0f, 8.0f);
    EXPECT_FLOAT_EQ(quads[1].u0, 0.75f);

    // Wider (30): halves of 8 at the ends, the 14 between in pieces of 4, the last of 2.
    drawable->PaintInto(dc, {0.0f, 0.0f, 30.0f, 8.0f});
    quads = Quads(dc);
    ASSERT_EQ(quads.size(), 6u);
    ExpectQuad(quads[0], 0.0f, 0.0f, 8.0f, 8.0f);
    ExpectQuad(quads[1], 22.0f, 0.0f, 30.0f, 8.0f);
    const float lefts[4] = {8.0f, 12.0f, 16.0f, 20.0f}, rights[4] = {12.0f, 16.0f, 20.0f, 22.0f};
    // A tile shows the middle quarter of the image, 0.375 to 0.625. The last one is only 2 units
    // wide and is cut, not squeezed: 2 / 16 = 0.125, so it ends at 0.5.
    const float bandEnds[4] = {0.625f, 0.625f, 0.625f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        ExpectQuad(quads[2 + i], lefts[i], 0.0f, rights[i], 8.0f);
        EXPECT_FLOAT_EQ(quads[2 + i].u0, 0.375f);
        EXPECT_FLOAT_EQ(quads[2 + i].u1, bandEnds[i]);
    }

    // An image of no width: only the colour fill.
    auto* empty = NewAllocated<Image>("test/Image", nullptr, nullptr, 0, 8, 0.0f, 0.0f, 1.0f, 1.0f, 0u);
    drawable->SetImage(empty);
    drawable->GetFields().mColor = 0xFF336699u;
    drawable->PaintInto(dc, {0.0f, 0.0f, 30.0f, 8.0f});
    quads = Quads(dc);
    ASSERT_EQ(quads.size(), 1u);
    ExpectQuad(quads[0], 0.0f, 0.0f, 30.0f, 8.0f);
    EXPECT_EQ(quads[0].color, 0xFF336699u);
    drawable->Release();
}

} // namespace
