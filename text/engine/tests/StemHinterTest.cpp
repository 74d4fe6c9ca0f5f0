// The stem hinter's widths, zones and piecewise-linear mapping, worked out by hand. The cases run
// at 16 pixels per em with 1,024 units per em, where a font unit is exactly one 26.6 unit (the
// scale FixedDiv(16 * 64, 1024) is 1.0): a pixel is 64 units.
#include "text/engine/FontMemory.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/StemHinter.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

struct StemHinterTest : ::testing::Test
{
    void SetUp() override
    {
        InstallHooks();
        int error = 0;
        mem = FontMemory_Create(&error, 501);
        hinter = StemHinter::Create(mem, 1024);
        StemHinter::SetScale(hinter, 16, 16);
    }
    void TearDown() override
    {
        StemHinter::Delete(hinter);
        FontMemory_Destroy(mem);
    }
    // A four-point contour (x0, y0) (x1, y0) (x1, y1) (x0, y1) with its phantom points.
    GlyphRecord* Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        GlyphRecord* g = Glyph_NewEmpty(mem, 0, 0, 0, 0);
        Glyph_AddPoint(g, x0, y0, 1);
        Glyph_AddPoint(g, x1, y0, 1);
        Glyph_AddPoint(g, x1, y1, 1);
        Glyph_AddPoint(g, x0, y1, 1);
        Glyph_EndContour(g);
        return g;
    }
    void Fonts(std::vector<int32_t> blues, int32_t shift, int32_t scale)
    {
        StemHinter::SetFontHints(hinter, int32_t(blues.size()), 0, scale, shift, blues.data(), 0, 0, nullptr, nullptr, 0, 0);
    }
    FontMemory* mem = nullptr;
    StemHinter* hinter = nullptr;
};

TEST_F(StemHinterTest, StemWidthsBecomeWholePixels)
{
    // 38 units are 0.6 pixel, 90 are 1.4, 102 are 1.6.
    const std::pair<int32_t, int32_t> cases[] = {{38, 64}, {90, 64}, {102, 128}};
    for (const auto& [width, fitted] : cases) {
        GlyphRecord* g = Box(200, 0, 200 + width, 300);
        StemHinter::AddStem(hinter, 0, 200, 200 + width, 0);
        Fonts({}, 7, 0);
        StemHinter::FitGlyph(hinter, 4, 4, g);
        EXPECT_EQ(g->x[1] - g->x[0], fitted) << width;
        EXPECT_EQ(g->x[0] % 64, 0) << width;
        Glyph_Release(g);
    }
}

TEST_F(StemHinterTest, AlignmentZonesAndOvershoots)
{
    // blues, blue shift, blue scale (16.16; 0 leaves overshoot suppression off, 1.0 turns it
    // on below 1,024 pixels), stem (lo, hi) in y, and the fitted bottom and top.
    const struct
    {
        std::vector<int32_t> blues;
        int32_t shift, scale, lo, hi, bottom, top;
    } cases[] = {
        // A 10/64 baseline overshoot goes: 0 - ((0 + 32 + 10) & -64) = 0; the top follows at
        // the fitted width (60 units: one pixel).
        {{-20, 0, 700, 720}, 7, 0, -10, 50, 0, 64},
        // 40/64 stays as one pixel below the baseline: (0 + 32 + 40) & -64 = 64.
        {{-50, 0, 700, 720}, 7, 0, -40, 50, -64, 0},
        // Suppression on: both edges on the rounded targets, 0 and (700 + 32) & -64 = 704.
        {{-20, 0, 700, 720}, 7, 0x10000, -10, 712, 0, 704},
        // A top overshoot of 20/64 over the target 640: with a blue shift of 10 one pixel, with
        // 30 none; the bottom follows at the width of 260 units ((260 + 32) & -64 = 256).
        {{-20, 0, 640, 680}, 10, 0, 400, 660, 448, 704},
        {{-20, 0, 640, 680}, 30, 0, 400, 660, 384, 640},
    };
    for (const auto& c : cases) {
        GlyphRecord* g = Box(0, c.lo, 100, c.hi);
        StemHinter::AddStem(hinter, 1, c.lo, c.hi, 0);
        Fonts(c.blues, c.shift, c.scale);
        StemHinter::FitGlyph(hinter, 4, 4, g);
        EXPECT_EQ(g->y[0], c.bottom) << c.lo << ' ' << c.hi << " shift " << c.shift;
        EXPECT_EQ(g->y[2], c.top) << c.lo << ' ' << c.hi << " shift " << c.shift;
        Glyph_Release(g);
    }
}

TEST_F(StemHinterTest, AGlyphWithoutHintsIsScaledPlainly)
{
    StemHinter::SetScale(hinter, 10, 10); // 640 / 1024: FixedDiv gives 40960
    GlyphRecord* g = Box(100, -30, 333, 517);
    Fonts({-20, 0, 700, 720}, 7, 0);
    StemHinter::FitGlyph(hinter, 4, 4, g);
    const int32_t xs[] = {100, 333, 333, 100}, ys[] = {-30, -30, 517, 517};
    for (int32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(g->x[p], xs[p] * 40960 / 65536) << p;
        EXPECT_EQ(g->y[p], ys[p] * 40960 / 65536) << p; // truncated toward zero, as FixedMul
    }
    Glyph_Release(g);
}

TEST_F(StemHinterTest, EqualEdgesMakeOneSegment)
{
    // The stem (100, 150) twice: 50 units fit one pixel centred at 125, (125 + 32 - 32) & -64
    // = 64 to 128. Segments: below 100 slope 1.0 and offset 64 - 100; between, slope
    // 64 / 50 = 83886 (16.16) and offset 128 - 150 * 83886 / 65536 (191, truncated) = -63;
    // above, slope 1.0 and offset 128 - 150.
    StemHinter::AddStem(hinter, 0, 100, 150, 0);
    StemHinter::AddStem(hinter, 0, 100, 150, 0);
    Fonts({}, 7, 0);
    ASSERT_EQ(hinter->groupCount[0], 1);
    const StemHintGroup& group = hinter->groups[0][0];
    ASSERT_EQ(group.segmentCount, 3);
    EXPECT_EQ(group.segments[0].slope, 0x10000);
    EXPECT_EQ(group.segments[0].offset, -36);
    EXPECT_EQ(group.segments[1].slope, 83886);
    EXPECT_EQ(group.segments[1].offset, -63);
    EXPECT_EQ(group.segments[2].offset, -22);
    GlyphRecord* g = Box(100, 0, 150, 10);
    StemHinter::FitGlyph(hinter, 4, 4, g);
    EXPECT_EQ(g->x[0], 64);
    EXPECT_EQ(g->x[1], 128);
    Glyph_Release(g);
}

} // namespace
