/*
 * Runs ClipPolygon over a table of polygons with expected results and over small cases worked by
 * hand. The hand-made cases pin what callers rely on: vertices inside the rectangle keep their
 * order, a polygon beyond it gives a count of zero, and the returned count is the full one even
 * when the output array is too small. ClipCrossing, which blends two vertices, is tested alone and
 * then through the clipper.
 */
#include "graphics/core/maths/PolygonClipper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ClipCase
{
    std::vector<ClipVertex> mInput;
    std::vector<ClipVertex> mExpected;
};

// Random convex polygons and what the reference clipper (tests/clip_reference.py) makes of them.
const ClipCase kCases[] = {
#include "graphics/core/maths/tests/data/ClipperCases.inc"
};

// Colours must match exactly, as they are packed integers; positions and texture coordinates are
// floats and get a tolerance.
void ExpectSame(const ClipVertex& got, const ClipVertex& want, const char* what)
{
    EXPECT_NEAR(got.mX, want.mX, 1e-4f) << what;
    EXPECT_NEAR(got.mY, want.mY, 1e-4f) << what;
    EXPECT_NEAR(got.mU, want.mU, 1e-5f) << what;
    EXPECT_NEAR(got.mV, want.mV, 1e-5f) << what;
    EXPECT_EQ(got.mColor, want.mColor) << what;
}

TEST(PolygonClipper, RandomConvexPolygonsMatchTheReference)
{
    const ClipRect rect{0.0f, 0.0f, 20.0f, 16.0f};
    int index = 0;
    for (const ClipCase& c : kCases)
    {
        SCOPED_TRACE(index++);
        ClipVertex out[32];
        const uint32_t n = ClipPolygon(rect, c.mInput.data(), uint32_t(c.mInput.size()), out, 32);
        // Stops the test on a wrong count, since the loop indexes both arrays up to n. A table
        // case must not yield more than 32 vertices, because n may exceed the capacity.
        ASSERT_EQ(n, c.mExpected.size());
        for (uint32_t i = 0; i < n; ++i)
            ExpectSame(out[i], c.mExpected[i], "vertex");
    }
}

TEST(PolygonClipper, InsideComesOutUnchangedAndInOrder)
{
    // Four different colours reveal a changed starting vertex or order.
    const ClipVertex square[] = {{1, 1, 0xFF000001u, 0, 0},
                                 {5, 1, 0xFF000002u, 1, 0},
                                 {5, 4, 0xFF000003u, 1, 1},
                                 {1, 4, 0xFF000004u, 0, 1}};
    ClipVertex out[8];
    ASSERT_EQ(ClipPolygon({0, 0, 10, 10}, square, 4, out, 8), 4u);
    for (int i = 0; i < 4; ++i)
        ExpectSame(out[i], square[i], "inside");
}

TEST(PolygonClipper, OutsideGivesNothing)
{
    // Beside, above and diagonally past the rectangle.
    const ClipVertex cases[][3] = {{{11, 1, 0, 0, 0}, {15, 1, 0, 0, 0}, {13, 5, 0, 0, 0}},
                                   {{1, -9, 0, 0, 0}, {5, -9, 0, 0, 0}, {3, -2, 0, 0, 0}},
                                   {{12, 12, 0, 0, 0}, {20, 12, 0, 0, 0}, {16, 18, 0, 0, 0}}};
    for (const auto& tri : cases)
    {
        ClipVertex out[8];
        EXPECT_EQ(ClipPolygon({0, 0, 10, 10}, tri, 3, out, 8), 0u);
    }
}

TEST(PolygonClipper, SmallCapacityWritesWhatFitsAndCountsAll)
{
    // A square over the rectangle's left edge: (0, 2), (4, 2), (4, 6), (0, 6) by hand.
    const ClipVertex square[] = {{-4, 2, 0, 0, 0}, {4, 2, 0, 1, 0}, {4, 6, 0, 1, 1}, {-4, 6, 0, 0, 1}};
    ClipVertex out[3];
    ClipVertex guard{99, 99, 0, 0, 0};
    // This slot lies just past the capacity of 2 passed below, so any overrun replaces the 99.
    out[2] = guard;
    EXPECT_EQ(ClipPolygon({0, 0, 10, 10}, square, 4, out, 2), 4u);
    EXPECT_EQ(out[2].mX, 99.0f);
    EXPECT_EQ(out[0].mX, 0.0f);
    EXPECT_EQ(out[0].mY, 2.0f);
    // The edge runs from x = -4 to 4 and meets x = 0 half way, so u is half way from 0 to 1.
    EXPECT_EQ(out[0].mU, 0.5f);
    EXPECT_EQ(out[1].mX, 4.0f);
    // With capacity 0 a null output is accepted and the count still comes back, so a caller can
    // size its array first.
    EXPECT_EQ(ClipPolygon({0, 0, 10, 10}, square, 4, nullptr, 0), 4u);
}

TEST(PolygonClipper, CrossingBlendsEachChannelTruncated)
{
    // 0 -> 255 at t = 0.5 is 127.5, truncated 127; 255 -> 0 is 255 - 127.5 -> 255 - 127 = 128.
    const ClipVertex a{-10, 5, 0x00FF0010u, 0, 0};
    const ClipVertex b{10, 5, 0xFF000030u, 1, 0};
    const ClipVertex mid = ClipCrossing(a, b, 0.5f);
    EXPECT_EQ(mid.mColor, 0x7F800020u);
    // Through the clipper: the edge crosses x = 0 half way.
    const ClipVertex tri[] = {a, b, {10, 8, 0xFF000030u, 1, 1}};
    ClipVertex out[8];
    const uint32_t n = ClipPolygon({0, 0, 20, 20}, tri, 3, out, 8);
    ASSERT_GE(n, 3u);
    // The vertex is searched for by position because its index in the output is not part of what
    // is tested.
    bool found = false;
    for (uint32_t i = 0; i < n; ++i)
        if (out[i].mX == 0.0f && out[i].mY == 5.0f)
        {
            found = true;
            EXPECT_EQ(out[i].mColor, 0x7F800020u);
            EXPECT_EQ(out[i].mU, 0.5f);
        }
    EXPECT_TRUE(found);
}

} // namespace
