// The spine chain evaluation: every frame each run's nodes are rebuilt from the curve between
// its end joints' solved poses, the values the fit stored and a twist spread evenly over the
// run.

#include "animation/procedural/solver/SpineCurve.h"

#include <algorithm>
#include <cmath>

namespace ProceduralAnim {

using namespace SolverMaths;

namespace {

// Undoes what the fit stored. The fit kept each node's offset and rotation as seen from the moving
// frame, so turning them by today's frame restores the rest rotation where the frame is unchanged.
// The joint position comes last because it steps back from the particle by the end offset, turned
// by the solvedRotation written just before.
void FinishNode(CreatureJoint& node, const float frame[4], float scale)
{
    JointSolverFields& s = node.solver;
    float turned[3], end[3];
    Rotate(turned, frame, s.curveOffset);
    Add3(s.particle, s.curvePoint, turned);
    Mul(s.solvedRotation, frame, s.curveRelRotation);
    BodySolver::ParticleOffset(node, end);
    Scale3(end, end, scale);
    Rotate(turned, s.solvedRotation, end);
    Sub3(s.solvedPosition, s.particle, turned);
    s.poseValid = 1;
}

} // namespace

// Both end joints must hold their solved rotation and particle before the call. All values taken
// from them are copied or rotated ahead of the first FinishNode, because the walk ends at jointA
// and overwrites its particle and solvedRotation.
void BodySolverLink::EvaluateChain(float scale)
{
    CreatureJoint& b = *jointB;
    CreatureJoint& a = *jointA;
    const float* rb = b.solver.solvedRotation;
    const float* ra = a.solver.solvedRotation;
    float tb[3], xb[3], ta[3], xa[3];
    Rotate(tb, rb, lowerTangentDir);
    Rotate(xb, rb, lowerSideAxis);
    Rotate(ta, ra, upperTangentDir);
    Rotate(xa, ra, upperSideAxis);
    SpineCurve::Curve curve;
    Copy3(curve.pb, b.solver.particle);
    Copy3(curve.pa, a.solver.particle);
    const bool fitted = segmentCount >= BodySolver::kMinFitSegments;
    if (fitted)
    {
        Rotate(curve.db, rb, lowerTangentCoef);
        Rotate(curve.kb, rb, lowerCurvatureCoef);
        Rotate(curve.da, ra, upperTangentCoef);
        Rotate(curve.ka, ra, upperCurvatureCoef);
        // A run that was nearly straight at the fit has its coefficients shrunk with its chord, or
        // a shortened run would bow out more than it did at rest. With a straight rest distance of
        // 2 and ends now 1.5 apart, they shrink to 0.75; a stretched run stays at 1.
        if (!(flags & kCurved))
        {
            float compression = 1;
            if (straightRestDistance > 0)
            {
                compression = Dist3(curve.pa, curve.pb) / straightRestDistance;
                compression = compression > 0 ? std::min(compression, 1.0f) : 0.0f;
            }
            for (float* v : {curve.db, curve.kb, curve.da, curve.ka})
                Scale3(v, v, compression);
        }
    }
    else
    {
        Zero3(curve.db);
        Zero3(curve.da);
        Zero3(curve.kb);
        Zero3(curve.ka);
    }

    if (!fitted)
    {
        float lower[4], upper[4];
        SpineCurve::FrameOf(xb, tb, lower);
        SpineCurve::FrameOf(xa, ta, upper);
        // q and -q are the same rotation, but blending across hemispheres would go the long way
        // round and could pass near zero before Normalize4.
        if (Dot4(upper, lower) < 0)
            for (float& c : upper)
                c = -c;
        SpineCurve::ForEachNode(*this, [&](CreatureJoint& node, CreatureJoint&, int32_t) {
            JointSolverFields& s = node.solver;
            const float t = s.chainParameter;
            Lerp3(s.curvePoint, curve.pb, curve.pa, t);
            float frame[4];
            for (int i = 0; i < 4; ++i)
                frame[i] = lower[i] * (1 - t) + upper[i] * t;
            Normalize4(frame, frame);
            FinishNode(node, frame, scale);
            return true;
        });
        return;
    }

    // With no link leaving the lower joint, a scale below 1 slides the nodes towards the upper
    // end: t = 0.25 at scale 0.5 becomes 0.5, while 1 stays 1. The projection that yields t can go
    // below zero, where pow with a fractional exponent gives NaN, hence the clamp.
    const bool freeEnd = b.solver.outChainLink == nullptr && scale < 1;
    const auto parameter = [&](const CreatureJoint& node) {
        const float t = node.solver.chainParameter;
        return freeEnd ? std::pow(std::max(t, 0.0f), scale) : t;
    };
    // The first walk stores nothing in the nodes. It only carries the side axis to the upper end,
    // where the angle left to xa gives the twist.
    float side[3], tangent[3];
    Copy3(side, xb);
    Copy3(tangent, tb);
    SpineCurve::ForEachNode(*this, [&](CreatureJoint& node, CreatureJoint&, int32_t) {
        float t[3];
        curve.Tangent(parameter(node), t);
        NormalizeSafe3(t, t);
        SpineCurve::CarrySide(side, tangent, t);
        Copy3(tangent, t);
        return true;
    });
    const float step = SpineCurve::TwistStep(side, xa, ta, segmentCount);
    // The second walk has to start again from the lower end's axes, since the first left both at
    // the upper end.
    Copy3(side, xb);
    Copy3(tangent, tb);
    SpineCurve::ForEachNode(*this, [&](CreatureJoint& node, CreatureJoint&, int32_t k) {
        const float t = parameter(node);
        float d[3];
        curve.Tangent(t, d);
        NormalizeSafe3(d, d);
        SpineCurve::CarrySide(side, tangent, d);
        Copy3(tangent, d);
        curve.Point(t, node.solver.curvePoint);
        float frame[4];
        SpineCurve::FrameOf(side, tangent, frame);
        // The twist goes into the frame and not into side, so it does not pile up from node to
        // node: a step of 0.2 gives node 4 a turn of 0.8.
        SpineCurve::TwistFrame(frame, step * float(k));
        FinishNode(node, frame, scale);
        return true;
    });
}

} // namespace ProceduralAnim
