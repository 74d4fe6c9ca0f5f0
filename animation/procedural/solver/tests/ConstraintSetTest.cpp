/*
 * Builds constraint sets with PrepareFull, without running a full solve, and inspects the
 * resulting links. Snake and quadruped skeletons cover the spine runs and repeatability, while
 * RigidPart supplies a part with a chosen number of targeted children for the triangle and
 * tetrahedron groups. The last test needs no body: it sets a range on a bare link and samples its
 * value around the joins.
 */
#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/tests/support/SolverSkeletons.h"

#include <gtest/gtest.h>

using namespace ProceduralAnim;
using namespace SolverTest;

namespace {

// A link counts only if it has every bit of flag, so a mask of several bits does not match on a
// partial overlap.
int32_t CountFlag(const cCreatureInstance& body, uint32_t flag)
{
    int32_t n = 0;
    for (const BodySolverLink& l : body.solverState.links)
        n += (l.flags & flag) == flag;
    return n;
}

// Counts links by exact vertex number: 3 finds the triangles and 4 the tetrahedra.
int32_t CountGroups(const cCreatureInstance& body, int32_t vertices)
{
    int32_t n = 0;
    for (const BodySolverLink& l : body.solverState.links)
        n += l.vertexCount == vertices;
    return n;
}

// root -> plain part (0, 0.5, 1) with `children` plain children on a circle below it, each
// targeted in layer B (the last one optionally collinear with the part and the first).
struct RigidPart
{
    RigHandle rig;
    BodyHandle body;
    int32_t part = 0;
    std::vector<int32_t> children;

    // Targets sit at the children's own rest positions, so they make the children active without
    // asking for any movement.
    RigidPart(int32_t count, bool collinear = false)
    {
        SkeletonBuilder b;
        b.AddPoint("root", -1, 0, 0, 1);
        const int32_t p = b.AddPoint("part", 0, 0, 0.5f, 1);
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < count; ++k)
        {
            // Spreads the children evenly round the circle, a quarter turn apart for a count of 4.
            // The growing z keeps them from all lying in one plane across the part's axis.
            const float a = 6.2831853f * float(k) / float(count);
            // Children at z 0.8 and 0.6 share x = 0 and y = 0.5 with the part at z = 1, so all
            // three points fall on one line.
            if (collinear)
                ids.push_back(b.AddPoint("c" + std::to_string(k), p, 0, 0.5f, 0.8f - 0.2f * float(k)));
            else
                ids.push_back(b.AddPoint("c" + std::to_string(k), p, 0.3f * std::cos(a), 0.5f + 0.3f * std::sin(a),
                                         0.6f + 0.1f * float(k)));
        }
        // AddPoint's ids are translated through this table before they are used to index the rig's
        // blocks or the body's joints.
        std::vector<int32_t> index;
        rig = b.Build(&index);
        body = MakeBody(*rig);
        part = index[size_t(p)];
        for (int32_t id : ids)
        {
            children.push_back(index[size_t(id)]);
            TargetB(*body, children.back(), rig->blocks[size_t(children.back())].position);
        }
    }
};

} // namespace

TEST(ConstraintSet, LongSpineRunIsSplitIntoSeveralChainLinks)
{
    Snake snake(300);
    const float* rest = snake.rig->blocks[size_t(snake.Tail())].position;
    // One target at the tail, at its rest position, is enough to make the whole spine an active
    // run.
    TargetB(*snake.body, snake.Tail(), rest);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*snake.body, q);
    // Spans are gathered in link order, so the expected list checks the order of the pieces as
    // well as their lengths. 256 + 43 = 299, so no segment is lost or counted twice at the split.
    std::vector<int32_t> spans;
    for (const BodySolverLink& l : snake.body->solverState.links)
        if (l.flags & BodySolverLink::kChain)
            spans.push_back(l.segmentCount);
    // 299 segments from the tail up to the first segment (whose parent is the root).
    EXPECT_EQ(spans, (std::vector<int32_t>{256, 43}));
}

TEST(ConstraintSet, ShapeGroupsFollowTheActiveChildCount)
{
    // Two children and the part give the three corners of a triangle, and three children with the
    // part give a tetrahedron. A fourth child adds a second tetrahedron and no triangle.
    const struct
    {
        int32_t children, triangles, tetrahedra;
    } cases[] = {{1, 0, 0}, {2, 1, 0}, {3, 0, 1}, {4, 0, 2}};
    for (const auto& c : cases)
    {
        RigidPart r(c.children);
        float q[4] = {0, 0, 0, 1};
        BodySolver::PrepareFull(*r.body, q);
        EXPECT_EQ(CountGroups(*r.body, 3), c.triangles) << c.children;
        EXPECT_EQ(CountGroups(*r.body, 4), c.tetrahedra) << c.children;
        EXPECT_EQ(r.body->joints[size_t(r.part)].solver.activeChildCount, c.children);
        for (const BodySolverLink& l : r.body->solverState.links)
            if (l.vertexCount > 0) {
                // Only the low byte of valid is tested; the other bits may hold anything.
                for (int32_t v = 0; v < l.vertexCount; ++v)
                    EXPECT_TRUE(l.vertices[v].valid & 0xFF) << c.children;
            }
    }
}

TEST(ConstraintSet, CollinearTriangleKeepsItsRecordWithInvalidTargets)
{
    RigidPart r(2, true);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*r.body, q);
    // The degenerate triangle must still be present. Without this check the loop below would pass
    // on a set with no triangle at all.
    ASSERT_EQ(CountGroups(*r.body, 3), 1);
    for (const BodySolverLink& l : r.body->solverState.links)
        if (l.vertexCount == 3) {
            for (int32_t v = 0; v < 3; ++v)
                EXPECT_EQ(l.vertices[v].valid & 0xFF, 0u);
        }
}

TEST(ConstraintSet, RebuildingFromTheSameInputGivesTheSameLinks)
{
    Quadruped a;
    const float none[3] = {0, 0, 0};
    a.TargetFeet(none);
    float q[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*a.body, q);
    // A copy, not a reference, because the second PrepareFull rebuilds the vector this one is
    // taken from.
    const std::vector<BodySolverLink> first = a.body->solverState.links;
    // A fresh identity gives both calls the same input even if the first one wrote to its q.
    float q2[4] = {0, 0, 0, 1};
    BodySolver::PrepareFull(*a.body, q2);
    const std::vector<BodySolverLink>& second = a.body->solverState.links;
    ASSERT_EQ(first.size(), second.size());
    // Two empty sets would be equal as well, so the set must hold something for the comparison to
    // mean anything.
    ASSERT_GT(first.size(), 0u);
    for (size_t k = 0; k < first.size(); ++k)
    {
        const BodySolverLink& x = first[k];
        const BodySolverLink& y = second[k];
        // Joint pointers can be compared directly because both sets belong to the same body.
        EXPECT_EQ(x.jointA, y.jointA);
        EXPECT_EQ(x.jointB, y.jointB);
        EXPECT_EQ(x.pointA, y.pointA);
        EXPECT_EQ(x.pointB, y.pointB);
        EXPECT_EQ(x.flags, y.flags);
        EXPECT_EQ(x.restLength, y.restLength);
        EXPECT_EQ(x.weightSourceA, y.weightSourceA);
        EXPECT_EQ(x.weightSourceB, y.weightSourceB);
        EXPECT_EQ(x.segmentCount, y.segmentCount);
        EXPECT_EQ(x.straightRestDistance, y.straightRestDistance);
        // Arrays are compared byte by byte and the floats above exactly, with no tolerance: a
        // rebuild has to repeat the same arithmetic.
        EXPECT_EQ(std::memcmp(x.range, y.range, sizeof(x.range)), 0);
        EXPECT_EQ(std::memcmp(x.lowerTangentDir, y.lowerTangentDir, sizeof(x.lowerTangentDir)), 0);
        EXPECT_EQ(x.vertexCount, y.vertexCount);
    }
    EXPECT_GT(CountFlag(*a.body, BodySolverLink::kChain), 0);
}

TEST(ConstraintSet, RangeBandPiecesJoinWithEqualValuesAndSlopes)
{
    // Each row holds the lower limit a, the upper limit b and the half widths c and d of the
    // blends around them. The first row blends from 0.8 to 1.2 and from 9.7 to 10.3, with the
    // plateau in between.
    const float bands[][4] = {{1, 10, 0.2f, 0.3f}, {0.79f, 5.71f, 0.5f, 0.7f}, {0.5f, 6.2f, 0.4f, 0.6f}};
    for (const auto& band : bands)
    {
        BodySolverLink link;
        link.SetRange(band[0], band[1], band[2], band[3]);
        const float a = band[0], b = band[1], c = band[2], d = band[3];
        // Outside the blends: x / a below, 1 on the plateau, x / b above.
        EXPECT_NEAR(link.RangeValue(0.5f * (a - c)), 0.5f * (a - c) / a, 1e-6f);
        // Samples the middle of the plateau, which for the first band is 0.5 * (1.2 + 9.7) = 5.45.
        EXPECT_FLOAT_EQ(link.RangeValue(0.5f * (a + c + b - d)), 1.0f);
        EXPECT_NEAR(link.RangeValue(b + d + 1), (b + d + 1) / b, 1e-5f);
        // These are the four places where one piece hands over to the next, and so where a step or
        // a kink could appear.
        for (const float x : {a - c, a + c, b - d, b + d})
        {
            // The tolerance of 3h leaves room for the slope itself: below the band with a = 0.5
            // the value rises by 1 / a = 2 per unit, so it moves 2h over one step.
            const float h = 1e-3f;
            const float left = link.RangeValue(x - h), mid = link.RangeValue(x), right = link.RangeValue(x + h);
            EXPECT_NEAR(left, mid, 3 * h) << x;
            EXPECT_NEAR(right, mid, 3 * h) << x;
            // Slopes on both sides agree (one-sided differences).
            EXPECT_NEAR((mid - left) / h, (right - mid) / h, 5e-2f) << x;
        }
    }
}
