// The outline stroker, the edge snapper and the stroke-font reader. Stroker cases are worked
// by hand on small centre lines (font units); the stroke-font glyphs are those of
// tools/make_hinting_fonts.py, whose stroke.values lists the centre lines it encoded.

#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/OutlineStroker.h"
#include "text/engine/StrokeFont.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// on defaults to 1, so a two-value brace such as {100, 0} is an on-curve point and a third value
// of 0 marks a control point.
struct P
{
    int x, y;
    int on = 1;
};

// Builds small outlines in the test's memory and reads stroker results back as plain point lists,
// so a case can state its shape and its expected corners as literal coordinates.
class StrokeTest : public EngineTest
{
protected:
    // An outline of the given contours (kept as they are, closing points too).
    GlyphRecord* Outline(const std::vector<std::vector<P>>& contours)
    {
        // The advance of 500 is a mark for the phantom points, so a test can see whether they
        // reach the stroked copy.
        GlyphRecord* g = Glyph_NewEmpty(mMem, 0, 500, 0, 0);
        Glyph_ReserveContours(g, int32_t(contours.size()));
        for (const auto& c : contours) {
            // The start index is taken before the contour's points go in, and the end index, which
            // is inclusive, after them. Swapping these steps would make the contour begin at its
            // own end.
            const int start = g->pointCount;
            for (const P& p : c)
                Glyph_AddPoint(g, p.x, p.y, uint8_t(p.on));
            g->startPoints[g->contourCount] = int16_t(start);
            g->endPoints[g->contourCount] = int16_t(g->pointCount - 1);
            ++g->contourCount;
        }
        // The phantom points sit behind the real ones, so their place is known once the last
        // contour is added: with n points, n + 1 is the one that carries the advance.
        const int n = g->pointCount;
        g->fontX[n + 1] = 500;
        return g;
    }

    static std::vector<P> Points(const GlyphRecord* g)
    {
        std::vector<P> out;
        for (int p = 0; p < g->pointCount; ++p)
            out.push_back(P{g->fontX[p], g->fontY[p], g->onCurve[p]});
        return out;
    }

    // Looks for an exact match at any position, so the tests fix which points exist but not where
    // the stroker starts a contour or which way it runs. The on-curve flag must match too.
    static bool Has(const std::vector<P>& points, int x, int y, int on = 1)
    {
        for (const P& p : points)
            if (p.x == x && p.y == y && p.on == on)
                return true;
        return false;
    }
};

} // namespace

TEST_F(StrokeTest, AnOpenTwoPointContourBecomesARectangle)
{
    // Run hands back the engine's error code, and 0 means the body met no engine error. A failed
    // ASSERT inside the lambda leaves just the lambda, skipping the releases after it.
    EXPECT_EQ(Run([&] {
                  // Half width 10 around a line from x 0 to x 100: the sides lie at y -10 and 10,
                  // and a butt cap ends flush with the line, giving the corners at x 0 and 100.
                  GlyphRecord* butt = StrokeOutline(Outline({{{0, 0}, {100, 0}}}), 10, kStrokeJoinMiter, kStrokeCapButt, true);
                  ASSERT_EQ(butt->contourCount, 1);
                  const std::vector<P> b = Points(butt);
                  ASSERT_EQ(b.size(), 4u);
                  EXPECT_TRUE(Has(b, 0, -10) && Has(b, 0, 10) && Has(b, 100, 10) && Has(b, 100, -10));
                  // With four real points, index 5 is the phantom point that Outline set to 500.
                  EXPECT_EQ(butt->fontX[4 + 1], 500); // phantom points copied
                  Glyph_Release(butt);
                  // A square cap carries the sides on by the half width at both ends, so x runs
                  // from -10 to 110 while the point count stays at four.
                  GlyphRecord* square = StrokeOutline(Outline({{{0, 0}, {100, 0}}}), 10, kStrokeJoinMiter, kStrokeCapSquare, true);
                  const std::vector<P> s = Points(square);
                  ASSERT_EQ(s.size(), 4u);
                  EXPECT_TRUE(Has(s, -10, -10) && Has(s, -10, 10) && Has(s, 110, 10) && Has(s, 110, -10));
                  Glyph_Release(square);
              }),
              0);
}

TEST_F(StrokeTest, JoinsAtARightAngleAndAtASpike)
{
    EXPECT_EQ(Run([&] {
                  // Miter: the outer point at (110, -10), w times root 2 from the corner.
                  GlyphRecord* miter = StrokeOutline(Outline({{{0, 0}, {100, 0}, {100, 100}}}), 10, kStrokeJoinMiter,
                                                     kStrokeCapButt, true);
                  std::vector<P> m = Points(miter);
                  // Two points for each of the two caps, one for the outer corner and one for the
                  // inner corner.
                  EXPECT_EQ(m.size(), 6u);
                  EXPECT_TRUE(Has(m, 110, -10));
                  EXPECT_TRUE(Has(m, 90, 10)); // the inner corner
                  // Works the number behind the point above: the offsets 10 and -10 give the root
                  // of 200, about 14.14, which is below the 2w = 20 where a miter gives way to a
                  // bevel.
                  EXPECT_NEAR(std::hypot(110 - 100, -10 - 0), 10 * std::sqrt(2.0), 1e-9);
                  Glyph_Release(miter);
                  // A 20-degree spike: the miter would pass 2w, so a bevel of two points.
                  GlyphRecord* spike = StrokeOutline(Outline({{{0, 0}, {100, 0}, {0, 36}}}), 10, kStrokeJoinMiter,
                                                     kStrokeCapButt, true);
                  m = Points(spike);
                  // One point more than the right angle: four at the caps, one inside and two for
                  // the bevel. A miter here would reach about 10 / sin(9.9 degrees) = 58 from the
                  // corner, well past 20.
                  EXPECT_EQ(m.size(), 7u);
                  // The first bevel point is the corner moved 10 straight down, the end of the
                  // first segment's outer side.
                  EXPECT_TRUE(Has(m, 100, -10));
                  Glyph_Release(spike);
                  // Round: two on-curve and two off-curve outer points.
                  GlyphRecord* round = StrokeOutline(Outline({{{0, 0}, {100, 0}, {100, 100}}}), 10, kStrokeJoinRound,
                                                     kStrokeCapButt, true);
                  m = Points(round);
                  // Four cap points, one inner corner and four along the outer arc.
                  ASSERT_EQ(m.size(), 9u);
                  int off = 0;
                  for (const P& p : m)
                      off += p.on ? 0 : 1;
                  EXPECT_EQ(off, 2);
                  // The arc's on-curve ends are the corner moved by the half width square to
                  // either segment: 10 down from the horizontal one and 10 right of the vertical
                  // one.
                  EXPECT_TRUE(Has(m, 100, -10) && Has(m, 110, 0));
                  Glyph_Release(round);
                  // An off-curve vertex never gets a bevel (nor a round join): one outer point.
                  GlyphRecord* curve = StrokeOutline(Outline({{{0, 0}, {100, 0, 0}, {0, 36}}}), 10, kStrokeJoinBevel,
                                                     kStrokeCapButt, true);
                  m = Points(curve);
                  // The coordinates are those of the spike above, so the drop from seven points to
                  // six comes from the vertex being off-curve, even though a bevel is asked for.
                  EXPECT_EQ(m.size(), 6u);
                  Glyph_Release(curve);
              }),
              0);
}

TEST_F(StrokeTest, AClosedSquareGivesTwoRings)
{
    EXPECT_EQ(Run([&] {
                  // The last argument is false, so the contour is closed from its last point back
                  // to its first. It then has no caps and yields two separate contours.
                  GlyphRecord* g = StrokeOutline(Outline({{{0, 0}, {0, 100}, {100, 100}, {100, 0}}}), 10, kStrokeJoinMiter,
                                                 kStrokeCapButt, false);
                  ASSERT_EQ(g->contourCount, 2);
                  const std::vector<P> p = Points(g);
                  // Miters push the outer ring out by 10 on every side, from -10 to 110, and the
                  // inner ring in by 10, from 10 to 90.
                  EXPECT_TRUE(Has(p, -10, -10) && Has(p, 110, 110));
                  EXPECT_TRUE(Has(p, 10, 10) && Has(p, 90, 90));
                  // The inner ring runs against the outer one.
                  const auto area = [&](int c) {
                      long long a = 0;
                      for (int i = g->startPoints[c]; i <= g->endPoints[c]; ++i) {
                          // The last point pairs with the contour's own first point, since the
                          // next array entry belongs to another contour or is a phantom point.
                          const int j = i == g->endPoints[c] ? g->startPoints[c] : i + 1;
                          a += (long long)g->fontX[i] * g->fontY[j] - (long long)g->fontX[j] * g->fontY[i];
                      }
                      return a;
                  };
                  // A negative product means opposite directions whichever ring the stroker writes
                  // first. With equal directions a non-zero winding fill would cover the hole.
                  EXPECT_LT(area(0) * area(1), 0);
                  Glyph_Release(g);
                  // First and last points equal: closed even with the open flag.
                  g = StrokeOutline(Outline({{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}}), 10, kStrokeJoinMiter,
                                    kStrokeCapButt, true);
                  EXPECT_EQ(g->contourCount, 2);
                  Glyph_Release(g);
              }),
              0);
}

TEST_F(StrokeTest, EdgesSnapToGridLinesForEvenWidthsAndToPixelCentresOtherwise)
{
    // Twice the half width is the stroke width in 64ths of a pixel. 64 gives two pixels, an even
    // width, so 37 goes to 64 and 200 to 192. 32 and 96 give one and three pixels, so the same
    // edges go to the nearest centres, 32 and 224.
    struct Case
    {
        int32_t halfWidth;
        int16_t bottom, top; // where y 37 and y 200 go at one unit per 26.6 unit
    } cases[] = {{64, 64, 192}, {32, 32, 224}, {96, 32, 224}};
    for (const Case& k : cases) {
        Fresh();
        EXPECT_EQ(Run([&] {
                      // Points 0 and 1 make the bottom edge and points 2 and 3 the top one. Both
                      // ends of an edge must land on the same y, or the edge would come out
                      // slanted.
                      GlyphRecord* g = Outline({{{0, 37}, {100, 37}, {100, 200}, {0, 200}}});
                      SnapOutlineEdges(k.halfWidth, g, 0x10000, 0x10000, false);
                      EXPECT_EQ(g->fontY[0], k.bottom) << k.halfWidth;
                      EXPECT_EQ(g->fontY[1], k.bottom) << k.halfWidth;
                      EXPECT_EQ(g->fontY[2], k.top) << k.halfWidth;
                      EXPECT_EQ(g->fontY[3], k.top) << k.halfWidth;
                      Glyph_Release(g);
                  }),
                  0);
    }
}

TEST_F(StrokeTest, ApproxLengthAndIntersections)
{
    // Axis-aligned lengths must come out exact and without sign. The 3-4-5 triangle scaled by 100
    // checks a slanted length whose true value is a whole number.
    EXPECT_EQ(ApproxLength(3, 0), 3);
    EXPECT_EQ(ApproxLength(0, -7), 7);
    EXPECT_EQ(ApproxLength(300, 400), 500);
    int32_t x, y;
    // The result tells whether the crossing lies within the segments. The vertical segment at x 50
    // cuts the horizontal one from 0 to 100 in its middle.
    EXPECT_TRUE(IntersectSegments(0, 0, 100, 0, 50, -50, 50, 50, &x, &y));
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 0);
    // The lines cross at x 150, past the first segment's end at 100. The answer is false, yet the
    // crossing point is still written for the caller to use.
    EXPECT_FALSE(IntersectSegments(0, 0, 100, 0, 150, -50, 150, 50, &x, &y));
    EXPECT_EQ(x, 150);
    EXPECT_FALSE(IntersectSegments(0, 0, 100, 0, 0, 10, 100, 10, &x, &y)); // parallel: midpoint of P1 and P2
    // Halfway from the first segment's end (100, 0) to the second one's start (0, 10), which gives
    // (50, 5), so the outputs hold usable values even without a crossing.
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 5);
}

// --- Stroke fonts ----------------------------------------------------------------------------

namespace {

// One glyph as listed in stroke.values: the advance and the centre lines before the reader shifts
// them by the half width.
struct StrokeGlyphValues
{
    int advance;
    std::vector<std::vector<P>> contours;
};

// Reads one glyph a line: a word, an index, the advance and the contour count, then for each
// contour its point count and x, y, on triples. The index is not kept, so a glyph's number is its
// line's position. A missing file gives an empty list, which the caller's size check catches.
std::vector<StrokeGlyphValues> ReadValues()
{
    std::vector<StrokeGlyphValues> out;
    std::ifstream in(FixturePath("stroke.values"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string word;
        int index, contours;
        StrokeGlyphValues v;
        s >> word >> index >> v.advance >> contours;
        for (int c = 0; c < contours; ++c) {
            int n;
            s >> n;
            std::vector<P> points(static_cast<size_t>(n));
            for (P& p : points)
                s >> p.x >> p.y >> p.on;
            v.contours.push_back(points);
        }
        out.push_back(v);
    }
    return out;
}

// A format-2002 face of two glyphs: glyph 0 empty, glyph 1 the given data.
Bytes StrokeFace(const Bytes& data)
{
    std::map<std::string, Bytes> t;
    t["head"] = HeadTable(2048, 0, 2002);
    t["maxp"] = MaxpTable(2);
    t["hhea"] = HheaTable(800, -200, 0, 2);
    // References to map elements stay valid as further tables are added, so hmtx and sloc can be
    // filled in place.
    Bytes& hmtx = t["hmtx"];
    for (int g = 0; g < 2; ++g) {
        Put16(hmtx, 500);
        Put16(hmtx, 0);
    }
    Bytes& sloc = t["sloc"];
    Put32(sloc, 0x00010000);
    Put16(sloc, 4);
    // A glyph's data ends where the next entry begins: glyph 0 runs from 0 to 0 and is empty,
    // while glyph 1 runs from 0 to the size of the data.
    const uint32_t offsets[4] = {0, 0, uint32_t(data.size()), 0};
    for (int g = 0; g < 4; ++g) {
        Put16(sloc, uint32_t(g));
        Put16(sloc, 0);
        Put32(sloc, offsets[g]);
    }
    Put32(sloc, 0);
    for (int g = 0; g < 4; ++g)
        Put8(sloc, 0);
    t["glyf"] = data;
    return BuildSfnt(t);
}

class StrokeFontTest : public EngineTest
{
};

} // namespace

TEST_F(StrokeFontTest, GlyphsDecodeToTheirCentreLinesWithComponentsAndAdvances)
{
    const Bytes bytes = ReadFile(FixturePath("stroke.ttf"));
    ASSERT_FALSE(bytes.empty());
    const std::vector<StrokeGlyphValues> values = ReadValues();
    ASSERT_EQ(values.size(), 5u);
    // Starts at -1 so that the check for 0 passes only if Open has written a result.
    int error = -1;
    FontObject* font = Open(bytes, kFontKindTrueType, &error);
    ASSERT_EQ(error, 0);
    ASSERT_NE(font->strokeStyle, nullptr);
    ASSERT_NE(font->strokeAdvances, nullptr);
    // Weight 0.5 with widths 16 and 80: H = 48, unfitted without a size (y scale 0).
    EXPECT_EQ(font->strokeStyle->minimumWidth, 16);
    EXPECT_EQ(font->strokeStyle->maximumWidth, 80);
    // With stroking off the glyph comes back as its centre lines, which can be compared point by
    // point with the listed values.
    font->strokeOutline = 0;
    for (size_t g = 0; g < values.size(); ++g) {
        EXPECT_EQ(Run([&] {
                      int16_t advance = 0;
                      FontVerticalOut vertical{};
                      GlyphRecord* glyph = FontObject_GetGlyph(font, int32_t(g), 0, &advance, &vertical);
                      EXPECT_EQ(advance, values[g].advance) << g;
                      EXPECT_EQ(vertical.advanceHeight, 2048);
                      ASSERT_EQ(glyph->contourCount, int(values[g].contours.size())) << g;
                      // Not reset between contours, because the glyph keeps their points back to
                      // back in one array.
                      int p = 0;
                      for (size_t c = 0; c < values[g].contours.size(); ++c) {
                          EXPECT_EQ(glyph->endPoints[c] - glyph->startPoints[c] + 1, int(values[g].contours[c].size()));
                          for (const P& e : values[g].contours[c]) {
                              EXPECT_EQ(glyph->fontX[p], e.x) << g << " point " << p;
                              // The centre lines are raised by H, which here is 16 + 0.5 x (80 -
                              // 16) = 48, while x stays as encoded.
                              EXPECT_EQ(glyph->fontY[p], e.y + 48) << g << " point " << p;
                              EXPECT_EQ(glyph->onCurve[p], e.on) << g << " point " << p;
                              ++p;
                          }
                      }
                      const int n = glyph->pointCount;
                      // Behind the n real points, phantom point n + 1 carries the advance and n +
                      // 2 stands at half of it, in whole units, at the height 2048.
                      EXPECT_EQ(glyph->fontX[n + 1], values[g].advance);
                      EXPECT_EQ(glyph->fontX[n + 2], values[g].advance / 2);
                      EXPECT_EQ(glyph->fontY[n + 2], 2048);
                      Glyph_Release(glyph);
                  }),
                  0);
    }
    // Stroked: the open stroke is one contour, the square two rings.
    font->strokeOutline = 1;
    EXPECT_EQ(Run([&] {
                  int16_t advance = 0;
                  GlyphRecord* glyph = FontObject_GetGlyph(font, 1, 0, &advance, nullptr);
                  EXPECT_EQ(glyph->contourCount, 3);
                  Glyph_Release(glyph);
              }),
              0);
    // Fitted to whole pixels at 16 ppem (y scale 16 / 2048 pixels a unit): 2H = 96 units is
    // 0.75 pixel, fitted to one pixel, H = 64.
    font->strokeOutline = 0;
    // 16 / 2048 as a 16.16 number is 512. Then 96 x 512 = 49,152 is 0.75 of 65,536; rounding to
    // one pixel gives 65,536 / 512 = 128 units for 2H, so H = 64.
    font->scaleY = 512;
    EXPECT_EQ(Run([&] {
                  int16_t advance = 0;
                  GlyphRecord* glyph = FontObject_GetGlyph(font, 1, 0, &advance, nullptr);
                  // The centre line now rises by the fitted 64 instead of 48, so fitting changes
                  // the point positions even when nothing is stroked.
                  EXPECT_EQ(glyph->fontY[0], values[1].contours[0][0].y + 64);
                  Glyph_Release(glyph);
              }),
              0);
    Close(font);
}

TEST_F(StrokeFontTest, PackedCountsAndNumbers)
{
    // Three small streams for the packed forms, where a value is split over bytes with its lowest
    // group first.
    const Bytes header = {0x03, 0x02};
    const Bytes number = {0xF5, 0x03};
    const Bytes pair = {0x31, 0x2A};
    EXPECT_EQ(Run([&] {
                  FontStream* s = Stream(header);
                  StrokeHeader h;
                  ReadStrokeHeader(s, &h);
                  // Each byte adds 1 to the contour count, the second three bits higher: 1 + (1 <<
                  // 3) = 9. Bit 0 of 0x03 is set, so another byte follows; in 0x02 it is clear.
                  EXPECT_EQ(h.contours, 9);
                  EXPECT_EQ(h.plainComponents + h.offsetComponents + h.scaledComponents, 0);
                  FontStream_Release(s, nullptr);
                  s = Stream(number);
                  // The low four bits of the two bytes, 5 and 3, join to 5 + 48 = 53.
                  EXPECT_EQ(ReadStrokeNumber(s), 5u + (3u << 4));
                  FontStream_Release(s, nullptr);
                  s = Stream(pair);
                  StrokeContourPair c;
                  ReadStrokeContourPair(s, &c);
                  // The high four bits feed the first number, 3 + 32 = 35. Bits 1 to 3 feed the
                  // second, 0 from 0x31 and 5 from 0x2A, giving 40, and bit 0 tells whether more
                  // bytes follow.
                  EXPECT_EQ(c.first, 3 + (2 << 4));
                  EXPECT_EQ(c.second, 0 + (5 << 3));
                  FontStream_Release(s, nullptr);
              }),
              0);
}

TEST_F(StrokeFontTest, AdvanceTables)
{
    // Both tables open with a version, an entry count and two 16-bit values, then pairs of glyph
    // and advance. The first has a version the reader turns down; the second ends before its
    // declared count is reached.
    Bytes v2, cut;
    Put32(v2, 0x00020000);
    Put32(v2, 0);
    Put16(v2, 100);
    Put16(v2, 0);
    // Five entries declared, one present.
    Put32(cut, 0x00010000);
    Put32(cut, 5);
    Put16(cut, 100);
    Put16(cut, 0);
    Put16(cut, 7);
    Put16(cut, 30);
    EXPECT_EQ(Run([&] {
                  FontStream* s = Stream(v2);
                  // An unknown version gives no table instead of an engine error, as Run still has
                  // to return 0.
                  EXPECT_EQ(ReadStrokeFontAdvances(mMem, s), nullptr);
                  FontStream_Release(s, nullptr);
                  s = Stream(cut);
                  StrokeFontAdvances* t = ReadStrokeFontAdvances(mMem, s);
                  ASSERT_NE(t, nullptr);
                  // The count drops to the entries really present, so a lookup cannot run on into
                  // entries that were never read.
                  EXPECT_EQ(t->count, 1);
                  // Stored advances come back times eight: glyph 7 has its own entry, 30 x 8 =
                  // 240. Glyph 8 has none and falls back to the header's 100, giving 800.
                  EXPECT_EQ(StrokeFontAdvance(t, 7), 240);
                  EXPECT_EQ(StrokeFontAdvance(t, 8), 800);
                  FreeStrokeFontAdvances(t);
                  FontStream_Release(s, nullptr);
                  // Without 'ffst' the defaults.
                  StrokeFontStyle* style = ReadStrokeFontStyle(mMem, nullptr, 0);
                  EXPECT_EQ(style->minimumWidth, 16);
                  EXPECT_EQ(style->maximumWidth, 80);
                  EXPECT_EQ(style->parameter0, 1);
                  FreeStrokeFontStyle(style);
              }),
              0);
}

TEST_F(StrokeFontTest, BadGlyphDataFails)
{
    // The first row fails in the glyph header, whose first eight bytes all ask for another. The
    // others start with 0x02, a complete header for one contour, so they fail later, in the
    // contour pair or the points.
    struct Case
    {
        const char* what;
        Bytes data;
    } cases[] = {
        {"a header of nine bytes", {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00}},
        {"a contour pair of nine bytes", {0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00}},
        // One contour of 65,536 points: past 32,767 once stroked.
        {"too many points", {0x02, 0xF1, 0xF1, 0xF1, 0xF0}},
        {"points past the data", {0x02, 0x10, 0x00, 0x00}},
        // A size of eight 4-bit groups passes the sign bit.
        {"a size past 31 bits", {0x02, 0xF1, 0xF1, 0xF1, 0xF1, 0xF1, 0xF1, 0xF1, 0xF0}},
    };
    for (const Case& k : cases) {
        Fresh();
        const Bytes face = StrokeFace(k.data);
        int error = -1;
        FontObject* font = Open(face, kFontKindTrueType, &error);
        // The face opens without error although glyph 1 is broken, since the damage shows up when
        // that glyph is asked for.
        ASSERT_EQ(error, 0) << k.what;
        EXPECT_EQ(Run([&] {
                      int16_t advance = 0;
                      // The returned glyph is not used: the call is expected to end in an error,
                      // which Run hands back.
                      FontObject_GetGlyph(font, 1, 0, &advance, nullptr);
                  }),
                  kFontErrorBadData)
            << k.what;
    }
}
