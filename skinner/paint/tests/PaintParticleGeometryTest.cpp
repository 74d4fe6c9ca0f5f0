// The particle walk's surface geometry: normals, tangent frames, the step's edge exit and the
// hand-over across an edge (expected values worked out by hand).
#include "skinner/paint/PaintParticleGeometry.h"

#include "skinner/SkinMesh.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Skinner;

namespace {

void ExpectVector(const float (&v)[3], float x, float y, float z)
{
    EXPECT_NEAR(v[0], x, 1e-5f);
    EXPECT_NEAR(v[1], y, 1e-5f);
    EXPECT_NEAR(v[2], z, 1e-5f);
}

void OneTriangle(cSkinMesh& mesh, SkinVector3 a, SkinVector3 b, SkinVector3 c)
{
    mesh.mPositions = {a, b, c};
    mesh.mCornerPosition = {0, 1, 2};
}

constexpr float kP0[3] = {0, 0, 0};
constexpr float kP1[3] = {1, 0, 0};
constexpr float kP2[3] = {0, 1, 0};

} // namespace

TEST(PaintParticleGeometryTest, TriangleNormalIsUnitAndZeroForZeroArea)
{
    cSkinMesh* mesh = new cSkinMesh;
    mesh->AddRef();
    OneTriangle(*mesh, {0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    float n[3];
    TriangleNormal(*mesh, 0, n);
    ExpectVector(n, 0, 0, 1);
    OneTriangle(*mesh, {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    TriangleNormal(*mesh, 0, n);
    ExpectVector(n, 0, 0, 0);
    TriangleNormal(*mesh, 1, n); // no such triangle
    ExpectVector(n, 0, 0, 0);
    mesh->Release();
}

TEST(PaintParticleGeometryTest, TangentFrameCases)
{
    struct Case
    {
        float n[3], d[3];
        float t[3], b[3];
    };
    const float h = std::sqrt(0.5f);
    const float r45 = 1.0f / std::sqrt(45.0f);
    const Case cases[] = {
        // The in-plane part of d.
        {{0, 0, 1}, {1, 0, 0.5f}, {1, 0, 0}, {0, 1, 0}},
        // d along n: the helper axis drops n's largest component (z, then x, then y).
        {{0, 0, 2}, {0, 0, 1}, {-h, h, 0}, {-h, -h, 0}},
        {{3, 0, 0}, {-1, 0, 0}, {0, -h, h}, {0, -h, -h}},
        {{1, 2, 0}, {2, 4, 0}, {2.0f / 3, -1.0f / 3, -2.0f / 3}, {-4 * r45, 2 * r45, -5 * r45}},
        // A zero normal.
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        float t[3], b[3];
        TangentFrame(c.n, c.d, t, b);
        ExpectVector(t, c.t[0], c.t[1], c.t[2]);
        ExpectVector(b, c.b[0], c.b[1], c.b[2]);
    }
}

TEST(PaintParticleGeometryTest, HeadingAtACornerLeavesThroughTheEdgeOfTheLargerChange)
{
    // From (u, v) = (a, 2a) straight at corner 0: tu = tv, v changes twice as fast.
    const float a = 0.0025f;
    const float len = std::sqrt(5.0f);
    const float s[3] = {0.02f * (-1.0f / len), 0.02f * (-2.0f / len), 0};
    const ParticleStepExit exit = SolveParticleStep(kP0, kP1, kP2, a, 2.0f * a, s);
    ASSERT_FALSE(exit.mDegenerate);
    EXPECT_EQ(exit.mEdge, 0); // through v = 0
    EXPECT_NEAR(exit.mT, a * len / 0.02f, 1e-5f);
    EXPECT_NEAR(exit.mDu, -0.02f / len, 1e-7f);
    EXPECT_NEAR(exit.mDv, -0.04f / len, 1e-7f);

    // The mirror: u changes faster and the exit is through u = 0.
    const float m[3] = {s[1], s[0], 0};
    EXPECT_EQ(SolveParticleStep(kP0, kP1, kP2, 2.0f * a, a, m).mEdge, 2);
    // Equal changes: the u edge wins.
    const float e[3] = {-0.02f * std::sqrt(0.5f), -0.02f * std::sqrt(0.5f), 0};
    EXPECT_EQ(SolveParticleStep(kP0, kP1, kP2, a, a, e).mEdge, 2);
}

TEST(PaintParticleGeometryTest, StepTowardTheLongEdge)
{
    // (u, v) = (0.49, 0.5), w = 0.01, moving +x: only w falls, reaching 0 halfway.
    const float s[3] = {0.02f, 0, 0};
    const ParticleStepExit exit = SolveParticleStep(kP0, kP1, kP2, 0.49f, 0.5f, s);
    ASSERT_FALSE(exit.mDegenerate);
    EXPECT_EQ(exit.mEdge, 1);
    EXPECT_NEAR(exit.mT, 0.5f, 1e-4f);
    EXPECT_NEAR(exit.mDw, -0.02f, 1e-7f);
    // A step that stays inside still reports how far the edge is.
    EXPECT_NEAR(SolveParticleStep(kP0, kP1, kP2, 0.1f, 0.1f, s).mT, 40.0f, 1e-3f);
}

TEST(PaintParticleGeometryTest, ShortOrParallelEdgesEndTheStep)
{
    const float s[3] = {0.02f, 0, 0};
    const float shortEdge[3] = {1e-5f, 0, 0};
    EXPECT_TRUE(SolveParticleStep(kP0, shortEdge, kP2, 0.2f, 0.2f, s).mDegenerate);
    EXPECT_TRUE(SolveParticleStep(kP0, kP1, shortEdge, 0.2f, 0.2f, s).mDegenerate);
    // Zero area with long edges: the system has no solution (no NaN comes out).
    const float along[3] = {2, 0, 0};
    EXPECT_TRUE(SolveParticleStep(kP0, kP1, along, 0.2f, 0.2f, s).mDegenerate);
    const float nearly[3] = {2, 1e-7f, 0};
    EXPECT_TRUE(SolveParticleStep(kP0, kP1, nearly, 0.2f, 0.2f, s).mDegenerate);
    // A thin triangle that still has an inside is walked.
    const float thin[3] = {2, 0.01f, 0};
    const ParticleStepExit exit = SolveParticleStep(kP0, kP1, thin, 0.2f, 0.2f, s);
    EXPECT_FALSE(exit.mDegenerate);
    EXPECT_TRUE(std::isfinite(exit.mDu) && std::isfinite(exit.mDv) && std::isfinite(exit.mT));
}

TEST(PaintParticleGeometryTest, CarryAcrossEdgeKeepsThePoint)
{
    // Triangle A B C; its edge 1 (B to C) is shared with a neighbour in two corner orders.
    // The exit point 0.3 B + 0.7 C.
    struct Case
    {
        int32_t twin;
        float u, v;
    };
    const Case cases[] = {
        {3, 0.3f, 0.0f}, // neighbour C B D: C is its corner 0, B corner 1
        {5, 0.0f, 0.7f}, // neighbour B D C: B is its corner 0, C corner 2
        {4, 0.7f, 0.3f}, // neighbour D C B: C is its corner 1, B corner 2
    };
    for (const Case& c : cases) {
        float u = -1, v = -1;
        CarryAcrossEdge(1, c.twin, 0.0f, 0.3f, 0.7f, u, v);
        EXPECT_FLOAT_EQ(u, c.u) << c.twin;
        EXPECT_FLOAT_EQ(v, c.v) << c.twin;
    }
}
