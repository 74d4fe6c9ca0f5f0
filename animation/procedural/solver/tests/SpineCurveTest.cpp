/*
 * Checks how the solver fits a curve to a run of spine joints and how it then poses the joints
 * along that run. The fixtures build a rig and a body, target the tail and call PrepareFull, which
 * leaves the fitted coefficients in a chain link and a parameter and offset in the run's joints.
 * The fit tests read those results or call FitChains, HermiteBasis and SolveLinear4 directly. The
 * chain tests write particles and rotations into the link's two end joints and then call
 * EvaluateChain, so the ends must be set after preparing and before evaluating.
 */
#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/tests/support/SolverSkeletons.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>

using namespace ProceduralAnim;
using namespace SolverTest;

namespace {

const float kZero[3] = {0, 0, 0};

// Returns null when no link carries the chain flag. The pointer leads into the body's own links,
// so it must be fetched again after anything that rebuilds them.
BodySolverLink* FirstChain(cCreatureInstance& body)
{
    for (BodySolverLink& l : body.solverState.links)
        if (l.flags & BodySolverLink::kChain)
            return &l;
    return nullptr;
}

// A snake with its tail targeted at rest, prepared (links built and fitted).
struct PreparedSnake : Snake
{
    explicit PreparedSnake(int32_t count, float scale = 1) : Snake(count)
    {
        // The scale has to be in place before PrepareFull runs, and the target must match it: at
        // scale 0.5 the tail of a 12-joint snake rests at (0, -1.2, 1) in the rig but is targeted
        // at (0, -0.6, 0.5).
        body->scale = scale;
        float rest[3];
        for (int i = 0; i < 3; ++i)
            rest[i] = rig->blocks[size_t(Tail())].position[i] * scale;
        TargetB(*body, Tail(), rest);
        float q[4] = {0, 0, 0, 1};
        BodySolver::PrepareFull(*body, q);
        chain = FirstChain(*body);
    }
    // Takes a rig block index, as stored in segments, not a position along the snake.
    JointSolverFields& S(int32_t i) { return body->joints[size_t(i)].solver; }
    BodySolverLink* chain = nullptr;
};

// The bent run of the goldens script (tests/data/spine_fit_goldens.py).
struct BentRun
{
    // The rig is declared before the body so that it is released after it: the body's joints point
    // at the rig's blocks.
    RigHandle rig;
    BodyHandle body;
    std::vector<int32_t> s;

    // Joint k stands at y = -0.2 (k + 1), z = 1 + 0.05 (k + 1)^2, so seven joints run from (0,
    // -0.2, 1.05) to (0, -1.4, 3.45). The bend stays in the yz plane.
    explicit BentRun(int32_t count = 7)
    {
        SkeletonBuilder b;
        b.AddPoint("root", -1, 0, 0, 1);
        int32_t parent = 0;
        std::vector<int32_t> ids;
        for (int k = 0; k < count; ++k)
            ids.push_back(parent = b.AddPoint("s" + std::to_string(k), parent, 0, -0.2f * float(k + 1),
                                              1 + 0.05f * float((k + 1) * (k + 1)), kCapFlagSpin));
        std::vector<int32_t> index;
        rig = b.Build(&index);
        body = MakeBody(*rig);
        // Building reorders the joints, so builder ids are mapped to rig indices; s runs from the
        // upper end to the tail.
        for (int32_t id : ids)
            s.push_back(index[size_t(id)]);
        TargetB(*body, s.back(), rig->blocks[size_t(s.back())].position);
        float q[4] = {0, 0, 0, 1};
        BodySolver::PrepareFull(*body, q);
    }
};

// A tolerance of 0 asks for exact equality, which the tests use where coefficients must be plain
// zeros and not merely small.
void ExpectVec(const float* got, const float* want, float tolerance, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " [" << i << "]";
}

} // namespace

TEST(SpineCurveFit, CurvedFromThirteenTenthsOfTheChord)
{
    // The rest length is overwritten by hand to probe the threshold from both sides: exactly 1.3
    // chords counts as curved, the next float below does not.
    PreparedSnake snake(12);
    ASSERT_NE(snake.chain, nullptr);
    BodySolverLink& link = *snake.chain;
    const float chord = link.straightRestDistance;
    float q[4] = {0, 0, 0, 1};
    float rootOffset[3] = {0, 0, 1};
    link.restLength = 1.3f * chord;
    // Cleared before each fit, so that a flag found set afterwards can only come from that fit.
    link.flags &= ~BodySolverLink::kCurved;
    BodySolver::FitChains(*snake.body, q, rootOffset);
    EXPECT_TRUE(link.flags & BodySolverLink::kCurved);
    link.restLength = std::nextafter(1.3f * chord, 0.0f);
    link.flags &= ~BodySolverLink::kCurved;
    BodySolver::FitChains(*snake.body, q, rootOffset);
    EXPECT_FALSE(link.flags & BodySolverLink::kCurved);
}

TEST(SpineCurveFit, NodesOnTheChordFitTheChord)
{
    PreparedSnake snake(12);
    const BodySolverLink& link = *snake.chain;
    // Twelve joints give eleven segments, since the link starts at the first spine joint and not
    // at the root.
    ASSERT_EQ(link.segmentCount, 11);
    // P_A - P_B: from the tail (0, -1.2, 1) up to the first segment (0, -0.1, 1).
    const float chord[3] = {0, 1.1f, 0};
    ExpectVec(link.lowerTangentCoef, chord, 1e-4f, "D_B");
    ExpectVec(link.upperTangentCoef, chord, 1e-4f, "D_A");
    ExpectVec(link.lowerCurvatureCoef, kZero, 1e-4f, "K_B");
    ExpectVec(link.upperCurvatureCoef, kZero, 1e-4f, "K_A");
    // The tail is left out because it is the link's lower end. Parameters grow upwards: the first
    // joint has 1, the one just above the tail 1/11.
    for (int32_t k = 0; k + 1 < int32_t(snake.segments.size()); ++k)
    {
        const JointSolverFields& s = snake.S(snake.segments[size_t(k)]);
        EXPECT_EQ(s.curveValid, 1);
        ExpectVec(s.curveOffset, kZero, 1e-4f, "offset");
        // The parameters are the rest arc-length fractions from the tail.
        EXPECT_NEAR(s.chainParameter, float(11 - k) / 11.0f, 1e-5f) << k;
    }
}

TEST(SpineCurveFit, BentRunAgreesWithLeastSquares)
{
    BentRun run;
    const BodySolverLink* link = FirstChain(*run.body);
    ASSERT_NE(link, nullptr);
    // Six segments leave five nodes between the ends for four unknown vectors, so this run is
    // overdetermined and tests a true least-squares fit.
    ASSERT_EQ(link->segmentCount, 6);
    // numpy's lstsq over the quintic Hermite basis (tests/data/spine_fit_goldens.py).
    const float golden[4][3] = {
        {0.0000000f, 0.8061907f, -2.4873420f}, // D_B
        {0.0000000f, 2.4575394f, -1.3401352f}, // D_A
        {0.0000000f, -0.6307060f, -2.3161741f}, // K_B
        {0.0000000f, 6.7715987f, 7.8607708f},  // K_A
    };
    ExpectVec(link->lowerTangentCoef, golden[0], 1e-4f, "D_B");
    ExpectVec(link->upperTangentCoef, golden[1], 1e-4f, "D_A");
    ExpectVec(link->lowerCurvatureCoef, golden[2], 1e-4f, "K_B");
    ExpectVec(link->upperCurvatureCoef, golden[3], 1e-4f, "K_A");
}

TEST(SpineCurveFit, ShortRunsNeverSolveAndTakeTheChord)
{
    for (const int32_t joints : {4, 5})
    {
        BentRun run(joints);
        const BodySolverLink* link = FirstChain(*run.body);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->segmentCount, joints - 1);
        const float* top = run.rig->blocks[size_t(run.s.front())].position;
        const float* tail = run.rig->blocks[size_t(run.s.back())].position;
        const float chord[3] = {top[0] - tail[0], top[1] - tail[1], top[2] - tail[2]};
        ExpectVec(link->lowerTangentCoef, chord, 1e-5f, "D_B");
        ExpectVec(link->upperTangentCoef, chord, 1e-5f, "D_A");
        // Compared exactly, because the chord fallback stores zero curvature rather than solving
        // for it.
        ExpectVec(link->lowerCurvatureCoef, kZero, 0, "K_B");
        ExpectVec(link->upperCurvatureCoef, kZero, 0, "K_A");
    }
    // The fit matrix of a 3- or 4-segment run: rows of H2..H5 at the node parameters; the
    // upper end adds nothing, so three (or two) nodes cannot fix four unknowns.
    for (const int32_t segments : {3, 4})
    {
        // Sums the outer products of the four basis values, as the normal equations of the fit do.
        // The right side stays zero since only the solver's verdict matters here.
        float m[16] = {};
        float rhs[12] = {};
        for (int32_t k = 1; k <= segments; ++k)
        {
            float h[6];
            BodySolver::HermiteBasis(float(k) / float(segments), h);
            // The first two of the six basis values are skipped; they weight the end points, which
            // are known and not solved for.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    m[4 * i + j] += h[2 + i] * h[2 + j];
        }
        EXPECT_FALSE(BodySolver::SolveLinear4(m, rhs, 3)) << segments;
    }
}

TEST(SpineCurveFit, SolveLinear4AgreesWithEigen)
{
    const float a[16] = {4, 1, -2, 0.5f, 1, 3, 0.25f, -1, -2, 0.25f, 5, 1, 0.5f, -1, 1, 2};
    const float b[12] = {1, 2, 3, -1, 0, 4, 2, 2, -3, 0.5f, 1, 1};
    // SolveLinear4 writes its solution over the right side, so it works on copies and a and b stay
    // intact for Eigen. Matrices are stored row by row, with three right-hand columns.
    float m[16], r[12];
    std::memcpy(m, a, sizeof(m));
    std::memcpy(r, b, sizeof(r));
    ASSERT_TRUE(BodySolver::SolveLinear4(m, r, 3));
    // The reference is solved in double precision, so its own rounding is far below the 1e-5
    // tolerance.
    Eigen::Matrix4d em;
    Eigen::Matrix<double, 4, 3> eb;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
            em(i, j) = a[4 * i + j];
        for (int c = 0; c < 3; ++c)
            eb(i, c) = b[3 * i + c];
    }
    const Eigen::Matrix<double, 4, 3> ex = em.partialPivLu().solve(eb);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(r[3 * i + c], ex(i, c), 1e-5) << i << "," << c;
    // The second row is twice the first, so the rank is 3 and the solver must refuse.
    float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(BodySolver::SolveLinear4(singular, r, 3));
}

TEST(SpineCurveFit, TwoSegmentRunStoresDirectionsOnly)
{
    PreparedSnake snake(3);
    const BodySolverLink& link = *snake.chain;
    // Three joints leave a single node between the ends, halfway up at parameter 0.5. All four
    // coefficients stay exactly zero and only unit directions are kept.
    ASSERT_EQ(link.segmentCount, 2);
    for (const float* v : {link.upperTangentCoef, link.upperCurvatureCoef, link.lowerTangentCoef, link.lowerCurvatureCoef})
        ExpectVec(v, kZero, 0, "coefficient");
    const float up[3] = {0, 1, 0}, side[3] = {1, 0, 0};
    ExpectVec(link.lowerTangentDir, up, 1e-6f, "lower tangent");
    ExpectVec(link.upperTangentDir, up, 1e-6f, "upper tangent");
    ExpectVec(link.lowerSideAxis, side, 1e-6f, "lower side");
    ExpectVec(link.upperSideAxis, side, 1e-6f, "upper side");
    // Straight-line node data: no offset from the chord.
    ExpectVec(snake.S(snake.segments[1]).curveOffset, kZero, 1e-6f, "node");
    EXPECT_NEAR(snake.S(snake.segments[1]).chainParameter, 0.5f, 1e-6f);
}

namespace {

// Sets a run's end joints to their rest poses (optionally moving the upper end's particle or
// twisting its rotation about y) and evaluates the run.
void EvaluateWithEnds(PreparedSnake& snake, const float* upperParticle, float upperTwist)
{
    BodySolverLink& link = *snake.chain;
    for (CreatureJoint* end : {link.jointA, link.jointB})
    {
        // Preparing does not stand in for solved ends here: EvaluateChain works from the particle
        // and solvedRotation of both ends, so each is set explicitly.
        std::memcpy(end->solver.particle, end->solver.animatedParticle, sizeof(float) * 3);
        std::memcpy(end->solver.solvedRotation, end->solver.restRotation, sizeof(float) * 4);
    }
    if (upperParticle)
        std::memcpy(link.jointA->solver.particle, upperParticle, sizeof(float) * 3);
    // A half-angle quaternion about y; a twist of 0 gives the identity and leaves the rotation as
    // it was. Multiplying on the left turns about the model's y axis, which is the snake's spine
    // axis.
    const float twist[4] = {0, std::sin(upperTwist * 0.5f), 0, std::cos(upperTwist * 0.5f)};
    CreatureAnim::QuatMultiply(link.jointA->solver.solvedRotation, twist, link.jointA->solver.solvedRotation);
    link.EvaluateChain(snake.body->scale);
}

} // namespace

TEST(SpineChain, EndsAtRestReproduceTheFittedShape)
{
    BentRun run;
    BodySolverLink& link = *FirstChain(*run.body);
    for (CreatureJoint* end : {link.jointA, link.jointB})
    {
        std::memcpy(end->solver.particle, end->solver.animatedParticle, sizeof(float) * 3);
        std::memcpy(end->solver.solvedRotation, end->solver.restRotation, sizeof(float) * 4);
    }
    link.EvaluateChain(1);
    for (size_t k = 0; k + 1 < run.s.size(); ++k)
    {
        const JointSolverFields& s = run.body->joints[size_t(run.s[k])].solver;
        ExpectVec(s.particle, s.animatedParticle, 1e-4f, "particle");
        // Signs are dropped because q and -q are the same rotation.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(std::fabs(s.solvedRotation[i]), std::fabs(s.restRotation[i]), 1e-4f) << k;
        EXPECT_EQ(s.poseValid, 1);
    }
}

TEST(SpineChain, CompressionHalvesTheCoefficientsUnlessCurved)
{
    for (const bool curved : {false, true})
    {
        PreparedSnake snake(12);
        BodySolverLink& link = *snake.chain;
        // Set by hand after the fit, so both passes share the same straight coefficients and
        // differ only in this flag.
        if (curved)
            link.flags |= BodySolverLink::kCurved;
        const float* pb = link.jointB->solver.animatedParticle;
        const float* pa = link.jointA->solver.animatedParticle;
        float half[3];
        // The upper end moves to the middle of the run, from y = -0.1 to -0.65, which cuts the
        // chord from 1.1 to 0.55. The node at 5/11 should then lie at y = -1.2 + 0.25 = -0.95.
        for (int i = 0; i < 3; ++i)
            half[i] = 0.5f * (pa[i] + pb[i]);
        EvaluateWithEnds(snake, half, 0);
        // Halved chord coefficients make the curve the new chord: nodes evenly on it.
        float worst = 0;
        // Only the largest miss is kept, since the curved case needs just one node clearly off its
        // even place while the other needs all of them on it.
        for (int32_t k = 0; k + 1 < int32_t(snake.segments.size()); ++k)
        {
            const JointSolverFields& s = snake.S(snake.segments[size_t(k)]);
            const float t = s.chainParameter;
            const float want[3] = {pb[0] + t * (half[0] - pb[0]), pb[1] + t * (half[1] - pb[1]),
                                   pb[2] + t * (half[2] - pb[2])};
            worst = std::max(worst, Distance(s.curvePoint, want));
        }
        if (curved)
            EXPECT_GT(worst, 0.01f);
        else
            EXPECT_LT(worst, 1e-4f);
    }
}

TEST(SpineChain, TwistIsSpreadEvenlyOverTheSegments)
{
    PreparedSnake snake(12);
    const float theta = 0.6f;
    EvaluateWithEnds(snake, nullptr, theta);
    const int32_t n = snake.chain->segmentCount;
    // Node k above the tail (k = 1 .. n) turns k theta / n about the spine axis (y).
    for (int32_t k = 1; k <= n; ++k)
    {
        // Segments are listed from the top, so k = 1 picks the joint just above the tail and k = n
        // the upper end, which carries the full twist. With 0.6 over 11 segments each step adds
        // about 0.0545.
        const int32_t index = snake.segments[size_t(n - k)];
        const JointSolverFields& s = snake.S(index);
        float rel[4], inv[4];
        inv[0] = -s.restRotation[0];
        inv[1] = -s.restRotation[1];
        inv[2] = -s.restRotation[2];
        inv[3] = s.restRotation[3];
        // The conjugate inverts a unit quaternion, so solved times inverse rest leaves just the
        // turn added by the chain.
        CreatureAnim::QuatMultiply(rel, s.solvedRotation, inv);
        const float angle = 2 * std::atan2(rel[1], rel[3]);
        EXPECT_NEAR(angle, float(k) * theta / float(n), 1e-4f) << k;
        EXPECT_NEAR(rel[0], 0, 1e-5f);
        EXPECT_NEAR(rel[2], 0, 1e-5f);
    }
}

TEST(SpineChain, FreeEndOfASmallCreatureSamplesAtTToTheScale)
{
    PreparedSnake snake(12, 0.5f);
    const BodySolverLink& link = *snake.chain;
    // The power law tested here belongs to a run whose lower end continues into no other run, so
    // that condition is checked first.
    ASSERT_EQ(link.jointB->solver.outChainLink, nullptr);
    EvaluateWithEnds(snake, nullptr, 0);
    const float* pb = link.jointB->solver.particle;
    const float* pa = link.jointA->solver.particle;
    for (int32_t k = 0; k + 1 < int32_t(snake.segments.size()); ++k)
    {
        const JointSolverFields& s = snake.S(snake.segments[size_t(k)]);
        // The exponent is the body's scale. At 0.5 it is a square root, so the node at 1/11
        // samples the curve at about 0.30 and the nodes crowd towards the upper end.
        const float t = std::pow(s.chainParameter, 0.5f);
        const float want[3] = {pb[0] + t * (pa[0] - pb[0]), pb[1] + t * (pa[1] - pb[1]), pb[2] + t * (pa[2] - pb[2])};
        ExpectVec(s.curvePoint, want, 1e-4f, "curve point");
    }
}
