/*
 * Builds a height-field grid in the constructor and, on request, turns it into a KD-tree mesh. The
 * vertices are laid out row by row and each cell adds two triangles that index them. Build passes
 * both arrays to a local builder and hands back the mesh it creates, or null if the builder
 * refuses the input.
 */
#pragma once
// A bumpy grid of triangles facing +z for the KD-tree tests, with ids 1000 + index.

#include "platform/src/collision/KDTreeBuilder.h"
#include "platform/src/collision/KDTreeMesh.h"

#include <cmath>
#include <vector>

struct KdTestMesh
{
    std::vector<tz::collision::Vec4> vertices;
    std::vector<tz::collision::KDTriangle> triangles;

    explicit KdTestMesh(uint32_t cells)
    {
        using tz::collision::V4;
        for (uint32_t y = 0; y <= cells; ++y)
            for (uint32_t x = 0; x <= cells; ++x)
                vertices.push_back(V4(float(x), float(y), 0.3f * std::sin(0.7f * float(x)) * std::cos(0.5f * float(y))));
        const uint32_t row = cells + 1;
        for (uint32_t y = 0; y < cells; ++y)
            for (uint32_t x = 0; x < cells; ++x) {
                // Corners by index: with cells = 2 a row has 3 vertices, so cell (1,1) gets a = 4,
                // b = 5, c = 7, d = 8.
                const uint32_t a = y * row + x, b = a + 1, c = a + row, d = c + 1;
                const uint32_t n = uint32_t(triangles.size());
                triangles.push_back({{a, b, d}, 1000 + n});
                // n was read before either push, so 1001 + n is still 1000 plus this triangle's
                // own index.
                triangles.push_back({{a, d, c}, 1001 + n});
            }
    }

    tz::collision::KDTreeMesh* Build(tz::collision::KDTreeMeshEntry* entry, uint32_t leaf = 4) const
    {
        tz::collision::KDTreeBuilder builder;
        if (!builder.Build(vertices.data(), uint32_t(vertices.size()), triangles.data(), uint32_t(triangles.size()),
                           leaf))
            return nullptr;
        return builder.CreateMesh(entry);
    }
};
