#include "skinner/SkinSurface.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Skinner;

namespace {

constexpr float kIso = 0.01f;

// One blob at the origin, strength 1, radius 1: the surface is the sphere where
// (1 - r^2)^4 = iso.
double SurfaceRadius(double iso, double excess = 0.0)
{
    return std::sqrt(1.0 - std::pow(iso + excess, 0.25));
}

struct UnitBlob : ::testing::Test
{
    cSkinSurface mSurface{kIso};
    void SetUp() override
    {
        const float c[3] = {0, 0, 0};
        mSurface.AddBlob(c, 1.0f, 1.0f, 1);
        ASSERT_TRUE(mSurface.BuildCells(0.05f));
    }
};

} // namespace

TEST(SkinSurfaceSearchTest, CrossingStopsAtOnceOnTheSurface)
{
    cSkinSurface s(kIso);
    const float c[3] = {0, 0, 0};
    s.AddBlob(c, 1.0f, 1.0f, 1);
    ASSERT_TRUE(s.BuildCells(0.05f));
    const float r = float(SurfaceRadius(kIso));
    const float a[3] = {r - 0.3f, 0, 0}, b[3] = {r + 0.3f, 0, 0};
    float result[3], t = -1.0f;
    EXPECT_EQ(s.FindCrossing(result, a, b, &t), result);
    EXPECT_EQ(t, 0.5f);
    EXPECT_NEAR(result[0], r, 1e-6f);
}

TEST(SkinSurfaceSearchTest, CrossingWithBothEndsOnOneSide)
{
    cSkinSurface s(kIso);
    const float c[3] = {0, 0, 0};
    s.AddBlob(c, 1.0f, 1.0f, 1);
    ASSERT_TRUE(s.BuildCells(0.05f));
    float result[3], t = 0.0f;
    // Both inside: every midpoint is inside, the search runs its 20 evaluations towards b.
    const float a[3] = {0.1f, 0, 0}, b[3] = {0.5f, 0, 0};
    s.FindCrossing(result, a, b, &t);
    EXPECT_EQ(t, 1.0f - std::ldexp(1.0f, -20));
    EXPECT_NEAR(result[0], 0.5f, 1e-6f);
    // Both outside: towards a.
    const float c1[3] = {0.9f, 0, 0}, c2[3] = {2.0f, 0, 0};
    s.FindCrossing(result, c1, c2, &t);
    EXPECT_EQ(t, std::ldexp(1.0f, -20));
    EXPECT_NEAR(result[0], 0.9f, 1e-5f);
    // No parameter pointer: still a point.
    s.FindCrossing(result, a, b);
    EXPECT_NEAR(result[0], 0.5f, 1e-6f);
}

TEST(SkinSurfaceSearchTest, CrossingToleranceIsTheSmallerOfTenthIsoAndTolerance)
{
    // The midpoint's value is iso + excess above the surface value (inside the skin).
    struct Case
    {
        float iso, excess;
        bool stopsAtOnce;
    };
    const Case cases[] = {
        {0.1f, 0.0008f, true},    // tolerance 0.001
        {0.1f, 0.005f, false},    // within 0.1 * iso, but not within 0.001
        {0.001f, 0.00008f, true}, // tolerance 0.0001
        {0.001f, 0.0005f, false}, // within 0.001, but not within 0.1 * iso
    };
    for (const Case& c : cases)
    {
        cSkinSurface s(c.iso);
        const float centre[3] = {0, 0, 0};
        s.AddBlob(centre, 1.0f, 1.0f, 1);
        ASSERT_TRUE(s.BuildCells(0.05f));
        const float m = float(SurfaceRadius(c.iso, c.excess));
        const float a[3] = {m - 0.1f, 0, 0}, b[3] = {m + 0.1f, 0, 0};
        float result[3], t = 0.0f;
        s.FindCrossing(result, a, b, &t);
        if (c.stopsAtOnce)
            EXPECT_EQ(t, 0.5f) << c.iso << " " << c.excess;
        else
            EXPECT_NE(t, 0.5f) << c.iso << " " << c.excess;
    }
}

TEST(SkinSurfaceSearchTest, EmptyCellHasNoGradientAndNoProjection)
{
    cSkinSurface s(kIso);
    const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    s.AddBlob(a, 1.0f, 1.0f, 1);
    s.AddBlob(b, 1.0f, 1.0f, 2);
    ASSERT_TRUE(s.BuildCells(0.1f));
    float p[3] = {5, 0, 0};
    ASSERT_GE(s.CellIndexOf(p), 0);
    ASSERT_EQ(s.CellList(s.CellIndexOf(p), nullptr), nullptr);
    float g[3] = {1, 1, 1};
    EXPECT_FALSE(s.GetGradient(p, g));
    EXPECT_EQ(g[0], 0.0f);
    EXPECT_EQ(g[1], 0.0f);
    EXPECT_EQ(g[2], 0.0f);
    EXPECT_FALSE(s.ProjectToSurface(0.1f, p));
    EXPECT_EQ(p[0], 5.0f); // the zero determinant stops it before any step
    // Outside the grid: the same.
    float far[3] = {100, 0, 0};
    EXPECT_FALSE(s.GetGradient(far, g));
    EXPECT_FALSE(s.ProjectToSurface(0.1f, far));
}

TEST_F(UnitBlob, GradientByHand)
{
    // At (0.5, 0, 0): t = -0.75, gradient 8 * 1 * t^3 * 0.5 = -1.6875 along x.
    const float p[3] = {0.5f, 0, 0};
    float g[3];
    EXPECT_TRUE(mSurface.GetGradient(p, g));
    EXPECT_FLOAT_EQ(g[0], -1.6875f);
    EXPECT_EQ(g[1], 0.0f);
    EXPECT_EQ(g[2], 0.0f);
    // At the centre the gradient vanishes.
    const float centre[3] = {0, 0, 0};
    EXPECT_FALSE(mSurface.GetGradient(centre, g));
}

TEST_F(UnitBlob, ProjectionOnTheSurfaceReturnsAtOnce)
{
    const float r = float(SurfaceRadius(kIso));
    float p[3] = {r, 0, 0};
    float g[3] = {0, 0, 0};
    EXPECT_TRUE(mSurface.ProjectToSurface(0.1f, p, nullptr, g));
    EXPECT_EQ(p[0], r);
    EXPECT_EQ(p[1], 0.0f);
    EXPECT_EQ(p[2], 0.0f);
    EXPECT_LT(g[0], 0.0f);
    float m[9], rhs[3];
    mSurface.BuildProjectionSystem(p, p, m, rhs);
    EXPECT_LT(std::fabs(rhs[0]), 1e-6f);
    EXPECT_EQ(rhs[1], 0.0f);
    EXPECT_EQ(rhs[2], 0.0f);
}

TEST_F(UnitBlob, ProjectionPullsAPointOntoTheSphere)
{
    const double r = SurfaceRadius(kIso);
    float p[3] = {0.3f, 0.2f, 0.1f};
    const float start[3] = {p[0], p[1], p[2]};
    ASSERT_TRUE(mSurface.ProjectToSurface(0.1f, p));
    // The normal line of a sphere point passes through the centre: p ends on the ray through
    // its start. Convergence means |f| < 1e-5, and the gradient there is about 0.21 long, so the
    // radius is known to 5e-5.
    float v = 1.0f;
    mSurface.Evaluate(p, &v);
    EXPECT_LT(std::fabs(v), 1e-5f);
    const double scale = r / std::sqrt(0.14);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(p[i], start[i] * scale, 5e-5) << i;
}

TEST_F(UnitBlob, LongStepsAreCutToTheLargestStep)
{
    // From (0.1, 0, 0) every Newton step points out along x and is longer than 0.001: 40 steps
    // of exactly 0.001 leave the point at 0.14, not converged.
    float p[3] = {0.1f, 0, 0};
    EXPECT_FALSE(mSurface.ProjectToSurface(0.001f, p));
    EXPECT_NEAR(p[0], 0.14f, 1e-6f);
    EXPECT_EQ(p[1], 0.0f);
    EXPECT_EQ(p[2], 0.0f);
}

TEST_F(UnitBlob, SystemRowTies)
{
    float m[9], rhs[3], g[3];
    {
        // q = p: c = 0 on every axis, row 1 is the z row (-g_y, g_x, 0); with g_x = g_y the
        // x and y rows are equally aligned with it, and the y row (g_z, 0, -g_x) follows z.
        const float p[3] = {0.3f, 0.3f, 0.2f};
        mSurface.BuildProjectionSystem(p, p, m, rhs, g);
        EXPECT_EQ(m[3], -g[1]);
        EXPECT_EQ(m[4], g[0]);
        EXPECT_EQ(m[5], 0.0f);
        EXPECT_EQ(m[6], g[2]);
        EXPECT_EQ(m[7], 0.0f);
        EXPECT_EQ(m[8], -g[0]);
    }
    {
        // |g_x| < |g_y|: the x row (0, -g_z, g_y) is the less aligned one.
        const float p[3] = {0.1f, 0.3f, 0.2f};
        mSurface.BuildProjectionSystem(p, p, m, rhs, g);
        EXPECT_EQ(m[6], 0.0f);
        EXPECT_EQ(m[7], -g[2]);
        EXPECT_EQ(m[8], g[1]);
    }
    {
        // g along z, d = (1, 1, 0): c = (g_z, -g_z, 0); y is preferred to x.
        const float p[3] = {0, 0, 0.5f}, q[3] = {1, 1, 0.5f};
        mSurface.BuildProjectionSystem(p, q, m, rhs, g);
        EXPECT_EQ(rhs[1], -g[2]);
    }
    {
        // g along x, d = (0, 1, 1): c = (0, g_x, -g_x); z is preferred to y.
        const float p[3] = {0.5f, 0, 0}, q[3] = {0.5f, 1, 1};
        mSurface.BuildProjectionSystem(p, q, m, rhs, g);
        EXPECT_EQ(rhs[1], -g[0]);
    }
    {
        // g along y, d = (1, 0, 1): c = (-g_y, 0, g_y); z is preferred to x.
        const float p[3] = {0, 0.5f, 0}, q[3] = {1, 0.5f, 1};
        mSurface.BuildProjectionSystem(p, q, m, rhs, g);
        EXPECT_EQ(rhs[1], g[1]);
    }
}

TEST(SkinSurfaceSearchTest, DerivativesAndProjectionStepMatchThePythonModel)
{
    struct Blob
    {
        float c[3], s, r;
    };
    const Blob blobs[] = {
        {{0.0f, 0.0f, 0.0f}, 1.0f, 0.8f},
        {{0.5f, 0.1f, -0.1f}, 0.7f, 0.6f},
        {{-0.3f, 0.4f, 0.2f}, 1.4f, 0.5f},
        {{0.2f, -0.4f, 0.3f}, 0.9f, 0.7f},
    };
    struct Point
    {
        float p[3], q[3], maxStep;
    };
    const Point points[] = {
        {{0.1f, 0.05f, 0.02f}, {0.1f, 0.05f, 0.02f}, 10.0f},
        {{0.55f, 0.2f, -0.05f}, {0.0f, 0.0f, 0.0f}, 10.0f},
        {{-0.2f, 0.5f, 0.3f}, {-0.25f, 0.45f, 0.1f}, 0.05f},
        {{0.3f, -0.3f, 0.4f}, {0.6f, -0.2f, 0.1f}, 10.0f},
        {{0.45f, 0.35f, 0.1f}, {0.45f, 0.35f, 0.1f}, 0.02f},
        {{-0.1f, -0.2f, -0.5f}, {0.3f, 0.1f, -0.2f}, 10.0f},
    };
    cSkinSurface s(kIso);
    const Zo::Test::ScratchDirectory folder; // the model's files, removed however the test ends
    ASSERT_FALSE(folder.Path().empty());
    const std::string input = folder / "in.txt", output = folder / "out.txt";
    {
        std::ofstream in(input);
        in.precision(9);
        in << "iso " << kIso << "\n";
        for (const Blob& b : blobs)
        {
            s.AddBlob(b.c, b.s, b.r, 0);
            in << "blob " << b.c[0] << " " << b.c[1] << " " << b.c[2] << " " << b.s << " " << b.r << "\n";
        }
        for (const Point& p : points)
            in << "point " << p.p[0] << " " << p.p[1] << " " << p.p[2] << " " << p.q[0] << " " << p.q[1] << " "
               << p.q[2] << " " << p.maxStep << "\n";
    }
    ASSERT_TRUE(s.BuildCells(0.035f));
    const std::string script = QmTest::TestPath("QM_SOURCE_DIR") + "/skinner/tests/support/blob_model.py";
    const std::string command = "/usr/bin/python3 '" + script + "' '" + input + "' '" + output + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream out(output);
    for (const Point& point : points)
    {
        std::string line;
        ASSERT_TRUE(std::getline(out, line));
        std::istringstream fields(line);
        std::vector<double> e;
        for (double v; fields >> v;)
            e.push_back(v);
        ASSERT_EQ(e.size(), 1u + 3 + 6 + 9 + 3 + 3);
        float value, g[3], h[6], m[9], rhs[3];
        s.EvaluateDerivatives(point.p, &value, g, h);
        s.BuildProjectionSystem(point.p, point.q, m, rhs);
        float v2 = 0.0f;
        s.Evaluate(point.p, &v2);
        const float mine[] = {value, g[0], g[1], g[2], h[0], h[1], h[2], h[3], h[4], h[5], m[0], m[1], m[2], m[3],
                              m[4], m[5], m[6], m[7], m[8], rhs[0], rhs[1], rhs[2]};
        double scale = 0.0;
        for (size_t i = 0; i < 22; ++i)
            scale = std::max(scale, std::fabs(e[i]));
        for (size_t i = 0; i < 22; ++i)
            EXPECT_NEAR(mine[i], e[i], 2e-5 * scale + 1e-7) << "point " << (&point - points) << " value " << i;
        EXPECT_NEAR(v2, e[0], 1e-5 * scale + 1e-7);
        // One step of the projection (cut to the point's largest step).
        float p[3] = {point.p[0], point.p[1], point.p[2]};
        ASSERT_EQ(s.ProjectionStep(point.maxStep, p, point.q), cSkinSurface::eProjectionStep::kMoved);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], e[22 + i], 2e-5) << "point " << (&point - points) << " axis " << i;
    }
}
