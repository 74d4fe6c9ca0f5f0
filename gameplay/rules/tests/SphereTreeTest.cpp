/*
 * Tests a pool-backed tree of bounding spheres through its inserts, moves, removals and its
 * sphere, volume and segment queries. New leaves wait in a pending list until a flush or a query
 * builds them into the tree, and several tests depend on which of the two states a leaf is in.
 * Small hand-placed cases fix the edge rules, a seeded random run compares the queries with a
 * plain loop over all balls, and later cases cover a full pool, a very deep tree and the sphere
 * around a view frustum.
 */
#include "gameplay/rules/SphereTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Gameplay;

namespace {

struct cTreeDeleter
{
    void operator()(SphereTree* tree) const { SphereTree::Destroy(tree); }
};
using TreePtr = std::unique_ptr<SphereTree, cTreeDeleter>;

TreePtr MakeTree(uint32_t capacity)
{
    return TreePtr(SphereTree::Create(capacity));
}

// The value is what queries report for the leaf; the returned node is the handle that Move and
// Remove take, or null when the pool is full.
SphereTreeNode* Add(SphereTree& tree, float x, float y, float z, float r, uint32_t value, uint32_t mask = 2)
{
    const float c[3] = {x, y, z};
    return tree.Insert(c, r, value, mask);
}

uint32_t Query(SphereTree& tree, float x, float y, float z, float r, uint32_t max = 64, uint32_t mask = ~0u)
{
    const float c[3] = {x, y, z};
    std::vector<uint32_t> out(max ? max : 1);
    return tree.QuerySphere(c, r, out.data(), max, nullptr, mask);
}

uint32_t Depth(const SphereTreeNode* node)
{
    return !node || node->mLeaf ? 1 : 1 + std::max(Depth(node->mFirst), Depth(node->mSecond));
}

// An axis-aligned box [lo, hi] as six planes, normals out: -x, +x, -y, +y, -z, +z.
void BoxPlanes(const float lo[3], const float hi[3], SphereTreePlane out[6])
{
    // A point is outside a plane when normal . point + distance is positive. With lo = -10 the low
    // plane gives -x - 10, which is 2 at x = -12; with hi = 10 the high plane gives x - 10.
    for (int axis = 0; axis < 3; ++axis) {
        SphereTreePlane& low = out[axis * 2];
        SphereTreePlane& high = out[axis * 2 + 1];
        low = {{0, 0, 0}, lo[axis]};
        low.mNormal[axis] = -1.0f;
        high = {{0, 0, 0}, -hi[axis]};
        high.mNormal[axis] = 1.0f;
    }
}

// A small deterministic generator for the random cases.
struct cLcg
{
    uint32_t mState;
    float Next() // [0, 1)
    {
        // The state wraps at 32 bits, so a seed fixes the whole sequence. Dropping the low 8 bits
        // leaves 24, which a float holds exactly, and dividing by 2^24 keeps the result below 1.
        mState = mState * 1664525u + 1013904223u;
        return float(mState >> 8) / 16777216.0f;
    }
};

} // namespace

TEST(SphereTree, SphereQueriesCountAndStopAtMaxCount)
{
    TreePtr tree = MakeTree(SphereTree::NodesForLeaves(3));
    Add(*tree, 0, 0, 0, 1, 10);
    Add(*tree, 5, 0, 0, 1, 11);
    Add(*tree, 10, 0, 0, 1, 12);
    EXPECT_EQ(Query(*tree, 0, 50, 0, 1), 0u);
    EXPECT_EQ(Query(*tree, 5, 0, 0, 20), 3u);
    EXPECT_EQ(Query(*tree, 5, 0, 0, 20, 2), 2u);
    EXPECT_EQ(Query(*tree, 5, 0, 0, 20, 64, 4), 0u) << "no leaf shares the mask";
    // Touching only: the distance of the centres equals the sum of the radii.
    EXPECT_EQ(Query(*tree, 0, 3, 0, 2), 0u);
    EXPECT_EQ(Query(*tree, 0, 2.999f, 0, 2), 1u);
}

TEST(SphereTree, RemoveRules)
{
    TreePtr tree = MakeTree(16);
    SphereTreeNode* only = Add(*tree, 0, 0, 0, 1, 1);
    // Flushing first makes this the removal of a leaf already in the tree; further down a leaf is
    // removed while still pending.
    tree->Flush();
    tree->Remove(only);
    EXPECT_EQ(tree->GetRoot(), nullptr);
    EXPECT_EQ(tree->GetUsedCount(), 0u);

    SphereTreeNode* a = Add(*tree, 0, 0, 0, 1, 1);
    SphereTreeNode* b = Add(*tree, 4, 0, 0, 1, 2);
    tree->Flush();
    tree->Remove(a);
    // The inner node above a and b goes with a: the sibling moves up to be the root, and one used
    // node remains of three.
    EXPECT_EQ(tree->GetRoot(), b);
    EXPECT_EQ(b->mParent, nullptr);
    EXPECT_EQ(tree->GetUsedCount(), 1u);

    SphereTreeNode* pending = Add(*tree, 9, 0, 0, 1, 3);
    SphereTreeNode* pending2 = Add(*tree, 19, 0, 0, 1, 4);
    tree->Remove(pending); // in the middle of the pending list
    EXPECT_EQ(tree->GetPendingCount(), 1u);
    EXPECT_EQ(Query(*tree, 0, 0, 0, 100), 2u);
    (void)pending2;
}

TEST(SphereTree, MoveInsideItsParentChangesNothingMoveOutsideReinserts)
{
    TreePtr tree = MakeTree(16);
    SphereTreeNode* a = Add(*tree, 0, 0, 0, 1, 1);
    Add(*tree, 4, 0, 0, 1, 2);
    tree->Flush();
    const SphereTreeNode* root = tree->GetRoot();
    const float parentRadius = a->mParent->mRadius;
    // The leaves span x from -1 to 5 and their parent covers that. Moved to 0.5, the leaf spans
    // -0.5 to 1.5 and still fits, so nothing needs rebuilding.
    const float inside[3] = {0.5f, 0, 0};
    tree->Move(a, inside, 1);
    EXPECT_EQ(tree->GetRoot(), root);
    EXPECT_EQ(a->mParent, root);
    EXPECT_EQ(root->mRadius, parentRadius) << "no refit";
    EXPECT_EQ(tree->GetPendingCount(), 0u);

    const float far[3] = {100, 0, 0};
    tree->Move(a, far, 1);
    EXPECT_EQ(tree->GetPendingCount(), 1u);
    EXPECT_EQ(a->mParent, nullptr);
    EXPECT_EQ(Query(*tree, 100, 0, 0, 0.5f), 1u) << "found at the new place";
    EXPECT_EQ(Query(*tree, 0, 0, 0, 0.5f), 0u);
}

TEST(SphereTree, VolumeQueriesLeaveOutLeavesOutsideAPlane)
{
    TreePtr tree = MakeTree(16);
    Add(*tree, 0, 0, 0, 1, 1);   // inside the box
    Add(*tree, 0, 0, 14, 1, 2);  // inside the box's bounding sphere, above its top plane
    Add(*tree, 0, 0, 10.5f, 1, 3); // crossing the top plane
    const float lo[3] = {-10, -10, -10};
    const float hi[3] = {10, 10, 10};
    SphereTreePlane planes[6];
    BoxPlanes(lo, hi, planes);
    float centre[3], radius;
    PlanesBoundingSphere(planes, centre, radius);
    EXPECT_NEAR(radius, std::sqrt(300.0f), 1e-3f);
    EXPECT_NEAR(centre[2], 0.0f, 1e-5f);
    uint32_t out[8];
    // The leaf at z = 14 passes the sphere test, as 14 < 17.32 + 1, but its lowest point, 13, lies
    // beyond the top plane at 10. The one at 10.5 reaches down to 9.5 and stays.
    const uint32_t count = tree->QueryVolume(planes, out, 8, ~0u);
    std::sort(out, out + count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[1], 3u);
}

TEST(SphereTree, ViewVolumeOfTheIdentityIsTheUnitSlab)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float centre[3], radius;
    ViewVolumeBoundingSphere(identity, centre, radius);
    EXPECT_NEAR(centre[0], 0.0f, 1e-6f);
    EXPECT_NEAR(centre[2], 0.5f, 1e-6f);
    EXPECT_NEAR(radius, std::sqrt(2.25f), 1e-6f); // to (1, 1, 1)
}

TEST(SphereTree, SegmentQueries)
{
    TreePtr tree = MakeTree(16);
    Add(*tree, 5, 0, 0, 1, 1);
    Add(*tree, 5, 5, 0, 1, 2);
    Add(*tree, -5, 0, 0, 1, 3);
    const float o[3] = {0, 0, 0};
    const float x[3] = {1, 0, 0};
    uint32_t out[4];
    // Only the first ball is hit: the second lies 5 off the line and the third behind the start.
    // The near side of the first is at x = 4, out of reach for the length of 3 below.
    EXPECT_EQ(tree->QuerySegment(o, x, out, 4, 10.0f, ~0u), 1u);
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(tree->QuerySegment(o, x, out, 4, 3.0f, ~0u), 0u) << "too short";
    const float inside[3] = {-5, 0, 0};
    EXPECT_EQ(tree->QuerySegment(inside, x, out, 4, 0.0f, ~0u), 1u) << "a start inside counts";
}

TEST(SphereTree, RandomQueriesAgreeWithBruteForce)
{
    constexpr uint32_t kLeaves = 10000;
    TreePtr tree = MakeTree(SphereTree::NodesForLeaves(kLeaves));
    struct cBall
    {
        float c[3];
        float r;
        uint32_t mask;
    };
    std::vector<cBall> balls;
    std::vector<SphereTreeNode*> leaves;
    cLcg random{12345};
    for (uint32_t i = 0; i < kLeaves; ++i) {
        cBall b{{random.Next() * 1000, random.Next() * 1000, random.Next() * 100}, 0.5f + random.Next() * 5,
                1u << (i % 4)};
        // Leaf i stores the value i, so query results are indices into balls and compare directly
        // with the loop's.
        balls.push_back(b);
        leaves.push_back(tree->Insert(b.c, b.r, i, b.mask));
        ASSERT_NE(leaves.back(), nullptr);
        // The tree grows in batches of 1000. The last flush is at i = 9999, so the moves and
        // removals below start with no leaf pending.
        if (i % 1000 == 999)
            tree->Flush();
    }
    // Some move and some go.
    for (uint32_t i = 0; i < kLeaves; i += 7) {
        balls[i].c[0] = random.Next() * 1000;
        tree->Move(leaves[i], balls[i].c, balls[i].r);
    }
    for (uint32_t i = 3; i < kLeaves; i += 11) {
        tree->Remove(leaves[i]);
        // The entry stays to keep the indices aligned; a mask of 0 takes it out of every expected
        // result. Index 14 is in both loops, so it is moved first and then removed.
        balls[i].mask = 0;
    }
    std::vector<uint32_t> out(kLeaves);
    for (int q = 0; q < 200; ++q) {
        const float c[3] = {random.Next() * 1000, random.Next() * 1000, random.Next() * 100};
        const float r = random.Next() * 80;
        // Next is below 1, so the mask runs from 1 to 15 and is never empty.
        const uint32_t mask = 1u + uint32_t(random.Next() * 15);
        const uint32_t n = tree->QuerySphere(c, r, out.data(), kLeaves, nullptr, mask);
        std::vector<uint32_t> got(out.begin(), out.begin() + n);
        std::vector<uint32_t> want;
        for (uint32_t i = 0; i < kLeaves; ++i) {
            const cBall& b = balls[i];
            const float dx = b.c[0] - c[0], dy = b.c[1] - c[1], dz = b.c[2] - c[2];
            if ((b.mask & mask) && (b.r + r) * (b.r + r) > dx * dx + dy * dy + dz * dz)
                want.push_back(i);
        }
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, want) << "sphere query " << q;

        const float lo[3] = {c[0] - r, c[1] - r, c[2] - r};
        const float hi[3] = {c[0] + r, c[1] + r, c[2] + r};
        SphereTreePlane planes[6];
        BoxPlanes(lo, hi, planes);
        const uint32_t v = tree->QueryVolume(planes, out.data(), kLeaves, mask);
        got.assign(out.begin(), out.begin() + v);
        want.clear();
        float bc[3], br;
        PlanesBoundingSphere(planes, bc, br);
        for (uint32_t i = 0; i < kLeaves; ++i) {
            const cBall& b = balls[i];
            const float dx = b.c[0] - bc[0], dy = b.c[1] - bc[1], dz = b.c[2] - bc[2];
            bool outside = false;
            // A ball is left out here only if a single plane has it wholly outside, touching
            // included. Near an edge that admits more than a true box test: for a box of +-10, a
            // ball of radius 1 at (10.9, 10.9, 0) is 1.27 from the box and still counts.
            for (int axis = 0; axis < 3; ++axis)
                outside = outside || b.c[axis] + b.r <= lo[axis] || b.c[axis] - b.r >= hi[axis];
            if ((b.mask & mask) && (b.r + br) * (b.r + br) > dx * dx + dy * dy + dz * dz && !outside)
                want.push_back(i);
        }
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, want) << "volume query " << q;

        const float d[3] = {1, 0, 0};
        const float len = random.Next() * 300;
        const uint32_t s = tree->QuerySegment(c, d, out.data(), kLeaves, len, mask);
        got.assign(out.begin(), out.begin() + s);
        want.clear();
        for (uint32_t i = 0; i < kLeaves; ++i) {
            const cBall& b = balls[i];
            // The segment from c along +x for len meets the ball.
            const float t = std::clamp(b.c[0] - c[0], 0.0f, len);
            const float dx = c[0] + t - b.c[0], dy = c[1] - b.c[1], dz = c[2] - b.c[2];
            // Touching counts for a segment, unlike in the sphere and volume queries above.
            if ((b.mask & mask) && dx * dx + dy * dy + dz * dz <= b.r * b.r)
                want.push_back(i);
        }
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, want) << "segment query " << q;
    }
}

TEST(SphereTree, AFullPoolRefusesTheInsertAndKeepsTheTree)
{
    // The old fixed 16,384 nodes could not hold 16,384 leaves: the last ones had no inner node.
    TreePtr small = MakeTree(16384);
    uint32_t placed = 0;
    const float zero[3] = {0, 0, 0};
    for (uint32_t i = 0; i < 16384; ++i)
        if (small->Insert(zero, 1.0f, i, 2))
            ++placed;
    // 8192 leaves need 8191 inner nodes, 16383 in all; one leaf more would need 16385.
    EXPECT_EQ(placed, 8192u);
    EXPECT_EQ(Query(*small, 0, 0, 0, 1, 16384), 8192u) << "every accepted leaf is indexed";

    TreePtr sized = MakeTree(SphereTree::kGameWorldNodes);
    EXPECT_EQ(sized->GetCapacity(), 32767u);
    for (uint32_t i = 0; i < 16384; ++i)
        ASSERT_NE(Add(*sized, float(i % 128), float(i / 128), 0, 1, i), nullptr);
    EXPECT_EQ(Add(*sized, 0, 0, 0, 1, 99999), nullptr);
    // The insert was refused while every leaf was still pending, so inserts already reckon with
    // the inner nodes to come. The query below then builds the tree: 16384 + 16383 = 32767 nodes.
    EXPECT_EQ(sized->GetPendingCount(), 16384u);
    EXPECT_EQ(Query(*sized, 64, 64, 0, 1000, 20000), 16384u);
    EXPECT_EQ(sized->GetUsedCount(), 32767u);
}

TEST(SphereTree, QueriesDeeperThanTheStackStillFindEverything)
{
    // Leaves on a line, each further out than the last, make a chain.
    constexpr uint32_t kLeaves = 3000;
    TreePtr tree = MakeTree(SphereTree::NodesForLeaves(kLeaves));
    for (uint32_t i = 0; i < kLeaves; ++i) {
        Add(*tree, std::pow(1.005f, float(i)), 0, 0, 0.001f, i);
        // A flush per insert puts the leaves in one by one, in order of distance.
        tree->Flush();
    }
    // Without a tree deeper than the stack the two queries below would prove nothing about running
    // past it.
    ASSERT_GT(Depth(tree->GetRoot()), SphereTree::kStackEntries + 1);
    EXPECT_EQ(Query(*tree, 0, 0, 0, 1e9f, kLeaves), kLeaves);
    const float o[3] = {0, 0, 0};
    const float x[3] = {1, 0, 0};
    std::vector<uint32_t> out(kLeaves);
    EXPECT_EQ(tree->QuerySegment(o, x, out.data(), kLeaves, 1e9f, ~0u), kLeaves);
}

namespace {

TEST(SphereTreeFrustumQuery, TheSphereHoldsTheFrustumsCornersAroundTheirMean)
{
    // The identity: corners (+-1, +-1, 0) and (+-1, +-1, 1), mean (0, 0, 0.5), radius
    // sqrt(1 + 1 + 0.25) = 1.5.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float s[4];
    SphereTree::PrepareFrustumQuery(identity, s);
    EXPECT_FLOAT_EQ(s[0], 0.0f);
    EXPECT_FLOAT_EQ(s[1], 0.0f);
    EXPECT_FLOAT_EQ(s[2], 0.5f);
    EXPECT_FLOAT_EQ(s[3], 1.5f);

    // Scaled by (2, 4, 6) and moved by (10, 20, 30): corners x 10 +- 2, y 20 +- 4, z 30 or 36;
    // mean (10, 20, 33), radius sqrt(4 + 16 + 9) = sqrt(29).
    const float moved[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 6, 0, 10, 20, 30, 1};
    SphereTree::PrepareFrustumQuery(moved, s);
    EXPECT_FLOAT_EQ(s[0], 10.0f);
    EXPECT_FLOAT_EQ(s[1], 20.0f);
    EXPECT_FLOAT_EQ(s[2], 33.0f);
    EXPECT_FLOAT_EQ(s[3], std::sqrt(29.0f));

    // A perspective inverse divides by w: w = 1 + z doubles the far corners' distance from 0.
    const float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1};
    SphereTree::PrepareFrustumQuery(perspective, s);
    // Near corners (+-1, +-1, 0), far corners (+-0.5, +-0.5, 0) (z maps to 0, w = 2).
    EXPECT_FLOAT_EQ(s[2], 0.0f);
    // The radius reaches the farthest corners, here the near ones at sqrt(1 + 1); the far ones are
    // only sqrt(0.5) away.
    EXPECT_FLOAT_EQ(s[3], std::sqrt(2.0f));
}

} // namespace
