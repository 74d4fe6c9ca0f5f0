// Jiggle of soft parts: fixed-step rotational springs on the joints the body solver leaves to
// them.

#include "animation/procedural/solver/Jiggle.h"
#include "animation/procedural/solver/BodySolver.h"
#include "animation/procedural/solver/SolverMaths.h"
#include "animation/runtime/clips/AnimFormat.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <algorithm>
#include <cmath>

namespace ProceduralAnim {

using namespace SolverMaths;

namespace {

// Runs damped rotational springs around the parent-relative rest pose of joints and rewrites their
// solved poses from the result. UpdateJiggle cuts the frame time into steps; a step integrates the
// families, each rooted at a jiggling joint whose parent does not jiggle, and then saves all
// solved poses. The next step measures the parent's motion against those saved poses, so
// integrating and saving must alternate. Within a family a parent has to come before its children,
// because a joint's new pose is built on its parent's. A family new to jiggling is first started
// from its current pose or reset to rest.
constexpr float kStiffness = 120.0f;
constexpr float kStiffening = 1.6f;
constexpr float kDamping = 11.5f;
// Must stay the square of kMaxAngularSpeed: the test uses the square, the rescaling the plain
// value. At 30 rad/s a 1/60 s step turns a part by about 0.5 rad at most.
constexpr float kMaxAngularSpeedSq = 900.0f;
constexpr float kMaxAngularSpeed = 30.0f;
constexpr float kSwingGain = 3.0f;
constexpr float kDisplacementGain = 0.11f;
constexpr float kAccelerationGain = 1.1f;
constexpr float kVelocityGain = 0.4f;
constexpr float kSmall = 1e-6f;

// Treats a family as one unbroken run of indices starting at the joint itself, so a subtree has to
// be stored contiguously. A joint without children gives [i, i + 1).
void Range(cCreatureInstance& instance, CreatureJoint& joint, int32_t& first, int32_t& end)
{
    first = BodySolver::JointIndex(instance, joint);
    end = first + 1;
    if (joint.firstChild)
    {
        const int32_t child = BodySolver::JointIndex(instance, *joint.firstChild);
        end = std::max(end, child + BodySolver::SubtreeSize(joint));
    }
    end = std::min(end, int32_t(instance.joints.size()));
}

void SavePose(CreatureJoint& j)
{
    Copy3(j.jiggle.previousPosition, j.solver.solvedPosition);
    Copy4(j.jiggle.previousRotation, j.solver.solvedRotation);
}

// P's solved rotation x the joint's rest rotation relative to P.
void RestFrame(const CreatureJoint& j, float out[4])
{
    float relative[4];
    BodySolver::ParentRelativeRotation(j, relative);
    Mul(out, j.parent->solver.solvedRotation, relative);
}

} // namespace

JigglePlan PlanJiggleSteps(float remainder, float dt)
{
    JigglePlan plan;
    plan.remainder = remainder;
    // A frame that goes back (or nowhere) in time integrates nothing.
    if (!(dt > 0))
        return plan;
    float total = remainder + dt;
    const bool clamped = total > kJiggleMaxTime;
    if (clamped)
        total = kJiggleMaxTime;
    // Example: remainder 0 and dt 0.04 give 2 full steps and keep about 0.0067. If dt is then
    // 0.005, the total of about 0.0117 is below 1/60, so it runs as one short step and nothing is
    // kept.
    if (total < kJiggleStep)
    {
        plan.count = 1;
        plan.stepLength = total;
        plan.remainder = 0;
        return plan;
    }
    // The slightly shortened divisor lets a total that rounding left just under a whole number of
    // steps still count them all: 0.1 gives 6. The count can then overshoot the total by a hair,
    // hence the floor of 0 on the remainder.
    plan.count = int32_t(std::floor(total / (kJiggleStep - 1e-6f)));
    plan.stepLength = kJiggleStep;
    plan.remainder = clamped ? 0.0f : std::max(total - float(plan.count) * kJiggleStep, 0.0f);
    return plan;
}

int32_t UpdateJiggle(cCreatureInstance* instance, float dt)
{
    if (!instance || !instance->solverState.jiggleActive || instance->joints.empty())
        return 0;
    const JigglePlan plan = PlanJiggleSteps(instance->solverState.jiggleRemainder, dt);
    instance->solverState.jiggleRemainder = plan.remainder;
    for (int32_t k = 0; k < plan.count; ++k)
    {
        StepJiggle(*instance, plan.stepLength);
        SaveJigglePose(*instance);
    }
    return plan.count;
}

// Acts on family roots alone; deeper joints are reached through the root's index range, so
// integrating them here too would step them twice.
void StepJiggle(cCreatureInstance& instance, float h)
{
    for (CreatureJoint& j : instance.joints)
    {
        if (j.solver.jiggleFrames <= 0 || !j.parent || j.parent->solver.jiggleFrames != 0)
            continue;
        if (j.solver.jiggleFrames == 1)
        {
            // The parent's saved pose may date from before jiggling began. Without this the first
            // step would take the whole gap for a sudden swing and displacement.
            SavePose(*j.parent);
            if (instance.solverState.solveCount > 1)
                StartJiggleFamily(instance, j);
            else
                ResetJiggleFamily(instance, j);
            j.solver.jiggleFrames = 2;
        }
        IntegrateJiggleFamily(instance, j, h);
    }
}

// Covers joints outside the families too, since their saved poses are the reference for the
// families' parents. Torque accumulates during a step and has to be cleared before the next.
void SaveJigglePose(cCreatureInstance& instance)
{
    for (CreatureJoint& j : instance.joints)
    {
        Zero3(j.jiggle.torque);
        SavePose(j);
    }
}

void IntegrateJiggleFamily(cCreatureInstance& instance, CreatureJoint& joint, float h)
{
    int32_t first, end;
    Range(instance, joint, first, end);
    for (int32_t i = first; i < end; ++i)
        if (instance.joints[size_t(i)].parent)
            IntegrateJiggleJoint(instance, instance.joints[size_t(i)], h);
}

void ApplyDeflectionLimit(float q[4], float w[3])
{
    if (!(std::fabs(q[3]) - kJiggleMaxDeflectionCos < kSmall))
        return;
    float v[3] = {q[0], q[1], q[2]};
    const float length = Len3(v);
    // The scalar part is the cosine of half the angle, so the vector part is rescaled to the
    // matching sine, about 0.3827, which keeps the quaternion at unit length.
    const float sine = std::sqrt(1 - kJiggleMaxDeflectionCos * kJiggleMaxDeflectionCos);
    if (length > 0)
        Scale3(v, v, sine / length);
    q[0] = v[0];
    q[1] = v[1];
    q[2] = v[2];
    q[3] = kJiggleMaxDeflectionCos;
    const float s = Dot3(w, v);
    const float vv = LenSq3(v);
    if (s > 0 && vv > kSmall)
    {
        const float wl = Len3(w);
        // Scales the whole velocity by 1 minus the cosine of its angle to v: motion straight along
        // v stops, at 60 degrees it halves. Inward motion does not reach this line.
        Scale3(w, w, 1 - s / (std::sqrt(vv) * wl));
    }
}

void IntegrateJiggleJoint(cCreatureInstance& instance, CreatureJoint& j, float h)
{
    JointJiggleFields& jg = j.jiggle;
    const RigBlock& block = *j.block;
    CreatureJoint* p = j.parent;
    if (block.jigglable && p)
    {
        const float* o = j.solver.solvedRotation;
        float* t = jg.torque;
        const float down[3] = {0, -1, 0};
        float a[3], b[3], c[3], local[3];
        // The parent's swing since the last step.
        Rotate(a, p->jiggle.previousRotation, down);
        Rotate(a, instance.frameRotation, a);
        Rotate(b, p->solver.solvedRotation, down);
        // b x a is the axis that turns the parent's new down direction back to its old one, with
        // the sine of the angle as its length, so the part lags behind the swing.
        Cross3(c, b, a);
        Scale3(c, c, kSwingGain / (h + 1e-8f));
        RotateInverse(local, o, c);
        Add3(t, t, local);
        // Inertia of the parent's motion and the body's.
        float f[3], moved[3];
        Sub3(moved, p->solver.solvedPosition, p->jiggle.previousPosition);
        Scale3(f, moved, kDisplacementGain / (h * h + 1e-8f));
        Mad3(f, f, instance.localAcceleration, kAccelerationGain);
        Mad3(f, f, instance.localVelocity, kVelocityGain);
        const float massScale = block.mass * instance.scale;
        // A body of scale 0 (or a massless part) takes no inertia instead of dividing by 0.
        if (LenSq3(f) > kSmall && massScale >= kSmall)
        {
            float r[3];
            Rotate(r, o, block.boneVector);
            Cross3(c, r, f);
            Scale3(c, c, block.extentTerm / massScale);
            RotateInverse(local, o, c);
            Add3(t, t, local);
        }
        // The spring back to rest and the damping.
        float axis[3], angle = 0;
        CreatureAnim::QuatToAxisAngle(axis, angle, jg.rotation, nullptr);
        // The restoring torque grows faster than the angle: 0.1 rad gives 1.16 * 0.1 * 120 = 13.9,
        // while 0.5 rad gives 1.8 * 0.5 * 120 = 108.
        if (angle > kSmall)
            Mad3(t, t, axis, -(kStiffening * angle + 1) * angle * kStiffness);
        Mad3(t, t, jg.angularVelocity, -kDamping);

        float* w = jg.angularVelocity;
        // Velocity is advanced first and the rotation below uses the new value (semi-implicit
        // Euler), which is steadier for a stiff spring than using the old one.
        Mad3(w, w, t, h);
        if (LenSq3(w) > kMaxAngularSpeedSq)
            Scale3(w, w, kMaxAngularSpeed / Len3(w));
        const float spin[4] = {w[0], w[1], w[2], 0};
        float dq[4];
        Mul(dq, spin, jg.rotation);
        // First-order step of dq/dt = 0.5 * w * q. It leaves unit length, so the result is
        // normalised before the limit reads its scalar part as a cosine.
        for (int i = 0; i < 4; ++i)
            jg.rotation[i] += dq[i] * (h * 0.5f);
        Normalize4(jg.rotation, jg.rotation);
        ApplyDeflectionLimit(jg.rotation, w);
        if (1 - std::fabs(jg.rotation[3]) < kSmall && LenSq3(w) < kSmall)
        {
            Identity(jg.rotation);
            Zero3(w);
        }
    }
    else
    {
        // Adding the identity and normalising halves the remaining angle: 40 degrees becomes 20,
        // then 10. Matching the sign takes the shorter way and keeps the sum from reaching zero.
        jg.rotation[3] += jg.rotation[3] >= 0 ? 1.0f : -1.0f;
        Normalize4(jg.rotation, jg.rotation);
        Zero3(jg.angularVelocity);
    }
    UpdateJigglePose(instance, j);
}

// The particle is the pivot, fixed on the parent; the joint's position is found backwards from it
// with the new rotation, so the rotation must be set first.
void UpdateJigglePose(cCreatureInstance& instance, CreatureJoint& j)
{
    if (!j.parent)
        return;
    JointSolverFields& s = j.solver;
    const JointSolverFields& ps = j.parent->solver;
    const float scale = instance.scale;
    float frame[4];
    RestFrame(j, frame);
    Mul(s.solvedRotation, frame, j.jiggle.rotation);
    float side[3], offset[3], turned[3];
    Scale3(side, BodySolver::ParentSideOffset(j), scale);
    Rotate(side, ps.solvedRotation, side);
    Add3(s.particle, ps.solvedPosition, side);
    BodySolver::ParticleOffset(j, offset);
    Scale3(offset, offset, scale);
    Rotate(turned, s.solvedRotation, offset);
    Sub3(s.solvedPosition, s.particle, turned);
    s.poseValid = 1;
}

void StartJiggleFamily(cCreatureInstance& instance, CreatureJoint& joint)
{
    int32_t first, end;
    Range(instance, joint, first, end);
    const float scale = instance.scale;
    for (int32_t i = first; i < end; ++i)
    {
        CreatureJoint& j = instance.joints[size_t(i)];
        if (!j.parent)
            continue;
        JointJiggleFields& jg = j.jiggle;
        Identity(jg.rotation);
        if (j.block->jigglable)
        {
            const JointSolverFields& ps = j.parent->solver;
            float a[3], particle[3], side[3], v[3], frame[4];
            Scale3(a, j.block->boneVector, scale);
            Scale3(side, BodySolver::ParentSideOffset(j), scale);
            Rotate(side, ps.solvedRotation, side);
            Add3(particle, ps.solvedPosition, side);
            Rotate(v, j.solver.solvedRotation, a);
            Add3(v, v, particle);
            // The current bone vector plus the pivot's shift from its solved particle to its place
            // on the parent. Turning the rest bone onto it starts the spring near the present
            // pose. UpdateJigglePose overwrites these inputs, so they are read before it.
            Sub3(v, v, j.solver.particle);
            RestFrame(j, frame);
            RotateInverse(v, frame, v);
            FromTo(jg.rotation, a, v);
            float none[3] = {0, 0, 0};
            ApplyDeflectionLimit(jg.rotation, none);
        }
        Zero3(jg.angularVelocity);
        Zero3(jg.torque);
        UpdateJigglePose(instance, j);
        SavePose(j);
    }
}

void ResetJiggleFamily(cCreatureInstance& instance, CreatureJoint& joint)
{
    int32_t first, end;
    Range(instance, joint, first, end);
    for (int32_t i = first; i < end; ++i)
    {
        CreatureJoint& j = instance.joints[size_t(i)];
        if (!j.parent)
            continue;
        Identity(j.jiggle.rotation);
        Zero3(j.jiggle.angularVelocity);
        Zero3(j.jiggle.torque);
        UpdateJigglePose(instance, j);
        SavePose(j);
    }
}

float ComputeJiggleResponse(const RigBlock& block)
{
    const float area = 4 * block.halfExtents[0] * block.halfExtents[2] / 0.16f;
    // Smaller parts respond more: half extents of 0.2 give area 1 and response 1, while 0.1 gives
    // area 0.25 and response 2. The tripling comes after the clamp, so 9 is reachable.
    float r = area > 0 ? 1.0f / std::sqrt(area) : 3.0f;
    r = std::clamp(r, 1.0f / 3.0f, 3.0f);
    if (block.extraJiggly)
        r *= 3.0f;
    return r;
}

bool IsAutoJigglable(const RigBlock& block)
{
    for (const uint32_t code : {AnimFourCC("mout"), AnimFourCC("crge"), AnimFourCC("wing"), AnimFourCC("wpcl"),
                                AnimFourCC("mtcl")})
        if (block.capabilities.Has(code))
            return false;
    return true;
}

void PrepareSkeletonJiggle(cCreatureRig& rig, bool authoredJiggle)
{
    for (RigBlock& block : rig.blocks)
    {
        block.extentTerm = ComputeJiggleResponse(block);
        if (!authoredJiggle)
            block.jigglable = IsAutoJigglable(block) ? 1 : 0;
        // Comes last so that it overrides authored and automatic flags alike.
        if (block.mass < 0.001f)
            block.jigglable = 0;
    }
}

} // namespace ProceduralAnim
