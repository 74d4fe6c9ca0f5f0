// The body solver's first step: the targets of the two layers are consumed, every joint gets
// its drive state, target particle, rotation and inverse mass, and the body is placed from
// the root's own targets and then from the estimates its driven children imply.

#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/SolverMaths.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <cmath>

namespace ProceduralAnim::BodySolver {

using namespace SolverMaths;

namespace {

// Turns the targets summed on the joints into the starting state of a solve. PlaceRoot sets the
// root's pose and yields the rotation from the bind pose to it, which the other joints are carried
// by, so it must run first. PlaceJoints then goes from the last joint to the first: leaves finish
// their own targets, parents average the poses their children imply, and PlaceBody finally pulls
// the root towards its children's estimates. The placement modes and estimate kinds chosen there
// stay on the joints, and PlaceJointsIncremental replays them with new targets without choosing
// again. Sums are normalised in place, so a pass uses them up.
constexpr float kPresent = 1e-6f;

// One target layer of a joint record: layer A the hit sums, layer B the position and rotation
// sums.
struct Layer
{
    float* position;
    float* positionWeight;
    float* rotation;
    float* rotationWeight;

    // A weight of 1e-6 or less counts as no target. Callers check this before normalising, which
    // keeps the division by the weight away from zero.
    bool HasPosition() const { return *positionWeight > kPresent; }
    bool HasRotation() const { return *rotationWeight > kPresent; }
    bool Any() const { return HasPosition() || HasRotation(); }
    // The position average (the sum divided by its weight, which becomes 1).
    void NormalizePosition(float out[3])
    {
        // Works on the joint's own sums through the pointers, so a second call returns the same
        // average. A caller that needs the original weight must read it first.
        if (*positionWeight != 1.0f)
        {
            Scale3(position, position, 1.0f / *positionWeight);
            *positionWeight = 1;
        }
        Copy3(out, position);
    }
    void NormalizeRotation(float out[4])
    {
        // No division by the weight is needed here, since normalising removes the length of the
        // sum anyway.
        Normalize4(rotation, rotation);
        *rotationWeight = 1;
        Copy4(out, rotation);
    }
};

Layer LayerA(CreatureJoint& j)
{
    return {j.sums.hitPositionSum, &j.sums.hitPositionWeight, j.sums.hitRotationSum, &j.sums.hitRotationWeight};
}

Layer LayerB(CreatureJoint& j)
{
    return {j.sums.positionSum, &j.sums.positionWeight, j.sums.rotationSum, &j.sums.rotationWeight};
}

// Layer B added into layer A (rotations with the hemisphere sign).
void AddLayerB(CreatureJoint& j)
{
    // Both layers hold weighted sums, so plain addition gives a correct joint average later:
    // weight 1 at x = 0 and weight 3 at x = 4 (sum 12) average to 12 / 4 = 3. Layer B keeps its
    // values, so adding it twice to the same sums would count it twice.
    Layer a = LayerA(j), b = LayerB(j);
    Add3(a.position, a.position, b.position);
    *a.positionWeight += *b.positionWeight;
    AddAligned4(a.rotation, b.rotation, 1.0f);
    *a.rotationWeight += *b.rotationWeight;
}

bool AnyTarget(CreatureJoint& j)
{
    return LayerA(j).Any() || LayerB(j).Any();
}

float Scale(const CreatureJoint& j)
{
    return j.instance->scale;
}

// D's bind offset x s + D's bind rotation applied to (particle offset x s).
void RestParticle(const CreatureJoint& j, float out[3])
{
    const float s = Scale(j);
    float offset[3], turned[3];
    ParticleOffset(j, offset);
    Scale3(offset, offset, s);
    Rotate(turned, BindRotation(j), offset);
    Mad3(out, turned, BindOffset(j), s);
}

// The root's animated particle + Q applied to (rest particle - root bind offset x s).
void CarriedParticle(const CreatureJoint& j, const CreatureJoint& root, const float q[4], float out[3])
{
    float rest[3], d[3];
    RestParticle(j, rest);
    // Takes the joint's bind-pose distance from the root, which is then turned with the body and
    // hung on the root's animated particle. PlaceRoot must have set that particle.
    Mad3(d, rest, BindOffset(root), -Scale(j));
    Rotate(d, q, d);
    Add3(out, root.solver.animatedParticle, d);
}

void ScaledParticleOffset(const CreatureJoint& j, float out[3])
{
    ParticleOffset(j, out);
    Scale3(out, out, Scale(j));
}

// rotation = normalised layer-A rotation (else restRotation); position = layer-A average +
// rotation applied to offset (else fallback).
void FinishTargets(CreatureJoint& j, const float fallback[3], const float offset[3], float outPosition[3],
                   float outRotation[4], bool addLayerB)
{
    if (addLayerB)
        AddLayerB(j);
    Layer a = LayerA(j);
    float rotation[4];
    // The rotation is settled before the position because the offset has to be turned by it: the
    // average is a joint position, while the result is the particle, which lies the turned offset
    // away.
    if (a.HasRotation())
        a.NormalizeRotation(rotation);
    else
        Copy4(rotation, j.solver.restRotation);
    if (a.HasPosition())
    {
        float average[3], turned[3];
        a.NormalizePosition(average);
        Rotate(turned, rotation, offset);
        Add3(outPosition, average, turned);
    }
    else
        Copy3(outPosition, fallback);
    Copy4(outRotation, rotation);
}

// Both layers: layer A gives the estimate of the parent, layer B the joint's own pose.
void FinishTwoLayers(CreatureJoint& j, const float offset[3], const float bindOffset[3])
{
    JointSolverFields& s = j.solver;
    Layer a = LayerA(j), b = LayerB(j);
    const bool aPos = a.HasPosition(), aRot = a.HasRotation(), bPos = b.HasPosition(), bRot = b.HasRotation();
    float estimateRotation[4], ownRotation[4];
    if (aRot)
        a.NormalizeRotation(estimateRotation);
    else
        Copy4(estimateRotation, s.restRotation);
    if (bRot)
        b.NormalizeRotation(ownRotation);
    else
        Copy4(ownRotation, estimateRotation);
    float turned[3], averageA[3] = {0, 0, 0};
    float estimatePosition[3] = {0, 0, 0};
    if (aPos)
    {
        a.NormalizePosition(averageA);
        // Without a layer-A rotation the estimate rotation is merely the rest rotation, so the
        // joint's own rotation turns the offset instead.
        Rotate(turned, aRot ? estimateRotation : ownRotation, offset);
        Add3(estimatePosition, averageA, turned);
    }
    // The joint's own particle comes from layer B's position if there is one, otherwise from the
    // layer-A estimate if that has both position and rotation, otherwise from the bind offset plus
    // the turned particle offset.
    if (bPos)
    {
        float averageB[3];
        b.NormalizePosition(averageB);
        Rotate(turned, ownRotation, offset);
        Add3(s.targetParticle, averageB, turned);
    }
    else if (aPos && aRot)
        Copy3(s.targetParticle, estimatePosition);
    else
    {
        Rotate(turned, ownRotation, offset);
        Add3(s.targetParticle, turned, bindOffset);
    }
    // Reads the finished target particle, so it has to follow the choice above.
    if (!aPos)
        Copy3(estimatePosition, s.targetParticle);
    Copy3(s.estimatePosition, estimatePosition);
    Copy4(s.estimateRotation, estimateRotation);
    Copy4(s.solvedRotation, ownRotation);
}

// A joint's own targets finished by its estimate kind (0: both layers, 1: two layers, 2:
// layer A alone) into its target particle and solved rotation.
void FinishByKind(CreatureJoint& j, const float pc[3])
{
    float offset[3];
    ScaledParticleOffset(j, offset);
    JointSolverFields& s = j.solver;
    if (s.estimateKind == 1)
    {
        float bind[3];
        Scale3(bind, BindOffset(j), Scale(j));
        FinishTwoLayers(j, offset, bind);
        return;
    }
    FinishTargets(j, pc, offset, s.targetParticle, s.solvedRotation, s.estimateKind == 0);
}

// Running sums of the parent poses implied by children and own targets. active counts driven
// children, count the poses added and absorbed the children folded into the parent. The user
// divides position by count and normalises rotation, after checking that count is not 0.
struct Estimates
{
    int32_t count = 0;
    int32_t active = 0;
    int32_t absorbed = 0;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 0};
    JointDriveState state;
};

// The parent pose the children of p imply. merge: fold the children's drive states and
// absorb the children of estimate kind 2 (the full path).
void GatherEstimates(CreatureJoint& p, Estimates& e, bool merge)
{
    const float s = Scale(p);
    float parentOffset[3];
    ScaledParticleOffset(p, parentOffset);
    const int32_t children = ChildCount(p);
    for (int32_t k = 0; k < children; ++k)
    {
        CreatureJoint& c = *Child(p, k);
        if (!IsDriven(c))
            continue;
        ++e.active;
        JointSolverFields& cs = c.solver;
        // A child of kind 0 is active but adds no pose, so count can be smaller than active; this
        // lowers the parent's orientBlend in PlaceJoints.
        if (cs.estimateKind == 0)
        {
            if (merge)
                e.state.Merge(cs.driveState, uint8_t(k));
            continue;
        }
        float relative[4], inv[4], r[4];
        ParentRelativeRotation(c, relative);
        Conjugate(inv, relative);
        const float* position = cs.estimatePosition;
        if (cs.estimateKind == 1)
        {
            ++e.count;
            if (merge)
                e.state.Merge(cs.driveState, uint8_t(k));
            // A child's rotation is the parent's times the relative one, so multiplying by the
            // inverse of the relative rotation leaves the parent's.
            Mul(r, cs.estimateRotation, inv);
        }
        else
        {
            ++e.count;
            ++e.absorbed;
            if (merge)
            {
                // An absorbed child hands its target to the parent. Its drive state is cleared
                // instead of merged, and it gets the same inverse mass, -1, as a joint in state 4.
                cs.driveState.Reset();
                cs.inverseMass = -1;
            }
            Mul(r, cs.solvedRotation, inv);
            position = cs.targetParticle;
        }
        AddAligned4(e.rotation, r, 1.0f);
        float d[3], turned[3];
        // Both offsets are measured from the parent's position: the child's particle sits at the
        // side offset, the parent's at its own particle offset. Their difference, turned by r,
        // leads from the child's particle to the parent's.
        Mad3(d, parentOffset, ParentSideOffset(c), -s);
        Rotate(turned, r, d);
        float implied[3];
        Add3(implied, position, turned);
        Add3(e.position, e.position, implied);
    }
}

// The joint's own targets, finished from pc, as one more estimate.
void AddTargetEstimate(CreatureJoint& j, const float pc[3], Estimates& e)
{
    float offset[3], position[3], rotation[4];
    ScaledParticleOffset(j, offset);
    FinishTargets(j, pc, offset, position, rotation, true);
    AddAligned4(e.rotation, rotation, 1.0f);
    Add3(e.position, e.position, position);
    ++e.count;
}

} // namespace

// Adds both layers and weighs a partial target against the fallback position or the bind rotation.
// outDelta is the rotation that carries the bind pose to the solved one; multiplying another
// joint's bind rotation by it gives that joint's rest rotation.
void PlaceRoot(cCreatureInstance& instance, CreatureJoint& root, const float fallback[3], float outDelta[4])
{
    (void)instance;
    JointSolverFields& s = root.solver;
    AddLayerB(root);
    Layer a = LayerA(root);
    if (a.HasPosition())
    {
        // Read before NormalizePosition resets the weight to 1. A weight of 0.25 moves the root a
        // quarter of the way from the fallback to the average; 1 or more takes the average whole.
        const float w = std::min(*a.positionWeight, 1.0f);
        float average[3];
        a.NormalizePosition(average);
        Lerp3(s.solvedPosition, fallback, average, w);
    }
    else
        Copy3(s.solvedPosition, fallback);
    const float* bind = BindRotation(root);
    if (a.HasRotation())
    {
        const float w = *a.rotationWeight;
        float sum[4];
        a.NormalizeRotation(sum);
        // The bind rotation fills up the missing weight. The aligned sums keep quaternions of
        // opposite sign, which mean the same rotation, from cancelling out.
        if (w < 1)
        {
            float blend[4] = {0, 0, 0, 0};
            AddAligned4(blend, sum, w);
            AddAligned4(blend, bind, 1 - w);
            Normalize4(s.solvedRotation, blend);
        }
        else
            Copy4(s.solvedRotation, sum);
    }
    else
        Copy4(s.solvedRotation, bind);
    s.poseValid = 1;
    float inv[4];
    Conjugate(inv, bind);
    Mul(outDelta, s.solvedRotation, inv);
    Copy4(s.restRotation, s.solvedRotation);
    Copy3(s.particle, s.solvedPosition);
    Copy3(s.animatedParticle, s.solvedPosition);
    Copy3(s.targetParticle, s.solvedPosition);
    Copy3(s.savedParticle, s.solvedPosition);
    s.inverseMass = 0;
    s.restSegmentLength = 0;
}

// Full placement: chooses the placement mode and estimate kind of the joints and stores q and the
// scale, from which the incremental path later works out what has changed.
void PlaceJoints(cCreatureInstance& instance, const float q[4], CreatureJoint& root, const float rootOffset[3])
{
    (void)rootOffset;
    BodySolverState& state = instance.solverState;
    Copy4(state.bodyRotationDelta, q);
    state.scaleCopy = instance.scale;
    const int32_t n = int32_t(instance.joints.size());
    // Relies on a child having a higher index than its parent: the parent reads drive states and
    // targets that its children received earlier in this loop.
    for (int32_t i = n - 1; i >= 0; --i)
    {
        CreatureJoint& k = instance.joints[size_t(i)];
        JointSolverFields& s = k.solver;
        ResetFrame(k);
        const bool targeted = AnyTarget(k);
        JointDriveState drive;
        if (targeted)
        {
            drive.bits = JointDriveState::kTargeted;
            drive.sources = uint8_t(i);
        }
        const int32_t children = ChildCount(k);
        for (int32_t c = 0; c < children; ++c)
            drive.Merge(Child(k, c)->solver.driveState, uint8_t(c));
        s.driveState = drive;
        if (!k.parent)
            continue;

        float bind[4];
        Copy4(bind, BindRotation(k));
        Mul(s.restRotation, q, bind);
        float pc[3];
        CarriedParticle(k, root, q, pc);
        const int32_t st = drive.State();
        // State 4 gets no target or particle here, only inverse mass -1 besides the rest rotation
        // and rest offset.
        if (st == 4)
            s.inverseMass = -1;
        else if (st >= 1 && st <= 3)
        {
            Copy3(s.animatedParticle, pc);
            Estimates e;
            GatherEstimates(k, e, true);
            // Modes record where the target came from: 2 the children's poses, 3 those and the
            // joint's own targets, 4 its own targets alone, 5 neither, in which case the joint is
            // just carried with the body.
            if (e.count > 0 || targeted)
            {
                e.state.Finish(uint8_t(i));
                if (targeted)
                {
                    AddTargetEstimate(k, pc, e);
                    s.placementMode = e.count == 1 ? 4 : 3;
                }
                else
                    s.placementMode = 2;
                Scale3(s.targetParticle, e.position, 1.0f / float(e.count));
                Normalize4(s.solvedRotation, e.rotation);
                // Replaces the drive state merged above, because this one leaves out the absorbed
                // children.
                s.driveState = e.state;
                s.inverseMass = e.absorbed < e.active ? 1.0f : 0.0f;
                const int32_t sources = e.active + (targeted ? 1 : 0);
                // The square root of the share of sources that gave a pose: own targets plus three
                // driven children of kind 0 make 1 pose from 4 sources, which gives 0.5.
                s.orientBlend = sources > 0 ? std::pow(float(e.count) / float(sources), 0.5f) : 0.0f;
            }
            else
            {
                s.inverseMass = 1;
                Copy3(s.targetParticle, pc);
                s.placementMode = 5;
            }
            Copy3(s.particle, s.targetParticle);
            const bool parentIsRoot = k.parent->parent == nullptr;
            // The inverse mass set above survives only on a spine joint whose parent is not the
            // root. Otherwise a child of the root gets 0, a limb under a spine joint 0, another
            // part there kLimbSlack, and the remaining joints 1.
            if (IsSpine(k))
            {
                if (parentIsRoot)
                {
                    s.inverseMass = 0;
                    Copy3(s.targetParticle, pc);
                }
            }
            else if (parentIsRoot)
                s.inverseMass = 0;
            else if (IsSpine(*k.parent))
                s.inverseMass = (Flags(k) & kCapFlagLimb) ? 0.0f : kLimbSlack;
            else
                s.inverseMass = 1;
        }
        else // 0: a targeted leaf
        {
            const CreatureJoint& parent = *k.parent;
            const bool ownKind = IsSpine(k) || (Flags(k) & kCapFlagLimb);
            const bool parentKind = IsSpine(parent) || (Flags(parent) & kCapFlagLimb);
            // Kinds 1 and 2 need layer-A targets on a part that is neither spine nor limb but
            // hangs on one; such a target also tells where the parent should be. With layer B
            // present the two poses are kept apart (1), without it the parent absorbs the part
            // (2).
            if (ownKind || !parentKind || !LayerA(k).Any())
                s.estimateKind = 0;
            else if (LayerB(k).Any())
                s.estimateKind = 1;
            else
                s.estimateKind = 2;
            FinishByKind(k, pc);
            Copy3(s.animatedParticle, pc);
            Copy3(s.particle, s.targetParticle);
            s.placementMode = 1;
            s.inverseMass = 0;
        }
        // The rest offset points from this joint's particle to its parent's, turned with the body,
        // and its length is the rest length of the segment. Joints in state 4 get it too.
        float parentRest[3], ownRest[3], d[3];
        RestParticle(*k.parent, parentRest);
        RestParticle(k, ownRest);
        Sub3(d, parentRest, ownRest);
        Rotate(s.restOffset, q, d);
        s.restSegmentLength = Len3(s.restOffset);
    }
    PlaceBody(instance, root, false);
}

// Moves the root by the fraction kBodyBlend towards the average pose its children imply. The
// incremental path leaves the children's drive states and inverse masses alone. With no estimate
// the root stays as placed.
void PlaceBody(cCreatureInstance& instance, CreatureJoint& root, bool incremental)
{
    (void)instance;
    Estimates e;
    GatherEstimates(root, e, !incremental);
    if (e.count == 0)
        return;
    JointSolverFields& s = root.solver;
    float average[3], rotation[4];
    Scale3(average, e.position, 1.0f / float(e.count));
    Normalize4(rotation, e.rotation);
    float newPosition[3], newRotation[4];
    Lerp3(newPosition, s.solvedPosition, average, kBodyBlend);
    float blend[4] = {0, 0, 0, 0};
    AddAligned4(blend, rotation, kBodyBlend);
    AddAligned4(blend, s.solvedRotation, 1 - kBodyBlend);
    Normalize4(newRotation, blend);
    float inv[4], change[4];
    Conjugate(inv, s.solvedRotation);
    Mul(change, newRotation, inv);
    const int32_t children = ChildCount(root);
    // The root's direct children are moved rigidly with it: distance from the old position, turned
    // by the change, added to the new position. The loop needs the old root pose, so the root's
    // fields are written after it.
    for (int32_t c = 0; c < children; ++c)
    {
        JointSolverFields& cs = Child(root, c)->solver;
        for (float* p : {cs.targetParticle, cs.particle})
        {
            float d[3];
            Sub3(d, p, s.solvedPosition);
            Rotate(d, change, d);
            Add3(p, newPosition, d);
        }
    }
    Copy3(s.solvedPosition, newPosition);
    Copy4(s.solvedRotation, newRotation);
    Copy3(s.particle, newPosition);
    Copy3(s.targetParticle, newPosition);
    Copy3(s.savedParticle, newPosition);
}

// Keeps the modes, kinds and drive states from the last PlaceJoints, which must have run on these
// joints. q is an output, filled by PlaceRoot. The instance needs at least one joint, with the
// root at index 0.
void PlaceJointsIncremental(cCreatureInstance& instance, float q[4])
{
    BodySolverState& state = instance.solverState;
    CreatureJoint& root = instance.joints[0];
    float fallback[3];
    Scale3(fallback, BindOffset(root), instance.scale);
    PlaceRoot(instance, root, fallback, q);
    root.solver.useCurrentForFit = 0;
    Zero3(root.solver.targetParticle);
    Zero3(root.solver.curvePoint);

    float d[4], inv[4];
    // d is the turn since the last placement, the new delta times the inverse of the old one, so
    // the old delta must be read before it is overwritten.
    Conjugate(inv, state.bodyRotationDelta);
    Mul(d, q, inv);
    Copy4(state.bodyRotationDelta, q);
    float r = 1;
    if (instance.scale != state.scaleCopy)
    {
        // Going from scale 1 to 1.5 gives a factor of 1.5. A stored scale of 0 gives 1 instead of
        // a division by zero.
        r = state.scaleCopy != 0 ? instance.scale / state.scaleCopy : 1.0f;
        state.scaleCopy = instance.scale;
    }

    const int32_t n = int32_t(instance.joints.size());
    for (int32_t i = n - 1; i >= 1; --i)
    {
        CreatureJoint& k = instance.joints[size_t(i)];
        JointSolverFields& s = k.solver;
        s.useCurrentForFit = 0;
        Zero3(s.targetParticle);
        Zero3(s.curvePoint);
        float bind[4];
        Copy4(bind, BindRotation(k));
        Mul(s.restRotation, q, bind);
        float pc[3];
        CarriedParticle(k, root, q, pc);
        const int32_t mode = s.placementMode;
        switch (mode)
        {
        case 1:
            FinishByKind(k, pc);
            Copy3(s.animatedParticle, pc);
            Copy3(s.particle, s.targetParticle);
            break;
        case 2:
        case 3:
        {
            // Modes 2 to 4 renew the target but leave the particle where it was, unlike modes 1
            // and 5. The spine joint directly under the root is the exception, handled after the
            // switch.
            Copy3(s.animatedParticle, pc);
            Estimates e;
            GatherEstimates(k, e, false);
            if (mode == 3)
            {
                AddTargetEstimate(k, pc, e);
            }
            // Own targets make the count at least 1 in mode 3, so the fallback can only occur in
            // mode 2, where the solved rotation then stays unchanged.
            if (e.count > 0)
            {
                Scale3(s.targetParticle, e.position, 1.0f / float(e.count));
                Normalize4(s.solvedRotation, e.rotation);
            }
            else
                Copy3(s.targetParticle, pc);
            break;
        }
        case 4:
        {
            Copy3(s.animatedParticle, pc);
            float offset[3];
            ScaledParticleOffset(k, offset);
            FinishTargets(k, pc, offset, s.targetParticle, s.solvedRotation, true);
            break;
        }
        case 5:
            Copy3(s.animatedParticle, pc);
            Copy3(s.targetParticle, pc);
            Copy3(s.particle, pc);
            break;
        default:
            break;
        }
        if (mode >= 2 && mode <= 5 && IsSpine(k) && k.parent && !k.parent->parent)
            Copy3(s.particle, pc);
        if (s.inChainLink)
        {
            const CreatureJoint* upper = s.inChainLink->jointA;
            // The direction is turned only if the joint also has an outgoing chain link or the
            // upper joint of its incoming link has an incoming one itself.
            if (s.outChainLink || (upper && upper->solver.inChainLink))
                Rotate(s.chainDirection, d, s.chainDirection);
        }
        // Updated from its previous value, so d and r must hold only the change; using q or the
        // full scale would apply the earlier part twice.
        Rotate(s.restOffset, d, s.restOffset);
        if (r != 1)
        {
            s.restSegmentLength *= r;
            Scale3(s.restOffset, s.restOffset, r);
            if (s.curveValid)
                Scale3(s.curveOffset, s.curveOffset, r);
        }
    }
    // Has to wait for the loop, as it averages the finished targets of the root's children and
    // then shifts those children with the body.
    PlaceBody(instance, root, true);
    for (BodySolverLink& link : state.links)
    {
        // Weights return to their source values on each pass, while lengths are touched only when
        // the scale has changed, since they are multiplied in place.
        link.weightA = link.weightSourceA;
        link.weightB = link.weightSourceB;
        if (r == 1)
            continue;
        link.restLength *= r;
        if (link.flags & BodySolverLink::kChain)
        {
            link.straightRestDistance *= r;
            // The fit coefficients scale like lengths, and are touched only for chains with at
            // least kMinFitSegments segments.
            if (link.segmentCount >= kMinFitSegments)
                for (float* v : {link.upperTangentCoef, link.upperCurvatureCoef, link.lowerTangentCoef,
                                 link.lowerCurvatureCoef})
                    Scale3(v, v, r);
        }
    }
}

} // namespace ProceduralAnim::BodySolver
