// The scan converter's rules on small hand-made outlines (26.6 units, pixel centres at 32
// modulo 64).
#include "text/engine/FontMemory.h"
#include "text/engine/OutlineScanConverter.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// Contours lie one after another in shared point arrays, in the layout that ScanConverter::Create
// takes. Contour marks each point as on the curve, so these shapes have straight edges alone.
struct Outline
{
    std::vector<int16_t> starts, ends;
    std::vector<int32_t> x, y;
    std::vector<uint8_t> on;

    void Contour(const std::vector<std::pair<int32_t, int32_t>>& points)
    {
        // The start is read before the points are added and the end after them, and both are
        // inclusive: a second box gets 4 and 7. An empty list would put the end before the start.
        starts.push_back(int16_t(x.size()));
        for (const auto& [px, py] : points) {
            x.push_back(px);
            y.push_back(py);
            on.push_back(1);
        }
        ends.push_back(int16_t(x.size() - 1));
    }
    // A clockwise rectangle (outer contours run clockwise).
    void Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { Contour({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}); }
};

// One object feeds two calls: margin goes to Render, while mode, the drop-out switches,
// centreChoice and keepStubs go to Create.
struct Options
{
    uint8_t mode = 0;
    bool rowDropout = false, columnDropout = false, centreChoice = false, keepStubs = false;
    bool metricsOnly = false, widen = false;
    int32_t margin = 0;
};

using Pixels = std::set<std::pair<int32_t, int32_t>>; // absolute (column, row)

// OneBit and RowCrossings each build a converter, read what they need and delete it inside Run,
// whose result of 0 means that no error came up. Tests that look at the converter itself call
// Create within their own Run.
class ScanConverterTest : public EngineTest
{
protected:
    // Takes the outline by reference because the converter is handed pointers into its vectors, so
    // the caller's object has to stay in place.
    ScanConverter* Create(Outline& o, const Options& opt)
    {
        return ScanConverter::Create(mMem, int32_t(o.ends.size()), o.starts.data(), o.ends.data(), o.x.data(), o.y.data(),
                                     o.on.data(), opt.mode, 2, opt.rowDropout, opt.columnDropout, opt.centreChoice,
                                     opt.keepStubs, 0, false);
    }
    // The set pixels of a one-bit render, or the grey values by pixel.
    Pixels OneBit(Outline o, const Options& opt = {})
    {
        Pixels out;
        EXPECT_EQ(Run([&] {
                      ScanConverter* sc = Create(o, opt);
                      ScanConverter::Render(sc, false, nullptr, nullptr, false, nullptr, opt.margin);
                      // top and right are exclusive bounds.
                      for (int32_t row = sc->bottom; row < sc->top; ++row)
                          for (int32_t col = sc->left; col < sc->right; ++col) {
                              const uint8_t* line = sc->bitmap + (sc->top - 1 - row) * sc->stride;
                              const int32_t c = col - sc->left;
                              if ((line[c >> 3] >> (7 - (c & 7))) & 1)
                                  out.insert({col, row});
                          }
                      // Saved before the converter goes, for the test to read afterwards; every
                      // call to OneBit replaces it.
                      mRowDropoutUsed = sc->rowDropoutUsed;
                      ScanConverter::Delete(sc);
                  }),
                  0);
        return out;
    }
    int32_t RowCrossings(Outline o, int32_t row)
    {
        int32_t n = 0;
        EXPECT_EQ(Run([&] {
                      ScanConverter* sc = Create(o, {});
                      // The crossings are there as soon as Create returns, so nothing is rendered.
                      // rows begins at rowBase, so row has to be one that the outline reaches.
                      for (const ScanCrossing* c = sc->rows[row - sc->rowBase]; c; c = c->next)
                          ++n;
                      ScanConverter::Delete(sc);
                  }),
                  0);
        return n;
    }
    bool mRowDropoutUsed = false;
};

// rowTo is excluded: Column(0, 0, 10) is rows 0 to 9.
Pixels Column(int32_t col, int32_t rowFrom, int32_t rowTo)
{
    Pixels p;
    for (int32_t r = rowFrom; r < rowTo; ++r)
        p.insert({col, r});
    return p;
}

} // namespace

TEST_F(ScanConverterTest, ThinStemAndDropoutControl)
{
    Outline stem;
    stem.Box(40, 0, 90, 640); // covers no column centre (32, 96)
    EXPECT_TRUE(OneBit(stem).empty());
    EXPECT_FALSE(mRowDropoutUsed);
    Options dropout;
    dropout.rowDropout = true;
    // One pixel per row: the one holding x = 40.
    EXPECT_EQ(OneBit(stem, dropout), Column(0, 0, 10));
    EXPECT_TRUE(mRowDropoutUsed);
    // Centre choice: the one holding (40 + 90 + 1) >> 1 = 65.
    dropout.centreChoice = true;
    // 65 >> 6 is 1, so the whole stem moves one column to the right.
    EXPECT_EQ(OneBit(stem, dropout), Column(1, 0, 10));
}

TEST_F(ScanConverterTest, StubTestCancelsTheTipOfAThinTail)
{
    // A thin tail (rows 0 to 4) beside a taller box that keeps row 5 inside the bitmap: the
    // tail's top row continues into no row above and no column crosses its top edge.
    Outline tail;
    // 320 units are five rows, so the tip is row 4.
    tail.Box(40, 0, 90, 320);
    tail.Box(640, 0, 1280, 640);
    Options dropout;
    dropout.rowDropout = true;
    const Pixels stubbed = OneBit(tail, dropout);
    for (int32_t row = 0; row < 4; ++row)
        EXPECT_EQ(stubbed.count({0, row}), 1u) << row;
    // The tip's pixel has to vanish, not move: neither column 0 nor its neighbour is set.
    EXPECT_EQ(stubbed.count({0, 4}), 0u);
    EXPECT_EQ(stubbed.count({1, 4}), 0u);
    dropout.keepStubs = true;
    // With keepStubs the same row comes back, so it was the stub test that removed it.
    EXPECT_EQ(OneBit(tail, dropout).count({0, 4}), 1u);
}

TEST_F(ScanConverterTest, VerticesOnARowCentre)
{
    // Two rising edges meeting on the centre of row 1 (y = 96): one crossing there, with the
    // falling right side's.
    Outline rising;
    // The other crossing is the right side at x = 300. Counting the vertex for both of its edges
    // would give 3, and for neither of them 1.
    rising.Contour({{0, 0}, {64, 96}, {128, 200}, {300, 200}, {300, 0}});
    EXPECT_EQ(RowCrossings(rising, 1), 2);
    // A peak on the centre: two crossings at the vertex.
    Outline peak;
    // Here the outline turns back at the vertex, so both edges count and the row has a pair of
    // crossings at the same x.
    peak.Contour({{0, 0}, {100, 96}, {200, 0}});
    EXPECT_EQ(RowCrossings(peak, 1), 2);
}

TEST_F(ScanConverterTest, HorizontalEdgeOnACentreFillsItsExtent)
{
    Outline box;
    box.Box(10, 32, 200, 100); // the bottom edge lies on row 0's centre
    const Pixels pixels = OneBit(box);
    // The edge runs from x = 10 to 200 and takes in the centres 32, 96 and 160; the next centre,
    // 224, lies beyond it.
    EXPECT_EQ(pixels.count({0, 0}) + pixels.count({1, 0}) + pixels.count({2, 0}), 3u);
    EXPECT_EQ(pixels.count({3, 0}), 0u);
}

TEST_F(ScanConverterTest, GreyFullAndEmptyPixels)
{
    for (const bool widen : {false, true}) {
        EXPECT_EQ(Run([&] {
                      Outline box;
                      // 192 units are three pixels, so the nine pixels are covered completely and
                      // no edge runs through any of them.
                      box.Box(0, 0, 192, 192);
                      Options opt;
                      opt.mode = 1;
                      ScanConverter* sc = Create(box, opt);
                      ScanConverter::Render(sc, false, nullptr, nullptr, widen, nullptr, 0);
                      EXPECT_EQ(sc->left, 0);
                      EXPECT_EQ(sc->bottom, 0);
                      // Grey lines hold one byte per pixel with no padding, which the index in at
                      // relies on.
                      EXPECT_EQ(sc->stride, sc->right - sc->left);
                      const auto at = [&](int32_t col, int32_t row) {
                          return int(sc->bitmap[(sc->top - 1 - row) * sc->stride + col - sc->left]);
                      };
                      // Without widening a full pixel is 126; with it the same pixel becomes 255.
                      for (int32_t r = 0; r < 3; ++r)
                          for (int32_t c = 0; c < 3; ++c)
                              EXPECT_EQ(at(c, r), widen ? 255 : 126) << c << ", " << r;
                      // Column 3 is inside the bitmap although the box ends where it starts: the
                      // crossing at 192 falls in pixel 192 >> 6 = 3.
                      EXPECT_EQ(at(3, 1), 0); // right of the edge at 192
                      ScanConverter::Delete(sc);
                  }),
                  0);
    }
}

TEST_F(ScanConverterTest, MetricsOnlyAllocatesNoBitmap)
{
    EXPECT_EQ(Run([&] {
                  Outline box;
                  box.Box(0, 0, 640, 100);
                  ScanConverter* sc = Create(box, {});
                  // Counted after Create, so that the comparison below shows what Render alone
                  // allocates.
                  const int32_t live = mMem->liveBlocks;
                  // The right edge at 640 falls in pixel 10, which makes 11 columns, and 11
                  // one-bit pixels need two bytes a row.
                  EXPECT_EQ(ScanConverter::Render(sc, true, nullptr, nullptr, false, nullptr, 0), 2); // 11 px
                  EXPECT_EQ(sc->bitmap, nullptr);
                  EXPECT_EQ(mMem->liveBlocks, live);
                  EXPECT_EQ(sc->right - sc->left, 11);
                  ScanConverter::Delete(sc);
              }),
              0);
}

TEST_F(ScanConverterTest, MarginsWidenByAPixel)
{
    // Crossings at x 64 and 256, rows 1 to 3 (centres 96 to 224): pixels 1 to 4 and 1 to 3.
    const struct { int32_t margin, left, bottom; } cases[] = {{0, 1, 1}, {1, 0, 1}, {2, 1, 0}};
    // A margin of 1 adds a column on the left and a margin of 2 a row at the bottom, each leaving
    // the other side alone. right and top are the same in all three cases: one past pixel 256 >> 6
    // = 4 and one past row 3.
    for (const auto& c : cases) {
        EXPECT_EQ(Run([&] {
                      Outline box;
                      box.Box(64, 64, 256, 256);
                      ScanConverter* sc = Create(box, {});
                      ScanConverter::Render(sc, false, nullptr, nullptr, false, nullptr, c.margin);
                      EXPECT_EQ(sc->left, c.left) << c.margin;
                      EXPECT_EQ(sc->bottom, c.bottom) << c.margin;
                      EXPECT_EQ(sc->right, 5) << c.margin;
                      EXPECT_EQ(sc->top, 4) << c.margin;
                      ScanConverter::Delete(sc);
                  }),
                  0);
    }
}

TEST_F(ScanConverterTest, LargeOutlinesTakeTheFixedPointPath)
{
    // A 46,340-unit-wide sliver: its long edge's crossings against the exact rounded-up ones.
    EXPECT_EQ(Run([&] {
                  Outline sliver;
                  sliver.Contour({{0, 0}, {46340, 640}, {46340, 0}});
                  ScanConverter* sc = Create(sliver, {});
                  // Makes sure that the outline is big enough to take the path under test.
                  EXPECT_TRUE(sc->large);
                  for (int32_t row = 0; row < 10; ++row) {
                      const int64_t cy = 64 * row + 32;
                      // The long edge passes x = y * 46340 / 640, so row 0 (y = 32) crosses at
                      // 2317 and row 1 (y = 96) at 6951.
                      const int64_t exact = (cy * 46340 + 639) / 640; // ceiling
                      // The list's first crossing is the sloping edge's; the vertical side at
                      // 46340 lies to its right.
                      const ScanCrossing* c = sc->rows[row - sc->rowBase];
                      ASSERT_NE(c, nullptr);
                      // The coordinate sits above the lowest bit, which is a flag and is 1 for
                      // this edge. It has to be shifted out before comparing.
                      EXPECT_EQ(c->value & 1, 1);
                      EXPECT_NEAR(c->value >> 1, exact, 1) << row;
                  }
                  ScanConverter::Delete(sc);
              }),
              0);
}

TEST_F(ScanConverterTest, ManyCrossingsAndRowsUseExtraBlocksFreedWithTheConverter)
{
    EXPECT_EQ(Run([&] {
                  Outline small; // takes the converter's and the image's scratch blocks
                  small.Box(0, 0, 64, 64);
                  ScanConverter* first = Create(small, {});
                  ScanConverter::Render(first, false, nullptr, nullptr, false, nullptr, 0);
                  ScanConverter::Delete(first);
                  // Counted once the first converter has come and gone, so that the scratch blocks
                  // it took do not look like a leak.
                  const int32_t live = mMem->liveBlocks;
                  Outline comb; // 700 rows of two crossings each, and 40 columns
                  comb.Box(0, 0, 64 * 40, 64 * 700);
                  ScanConverter* sc = Create(comb, {});
                  // 700 rows do not fit the array inside the converter, so rows has to point
                  // elsewhere; the positive blockCount shows that extra blocks were taken.
                  EXPECT_NE(sc->rows, sc->inlineRows);
                  EXPECT_GT(sc->blockCount, 0);
                  ScanConverter::Render(sc, false, nullptr, nullptr, false, nullptr, 0);
                  ScanConverter::Delete(sc);
                  // The count is back at its earlier value, so Delete released the row and
                  // crossing blocks as well as the bitmap.
                  EXPECT_EQ(mMem->liveBlocks, live);
              }),
              0);
}

TEST_F(ScanConverterTest, OutlinesBeyondTheCoordinateRangeFail)
{
    Outline huge;
    // One unit past 1 << 24; the next test stays 64 units below it and is converted.
    huge.Box(0, 0, (1 << 24) + 1, 64);
    EXPECT_EQ(Run([&] {
                  // Create is expected not to return: the error leaves the lambda and Run reports
                  // its code. Reaching ADD_FAILURE means that the outline was accepted.
                  ScanConverter* sc = Create(huge, {});
                  ScanConverter::Delete(sc);
                  ADD_FAILURE() << "converted";
              }),
              kFontErrorOutOfMemory);
}

TEST_F(ScanConverterTest, ImagesLargerThanABlockFail)
{
    // Inside the coordinate limit, but 262,143 pixels square: 8 GB of one-bit rows.
    Outline square;
    square.Box(0, 0, (1 << 24) - 64, (1 << 24) - 64);
    EXPECT_EQ(Run([&] {
                  ScanConverter* sc = Create(square, {});
                  // The same converter gives its metrics without trouble, so the refusal that
                  // follows comes from making the image, not from the outline's size.
                  EXPECT_GT(ScanConverter::Render(sc, true, nullptr, nullptr, false, nullptr, 0), 0); // metrics alone
                  ScanConverter::Render(sc, false, nullptr, nullptr, false, nullptr, 0);
                  ADD_FAILURE() << "rendered";
              }),
              kFontErrorOutOfMemory);
}

TEST_F(ScanConverterTest, ImagesBeyondTheSideLimitFailBeforeAllocating)
{
    // Pixels a side: 4,096 renders; 4,097 is refused, though a one-bit image that size fits a
    // block many times over. A glyph of 272 units per em at 300 pixels asked for 28,170 x 65,561.
    struct Case
    {
        int32_t width, height, error;
    };
    // Each side is tried at the limit and one past it, with the other side small, so a check on
    // one side alone would not pass.
    for (const Case c : {Case{4096, 8, 0}, Case{8, 4096, 0}, Case{4097, 8, kFontErrorOutOfMemory},
                         Case{8, 4097, kFontErrorOutOfMemory}, Case{28170, 65561, kFontErrorOutOfMemory}}) {
        Outline box;
        // The width stops 16 units short because a crossing on a pixel boundary counts for the
        // next column: 4096 * 64 - 16 = 262,128 falls in pixel 4095, giving 4,096 columns. Rows go
        // by centres, so a height of 8 * 64 = 512 ends with row 7 as it is.
        box.Box(0, 0, c.width * 64 - 16, c.height * 64);
        EXPECT_EQ(Run([&] {
                      ScanConverter* sc = Create(box, {});
                      ScanConverter::Render(sc, false, nullptr, nullptr, false, nullptr, 0);
                      // Reached when Render returns, so the sizes are checked for the accepted
                      // cases; a refused one leaves the lambda above.
                      EXPECT_EQ(sc->right - sc->left, c.width);
                      EXPECT_EQ(sc->top - sc->bottom, c.height);
                      ScanConverter::Delete(sc);
                  }),
                  c.error)
            << c.width << " x " << c.height;
        // A refused render never got to Delete, so the next case does not go on with the memory
        // used here.
        if (c.error)
            Fresh();
    }
}

TEST_F(ScanConverterTest, EmptyOutlineGivesAnEmptyBitmap)
{
    EXPECT_EQ(Run([&] {
                  // With no contours the arrays may be null. Drop-out control is on in both
                  // directions, so its passes have to cope with having no rows too.
                  ScanConverter* sc = ScanConverter::Create(mMem, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 2, true,
                                                            true, false, false, 0, false);
                  // No columns means no bytes per row, hence 0. The bounds are compared with each
                  // other because an empty image has no particular position.
                  EXPECT_EQ(ScanConverter::Render(sc, false, nullptr, nullptr, false, nullptr, 0), 0);
                  EXPECT_EQ(sc->right - sc->left, 0);
                  EXPECT_EQ(sc->top - sc->bottom, 0);
                  ScanConverter::Delete(sc);
              }),
              0);
}
