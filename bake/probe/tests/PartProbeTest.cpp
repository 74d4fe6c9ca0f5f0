// The sweep probe's shapes: spheres (outside, inside, behind), sweeps, planes one- and
// two-sided, the nearest hit, and a ray without direction. Expected points worked out by hand.
#include "bake/probe/PartProbe.h"

#include <gtest/gtest.h>

namespace {

void ExpectHit(const cPartProbe& probe, float x, float y, float z)
{
    ASSERT_TRUE(probe.HasHit());
    EXPECT_NEAR(probe.Hit()[0], x, 1e-5f);
    EXPECT_NEAR(probe.Hit()[1], y, 1e-5f);
    EXPECT_NEAR(probe.Hit()[2], z, 1e-5f);
}

TEST(PartProbeTest, SphereHitsOnItsNearSide)
{
    struct Case
    {
        float origin[3], direction[3], centre[3], radius;
        bool hit;
        float point[3];
    } cases[] = {
        {{0, 0, 0}, {2, 0, 0}, {5, 0, 0}, 1, true, {4, 0, 0}},         // t = 2 along a direction of length 2
        {{5, 0.5f, 0}, {1, 0, 0}, {5, 0, 0}, 1, true, {5, 0.5f, 0}},   // inside: the origin itself
        {{0, 0, 0}, {-1, 0, 0}, {5, 0, 0}, 1, false, {}},             // behind the origin
        {{0, 3, 0}, {1, 0, 0}, {5, 0, 0}, 1, false, {}},              // passes by
    };
    for (const Case& c : cases)
    {
        cPartProbe probe(c.origin, c.direction);
        probe.ProbeSphere(c.centre, c.radius);
        EXPECT_EQ(probe.HasHit(), c.hit);
        if (c.hit)
            ExpectHit(probe, c.point[0], c.point[1], c.point[2]);
    }
}

TEST(PartProbeTest, NearestHitIsKept)
{
    const float origin[3] = {0, 0, 0}, direction[3] = {1, 0, 0};
    const float far[3] = {10, 0, 0}, nearer[3] = {4, 0, 0};
    cPartProbe probe(origin, direction);
    probe.ProbeSphere(far, 1);
    probe.ProbeSphere(nearer, 1);
    probe.ProbeSphere(far, 2);
    ExpectHit(probe, 3, 0, 0);
    EXPECT_FLOAT_EQ(probe.HitDistance(), 3.0f);
}

TEST(PartProbeTest, SweepSpheresStartPastItsFirstEnd)
{
    const float origin[3] = {0, -5, 0}, direction[3] = {0, 1, 0};
    // 0.05 long: n = 0, nothing probed even though the ray crosses the first end's sphere.
    const float a[3] = {0, 0, 0}, shortEnd[3] = {0.05f, 0, 0};
    cPartProbe shortSweep(origin, direction);
    EXPECT_EQ(shortSweep.ProbeSweep(a, 1, shortEnd, 1), 0);
    EXPECT_FALSE(shortSweep.HasHit());
    // 1 long: ten spheres at x = 0.1 i with radius 0.5 + 0.05 i; the ray at x = 0 meets the
    // third (centre 0.3, radius 0.65) first, at y = -sqrt(0.65^2 - 0.3^2).
    const float longEnd[3] = {1, 0, 0};
    cPartProbe sweep(origin, direction);
    EXPECT_EQ(sweep.ProbeSweep(a, 0.5f, longEnd, 1.0f), 10);
    ExpectHit(sweep, 0, -0.5766281f, 0);
}

// A long sweep gives the sphere test's own answers, every step tested, even when a direction
// out of the usual range makes that test round: twenty spheres of radius 1 at x = 4, y = 1.5,
// z = -0.9 .. 1 (none reaches the x axis), the ray along x from the origin.
TEST(PartProbeTest, LongSweepKeepsEveryStepForDirectionsOutOfRange)
{
    struct Case
    {
        float direction, radius, x, y;
        bool hit;
        float point;
    } cases[] = {
        // 1.5 * 2^-75: |d|^2 rounds down to 2^-149, b^2 = 18 * 2^-149 exactly and
        // (|o|^2 - r^2) |d|^2 rounds to 17 * 2^-149 where z^2 < 0.25; the nearest of those
        // "hits" lies at x = 0.75 (6 - sqrt 2).
        {1.5f * 0x1p-75f, 1, 4, 1.5f, true, 0.75f * (6.0f - 1.41421356f)},
        // 2^60: b^2 = (20 * 2^60)^2 overflows while (|o|^2 - r^2) 2^120 = (231 + z^2) 2^120 does
        // not, so each sphere reaching the axis is met at the origin.
        {0x1p60f, 13, 20, 0, true, 0},
        // A direction of length 1 through the same tiny-direction sweep meets nothing.
        {1, 1, 4, 1.5f, false, 0},
    };
    const float origin[3] = {0, 0, 0};
    for (const Case& c : cases)
    {
        const float direction[3] = {c.direction, 0, 0};
        const float a[3] = {c.x, c.y, -1}, b[3] = {c.x, c.y, 1};
        cPartProbe probe(origin, direction);
        EXPECT_EQ(probe.ProbeSweep(a, c.radius, b, c.radius), 20);
        EXPECT_EQ(probe.HasHit(), c.hit) << c.direction;
        if (c.hit)
            ExpectHit(probe, c.point, 0, 0);
    }
}

TEST(PartProbeTest, OneSidedWallsNearlyAlongTheRayAreIgnored)
{
    struct Case
    {
        float direction[3];
        bool oneSided;
        bool hit;
    } cases[] = {
        {{0.45f, 0, 1}, true, false},  // |d . n| = 0.45: along the wall
        {{0.46f, 0, 1}, true, true},
        {{0.45f, 0, 1}, false, true},  // two-sided planes are never skipped for that
        {{0, 0, 1}, false, false},     // parallel
        {{-1, 0, 0}, true, false},     // the wall lies behind
    };
    const float origin[3] = {0, 0, 0}, point[3] = {2, 0, 0}, normal[3] = {-1, 0, 0};
    for (const Case& c : cases)
    {
        cPartProbe probe(origin, c.direction);
        probe.ProbePlane(point, normal, c.oneSided);
        EXPECT_EQ(probe.HasHit(), c.hit) << c.direction[0] << " " << c.oneSided;
        if (c.hit) {
            EXPECT_NEAR(probe.Hit()[0], 2.0f, 1e-5f);
        }
    }
}

TEST(PartProbeTest, ZeroDirectionProbesNothing)
{
    const float origin[3] = {0, 0, 0}, zero[3] = {0, 0, 0}, centre[3] = {0, 0, 0};
    cPartProbe probe(origin, zero);
    EXPECT_FALSE(probe.CanHit());
    float t = -1.0f;
    EXPECT_FALSE(probe.RaySphere(centre, 1.0f, t));
    EXPECT_EQ(t, -1.0f);
    probe.ProbeSphere(centre, 1.0f); // the origin is inside, yet nothing is hit
    const float normal[3] = {0, 0, 1};
    probe.ProbePlane(centre, normal, false);
    EXPECT_FALSE(probe.HasHit());
}

} // namespace
