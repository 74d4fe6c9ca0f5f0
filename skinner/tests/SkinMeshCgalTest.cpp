// The skin mesh's geometric queries and border edges against CGAL, in double precision.

#include "skinner/SkinMesh.h"
#include "skinner/SkinSpatialQueries.h"
#include "skinner/SkinTriangleTree.h"

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace Skinner;

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using Point = Kernel::Point_3;
using Vector = Kernel::Vector_3;
using Triangle = Kernel::Triangle_3;
using Ray = Kernel::Ray_3;
using TriangleIterator = std::vector<Triangle>::const_iterator;
using Primitive = CGAL::AABB_triangle_primitive<Kernel, TriangleIterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;
using Mesh = CGAL::Surface_mesh<Point>;

// Floats widen to double exactly, so CGAL sees the same coordinates as the skin mesh, and
// differences come from the arithmetic alone.
Point ToPoint(const float* p)
{
    return Point(p[0], p[1], p[2]);
}

// count small random triangles in a cube of side 4, as a skin mesh and as CGAL triangles.
void RandomSoup(uint32_t seed, int count, cSkinMesh& mesh, std::vector<Triangle>& triangles)
{
    // A fixed seed repeats the same soup on each run with the same library. The mesh must come in
    // empty: the corner indices below count from 0, as do the indices into triangles that the
    // queries' answers are checked with.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int t = 0; t < count; ++t)
    {
        // Braced initializers are evaluated left to right, so the three draws keep their order.
        // Centres lie within 2 of the origin on each axis, and the vertices within 0.3 of their
        // centre.
        const float c[3] = {2.0f * u(random), 2.0f * u(random), 2.0f * u(random)};
        float v[3][3];
        for (int k = 0; k < 3; ++k)
        {
            for (int i = 0; i < 3; ++i)
                v[k][i] = c[i] + 0.3f * u(random);
            mesh.mPositions.push_back({v[k][0], v[k][1], v[k][2]});
            // Triangles share no positions, so corner and position indices coincide: t = 2, k = 1
            // gives 7.
            mesh.mCornerPosition.push_back(uint32_t(3 * t + k));
        }
        triangles.emplace_back(ToPoint(v[0]), ToPoint(v[1]), ToPoint(v[2]));
    }
}

// Needs at least one position, since it takes the address of the first. The tree gets bare
// pointers into the mesh's vectors and Build is given only a count, so both vectors must be filled
// before this call and must not reallocate during it.
void BuildTree(cSkinMesh& mesh)
{
    auto tree = std::make_unique<SkinTriangleTree>(&mesh.mPositions[0].x, mesh.mCornerPosition.data());
    tree->Build(mesh.TriangleCount());
    // Ownership leaves this function here; the tests reach the tree through mesh.TriangleTree()
    // afterwards.
    mesh.SetTriangleTree(std::move(tree));
}

// One point query and one ray query, with the ray from the point towards near the origin.
struct TreeQuestion
{
    float p[3], d[3];
};

std::vector<TreeQuestion> TreeQuestions(uint32_t seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<TreeQuestion> questions(static_cast<size_t>(count));
    for (TreeQuestion& q : questions)
    {
        // Points reach out to 3 on each axis, beyond the soup's 2.3, so queries start both among
        // the triangles and outside them.
        for (float& x : q.p)
            x = 3.0f * u(random);
        // At parameter 1 the ray is within 0.5 of the origin on each axis: p = 2 with a draw of
        // 0.4 gives d = -1.8, and p + d = 0.2. The direction is not normalized.
        for (int k = 0; k < 3; ++k)
            q.d[k] = -q.p[k] + 0.5f * u(random);
    }
    return questions;
}

// The defaults are values no valid answer has, so an output the query leaves unwritten shows up:
// ExpectAnswerAsCgal fails a negative nearest index.
struct TreeAnswer
{
    float distance = -1.0f;
    int32_t nearest = -2;
    bool hit = false;
    int32_t hitTriangle = -2;
    float hitPoint[3] = {0, 0, 0};
};

// Writes only to its own local answer and makes no gtest checks, so the threaded test can call it
// from its workers and leave the comparison for later.
TreeAnswer Ask(const cSkinMesh& mesh, const TreeQuestion& q)
{
    TreeAnswer a;
    mesh.ClosestPoint(q.p, &a.distance, &a.nearest, nullptr, nullptr, nullptr);
    float t = 0;
    a.hit = mesh.RayHit(q.p, q.d, false, &a.hitTriangle, &t, nullptr, a.hitPoint, nullptr);
    return a;
}

// The answer against CGAL's tree: the nearest distance (and the named triangle at it), whether
// the ray hits and where. Returns whether the ray hit.
bool ExpectAnswerAsCgal(const TreeAnswer& a, const TreeQuestion& q, const Tree& tree,
                        const std::vector<Triangle>& triangles, int i)
{
    const double reference = std::sqrt(tree.squared_distance(ToPoint(q.p)));
    // The tolerance is absolute near zero and grows with distance, as float rounding does: a
    // reference of 3 allows 4e-5.
    EXPECT_NEAR(a.distance, reference, 1e-5 * (1.0 + reference)) << i;
    // Guards the indexing of triangles below. ADD_FAILURE with a return stands in for ASSERT,
    // which cannot be used in a function that returns a value.
    if (a.nearest < 0 || size_t(a.nearest) >= triangles.size())
    {
        ADD_FAILURE() << "no nearest triangle for question " << i;
        return false;
    }
    // Two triangles may be equally near, so the index itself is not compared with CGAL's; the
    // named triangle only has to lie at the nearest distance.
    EXPECT_NEAR(std::sqrt(CGAL::squared_distance(ToPoint(q.p), triangles[size_t(a.nearest)])), reference, 1e-5) << i;
    const auto first = tree.first_intersection(Ray(ToPoint(q.p), Vector(q.d[0], q.d[1], q.d[2])));
    EXPECT_EQ(a.hit, bool(first)) << i;
    // A disagreement has been recorded just above; without both hits there are no points to
    // compare.
    if (!a.hit || !first)
        return false;
    // The intersection is a variant of point or segment. A ray lying in the triangle's plane gives
    // a segment, and the get then returns null.
    const Point* at = boost::get<Point>(&first->first);
    EXPECT_NE(at, nullptr);
    if (at)
    {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a.hitPoint[k], (*at)[k], 1e-4) << i;
    }
    return true;
}

} // namespace

TEST(SkinMeshCgalTest, PointTriangleDistanceOnRandomTriangles)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 2000; ++i)
    {
        float v[3][3], p[3];
        for (auto& vertex : v)
            for (float& x : vertex)
                x = u(random);
        for (float& x : p)
            x = 1.5f * u(random);
        float s = 0, t = 0;
        const float mine = PointTriangleDistanceSq(p, v[0], v[1], v[2], &s, &t);
        const double reference = CGAL::squared_distance(ToPoint(p), Triangle(ToPoint(v[0]), ToPoint(v[1]), ToPoint(v[2])));
        ASSERT_NEAR(mine, reference, 1e-5 * (1.0 + reference)) << i;
        // The parameters name the closest point itself.
        ASSERT_GE(s, -1e-6f);
        ASSERT_GE(t, -1e-6f);
        // s and t weigh the second and third vertices and 1 - s - t the first, so these three
        // bounds keep the point inside the triangle up to rounding. For s = 0.25, t = 0.5 the
        // first vertex weighs 0.25.
        ASSERT_LE(s + t, 1.0f + 1e-5f);
        // Rebuilds the squared distance from s and t, so a correct distance returned with
        // parameters of some other point still fails.
        double q2 = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            const double q = v[0][k] + s * (v[1][k] - v[0][k]) + t * (v[2][k] - v[0][k]) - p[k];
            q2 += q * q;
        }
        ASSERT_NEAR(q2, reference, 1e-5 * (1.0 + reference)) << i;
    }
}

TEST(SkinMeshCgalTest, RayTriangleHitsOnRandomTriangles)
{
    std::mt19937 random(4);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // Both counters are checked at the end, so the test cannot pass by skipping nearly everything
    // or by comparing misses only.
    int hits = 0, compared = 0;
    for (int i = 0; i < 4000; ++i)
    {
        float v[3][3], o[3], d[3];
        for (auto& vertex : v)
            for (float& x : vertex)
                x = u(random);
        for (int k = 0; k < 3; ++k)
        {
            o[k] = 2.0f * u(random);
            // Aims the ray back at the triangles' region: at t = 2 it is at twice the draw. With o
            // = 1.6 and a draw of 0.3, d = -0.5 and the ray passes 0.6.
            d[k] = u(random) - 0.5f * o[k];
        }
        const Triangle triangle(ToPoint(v[0]), ToPoint(v[1]), ToPoint(v[2]));
        // A triangle without area has a zero normal, which would make the divisions by its length
        // below meaningless.
        if (triangle.is_degenerate())
            continue;
        float t = 0, a = 0, b = 0;
        // CGAL's ray starts at its origin, so a hit with negative t, behind the origin, has to
        // count as a miss here too.
        const bool mine = RayTriangleTest(o, d, v[0], v[1], v[2], &t, &a, &b, false) && t >= 0.0f;
        // Rays that graze an edge or run nearly parallel may go either way in floats.
        const Vector normal = CGAL::cross_product(triangle[1] - triangle[0], triangle[2] - triangle[0]);
        const double cosine = std::fabs(normal * Vector(d[0], d[1], d[2])) /
                              std::sqrt(normal.squared_length() * Vector(d[0], d[1], d[2]).squared_length());
        // The weights are looked at only after a hit. With a = 0.5 and b = 0.49995 the third is
        // 0.00005, too near an edge to compare.
        if (cosine < 1e-3 || (mine && std::min({a, b, 1.0f - a - b}) < 1e-4f))
            continue;
        const Ray ray(ToPoint(o), Vector(d[0], d[1], d[2]));
        const auto reference = CGAL::intersection(ray, triangle);
        const bool theirs = bool(reference);
        if (theirs && !mine)
        {
            // A near-edge hit from CGAL's side: ours reports a miss only within rounding of an edge.
            const Point* at = boost::get<Point>(&*reference);
            ASSERT_NE(at, nullptr);
            // Each weight is the area of the part triangle opposite a vertex over the whole area,
            // both measured along the normal. The smallest nears 0 at an edge, so the assertion
            // below accepts our miss only there, with the same 1e-4 limit as the skip above.
            double bc[3];
            const Vector n = normal;
            const double area = n.squared_length();
            bc[0] = (CGAL::cross_product(triangle[2] - triangle[1], *at - triangle[1]) * n) / area;
            bc[1] = (CGAL::cross_product(triangle[0] - triangle[2], *at - triangle[2]) * n) / area;
            bc[2] = 1.0 - bc[0] - bc[1];
            ASSERT_LT(std::min({bc[0], bc[1], bc[2]}), 1e-4) << i;
            continue;
        }
        // The opposite disagreement has been dealt with, so what can still fail here is a hit of
        // ours, clear of the edges, that CGAL does not see.
        ASSERT_EQ(mine, theirs) << i;
        ++compared;
        if (!mine)
            continue;
        ++hits;
        const Point* at = boost::get<Point>(&*reference);
        ASSERT_NE(at, nullptr);
        for (int k = 0; k < 3; ++k)
        {
            // The hit is computed twice, from the weights a and b and from t along the ray, so an
            // error in either output is caught.
            const double mineAt = v[0][k] * (1.0f - a - b) + v[1][k] * a + v[2][k] * b;
            ASSERT_NEAR(mineAt, (*at)[k], 1e-4) << i;
            ASSERT_NEAR(o[k] + t * d[k], (*at)[k], 1e-4) << i;
        }
    }
    EXPECT_GT(compared, 3000);
    EXPECT_GT(hits, 100);
}

TEST(SkinMeshCgalTest, BruteForceQueriesAgreeWithTheAabbTree)
{
    std::mt19937 random(8);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // This mesh never gets a triangle tree, unlike the ones passed to BuildTree, so its queries
    // take the brute-force path.
    cSkinMesh mesh;
    std::vector<Triangle> triangles;
    for (int t = 0; t < 400; ++t)
    {
        const float c[3] = {2.0f * u(random), 2.0f * u(random), 2.0f * u(random)};
        float v[3][3];
        for (int k = 0; k < 3; ++k)
        {
            for (int i = 0; i < 3; ++i)
                v[k][i] = c[i] + 0.3f * u(random);
            mesh.mPositions.push_back({v[k][0], v[k][1], v[k][2]});
            mesh.mCornerPosition.push_back(uint32_t(3 * t + k));
        }
        triangles.emplace_back(ToPoint(v[0]), ToPoint(v[1]), ToPoint(v[2]));
    }
    // CGAL's primitives refer to the triangles through iterators, so the vector must be complete
    // by now and outlive the tree.
    Tree tree(triangles.cbegin(), triangles.cend());
    tree.accelerate_distance_queries();
    int hits = 0;
    for (int i = 0; i < 500; ++i)
    {
        const float p[3] = {3.0f * u(random), 3.0f * u(random), 3.0f * u(random)};
        float distance = 0;
        int32_t triangle = -1;
        mesh.ClosestPoint(p, &distance, &triangle, nullptr, nullptr, nullptr);
        const double reference = std::sqrt(tree.squared_distance(ToPoint(p)));
        ASSERT_NEAR(distance, reference, 1e-5 * (1.0 + reference)) << i;
        ASSERT_NEAR(std::sqrt(CGAL::squared_distance(ToPoint(p), triangles[size_t(triangle)])), reference, 1e-5) << i;

        const float d[3] = {-p[0] + 0.5f * u(random), -p[1] + 0.5f * u(random), -p[2] + 0.5f * u(random)};
        float t = 0, hit[3];
        const bool mine = mesh.RayHit(p, d, false, &triangle, &t, nullptr, hit, nullptr);
        const Ray ray(ToPoint(p), Vector(d[0], d[1], d[2]));
        const auto first = tree.first_intersection(ray);
        // Past this assertion and the skip of misses, first is known to hold a value, so it can be
        // dereferenced.
        ASSERT_EQ(mine, bool(first)) << i;
        if (!mine)
            continue;
        ++hits;
        const Point* at = boost::get<Point>(&first->first);
        ASSERT_NE(at, nullptr);
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(hit[k], (*at)[k], 1e-4) << i;
    }
    EXPECT_GT(hits, 100);
}

TEST(SkinMeshCgalTest, BuiltTreeQueriesAgreeWithTheAabbTree)
{
    cSkinMesh mesh;
    std::vector<Triangle> triangles;
    RandomSoup(9, 3000, mesh, triangles);
    BuildTree(mesh);
    ASSERT_NE(mesh.TriangleTree()->Root(), nullptr);
    // A root that is a leaf would leave descent through the nodes untested.
    EXPECT_FALSE(mesh.TriangleTree()->Root()->IsLeaf());
    Tree tree(triangles.cbegin(), triangles.cend());
    tree.accelerate_distance_queries();
    const std::vector<TreeQuestion> questions = TreeQuestions(10, 600);
    int hits = 0;
    // Each true adds 1, so hits counts the rays that were really compared; the floor below keeps a
    // run of misses from passing.
    for (size_t i = 0; i < questions.size(); ++i)
        hits += ExpectAnswerAsCgal(Ask(mesh, questions[i]), questions[i], tree, triangles, int(i));
    EXPECT_GT(hits, 200);
}

TEST(SkinMeshCgalTest, BuiltTreeOverFewOrCoincidentTriangles)
{
    // No triangles: no root, and the mesh answers through the brute-force forms.
    cSkinMesh empty;
    // One position is needed only so that the address of the first element is valid; there are
    // still no corners.
    empty.mPositions.push_back({0, 0, 0});
    SkinTriangleTree none(&empty.mPositions[0].x, empty.mCornerPosition.data());
    none.Build(0);
    EXPECT_EQ(none.Root(), nullptr);

    // 40 copies of one triangle: the splits cannot separate their centres, yet every leaf stays
    // within its size and the first copy is the nearest and the first hit.
    cSkinMesh mesh;
    for (uint32_t t = 0; t < 40; ++t)
    {
        mesh.mPositions.insert(mesh.mPositions.end(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        mesh.mCornerPosition.insert(mesh.mCornerPosition.end(), {3 * t, 3 * t + 1, 3 * t + 2});
    }
    BuildTree(mesh);
    // Walks the tree with an explicit stack. The visiting order does not matter, as only leaf
    // sizes are checked and summed; the sum of 40 shows that no triangle was dropped or counted
    // twice.
    std::vector<const SkinTreeNode*> open{mesh.TriangleTree()->Root()};
    uint32_t inLeaves = 0;
    while (!open.empty())
    {
        const SkinTreeNode* node = open.back();
        open.pop_back();
        if (node->IsLeaf())
        {
            EXPECT_LE(node->LeafCount(), SkinTriangleTree::kBuildLeafTriangles);
            inLeaves += node->LeafCount();
            continue;
        }
        open.push_back(node->FirstChild());
        open.push_back(node->SecondChild());
    }
    EXPECT_EQ(inLeaves, 40u);
    // The point is above the inside of the triangle in the plane z = 0, so the nearest distance is
    // its height, 2. The direction has unit length, so t is 2 as well. The copies tie, and any
    // non-negative index passes.
    const float p[3] = {0.25f, 0.25f, 2.0f}, down[3] = {0, 0, -1};
    float distance = 0, t = 0;
    int32_t nearest = -1, hit = -1;
    mesh.ClosestPoint(p, &distance, &nearest, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(distance, 2.0f);
    EXPECT_GE(nearest, 0);
    ASSERT_TRUE(mesh.RayHit(p, down, false, &hit, &t, nullptr, nullptr, nullptr));
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_GE(hit, 0);
}

// Several threads ask one mesh and its tree at once; each answer is checked against CGAL.
TEST(SkinTreeThreadsTest, QueriesFromSeveralThreadsAnswerAsCgal)
{
    cSkinMesh mesh;
    std::vector<Triangle> triangles;
    RandomSoup(12, 2000, mesh, triangles);
    BuildTree(mesh);
    const std::vector<TreeQuestion> questions = TreeQuestions(13, 400);
    constexpr int kThreads = 4;
    // Sized before the threads start, so nothing reallocates while they run and each thread writes
    // only to its own row.
    std::vector<std::vector<TreeAnswer>> answers(kThreads, std::vector<TreeAnswer>(questions.size()));
    {
        std::vector<std::thread> threads;
        // k is captured by value because the loop changes it while threads run; the other captures
        // outlive the join.
        for (int k = 0; k < kThreads; ++k)
            threads.emplace_back([&, k] {
                // Each thread runs through the questions from a different start.
                for (size_t n = 0; n < questions.size(); ++n)
                {
                    // The wrap still visits each question once: thread 3 starts at 291, and its n
                    // = 150 gives 441 % 400 = 41.
                    const size_t i = (n + size_t(k) * 97) % questions.size();
                    answers[size_t(k)][i] = Ask(mesh, questions[i]);
                }
            });
        // The answers may be read only after the join, and destroying a thread that was not joined
        // would end the program.
        for (std::thread& thread : threads)
            thread.join();
    }
    Tree tree(triangles.cbegin(), triangles.cend());
    tree.accelerate_distance_queries();
    int hits = 0;
    for (int k = 0; k < kThreads; ++k)
        for (size_t i = 0; i < questions.size(); ++i)
            hits += ExpectAnswerAsCgal(answers[size_t(k)][i], questions[i], tree, triangles, int(i));
    EXPECT_GT(hits, 4 * 100);
}

TEST(SkinMeshCgalTest, BorderEdgesAreTheSelfTwinCorners)
{
    // A 12 x 9 grid of quads (two triangles each) with three quads cut out inside, as a manifold
    // surface with an outer border and holes.
    const int columns = 12, rows = 9;
    cSkinMesh mesh;
    Mesh reference;
    std::vector<Mesh::Vertex_index> vertices;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
        {
            mesh.mPositions.push_back({float(x), float(y), 0.1f * float((x * y) % 3)});
            // Vertices are added in the order of the mesh's positions, so one index names the same
            // point in both.
            vertices.push_back(reference.add_vertex(Point(x, y, 0.1 * ((x * y) % 3))));
        }
    // A row has one more point than it has quads: at(2, 1) is 13 + 2 = 15.
    auto at = [&](int x, int y) { return uint32_t(y * (columns + 1) + x); };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            // The last two quads are neighbours and merge into one hole.
            if ((x == 3 && y == 3) || (x == 8 && y == 5) || (x == 9 && y == 5))
                continue;
            // Both triangles turn the same way, so neighbours run a shared edge in opposite
            // directions. add_face requires this and returns the null face otherwise.
            const uint32_t quad[2][3] = {{at(x, y), at(x + 1, y), at(x + 1, y + 1)},
                                         {at(x, y), at(x + 1, y + 1), at(x, y + 1)}};
            for (const auto& tri : quad)
            {
                mesh.mCornerPosition.insert(mesh.mCornerPosition.end(), tri, tri + 3);
                ASSERT_NE(reference.add_face(vertices[tri[0]], vertices[tri[1]], vertices[tri[2]]), Mesh::null_face());
            }
        }
    mesh.BuildAdjacency();
    EXPECT_TRUE(mesh.mNonManifoldEdges.empty());
    int selfTwins = 0;
    // A border edge belongs to one triangle and so to one corner, which makes the count of
    // self-twins comparable with CGAL's count of border edges.
    for (int32_t k = 0; k < mesh.CornerCount(); ++k)
        selfTwins += mesh.mCornerTwin[size_t(k)] == k;
    int borderEdges = 0;
    for (Mesh::Edge_index e : reference.edges())
        borderEdges += reference.is_border(e);
    EXPECT_EQ(selfTwins, borderEdges);
    // 42 + 4 + 6 = 52. The edge between the two neighbouring cut quads has no triangle at all, so
    // the double hole adds 6 and not 8.
    EXPECT_EQ(borderEdges, 2 * (columns + rows) + 4 + 6); // outer border, one single hole, one double hole
}
