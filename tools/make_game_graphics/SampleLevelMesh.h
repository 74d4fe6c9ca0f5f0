#pragma once
// The sample level's solid parts, where the level's collision (data/default/Physics/
// Test.Level.txt) has them: the 40 x 40 floor painted in 2 m tiles with a path to the doorway,
// the wall across y = 5 with its doorway and lintel, the three box obstacles and the ramp; one
// mesh of lit, vertex-coloured triangles in level coordinates (z up), in three index lists by
// material (ground, wall, prop). make_game_graphics packs it as the model SampleLevel; the
// frame benchmark draws it.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

class cLevelMesh
{
public:
    struct Vertex
    {
        float position[3], normal[3];
        uint32_t colour; // A8R8G8B8
        float uv[2];
    };
    static_assert(sizeof(Vertex) == 36);

    // A quad of four corners in order around it, facing along normal.
    void Quad(uint32_t material, const float (&c)[4][3], const float normal[3], uint32_t colour)
    {
        const uint16_t first = uint16_t(mVertices.size());
        for (int i = 0; i < 4; ++i) {
            Vertex v{};
            std::memcpy(v.position, c[i], sizeof v.position);
            std::memcpy(v.normal, normal, sizeof v.normal);
            v.colour = colour;
            v.uv[0] = (c[i][0] + c[i][2]) / 4.0f;
            v.uv[1] = (c[i][1] + c[i][2]) / 4.0f;
            mVertices.push_back(v);
        }
        for (uint16_t k : {0, 1, 2, 0, 2, 3})
            mIndices[material].push_back(uint16_t(first + k));
        for (int i = 0; i < 4; ++i)
            for (int a = 0; a < 3; ++a) {
                mLow[a] = std::min(mLow[a], c[i][a]);
                mHigh[a] = std::max(mHigh[a], c[i][a]);
            }
    }
    // An axis-aligned box (centre, half extents); its bottom face is left out when it stands on
    // the floor.
    void Cuboid(uint32_t material, const float centre[3], const float half[3], uint32_t colour)
    {
        for (int axis = 0; axis < 3; ++axis)
            for (int side = -1; side <= 1; side += 2) {
                if (axis == 2 && side < 0 && centre[2] - half[2] <= 0.0f)
                    continue;
                const int u = (axis + 1) % 3, w = (axis + 2) % 3;
                float normal[3] = {0, 0, 0};
                normal[axis] = float(side);
                float c[4][3];
                const float du[4] = {-1, 1, 1, -1}, dw[4] = {-1, -1, 1, 1};
                for (int i = 0; i < 4; ++i) {
                    c[i][axis] = centre[axis] + float(side) * half[axis];
                    c[i][u] = centre[u] + du[i] * half[u];
                    c[i][w] = centre[w] + dw[i] * half[w];
                }
                Quad(material, c, normal, colour);
            }
    }

    std::vector<Vertex> mVertices;
    std::vector<uint16_t> mIndices[3];
    float mLow[3] = {1e9f, 1e9f, 1e9f}, mHigh[3] = {-1e9f, -1e9f, -1e9f};
};

inline cLevelMesh SampleLevelMesh()
{
    cLevelMesh m;
    // The floor: 2 m tiles in two greens, a sandy path along x = 5 to the doorway.
    const float up[3] = {0, 0, 1};
    for (int ty = 0; ty < 20; ++ty)
        for (int tx = 0; tx < 20; ++tx) {
            const float x0 = -20.0f + 2.0f * float(tx), y0 = -20.0f + 2.0f * float(ty);
            const float c[4][3] = {{x0, y0, 0}, {x0 + 2, y0, 0}, {x0 + 2, y0 + 2, 0}, {x0, y0 + 2, 0}};
            const bool path = tx == 12 && ty < 13;
            const uint32_t colour = path ? 0xFFB89A68u : ((tx + ty) & 1) ? 0xFF5E8A3Cu : 0xFF6E9A48u;
            m.Quad(0, c, up, colour);
        }
    // The wall across y = 5, 3 m high, with the doorway at x 3.5 .. 6.5 under a lintel from 2.5 m.
    const uint32_t stone = 0xFFB0A898u;
    const float wallA[3] = {-8.25f, 5, 1.5f}, wallAHalf[3] = {11.75f, 0.15f, 1.5f};
    const float wallB[3] = {13.25f, 5, 1.5f}, wallBHalf[3] = {6.75f, 0.15f, 1.5f};
    const float lintel[3] = {5, 5, 2.75f}, lintelHalf[3] = {1.5f, 0.15f, 0.25f};
    m.Cuboid(1, wallA, wallAHalf, stone);
    m.Cuboid(1, wallB, wallBHalf, stone);
    m.Cuboid(1, lintel, lintelHalf, 0xFF908878u);
    // The three obstacles: crates of two woods and a long stone block.
    const float crate[3] = {-10, -10, 0.5f}, crateHalf[3] = {1, 1, 0.5f};
    const float pillar[3] = {0, -15, 1}, pillarHalf[3] = {0.5f, 2, 1};
    const float bench[3] = {-15, 10, 0.75f}, benchHalf[3] = {1.5f, 0.5f, 0.75f};
    m.Cuboid(2, crate, crateHalf, 0xFFA0703Cu);
    m.Cuboid(2, pillar, pillarHalf, 0xFF8C8C96u);
    m.Cuboid(2, bench, benchHalf, 0xFF7A5230u);
    // The ramp from (10, z 0) up to (14, z 2) over y -14 .. -10: its slope faces up and back.
    const float slope[4][3] = {{10, -14, 0}, {14, -14, 2}, {14, -10, 2}, {10, -10, 0}};
    const float slopeNormal[3] = {-0.4472136f, 0, 0.8944272f};
    m.Quad(2, slope, slopeNormal, 0xFFC8B490u);
    return m;
}
