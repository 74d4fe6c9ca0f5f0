// Expected points worked out with Python's math module (see each table's comment).
#include "ui/windows/editor/OutlineCircle.h"
#include "ui/windows/editor/OutlinePath.h"

#include "editor/parts/IOutlinePart.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace OV::Editor;

namespace {

// Absolute and per coordinate. The expected values are rounded decimals and the results pass
// through float square roots and trigonometry, so comparing for equality would fail on correct
// code.
constexpr float kTolerance = 1e-4f;
constexpr float kPi = std::numbers::pi_v<float>;

void ExpectPoint(sOutlinePoint actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, kTolerance);
    EXPECT_NEAR(actual.y, y, kTolerance);
}

// Gives three different coordinates, so a circle that picked the wrong axes could not pass: from
// (7, 1.5, -2) the side view has to keep (1.5, -2) and drop the first value.
class cFixedPart final : public IOutlinePart
{
public:
    void GetOutlinePoint(float (&point)[3]) const override
    {
        point[0] = 7.0f;
        point[1] = 1.5f;
        point[2] = -2.0f;
    }
    float GetOutlineRadius() const override { return 0.25f; }
};

} // namespace

// Checks the order of the two points as well as their places: the one at -h along the normal comes
// first. In the third row d = 5, a = (9 - 6.25 + 25) / 10 = 2.775 and h = 1.1399. The foot is
// (2.665, 4.22) and the normal (-0.8, 0.6), so the first point is (3.5769, 3.5361).
TEST(OutlineIntersections, CirclesTable)
{
    struct Case
    {
        sOutlinePoint a;
        float ra;
        sOutlinePoint b;
        float rb;
        // Says how many of the points below are compared; the ones left as {} are never looked at.
        int32_t count;
        sOutlinePoint first, second;
    };
    // math: a = (ra^2 - rb^2 + d^2) / 2d, h = sqrt(ra^2 - a^2), points a -/+ h along the normal.
    const Case cases[] = {
        {{0, 0}, 1, {2, 0}, 1, 1, {1, 0}, {}},                                      // touching outside
        {{0, 0}, 2, {3, 0}, 2, 2, {1.5f, -1.3228757f}, {1.5f, 1.3228757f}},         // symmetric pair
        {{1, 2}, 3, {4, 6}, 2.5f, 2, {3.5769210f, 3.5360592f}, {1.7530790f, 4.9039408f}},
        {{0, 0}, 1, {5, 0}, 1, 0, {}, {}},                                          // apart
        {{0, 0}, 3, {0.5f, 0}, 1, 0, {}, {}},                                       // one inside the other
        {{0, 0}, 1, {0, 0}, 1, 0, {}, {}},                                          // concentric, equal
        {{0, 0}, 1, {0, 0}, 2, 0, {}, {}},                                          // concentric
    };
    for (const Case& c : cases) {
        sOutlinePoint out[2];
        // An ASSERT rather than an EXPECT, because a wrong count would leave entries of out
        // unwritten and the point checks below would read them.
        ASSERT_EQ(IntersectCircles(c.a, c.ra, c.b, c.rb, out), c.count) << c.b.x << "," << c.b.y;
        if (c.count >= 1)
            ExpectPoint(out[0], c.first.x, c.first.y);
        if (c.count == 2)
            ExpectPoint(out[1], c.second.x, c.second.y);
    }
}

// The point further along from p towards q has to come first, which the secant row shows: going
// from x = -2 to x = 2, x = 0.866 is listed before x = -0.866. Equal p and q give no direction and
// so no points, even though that point lies inside the circle.
TEST(OutlineIntersections, LineCircleTable)
{
    struct Case
    {
        sOutlinePoint p, q;
        int32_t count;
        sOutlinePoint first, second;
    };
    // Circle (1, 1) radius 2 for the first row (the line through the centre along (1, 2)/sqrt 5),
    // the unit circle at the origin for the others.
    sOutlinePoint out[2];
    // Along (1, 2)/sqrt 5 a radius of 2 is the step (0.8944272, 1.7888544). Added to the centre
    // (1, 1) it gives the first point, subtracted the second.
    ASSERT_EQ(IntersectLineCircle({-1, -3}, {3, 5}, {1, 1}, 2, out), 2);
    ExpectPoint(out[0], 1.8944272f, 2.7888544f);
    ExpectPoint(out[1], 0.1055728f, -0.7888544f);
    const Case cases[] = {
        {{-2, 1}, {2, 1}, 1, {0, 1}, {}},                               // tangent
        {{-2, 0.5f}, {2, 0.5f}, 2, {0.8660254f, 0.5f}, {-0.8660254f, 0.5f}}, // secant
        {{-2, 3}, {2, 3}, 0, {}, {}},                                   // misses
        {{0.5f, 0.5f}, {0.5f, 0.5f}, 0, {}, {}},                        // p = q
    };
    for (const Case& c : cases) {
        ASSERT_EQ(IntersectLineCircle(c.p, c.q, {0, 0}, 1, out), c.count) << c.p.y;
        if (c.count >= 1)
            ExpectPoint(out[0], c.first.x, c.first.y);
        if (c.count == 2)
            ExpectPoint(out[1], c.second.x, c.second.y);
    }
}

// The point comes first, then the two ends of the line. Looking along +x, right is the side of
// negative y, and a point on the line itself does not count as right of it.
TEST(OutlineIntersections, RightOfLine)
{
    EXPECT_TRUE(IsRightOfLine({1, -1}, {0, 0}, {2, 0}));
    EXPECT_FALSE(IsRightOfLine({1, 1}, {0, 0}, {2, 0}));
    EXPECT_FALSE(IsRightOfLine({1, 0}, {0, 0}, {2, 0}));
}

TEST(OutlineCircle, TakesThePartsSideView)
{
    // The temporary part is destroyed at the end of this declaration, so the checks below hold
    // only if the circle has read the centre and radius during construction.
    const cOutlineCircle circle(9, cFixedPart{});
    ExpectPoint(circle.GetCentre(), 1.5f, -2.0f);
    EXPECT_FLOAT_EQ(circle.GetRadius(), 0.25f);
    EXPECT_EQ(circle.GetTag(), 9u);
}

// One call on either circle has to fill both lists, so a caller handles each pair once.
TEST(OutlineCircle, CircleCrossingsGoToBoth)
{
    cOutlineCircle a(1, {0, 0}, 2);
    cOutlineCircle b(2, {3, 0}, 2);
    a.AddCircleCrossings(b);
    ASSERT_EQ(a.GetCrossings().size(), 2u);
    ASSERT_EQ(b.GetCrossings().size(), 2u);
    // The entry in b's list still names the circle the call was made on as mpCircle and the
    // argument as mpOther. Code walking b's list must therefore not take mpOther for the circle at
    // the far side; here it is b itself.
    EXPECT_EQ(b.GetCrossings()[0].mpCircle, &a);
    EXPECT_EQ(b.GetCrossings()[0].mpOther, &b);
    EXPECT_EQ(a.GetCrossings()[1].mKind, sOutlineCrossing::kWithCircle);
    ExpectPoint(a.GetCrossings()[1].mPoint, 1.5f, 1.3228757f);
}

TEST(OutlineCircle, TangentSegmentCountsOnlyInsideItsBox)
{
    // Only the address matters: it identifies the segment's owner and comes back unchanged as
    // mpOther.
    const int owner = 0;
    cOutlineCircle circle(1, {0, 0}, 1);
    // The line y = 1 touches the unit circle at x = 0, but this segment covers only x from 1 to 2.
    // The second call covers -2 to 2, so the same touching point counts there.
    circle.AddSegmentCrossings({1, 1}, {2, 1}, &owner); // touches at (0, 1), outside the box
    EXPECT_TRUE(circle.GetCrossings().empty());
    circle.AddSegmentCrossings({-2, 1}, {2, 1}, &owner);
    ASSERT_EQ(circle.GetCrossings().size(), 1u);
    EXPECT_EQ(circle.GetCrossings()[0].mKind, sOutlineCrossing::kWithSegment);
    EXPECT_EQ(circle.GetCrossings()[0].mpOther, &owner);
    ExpectPoint(circle.GetCrossings()[0].mPoint, 0, 1);
}

TEST(OutlineCircle, SmallestTurn)
{
    // Only the from point itself: a full turn and no crossing, either way.
    cOutlineCircle lone(1, {0, 0}, 1);
    cOutlineCircle touching(2, {2, 0}, 1);
    // The circles touch at (1, 0), exactly where the walk below starts. If that counted as a turn
    // of zero, the walk would stop where it began.
    lone.AddCircleCrossings(touching);
    ASSERT_EQ(lone.GetCrossings().size(), 1u);
    sOutlineTurn turn = lone.SmallestTurn({1, 0}, true);
    EXPECT_FLOAT_EQ(turn.mAngle, 2 * kPi);
    EXPECT_EQ(turn.mpCrossing, nullptr);
    turn = lone.SmallestTurn({1, 0}, false);
    EXPECT_FLOAT_EQ(turn.mAngle, -2 * kPi);
    EXPECT_EQ(turn.mpCrossing, nullptr);

    // Crossings at (0, 1) and (0, -1), walking from (1, 0): a quarter turn each way.
    cOutlineCircle circle(3, {0, 0}, 1);
    const int owner = 0;
    circle.AddSegmentCrossings({-2, 1}, {2, 1}, &owner);
    circle.AddSegmentCrossings({-2, -1}, {2, -1}, &owner);
    ASSERT_EQ(circle.GetCrossings().size(), 2u);
    // With true the angle is positive and leads from (1, 0) to (0, -1), the crossing added second;
    // with false it is negative and leads to (0, 1). The result points at the entry in the
    // circle's own list, not at a copy.
    turn = circle.SmallestTurn({1, 0}, true);
    EXPECT_NEAR(turn.mAngle, kPi / 2, kTolerance);
    EXPECT_EQ(turn.mpCrossing, &circle.GetCrossings()[1]);
    turn = circle.SmallestTurn({1, 0}, false);
    EXPECT_NEAR(turn.mAngle, -kPi / 2, kTolerance);
    EXPECT_EQ(turn.mpCrossing, &circle.GetCrossings()[0]);
}

// The fraction is of the whole length, not of the segment count. At 0.75 of length 2 the sample is
// 1.5 along: the line uses up 1, leaving 0.5 radian of arc, so the point is (1 - sin 0.5, 1 - cos
// 0.5). The fraction 3 is held at the end, and an empty path gives the origin.
TEST(OutlinePath, SamplesByLength)
{
    cOutlinePath empty;
    ExpectPoint(empty.PointAt(0.5f), 0, 0);

    // A unit line to (1, 0), then an arc of radius 1 about (1, 1) sweeping 1 radian.
    cOutlinePath path;
    path.AddLine({0, 0}, {1, 0});
    // The arc starts where the line ends, so the path has no jump at fraction 0.5. Its length is
    // radius times sweep, 1 x 1, which makes the total 2.
    path.AddArc({1, 1}, 1, {1, 0}, 1);
    EXPECT_FLOAT_EQ(path.GetLength(), 2.0f);
    struct Case
    {
        float fraction;
        sOutlinePoint point; // math: (1 + sin(-sweep t), 1 - cos(sweep t)) on the arc
    };
    const Case cases[] = {
        {0.0f, {0, 0}},
        {0.25f, {0.5f, 0}},
        {0.5f, {1, 0}},
        {0.75f, {0.5205745f, 0.1224174f}},
        {1.0f, {0.1585290f, 0.4596977f}},
        {3.0f, {0.1585290f, 0.4596977f}},
    };
    for (const Case& c : cases)
        ExpectPoint(path.PointAt(c.fraction), c.point.x, c.point.y);
    path.Clear();
    EXPECT_EQ(path.GetSegmentCount(), 0u);
    EXPECT_FLOAT_EQ(path.GetLength(), 0.0f);
}
