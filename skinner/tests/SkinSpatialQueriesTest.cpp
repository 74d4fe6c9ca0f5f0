/*
 * Checks the geometric queries at three levels: tests on a single box or triangle, forms that walk
 * an index list, and whole-mesh queries that go through a triangle tree. The small cases compare
 * against results worked out by hand, including what a miss or an empty list does to the outputs.
 * The ray-box test is also compared with a separate double-precision calculation, and the tree
 * with a copy of the mesh taken before the tree was attached. Many outputs are preset to values
 * that no correct answer has, so one left unwritten shows up.
 */
#include "skinner/SkinMesh.h"
#include "skinner/SkinSpatialQueries.h"
#include "skinner/SkinTriangleTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace Skinner;

namespace {

// With these corners s equals x and t equals y for a point above the triangle, so the expected
// parameters can be read straight off the test points.
const float kV0[3] = {0, 0, 0}, kV1[3] = {1, 0, 0}, kV2[3] = {0, 1, 0}; // counter-clockwise seen from +z

} // namespace

TEST(SkinSpatialQueriesTest, PointBoxDistance)
{
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 2, 3};
    const float inside[3] = {0.5f, 1, 2}, beside[3] = {-2, 1, 2}, corner[3] = {2, 3, 5};
    EXPECT_EQ(PointBoxDistanceSq(inside, lo, hi), 0.0f);
    // Only axes on which the point lies outside the box add to the sum: x is 2 below the minimum,
    // y and z are within range, so the result is 2 * 2 = 4.
    EXPECT_EQ(PointBoxDistanceSq(beside, lo, hi), 4.0f);
    EXPECT_EQ(PointBoxDistanceSq(corner, lo, hi), 1.0f + 1.0f + 4.0f);
}

TEST(SkinSpatialQueriesTest, PointInThePrismGetsItsHeight)
{
    const float p[3] = {0.2f, 0.3f, 0.5f};
    float s = -1, t = -1;
    EXPECT_FLOAT_EQ(PointTriangleDistanceSq(p, kV0, kV1, kV2, &s, &t), 0.25f);
    EXPECT_FLOAT_EQ(s, 0.2f);
    EXPECT_FLOAT_EQ(t, 0.3f);
    const uint32_t indices[3] = {0, 1, 2};
    const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    float distance = 0, st[2] = {0, 0}, point[3];
    int32_t triangle = -2;
    // The 12 is the vertex stride in bytes, three packed floats. The list form gives the plain
    // distance, 0.5, where the triangle function above gives its square, 0.25.
    EXPECT_EQ(NearestTriangle(vertices, 12, indices, 1, p, &distance, &triangle, st, point), 0);
    EXPECT_FLOAT_EQ(distance, 0.5f);
    EXPECT_EQ(triangle, 0);
    EXPECT_FLOAT_EQ(st[0], 0.2f);
    EXPECT_FLOAT_EQ(st[1], 0.3f);
    EXPECT_FLOAT_EQ(point[0], 0.2f);
    EXPECT_FLOAT_EQ(point[1], 0.3f);
    EXPECT_FLOAT_EQ(point[2], 0.0f);
}

TEST(SkinSpatialQueriesTest, PointBeyondAVertexGetsThatVertex)
{
    struct Case
    {
        float p[3];
        float s, t, distanceSq;
    };
    // The expected values follow from clamping to the nearest corner or edge. For (3, 3, 0) that
    // is (0.5, 0.5, 0), so the squared distance is 2.5 * 2.5 * 2 = 12.5; for (2, -0.5, 0) it is
    // corner (1, 0, 0), giving 1 + 0.25.
    const Case cases[] = {
        {{-1, -1, 0.5f}, 0, 0, 2.25f},
        {{2, -0.5f, 0}, 1, 0, 1.25f},
        {{-0.5f, 2, 1}, 0, 1, 2.25f},
        {{3, 3, 0}, 0.5f, 0.5f, 12.5f}, // beyond the far edge: its midpoint
        {{0.5f, -1, 0}, 0.5f, 0, 1.0f},  // below the first edge
        {{-1, 0.5f, 0}, 0, 0.5f, 1.0f},  // left of the second edge
    };
    for (const Case& c : cases)
    {
        float s = -1, t = -1;
        EXPECT_FLOAT_EQ(PointTriangleDistanceSq(c.p, kV0, kV1, kV2, &s, &t), c.distanceSq) << c.p[0] << " " << c.p[1];
        EXPECT_FLOAT_EQ(s, c.s) << c.p[0] << " " << c.p[1];
        EXPECT_FLOAT_EQ(t, c.t) << c.p[0] << " " << c.p[1];
    }
}

TEST(SkinSpatialQueriesTest, DegenerateTriangleGivesNoNaN)
{
    // Three corners on one line leave no area to divide by. The nearest point is (0.5, 0, 0), but
    // any s and t with s + 2t = 0.5 describe it, so only the distance is fixed and the parameters
    // just have to be numbers.
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {2, 0, 0};
    const float p[3] = {0.5f, 1, 0};
    float s = -1, t = -1;
    const float d = PointTriangleDistanceSq(p, a, b, c, &s, &t);
    EXPECT_FLOAT_EQ(d, 1.0f);
    EXPECT_FALSE(std::isnan(s));
    EXPECT_FALSE(std::isnan(t));
    // All corners coincide, so the answer is the distance to that one point: the offsets are -0.5,
    // 0 and -1.
    const float same[3] = {1, 1, 1};
    EXPECT_FLOAT_EQ(PointTriangleDistanceSq(p, same, same, same, &s, &t), 0.25f + 0.0f + 1.0f);
}

TEST(SkinSpatialQueriesTest, RayTriangleFacesAndParallels)
{
    float t = -1, u = -1, v = -1;
    const float down[3] = {0, 0, -1}, up[3] = {0, 0, 1}, sideways[3] = {1, 0, 0};
    const float above[3] = {0.2f, 0.3f, 1}, below[3] = {0.2f, 0.3f, -1};
    // Front face (seen from +z): hits with and without cull.
    for (bool cull : {true, false})
    {
        ASSERT_TRUE(RayTriangleTest(above, down, kV0, kV1, kV2, &t, &u, &v, cull));
        EXPECT_FLOAT_EQ(t, 1.0f);
        EXPECT_FLOAT_EQ(u, 0.2f);
        EXPECT_FLOAT_EQ(v, 0.3f);
    }
    // Back face: only without cull.
    EXPECT_FALSE(RayTriangleTest(below, up, kV0, kV1, kV2, &t, &u, &v, true));
    // From behind, u and v still belong to the same corners as from the front; they are not
    // swapped with the facing.
    ASSERT_TRUE(RayTriangleTest(below, up, kV0, kV1, kV2, &t, &u, &v, false));
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_FLOAT_EQ(u, 0.2f);
    EXPECT_FLOAT_EQ(v, 0.3f);
    // Parallel rays never hit, in the plane or above it.
    const float inPlane[3] = {-1, 0.2f, 0};
    EXPECT_FALSE(RayTriangleTest(above, sideways, kV0, kV1, kV2, &t, &u, &v, false));
    // This ray would run right through the triangle at y = 0.2, yet lying in its plane counts as a
    // miss.
    EXPECT_FALSE(RayTriangleTest(inPlane, sideways, kV0, kV1, kV2, &t, &u, &v, false));
    // Outside the triangle.
    const float beside[3] = {0.8f, 0.8f, 1};
    // Each coordinate alone is within 0..1; it is the sum, 1.6, that puts the point past the far
    // edge.
    EXPECT_FALSE(RayTriangleTest(beside, down, kV0, kV1, kV2, &t, &u, &v, false));
    // Behind the origin: a hit with negative t, which the list forms skip.
    const float under[3] = {0.2f, 0.3f, -1};
    ASSERT_TRUE(RayTriangleTest(under, down, kV0, kV1, kV2, &t, &u, &v, false));
    EXPECT_FLOAT_EQ(t, -1.0f);
}

TEST(SkinSpatialQueriesTest, RaycastTrianglesOrderAndMisses)
{
    // Triangle 0 at z = 0, triangle 1 at z = 0.5, triangle 2 at z = 2 (behind the ray's origin).
    const float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 1, 0, 0.5f, 0, 1, 0.5f, 0, 0, 2, 1, 0, 2, 0, 1, 2};
    // Results are positions in this list, not in the vertex array: entry 0 is the triangle at z =
    // 2, entry 1 the one at z = 0 and entry 2 the one at z = 0.5. From z = 1 downwards their t
    // values are -1, 1 and 0.5, so the nearest valid hit is the last entry.
    const uint32_t indices[] = {6, 7, 8, 0, 1, 2, 3, 4, 5};
    const float origin[3] = {0.25f, 0.25f, 1}, down[3] = {0, 0, -1};
    int32_t triangle = -5;
    float t = -5, uv[2] = {-5, -5}, point[3] = {-5, -5, -5};
    ASSERT_TRUE(RaycastTriangles(vertices, 12, indices, 3, origin, down, true, false, &triangle, &t, uv, point));
    EXPECT_EQ(triangle, 2);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(point[2], 0.5f);
    EXPECT_FLOAT_EQ(uv[0], 0.25f);
    // Stop at the first hit: the first in list order with t >= 0, not the nearest.
    ASSERT_TRUE(RaycastTriangles(vertices, 12, indices, 3, origin, down, true, true, &triangle, &t, uv, point));
    EXPECT_EQ(triangle, 1);
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_FLOAT_EQ(point[0], 0.25f);
    EXPECT_FLOAT_EQ(point[2], 0.0f);
    // A miss writes nothing.
    const float away[3] = {0, 0, 1};
    // The earlier hits wrote to these, so they are preset again before the miss is checked.
    triangle = -5;
    t = -5;
    // Going up, the ray does cross the z = 2 triangle at t = 1, but through its back face. The
    // miss therefore depends on culling being switched on here.
    EXPECT_FALSE(RaycastTriangles(vertices, 12, indices, 3, origin, away, true, false, &triangle, &t, uv, point));
    EXPECT_EQ(triangle, -5);
    EXPECT_EQ(t, -5.0f);
    // Null outputs are allowed.
    EXPECT_TRUE(RaycastTriangles(vertices, 12, indices, 3, origin, down, false, false, nullptr, nullptr, nullptr, nullptr));
}

TEST(SkinSpatialQueriesTest, NearestTriangleKeepsTheEarlierOnATieAndEmptyLists)
{
    // Two copies of one triangle: the first wins.
    const float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint32_t indices[] = {0, 1, 2, 0, 1, 2};
    const float p[3] = {0.2f, 0.2f, 1};
    int32_t triangle = -5;
    // Both copies are exactly 1 away, so an equal distance must not replace the triangle already
    // found.
    EXPECT_EQ(NearestTriangle(vertices, 12, indices, 2, p, nullptr, &triangle, nullptr, nullptr), 0);
    EXPECT_EQ(triangle, 0);
    float distance = 0, st[2] = {-5, -5}, point[3] = {-5, -5, -5};
    // With no triangles the distance and the index are still written, the distance with a huge
    // value, while the parameters and the point stay untouched. Callers must check for -1 before
    // using those two.
    EXPECT_EQ(NearestTriangle(vertices, 12, indices, 0, p, &distance, &triangle, st, point), -1);
    EXPECT_EQ(distance, 1.8446743e19f);
    EXPECT_EQ(triangle, -1);
    EXPECT_EQ(st[0], -5.0f);
    EXPECT_EQ(point[0], -5.0f);
}

TEST(SkinSpatialQueriesTest, RayStartingInsideABoxOverlapsIt)
{
    const float lo[3] = {-1, -2, -3}, hi[3] = {1, 2, 3};
    const float inside[3] = {0.5f, -1, 2};
    for (int signs = 0; signs < 27; ++signs)
    {
        // Reads the counter as three base-3 digits, each giving -1, 0 or 1. For example 5 gives
        // (1, 0, -1), and 13 gives the zero direction, which is skipped.
        const float d[3] = {float(signs % 3 - 1), float(signs / 3 % 3 - 1), float(signs / 9 - 1)};
        if (d[0] == 0 && d[1] == 0 && d[2] == 0)
            continue;
        const float dir[3] = {d[0] * 0.7f, d[1] * 1.3f, d[2] * 0.4f};
        EXPECT_TRUE(RayBoxTest(inside, dir, lo, hi)) << dir[0] << " " << dir[1] << " " << dir[2];
    }
}

TEST(SkinSpatialQueriesTest, RayBoxTowardsAwayAndPast)
{
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    struct Case
    {
        float o[3], d[3];
        bool hit;
    };
    // The box's surface counts as part of it: from (-1, -1, -1) along (1, 1, 2) the ray only
    // touches the corner (0, 0, 1) at t = 1. Along (1, 1, 5) it has left the z range at t = 0.4,
    // before it reaches x = 0 at t = 1.
    const Case cases[] = {
        {{-1, 0.5f, 0.5f}, {1, 0, 0}, true},
        {{-1, 0.5f, 0.5f}, {-1, 0, 0}, false},     // beyond the box in its direction of travel
        {{2, 2, 2}, {-1, -1, -1}, true},
        {{2, 2, 2}, {-1, -1, 1}, false},
        {{-1, -1, 0.5f}, {1, 1, 0}, true},
        {{-1, 0, 0.5f}, {1, 3, 0}, false},         // passes above the box
        {{0.5f, 5, 0.5f}, {0, -1, 0}, true},
        {{0.5f, 5, 1.5f}, {0, -1, 0}, false},
        {{-1, -1, -1}, {1, 1, 2}, true},           // through the corner region
        {{-1, -1, -1}, {1, 1, 5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RayBoxTest(c.o, c.d, lo, hi), c.hit) << c.o[0] << " " << c.o[1] << " " << c.o[2] << " / " << c.d[0]
                                                        << " " << c.d[1] << " " << c.d[2];
}

TEST(SkinSpatialQueriesTest, RayBoxAgreesWithTheSlabMethod)
{
    // The slab method in double precision: the ray meets the box when the latest entry into a
    // slab comes before the earliest exit, and the exit is not behind the origin.
    std::mt19937 random(6);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    int hits = 0;
    for (int i = 0; i < 20000; ++i)
    {
        float lo[3], hi[3], o[3], d[3];
        for (int k = 0; k < 3; ++k)
        {
            const float a = u(random), b = u(random);
            lo[k] = std::min(a, b);
            hi[k] = std::max(a, b);
            // Origins range over -3..3 while boxes stay within -2..2, so rays start both inside
            // and outside.
            o[k] = 1.5f * u(random);
            d[k] = u(random);
        }
        // Starting at 0 instead of minus infinity rejects boxes behind the origin, whose earliest
        // exit is negative.
        double enter = 0.0, leave = 1e300;
        for (int k = 0; k < 3; ++k)
        {
            const double t0 = (double(lo[k]) - o[k]) / d[k], t1 = (double(hi[k]) - o[k]) / d[k];
            // A negative direction meets the high side first, so the two values need sorting: from
            // 2 along -1 into 0..1 they are 2 and 1, and the entry is 1.
            enter = std::max(enter, std::min(t0, t1));
            leave = std::min(leave, std::max(t0, t1));
        }
        const bool expected = enter <= leave;
        // Rays that graze an edge of the box may go either way in floats.
        if (std::fabs(enter - leave) < 1e-4 * (1.0 + std::fabs(leave)))
            continue;
        ASSERT_EQ(RayBoxTest(o, d, lo, hi), expected) << i;
        hits += expected;
    }
    // Guards against a run in which nearly every ray misses and the comparison proves little.
    EXPECT_GT(hits, 500);
}

TEST(SkinSpatialQueriesTest, HandBuiltTreeAnswersAsTheBruteForceForms)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    auto mesh = std::make_unique<cSkinMesh>();
    const int32_t triangles = 60;
    for (int32_t t = 0; t < triangles; ++t)
    {
        const float cx = u(random) * 3.0f, cy = u(random), cz = u(random);
        for (int k = 0; k < 3; ++k)
        {
            mesh->mPositions.push_back({cx + 0.4f * u(random), cy + 0.4f * u(random), cz + 0.4f * u(random)});
            // No corners are shared, so corner number and position index are the same; the loops
            // below rely on that when they read positions by 3 * t + k.
            mesh->mCornerPosition.push_back(uint32_t(3 * t + k));
        }
    }
    // The copy must be taken before the tree is attached, otherwise both meshes would answer
    // through a tree.
    cSkinMesh bare(*mesh);
    // Two leaves split by the sign of the first corner's x, under one root.
    auto tree = std::make_unique<SkinTriangleTree>(&mesh->mPositions[0].x, mesh->mCornerPosition.data());
    // Leaf entries are the offset of a triangle's first corner, not its number: triangle 7 is
    // stored as 21.
    std::vector<int32_t> left, right;
    // Indexed by side, then minimum or maximum, then axis. The boxes start inverted so that the
    // first corner sets both bounds.
    float boxes[2][2][3] = {{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}},
                            {{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}}};
    for (int32_t t = 0; t < triangles; ++t)
    {
        const int side = mesh->mPositions[size_t(3 * t)].x < 0.0f ? 0 : 1;
        (side == 0 ? left : right).push_back(3 * t);
        // The side depends on the first corner alone, so a triangle may reach across x = 0. The
        // box has to take in all three corners, or a query could skip a leaf that holds the
        // answer.
        for (int k = 0; k < 3; ++k)
        {
            const SkinVector3& p = mesh->mPositions[size_t(3 * t + k)];
            const float v[3] = {p.x, p.y, p.z};
            for (int i = 0; i < 3; ++i)
            {
                boxes[side][0][i] = std::min(boxes[side][0][i], v[i]);
                boxes[side][1][i] = std::max(boxes[side][1][i], v[i]);
            }
        }
    }
    // A side without triangles would keep its inverted box.
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    const SkinTreeNode* a = tree->AddLeaf(boxes[0][0], boxes[0][1], left);
    const SkinTreeNode* b = tree->AddLeaf(boxes[1][0], boxes[1][1], right);
    ASSERT_TRUE(a->IsLeaf());
    // Large enough for both leaves: a centre is within 3 of the origin on x and a corner within
    // 0.4 of its centre.
    const float rootMin[3] = {-5, -5, -5}, rootMax[3] = {5, 5, 5};
    const SkinTreeNode* root = tree->AddInner(rootMin, rootMax, a, b);
    ASSERT_FALSE(root->IsLeaf());
    tree->SetRoot(root);
    mesh->SetTriangleTree(std::move(tree));
    std::vector<int32_t> tooMany(256, 0);
    SkinTriangleTree spare(&mesh->mPositions[0].x, mesh->mCornerPosition.data());
    // A leaf that cannot hold its list is refused with null instead of being cut short.
    EXPECT_EQ(spare.AddLeaf(rootMin, rootMax, tooMany), nullptr);

    int hits = 0;
    for (int i = 0; i < 300; ++i)
    {
        const float p[3] = {u(random) * 4.0f, u(random) * 2.0f, u(random) * 2.0f};
        float d1 = 0, d2 = 0, st1[2], st2[2];
        int32_t t1 = -2, t2 = -2;
        mesh->ClosestPoint(p, &d1, &t1, st1, nullptr, nullptr);
        bare.ClosestPoint(p, &d2, &t2, st2, nullptr, nullptr);
        // Compared exactly, without a tolerance: the tree may change which triangles are visited,
        // but not which one wins or its computed distance.
        ASSERT_EQ(t1, t2) << i;
        ASSERT_EQ(d1, d2) << i;
        ASSERT_EQ(st1[0], st2[0]);
        // Every other ray is aimed at a random triangle's first corner.
        const SkinVector3& aim = mesh->mPositions[size_t(3 * (i % triangles))];
        // The aimed direction is not normalised, so it reaches the corner at t = 1. Braced
        // initialisers are evaluated left to right, which keeps the random sequence in a fixed
        // order.
        const float dir[3] = {i % 2 ? u(random) : aim.x - p[0], i % 2 ? u(random) : aim.y - p[1],
                              i % 2 ? u(random) : aim.z - p[2]};
        float h1 = -1, h2 = -1;
        int32_t r1 = -2, r2 = -2;
        const bool hit1 = mesh->RayHit(p, dir, false, &r1, &h1, nullptr, nullptr, nullptr);
        const bool hit2 = bare.RayHit(p, dir, false, &r2, &h2, nullptr, nullptr, nullptr);
        ASSERT_EQ(hit1, hit2) << i;
        if (hit1)
        {
            ++hits;
            ASSERT_EQ(r1, r2) << i;
            ASSERT_EQ(h1, h2) << i;
        }
    }
    // Makes sure that enough rays hit for the index and distance comparisons to have run.
    EXPECT_GT(hits, 100);
}
