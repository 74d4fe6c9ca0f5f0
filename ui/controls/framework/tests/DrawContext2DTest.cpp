/*
 * Draws through a 2D context and inspects the recorded commands: their kind, texture, vertices,
 * colours and glyph batches. Each test sets clip and colour, issues draw calls and then collects
 * the result with Take(), which also starts a new recording, so the next check sees only later
 * calls. The cases show which primitives are cut at the clip, which are dropped whole and which
 * ignore it. The text tests go from single glyph runs to laid-out lines and shadow passes.
 */
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/RenderableReader.h"
#include "ui/controls/framework/testing/TextTestFonts.h"

#include "text/layout/GlyphCache.h"
#include "text/layout/LineLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Zo::AxlWin {
namespace {

using Testing::Bounds;
using Testing::Recorded;

// The order of setup and teardown matters. Startup gets the glyph cache before anything is drawn,
// and the context is destroyed before Shutdown, while the cache, a member, lives on until after
// it. The manager is declared before the context because the context is built from its address.
class DrawContext2DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mCache = std::make_unique<ZoText::MemoryGlyphCache>(nullptr, 8);
        ASSERT_TRUE(Startup(mCache.get()));
        mManager.SetTextLayout(&mFonts.mTypesetter);
    }
    void TearDown() override
    {
        mDc.reset();
        Shutdown();
    }
    Recorded Take() { return Testing::TakeRecorded(*mDc); }

    std::unique_ptr<ZoText::MemoryGlyphCache> mCache;
    Testing::cTextTestFonts mFonts;
    WindowManager mManager;
    std::unique_ptr<DrawContext2D> mDc = std::make_unique<DrawContext2D>(&mManager);
};

// A texture without content. Its reference counts are constants and Release never reports 0, so it
// can live on the stack. It answers only to the texture interface, which lets a test pass it where
// an image is expected.
struct cTexture final : ITexture
{
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override { return id == kIID_ITexture ? this : nullptr; }
    bool Upload() override { return true; }
    void Unload() override {}
    void* GetRaster() override { return nullptr; }
};

TEST_F(DrawContext2DTest, FillRectClampsToTheClipAndSkipsEmptyRects)
{
    // The right edge 5 lies left of the left edge 10, so the rect is empty and no command is
    // recorded.
    mDc->FillRect(10, 10, 5, 20);
    EXPECT_TRUE(Take().mCommands.empty());
    mDc->SetClipRect(true, {0, 0, 8, 8});
    mDc->SetColor(0x80112233u);
    mDc->FillRect(-5, -5, 4, 4);
    const Recorded r = Take();
    ASSERT_EQ(r.mCommands.size(), 1u);
    EXPECT_EQ(r.mCommands[0].mKind, kPrimQuads);
    EXPECT_EQ(r.mCommands[0].mpTexture, nullptr);
    const auto& v = r.mCommands[0].mVertices;
    ASSERT_EQ(v.size(), 4u);
    // Corners run clockwise from the top left. The coordinates span 0 to 1 over the clamped rect;
    // they are not cut in proportion as DrawImage does it.
    const float want[4][4] = {{0, 0, 0, 0}, {4, 0, 1, 0}, {4, 4, 1, 1}, {0, 4, 0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(v[i].mX, want[i][0]);
        EXPECT_EQ(v[i].mY, want[i][1]);
        EXPECT_EQ(v[i].mU, want[i][2]);
        EXPECT_EQ(v[i].mV, want[i][3]);
        EXPECT_EQ(v[i].mColor, 0x80112233u);
    }
}

TEST_F(DrawContext2DTest, AFrameThickerThanItsRectFillsIt)
{
    mDc->DrawFrame(0, 0, 4, 6, 10);
    const Recorded r = Take();
    ASSERT_EQ(r.mCommands.size(), 1u);
    // The top and bottom bars are the whole rect; the side bars are empty.
    ASSERT_EQ(r.mCommands[0].mVertices.size(), 8u);
    EXPECT_EQ(Bounds({r.mCommands[0].mVertices.begin(), r.mCommands[0].mVertices.begin() + 4}), (WinRect{0, 0, 4, 6}));
    EXPECT_EQ(Bounds({r.mCommands[0].mVertices.begin() + 4, r.mCommands[0].mVertices.end()}), (WinRect{0, 0, 4, 6}));
    // A thin frame: four bars.
    mDc->DrawFrame(0, 0, 10, 10, 1);
    // Four bars that do not collapse give 4 x 4 = 16 vertices.
    EXPECT_EQ(Take().mCommands[0].mVertices.size(), 16u);
}

TEST_F(DrawContext2DTest, AClipIntersectedWithAnOutsideRectDrawsNothingAfterwards)
{
    // No clip was set before, so the first intersection simply becomes the clip.
    mDc->IntersectClipRect({0, 0, 10, 10});
    WinRect clip;
    EXPECT_TRUE(mDc->GetClipRect(clip));
    EXPECT_EQ(clip, (WinRect{0, 0, 10, 10}));
    mDc->IntersectClipRect({5, 5, 20, 20});
    mDc->GetClipRect(clip);
    EXPECT_EQ(clip, (WinRect{5, 5, 10, 10}));
    // The clip (5, 5, 10, 10) and this rect meet only at x = 10, which has no width. The result is
    // stored as the zero rect with clipping still on; if an empty clip counted as no clip, the
    // draws below would all appear.
    mDc->IntersectClipRect({10, 0, 30, 30});
    EXPECT_TRUE(mDc->GetClipRect(clip));
    EXPECT_EQ(clip, (WinRect{}));
    mDc->FillRect(-100, -100, 100, 100);
    mDc->FillQuad({0, 0}, {1, 0}, {1, 1}, {0, 1});
    cTexture texture;
    Image image(&texture, 10, 10, 0, 0, 1, 1, 0);
    // The image's count starts at 0. The test holds a reference of its own so that the context can
    // take and drop one without bringing the count of a stack object back to 0.
    image.AddRef();
    mDc->DrawImage({0, 0, 5, 5}, &image, {0, 0, 1, 1});
    EXPECT_TRUE(Take().mCommands.empty());
}

TEST_F(DrawContext2DTest, AQuadCrossingTheClipBecomesTriangles)
{
    mDc->FillQuad({1, 1}, {5, 1}, {5, 5}, {1, 5});
    Recorded r = Take();
    ASSERT_EQ(r.mCommands.size(), 1u);
    EXPECT_EQ(r.mCommands[0].mKind, kPrimQuads) << "clip off";
    mDc->SetClipRect(true, {0, 0, 4, 10});
    mDc->FillQuad({1, 1}, {5, 1}, {5, 5}, {1, 5});
    r = Take();
    ASSERT_EQ(r.mCommands.size(), 1u);
    // A cut shape may have more or fewer than four corners, so it is emitted as a fan of triangles
    // even where, as here, four remain.
    EXPECT_EQ(r.mCommands[0].mKind, kPrimTriangles);
    // Cut to (1, 1, 4, 5): four corners, two triangles of the fan.
    ASSERT_EQ(r.mCommands[0].mVertices.size(), 6u);
    EXPECT_EQ(Bounds(r.mCommands[0].mVertices), (WinRect{1, 1, 4, 5}));
    // Wholly inside stays a quad.
    mDc->FillQuad({1, 1}, {3, 1}, {3, 3}, {1, 3});
    EXPECT_EQ(Take().mCommands[0].mKind, kPrimQuads);
}

TEST_F(DrawContext2DTest, GradientsAndColouredShapesModulateByTheCurrentColour)
{
    mDc->SetColor(0x80FFFFFFu);
    mDc->FillRectGradientH({0, 0, 10, 10}, 0xFFFF0000u, 0xFF0000FFu);
    // 0xFF * 0x80: t = 32641, (t + 127) >> 8 = 128.
    const Recorded r = Take();
    ASSERT_EQ(r.mCommands.size(), 1u);
    // Vertices 0 and 3 are the left edge and 1 and 2 the right one, so a horizontal gradient gives
    // each pair one colour. Only alpha changes here, because the other channels of the current
    // colour are full.
    EXPECT_EQ(r.mCommands[0].mVertices[0].mColor, 0x80FF0000u);
    EXPECT_EQ(r.mCommands[0].mVertices[1].mColor, 0x800000FFu);
    EXPECT_EQ(r.mCommands[0].mVertices[2].mColor, 0x800000FFu);
    EXPECT_EQ(r.mCommands[0].mVertices[3].mColor, 0x80FF0000u);
    // Full white leaves colours as they are, so the small numbers 1 to 4 below can serve as tags
    // for the corners.
    mDc->SetColor(0xFFFFFFFFu);
    mDc->SetClipRect(true, {0, 0, 10, 10});
    // (p1, p2, p4) inside, (p4, p2, p3) crossing the right edge.
    mDc->FillQuadColours({1, 1}, 1, {8, 1}, 2, {12, 8}, 3, {1, 8}, 4);
    const Recorded q = Take();
    ASSERT_EQ(q.mCommands.size(), 1u) << "both halves are triangles";
    EXPECT_EQ(q.mCommands[0].mKind, kPrimTriangles);
    // The first triangle passes uncut with three vertices; anything beyond that comes from the
    // part of the second one left of x = 10.
    EXPECT_GT(q.mCommands[0].mVertices.size(), 3u);
    EXPECT_EQ(q.mCommands[0].mVertices[0].mColor, 1u);
    EXPECT_LE(Bounds(q.mCommands[0].mVertices).mRight, 10.0f);
}

TEST_F(DrawContext2DTest, DrawImageCutAtTheClipMovesItsTextureCoordinates)
{
    cTexture texture;
    Image image(&texture, 64, 64, 0, 0, 1, 1, 0);
    image.AddRef();
    mDc->SetClipRect(true, {50, 0, 100, 100});
    mDc->DrawImage({0, 0, 100, 100}, &image, {0, 0, 1, 1});
    Recorded r = Take();
    ASSERT_EQ(r.mCommands.size(), 1u);
    // The command refers to the image, not to the texture behind it.
    EXPECT_EQ(r.mCommands[0].mpTexture, &image);
    const auto& v = r.mCommands[0].mVertices;
    EXPECT_EQ(v[0].mX, 50.0f);
    EXPECT_EQ(v[1].mX, 100.0f);
    // The clip removes the left 50 of 100 units, so u starts at 50 / 100 = 0.5. Nothing is cut
    // vertically and v still runs to 1.
    EXPECT_FLOAT_EQ(v[0].mU, 0.5f);
    EXPECT_FLOAT_EQ(v[1].mU, 1.0f);
    EXPECT_FLOAT_EQ(v[2].mV, 1.0f);
    // The source maps through the image's shown part: u origin 0.25, extent 0.5.
    Image part(&texture, 32, 16, 0.25f, 0.0f, 0.5f, 1.0f, 0);
    part.AddRef();
    mDc->SetClipRect(false, {});
    mDc->DrawImageWhole(3, 4, &part);
    r = Take();
    // The size comes from the image itself: 3 + 32 = 35 and 4 + 16 = 20.
    EXPECT_EQ(Bounds(r.mCommands[0].mVertices), (WinRect{3, 4, 35, 20}));
    EXPECT_FLOAT_EQ(r.mCommands[0].mVertices[0].mU, 0.25f);
    EXPECT_FLOAT_EQ(r.mCommands[0].mVertices[1].mU, 0.75f);
    // Something that is no image draws nothing.
    mDc->DrawImageWhole(0, 0, &texture);
    EXPECT_TRUE(Take().mCommands.empty());
}

TEST_F(DrawContext2DTest, TexturedPrimitivesMapTheirUvAndSkipWholeWhenCut)
{
    cTexture texture;
    Image part(&texture, 32, 16, 0.5f, 0.0f, 0.5f, 0.5f, 0);
    part.AddRef();
    // The fields are x, y, colour, u, v. The colours 1 to 8 are tags that show which vertex
    // arrived.
    const Vertex2D quads[8] = {{0, 0, 1, 0, 0}, {4, 0, 2, 1, 0}, {4, 4, 3, 1, 1}, {0, 4, 4, 0, 1},
                               {8, 0, 5, 0, 0}, {12, 0, 6, 1, 0}, {12, 4, 7, 1, 1}, {8, 4, 8, 0, 1}};
    // A half-strength colour is set on purpose: the tags must come out unchanged, which shows that
    // these calls do not modulate, unlike the gradients.
    mDc->SetColor(0x80808080u);
    mDc->SetClipRect(true, {0, 0, 10, 10});
    mDc->DrawTexturedQuads(quads, 2, &part);
    const Recorded r = Take();
    ASSERT_EQ(r.mCommands.size(), 1u);
    EXPECT_EQ(r.mCommands[0].mKind, kPrimQuads);
    ASSERT_EQ(r.mCommands[0].mVertices.size(), 4u) << "the second quad reaches past the clip";
    // u = 0.5 + u * 0.5, v = v * 0.5; colours as given.
    EXPECT_EQ(r.mCommands[0].mVertices[1].mU, 1.0f);
    EXPECT_EQ(r.mCommands[0].mVertices[0].mU, 0.5f);
    EXPECT_EQ(r.mCommands[0].mVertices[2].mV, 0.5f);
    EXPECT_EQ(r.mCommands[0].mVertices[2].mColor, 3u);
    // One triangle reads only the first three vertices, all inside the clip, so it is kept.
    mDc->DrawTexturedTriangles(quads, 1, &part);
    EXPECT_EQ(Take().mCommands.at(0).mKind, kPrimTriangles);
}

TEST_F(DrawContext2DTest, LinesAreOffsetByHalfAPixelAndNeverClipped)
{
    mDc->SetClipRect(true, {0, 0, 1, 1});
    // Both ends lie outside the clip and still come out whole: -10 + 0.5 = -9.5 and 4 + 0.5 = 4.5.
    mDc->DrawLine(-10, 2, 30, 4);
    const Recorded r = Take();
    ASSERT_EQ(r.mCommands.size(), 1u);
    EXPECT_EQ(r.mCommands[0].mKind, kPrimLines);
    EXPECT_EQ(r.mCommands[0].mVertices[0].mX, -9.5f);
    EXPECT_EQ(r.mCommands[0].mVertices[1].mY, 4.5f);
}

TEST_F(DrawContext2DTest, GlyphRunsFromTwoPagesMakeTwoBatchesInOneCommand)
{
    ZoText::Font* box = mFonts.FontOf("Box");
    ZoText::Font* lay = mFonts.FontOf("Lay");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(lay, nullptr);
    ASSERT_NE(box, lay);
    ZoText::GlyphPosition quads[3];
    // The last four numbers are the left, top, right and bottom of the glyph's box. Each is
    // floored to a whole pixel, so this box becomes (0, 0, 8, 10) before the clip cuts it.
    quads[0] = {box, 0, 10, 10, 0.5f, 0.7f, 8.9f, 10.2f};
    quads[1] = {box, 10, 10, 10, 10.5f, 0.0f, 18.0f, 10.0f};
    quads[2] = {lay, 20, 10, 7, 21.0f, 0.0f, 26.0f, 10.0f};
    const uint16_t ids[3] = {5, 6, 7};
    // AddRef returns the new count, so subtracting 1 gives the count as it was; the Release after
    // it undoes the probe.
    const int32_t before = box->AddRef() - 1;
    box->Release();
    mDc->SetClipRect(true, {2, 1, 100, 100});
    mDc->DrawGlyphRun(ids, quads, 3);
    const Recorded r = Take();
    ASSERT_EQ(r.mCommands.size(), 1u);
    EXPECT_EQ(r.mCommands[0].mpTexture, GetGlyphAtlasImage());
    ASSERT_EQ(r.mBatches.size(), 2u);
    EXPECT_EQ(r.mBatches[0].mpPage, box);
    EXPECT_EQ(r.mBatches[0].mGlyphCount, 2u);
    EXPECT_EQ(r.mBatches[1].mpPage, lay);
    // Batches index into shared arrays: the second begins after two glyphs of four vertices each,
    // at vertex 8 and glyph 2.
    EXPECT_EQ(r.mBatches[1].mFirstVertex, 8u);
    EXPECT_EQ(r.mBatches[1].mFirstGlyph, 2u);
    ASSERT_EQ(r.mRecords.size(), 3u);
    // floor(0.5) = 0 lies 2 left of the clip, floor(0.7) = 0 one above it.
    EXPECT_EQ(r.mRecords[0].mGlyphId, 5u);
    EXPECT_EQ(r.mRecords[0].mClipLeft, 2.0f);
    EXPECT_EQ(r.mRecords[0].mClipTop, 1.0f);
    EXPECT_EQ(Bounds({r.mCommands[0].mVertices.begin(), r.mCommands[0].mVertices.begin() + 4}),
              (WinRect{2, 1, 8, 10}));
    // This glyph starts at x = 10, to the right of the clip's left edge, so nothing is cut there.
    EXPECT_EQ(r.mRecords[1].mClipLeft, 0.0f);
    EXPECT_EQ(box->AddRef() - 1, before) << "the renderable let its page references go";
    box->Release();
}

TEST_F(DrawContext2DTest, DrawTextKeepsTheStyleForTheKeepValuesAndCentresTheLine)
{
    ZoText::TextStyle style = mFonts.mStyle;
    style.mWrap = 0;
    // Right alignment differs from the left alignment asked for further down, so a kept style
    // value cannot be mistaken for a default.
    style.mTextAlign = 2;
    // Draws the same text with the given overrides and returns the bounds of its glyphs, or a zero
    // rect if nothing was recorded.
    auto glyphBounds = [&](int32_t lineBreak, int32_t h, int32_t v) {
        mDc->DrawText({0, 0, 100, 20}, u"AB", -1, &style, lineBreak, h, v);
        const Recorded r = Take();
        EXPECT_EQ(r.mCommands.size(), 1u);
        return r.mCommands.empty() ? WinRect{} : Bounds(r.mCommands[0].mVertices);
    };
    // The line is 13 units: ascent 10, descent 3.
    ZoText::LineLayout line;
    mFonts.mTypesetter.LayoutInRect(u"AB", 2, 0, 0, 100, 20, &style, &line, ZoText::LineLayout::kAppendAll);
    // The vertical offsets expected below are worked out from this height, so it is checked first.
    ASSERT_EQ(line.LineHeight(), 13.0f);
    const WinRect kept = glyphBounds(kKeepLineBreak, kKeepHorizontalAlign, kKeepVerticalAlign);
    // The keep values must match passing the style's own 0 and 2; for the vertical alignment,
    // keeping means 0, the top.
    EXPECT_EQ(kept, glyphBounds(0, 2, 0));
    EXPECT_GE(kept.mRight, 99.0f) << "right-aligned as the style says";
    const WinRect left = glyphBounds(0, 0, 0);
    EXPECT_LT(left.mLeft, 5.0f);
    const WinRect centred = glyphBounds(0, 0, 1);
    EXPECT_EQ(centred.mTop - left.mTop, 3.0f) << "floor((20 - 13) / 2)";
    const WinRect bottom = glyphBounds(0, 0, 2);
    // Bottom alignment moves the line by all the spare height: 20 - 13 = 7.
    EXPECT_EQ(bottom.mTop - left.mTop, 7.0f);
    EXPECT_EQ(style.mTextAlign, 2) << "the caller's style is not changed";
}

TEST_F(DrawContext2DTest, WrappedTextCentresAllItsLines)
{
    ZoText::TextStyle style = mFonts.mStyle;
    style.mWrap = 4;
    // Two lines of 13 in 40 units: top moves by floor((40 - 26) / 2) = 7.
    mDc->DrawText({0, 0, 45, 40}, u"AAA BBB", -1, &style, kKeepLineBreak, 0, 0);
    const Recorded top = Take();
    mDc->DrawText({0, 0, 45, 40}, u"AAA BBB", -1, &style, kKeepLineBreak, 0, 1);
    const Recorded centred = Take();
    ASSERT_FALSE(top.mCommands.empty());
    ASSERT_FALSE(centred.mCommands.empty());
    const WinRect a = Bounds(top.mCommands[0].mVertices);
    const WinRect b = Bounds(centred.mCommands[0].mVertices);
    // Centring by a single line would give floor((40 - 13) / 2) = 13 instead, so 7 shows that the
    // whole block is measured.
    EXPECT_EQ(b.mTop - a.mTop, 7.0f);
    EXPECT_EQ(a.mBottom - a.mTop, b.mBottom - b.mTop);
    EXPECT_GE(a.mBottom - a.mTop, 13.0f + 10.0f) << "two lines";
}

TEST_F(DrawContext2DTest, MarkedTextStartingWithFFFFDrawsGreen)
{
    ZoText::Font* box = mFonts.FontOf("Box");
    ZoText::GlyphPosition quad{box, 0, 10, 10, 1, 0, 9, 10};
    const uint16_t id = 3;
    ShadowParams shadow;
    struct Case
    {
        // With marking 1 the first character decides: 0xFFFF gives green, any other value tried
        // here gives red. Marking 0x100 leaves the caller's colour alone, even for 0xFFFF.
        uint32_t first, marking, colour;
    } const cases[] = {{0xFFFF, 1, 0xFF00FF00u}, {0x41, 1, 0xFFFF0000u}, {0xFFFF, 0x100, 0x12345678u}};
    for (const Case& c : cases)
    {
        DrawTextRunWithShadow(shadow, *mDc, &id, &quad, 1, 0x12345678u, c.first, c.marking);
        const Recorded r = Take();
        ASSERT_EQ(r.mCommands.size(), 1u);
        ASSERT_EQ(r.mCommands[0].mVertices.size(), 4u) << "no shadow pass without radius or offset";
        EXPECT_EQ(r.mCommands[0].mVertices[0].mColor, c.colour) << std::hex << c.first << " " << c.marking;
    }
}

TEST_F(DrawContext2DTest, ShadowPassesDrawTheRunMovedWithFadingAlpha)
{
    ZoText::Font* box = mFonts.FontOf("Box");
    ZoText::GlyphPosition quad{box, 0, 10, 10, 1, 0, 9, 10};
    const uint16_t id = 3;
    ShadowParams shadow;
    shadow.SetSpreadLevel(1); // radii 1: 3 x 3 offsets less the centre
    shadow.mColor = 0xFF102030u;
    DrawTextRunWithShadow(shadow, *mDc, &id, &quad, 1, 0xFFFFFFFFu, 0x41, 0);
    const Recorded r = Take();
    ASSERT_EQ(r.mCommands.size(), 1u);
    // Eight shadow passes and the run itself, one glyph of four vertices each. The run therefore
    // starts at vertex 8 x 4 = 32.
    ASSERT_EQ(r.mCommands[0].mVertices.size(), 9u * 4);
    // The first pass is (-1, -1): alpha = 0.5 / (sqrt 2 + 1) * (1 - 2 / 3) + 0.0003 = 0.06934,
    // round(17.68) = 18.
    EXPECT_EQ(r.mCommands[0].mVertices[0].mColor, 0x12102030u);
    EXPECT_EQ(r.mCommands[0].mVertices[0].mX, 0.0f);
    EXPECT_EQ(r.mCommands[0].mVertices[0].mY, -1.0f);
    // The last is the run itself, unmoved.
    EXPECT_EQ(r.mCommands[0].mVertices[32].mX, 1.0f);
    EXPECT_EQ(r.mCommands[0].mVertices[32].mColor, 0xFFFFFFFFu);
}

} // namespace
} // namespace Zo::AxlWin
