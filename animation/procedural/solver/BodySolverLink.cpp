// The constraint record's own operations: creation, the range band of the soft ratio and the
// projections (distance, arc of a bend link, triangle and tetrahedron shapes).

#include "animation/procedural/BodySolverRecords.h"
#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/SolverMaths.h"
#include "animation/runtime/bodies/CreatureJoint.h"

#include <utility>

namespace ProceduralAnim {

using namespace SolverMaths;

void BodySolverLink::Init(CreatureJoint* a, CreatureJoint* b, float rest, uint32_t linkFlags)
{
    Init(a, a->solver.particle, a->solver.inverseMass, b, b->solver.particle, b->solver.inverseMass, rest,
         linkFlags);
}

// Starts from a default record, so a reused link keeps no range, list or shape data. Both joints
// must be non-null even for a pin, where they are the same joint and only the points differ. The
// linked marks set here are what AddSpineLinks tests before it adds an anchor pin.
void BodySolverLink::Init(CreatureJoint* a, float* pa, float wa, CreatureJoint* b, float* pb, float wb, float rest,
                          uint32_t linkFlags)
{
    *this = BodySolverLink();
    jointA = a;
    jointB = b;
    pointA = pa;
    pointB = pb;
    weightSourceA = weightA = wa;
    weightSourceB = weightB = wb;
    restLength = rest;
    flags = linkFlags;
    a->solver.linked = 1;
    b->solver.linked = 1;
    // The direction comes from the animated particles and not from pointA and pointB, so for a pin
    // between two points of one joint the difference is zero.
    float d[3];
    Sub3(d, b->solver.animatedParticle, a->solver.animatedParticle);
    NormalizeSafe3(restDirection, d);
}

// Precomputes RangeValue's pieces for a free band from a to b, with the corners rounded over
// half-widths c and d. Neither a nor b may be zero, and a + c must not exceed b - d. SetRange(1,
// 10, 0.2, 0.3) gives breakpoints 0.8, 1.2, 9.7 and 10.3.
void BodySolverLink::SetRange(float a, float b, float c, float d)
{
    range[0] = 1.0f / a;
    range[1] = 1.0f / b;
    range[2] = a - c;
    range[3] = a + c;
    if (c > 0)
    {
        range[4] = -1.0f / (4 * a * c);
        range[5] = (a + c) / (2 * a * c);
        range[6] = -(a - c) * (a - c) / (4 * a * c);
    }
    else
        range[4] = range[5] = range[6] = 0;
    range[7] = b - d;
    if (d > 0)
    {
        range[8] = 1.0f / (4 * b * d);
        range[9] = (d - b) / (2 * b * d);
        range[10] = (b + d) * (b + d) / (4 * b * d);
    }
    else
        range[8] = range[9] = range[10] = 0;
    range[11] = b + d;
}

// Maps the ratio rest / current length to a softened ratio, where 1 means no correction. With the
// band 1, 10, 0.2, 0.3 a ratio of 0.8 stays 0.8, 1.2 to 9.7 give 1, and 10.3 gives 1.03; the
// quadratics join these pieces without a step.
float BodySolverLink::RangeValue(float x) const
{
    if (x <= range[2])
        return x * range[0];
    if (x < range[3])
        return (range[4] * x + range[5]) * x + range[6];
    if (x <= range[7])
        return 1.0f;
    if (x < range[11])
        return (range[8] * x + range[9]) * x + range[10];
    return x * range[1];
}

float BodySolverLink::ProjectionScale(const float delta[3], float stiffness)
{
    const BodySolverSettings& settings = SolverSettings();
    float ratio;
    // Cached mode reuses the inverse length stored by an earlier uncached call and does not look
    // at delta. Only chain links store one.
    if (settings.solverCachedMode)
        ratio = restLength * cachedInvLength;
    else
    {
        const float q = LenSq3(delta);
        if (q <= BodySolver::kMinLengthSq)
            return 0;
        const float invLength = InvLength(q);
        if (flags & kChain)
        {
            Copy3(cachedDelta, delta);
            cachedInvLength = invLength;
        }
        ratio = restLength * invLength;
    }
    // With both ends practically immovable there is nothing to correct.
    if (!(weightA > 1e-6f) && !(weightB > 1e-6f))
        return 0;
    float soft = ratio;
    if (flags & kRange)
        soft = settings.solverLinearRange ? (ratio - 1) * 0.25f + 1 : RangeValue(ratio);
    float s = (1 - soft) * 0.5f * stiffness;
    // Dividing only when the weights exceed 1 keeps small weights as a gain. Length 2, rest 1,
    // stiffness 1 and weights 1 and 1 give s = 0.25 / 2 = 0.125, so each end moves 0.25 and the
    // length becomes 1.5, half the error.
    const float sum = weightA + weightB;
    if (sum > 1)
        s /= sum;
    return s;
}

void BodySolverLink::ProjectDistance(float stiffness)
{
    float delta[3];
    Sub3(delta, pointB, pointA);
    const float s = ProjectionScale(delta, stiffness);
    Mad3(pointA, pointA, delta, weightA * s);
    Mad3(pointB, pointB, delta, -weightB * s);
}

// Pulls pointA towards the circular arc spanned by the neighbouring chain links' outer ends, or
// towards a point on the chord when no side is known. Both chain pointers of jointB must be
// current, so LinkChains has to have run on the final link storage.
void BodySolverLink::ProjectArc(float stiffness)
{
    const BodySolverLink* in = jointB->solver.inChainLink;
    const BodySolverLink* out = jointB->solver.outChainLink;
    if (!in || !out)
        return;
    const float* p0 = in->pointA;
    const float* p1 = out->pointB;
    float* p = pointA;
    float d[3], rel[3], target[3];
    Sub3(d, p1, p0);
    Sub3(rel, p, p0);
    const float dd = LenSq3(d);
    bool arc = false;
    float u[3] = {0, 0, 0};
    if (dd > 1e-6f)
    {
        // u becomes the part of rel perpendicular to the chord, pointing from the chord to the
        // particle.
        const float t = Dot3(rel, d) / dd;
        Mad3(u, rel, d, -t);
        // X component of rel x d, the same term from which RebuildLinks derives side, so the two
        // signs can be compared.
        const float h = rel[1] * d[2] - rel[2] * d[1];
        const int32_t sign = h < 1e-6f ? -1 : (h > 1e-6f ? 1 : 0);
        if (sign != 0 && side != 0)
        {
            arc = true;
            NormalizeSafe3(u, u);
            // The particle has crossed to the other side of the chord; reversing u makes the arc
            // bulge on its rest side again.
            if (sign != side)
                Scale3(u, u, -1);
        }
    }
    if (arc)
    {
        // m is the cosine of the rest angle between the two links, and the radius is half the
        // chord over its sine. For a chord of 2 and m = 0.6, r is about 1 / 0.8 = 1.25 and the
        // centre lies 0.75 from the chord's midpoint, away from the bulge. The small addend keeps
        // the root finite for parallel links.
        const float m = Dot3(in->restDirection, out->restDirection);
        const float r = std::sqrt(dd) * 0.5f * CreatureAnim::FastInverseSqrt(1 - m * m + 1e-8f);
        float g[3], toP[3];
        Lerp3(g, p0, p1, 0.5f);
        Mad3(g, g, u, -r * m);
        Sub3(toP, p, g);
        NormalizeSafe3(toP, toP);
        Mad3(target, g, toP, r);
    }
    else
    {
        const float sum = out->straightRestDistance + in->straightRestDistance;
        // Divides the chord in proportion to the links' straight rest distances: 1 and 3 put the
        // target a quarter of the way along.
        const float f = sum > 0 ? in->straightRestDistance / sum : 0.5f;
        Lerp3(target, p0, p1, f);
    }
    float delta[3];
    Sub3(delta, target, p);
    const float s = ProjectionScale(delta, stiffness);
    Mad3(p, p, delta, weightA * s);
}

namespace {

// Returns the inverse mass, so zero means that the particle stays where it is.
float Mass(const CreatureJoint* j)
{
    return j->solver.inverseMass;
}

// Triangle target: G's distance from the line AB in the triangle's plane.
void ProjectTriangleTarget(float target, CreatureJoint* a, CreatureJoint* b, CreatureJoint* g, float stiffness)
{
    float* pa = a->solver.particle;
    float* pb = b->solver.particle;
    float* pg = g->solver.particle;
    float ab[3], ag[3], n[3], m[3];
    Sub3(ab, pb, pa);
    Sub3(ag, pg, pa);
    Cross3(n, ab, ag);
    // Nearly collinear points give no usable plane normal.
    if (LenSq3(n) <= 1e-5f)
        return;
    if (Mass(g) <= 0 && (Mass(a) <= 0 || Mass(b) <= 0))
        return;
    // n x ab lies in the triangle's plane, perpendicular to AB and pointing towards G.
    Cross3(m, n, ab);
    NormalizeSafe3(m, m);
    const float e = target - Dot3(m, ag);
    // Half the error goes to each side. With target 1, distance 0.6, stiffness 1 and inverse
    // masses of 1, G moves 0.2 outwards and A and B 0.2 the other way, which reaches the target.
    const float k = e * stiffness * 0.5f;
    Mad3(pa, pa, m, -Mass(a) * k);
    Mad3(pb, pb, m, -Mass(b) * k);
    Mad3(pg, pg, m, Mass(g) * k);
}

// Tetrahedron face: D's signed distance from the plane through A, B, G.
void ProjectFace(float target, CreatureJoint* a, CreatureJoint* b, CreatureJoint* g, CreatureJoint* d,
                 float stiffness)
{
    float* pa = a->solver.particle;
    float* pb = b->solver.particle;
    float* pg = g->solver.particle;
    float* pd = d->solver.particle;
    float ab[3], ag[3], ad[3], n[3];
    Sub3(ab, pb, pa);
    Sub3(ag, pg, pa);
    Cross3(n, ab, ag);
    if (LenSq3(n) <= 1e-5f)
        return;
    if (Mass(d) <= 0 && (Mass(a) <= 0 || Mass(b) <= 0 || Mass(g) <= 0))
        return;
    NormalizeSafe3(n, n);
    Sub3(ad, pd, pa);
    // The distance is signed, so the vertex order must match the one SetFaceTarget used; a swapped
    // pair would drive D through the plane.
    const float e = target - Dot3(n, ad);
    const float k = e * stiffness * 0.5f;
    Mad3(pa, pa, n, -Mass(a) * k);
    Mad3(pb, pb, n, -Mass(b) * k);
    Mad3(pg, pg, n, -Mass(g) * k);
    Mad3(pd, pd, n, Mass(d) * k);
}

} // namespace

// Restores the rest shape stored by MakeGroup. Vertex counts other than 3 and 4 do nothing, and
// triangles ignore the seed.
void BodySolverLink::ProjectShape(int32_t seed)
{
    ShapeVertex* v = vertices;
    const auto valid = [&](int32_t i) { return (v[i].valid & 0xFF) != 0; };
    if (vertexCount == 3)
    {
        if (valid(0))
            ProjectTriangleTarget(v[0].target, v[0].joint, v[1].joint, v[2].joint, 1);
        if (valid(1))
            ProjectTriangleTarget(v[1].target, v[1].joint, v[2].joint, v[0].joint, 1);
        if (valid(2))
            ProjectTriangleTarget(v[2].target, v[2].joint, v[0].joint, v[1].joint, 1);
        return;
    }
    if (vertexCount != 4 || (!valid(0) && !valid(1)))
        return;
    // Faces: plane (A, B, G) and the moved vertex D.
    static constexpr int32_t kFaces[4][4] = {{0, 1, 2, 3}, {0, 3, 1, 2}, {0, 2, 3, 1}, {1, 3, 2, 0}};
    for (int32_t pass = 0; pass < 1 + BodySolver::kTetraPassesExtra; ++pass)
    {
        // Stiffness is 1/2 in the first pass and 1 in the second. The divisor allows two passes
        // only: a third would divide by zero.
        const float stiffness = 1.0f / float(2 - pass);
        int32_t order[4] = {2, 3, 1, 0};
        if (pass > 0)
        {
            // The second pass shuffles the face order by the seed, so that no face is always
            // corrected last. Seed 5 gives c = 5 and turns 2, 3, 1, 0 into 1, 2, 0, 3.
            const int32_t c = ((2 - 1) * seed + pass - 1) % 24;
            std::swap(order[3], order[c % 4]);
            std::swap(order[2], order[(c / 4) % 3]);
            std::swap(order[1], order[(c / 12) % 2]);
        }
        for (int32_t f : order)
        {
            if (!valid(f))
                continue;
            const int32_t* face = kFaces[f];
            ProjectFace(v[f].target, v[face[0]].joint, v[face[1]].joint, v[face[2]].joint, v[face[3]].joint,
                        stiffness);
        }
    }
}

} // namespace ProceduralAnim
