#include "text/engine/CompactGlyph.h"
#include "text/engine/FontMemory.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

class CompactGlyphTest : public EngineTest
{
protected:
    template <class tCheck>
    int Read(const Bytes& bytes, tCheck check)
    {
        return Run([&] {
            FontStream* s = Stream(bytes);
            GlyphRecord* g = ReadCompactGlyph(mMem, s, 10, 500, 20, 1000);
            check(g);
            Glyph_Release(g);
            FontStream_Release(s, nullptr);
        });
    }
};

} // namespace

// Every code range, each turned by its quadrant (worked out by hand from the encoding).
TEST_F(CompactGlyphTest, PointCodes)
{
    const struct { Bytes bytes; uint8_t onCurve; int32_t dx, dy; } cases[] = {
        {{0x00, 0x00, 0x00, 0x05, 0xFF, 0xFD}, 1, 5, -3}, // code 0, quadrant 0: two words, on-curve
        {{0x40, 0x00, 0x00, 0x05, 0x00, 0x07}, 0, 5, 7},  // quadrant 1: two words, off-curve
        {{0x80, 0x00}, 1, 0, 0},                          // code 0 in quadrants 2 and 3: no words
        {{0xC0, 0x00}, 1, 0, 0},
        {{0x08, 0x98}, 0, 0, 1},  // 2200: (1, 1), x odd
        {{0x00, 0x05}, 0, 2, 0},  // 5: (5, 0)
        {{0x40, 0x05}, 1, 0, 5},  // quadrant 1: (0, 5)
        {{0x80, 0x05}, 0, -3, 0}, // quadrant 2: (-5, 0)
        {{0xC9, 0xCE}, 0, 2, -4}, // 2510 = 2200 + 3 x 102 + 4: (4, 5), quadrant 3: (5, -4)
        {{0x31, 0x3D, 0x10}, 0, 0, 273},       // 12605 and a byte: v 272, (1, 273)
        {{0xB9, 0x3E, 0x01, 0x02}, 1, -6, -3530}, // 14654 and a word: v 131330, (12, 3530), quadrant 2
        {{0x3F, 0xFF, 0xFF, 0xFF}, 1, 5329, 651},  // the largest code: (10658, 651)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run([&] {
                      FontStream* s = Stream(c.bytes);
                      int32_t dx = -99, dy = -99;
                      EXPECT_EQ(DecodeCompactPoint(s, &dx, &dy), c.onCurve);
                      EXPECT_EQ(dx, c.dx);
                      EXPECT_EQ(dy, c.dy);
                      EXPECT_EQ(FontStream_Tell(s), c.bytes.size()); // the whole point read
                      FontStream_Release(s, nullptr);
                  }),
                  0)
            << int(c.bytes[0]) << " " << int(c.bytes[1]);
    }
}

TEST_F(CompactGlyphTest, SimpleGlyph)
{
    const Bytes glyph = {
        0x00, 0x02,                         // two contours
        0x02, 0x01,                         // three points, then two
        0x00, 0x00, 0x00, 0x64, 0x00, 0xC8, // (100, 200) on
        0x0C, 0x41,                         // 3137: (10, 20) -> (5, 20) on
        0x80, 0x06,                         // (-6, 0) -> (-3, 0) on
        0x40, 0x00, 0xFF, 0xCE, 0x00, 0x0A, // (-50, 10) off
        0xC8, 0x98,                         // 2200 in quadrant 3: (1, -1) -> (0, -1) off
    };
    EXPECT_EQ(Read(glyph,
                   [](GlyphRecord* g) {
                       ASSERT_EQ(g->contourCount, 2);
                       ASSERT_EQ(g->pointCount, 5);
                       EXPECT_EQ(g->curveOrder, 2);
                       EXPECT_EQ(g->startPoints[1], 3);
                       EXPECT_EQ(g->endPoints[0], 2);
                       EXPECT_EQ(g->endPoints[1], 4);
                       const int16_t x[] = {100, 105, 102, 52, 52}, y[] = {200, 220, 220, 230, 229};
                       const uint8_t on[] = {1, 1, 1, 0, 0};
                       for (int i = 0; i < 5; ++i) {
                           EXPECT_EQ(g->fontX[i], x[i]) << i;
                           EXPECT_EQ(g->fontY[i], y[i]) << i;
                           EXPECT_EQ(g->onCurve[i], on[i]) << i;
                       }
                       EXPECT_EQ(g->xMin, 52);
                       EXPECT_EQ(g->yMax, 230);
                       // Phantom points from lsb 10, advance 500, tsb 20, advance height 1000.
                       const int16_t px[] = {42, 542, 292, 292}, py[] = {0, 0, 250, -750};
                       for (int i = 0; i < 4; ++i) {
                           EXPECT_EQ(g->fontX[5 + i], px[i]) << i;
                           EXPECT_EQ(g->fontY[5 + i], py[i]) << i;
                       }
                   }),
              0);
}

TEST_F(CompactGlyphTest, CompositeKeepsItsComponentRecords)
{
    const Bytes glyph = {
        0x80, 0x00,                                     // composite
        0x00, 0x23, 0x00, 0x03, 0x00, 0x10, 0xFF, 0xF0, // word offsets (16, -16), more follow
        0x00, 0x08, 0x00, 0x04, 0x03, 0x05, 0x20, 0x00, // byte points 3, 5 with scale 0.5
    };
    EXPECT_EQ(Read(glyph,
                   [](GlyphRecord* g) {
                       EXPECT_LT(g->contourCount, 0);
                       EXPECT_EQ(g->pointCount, 0);
                       const int16_t words[] = {0x23, 3, 16, -16, 8, 4, 0x0305, 0x2000};
                       ASSERT_EQ(g->componentLength, 8);
                       for (int i = 0; i < 8; ++i)
                           EXPECT_EQ(g->components[i], words[i]) << i;
                       // Phantom points with xMin and yMax 0.
                       const int16_t px[] = {-10, 490, 240, 240}, py[] = {0, 0, 20, -980};
                       for (int i = 0; i < 4; ++i) {
                           EXPECT_EQ(g->fontX[i], px[i]) << i;
                           EXPECT_EQ(g->fontY[i], py[i]) << i;
                       }
                   }),
              0);
}

TEST_F(CompactGlyphTest, DamagedGlyphsFail)
{
    const Bytes cases[] = {
        {0x00, 0x01, 0xFF, 0x7F},             // one contour of 16,384 points, none of them there
        {0x00, 0x01, 0x80, 0x80, 0x02},       // a contour of 32,769 points: past the 16-bit count
        {0x00, 0x02, 0xFE, 0xFF, 0x01, 0x80, 0x80, 0x01}, // the second contour ends past 32,767
        {0x00, 0x01, 0x00, 0x00},             // a point cut short
        {0x80, 0x00, 0x00, 0x20, 0x00, 0x01}, // a component cut short
    };
    for (const Bytes& bytes : cases) {
        EXPECT_EQ(Read(bytes, [](GlyphRecord*) { ADD_FAILURE() << "read"; }), kFontErrorBadData);
        Fresh();
    }
}
