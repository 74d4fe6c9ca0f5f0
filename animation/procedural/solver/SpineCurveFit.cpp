// The spine curve fit: when the constraint set is rebuilt, a quintic Hermite curve is fitted
// between each run's end joints through the animated positions of its nodes; the ends keep
// the curve's tangent and curvature coefficients and directions in their own frames, and every
// node its parameter, its offset from the curve and its rotation in the curve's moving frame.

#include "animation/procedural/solver/SpineCurve.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ProceduralAnim::BodySolver {

using namespace SolverMaths;
using SpineCurve::Curve;

// The basis in factored form: the same polynomials, without the cancellation of the expanded
// sums near t = 1 (where H4 and H5 are small and the fit is sensitive to them).
template <class T>
void HermiteBasis(T t, T h[6])
{
    const T u = 1 - t;
    const T t2 = t * t, t3 = t2 * t;
    h[1] = t3 * (10 - 15 * t + 6 * t2);
    h[0] = 1 - h[1];
    h[2] = t * u * u * u * (1 + 3 * t);
    h[3] = -t3 * u * (4 - 3 * t);
    h[4] = t2 * u * u * u * T(0.5);
    h[5] = t3 * u * u * T(0.5);
}

template void HermiteBasis<float>(float t, float h[6]);
template void HermiteBasis<double>(double t, double h[6]);

void HermiteDerivative(float t, float h[6])
{
    const float u = 1 - t;
    const float t2 = t * t;
    h[1] = 30 * t2 * u * u;
    h[0] = -h[1];
    h[2] = u * u * (1 + 2 * t - 15 * t2);
    h[3] = -t2 * (12 - 28 * t + 15 * t2);
    h[4] = t * u * u * (2 - 5 * t) * 0.5f;
    h[5] = t2 * u * (3 - 5 * t) * 0.5f;
}

template <class T>
bool SolveLinear4(T m[16], T* rhs, int32_t columns)
{
    for (int32_t c = 0; c < 4; ++c)
    {
        int32_t pivot = c;
        for (int32_t r = c + 1; r < 4; ++r)
            if (std::fabs(m[4 * r + c]) > std::fabs(m[4 * pivot + c]))
                pivot = r;
        if (std::fabs(m[4 * pivot + c]) < T(1e-6))
            return false;
        if (pivot != c)
        {
            for (int32_t k = 0; k < 4; ++k)
                std::swap(m[4 * c + k], m[4 * pivot + k]);
            for (int32_t k = 0; k < columns; ++k)
                std::swap(rhs[columns * c + k], rhs[columns * pivot + k]);
        }
        const T inv = T(1) / m[4 * c + c];
        for (int32_t k = 0; k < 4; ++k)
            m[4 * c + k] *= inv;
        for (int32_t k = 0; k < columns; ++k)
            rhs[columns * c + k] *= inv;
        for (int32_t r = c + 1; r < 4; ++r)
        {
            const T f = m[4 * r + c];
            if (f == 0)
                continue;
            for (int32_t k = 0; k < 4; ++k)
                m[4 * r + k] -= f * m[4 * c + k];
            for (int32_t k = 0; k < columns; ++k)
                rhs[columns * r + k] -= f * rhs[columns * c + k];
        }
    }
    for (int32_t r = 2; r >= 0; --r)
        for (int32_t c = r + 1; c < 4; ++c)
            for (int32_t k = 0; k < columns; ++k)
                rhs[columns * r + k] -= m[4 * r + c] * rhs[columns * c + k];
    return true;
}

template bool SolveLinear4<float>(float m[16], float* rhs, int32_t columns);
template bool SolveLinear4<double>(double m[16], double* rhs, int32_t columns);

namespace {

float Scale(const CreatureJoint& j)
{
    return j.instance->scale;
}

// K's carried point from the joint J below it in the run.
void CarriedFromBelow(const CreatureJoint& k, const CreatureJoint& j, const float q[4], float out[3])
{
    float end[3], d[3], r[4];
    ParticleOffset(k, end);
    Sub3(d, end, ParentSideOffset(j));
    Scale3(d, d, Scale(k));
    float bind[4];
    Copy4(bind, BindRotation(k));
    Mul(r, q, bind);
    Rotate(d, r, d);
    Add3(out, j.solver.animatedParticle, d);
}

// K's carried point from the root: root's animated particle + Q applied to (bind offset x s +
// bind rotation applied to (end offset x s) - rootOffset).
void CarriedFromRoot(const CreatureJoint& k, const CreatureJoint& root, const float q[4], const float rootOffset[3],
                     float out[3])
{
    const float s = Scale(k);
    float end[3], d[3];
    ParticleOffset(k, end);
    Scale3(end, end, s);
    Rotate(d, BindRotation(k), end);
    Mad3(d, d, BindOffset(k), s);
    Sub3(d, d, rootOffset);
    Rotate(d, q, d);
    Add3(out, root.solver.animatedParticle, d);
}

// v in a joint's frame: rotated by the conjugate of its rest rotation.
void ToLocal(const CreatureJoint& j, const float v[3], float out[3])
{
    RotateInverse(out, j.solver.restRotation, v);
}

void Direction(float out[3], const float to[3], const float from[3])
{
    float d[3];
    Sub3(d, to, from);
    NormalizeOrZero3(out, d);
}

void FitLink(cCreatureInstance& instance, BodySolverLink& link, const float q[4], const float rootOffset[3])
{
    CreatureJoint& b = *link.jointB;
    CreatureJoint& a = *link.jointA;
    CreatureJoint& root = instance.joints[0];
    const float rest = link.restLength;
    if (rest >= 1.3f * link.straightRestDistance)
        link.flags |= BodySolverLink::kCurved;

    // Parameters along the run.
    float running = 0;
    SpineCurve::ForEachNode(link, [&](CreatureJoint& node, CreatureJoint& below, int32_t) {
        float carried[3], d[3];
        CarriedFromBelow(node, below, q, carried);
        Sub3(d, carried, below.solver.animatedParticle);
        const float rsl = below.solver.restSegmentLength;
        node.solver.chainParameter = running + Dot3(below.solver.restOffset, d) / (rest * rsl + 1e-8f);
        running += rsl / (rest + 1e-8f);
        return true;
    });

    Curve curve;
    Copy3(curve.pb, b.solver.animatedParticle);
    Copy3(curve.pa, a.solver.animatedParticle);
    const bool fitted = link.segmentCount >= kMinFitSegments;
    if (fitted)
    {
        // The normal equations are ill-conditioned (about 1e5 on a bent run of six segments):
        // the basis, the sums and the solve are in double, which keeps the
        // coefficients to 1e-4.
        double m[16] = {};
        double r[12] = {};
        SpineCurve::ForEachNode(link, [&](CreatureJoint& node, CreatureJoint& below, int32_t) {
            double h[6];
            float carried[3];
            HermiteBasis(double(node.solver.chainParameter), h);
            CarriedFromBelow(node, below, q, carried);
            double base[3];
            for (int i = 0; i < 3; ++i)
                base[i] = h[0] * curve.pb[i] + h[1] * curve.pa[i] - carried[i];
            for (int i = 0; i < 4; ++i)
            {
                for (int j = 0; j < 4; ++j)
                    m[4 * i + j] += h[2 + i] * h[2 + j];
                for (int c = 0; c < 3; ++c)
                    r[3 * i + c] -= h[2 + i] * base[c];
            }
            return true;
        });
        if (SolveLinear4(m, r, 3))
            for (int i = 0; i < 3; ++i)
            {
                curve.db[i] = float(r[i]);
                curve.da[i] = float(r[3 + i]);
                curve.kb[i] = float(r[6 + i]);
                curve.ka[i] = float(r[9 + i]);
            }
        else
        {
            // The chord's coefficients.
            Sub3(curve.db, curve.pa, curve.pb);
            Copy3(curve.da, curve.db);
            Zero3(curve.kb);
            Zero3(curve.ka);
        }
    }

    // End directions across the junctions with the neighbouring runs.
    if (b.solver.outChainLink)
        Direction(b.solver.chainDirection, a.solver.animatedParticle, b.solver.outChainLink->jointB->solver.animatedParticle);
    else
        Zero3(b.solver.chainDirection);
    if (a.solver.inChainLink)
        Direction(a.solver.chainDirection, a.solver.inChainLink->jointA->solver.animatedParticle, b.solver.animatedParticle);
    else
        Zero3(a.solver.chainDirection);

    float tb[3], ta[3];
    if (fitted)
    {
        NormalizeSafe3(tb, curve.db);
        NormalizeSafe3(ta, curve.da);
        ToLocal(b, curve.db, link.lowerTangentCoef);
        ToLocal(b, curve.kb, link.lowerCurvatureCoef);
        ToLocal(a, curve.da, link.upperTangentCoef);
        ToLocal(a, curve.ka, link.upperCurvatureCoef);
    }
    else
    {
        float d[3];
        if (b.solver.outChainLink)
            Copy3(tb, b.solver.chainDirection);
        else
        {
            Sub3(d, b.parent->solver.animatedParticle, b.solver.animatedParticle);
            NormalizeSafe3(tb, d);
        }
        if (a.solver.inChainLink)
            Copy3(ta, a.solver.chainDirection);
        else if (a.firstChild)
        {
            Sub3(d, a.solver.animatedParticle, a.firstChild->solver.animatedParticle);
            NormalizeSafe3(ta, d);
        }
        else
            Copy3(ta, tb);
    }
    float xb[3], xa[3];
    SideAxis(b, tb, xb);
    SideAxis(a, ta, xa);
    ToLocal(b, tb, link.lowerTangentDir);
    ToLocal(b, xb, link.lowerSideAxis);
    ToLocal(a, ta, link.upperTangentDir);
    ToLocal(a, xa, link.upperSideAxis);

    if (!fitted)
    {
        float lower[4], upper[4];
        SpineCurve::FrameOf(xb, tb, lower);
        SpineCurve::FrameOf(xa, ta, upper);
        if (Dot4(lower, upper) < 0)
            for (float& c : upper)
                c = -c;
        SpineCurve::ForEachNode(link, [&](CreatureJoint& node, CreatureJoint& below, int32_t) {
            JointSolverFields& s = node.solver;
            const float t = s.chainParameter;
            float frame[4], inv[4], carried[3], d[3];
            for (int i = 0; i < 4; ++i)
                frame[i] = lower[i] * (1 - t) + upper[i] * t;
            Normalize4(frame, frame);
            Lerp3(s.curvePoint, curve.pb, curve.pa, t);
            CarriedFromBelow(node, below, q, carried);
            Sub3(d, carried, s.curvePoint);
            RotateInverse(s.curveOffset, frame, d);
            Conjugate(inv, frame);
            Mul(s.curveRelRotation, inv, s.restRotation);
            s.curveValid = 1;
            return true;
        });
        return;
    }

    // The moving frame up the run, once to find the twist and once to store the nodes.
    float side[3], tangent[3];
    Copy3(side, xb);
    Copy3(tangent, tb);
    SpineCurve::ForEachNode(link, [&](CreatureJoint& node, CreatureJoint&, int32_t) {
        float t[3];
        curve.Tangent(node.solver.chainParameter, t);
        NormalizeSafe3(t, t);
        SpineCurve::CarrySide(side, tangent, t);
        Copy3(tangent, t);
        return true;
    });
    const float step = SpineCurve::TwistStep(side, xa, ta, link.segmentCount);
    Copy3(side, xb);
    Copy3(tangent, tb);
    SpineCurve::ForEachNode(link, [&](CreatureJoint& node, CreatureJoint&, int32_t k) {
        JointSolverFields& s = node.solver;
        float t[3];
        curve.Tangent(s.chainParameter, t);
        NormalizeSafe3(t, t);
        SpineCurve::CarrySide(side, tangent, t);
        Copy3(tangent, t);
        float frame[4], inv[4], carried[3], d[3];
        SpineCurve::FrameOf(side, tangent, frame);
        SpineCurve::TwistFrame(frame, step * float(k));
        curve.Point(s.chainParameter, s.curvePoint);
        CarriedFromRoot(node, root, q, rootOffset, carried);
        Sub3(d, carried, s.curvePoint);
        RotateInverse(s.curveOffset, frame, d);
        Conjugate(inv, frame);
        Mul(s.curveRelRotation, inv, s.restRotation);
        s.curveValid = 1;
        return true;
    });
}

} // namespace

void FitChains(cCreatureInstance& instance, const float q[4], const float rootOffset[3])
{
    for (BodySolverLink& link : instance.solverState.links)
        if (link.flags & BodySolverLink::kChain)
            FitLink(instance, link, q, rootOffset);
}

} // namespace ProceduralAnim::BodySolver
