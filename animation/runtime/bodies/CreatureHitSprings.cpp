// Hit reactions of a body: damped springs on a fixed sub-step that pull a pushed joint back to
// where the animation puts it, their offsets added to the joints' hit accumulators.
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace CreatureAnim;

namespace {

// Springs advance in steps of this length, so their motion depends little on the frame rate.
constexpr float kSubStep = 1.0f / 60.0f;
// Caps the time one call can simulate: 0.1 seconds is six sub-steps, and the rest of a longer
// frame is dropped.
constexpr float kCarryLimit = 0.1f;
// For a unit mass, critical damping at this stiffness would be 2 * sqrt(100) = 20. With a damping
// of 8 the joint swings past its target a few times before it settles.
constexpr float kStiffness = 100.0f;
constexpr float kDamping = 8.0f;
// After a hit, springB waits this long and is then pushed for kPushTime. Both are counted in
// simulated time, not in frame time.
constexpr float kPushDelay = 0.03f;
constexpr float kPushTime = 0.05f;

} // namespace

// Puts a spring at rest on its joint, in world space. The rig pose is unscaled and is multiplied
// by scale here; joint.position already contains it. A joint index out of range puts the spring at
// the body's origin.
void cCreatureInstance::InitSpring(HitSpring& spring, bool fromRigPose)
{
    float local[3] = {0, 0, 0};
    if (spring.joint >= 0 && size_t(spring.joint) < joints.size())
    {
        const CreatureJoint& joint = joints[size_t(spring.joint)];
        for (int k = 0; k < 3; ++k)
            local[k] = fromRigPose ? joint.block->position[k] * scale : joint.position[k];
    }
    spring.velocity[0] = spring.velocity[1] = spring.velocity[2] = 0;
    QuatRotate(spring.position, orientation, local);
    for (int k = 0; k < 3; ++k)
        spring.position[k] += position[k];
    std::memcpy(spring.previousPosition, spring.position, sizeof(spring.position));
}

// The first hit chooses the chain and sets up the springs. While springA is active, a further hit
// keeps that chain and joint and only adds its impulse and restarts the timers; with
// sameJointOnly, a hit on another joint is ignored.
void cCreatureInstance::ApplyHit(int32_t joint, const float impulse[3], int32_t chainOption, bool sameJointOnly,
                                 float duration)
{
    // Indexes outside the joint records (negative ones too) do nothing.
    if (joint < 0 || size_t(joint) >= joints.size() || !mRig)
        return;
    if (sameJointOnly && springA.active && joint != springA.joint)
        return;
    if (!springA.active)
    {
        LimbChainOptions options;
        options.single = chainOption == 1;
        RigChainRecord chain;
        HitSpring fresh;
        fresh.joint = joint;
        if (mRig->FindLimbChain(joint, options, chain))
        {
            mRig->ComputeChainTransform(chain);
            fresh.chainEnd = chain.chainEnd;
            fresh.chainLength = chain.length;
            std::memcpy(fresh.relativePosition, chain.relativePosition, sizeof(fresh.relativePosition));
            std::memcpy(fresh.relativeRotation, chain.relativeRotation, sizeof(fresh.relativeRotation));
        }
        hitChainJoint = joint;
        springA = fresh;
        springB = fresh;
        // On a chain, the delayed push goes to the parent of the joint that was hit, or to the
        // joint itself when it has no parent.
        if (fresh.chainEnd >= 0)
            springB.joint = mRig->blocks[size_t(joint)].parentIndex >= 0 ? mRig->blocks[size_t(joint)].parentIndex
                                                                          : joint;
        // The joints must be chosen before this, since the start positions are read from them.
        InitSpring(springA, false);
        InitSpring(springB, false);
        for (HitSpring& extra : extraSprings)
            InitSpring(extra, false);
    }
    pushMagnitude = std::sqrt(Vector3Dot(impulse, impulse));
    for (int k = 0; k < 3; ++k)
    {
        // The small term keeps a zero impulse from dividing by zero. An impulse of (0, 3, 4) has
        // magnitude 5 and direction (0, 0.6, 0.8).
        pushDirection[k] = impulse[k] / (pushMagnitude + 1e-8f);
        springA.velocity[k] += impulse[k];
    }
    hitTimeLeft = duration;
    pushTimeLeft = kPushTime;
    pushDelay = kPushDelay;
}

void cCreatureInstance::UpdateHitSprings(float dt, float total)
{
    lastSpringSteps = 0;
    lastSpringStep = 0;
    // A step that is not a finite time adds nothing to the carry.
    if (!springsEnabled || total == 0 || !mRig || !std::isfinite(dt))
        return;
    springCarry = std::min(springCarry + dt, kCarryLimit);
    if (dt <= 0)
        return;
    int32_t n = 0;
    float step = kSubStep;
    // A frame shorter than a sub-step is simulated at once as one short step, so at 120 frames per
    // second nothing is carried over.
    if (springCarry < kSubStep)
    {
        n = 1;
        step = springCarry;
        springCarry = 0;
    }
    else
    {
        // The remainder is what the steps leave, so a carry whose quotient rounds up to a
        // whole step count does not keep nearly a whole step as well.
        n = int32_t(std::floor(springCarry / kSubStep));
        // A carry of 0.04 gives two steps and leaves about 0.0067. The product can round to
        // slightly more than the carry, hence the lower limit of zero.
        springCarry = std::max(0.0f, springCarry - float(n) * kSubStep);
    }
    lastSpringSteps = n;
    lastSpringStep = step;
    if (hitTimeLeft <= 0)
    {
        hitTimeLeft = 0;
        springA.active = springB.active = 0;
        return;
    }
    // The timers run on simulated time, so time still in the carry is not taken off them yet.
    const float elapsed = float(n) * step;
    hitTimeLeft -= elapsed;
    const bool body = mRig->bodyFlag != 0;
    if (!body)
    {
        if (pushDelay > 0)
            pushDelay -= elapsed;
        else if (pushTimeLeft > 0)
        {
            pushTimeLeft -= elapsed;
            // The push is spread over time: an impulse of 5 adds about 0.083 to the speed in a
            // step of 1/60.
            for (int k = 0; k < 3; ++k)
                springB.velocity[k] += pushDirection[k] * pushMagnitude * elapsed;
        }
    }
    StepSpring(springA, n, step, total, 1.0f);
    if (!body)
        StepSpring(springB, n, step, total, 1.0f);
    // The time left was reduced above, so in the call where a hit runs out springA and springB
    // still step but the extra springs do not.
    if (!body && hitTimeLeft > 0)
        for (HitSpring& extra : extraSprings)
            StepSpring(extra, n, step, total, 1.0f);
}

// Walks from the joint towards the chain's end and refuses if a joint on the way already belongs
// to an additive spring or, for a spring that is not additive, to keyframes. Feet are refused to
// springs that are not additive.
bool cCreatureInstance::SpringMayAct(const HitSpring& spring, float weight) const
{
    if (spring.joint < 0 || size_t(spring.joint) >= joints.size())
        return false;
    const CreatureJoint& joint = joints[size_t(spring.joint)];
    if (!spring.additive && (joint.keyframeWeight >= weight || (joint.block->capabilities.flags & kCapFlagFoot)))
        return false;
    for (const CreatureJoint* at = &joint; at; at = at->parent)
    {
        if (at->springWeight > 0)
            return false;
        if (!spring.additive && at->keyframeWeight > 0)
            return false;
        // Tested after the weights, so the joint that ends the walk is checked as well. Without a
        // chain end only the spring's own joint is looked at.
        if (at->block->index == spring.chainEnd || spring.chainEnd < 0 ||
            (at->block->capabilities.flags & kCapFlagSpin))
            break;
    }
    return true;
}

void cCreatureInstance::StepSpring(HitSpring& spring, int32_t steps, float step, float weight, float intensity)
{
    if (!SpringMayAct(spring, weight))
    {
        // Once inactive, the spring is placed on its joint again the next time it may act.
        spring.active = 0;
        return;
    }
    CreatureJoint& joint = joints[size_t(spring.joint)];
    float anchor[3];
    float anchorRotation[4] = {0, 0, 0, 1};
    // The anchor is the average of what has already been accumulated: a sum of 1.2 at weight 0.4
    // stands for 3. Without such a sum it comes from the rig pose or, on a chain, from the end
    // joint's current transform, so that the spring follows the animation there.
    if (joint.sums.hitPositionWeight > 0)
    {
        for (int k = 0; k < 3; ++k)
            anchor[k] = joint.sums.hitPositionSum[k] / joint.sums.hitPositionWeight;
        if (joint.sums.hitRotationWeight > 0)
            QuatNormalized(anchorRotation, joint.sums.hitRotationSum, nullptr);
    }
    else if (spring.chainEnd < 0 || size_t(spring.chainEnd) >= joints.size())
    {
        for (int k = 0; k < 3; ++k)
            anchor[k] = joint.block->position[k] * scale;
        std::memcpy(anchorRotation, joint.block->orientation, sizeof(anchorRotation));
    }
    else
    {
        const CreatureJoint& end = joints[size_t(spring.chainEnd)];
        const float relative[3] = {spring.relativePosition[0] * scale, spring.relativePosition[1] * scale,
                                   spring.relativePosition[2] * scale};
        QuatRotate(anchor, end.rotation, relative);
        for (int k = 0; k < 3; ++k)
            anchor[k] += end.position[k];
        QuatMultiply(anchorRotation, end.rotation, spring.relativeRotation);
    }
    float target[3];
    // The spring is simulated in world space, so when the body moves the target moves with it and
    // the joint trails behind.
    QuatRotate(target, orientation, anchor);
    for (int k = 0; k < 3; ++k)
        target[k] += position[k];
    if (!spring.active)
    {
        InitSpring(spring, false);
        spring.active = 1;
    }
    // The furthest the joint may stray: a chain of length 2 at scale 1.5 allows 1.2, and a spring
    // without a chain one unit.
    const float radius = spring.chainEnd < 0 ? 1.0f : 0.4f * spring.chainLength * scale;
    for (int32_t i = 0; i < steps; ++i)
    {
        float next[3];
        for (int k = 0; k < 3; ++k)
        {
            // The velocity is updated first and the position uses the new value, which keeps the
            // integration stable at this step. From rest, 0.1 away from the target, one sub-step
            // gives a speed of about 0.17 and a move of about 0.003.
            spring.velocity[k] +=
                ((target[k] - spring.position[k]) * kStiffness - spring.velocity[k] * kDamping) * step;
            next[k] = spring.position[k] + spring.velocity[k] * step;
        }
        float d[3] = {next[0] - target[0], next[1] - target[1], next[2] - target[2]};
        const float distance = std::sqrt(Vector3Dot(d, d));
        if (distance > radius && distance > 0)
        {
            for (int k = 0; k < 3; ++k)
            {
                d[k] /= distance;
                next[k] = target[k] + d[k] * radius;
            }
            // Only the outward part of the velocity is removed at the limit, so the joint can
            // still slide along the sphere or fall back.
            const float outward = Vector3Dot(spring.velocity, d);
            if (Vector3Dot(spring.velocity, spring.velocity) > 1e-4f && outward > 0)
                for (int k = 0; k < 3; ++k)
                    spring.velocity[k] -= d[k] * outward;
        }
        std::memcpy(spring.position, next, sizeof(next));
        std::memcpy(spring.previousPosition, next, sizeof(next));
    }
    float worldOffset[3];
    for (int k = 0; k < 3; ++k)
        worldOffset[k] = spring.position[k] - position[k];
    float offset[3];
    // The accumulators hold body space, so the body's position and rotation are taken out again.
    QuatRotateInverse(offset, orientation, worldOffset);
    const int32_t index = spring.joint;
    // An additive spring replaces the sums and takes the joint away from keyframes; the others add
    // to what is there.
    if (spring.additive)
    {
        const float w = weight * intensity;
        joint.springWeight = w;
        joint.keyframeWeight = 0;
        if (w > 0)
        {
            for (int k = 0; k < 3; ++k)
                joint.sums.hitPositionSum[k] = w * offset[k];
            for (int k = 0; k < 4; ++k)
                joint.sums.hitRotationSum[k] = w * anchorRotation[k];
            joint.sums.hitPositionWeight = joint.sums.hitRotationWeight = w;
            touchBits.Set(2 * index);
        }
        return;
    }
    // SpringMayAct lets such a spring through only when the joint has no keyframe or spring
    // weight, so this comes to weight times intensity.
    const float w = (weight - joint.keyframeWeight) * intensity + joint.springWeight;
    if (w <= 0)
        return;
    // A sum that has reached the full weight takes no more, so a second spring on the same joint
    // does not pile onto the first.
    if (joint.sums.hitPositionWeight < weight)
    {
        for (int k = 0; k < 3; ++k)
            joint.sums.hitPositionSum[k] += w * offset[k];
        joint.sums.hitPositionWeight += w;
    }
    if (joint.sums.hitRotationWeight < weight)
    {
        for (int k = 0; k < 4; ++k)
            joint.sums.hitRotationSum[k] += w * anchorRotation[k];
        joint.sums.hitRotationWeight += w;
    }
    touchBits.Set(2 * index);
}
