/*
 * Builds glyph outlines point by point and checks how contours close, how the point and contour
 * arrays grow, how contours are reversed and how components merge into one outline. Each test body
 * runs inside Run, which gives back the error code the body ended with: 0 for a body that ran
 * through, kFontErrorBadData for one stopped by a bad point. The fixture's helpers fill a record
 * in font units, copy those times 64 into the scaled arrays, and read either pair of arrays back
 * as plain lists for comparison.
 */
#include "text/engine/FontMemory.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/TrueTypeGlyph.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

using Points = std::vector<std::pair<int, int>>;

class GlyphOutlineTest : public EngineTest
{
protected:
    // A glyph built point by point; each inner list is one closed contour.
    GlyphRecord* Build(const std::vector<Points>& contours)
    {
        GlyphRecord* g = Glyph_NewEmpty(mMem, 0, 500, 800, 1000);
        for (const Points& contour : contours) {
            for (const auto& [x, y] : contour)
                Glyph_AddPoint(g, x, y, 1);
            // A last point that repeats the first with the same flag is dropped here, so the
            // record can hold fewer points than the list.
            Glyph_EndContour(g);
        }
        return g;
    }
    static Points FontPoints(const GlyphRecord* g)
    {
        Points out;
        for (int i = 0; i < g->pointCount; ++i)
            out.emplace_back(g->fontX[i], g->fontY[i]);
        return out;
    }
    // The caller gives the count, so a test can look at the first contour alone, such as 4 of 7
    // points.
    static Points ScaledPoints(const GlyphRecord* g, int count)
    {
        Points out;
        for (int i = 0; i < count; ++i)
            out.emplace_back(g->x[i], g->y[i]);
        return out;
    }
    // Scaled coordinates equal to the font units times 64, phantom points included.
    static void ScaleBy64(GlyphRecord* g)
    {
        // The phantom points sit right behind the outline, from index pointCount on, so the loop
        // has to run past pointCount to give them scaled values too.
        for (int i = 0; i < g->pointCount + kGlyphPhantomPoints; ++i) {
            g->x[i] = g->fontX[i] * 64;
            g->y[i] = g->fontY[i] * 64;
        }
    }
};

} // namespace

TEST_F(GlyphOutlineTest, ClosingPointEqualToTheFirst)
{
    EXPECT_EQ(Run([&] {
                  // The fourth point equals the first and carries the same flag, so three points
                  // remain and the contour ends at index 2.
                  GlyphRecord* g = Build({{{0, 0}, {10, 0}, {10, 10}, {0, 0}}});
                  EXPECT_EQ(g->pointCount, 3);
                  EXPECT_EQ(g->endPoints[0], 2);
                  // The same position with another flag stays.
                  Glyph_AddPoint(g, 20, 20, 1);
                  Glyph_AddPoint(g, 30, 20, 1);
                  Glyph_AddPoint(g, 20, 20, 0);
                  // The return value is the number of contours, not a point index.
                  EXPECT_EQ(Glyph_EndContour(g), 2);
                  EXPECT_EQ(g->pointCount, 6);
                  EXPECT_EQ(g->startPoints[1], 3);
                  EXPECT_EQ(g->endPoints[1], 5);
                  Glyph_Release(g);
              }),
              0);
}

TEST_F(GlyphOutlineTest, EndContourTwiceOrWithoutPointsAddsNothing)
{
    EXPECT_EQ(Run([&] {
                  GlyphRecord* g = Glyph_NewEmpty(mMem, 0, 500, 800, 1000);
                  // With no points there is no contour to close, and the count stays 0.
                  EXPECT_EQ(Glyph_EndContour(g), 0);
                  EXPECT_EQ(g->contourCount, 0);
                  Glyph_AddPoint(g, 1, 2, 1);
                  Glyph_AddPoint(g, 3, 4, 0);
                  EXPECT_EQ(Glyph_EndContour(g), 1);
                  // No point came after the last close, so this call returns the same count and
                  // adds no empty contour.
                  EXPECT_EQ(Glyph_EndContour(g), 1);
                  EXPECT_EQ(g->contourCount, 1);
                  EXPECT_EQ(g->pointCount, 2);
                  Glyph_Release(g);
              }),
              0);
}

TEST_F(GlyphOutlineTest, LineToTheLastPointAddsNothing)
{
    EXPECT_EQ(Run([&] {
                  GlyphRecord* g = Glyph_NewEmpty(mMem, 0, 500, 800, 1000);
                  // The first line on an empty glyph adds its point, as there is no last point to
                  // compare it with.
                  Glyph_LineTo(g, 5, 5);
                  Glyph_LineTo(g, 5, 5);
                  Glyph_LineTo(g, 5, 6);
                  EXPECT_EQ(FontPoints(g), (Points{{5, 5}, {5, 6}}));
                  EXPECT_EQ(g->onCurve[1], 1);
                  Glyph_Release(g);
              }),
              0);
}

TEST_F(GlyphOutlineTest, PointCapacityGrowsByHalfAndThirtyTwo)
{
    EXPECT_EQ(Run([&] {
                  GlyphRecord* g = Glyph_NewEmpty(mMem, 0, 500, 800, 1000);
                  EXPECT_EQ(g->pointsAllocated, 0);
                  // From nothing, 0 + 0 + 32 gives the first 32 places.
                  Glyph_AddPoint(g, 0, 0, 1);
                  EXPECT_EQ(g->pointsAllocated, 32);
                  for (int i = 1; i < 32; ++i)
                      Glyph_AddPoint(g, i, -i, i & 1);
                  EXPECT_EQ(g->pointsAllocated, 32);
                  // The 33rd point finds all 32 places taken, and 32 + 16 + 32 gives 80. The call
                  // returns the new point count.
                  EXPECT_EQ(Glyph_AddPoint(g, 32, -32, 0), 33);
                  EXPECT_EQ(g->pointsAllocated, 80);
                  for (int i = 0; i < 33; ++i) { // kept across the growth
                      EXPECT_EQ(g->fontX[i], i);
                      EXPECT_EQ(g->fontY[i], -i);
                      // Point 0 was added before the loop with flag 1, while the others carry the
                      // lowest bit of their index.
                      EXPECT_EQ(g->onCurve[i], i == 0 ? 1 : (i & 1));
                  }
                  Glyph_Release(g);
              }),
              0);
}

TEST_F(GlyphOutlineTest, PointsPastTheSixteenBitCountFail)
{
    EXPECT_EQ(Run([&] {
                  GlyphRecord* g = Glyph_NewEmpty(mMem, 0, 500, 800, 1000);
                  // 0x7FFF is the largest signed 16-bit count. The mask keeps x between 0 and 255,
                  // so the coordinates stay small and only the count reaches its limit.
                  for (int i = 0; i < 0x7FFF; ++i)
                      Glyph_AddPoint(g, i & 0xFF, 0, 1);
                  EXPECT_EQ(g->pointCount, 0x7FFF);
                  Glyph_AddPoint(g, 1, 1, 1);
                  // The failing add does not return, so this line runs only if the extra point was
                  // accepted.
                  ADD_FAILURE() << "the 32,768th point was taken";
              }),
              kFontErrorBadData);
}

TEST_F(GlyphOutlineTest, ManyContoursLeaveTheInlineStorage)
{
    EXPECT_EQ(Run([&] {
                  std::vector<Points> contours;
                  for (int c = 0; c < 12; ++c)
                      contours.push_back({{c, 0}, {c, 1}});
                  GlyphRecord* g = Build(contours);
                  ASSERT_EQ(g->contourCount, 12);
                  // The start indices begin in storage inside the record. Twelve contours need a
                  // separate array, and the loop below shows that the earlier entries came along.
                  EXPECT_NE(g->startPoints, g->inlineContours);
                  for (int c = 0; c < 12; ++c) {
                      EXPECT_EQ(g->startPoints[c], 2 * c);
                      EXPECT_EQ(g->endPoints[c], 2 * c + 1);
                  }
                  Glyph_Release(g);
              }),
              0);
}

TEST_F(GlyphOutlineTest, ReversalKeepsEachContoursFirstPoint)
{
    EXPECT_EQ(Run([&] {
                  GlyphRecord* g = Build({{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{10, 0}, {11, 1}, {12, 2}}});
                  // One point off the curve shows whether flags travel with their points.
                  g->onCurve[1] = 0;
                  ScaleBy64(g);
                  // With false only the font units turn round. Index 0 of each contour stays and
                  // the rest swap ends, so 0 1 2 3 becomes 0 3 2 1.
                  Glyph_ReverseContours(g, false);
                  EXPECT_EQ(FontPoints(g), (Points{{0, 0}, {3, 3}, {2, 2}, {1, 1}, {10, 0}, {12, 2}, {11, 1}}));
                  EXPECT_EQ(g->onCurve[1], 0); // flags stay
                  EXPECT_EQ(g->x[1], 64);      // the other pair stays
                  Glyph_ReverseContours(g, true);
                  EXPECT_EQ(ScaledPoints(g, 4), (Points{{0, 0}, {192, 192}, {128, 128}, {64, 64}}));
                  // Reversing the font units a second time restores their order, but this call
                  // moves the flags too: the off-curve flag goes from index 1 to index 3.
                  Glyph_ReverseContoursWithFlags(g);
                  EXPECT_EQ(FontPoints(g), (Points{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 0}, {11, 1}, {12, 2}}));
                  EXPECT_EQ(g->onCurve[3], 0);
                  EXPECT_EQ(g->onCurve[1], 1);
                  Glyph_Release(g);
              }),
              0);
}

TEST_F(GlyphOutlineTest, ComponentsMergeInScaledCoordinates)
{
    EXPECT_EQ(Run([&] {
                  GlyphRecord* first = Build({{{0, 0}, {1, 0}, {1, 1}}});
                  ScaleBy64(first);
                  GlyphRecord* accumulated = nullptr;
                  // Rounded offsets (100, -30) -> (128, 0) move the first component only.
                  Glyph_MergeComponent(&accumulated, first, kComponentArgsAreXY | kComponentRoundXYToGrid, 100, -30);
                  // With nothing accumulated, the first component itself becomes the result rather
                  // than a copy, so it is released once, through accumulated, at the end.
                  ASSERT_EQ(accumulated, first);
                  EXPECT_EQ(ScaledPoints(first, 3), (Points{{128, 0}, {192, 0}, {192, 64}}));
                  GlyphRecord* second = Build({{{5, 5}, {6, 5}}});
                  ScaleBy64(second);
                  second->curveOrder = 3;
                  for (int i = 0; i < kGlyphPhantomPoints; ++i)
                      second->x[second->pointCount + i] = 1000 + i;
                  // Point matching: accumulated point 2 (192, 64) onto component point 0 (320, 320).
                  Glyph_MergeComponent(&accumulated, second, kComponentUseMyMetrics, 2, 0);
                  EXPECT_EQ(accumulated->pointCount, 5);
                  EXPECT_EQ(accumulated->contourCount, 2);
                  EXPECT_EQ(accumulated->startPoints[1], 3);
                  EXPECT_EQ(accumulated->endPoints[1], 4);
                  // The match moves the component by (192 - 320, 64 - 320) = (-128, -256), so its
                  // second point (384, 320) lands on (256, 64).
                  EXPECT_EQ(ScaledPoints(accumulated, 5),
                            (Points{{128, 0}, {192, 0}, {192, 64}, {192, 64}, {256, 64}}));
                  // The phantom points now follow five outline points, at index 5 to 8, and keep
                  // 1000 to 1003: the match offset does not move them.
                  EXPECT_EQ(accumulated->x[5], 1000); // the component's metrics
                  EXPECT_EQ(accumulated->x[8], 1003);
                  EXPECT_EQ(accumulated->curveOrder, 3);
                  Glyph_Release(second);
                  Glyph_Release(accumulated);
              }),
              0);
}

TEST_F(GlyphOutlineTest, MatchedPointNumbersOutsideTheOutlinesFail)
{
    // The first outline has points 0 to 2 and the second 0 to 1, so 3 and 2 are each one past the
    // end, and -1 covers the lower bound.
    const struct { int a, b; } cases[] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run([&] {
                      GlyphRecord* first = Build({{{0, 0}, {1, 0}, {1, 1}}});
                      GlyphRecord* accumulated = first;
                      GlyphRecord* second = Build({{{5, 5}, {6, 5}}});
                      // Without kComponentArgsAreXY the two arguments are point numbers.
                      Glyph_MergeComponent(&accumulated, second, 0, c.a, c.b);
                  }),
                  kFontErrorBadData)
            << c.a << ", " << c.b;
        // The failed run used up its context, so the next pair starts with a new one.
        Fresh();
    }
}
