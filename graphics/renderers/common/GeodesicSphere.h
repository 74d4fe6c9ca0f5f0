#pragma once
// Geometry of the game renderers: a geodesic sphere (an icosahedron whose faces are cut into
// 4^level equal triangles pushed onto the unit sphere, every face counter-clockwise seen from
// outside), and face and vertex normals of indexed triangle lists. Vertices are merged into
// an indexed mesh by WeldVertices (web/shared/WeldVertices.h).

#include <cstdint>

namespace GameRender {

// 60 · 4^level vertices: three per triangle.
uint32_t GeodesicVertexCount(uint32_t level);
// Writes GeodesicVertexCount(level) vertices of three floats; levels above 8 write nothing.
void BuildGeodesicSphere(float* out, uint32_t level);

// One normal (three floats) per triangle: n / sqrt(|n|² + 0.001) with n = (b - a) x (c - a),
// so a degenerate triangle gets a zero normal. Positions are stride floats apart.
void ComputeFaceNormals(float* out, const float* positions, uint32_t stride, const uint16_t* indices,
                        uint32_t indexCount);
// One normal per vertex: the face normals weighted by the corner angles, scaled by
// 1 / sqrt(|v|² + 0.001). Indices at or past vertexCount are skipped.
void ComputeVertexNormals(float* out, const float* faceNormals, const float* positions, uint32_t stride,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount);

} // namespace GameRender
