/*
 * Checks the constraint steps that pull particles towards their rest shape: single distance links,
 * the shape of a four-point group, the order in which a list is visited, and the scale taken from
 * chain bends. Most tests place a few particles by hand, build one link between them and project
 * it once, so that the movement can be worked out on paper. The last test solves a whole posed
 * quadruped and checks that its limbs stay within their length limits. Links hold pointers to the
 * body's joints, so the body must outlive them.
 */
#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/tests/support/SolverSkeletons.h"

#include <gtest/gtest.h>

using namespace ProceduralAnim;
using namespace SolverTest;

namespace {

// Two (or more) free joint records standing on a small rig, for links made by hand.
struct FreeJoints
{
    RigHandle rig;
    BodyHandle body;

    // Joint 0 is the root and the others hang directly from it. Their rest points hardly matter,
    // since Place overwrites the values that the links read.
    explicit FreeJoints(int32_t count)
    {
        SkeletonBuilder b;
        b.AddPoint("root", -1, 0, 0, 0);
        for (int32_t k = 1; k < count; ++k)
            b.AddPoint("j" + std::to_string(k), 0, float(k), 0, 0);
        rig = b.Build();
        body = MakeBody(*rig);
    }
    CreatureJoint* J(int32_t i) { return &body->joints[size_t(i)]; }
    // Writes the simulated and the animated particle alike, so that no difference between them can
    // pull on the result. An inverse mass of 1 lets the particle move freely.
    void Place(int32_t i, float x, float y, float z, float inverseMass)
    {
        float* p = J(i)->solver.particle;
        p[0] = x;
        p[1] = y;
        p[2] = z;
        J(i)->solver.animatedParticle[0] = x;
        J(i)->solver.animatedParticle[1] = y;
        J(i)->solver.animatedParticle[2] = z;
        J(i)->solver.inverseMass = inverseMass;
    }
};

} // namespace

TEST(Relaxation, LinkAtRestOrOnItsPlateauMovesNothing)
{
    FreeJoints f(2);
    f.Place(0, 0, 0, 0, 1);
    f.Place(1, 2, 0, 0, 1);
    // The rest length as the projection measures it (the fast inverse square root of 4).
    const float measured = 1.0f / CreatureAnim::FastInverseSqrt(4.0f + 1e-8f);
    // Measured with the same approximate square root, the rest length matches to the last bit. A
    // literal 2 could leave a tiny error, and the exact comparisons below would fail.
    BodySolverLink plain;
    plain.Init(f.J(0), f.J(1), measured, 0);
    plain.ProjectDistance(1);
    EXPECT_EQ(f.J(0)->solver.particle[0], 0.0f);
    EXPECT_EQ(f.J(1)->solver.particle[0], 2.0f);

    BodySolverLink range;
    range.Init(f.J(0), f.J(1), 3.0f, BodySolverLink::kRange); // ratio 1.5 inside [1.2, 9.7]
    // The plateau runs from 1 + 0.2 to 10 - 0.3. Without it, a rest length of 3 against a distance
    // of 2 would push the particles apart.
    range.SetRange(1, 10, 0.2f, 0.3f);
    range.ProjectDistance(1);
    EXPECT_EQ(f.J(0)->solver.particle[0], 0.0f);
    EXPECT_EQ(f.J(1)->solver.particle[0], 2.0f);
}

TEST(Relaxation, ZeroLengthLinkMovesNothingAndKeepsTheChainCache)
{
    FreeJoints f(2);
    f.Place(0, 1, 1, 1, 1);
    f.Place(1, 1, 1, 1, 1);
    BodySolverLink chain;
    chain.Init(f.J(0), f.J(1), 0.5f, BodySolverLink::kChain);
    // Arbitrary values that a projection would not produce here, so an overwritten cache is
    // noticed. Coincident particles give no direction to push in, and the last usable one must
    // survive.
    const float cached[3] = {4, 5, 6};
    std::memcpy(chain.cachedDelta, cached, sizeof(cached));
    chain.cachedInvLength = 0.25f;
    chain.ProjectDistance(1);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(f.J(0)->solver.particle[i], 1.0f);
        EXPECT_EQ(f.J(1)->solver.particle[i], 1.0f);
        EXPECT_EQ(chain.cachedDelta[i], cached[i]);
    }
    EXPECT_EQ(chain.cachedInvLength, 0.25f);
}

TEST(Relaxation, TwoFreeParticlesEachMoveAQuarterOfTheExcess)
{
    FreeJoints f(2);
    f.Place(0, 0, 0, 0, 1);
    f.Place(1, 3, 0, 0, 1);
    BodySolverLink link;
    link.Init(f.J(0), f.J(1), 2.0f, 0);
    // One projection halves the error instead of removing it: the distance goes from 3 to 2.5,
    // with the rest length at 2.
    link.ProjectDistance(1);
    // Excess 1: each end moves 0.25 (the length comes from the fast inverse square root).
    EXPECT_NEAR(f.J(0)->solver.particle[0], 0.25f, 2e-3f);
    EXPECT_NEAR(f.J(1)->solver.particle[0], 2.75f, 2e-3f);
}

TEST(Relaxation, RelaxScaleIsClampedAfterAStraightestBend)
{
    FreeJoints f(2);
    f.body->solverState.relaxScale = 0.5f;
    // No chain bends at all: the sharpest cosine stays 1, 0.5 x 0.82 = 0.41 is clamped.
    EXPECT_EQ(BodySolver::SharpestChainBend(*f.body), 1.0f);
    // The call returns the cosine and also rewrites the scale in the solver state, so both are
    // checked.
    EXPECT_FLOAT_EQ(f.body->solverState.relaxScale, 0.48f);
}

TEST(Relaxation, ListsOfThirteenPermuteModuloTheLargePrime)
{
    const struct
    {
        int32_t iteration;
        std::vector<int32_t> expected; // from a short script of the same rule
    } cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}},
        {3, {1, 2, 12, 4, 5, 6, 7, 8, 9, 10, 11, 0, 3}},
        {4, {1, 2, 3, 12, 5, 6, 7, 8, 9, 10, 11, 0, 4}},
    };
    for (const auto& c : cases)
    {
        // Each row starts from the identity order, because the permutation works in place and
        // would otherwise build on the row before. Iterations 0 and 3 then differ in just three
        // places: the third, twelfth and thirteenth.
        std::vector<int32_t> order(13);
        for (int32_t k = 0; k < 13; ++k)
            order[size_t(k)] = k;
        BodySolver::PermuteList(order.data(), 13, c.iteration, 1);
        EXPECT_EQ(order, c.expected) << c.iteration;
    }
}

TEST(Relaxation, TetrahedronWithoutItsFirstTwoTargetsIsNotProjected)
{
    FreeJoints f(4);
    f.Place(0, 0, 0, 0, 1);
    f.Place(1, 1, 0, 0, 1);
    f.Place(2, 0, 1, 0, 1);
    f.Place(3, 0, 0, 1, 1);
    BodySolverLink group;
    group.Init(f.J(1), f.J(2), 1.4142f, BodySolverLink::kGroup);
    group.vertexCount = 4;
    for (int32_t v = 0; v < 4; ++v)
    {
        group.vertices[v].joint = f.J(v);
        group.vertices[v].target = 2.0f; // far from every current distance
        // Marks the first two targets invalid and the last two valid. That must be enough to skip
        // the whole group, although the targets of 2 are far from the present edges of 1 and about
        // 1.41.
        group.vertices[v].valid = v >= 2;
    }
    group.ProjectShape(0);
    for (int32_t v = 0; v < 4; ++v)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f.J(v)->solver.particle[i], v == i + 1 ? 1.0f : 0.0f) << v;
    // With T0 valid the tetrahedron moves.
    group.vertices[0].valid = 1;
    // The first call moved nothing, so this one starts from the same points, and the newly valid
    // target alone accounts for the movement.
    group.ProjectShape(0);
    EXPECT_NE(f.J(3)->solver.particle[2], 1.0f);
}

TEST(Relaxation, PosedQuadrupedHoldsTogether)
{
    Quadruped q;
    const float shift[3] = {0, 0.1f, 0.05f};
    // All four feet are asked to move by the same offset, 0.1 along y and 0.05 up, so the legs
    // have to bend or stretch to follow.
    q.TargetFeet(shift);
    BodySolver::Solve(*q.body);
    // Every limb segment ends within its allowed stretch.
    for (int leg = 0; leg < 4; ++leg)
    {
        const JointSolverFields& foot = q.J(q.feet[leg]).solver;
        const JointSolverFields& knee = q.J(q.knees[leg]).solver;
        // Length is measured between particles, which is where the limits of 0.9 and 1.2 times
        // rest apply; the solved pose is checked separately for finite values.
        const float d = Distance(foot.particle, knee.particle);
        EXPECT_LE(d, 1.2f * foot.restSegmentLength + 1e-4f) << leg;
        EXPECT_GE(d, 0.9f * foot.restSegmentLength - 1e-4f) << leg;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(std::isfinite(foot.solvedPosition[i]));
            EXPECT_TRUE(std::isfinite(foot.solvedRotation[i]));
        }
    }
}
