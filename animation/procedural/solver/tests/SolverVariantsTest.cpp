#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/tests/support/SolverSkeletons.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProceduralAnim;
using namespace SolverTest;

namespace {

class SolverVariants : public ::testing::Test
{
protected:
    void TearDown() override { SolverSettings() = BodySolverSettings(); }
    static void Use(int32_t bend, int32_t cached, int32_t linear)
    {
        SolverSettings().solverBendMode = bend;
        SolverSettings().solverCachedMode = cached;
        SolverSettings().solverLinearRange = linear;
    }
};

// root (0, 0, 1) and ten spine joints along -y, bent up (sign 1) or down (sign -1) along a
// parabola; the tail and the fifth joint are targeted, so the fifth joint joins two runs.
struct TwoRuns
{
    RigHandle rig;
    BodyHandle body;
    std::vector<int32_t> s;

    explicit TwoRuns(float sign)
    {
        SkeletonBuilder b;
        b.AddPoint("root", -1, 0, 0, 1);
        int32_t parent = 0;
        std::vector<int32_t> ids;
        for (int k = 0; k < 10; ++k)
            ids.push_back(parent = b.AddPoint("s" + std::to_string(k), parent, 0, -0.1f * float(k + 1),
                                              1 + sign * 0.05f * float((k + 1) * (k + 1)), kCapFlagSpin));
        std::vector<int32_t> index;
        rig = b.Build(&index);
        body = MakeBody(*rig);
        for (int32_t id : ids)
            s.push_back(index[size_t(id)]);
        for (const int32_t j : {s[4], s[9]})
            TargetB(*body, j, rig->blocks[size_t(j)].position);
    }
    CreatureJoint& J(int32_t i) { return body->joints[size_t(i)]; }
};

// Two unit-mass joints of a three-point chain along x (root at 0, a at 1, b at 2), the second
// moved to x = end, for one link between them.
struct LinkedPair
{
    RigHandle rig;
    BodyHandle body;
    CreatureJoint* a = nullptr;
    CreatureJoint* c = nullptr;

    explicit LinkedPair(float end)
    {
        SkeletonBuilder b;
        b.AddPoint("root", -1, 0, 0, 0);
        b.AddPoint("a", 0, 1, 0, 0);
        b.AddPoint("b", 0, 2, 0, 0);
        rig = b.Build();
        body = MakeBody(*rig);
        a = &body->joints[1];
        c = &body->joints[2];
        a->solver.inverseMass = c->solver.inverseMass = 1;
        c->solver.particle[0] = end;
    }
};

BodySolverLink* FindFlag(cCreatureInstance& body, uint32_t flag)
{
    for (BodySolverLink& l : body.solverState.links)
        if (l.flags & flag)
            return &l;
    return nullptr;
}

int32_t CountFlag(const cCreatureInstance& body, uint32_t flag)
{
    int32_t n = 0;
    for (const BodySolverLink& l : body.solverState.links)
        n += (l.flags & flag) != 0;
    return n;
}

} // namespace

TEST_F(SolverVariants, BendModeAddsBendLinksOnRunJunctionsWithTheirSide)
{
    // Junction s4 between the upper run's top s0 and the lower run's tail s9: up-bent, the x
    // component of (s4 - s0) x (s9 - s0) is -0.4 x 4.95 + 1.2 x 0.9 = -0.9, down-bent +0.9.
    const struct
    {
        float sign;
        int32_t side;
    } cases[] = {{1, -1}, {-1, 1}};
    for (const auto& c : cases)
    {
        Use(1, 1, 0);
        TwoRuns r(c.sign);
        float q[4] = {0, 0, 0, 1};
        BodySolver::PrepareFull(*r.body, q);
        ASSERT_EQ(CountFlag(*r.body, BodySolverLink::kBend), 1);
        const BodySolverLink& bend = *FindFlag(*r.body, BodySolverLink::kBend);
        EXPECT_EQ(bend.flags, 0x1400u);
        EXPECT_EQ(bend.jointB, &r.J(r.s[4]));
        EXPECT_EQ(bend.side, c.side);
        EXPECT_EQ(bend.weightA, 0.0f);
        EXPECT_EQ(bend.weightB, 0.5f);
        EXPECT_EQ(CountFlag(*r.body, BodySolverLink::kAnchorPin), 0);
        // At rest the bend stiffness is the base plus 0.2 (cosines agree to the fast inverse
        // square root's precision).
        BodySolver::RefreshLinkCache(*r.body);
        BodySolver::UpdateBendStiffness(*r.body);
        EXPECT_NEAR(r.J(r.s[4]).solver.bendStiffness, 0.4f, 5e-3f);
        // The whole solve holds.
        BodySolver::Solve(*r.body);
        for (int32_t j : r.s)
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(std::isfinite(r.J(j).solver.solvedPosition[i]));
    }
    Use(0, 0, 0);
    TwoRuns plain(1);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*plain.body, q);
    EXPECT_EQ(CountFlag(*plain.body, BodySolverLink::kBend), 0);
    EXPECT_GT(CountFlag(*plain.body, BodySolverLink::kAnchorPin), 0);
}

TEST_F(SolverVariants, ArcProjectionWithoutASideTakesTheChordPoint)
{
    Use(1, 1, 0);
    TwoRuns r(1);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*r.body, q);
    BodySolverLink& bend = *FindFlag(*r.body, BodySolverLink::kBend);
    const BodySolverLink* in = r.J(r.s[4]).solver.inChainLink;
    const BodySolverLink* out = r.J(r.s[4]).solver.outChainLink;
    float before[3];
    std::memcpy(before, bend.pointA, sizeof(before));
    bend.ProjectArc(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bend.pointA[i], before[i]) << "weight 0 keeps the point";
    // With a weight of 1 and no side: T on the chord at f = straight(in) / (both); the range
    // band is unset, so s = 0.5 / (1 + 0.5) and the point moves a third of the way to T.
    bend.side = 0;
    bend.weightA = 1;
    const float f = in->straightRestDistance / (in->straightRestDistance + out->straightRestDistance);
    float t[3];
    for (int i = 0; i < 3; ++i)
        t[i] = in->pointA[i] * (1 - f) + out->pointB[i] * f;
    bend.ProjectArc(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(bend.pointA[i], before[i] + (t[i] - before[i]) / 3, 1e-5f);
}

TEST_F(SolverVariants, CachedModeMeasuresFromTheCache)
{
    Use(0, 1, 0);
    LinkedPair pair(3);
    CreatureJoint* a = pair.a;
    CreatureJoint* c = pair.c;
    BodySolverLink link;
    link.Init(a, c, 2.0f, 0);
    link.cachedInvLength = 0.5f; // as if the link still measured 2
    link.ProjectDistance(1);
    EXPECT_EQ(a->solver.particle[0], 0.0f);
    EXPECT_EQ(c->solver.particle[0], 3.0f);
    Use(0, 0, 0);
    link.ProjectDistance(1);
    EXPECT_GT(a->solver.particle[0], 0.2f);

    Use(0, 1, 0);
    Quadruped quad;
    const float shift[3] = {0, 0.1f, 0};
    quad.TargetFeet(shift);
    BodySolver::Solve(*quad.body);
    for (int leg = 0; leg < 4; ++leg)
    {
        const JointSolverFields& foot = quad.J(quad.feet[leg]).solver;
        const float d = Distance(foot.particle, quad.J(quad.knees[leg]).solver.particle);
        EXPECT_LE(d, 1.2f * foot.restSegmentLength + 1e-4f);
        EXPECT_GE(d, 0.9f * foot.restSegmentLength - 1e-4f);
    }
}

TEST_F(SolverVariants, LinearRangeUsesStraightRestsAndALinearSoftening)
{
    Use(0, 0, 1);
    Snake snake(12);
    TargetB(*snake.body, snake.Tail(), snake.rig->blocks[size_t(snake.Tail())].position);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*snake.body, q);
    const BodySolverLink* chain = FindFlag(*snake.body, BodySolverLink::kChain);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->restLength, chain->straightRestDistance);
    for (float v : chain->range)
        EXPECT_EQ(v, 0.0f);

    // A limb range link rests at the straight distance from its spine joint: chest (0, 0, 1)
    // to foot (0.2, 0, 0.2).
    Quadruped quad;
    const float none[3] = {0, 0, 0};
    quad.TargetFeet(none);
    BodySolver::PrepareFull(*quad.body, q);
    int32_t ranges = 0;
    for (const BodySolverLink& l : quad.body->solverState.links)
        if ((l.flags & 0x540u) == 0x540u && l.jointA == &quad.J(quad.chest))
        {
            ++ranges;
            EXPECT_NEAR(l.restLength, std::sqrt(0.04f + 0.64f), 1e-5f);
        }
    EXPECT_EQ(ranges, 2);

    // Stretched to twice its rest: ratio 0.5 softens to 0.875, s = 0.125 x 0.5 / 2.
    LinkedPair pair(2);
    CreatureJoint* a = pair.a;
    CreatureJoint* c = pair.c;
    BodySolverLink link;
    link.Init(a, c, 1.0f, BodySolverLink::kRange);
    link.ProjectDistance(1);
    EXPECT_NEAR(a->solver.particle[0], 2 * 0.03125f, 2e-4f);
    EXPECT_NEAR(c->solver.particle[0], 2 - 2 * 0.03125f, 2e-4f);
}
