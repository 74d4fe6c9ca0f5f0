#pragma once
// The surface geometry of the particle walk: a triangle's unit normal, the tangent frame of a
// direction on a surface, the barycentric solve of one step inside a triangle with the edge it
// leaves through, and the hand-over of an exit point to the neighbour across that edge.

#include "graphics/core/maths/Vector.h"

#include <cmath>
#include <cstdint>

namespace Skinner {

class cSkinMesh;

// To unit length; a zero vector stays zero.
inline void ParticleNormalise(float (&v)[3])
{
    if (Vector3Length(v) > 0.0f)
        Vector3Normalize(v, v);
}

// The unit normal e1 x e2 of the triangle's corners (1e-8 added under the root, so a zero-area
// triangle gives a zero normal).
void TriangleNormal(const cSkinMesh& mesh, int32_t triangle, float (&normal)[3]);

// t and b of the frame of direction d on a surface of normal n: b = normalise(n x d),
// t = normalise(b x n). When n x d is zero but n is not, a helper axis (1, 1, 1) with n's
// largest component zeroed stands in for d (t = normalise(n x e), b = normalise(n x t)); a
// zero normal gives zero vectors.
void TangentFrame(const float (&n)[3], const float (&d)[3], float (&t)[3], float (&b)[3]);

// One step s from (u, v) inside the triangle p0, p1, p2.
struct ParticleStepExit
{
    bool mDegenerate = false; // an edge of squared length 1e-8 or less, or parallel edges
    float mDu = 0, mDv = 0, mDw = 0; // the barycentric change of the whole step
    float mT = 0;                    // the fraction of the step at which it reaches the edge
    int32_t mEdge = 0;               // 0 through v = 0, 1 through w = 0, 2 through u = 0
};
ParticleStepExit SolveParticleStep(const float (&p0)[3], const float (&p1)[3], const float (&p2)[3], float u, float v,
                                   const float (&s)[3]);

// The (u, v) in the neighbour of a point on edge k of a triangle with barycentric triple
// (w, u, v), given the twin corner j of that edge (the neighbour is j / 3).
void CarryAcrossEdge(int32_t edge, int32_t twinCorner, float w, float u, float v, float& uOut, float& vOut);

} // namespace Skinner
