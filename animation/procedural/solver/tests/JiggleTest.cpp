/*
 * Checks the jiggle of soft joints: how frame time is cut into steps, how far a joint may deflect,
 * how strongly a box responds, and how the update shares undriven joints with the solver. The
 * first three tests call plain functions with fixed inputs. The others build a two-joint rig whose
 * ear has no target, and its frame helper keeps one order: new frame, optional root target, solve,
 * jiggle update. What lasts between frames sits in the body, in its solver state and the joints'
 * jiggle fields, so the tests read and change it there.
 */
#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/Jiggle.h"
#include "animation/procedural/solver/tests/support/SolverSkeletons.h"
#include "animation/runtime/clips/AnimFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProceduralAnim;
using namespace SolverTest;

TEST(Jiggle, FixedStepsAndRemainder)
{
    const struct
    {
        // Time carried over plus frame time goes in; count, step length and time left come out. In
        // the fourth row 0.004 + 0.02 = 0.024 holds one step of 1/60 (about 0.0167) and leaves
        // about 0.0073.
        float remainder, dt;
        int32_t count;
        float step, left;
    } cases[] = {
        {0, 0.005f, 1, 0.005f, 0},            // below one step: one short step
        {0, 0.05f, 3, 1.0f / 60.0f, 0},       // three steps, about nothing left
        {0, 0.5f, 6, 1.0f / 60.0f, 0},        // capped at 0.1 s: six steps, nothing kept
        {0.004f, 0.02f, 1, 1.0f / 60.0f, 0.024f - 1.0f / 60.0f},
        {0.01f, -0.02f, 0, 0, 0.01f},         // backwards: no step, the remainder kept
        {0.01f, 0, 0, 0, 0.01f},
    };
    for (const auto& c : cases)
    {
        const JigglePlan plan = PlanJiggleSteps(c.remainder, c.dt);
        EXPECT_EQ(plan.count, c.count) << c.dt;
        // With no step to run the length has no meaning, so the zeros in those rows are not
        // compared.
        if (c.count > 0) {
            EXPECT_FLOAT_EQ(plan.stepLength, c.step) << c.dt;
        }
        EXPECT_NEAR(plan.remainder, c.left, 1e-6f) << c.dt;
    }
}

TEST(Jiggle, DeflectionIsHeldAtFortyFiveDegreesAboutTheSameAxis)
{
    const float axis[3] = {0.6f, 0, 0.8f};
    // Quaternions hold half angles: a 60 degree turn has 30 here, and the 45 degree limit shows up
    // below as 22.5, whose cosine is 0.9238795.
    const float half = 0.5f * 60.0f * 3.14159265f / 180.0f;
    float q[4] = {axis[0] * std::sin(half), axis[1] * std::sin(half), axis[2] * std::sin(half), std::cos(half)};
    float w[3] = {0, 0, 0};
    ApplyDeflectionLimit(q, w);
    const float s = std::sin(22.5f * 3.14159265f / 180.0f);
    EXPECT_NEAR(q[0], axis[0] * s, 1e-6f);
    EXPECT_NEAR(q[1], 0, 1e-6f);
    EXPECT_NEAR(q[2], axis[2] * s, 1e-6f);
    EXPECT_NEAR(q[3], 0.9238795f, 1e-6f);
    // An angular velocity pushing further out loses its outward part.
    float out[3] = {0.6f, 0, 0.8f};
    // A fresh 60 degree rotation is needed because the first call already rewrote q. The velocity
    // is parallel to the deflection axis, so it is outward as a whole and must drop to zero.
    float q2[4] = {axis[0] * std::sin(half), 0, axis[2] * std::sin(half), std::cos(half)};
    ApplyDeflectionLimit(q2, out);
    EXPECT_NEAR(out[0], 0, 1e-5f);
    EXPECT_NEAR(out[2], 0, 1e-5f);
}

TEST(Jiggle, ResponseFromTheBox)
{
    // The extra flag triples the answer, 2 to 6, and so goes past the 3 that both the tiny box and
    // the box with a zero half extent give. The zero row also shows that a flat box yields a
    // finite number.
    const struct
    {
        float hx, hz;
        uint8_t extra;
        float response;
    } cases[] = {{0.1f, 0.1f, 0, 2.0f}, {0.01f, 0.01f, 0, 3.0f}, {0.1f, 0.1f, 1, 6.0f}, {1, 1, 0, 1.0f / 3.0f},
                 {0, 0.3f, 0, 3.0f}};
    for (const auto& c : cases)
    {
        RigBlock block;
        block.halfExtents[0] = c.hx;
        block.halfExtents[2] = c.hz;
        block.extraJiggly = c.extra;
        EXPECT_NEAR(ComputeJiggleResponse(block), c.response, 1e-5f) << c.hx << " " << int(c.extra);
    }
}

namespace {

// root (0, 0, 1) with a soft ear above it whose mass point lies 0.2 up its own y axis; the
// ear is undriven and left to the jiggle.
struct Ear
{
    RigHandle rig;
    BodyHandle body;
    int32_t ear = 1;

    explicit Ear(std::vector<uint32_t> codes = {}, bool authored = true)
    {
        SkeletonBuilder b;
        b.AddPoint("root", -1, 0, 0, 1);
        const int32_t e = b.AddPoint("ear", 0, 0, 0, 1.2f);
        b.Spec(e).codes = codes;
        b.Spec(e).jigglable = 1;
        std::vector<int32_t> index;
        // The builder's numbers and the rig's joint numbers may differ, so the ear is looked up
        // through the index before its block is touched.
        rig = b.Build(&index);
        ear = index[size_t(e)];
        rig->blocks[size_t(ear)].boneVector[1] = 0.2f;
        PrepareSkeletonJiggle(*rig, authored);
        body = MakeBody(*rig);
        // Must be set before the first frame: with it off the update returns 0 and the ear would
        // not move.
        body->solverState.jiggleActive = 1;
        // Two frames at rest settle the start, so later motion is measured from a standing body;
        // the first test below also counts on at least two jiggle frames.
        Frame();
        Frame();
    }
    JointJiggleFields& J() { return body->joints[size_t(ear)].jiggle; }
    // One frame: the solve (which leaves the ear to the jiggle) and a 1/60 s jiggle update.
    int32_t Frame(const float* rootAt = nullptr)
    {
        NewFrame(*body);
        if (rootAt)
            TargetB(*body, 0, rootAt);
        BodySolver::Solve(*body);
        return UpdateJiggle(body.get(), 1.0f / 60.0f);
    }
    // The rotation angle is twice the arc cosine of |w|. The absolute value treats q and -q as the
    // same turn, and the minimum keeps a w rounded just above 1 from giving NaN.
    float Deflection() { return 2 * std::acos(std::min(1.0f, std::fabs(J().rotation[3]))); }
};

} // namespace

TEST(Jiggle, SolverLeavesUndrivenJointsToTheJiggle)
{
    Ear e;
    EXPECT_GE(e.body->joints[size_t(e.ear)].solver.jiggleFrames, 2);
    // One solve with the jiggle off must reset the count, not merely stop raising it.
    e.body->solverState.jiggleActive = 0;
    BodySolver::Solve(*e.body);
    EXPECT_EQ(e.body->joints[size_t(e.ear)].solver.jiggleFrames, 0);
}

TEST(Jiggle, MovingBodySwingsTheEarAndRestReturnsItExactlyToIdentity)
{
    Ear e;
    // The body accelerates sideways for a few frames, then stands.
    for (int k = 1; k <= 5; ++k)
    {
        // Squares give a steady acceleration: 0.02, 0.08, 0.18, 0.32, 0.5. The last value is where
        // the body then stands, so stopping adds no jump.
        const float at[3] = {0.02f * float(k * k), 0, 1};
        e.Frame(at);
    }
    EXPECT_GT(e.Deflection(), 0.01f);
    const float still[3] = {0.5f, 0, 1};
    int32_t frames = 0;
    // Compares exactly on purpose: a rotation that merely creeps towards identity would never
    // satisfy it for certain, and the joint has to land on it.
    const auto identity = [&e] {
        const float* q = e.J().rotation;
        return q[0] == 0.0f && q[1] == 0.0f && q[2] == 0.0f && q[3] == 1.0f;
    };
    while (frames < 2000 && !identity())
    {
        e.Frame(still);
        ++frames;
    }
    ASSERT_LT(frames, 2000);
    // Having reached identity is not enough; another second of frames must not stir it again.
    for (int k = 0; k < 60; ++k)
    {
        e.Frame(still);
        EXPECT_EQ(e.J().rotation[0], 0.0f);
        EXPECT_EQ(e.J().rotation[1], 0.0f);
        EXPECT_EQ(e.J().rotation[2], 0.0f);
        EXPECT_EQ(e.J().rotation[3], 1.0f);
    }
}

TEST(Jiggle, WingNeverJigglesWithTheAuthoredSettingOff)
{
    Ear wing({AnimFourCC("wing")}, false);
    Ear ear({}, false);
    // Preparing the rig with the setting off clears the flag on the wing's block, while the ear,
    // which has no code, keeps it.
    EXPECT_EQ(wing.rig->blocks[size_t(wing.ear)].jigglable, 0);
    EXPECT_EQ(ear.rig->blocks[size_t(ear.ear)].jigglable, 1);
    for (int k = 1; k <= 5; ++k)
    {
        const float at[3] = {0.02f * float(k * k), 0, 1};
        wing.Frame(at);
        ear.Frame(at);
        EXPECT_EQ(wing.J().rotation[3], 1.0f);
    }
    // The ear gets the same motion as the wing, which proves that the motion was strong enough to
    // swing a joint.
    EXPECT_GT(ear.Deflection(), 0.01f);
}

TEST(Jiggle, ClearingJiggleActiveStopsUpdatesAndKeepsThePose)
{
    Ear e;
    for (int k = 1; k <= 3; ++k)
    {
        const float at[3] = {0.02f * float(k * k), 0, 1};
        e.Frame(at);
    }
    e.body->solverState.jiggleActive = 0;
    // Copies, not references, since the update under test could change the originals.
    const JointJiggleFields kept = e.J();
    const JointSolverFields pose = e.body->joints[size_t(e.ear)].solver;
    EXPECT_EQ(UpdateJiggle(e.body.get(), 1.0f / 60.0f), 0);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(e.J().rotation[i], kept.rotation[i]);
        EXPECT_EQ(e.body->joints[size_t(e.ear)].solver.solvedRotation[i], pose.solvedRotation[i]);
    }
    EXPECT_EQ(UpdateJiggle(nullptr, 1.0f / 60.0f), 0);
}

TEST(Jiggle, CreatureOfScaleZeroStaysFinite)
{
    Ear e;
    e.body->scale = 0;
    // Velocity and acceleration are non-zero so that a division by the zero scale would surface as
    // infinity or NaN. The step count above zero shows that the update really ran.
    e.body->localVelocity[0] = 3;
    e.body->localAcceleration[1] = 2;
    for (int k = 0; k < 10; ++k)
        EXPECT_GT(UpdateJiggle(e.body.get(), 1.0f / 60.0f), 0);
    const JointSolverFields& s = e.body->joints[size_t(e.ear)].solver;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(std::isfinite(e.J().rotation[i]));
        EXPECT_TRUE(std::isfinite(s.solvedRotation[i]));
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(s.solvedPosition[i]));
}

TEST(Jiggle, BackwardsFrameTimeRunsNoStep)
{
    Ear e;
    // The sum would be 0.01 - 0.05 = -0.04; the stored remainder must stay 0.01 and not turn
    // negative.
    e.body->solverState.jiggleRemainder = 0.01f;
    const JointJiggleFields before = e.J();
    EXPECT_EQ(UpdateJiggle(e.body.get(), -0.05f), 0);
    EXPECT_EQ(e.body->solverState.jiggleRemainder, 0.01f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(e.J().rotation[i], before.rotation[i]);
}
