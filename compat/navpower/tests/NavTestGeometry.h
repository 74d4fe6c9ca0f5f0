#pragma once
// A small walled floor for the kit's tests, in the game's frame (Z up): a 20 x 20 floor at
// z = 0 centred on the origin, a wall 3 high over x in [-0.5, 0.5] from y = -10 to y = 6 (so
// the doorway is y in [6, 10]), and a separate 4 x 4 platform at z = 5 over x in [20, 24].

#include "compat/navpower/NavMeshRecord.h"

namespace NavTest {

inline void AddQuad(compat::navpower::NavMeshGeometry& g, float x0, float y0, float x1, float y1, float z)
{
    const int32_t base = int32_t(g.vertices.size() / 3);
    const float v[] = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
    g.vertices.insert(g.vertices.end(), v, v + 12);
    const int32_t t[] = {base, base + 1, base + 2, base, base + 2, base + 3};
    g.triangles.insert(g.triangles.end(), t, t + 6);
}

inline void AddWallSide(compat::navpower::NavMeshGeometry& g, float xa, float ya, float xb, float yb, float h)
{
    const int32_t base = int32_t(g.vertices.size() / 3);
    const float v[] = {xa, ya, 0, xb, yb, 0, xb, yb, h, xa, ya, h};
    g.vertices.insert(g.vertices.end(), v, v + 12);
    const int32_t t[] = {base, base + 1, base + 2, base, base + 2, base + 3};
    g.triangles.insert(g.triangles.end(), t, t + 6);
}

inline compat::navpower::NavMeshGeometry WalledFloor()
{
    compat::navpower::NavMeshGeometry g;
    AddQuad(g, -10, -10, 10, 10, 0);
    AddQuad(g, -0.5f, -10, 0.5f, 6, 3);
    AddWallSide(g, -0.5f, -10, -0.5f, 6, 3);
    AddWallSide(g, 0.5f, 6, 0.5f, -10, 3);
    AddWallSide(g, -0.5f, 6, 0.5f, 6, 3);
    AddQuad(g, 20, -2, 24, 2, 5);
    return g;
}

} // namespace NavTest
