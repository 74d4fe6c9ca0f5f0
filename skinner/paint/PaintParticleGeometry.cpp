/*
 * Solves where a straight step on a triangle mesh leaves its triangle and restates that point in
 * the neighbour's coordinates. The functions keep no state: a caller solves a step, moves to the
 * exit, carries the coordinates over the shared edge and solves the rest of the step there. The
 * weights (w, u, v) belong to corners 0, 1 and 2, and edge k runs from corner k to the next one;
 * the solve and the hand-over both depend on that numbering.
 */
#include "skinner/paint/PaintParticleGeometry.h"

#include "skinner/SkinMesh.h"

#include <cmath>

namespace Skinner {

namespace {

constexpr float kNoExit = 3.402823e38f;

bool WalkIsZero(const float (&v)[3])
{
    return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f;
}

void WalkCorner(const cSkinMesh& mesh, int32_t corner, float (&out)[3])
{
    const SkinVector3& p = mesh.mPositions[mesh.mCornerPosition[size_t(corner)]];
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

} // namespace

void TriangleNormal(const cSkinMesh& mesh, int32_t triangle, float (&normal)[3])
{
    normal[0] = normal[1] = normal[2] = 0.0f;
    // A bad index leaves the zero normal, for which TangentFrame gives zero vectors and
    // WalkParticle skips its turn.
    if (triangle < 0 || size_t(triangle) * 3 + 2 >= mesh.mCornerPosition.size())
        return;
    float p0[3], p1[3], p2[3];
    WalkCorner(mesh, triangle * 3, p0);
    WalkCorner(mesh, triangle * 3 + 1, p1);
    WalkCorner(mesh, triangle * 3 + 2, p2);
    float e1[3], e2[3];
    Vector3Cross(normal, Vector3Subtract(e1, p1, p0), Vector3Subtract(e2, p2, p0));
    NormalizeVector3(normal, normal);
}

void TangentFrame(const float (&n)[3], const float (&d)[3], float (&t)[3], float (&b)[3])
{
    if (WalkIsZero(n)) {
        t[0] = t[1] = t[2] = 0.0f;
        b[0] = b[1] = b[2] = 0.0f;
        return;
    }
    float c[3];
    Vector3Cross(c, n, d);
    if (!WalkIsZero(c)) {
        b[0] = c[0];
        b[1] = c[1];
        b[2] = c[2];
        ParticleNormalise(b);
        // t is d laid flat on the surface: n = (0, 0, 1) and d = (1, 0, 2) give b = (0, 1, 0) and
        // t = (1, 0, 0).
        Vector3Cross(t, b, n);
        ParticleNormalise(t);
        return;
    }
    float e[3] = {1.0f, 1.0f, 1.0f};
    const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    // The zero sits where n is largest, ties included, so e cannot be parallel to n and the cross
    // product does not vanish.
    if (ax > ay && ax > az)
        e[0] = 0.0f;
    else if (ay > az)
        e[1] = 0.0f;
    else
        e[2] = 0.0f;
    Vector3Cross(t, n, e);
    ParticleNormalise(t);
    Vector3Cross(b, n, t);
    ParticleNormalise(b);
}

ParticleStepExit SolveParticleStep(const float (&p0)[3], const float (&p1)[3], const float (&p2)[3], float u, float v,
                                   const float (&s)[3])
{
    ParticleStepExit out;
    const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const double a = Vector3Dot(e1, e1), b = Vector3Dot(e1, e2), c = Vector3Dot(e2, e2);
    if (a <= 1e-8 || c <= 1e-8) {
        out.mDegenerate = true;
        return out;
    }
    // Parallel edges leave the system without a solution: such a triangle has no inside to
    // walk, like one with a short edge.
    const double det = a * c - b * b;
    if (!(det > 1e-12 * a * c)) {
        out.mDegenerate = true;
        return out;
    }
    // Least-squares solution of s = du * e1 + dv * e2; the part of s along the normal drops out.
    const double se1 = Vector3Dot(s, e1), se2 = Vector3Dot(s, e2);
    const float du = float((c * se1 - b * se2) / det);
    const float dv = float((a * se2 - b * se1) / det);
    const float dw = -du - dv;
    if (!std::isfinite(du) || !std::isfinite(dv)) {
        out.mDegenerate = true;
        return out;
    }
    out.mDu = du;
    out.mDv = dv;
    out.mDw = dw;
    const float w = 1.0f - u - v;
    // A weight that shrinks reaches zero at this fraction: u = 0.2 with du = -0.8 gives 0.25.
    // Above 1 the step ends inside; a zero step leaves all three at kNoExit.
    float tu = du < 0.0f ? -u / du : kNoExit;
    float tv = dv < 0.0f ? -v / dv : kNoExit;
    float tw = dw < 0.0f ? -w / dw : kNoExit;
    // Ties go to the edge of the larger change, never to the corner between two edges.
    if (tu < kNoExit && tv < kNoExit && tu == tv && tu < tw) {
        if (du <= dv)
            tv += 1e-6f;
        else
            tu += 1e-6f;
    }
    if (tv <= tu) {
        if (tv == tw) {
            if (dv <= dw)
                tw += 1e-6f;
            else
                tv += 1e-6f;
        }
        if (tw <= tv) {
            out.mEdge = 1;
            out.mT = tw;
        } else {
            out.mEdge = 0;
            out.mT = tv;
        }
    } else {
        if (tu == tw) {
            if (du <= dw)
                tw += 1e-6f;
            else
                tu += 1e-6f;
        }
        if (tw <= tu) {
            out.mEdge = 1;
            out.mT = tw;
        } else {
            out.mEdge = 2;
            out.mT = tu;
        }
    }
    return out;
}

void CarryAcrossEdge(int32_t edge, int32_t twinCorner, float w, float u, float v, float& uOut, float& vOut)
{
    const float old[3] = {w, u, v};
    float next[3];
    // a and b are the corners opposite the shared edge, which the two triangles run in opposite
    // directions. Edge 0, twin 7 and (w, u, v) = (0.7, 0.3, 0) give (u, v) = (0.3, 0.7) in
    // triangle 2.
    const int32_t a = (edge + 2) % 3;
    const int32_t b = (twinCorner % 3 + 2) % 3;
    next[b] = old[a];
    next[(b + 2) % 3] = old[(a + 1) % 3];
    next[(b + 1) % 3] = old[(a + 2) % 3];
    uOut = next[1];
    vOut = next[2];
}

} // namespace Skinner
