// The passes that turn relaxed particles into joint poses: the orientation pass over the spine
// joints (before the chain evaluation), the rigid placement of limbs between the spine and
// their driven ends, and the final pass (limb segment lengths, free feet kept above their
// ground plane, limb joints aimed at their children, undriven joints posed from their
// parents).

#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/SolverMaths.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <algorithm>
#include <cmath>

namespace ProceduralAnim::BodySolver {

using namespace SolverMaths;

namespace {

float Scale(const CreatureJoint& j)
{
    return j.instance->scale;
}

int32_t StateOf(const CreatureJoint& j)
{
    return j.solver.driveState.State();
}

// A positive weight means hitRotationSum holds something to normalise; OrientJoint and FinishJoint
// both let such a target win over the orientation they would otherwise derive.
bool HasRotationTargetA(const CreatureJoint& j)
{
    return j.sums.hitRotationWeight > 0;
}

// Moves p onto the sphere of the radius about centre when it lies farther (distance taken
// with 1e-8 added).
void KeepWithin(float p[3], const float centre[3], float radius)
{
    float d[3];
    Sub3(d, p, centre);
    const float distance = Len3(d) + 1e-8f;
    if (distance > radius)
        Mad3(p, centre, d, radius / distance);
}

// c x Q x bind rotation.
void WithRest(float out[4], const float c[4], const float q[4], const CreatureJoint& j)
{
    float bind[4], t[4];
    Copy4(bind, BindRotation(j));
    Mul(t, q, bind);
    Mul(out, c, t);
}

// Walks a spine branch in two directions. Particles are clamped on the way down, so a child is
// measured against a link parent that has already moved; rotations are solved on the way back up,
// when the particles below are settled too. A joint in state 4 or off the spine ends the walk, and
// its subtree is not visited.
void OrientJoint(CreatureJoint& j, const float q[4])
{
    JointSolverFields& s = j.solver;
    if (StateOf(j) == 4 || !IsSpine(j))
        return;
    const BodySolverLink* in = s.inChainLink;
    const BodySolverLink* out = s.outChainLink;
    // A linked joint may stretch its chain by at most kChainStretchMax beyond restLength. An
    // unlinked joint in state 0 may stray only 0.01 from its animated particle.
    if (s.linked)
    {
        Copy3(s.savedParticle, s.particle);
        if (in)
            KeepWithin(s.particle, in->jointA->solver.particle, (1 + kChainStretchMax) * in->restLength);
    }
    else if (StateOf(j) == 0)
        KeepWithin(s.particle, s.animatedParticle, 0.01f);
    const int32_t children = ChildCount(j);
    for (int32_t k = 0; k < children; ++k)
        OrientJoint(*Child(j, k), q);
    if (s.linked)
    {
        // An accumulated rotation target comes first. Without one, a joint in state 0 keeps the
        // solvedRotation it already has, which is why the next branch is empty.
        if (HasRotationTargetA(j))
            Normalize4(s.solvedRotation, j.sums.hitRotationSum);
        else if (StateOf(j) == 0)
        {
        }
        else if (in && out)
        {
            // With links on both sides, the orientation follows the chord from the joint below to
            // the joint above: the turn from the stored chainDirection to the current chord is
            // laid over the rest pose.
            float across[3], turn[4], c[4];
            Sub3(across, in->jointA->solver.particle, out->jointB->solver.particle);
            FromTo(turn, s.chainDirection, across);
            WithRest(c, turn, q, j);
            OrientBlend(j, c, in->lowerTangentDir, in->lowerSideAxis);
        }
        else if (in)
        {
            // The lower end of a chain has no joint below to span a chord, so its tangent is
            // estimated from the link's own chord and the direction at the upper end. The estimate
            // is made once for the animated pose (e0, e1, da) and once for the solved pose (p0,
            // p1, dc), and the turn between the two drives the joint.
            const CreatureJoint& upper = *in->jointA;
            const float* e0 = s.animatedParticle;
            const float* p0 = s.particle;
            const float* e1 = upper.solver.animatedParticle;
            const float* p1 = upper.solver.particle;
            const float l = kTangentFactor * in->straightRestDistance;
            float da[3], dc[3];
            // When the upper joint has a link above it, its direction is the chord spanning both
            // links. Otherwise the link's upper tangent is carried by the frame of the upper
            // joint's parent, or of the upper joint itself when it has no parent.
            if (upper.solver.inChainLink)
            {
                Copy3(da, upper.solver.chainDirection);
                float d[3];
                Sub3(d, upper.solver.inChainLink->jointA->solver.particle, p0);
                NormalizeSafe3(dc, d);
            }
            else
            {
                const JointSolverFields& frame = upper.parent ? upper.parent->solver : upper.solver;
                Rotate(da, frame.restRotation, in->upperTangentDir);
                Rotate(dc, frame.solvedRotation, in->upperTangentDir);
            }
            // Each tangent is the scaled chord minus half its length along the upper direction, so
            // a bend at the top tilts the bottom the opposite way. If the solved pose equals the
            // animated one and straightRestDistance matches the chord, ta and tc coincide and no
            // turn results.
            float ta[3], tc[3], d[3];
            Sub3(d, e1, e0);
            Scale3(ta, d, kTangentFactor);
            Mad3(ta, ta, da, -0.5f * l);
            Sub3(d, p1, p0);
            Scale3(tc, d, kTangentFactor);
            Mad3(tc, tc, dc, -0.5f * (kTangentFactor * Len3(d)));
            float turn[4], c[4];
            FromTo(turn, ta, tc);
            // Chains with few segments take only part of the turn, by the square of their share of
            // kMinFitSegments: half the segments give a quarter of the weight.
            const int32_t n = in->segmentCount;
            if (n < kMinFitSegments)
            {
                const float ratio = float(n) / float(kMinFitSegments);
                const float share = ratio * ratio;
                for (int i = 0; i < 3; ++i)
                    turn[i] *= share;
                // q and -q are the same rotation, so the blend goes towards whichever identity, +1
                // or -1, has the sign of the scalar part. With a share of 0.25 and a scalar part
                // of -0.8 the result is -0.2 - 0.75 = -0.95; blending towards +1 would take the
                // long way round.
                turn[3] = turn[3] >= 0 ? 1 - share + turn[3] * share : turn[3] * share - (1 - share);
                Normalize4(turn, turn);
            }
            WithRest(c, turn, q, j);
            OrientBlend(j, c, in->lowerTangentDir, in->lowerSideAxis);
        }
        else if (out)
        {
            // The upper end of a chain starts from its parent's solved rotation with the
            // parent-relative rotation applied, as if rigidly attached; OrientBlend then mixes in
            // the rotation it already had.
            float c[4], relative[4];
            ParentRelativeRotation(j, relative);
            Mul(c, j.parent->solver.solvedRotation, relative);
            OrientBlend(j, c, out->upperTangentDir, out->upperSideAxis);
        }
        else
            Copy4(s.solvedRotation, s.restRotation);
    }
    // Unlinked joints get here too: their rotation is untouched, but the particle may have been
    // clamped above, so the position has to be derived again.
    FinishPose(j, Scale(j));
}

// Weighted sums over the pairs of one rigid fit. ref and target add up unit directions, so a long
// pair does not outweigh a short one; the length change is kept apart in ratio and becomes a mean
// when divided by weight.
struct FitSums
{
    float ref[3] = {0, 0, 0};
    float target[3] = {0, 0, 0};
    float weight = 0;
    float ratio = 0;
};

// Once a fit has placed d, its flag makes later fits start from the current particles, so nested
// fits build on each other instead of starting again from the animation. The flag of d alone
// decides for both ends.
void RelativeVector(const CreatureJoint& d, const CreatureJoint& j, float out[3])
{
    if (d.solver.useCurrentForFit)
        Sub3(out, d.solver.particle, j.solver.particle);
    else
        Sub3(out, d.solver.animatedParticle, j.solver.animatedParticle);
}

// Adds the pair from joint to child: where the target wants it and where it is now. A target
// length of 3 over a present length of 2 adds 1.5 times the weight to ratio. The 1e-8 terms keep a
// zero-length pair from dividing by zero.
void AddFitPair(const CreatureJoint& child, FitSums& sums, const CreatureJoint& joint)
{
    float t[3], g[3];
    Sub3(t, child.solver.targetParticle, joint.solver.targetParticle);
    RelativeVector(child, joint, g);
    const float u = (Flags(child) & kCapFlagFoot) ? kFootFitWeight : 1.0f;
    const float lt = Len3(t), lg = Len3(g);
    Mad3(sums.target, sums.target, t, u / (lt + 1e-8f));
    Mad3(sums.ref, sums.ref, g, u / (lg + 1e-8f));
    sums.ratio += u * lt / (lg + 1e-8f);
    sums.weight += u;
}

// The final pass of one joint and its subtree.
void FinishJoint(cCreatureInstance& instance, CreatureJoint& j, const float q[4], const JointGroundPlane& plane)
{
    JointSolverFields& s = j.solver;
    // State 4 ends the descent for the whole subtree; FinishJoints poses joints in that state in
    // its own loop afterwards.
    if (StateOf(j) == 4)
        return;
    const float scale = Scale(j);
    const uint32_t flags = Flags(j);
    CreatureJoint* parent = j.parent;
    // The segment length is corrected before the children are visited, because each child measures
    // its own segment from this particle.
    if (s.linked && !IsSpine(j) && parent)
    {
        Copy3(s.savedParticle, s.particle);
        const uint32_t parentFlags = Flags(*parent);
        float stretch = kChainStretchMax;
        // Allowed length runs from (1 - shorten) to (1 + stretch) times rest. With shorten at 0 a
        // segment that is too short is pushed back out to full rest length, and with both at 0 it
        // is made exactly rest length.
        if (StateOf(j) == 0 && !(flags & kCapFlagLimb) && (parentFlags & kCapFlagLimb))
            stretch = 0;
        float shorten = StateOf(j) == 0 && (flags & kCapFlagFoot) ? kLimbSlack : 0.0f;
        if ((flags & kCapFlagNstr) || (parentFlags & kCapFlagNstr))
            stretch = shorten = 0;
        const float* base = parent->solver.particle;
        float d[3];
        Sub3(d, s.particle, base);
        const float distance = Len3(d) + 1e-8f;
        const float rest = s.restSegmentLength;
        if (distance > (1 + stretch) * rest)
            Mad3(s.particle, base, d, (1 + stretch) * rest / distance);
        else if (distance < (1 - shorten) * rest)
            Mad3(s.particle, base, d, (1 - shorten) * rest / distance);

        // Runs after the length limits, so the swing below starts from a segment of permitted
        // length.
        const BodySolverState& state = instance.solverState;
        if (StateOf(j) == 0 && (flags & kCapFlagFoot) && kGroundClampEnabled && state.groundClampActive)
        {
            float n[3], offset;
            if (s.groundPlane.present)
            {
                Copy3(n, s.groundPlane.normal);
                offset = Dot3(n, s.groundPlane.point);
            }
            else
            {
                Copy3(n, plane.normal);
                offset = BindOffset(j)[2] * scale + Dot3(plane.normal, plane.point);
            }
            // A zero normal stands for no plane and switches the clamp off.
            if (LenSq3(n) > 0)
            {
                float po[3], t[3];
                ParticleOffset(j, po);
                Scale3(po, po, scale);
                Rotate(t, s.solvedRotation, po);
                // FinishPose puts the joint at the particle minus t. Requiring the particle to
                // reach h along n therefore keeps the resulting joint position, not the particle,
                // on or above the plane offset. The rotation used is final, since state 0 joints
                // are not aimed again below.
                const float h = Dot3(t, n) + offset;
                if (h > Dot3(n, s.particle))
                {
                    float g[3], x0[3], x1[3];
                    Sub3(g, s.particle, base);
                    const float e = Dot3(g, n);
                    const float lg = Len3(g);
                    // The thresholds are the cosines of 160 and 135 degrees from the normal. A
                    // segment within 20 degrees of pointing straight into the plane is shortened
                    // (f = 0), one more than 45 degrees away swings at constant length (f = 1),
                    // and the range between blends both. Swinging a nearly vertical segment would
                    // throw the foot far sideways for a small lift.
                    const float f = CreatureAnim::SmoothStep(-0.9396926f * lg, -0.70710677f * lg, e);
                    if (f > 0)
                        SwingToPlane(g, n, base, h, x1);
                    if (f < 1)
                    {
                        // m is the fraction of the segment that ends on the plane. With the base
                        // at height 10, e = -10 and h = 2, m is 0.8 and the foot slides up its own
                        // line. With h = 4, m is 0.6, below the 0.7 limit, so the segment is cut
                        // to 70 percent and swung for the rest.
                        const float m = std::fabs(e) <= 1e-6f ? 1.0f : (h - Dot3(n, base)) / e;
                        if (m < 0.7f)
                        {
                            float shorter[3];
                            Scale3(shorter, g, 0.7f);
                            SwingToPlane(shorter, n, base, h, x0);
                        }
                        else
                            Mad3(x0, base, g, m);
                    }
                    if (f <= 0)
                        Copy3(s.particle, x0);
                    else if (f >= 1)
                        Copy3(s.particle, x1);
                    else
                        Lerp3(s.particle, x0, x1, f);
                }
            }
        }
    }
    const int32_t children = ChildCount(j);
    for (int32_t k = 0; k < children; ++k)
        FinishJoint(instance, *Child(j, k), q, plane);
    // Spine joints got their rotation and position in OrientJoint; only their children needed this
    // pass.
    if (IsSpine(j))
        return;
    // Needs the children's final particles, hence its place after the recursion. State 0 joints
    // and joints with a rotation target keep the rotation they have.
    if (s.linked && !HasRotationTargetA(j) && StateOf(j) != 0)
    {
        CreatureJoint* longest = nullptr;
        CreatureJoint* runnerUp = nullptr;
        for (int32_t k = 0; k < children; ++k)
        {
            CreatureJoint* c = Child(j, k);
            if (StateOf(*c) == 4)
                continue;
            // Picks the two longest child segments. Equal lengths favour the later child, so of
            // two children with length 2 the second becomes longest and the first runnerUp.
            if (!longest || c->solver.restSegmentLength >= longest->solver.restSegmentLength)
            {
                runnerUp = longest;
                longest = c;
            }
            else if (!runnerUp || c->solver.restSegmentLength >= runnerUp->solver.restSegmentLength)
                runnerUp = c;
        }
        if (longest)
        {
            float from[3], to[3], o[4];
            Sub3(from, longest->solver.animatedParticle, s.animatedParticle);
            Sub3(to, longest->solver.particle, s.particle);
            FromTo(o, from, to);
            // Aiming at one child leaves the roll about that direction open; the second child
            // settles it. u and f are proportional to the sine and cosine of the angle from b0 to
            // b seen along a. With a along z, b0 along x and b along y, u = 1 and f = 0, a quarter
            // turn.
            if (runnerUp)
            {
                float a[3], b[3], b0[3], c[3];
                NormalizeSafe3(a, to);
                Sub3(b, runnerUp->solver.particle, s.particle);
                Sub3(b0, runnerUp->solver.animatedParticle, s.animatedParticle);
                Rotate(b0, o, b0);
                Cross3(c, b0, b);
                float u = Dot3(a, c);
                float f = Dot3(b0, b) - Dot3(b0, a) * Dot3(b, a);
                const float sq = u * u + f * f;
                // When the second child lies almost on the aim axis, or almost on the joint
                // itself, its roll is meaningless and is left out.
                if (sq > 1e-5f)
                {
                    const float inv = InvLength(sq);
                    u *= inv;
                    f *= inv;
                    float twist[4];
                    AxisAngleQuaternion(a, f, u, twist);
                    Mul(o, twist, o);
                }
            }
            WithRest(s.solvedRotation, o, q, j);
        }
    }
    FinishPose(j, scale);
}

} // namespace

// Derives the joint position from the particle, which sits at a rotated, scaled offset from the
// joint. Call it after both particle and solvedRotation are set; changing either later leaves
// solvedPosition stale.
void FinishPose(CreatureJoint& joint, float scale)
{
    JointSolverFields& s = joint.solver;
    float offset[3], turned[3];
    ParticleOffset(joint, offset);
    Scale3(offset, offset, scale);
    Rotate(turned, s.solvedRotation, offset);
    Sub3(s.solvedPosition, s.particle, turned);
    s.poseValid = 1;
}

// Finds the point at the segment's length from centre that lies on the plane, moving only within
// the plane spanned by segment and normal. normal must have unit length. For centre (0,0,5),
// segment (3,0,-4), normal z and planeOffset 2, w is (3,0,-3), u is (3,0,0) and k is 1/3, which
// gives (4,0,2): still 5 away, now at height 2.
void SwingToPlane(const float segment[3], const float normal[3], const float centre[3], float planeOffset,
                  float out[3])
{
    float u[3], w[3], end[3];
    Mad3(u, segment, normal, -Dot3(normal, segment));
    Add3(end, centre, segment);
    Mad3(w, segment, normal, planeOffset - Dot3(normal, end));
    const float uw = Dot3(u, w), uu = Dot3(u, u);
    // The larger root keeps the end on the segment's own side. If the plane is farther away than
    // the segment is long, the root is clamped to 0 and the result is the point of the plane
    // nearest to centre, at a different length.
    const float k = (std::sqrt(std::max(0.0f, uw * uw - uu * (Dot3(w, w) - Dot3(segment, segment)))) - uw) /
                    (uu + 1e-8f);
    Add3(out, centre, w);
    Mad3(out, out, u, k);
}

void AxisAngleQuaternion(const float axis[3], float cosine, float sine, float out[4])
{
    const float q[4] = {axis[0] * sine, axis[1] * sine, axis[2] * sine, 1 + cosine};
    Normalize4(out, q);
}

// Mixes the chain's orientation c with the rotation the joint already holds: orientBlend at 0
// takes c, larger values keep more of the old one. Swing of the tangent and twist about it are
// blended separately. solvedRotation is read as the old value until the end, so it is written
// last.
void OrientBlend(CreatureJoint& joint, const float c[4], const float tangentLocal[3], const float sideLocal[3])
{
    JointSolverFields& s = joint.solver;
    float w = s.orientBlend;
    if (w <= 0)
    {
        Copy4(s.solvedRotation, c);
        return;
    }
    float a[3], b[3], k[3];
    Rotate(a, s.solvedRotation, tangentLocal);
    Rotate(b, c, tangentLocal);
    Cross3(k, b, a);
    // For unit tangents this is the squared sine of the angle between them. Below 0.001 the weight
    // fades in proportion, so 0.0005 halves it, and the result settles on c as the two tangents
    // line up.
    const float o = LenSq3(k);
    if (o < 0.001f)
        w = w * o * 999.99994f;
    if (w <= 1e-5f)
    {
        Copy4(s.solvedRotation, c);
        return;
    }
    float r[4] = {k[0], k[1], k[2], 1 + Dot3(a, b)};
    Normalize4(r, r);
    float rc[4], s1[3], s2[3];
    Mul(rc, r, c);
    Rotate(s1, s.solvedRotation, sideLocal);
    Rotate(s2, rc, sideLocal);
    const float n = Dot3(s2, s1);
    // After the swing, side axes more than 140 degrees apart drop the old rotation altogether, and
    // under 100 degrees it counts in full. The fade prevents a sudden flip near a half turn of
    // twist.
    float f = CreatureAnim::SmoothStep(-0.76604444f, -0.17364818f, n);
    if (f <= 0)
    {
        Copy4(s.solvedRotation, c);
        return;
    }
    f *= w;
    float p[4];
    for (int i = 0; i < 3; ++i)
        p[i] = r[i] * f;
    p[3] = r[3] * f + (1 - f);
    Normalize4(p, p);
    float m[4], cross[3], axis[3];
    Mul(m, p, c);
    Cross3(cross, s2, s1);
    // The signed angle from c's side axis to the old one, measured about the old tangent, is
    // scaled by the same factor as the swing and then applied about the blended tangent.
    const float twist = std::atan2(Dot3(cross, a), n) * f;
    Rotate(axis, m, tangentLocal);
    NormalizeSafe3(axis, axis);
    const float t[4] = {axis[0] * std::sin(twist * 0.5f), axis[1] * std::sin(twist * 0.5f),
                        axis[2] * std::sin(twist * 0.5f), std::cos(twist * 0.5f)};
    Mul(s.solvedRotation, t, m);
}

// The root keeps its rotation and is only the starting point. Chains are evaluated once the whole
// walk is done, when both ends of a link have been posed.
void OrientJoints(cCreatureInstance& instance, const float q[4])
{
    CreatureJoint& root = instance.joints[0];
    const int32_t children = ChildCount(root);
    for (int32_t k = 0; k < children; ++k)
        OrientJoint(*Child(root, k), q);
    for (BodySolverLink& link : instance.solverState.links)
        if (link.flags & BodySolverLink::kChain)
            link.EvaluateChain(instance.scale);
}

// Needs the solved poses of the spine. Each limb hanging off it is pinned at its side offset, and
// targetParticle is set to match because the fit measures from there.
void PlaceRigidChildren(cCreatureInstance& instance, CreatureJoint& parent)
{
    const int32_t children = ChildCount(parent);
    for (int32_t k = 0; k < children; ++k)
    {
        CreatureJoint& c = *Child(parent, k);
        if (StateOf(c) == 4)
            continue;
        if (IsSpine(c))
        {
            PlaceRigidChildren(instance, c);
            continue;
        }
        float side[3];
        Scale3(side, ParentSideOffset(c), instance.scale);
        Rotate(side, parent.solver.solvedRotation, side);
        Add3(c.solver.particle, parent.solver.solvedPosition, side);
        Copy3(c.solver.targetParticle, c.solver.particle);
        PlaceRigidSubtree(instance, c);
        PlaceDrivenChildren(instance, c);
    }
}

// Under a joint in state 1 each child's subtree is fitted again on its own, refining the common
// fit that the parent made across several targets.
void PlaceDrivenChildren(cCreatureInstance& instance, CreatureJoint& joint)
{
    const int32_t children = ChildCount(joint);
    for (int32_t k = 0; k < children; ++k)
    {
        CreatureJoint& h = *Child(joint, k);
        if (StateOf(h) == 4)
            continue;
        if (StateOf(joint) == 1)
            PlaceRigidSubtree(instance, h);
        if (h.solver.driveState.bits & 1)
            PlaceDrivenChildren(instance, h);
    }
}

// Moves everything below joint by one rotation and one stretch, so that the animated limb meets
// its targets. It relies on the descendants lying in one unbroken index range that starts at the
// first child.
void PlaceRigidSubtree(cCreatureInstance& instance, CreatureJoint& joint)
{
    const int32_t state = StateOf(joint);
    if (state < 1 || state > 3)
        return;
    JointSolverFields& s = joint.solver;
    const int32_t first = joint.firstChild ? JointIndex(instance, *joint.firstChild) : 0;
    const int32_t size = SubtreeSize(joint);
    const int32_t n = int32_t(instance.joints.size());
    FitSums sums;
    // sources has two meanings: in state 2 it is the index of the single joint to fit to,
    // otherwise the number of state 0 joints to gather from the range.
    if (state == 2)
    {
        if (s.driveState.sources < n)
            AddFitPair(instance.joints[s.driveState.sources], sums, joint);
    }
    else
    {
        int32_t pairs = 0;
        for (int32_t i = first; i < first + size && i < n && pairs < s.driveState.sources; ++i)
            if (StateOf(instance.joints[size_t(i)]) == 0)
            {
                AddFitPair(instance.joints[size_t(i)], sums, joint);
                ++pairs;
            }
    }
    // Without a targeted joint below there is nothing to fit to: the subtree stays as it is.
    if (!(sums.weight > 0))
        return;
    const float e = sums.ratio / sums.weight;
    // A single pair of weight 1 has already added unit vectors; other sums have to be normalised
    // before they serve as directions.
    if (sums.weight != 1)
    {
        NormalizeSafe3(sums.ref, sums.ref);
        NormalizeSafe3(sums.target, sums.target);
    }
    const float* t = sums.target;
    float r[4];
    FromTo(r, sums.ref, t);
    for (int32_t i = first; i < first + size && i < n; ++i)
    {
        CreatureJoint& d = instance.joints[size_t(i)];
        JointSolverFields& ds = d.solver;
        if (ds.driveState.bits & 4)
            continue;
        if (ds.driveState.State() == 0 && state == 2)
            Copy3(ds.particle, ds.targetParticle);
        else
        {
            float g[3], rg[3];
            RelativeVector(d, joint, g);
            Rotate(rg, r, g);
            // Joints ahead of the root of the fit are stretched along t only: with e = 1.5, a
            // component of 2 along t becomes 3 and the sideways part stays.
            if (Dot3(g, sums.ref) >= 0)
            {
                float mg[3];
                Mad3(mg, rg, t, (e - 1) * Dot3(t, rg));
                Add3(ds.particle, s.targetParticle, mg);
                // A compressed straight chain would bunch up on its line, so its nodes are pushed
                // out sideways. The push grows with the shortening and reaches a full
                // restSegmentLength once e falls to 0.7.
                if (ds.straightChainNode && e < 1)
                {
                    float p[3];
                    Mad3(p, mg, t, -Dot3(t, mg));
                    NormalizeSafe3(p, p);
                    Mad3(ds.particle, ds.particle, p,
                         ds.restSegmentLength * CreatureAnim::SmoothStep(0, 0.3f, 1 - e));
                }
            }
            else
            {
                // Joints behind the root are not stretched further back. Their backward part
                // shrinks instead: at e = 1.5 a component of -2 becomes -1, and from e = 2 on it
                // is gone.
                if (e > 1)
                    Mad3(rg, rg, t, -Dot3(t, rg) * std::min(e - 1, 1.0f));
                Add3(ds.particle, s.targetParticle, rg);
            }
        }
        ds.useCurrentForFit = 1;
    }
}

// Returns how many state 4 joints were left without a pose here because their jiggleFrames count
// is running.
int32_t FinishJoints(cCreatureInstance& instance, const float q[4], CreatureJoint& root)
{
    const JointGroundPlane plane; // a zero normal: no swing for feet without their own plane
    const int32_t children = ChildCount(root);
    for (int32_t k = 0; k < children; ++k)
        FinishJoint(instance, *Child(root, k), q, plane);
    int32_t left = 0;
    const bool jiggle = kJiggleEnabled && instance.solverState.jiggleActive;
    // Joints are posed from their parent in index order, so a parent has to come before its
    // children in the array. The root at index 0 has no parent and is skipped.
    for (size_t i = 1; i < instance.joints.size(); ++i)
    {
        CreatureJoint& j = instance.joints[i];
        JointSolverFields& s = j.solver;
        if (StateOf(j) != 4)
        {
            s.jiggleFrames = 0;
            continue;
        }
        float relative[4];
        ParentRelativeRotation(j, relative);
        // Kind 2, and kind 0 while jiggle is off, follow the parent rigidly. Kind 0 with jiggle on
        // raises its counter, which skips the placement below. Other kinds keep their rotation and
        // are placed only while the counter is 0.
        if (s.estimateKind == 2 || (s.estimateKind == 0 && !jiggle))
        {
            Mul(s.solvedRotation, j.parent->solver.solvedRotation, relative);
            s.jiggleFrames = 0;
        }
        else if (s.estimateKind == 0)
            ++s.jiggleFrames;
        if (s.jiggleFrames == 0)
        {
            float side[3];
            Scale3(side, ParentSideOffset(j), instance.scale);
            Rotate(side, j.parent->solver.solvedRotation, side);
            Add3(s.particle, j.parent->solver.solvedPosition, side);
            FinishPose(j, instance.scale);
        }
        else
            ++left;
    }
    return left;
}

} // namespace ProceduralAnim::BodySolver
