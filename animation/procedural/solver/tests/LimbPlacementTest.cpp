/*
 * Checks how limb joints are placed once their particles are known: segment length limits, feet
 * against a ground plane, rigid carrying of undriven joints, and the fit of a driven subtree. Many
 * tests prepare a leg at rest, overwrite particles or drive states by hand, and run a single later
 * stage, so the numbers expected follow from a few known points. The others set targets and run
 * the whole solve. Preparation has to come first, because it fills in the rest lengths, links and
 * drive states that the later stages read.
 */
#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/tests/support/SolverSkeletons.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProceduralAnim;
using namespace SolverTest;

namespace {

// root (0, 0, 1.5) -> thigh (limb, joint point (0, 0, 1.5)) -> shin (limb, (0, 0, 1)) ->
// foot (limb and foot, footPoint); the foot is targeted at its rest point.
struct Leg
{
    RigHandle rig;
    BodyHandle body;
    int32_t thigh = 0, shin = 0, foot = 0;

    // Extra flags go to the shin alone, and a null foot point means (0, 0, 0.3). The rest segments
    // are then 0.5 from thigh to shin and 0.7 from shin to foot.
    explicit Leg(uint32_t shinExtra = 0, const float* footPoint = nullptr)
    {
        SkeletonBuilder b;
        b.AddPoint("root", -1, 0, 0, 1.5f);
        const int32_t t = b.AddPoint("thigh", 0, 0, 0, 1.5f, kCapFlagLimb);
        const int32_t s = b.AddPoint("shin", t, 0, 0, 1, kCapFlagLimb | shinExtra);
        const float defaultFoot[3] = {0, 0, 0.3f};
        const float* fp = footPoint ? footPoint : defaultFoot;
        const int32_t f = b.AddPoint("foot", s, fp[0], fp[1], fp[2], kCapFlagLimb | kCapFlagFoot);
        std::vector<int32_t> index;
        rig = b.Build(&index);
        body = MakeBody(*rig);
        thigh = index[size_t(t)];
        shin = index[size_t(s)];
        foot = index[size_t(f)];
        // Without a target on the foot nothing would drive the leg. Using its rest point means
        // that preparation starts from an undisturbed pose.
        TargetB(*body, foot, rig->blocks[size_t(foot)].position);
        float q[4] = {0, 0, 0, 1};
        BodySolver::PrepareFull(*body, q);
    }
    JointSolverFields& S(int32_t i) { return body->joints[size_t(i)].solver; }
    // Runs the finishing stage from the root with an identity rotation, taking the particles as
    // the test left them. It changes those particles in place, so a test that compares must save
    // the old values first.
    void Finish()
    {
        const float q[4] = {0, 0, 0, 1};
        BodySolver::FinishJoints(*body, q, body->joints[0]);
    }
};

void Set(float* p, float x, float y, float z)
{
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

} // namespace

TEST(LimbPlacement, StretchedSegmentsComeBackToTheirAllowance)
{
    for (const bool noStretch : {false, true})
    {
        Leg leg(noStretch ? kCapFlagNstr : 0);
        const float rest = leg.S(leg.shin).restSegmentLength;
        ASSERT_NEAR(rest, 0.5f, 1e-6f);
        Set(leg.S(leg.thigh).particle, 0, 0, 1.5f);
        // The shin starts 0.65 below the thigh, 1.3 times its rest length of 0.5. It should end
        // 0.6 away, or 0.5 when the flag forbids stretch.
        Set(leg.S(leg.shin).particle, 0, 0, 1.5f - 1.3f * rest);
        // The foot hangs exactly its own 0.7 below the moved shin, so its segment is not stretched
        // at the start and the shin's limit is tested by itself.
        Set(leg.S(leg.foot).particle, 0, 0, 1.5f - 1.3f * rest - 0.7f);
        leg.Finish();
        const float d = Distance(leg.S(leg.shin).particle, leg.S(leg.thigh).particle);
        EXPECT_NEAR(d, noStretch ? rest : 1.2f * rest, 1e-6f) << noStretch;
    }
}

TEST(LimbPlacement, SpineEndIsPulledOntoTheStretchSphere)
{
    Snake snake(5);
    TargetB(*snake.body, snake.Tail(), snake.rig->blocks[size_t(snake.Tail())].position);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*snake.body, q);
    CreatureJoint& tail = snake.body->joints[size_t(snake.Tail())];
    const BodySolverLink* in = tail.solver.inChainLink;
    ASSERT_NE(in, nullptr);
    // A pointer to the live particle, not a copy: the distance below is taken from where the
    // link's upper end stands after orienting.
    const float* top = in->jointA->solver.particle;
    // The offset (3, -2, 0) is about 3.6 long, put there to lie far outside the allowance. The end
    // must come back along that line to 1.2 times the rest length; the last check compares the x
    // to y ratio crosswise, so that it needs no division.
    Set(tail.solver.particle, top[0] + 3, top[1] - 2, top[2]);
    BodySolver::OrientJoints(*snake.body, q);
    EXPECT_NEAR(Distance(tail.solver.particle, top), 1.2f * in->restLength, 1e-5f);
    // Along the same direction.
    EXPECT_NEAR((tail.solver.particle[0] - top[0]) * -2, (tail.solver.particle[1] - top[1]) * 3, 1e-5f);
}

TEST(LimbPlacement, FootBelowItsOwnPlaneComesOntoIt)
{
    // Pointing straight down (E = -|g|) the foot is drawn up along its segment onto the plane;
    // pointing 120 degrees from the plane's normal it swings onto the plane at its distance.
    const struct
    {
        // With the shin at height 1, the first foot hangs 0.7 below it and is lifted from 0.3 to
        // 0.5, which shortens the segment to 0.5. The second is also 0.7 away but 0.35 lower than
        // the shin; on the plane at 0.8 it is 0.2 lower, and swings outwards to keep the 0.7.
        float foot[3];
        float planeHeight;
        bool keepsDistance;
    } cases[] = {
        {{0, 0, 0.3f}, 0.5f, false},
        {{0.7f * 0.8660254f, 0, 1 - 0.35f}, 0.8f, true},
    };
    for (const auto& c : cases)
    {
        Leg leg(0, c.foot);
        leg.body->solverState.groundClampActive = 1;
        JointSolverFields& foot = leg.S(leg.foot);
        // The plane belongs to this joint and has its own present flag; the body-wide clamp switch
        // above is set as well.
        foot.groundPlane.present = 1;
        Set(foot.groundPlane.point, 0, 0, c.planeHeight);
        Set(foot.groundPlane.normal, 0, 0, 1);
        Set(leg.S(leg.thigh).particle, 0, 0, 1.5f);
        Set(leg.S(leg.shin).particle, 0, 0, 1);
        std::memcpy(foot.particle, c.foot, sizeof(c.foot));
        // Has to be measured before finishing, which overwrites the foot's particle.
        const float before = Distance(foot.particle, leg.S(leg.shin).particle);
        leg.Finish();
        EXPECT_NEAR(foot.particle[2], c.planeHeight, 1e-5f) << c.keepsDistance;
        const float after = Distance(foot.particle, leg.S(leg.shin).particle);
        if (c.keepsDistance)
            EXPECT_NEAR(after, before, 1e-5f);
        else
            EXPECT_NEAR(after, 1 - c.planeHeight, 1e-5f);
    }
}

TEST(LimbPlacement, FootWithoutAPlaneOfItsOwnIsNotSwung)
{
    Leg leg;
    leg.body->solverState.groundClampActive = 1;
    Set(leg.S(leg.thigh).particle, 0, 0, 1.5f);
    Set(leg.S(leg.shin).particle, 0, 0, 1);
    // The foot is about 0.658 from the shin, between 0.9 and 1.2 times its rest length of 0.7, so
    // the length limits give no reason to move it either. With the clamp on but no plane present,
    // it must stay put.
    Set(leg.S(leg.foot).particle, 0.1f, 0, 0.35f);
    float before[3];
    std::memcpy(before, leg.S(leg.foot).particle, sizeof(before));
    leg.Finish();
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(leg.S(leg.foot).particle[i], before[i]);
}

TEST(LimbPlacement, UndrivenJointFollowsItsParentRigidly)
{
    SkeletonBuilder b;
    b.AddPoint("root", -1, 0, 0, 1);
    const int32_t p = b.AddPoint("part", 0, 0.5f, 0, 1);
    const int32_t c = b.AddPoint("child", p, 1, 0.2f, 1.1f);
    const float tilt[4] = {0.2588190f, 0, 0, 0.9659258f}; // 30 degrees about x
    std::memcpy(b.Spec(c).orientation, tilt, sizeof(tilt));
    std::vector<int32_t> index;
    RigHandle rig = b.Build(&index);
    BodyHandle body = MakeBody(*rig);
    // The root is turned but not shifted, so any change in the child comes from the rotation
    // carried down through the part.
    const float rz[4] = {0, 0, 0.7071068f, 0.7071068f}; // 90 degrees about z
    const float at[3] = {0, 0, 1};
    TargetB(*body, 0, at, rz);
    BodySolver::Solve(*body);
    const JointSolverFields& child = body->joints[size_t(index[size_t(c)])].solver;
    EXPECT_EQ(child.driveState.State(), 4);
    // Rigid with the root: rest position (1, 0.2, 1.1) turned about the root at (0, 0, 1).
    EXPECT_NEAR(child.solvedPosition[0], -0.2f, 1e-5f);
    // The child's rest offset from the root is (1, 0.2, 0.1). A quarter turn about z makes it
    // (-0.2, 1, 0.1), and adding the root's height gives (-0.2, 1, 1.1).
    EXPECT_NEAR(child.solvedPosition[1], 1.0f, 1e-5f);
    EXPECT_NEAR(child.solvedPosition[2], 1.1f, 1e-5f);
    float want[4];
    // The order matters: the root's turn is applied on top of the child's own rest tilt. Swapped,
    // the tilt would be about a different axis.
    CreatureAnim::QuatMultiply(want, rz, tilt);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(child.solvedRotation[i], want[i], 1e-5f);
    // Jiggle is not switched on for this body, so the undriven joint follows its parent and no
    // jiggle frame is counted.
    EXPECT_EQ(child.jiggleFrames, 0);
}

TEST(LimbPlacement, DrivenSubtreeWithoutTargetedJointsIsLeftAsItIs)
{
    // A joint in drive state 1 (or 3) with no joint in state 0 below it gathers no fit pair:
    // the subtree stays as it was instead of taking a division by a zero weight sum.
    for (const uint8_t state : {uint8_t(1), uint8_t(3)})
    {
        Leg leg;
        JointSolverFields& shin = leg.S(leg.shin);
        // Drive states are forced after preparation, which would otherwise have put its own there.
        // The foot gets state 1 too, so that no joint below the shin is left in state 0.
        shin.driveState.bits = state;
        shin.driveState.sources = 2;
        leg.S(leg.foot).driveState.bits = 1;
        // Moved off its rest point so that any fit, even one back to rest, would show as a change.
        Set(leg.S(leg.foot).particle, 0.3f, 0.1f, 0.2f);
        float before[3];
        std::memcpy(before, leg.S(leg.foot).particle, sizeof(before));
        BodySolver::PlaceRigidSubtree(*leg.body, leg.body->joints[size_t(leg.shin)]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(leg.S(leg.foot).particle[i], before[i]) << int(state);
        EXPECT_EQ(leg.S(leg.foot).useCurrentForFit, 0);
    }
}

TEST(LimbPlacement, RigidSubtreeFollowsItsTargetedEnd)
{
    // The foot's target moves 0.1 sideways: the shin, driven through it, fits the subtree
    // onto the new direction.
    Leg leg;
    // The constructor has already targeted the foot once; a new frame comes before the new target
    // and the solve.
    NewFrame(*leg.body);
    const float* rest = leg.rig->blocks[size_t(leg.foot)].position;
    // The moved foot is about 1.204 from the thigh's rest point, just over the straight leg's 1.2.
    // It can be reached with a slight stretch, well inside the allowance.
    const float moved[3] = {rest[0] + 0.1f, rest[1], rest[2]};
    TargetB(*leg.body, leg.foot, moved);
    BodySolver::Solve(*leg.body);
    EXPECT_NEAR(leg.S(leg.foot).solvedPosition[0], 0.1f, 1e-3f);
    EXPECT_NEAR(leg.S(leg.foot).solvedPosition[2], 0.3f, 1e-3f);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(leg.S(leg.shin).solvedPosition[i]));
}

TEST(LimbPlacement, LongLinkListsStayInsideTheirBuffer)
{
    // A joint with 300 targeted children: its list (the children's first links and its own
    // group links, 300 + 597) is longer than the buffer, which takes what fits.
    SkeletonBuilder b;
    b.AddPoint("root", -1, 0, 0, 1);
    const int32_t part = b.AddPoint("part", 0, 0, 0.5f, 1);
    for (int32_t k = 0; k < 300; ++k)
    {
        // Spreads the children on a unit circle and raises each by 0.001, so that no two rest
        // points coincide and no pair has zero length.
        const float a = 6.2831853f * float(k) / 300.0f;
        b.AddPoint("c" + std::to_string(k), part, std::cos(a), 0.5f + std::sin(a), 0.5f + 0.001f * float(k));
    }
    std::vector<int32_t> index;
    RigHandle rig = b.Build(&index);
    BodyHandle body = MakeBody(*rig);
    for (int32_t k = 0; k < 300; ++k)
    {
        // The root and the part were added first, so child k has builder number k + 2.
        const int32_t j = index[size_t(k + 2)];
        TargetB(*body, j, rig->blocks[size_t(j)].position);
    }
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*body, q);
    int32_t members = 0;
    // Counts list members by walking the chain from each list's head, which does not depend on the
    // buffer and so gives the full 897.
    for (const BodySolverLink& l : body->solverState.links)
        if (l.flags & BodySolverLink::kList)
            for (const BodySolverLink* m = l.listHead; m; m = m->listNext)
                ++members;
    EXPECT_EQ(members, 300 + 597);
    // Guards the test itself: if the limit were raised past 897, the overflow case would no longer
    // be exercised.
    EXPECT_GT(members, BodySolver::kMaxListLinks);
    // Relaxation has to run to its normal result on the overlong list, and the particles must stay
    // finite.
    EXPECT_EQ(BodySolver::RelaxGroups(*body), 5);
    for (const CreatureJoint& j : body->joints)
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(std::isfinite(j.solver.particle[i]));
}

TEST(LimbPlacement, BipedLegsReachTheirFeetWithinTheirAllowance)
{
    // A pelvis with a spine chest above it and two legs of two segments each (thigh joint at
    // the hip, knee, foot); the feet step 0.15 apart along y.
    SkeletonBuilder b;
    b.AddPoint("pelvis", -1, 0, 0, 1);
    b.AddPoint("chest", 0, 0, 0, 1.4f, kCapFlagSpin);
    int32_t feet[2], knees[2];
    for (int side = 0; side < 2; ++side)
    {
        const float x = side ? -0.15f : 0.15f;
        const int32_t hip = b.AddPoint("hip", 0, x, 0, 1, kCapFlagLimb);
        knees[side] = b.AddPoint("knee", hip, x, 0.02f, 0.55f, kCapFlagLimb);
        feet[side] = b.AddPoint("foot", knees[side], x, 0, 0.1f, kCapFlagLimb | kCapFlagFoot);
    }
    std::vector<int32_t> index;
    RigHandle rig = b.Build(&index);
    BodyHandle body = MakeBody(*rig);
    // Set ahead of the loop so that it holds for all three frames, which share one body and its
    // state.
    body->solverState.incrementalAllowed = 1;
    for (int frame = 0; frame < 3; ++frame)
    {
        NewFrame(*body);
        for (int side = 0; side < 2; ++side)
        {
            // Steps are measured from the rig's rest point, not from the last frame, so they do
            // not add up: the offsets are 0, 0.075 and 0.15, with the sign reversed on the other
            // side.
            const float* rest = rig->blocks[size_t(index[size_t(feet[side])])].position;
            const float step = (side ? -0.075f : 0.075f) * float(frame);
            const float p[3] = {rest[0], rest[1] + step, rest[2]};
            TargetB(*body, index[size_t(feet[side])], p);
        }
        BodySolver::Solve(*body);
        for (int side = 0; side < 2; ++side)
        {
            const JointSolverFields& foot = body->joints[size_t(index[size_t(feet[side])])].solver;
            const JointSolverFields& knee = body->joints[size_t(index[size_t(knees[side])])].solver;
            const float* rest = rig->blocks[size_t(index[size_t(feet[side])])].position;
            EXPECT_NEAR(foot.solvedPosition[1], rest[1] + (side ? -0.075f : 0.075f) * float(frame), 1e-4f);
            EXPECT_NEAR(foot.solvedPosition[2], rest[2], 1e-4f);
            // The rest length from knee to foot is about 0.45, so about 0.405 to 0.54 is allowed.
            // In the last frame the foot is about 0.912 from the hip's rest point and the two
            // segments add up to 0.901, so a little stretch is expected.
            const float d = Distance(foot.particle, knee.particle);
            EXPECT_LE(d, 1.2f * foot.restSegmentLength + 1e-4f) << frame;
            EXPECT_GE(d, 0.9f * foot.restSegmentLength - 1e-4f) << frame;
        }
    }
}
