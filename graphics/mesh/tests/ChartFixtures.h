#pragma once
// Meshes for the chart and atlas tests: triangle lists over one position stream, cubes,
// grids and outline checks in texture space.

#include "graphics/mesh/tests/MeshFixtures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ChartTest {

// Positions (x, y, z per vertex) and one part drawing the triangles as one list.
inline void TriangleMesh(cMeshData& mesh, const std::vector<float>& positions, const std::vector<uint32_t>& triangles)
{
    mesh.AddOrReplaceStream(kUsagePosition, 0, kTypeVector3, kDomainPosition, MeshTest::Floats(positions, 3));
    mesh.mParts.push_back(MeshTest::Part({0}, int32_t(positions.size() / 3), MeshTest::Indices(triangles, 4)));
    mesh.mPrimitiveGroups.push_back({kMeshTriangleList, 0, 0, int32_t(triangles.size()), 0});
}

// A unit cube with its lowest corner at (x, y, z), wound counter-clockwise seen from outside.
inline void AppendCube(std::vector<float>& p, std::vector<uint32_t>& t, float x, float y, float z)
{
    const uint32_t base = uint32_t(p.size() / 3);
    for (uint32_t k = 0; k < 8; ++k)
        p.insert(p.end(), {x + float(k & 1), y + float((k >> 1) & 1), z + float((k >> 2) & 1)});
    const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads)
        t.insert(t.end(), {base + q[0], base + q[1], base + q[2], base + q[0], base + q[2], base + q[3]});
}

// An n x n grid of unit squares in the plane z = height(x, y), from (x0, y0), facing +Z.
template <class Height>
void AppendSurface(std::vector<float>& p, std::vector<uint32_t>& t, uint32_t n, float x0, float y0, Height height)
{
    const uint32_t base = uint32_t(p.size() / 3);
    for (uint32_t j = 0; j <= n; ++j)
        for (uint32_t i = 0; i <= n; ++i)
            p.insert(p.end(), {x0 + float(i), y0 + float(j), height(float(i), float(j))});
    for (uint32_t j = 0; j < n; ++j)
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t a = base + j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            t.insert(t.end(), {a, b, d, a, d, c});
        }
}

inline void AppendGrid(std::vector<float>& p, std::vector<uint32_t>& t, uint32_t n, float x0, float y0)
{
    AppendSurface(p, t, n, x0, y0, [](float, float) { return 0.0f; });
}

using Point = std::array<double, 2>;

// Area of the intersection of two triangles in the plane (convex clipping).
inline double OverlapArea(const std::array<Point, 3>& a, std::array<Point, 3> b)
{
    auto cross = [](const Point& o, const Point& p, const Point& q) {
        return (p[0] - o[0]) * (q[1] - o[1]) - (p[1] - o[1]) * (q[0] - o[0]);
    };
    std::array<Point, 3> clip = a;
    if (cross(clip[0], clip[1], clip[2]) < 0)
        std::swap(clip[1], clip[2]);
    std::vector<Point> poly(b.begin(), b.end());
    for (int e = 0; e < 3 && !poly.empty(); ++e) {
        const Point& s = clip[size_t(e)];
        const Point& f = clip[size_t((e + 1) % 3)];
        std::vector<Point> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point& p = poly[i];
            const Point& q = poly[(i + 1) % poly.size()];
            const double dp = cross(s, f, p), dq = cross(s, f, q);
            if (dp >= 0)
                out.push_back(p);
            if ((dp >= 0) != (dq >= 0)) {
                const double r = dp / (dp - dq);
                out.push_back({p[0] + r * (q[0] - p[0]), p[1] + r * (q[1] - p[1])});
            }
        }
        poly = out;
    }
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Point& p = poly[i];
        const Point& q = poly[(i + 1) % poly.size()];
        area += p[0] * q[1] - q[0] * p[1];
    }
    return std::fabs(area) / 2;
}

} // namespace ChartTest
