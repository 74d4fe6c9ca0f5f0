#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/tests/support/SolverSkeletons.h"

#include <gtest/gtest.h>

using namespace ProceduralAnim;
using namespace SolverTest;

namespace {

struct DriveCase
{
    JointDriveState self;
    JointDriveState child;
    uint8_t ordinal;
    JointDriveState expected;
};

JointDriveState D(uint8_t bits, uint8_t via, uint8_t sources)
{
    JointDriveState s;
    s.bits = bits;
    s.viaChild = via;
    s.sources = sources;
    return s;
}

void ExpectState(const JointDriveState& got, const JointDriveState& want, const char* what)
{
    EXPECT_EQ(got.bits, want.bits) << what;
    EXPECT_EQ(got.reserved, 0) << what;
    EXPECT_EQ(got.viaChild, want.viaChild) << what;
    EXPECT_EQ(got.sources, want.sources) << what;
}

} // namespace

TEST(JointDriveState, MergeTable)
{
    const DriveCase cases[] = {
        {D(0x10, 255, 7), D(0x10, 255, 3), 1, D(0x11, 255, 2)}, // 0 + child 0
        {D(0x10, 255, 7), D(0x11, 255, 3), 1, D(0x11, 255, 4)}, // 0 + child 1
        {D(0x11, 255, 2), D(0x10, 255, 3), 0, D(0x11, 255, 3)}, // 1 + child 0
        {D(0x11, 255, 2), D(0x03, 2, 4), 0, D(0x11, 255, 6)},   // 1 + child 3
        {D(0x02, 0, 5), D(0x10, 255, 3), 0, D(0x03, 0, 2)},     // 2, same ordinal
        {D(0x02, 0, 5), D(0x03, 1, 4), 1, D(0x01, 255, 5)},     // 2, other ordinal
        {D(0x03, 1, 4), D(0x02, 0, 9), 1, D(0x03, 1, 5)},       // 3, same ordinal
        {D(0x03, 1, 4), D(0x01, 255, 3), 2, D(0x01, 255, 7)},   // 3, other ordinal
        {D(0x04, 255, 255), D(0x10, 255, 9), 2, D(0x02, 2, 9)}, // 4 + child 0
        {D(0x04, 255, 255), D(0x11, 255, 3), 2, D(0x03, 2, 3)}, // 4 + child 1
        {D(0x11, 255, 2), D(0x04, 255, 255), 0, D(0x11, 255, 2)}, // child 4 ignored
    };
    int row = 0;
    for (const DriveCase& c : cases)
    {
        JointDriveState s = c.self;
        s.Merge(c.child, c.ordinal);
        ExpectState(s, c.expected, ("merge row " + std::to_string(row++)).c_str());
    }
}

TEST(JointDriveState, FinishTable)
{
    const struct
    {
        JointDriveState self;
        JointDriveState expected;
    } cases[] = {
        {D(0x01, 255, 3), D(0x11, 255, 4)},
        {D(0x02, 1, 9), D(0x11, 255, 2)},
        {D(0x03, 1, 4), D(0x11, 255, 5)},
        {D(0x04, 255, 255), D(0x10, 255, 6)},
        {D(0x10, 255, 5), D(0x10, 255, 5)},
    };
    int row = 0;
    for (const auto& c : cases)
    {
        JointDriveState s = c.self;
        s.Finish(6);
        ExpectState(s, c.expected, ("finish row " + std::to_string(row++)).c_str());
    }
    JointDriveState fresh = D(0x11, 3, 3);
    fresh.Reset();
    ExpectState(fresh, D(4, 255, 255), "reset");
}

namespace {

// root (0,0,1) -> spine s (0,-0.5,1) -> plain leaf under the spine; root -> plain part p
// (0,0.5,1) with two limb children; root -> an untargeted tail t.
struct PlacementRig
{
    RigHandle rig;
    BodyHandle body;
    int32_t root = 0, spine, leaf, part, limbA, limbB, tail;

    PlacementRig()
    {
        SkeletonBuilder b;
        b.AddPoint("root", -1, 0, 0, 1);
        const int32_t s = b.AddPoint("spine", 0, 0, -0.5f, 1, kCapFlagSpin);
        const int32_t p = b.AddPoint("part", 0, 0, 0.5f, 1);
        const int32_t t = b.AddPoint("tail", 0, 0, -1, 1);
        const int32_t l = b.AddPoint("leaf", s, 0, -0.7f, 1.2f);
        const int32_t la = b.AddPoint("limbA", p, 0.3f, 0.5f, 0.5f, kCapFlagLimb);
        const int32_t lb = b.AddPoint("limbB", p, -0.3f, 0.5f, 0.5f, kCapFlagLimb);
        std::vector<int32_t> index;
        rig = b.Build(&index);
        body = MakeBody(*rig);
        spine = index[size_t(s)];
        part = index[size_t(p)];
        tail = index[size_t(t)];
        leaf = index[size_t(l)];
        limbA = index[size_t(la)];
        limbB = index[size_t(lb)];
    }
    CreatureJoint& J(int32_t i) { return body->joints[size_t(i)]; }
};

} // namespace

TEST(JointPlacement, UntargetedSubtreeIsNotSimulatedAndKeepsItsParticles)
{
    PlacementRig r;
    const float mark[3] = {7, 8, 9};
    std::memcpy(r.J(r.tail).solver.particle, mark, sizeof(mark));
    std::memcpy(r.J(r.tail).solver.animatedParticle, mark, sizeof(mark));
    const float p[3] = {0.1f, 0.5f, 0.5f};
    TargetB(*r.body, r.limbA, p);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*r.body, q);
    const JointSolverFields& t = r.J(r.tail).solver;
    EXPECT_EQ(t.driveState.State(), 4);
    EXPECT_EQ(t.inverseMass, -1.0f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(t.particle[i], mark[i]);
        EXPECT_EQ(t.animatedParticle[i], mark[i]);
    }
}

TEST(JointPlacement, LayerALeafUnderSpineIsAbsorbed)
{
    PlacementRig r;
    const float p[3] = {0, -0.7f, 1.3f};
    TargetA(*r.body, r.leaf, p);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*r.body, q);
    const JointSolverFields& l = r.J(r.leaf).solver;
    EXPECT_EQ(l.estimateKind, 2);
    EXPECT_EQ(l.driveState.State(), 4);
    EXPECT_EQ(l.inverseMass, -1.0f);
    // The spine joint took the leaf's estimate: it was placed from estimates only.
    EXPECT_EQ(r.J(r.spine).solver.placementMode, 2);
}

TEST(JointPlacement, TwoTargetedChildrenGiveSeveralSources)
{
    PlacementRig r;
    const float a[3] = {0.3f, 0.5f, 0.4f}, b[3] = {-0.3f, 0.5f, 0.4f};
    TargetB(*r.body, r.limbA, a);
    TargetB(*r.body, r.limbB, b);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*r.body, q);
    const JointDriveState& s = r.J(r.part).solver.driveState;
    EXPECT_EQ(s.State(), 1);
    EXPECT_EQ(s.sources, 2);
    EXPECT_EQ(s.viaChild, 255);
    EXPECT_EQ(r.J(r.limbA).solver.placementMode, 1);
    EXPECT_EQ(r.J(r.part).solver.placementMode, 5);
}

TEST(JointPlacement, ChildTargetsWithoutEstimatesLeaveTheRootWherePlaceRootPutIt)
{
    PlacementRig r;
    const float target[3] = {1, 2, 3};
    TargetB(*r.body, r.root, target);
    const float a[3] = {0.3f, 0.5f, 0.4f};
    TargetB(*r.body, r.limbA, a);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*r.body, q);
    const JointSolverFields& root = r.J(r.root).solver;
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(root.solvedPosition[i], target[i]);
}

TEST(JointPlacement, RootPositionWeightHalfLandsHalfWay)
{
    PlacementRig r;
    const float target[3] = {2, 4, 1};
    TargetB(*r.body, r.root, target, nullptr, 0.5f);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*r.body, q);
    const float* p = r.J(r.root).solver.solvedPosition;
    // Bind offset (0, 0, 1), target average (2, 4, 1).
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 2.0f);
    EXPECT_FLOAT_EQ(p[2], 1.0f);
}

TEST(JointPlacement, TwoLayerLeafEstimatesItsParent)
{
    PlacementRig r;
    // Both layers on the leaf: it estimates its spine parent from layer A and poses itself
    // from layer B; the spine joint's estimate then moves the root 0.3 of the way.
    const float a[3] = {1, -0.7f, 1.2f}, b[3] = {1, -0.7f, 1.2f};
    TargetA(*r.body, r.leaf, a);
    TargetB(*r.body, r.leaf, b);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*r.body, q);
    EXPECT_EQ(r.J(r.leaf).solver.estimateKind, 1);
    // The leaf's layer-A target implies its spine parent's particle 1 along x from rest:
    // (1, -0.5, 1), where the spine joint's particle starts; hanging from the root it keeps
    // its carried particle as target and is pinned.
    const JointSolverFields& s = r.J(r.spine).solver;
    EXPECT_NEAR(s.particle[0], 1.0f, 1e-5f);
    EXPECT_NEAR(s.particle[1], -0.5f, 1e-5f);
    EXPECT_NEAR(s.particle[2], 1.0f, 1e-5f);
    EXPECT_NEAR(s.targetParticle[0], 0.0f, 1e-6f);
    EXPECT_EQ(s.inverseMass, 0.0f);
    EXPECT_EQ(s.placementMode, 2);
    // The spine joint holds no estimate of its own, so the root stays at its bind offset.
    EXPECT_FLOAT_EQ(r.J(r.root).solver.solvedPosition[2], 1.0f);
}

TEST(JointPlacement, ChildEstimatesMoveTheBodyByThreeTenths)
{
    // A spine root with a plain leaf whose layer-A target implies the root 1 along x from
    // rest: the leaf is absorbed and the root takes 0.3 of its estimate.
    SkeletonBuilder b;
    b.AddPoint("root", -1, 0, 0, 1, kCapFlagSpin);
    const int32_t l = b.AddPoint("leaf", 0, 0, -0.3f, 1.1f);
    std::vector<int32_t> index;
    RigHandle rig = b.Build(&index);
    BodyHandle body = MakeBody(*rig);
    const int32_t leaf = index[size_t(l)];
    const float p[3] = {1, -0.3f, 1.1f};
    TargetA(*body, leaf, p);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*body, q);
    const JointSolverFields& root = body->joints[0].solver;
    EXPECT_NEAR(root.solvedPosition[0], 0.3f, 1e-6f);
    EXPECT_NEAR(root.solvedPosition[1], 0.0f, 1e-6f);
    EXPECT_NEAR(root.solvedPosition[2], 1.0f, 1e-6f);
    EXPECT_EQ(body->joints[size_t(leaf)].solver.driveState.State(), 4);
    // The root's direct children move rigidly with it.
    EXPECT_NEAR(body->joints[size_t(leaf)].solver.particle[0], 1.3f, 1e-6f);
}
