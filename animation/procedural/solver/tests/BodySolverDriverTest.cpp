/*
 * Runs whole solves on small skeletons and checks when the link set is kept and when it is
 * rebuilt. The incremental cases solve once, start a new frame, set targets again and solve a
 * second time, then compare the links with what the first solve left. Others follow target bits
 * from the accumulators to the solved pose, and cover a creature with no links and the solve
 * counter.
 */
#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/tests/support/SolverSkeletons.h"
#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "Core/AxlKernel/memory/GlobalNew.h"

#include <gtest/gtest.h>

using namespace ProceduralAnim;
using namespace SolverTest;

namespace {

const float kNoShift[3] = {0, 0, 0};

// The links' identity and curve data (the parts a rebuild would renew).
struct LinkSnapshot
{
    // Kept only to compare addresses and never read through, so a reallocation of the links
    // between two solves shows up even if their contents match.
    const BodySolverLink* data = nullptr;
    size_t count = 0;
    std::vector<float> curve;
};

// Values are appended in a fixed order, links first and then joints, so two snapshots of one body
// can be compared element by element. The comparison is exact: a refit that changed a single float
// would fail it.
LinkSnapshot Snapshot(const cCreatureInstance& body)
{
    LinkSnapshot s;
    s.data = body.solverState.links.data();
    s.count = body.solverState.links.size();
    for (const BodySolverLink& l : body.solverState.links)
        for (const float* v : {l.upperTangentCoef, l.upperCurvatureCoef, l.upperTangentDir, l.upperSideAxis,
                               l.lowerTangentCoef, l.lowerCurvatureCoef, l.lowerTangentDir, l.lowerSideAxis})
            s.curve.insert(s.curve.end(), v, v + 3);
    for (const CreatureJoint& j : body.joints)
    {
        s.curve.push_back(j.solver.chainParameter);
        s.curve.insert(s.curve.end(), j.solver.curveOffset, j.solver.curveOffset + 3);
    }
    return s;
}

} // namespace

TEST(BodySolverDriver, UnchangedTargetsTakeTheIncrementalPathWithoutAllocating)
{
    Quadruped q;
    // Set before the first solve, which still has to build the links, so that the second solve may
    // reuse them.
    q.body->solverState.incrementalAllowed = 1;
    q.TargetFeet(kNoShift);
    BodySolver::Solve(*q.body);
    ASSERT_FALSE(q.body->solverState.links.empty());
    const LinkSnapshot before = Snapshot(*q.body);
    const float footBefore = q.J(q.feet[0]).solver.solvedPosition[0];

    NewFrame(*q.body);
    // The shift moves the targets but leaves the same joints targeted, so the target bits match
    // those of the first solve.
    const float shift[3] = {0.05f, 0, 0};
    q.TargetFeet(shift);
    GeneralAllocator* heap = Zo::GetGlobalAllocator();
    // Read right before Solve, after the targets are set and the first snapshot is taken, so that
    // the test's own vectors do not count.
    const uint64_t mallocs = heap->GetStats().mallocCount;
    BodySolver::Solve(*q.body);
    EXPECT_EQ(heap->GetStats().mallocCount, mallocs);

    const LinkSnapshot after = Snapshot(*q.body);
    EXPECT_EQ(after.data, before.data);
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.curve, before.curve);
    // Unchanged links alone would also fit a solve that did nothing. The foot moving by the shift
    // shows that the kept links were really solved against the new targets.
    EXPECT_NEAR(q.J(q.feet[0]).solver.solvedPosition[0], footBefore + 0.05f, 1e-4f);
}

TEST(BodySolverDriver, OneChangedBitOrNoIncrementalRebuilds)
{
    // Each pass changes one condition only: either a spine joint gains a target while incremental
    // solving stays allowed, or the targets stay the same and the permission is withdrawn.
    for (const bool changeBit : {true, false})
    {
        Quadruped q;
        q.body->solverState.incrementalAllowed = 1;
        q.TargetFeet(kNoShift);
        BodySolver::Solve(*q.body);
        // A mark a rebuild renews.
        q.body->solverState.links[0].restLength = 123;
        NewFrame(*q.body);
        q.TargetFeet(kNoShift);
        if (changeBit)
        {
            const float p[3] = {0, -0.6f, 1.1f};
            TargetB(*q.body, q.spine[2], p);
        }
        else
            q.body->solverState.incrementalAllowed = 0;
        BodySolver::Solve(*q.body);
        const BodySolverState& s = q.body->solverState;
        EXPECT_NE(s.links[0].restLength, 123.0f) << changeBit;
        // After a rebuild the stored bits must equal the current ones, as the next frame's targets
        // are judged against them.
        EXPECT_EQ(std::memcmp(s.previousTargetBits, s.targetBits, sizeof(s.targetBits)), 0) << changeBit;
    }
}

// With a single joint there is nothing to link, so the root has to take its pose straight from its
// target.
TEST(BodySolverDriver, RootOnlyCreatureIsPlacedWithAnEmptySet)
{
    SkeletonBuilder b;
    b.AddPoint("root", -1, 0, 0, 1);
    RigHandle rig = b.Build();
    BodyHandle body = MakeBody(*rig);
    const float p[3] = {3, 4, 5};
    // A quarter turn about z: sin and cos of half of 90 degrees are both 0.7071068.
    const float rot[4] = {0, 0, 0.7071068f, 0.7071068f};
    TargetB(*body, 0, p, rot);
    BodySolver::Solve(*body);
    const JointSolverFields& root = body->joints[0].solver;
    EXPECT_TRUE(body->solverState.links.empty());
    EXPECT_FLOAT_EQ(root.solvedPosition[0], 3);
    EXPECT_FLOAT_EQ(root.solvedPosition[2], 5);
    EXPECT_NEAR(root.solvedRotation[2], 0.7071068f, 1e-6f);
    EXPECT_EQ(root.poseValid, 1);
}

TEST(BodySolverDriver, SolveCountGrowsByOnePerCall)
{
    Quadruped q;
    for (int32_t k = 1; k <= 3; ++k)
    {
        // Targets are set again on each pass because NewFrame runs at the end of the one before.
        q.TargetFeet(kNoShift);
        BodySolver::Solve(*q.body);
        EXPECT_EQ(q.body->solverState.solveCount, k);
        NewFrame(*q.body);
    }
}

TEST(BodySolverDriver, TouchBitsOfTheBodyBecomeTargetBits)
{
    Quadruped q;
    const float p[3] = {0, 0, 0};
    const float r[4] = {0, 0, 0, 1};
    // The fourth argument selects layer B, which owns the odd bit of the joint's pair.
    q.J(q.feet[1]).sums.Accumulate(q.body->touchBits, q.feet[1], 1, p, r);
    BodySolver::GatherTargetBits(*q.body);
    // Joint 5, for example, would own bit 11, which is bit 3 of byte 1. The loop tests the bits of
    // all joints, so a stray bit fails as well as a missing one.
    const int32_t bit = 2 * q.feet[1] + 1;
    for (int32_t b = 0; b < 2 * int32_t(q.body->joints.size()); ++b)
        EXPECT_EQ((q.body->solverState.targetBits[b / 8] >> (b % 8)) & 1, b == bit ? 1 : 0) << b;
}

TEST(BodySolverDriver, RuntimeTargetsPoseTheFeet)
{
    // Targets added by the body's own accumulators (layer B, touch bit 2i + 1), gathered into
    // the target bits and solved.
    Quadruped q;
    const float identity[4] = {0, 0, 0, 1};
    for (int32_t f : q.feet)
    {
        const float* rest = q.rig->blocks[size_t(f)].position;
        // Lifts each foot by 0.05 from its rest place, a small move that the legs are expected to
        // reach to within 1e-4.
        const float p[3] = {rest[0], rest[1] + 0.05f, rest[2]};
        q.J(f).sums.Accumulate(q.body->touchBits, f, 1, p, identity);
    }
    // Gathering comes before Solve, because Accumulate marks the joints in touchBits and not in
    // the solver's target bits.
    BodySolver::GatherTargetBits(*q.body);
    BodySolver::Solve(*q.body);
    for (int32_t f : q.feet)
    {
        const float* rest = q.rig->blocks[size_t(f)].position;
        EXPECT_NEAR(q.J(f).solver.solvedPosition[1], rest[1] + 0.05f, 1e-4f);
        EXPECT_EQ(q.J(f).solver.driveState.State(), 0);
    }
}
