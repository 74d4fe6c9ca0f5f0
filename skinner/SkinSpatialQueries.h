#pragma once
// The geometric tests of the skin mesh's point and ray queries, and their brute-force forms over
// an indexed triangle list (positions three floats each, a byte stride between them, three
// indices per triangle).

#include <cstddef>
#include <cstdint>

namespace Skinner {

// Sum over the axes of the squared distance from p to the box's slab (0 inside it).
float PointBoxDistanceSq(const float* p, const float* boxMin, const float* boxMax);

// Squared distance from p to triangle v0 v1 v2 and the parameters of the closest point
// v0 + s (v1 - v0) + t (v2 - v0), by the seven regions of the triangle's parameter plane.
// A degenerate triangle (zero determinant) is measured along its edges and corners.
float PointTriangleDistanceSq(const float* p, const float* v0, const float* v1, const float* v2, float* s, float* t);

// Whether the ray from origin along direction meets the box (Pluecker-coordinate tests after
// mirroring every axis of positive direction; a ray whose origin lies beyond the box in its
// direction of travel misses, one whose origin lies inside always meets it).
bool RayBoxTest(const float* origin, const float* direction, const float* boxMin, const float* boxMax);

// The Moeller-Trumbore test (edges v1 - v0 and v2 - v0, epsilon 1e-6 on the determinant). With
// cull only front faces (determinant above 1e-6) hit. On a hit t is the distance along direction
// in direction lengths (it may be negative: the caller decides) and the point is
// v0 (1 - u - v) + v1 u + v2 v.
bool RayTriangleTest(const float* origin, const float* direction, const float* v0, const float* v1, const float* v2,
                     float* t, float* u, float* v, bool cull);

// The first (smallest t >= 0) hit of the ray on the triangles, or with stopAtFirstHit the first
// hit in list order. False, writing nothing, without a hit; else writes each given output.
bool RaycastTriangles(const void* vertices, size_t stride, const uint32_t* indices, int32_t triangleCount,
                      const float* origin, const float* direction, bool cull, bool stopAtFirstHit,
                      int32_t* triangle, float* t, float* uv, float* point);

// The triangle nearest to p (the earlier one on equal distances), -1 for an empty list. Writes
// the distance (the square root of the largest float without triangles) and the triangle when
// asked; (s, t) and the point only when a triangle was found.
int32_t NearestTriangle(const void* vertices, size_t stride, const uint32_t* indices, int32_t triangleCount,
                        const float* p, float* distance, int32_t* triangle, float* st, float* point);

} // namespace Skinner
