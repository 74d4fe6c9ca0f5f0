// The skin mesh's geometric queries and border edges against CGAL, in double precision.

#include "skinner/SkinMesh.h"
#include "skinner/SkinSpatialQueries.h"

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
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

Point ToPoint(const float* p)
{
    return Point(p[0], p[1], p[2]);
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
        ASSERT_LE(s + t, 1.0f + 1e-5f);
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
            d[k] = u(random) - 0.5f * o[k];
        }
        const Triangle triangle(ToPoint(v[0]), ToPoint(v[1]), ToPoint(v[2]));
        if (triangle.is_degenerate())
            continue;
        float t = 0, a = 0, b = 0;
        const bool mine = RayTriangleTest(o, d, v[0], v[1], v[2], &t, &a, &b, false) && t >= 0.0f;
        // Rays that graze an edge or run nearly parallel may go either way in floats.
        const Vector normal = CGAL::cross_product(triangle[1] - triangle[0], triangle[2] - triangle[0]);
        const double cosine = std::fabs(normal * Vector(d[0], d[1], d[2])) /
                              std::sqrt(normal.squared_length() * Vector(d[0], d[1], d[2]).squared_length());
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
            double bc[3];
            const Vector n = normal;
            const double area = n.squared_length();
            bc[0] = (CGAL::cross_product(triangle[2] - triangle[1], *at - triangle[1]) * n) / area;
            bc[1] = (CGAL::cross_product(triangle[0] - triangle[2], *at - triangle[2]) * n) / area;
            bc[2] = 1.0 - bc[0] - bc[1];
            ASSERT_LT(std::min({bc[0], bc[1], bc[2]}), 1e-4) << i;
            continue;
        }
        ASSERT_EQ(mine, theirs) << i;
        ++compared;
        if (!mine)
            continue;
        ++hits;
        const Point* at = boost::get<Point>(&*reference);
        ASSERT_NE(at, nullptr);
        for (int k = 0; k < 3; ++k)
        {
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
            vertices.push_back(reference.add_vertex(Point(x, y, 0.1 * ((x * y) % 3))));
        }
    auto at = [&](int x, int y) { return uint32_t(y * (columns + 1) + x); };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            if ((x == 3 && y == 3) || (x == 8 && y == 5) || (x == 9 && y == 5))
                continue;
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
    for (int32_t k = 0; k < mesh.CornerCount(); ++k)
        selfTwins += mesh.mCornerTwin[size_t(k)] == k;
    int borderEdges = 0;
    for (Mesh::Edge_index e : reference.edges())
        borderEdges += reference.is_border(e);
    EXPECT_EQ(selfTwins, borderEdges);
    EXPECT_EQ(borderEdges, 2 * (columns + rows) + 4 + 6); // outer border, one single hole, one double hole
}
