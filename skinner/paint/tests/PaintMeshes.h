#pragma once
// Small skin meshes for the paint tests: a flat grid, a strip of triangles and a fan in the
// z = 0 plane, normals +z, texture coordinates = position / extent, with their adjacency.

#include "skinner/SkinMesh.h"

#include <cmath>
#include <cstdint>

namespace Skinner::Testing {

// nx x ny unit squares, two triangles each: (x, y), (x+1, y), (x+1, y+1) and (x, y),
// (x+1, y+1), (x, y+1).
inline void MakeGrid(cSkinMesh& mesh, int32_t nx, int32_t ny)
{
    mesh.Clear();
    for (int32_t y = 0; y <= ny; ++y)
        for (int32_t x = 0; x <= nx; ++x)
        {
            mesh.mPositions.push_back({float(x), float(y), 0.0f});
            mesh.mUvs.push_back({float(x) / float(nx), float(y) / float(ny)});
        }
    mesh.mNormals.push_back({0.0f, 0.0f, 1.0f});
    auto at = [&](int32_t x, int32_t y) { return uint32_t(y * (nx + 1) + x); };
    for (int32_t y = 0; y < ny; ++y)
        for (int32_t x = 0; x < nx; ++x)
            for (uint32_t p : {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)})
            {
                mesh.mCornerPosition.push_back(p);
                mesh.mCornerUv.push_back(int32_t(p));
                mesh.mCornerNormal.push_back(0);
            }
    mesh.BuildAdjacency();
}

// k triangles in a row, each sharing an edge with the next, over x in [0, (k + 1) / 2].
inline void MakeStrip(cSkinMesh& mesh, int32_t k)
{
    mesh.Clear();
    const int32_t columns = k / 2 + 2;
    for (int32_t x = 0; x < columns; ++x)
    {
        mesh.mPositions.push_back({float(x), 0.0f, 0.0f}); // bottom 2x
        mesh.mPositions.push_back({float(x), 1.0f, 0.0f}); // top 2x + 1
        mesh.mUvs.push_back({float(x) / float(columns), 0.0f});
        mesh.mUvs.push_back({float(x) / float(columns), 1.0f});
    }
    mesh.mNormals.push_back({0.0f, 0.0f, 1.0f});
    for (int32_t t = 0; t < k; ++t)
    {
        const int32_t i = t / 2;
        const uint32_t b0 = uint32_t(2 * i), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        const uint32_t tri[2][3] = {{b0, b1, t0}, {t0, b1, t1}};
        for (uint32_t p : tri[t % 2])
        {
            mesh.mCornerPosition.push_back(p);
            mesh.mCornerUv.push_back(int32_t(p));
            mesh.mCornerNormal.push_back(0);
        }
    }
    mesh.BuildAdjacency();
}

// n triangles of radius 1 around the origin: triangle i is (0, 0), rim i, rim i + 1, rim i at
// the angle i x 360 / n degrees, so the centre is corner 0 of every triangle.
inline void MakeFan(cSkinMesh& mesh, int32_t n)
{
    mesh.Clear();
    mesh.mPositions.push_back({0.0f, 0.0f, 0.0f});
    mesh.mUvs.push_back({0.5f, 0.5f});
    for (int32_t i = 0; i < n; ++i)
    {
        const double angle = 6.283185307179586 * double(i) / double(n);
        const float x = float(std::cos(angle)), y = float(std::sin(angle));
        mesh.mPositions.push_back({x, y, 0.0f});
        mesh.mUvs.push_back({0.5f + 0.5f * x, 0.5f + 0.5f * y});
    }
    mesh.mNormals.push_back({0.0f, 0.0f, 1.0f});
    for (int32_t i = 0; i < n; ++i)
        for (uint32_t p : {0u, uint32_t(1 + i), uint32_t(1 + (i + 1) % n)})
        {
            mesh.mCornerPosition.push_back(p);
            mesh.mCornerUv.push_back(int32_t(p));
            mesh.mCornerNormal.push_back(0);
        }
    mesh.BuildAdjacency();
}

} // namespace Skinner::Testing
