#pragma once
// The curve of a spine run, shared by the fit and the evaluation: S(t) = H0 P_B + H1 P_A +
// H2 D_B + H3 D_A + H4 K_B + H5 K_A over the quintic Hermite basis, and the moving frame
// (side axis, tangent, side x tangent) carried up the run's nodes from the lower end. The twist
// that brings the frame's side axis onto the upper end's is spread evenly over the segments:
// node k (1 at the lower end's parent) turns by k steps about its frame's tangent.
// Private to animation/procedural/solver/.

#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/SolverMaths.h"
#include "animation/runtime/bodies/CreatureJoint.h"

#include <cmath>

namespace ProceduralAnim::SpineCurve {

using namespace SolverMaths;

struct Curve
{
    float pb[3], pa[3], db[3], da[3], kb[3], ka[3];

    void Point(float t, float out[3]) const
    {
        float h[6];
        BodySolver::HermiteBasis(t, h);
        Combine(h, out);
    }
    void Tangent(float t, float out[3]) const
    {
        float h[6];
        BodySolver::HermiteDerivative(t, h);
        Combine(h, out);
    }
    void Combine(const float h[6], float out[3]) const
    {
        for (int i = 0; i < 3; ++i)
            out[i] = h[0] * pb[i] + h[1] * pa[i] + h[2] * db[i] + h[3] * da[i] + h[4] * kb[i] + h[5] * ka[i];
    }
};

// The moving frame's quaternion from its side axis and tangent.
inline void FrameOf(const float side[3], const float tangent[3], float out[4])
{
    float z[3];
    Cross3(z, side, tangent);
    FrameQuaternion(out, side, tangent, z);
}

// Turns side by the shortest rotation taking previous onto tangent.
inline void CarrySide(float side[3], const float previous[3], const float tangent[3])
{
    float r[4];
    FromTo(r, previous, tangent);
    Rotate(side, r, side);
}

// A frame turned by angle about its own tangent (its Y axis).
inline void TwistFrame(float frame[4], float angle)
{
    const float turn[4] = {0, std::sin(angle * 0.5f), 0, std::cos(angle * 0.5f)};
    Mul(frame, frame, turn);
}

// The per-segment twist that turns side x onto xa about ta (0 when they nearly agree).
inline float TwistStep(const float x[3], const float xa[3], const float ta[3], int32_t segments)
{
    float c[3];
    Cross3(c, x, xa);
    if (!(LenSq3(c) > 1e-6f) || segments <= 0)
        return 0;
    return std::atan2(Dot3(c, ta), Dot3(xa, x)) / float(segments);
}

// Walks the nodes of a run (jointB's parent up to and including jointA), lowest first; fn(node,
// below, ordinal from 1) returns false to stop.
template <class F>
void ForEachNode(BodySolverLink& link, F&& fn)
{
    CreatureJoint* below = link.jointB;
    CreatureJoint* node = below->parent;
    int32_t k = 1;
    while (node)
    {
        if (!fn(*node, *below, k))
            return;
        if (node == link.jointA)
            return;
        below = node;
        node = node->parent;
        ++k;
    }
}

} // namespace ProceduralAnim::SpineCurve
