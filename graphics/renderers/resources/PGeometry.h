#pragma once
// Level geometry as text in the classic ASCII geometry format: a header ("PGEOMETRY" "V5"),
// the counts ("NPoints" P "NPrims" N, the group line, the attribute counts line), optional
// "PointAttrib", "VertexAttrib" and "PrimitiveAttrib" blocks, P point lines (x y z ...), an
// optional "Run" N "Poly" line and N polygon lines ("Poly" n "<" then n vertices, each a point
// number and "(u v w)", then "[" and the primitive attributes, the shop index among them).
// Keywords are compared without regard to case. Polygons become triangle fans around their
// first vertex; vertices equal in position, texture coordinates (within 0.001), quantised face
// normal and level material are welded into one.
//
// Refused (false; what was appended stays): any deviation from that syntax, a vertex count
// below 3 or above 256, a "Run" count other than N, an unknown shop path, a point number
// outside the points, a shop index outside the shop strings, polygons without a shop
// attribute, and more than 65,536 welded vertices.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PGeometry {

inline constexpr uint32_t kResourceType = 0x268CF698;
inline constexpr uint32_t kMostPolygonVertices = 256;
inline constexpr size_t kMostVertices = 65536;

struct Vertex
{
    float x, y, z, u, v;
};
static_assert(sizeof(Vertex) == 20);

// The level-material id (0-15) of a shop path, or -1.
int32_t LevelMaterialOfShop(const char* path);
// Bins of each component c of a unit normal (0: c >= cos 22.5°; 1: cos 67.5° <= c < cos 22.5°;
// 2: -cos 22.5° <= c < -cos 67.5°; 3: c < -cos 22.5°; 4: |c| < cos 67.5°), as
// x << 24 | y << 16 | z << 8.
uint32_t QuantizeNormalDirection(const float normal[3]);
// Divides by sqrt(x² + y² + z² + 0.001).
void NormalizeWithEpsilon(float v[3]);

bool ReadPGeometry(const char* text, size_t length, std::vector<Vertex>& vertices, std::vector<uint16_t>& indices,
                   std::vector<uint8_t>& triangleMaterials);

} // namespace PGeometry
