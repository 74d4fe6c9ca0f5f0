/*
 * Adds the sampled channels of one player, weighted, to running sums: joint channels to the
 * joints' accumulators, whole-body channels to the body's channels, its scale sum and the player's
 * own motion record. Both passes walk the binding's records, keep those of the player's pass, let
 * ComputeChannelTarget turn the sample into a target, and add target times weight next to the
 * weight. The sums are left undivided, so several players can add to them before a reader divides.
 * The samples come from the player's last advance, which therefore has to run first.
 */
#include "animation/runtime/bodies/ChannelApplication.h"

#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/rigs/BlockSelection.h"
#include "animation/runtime/bodies/ChannelPipeline.h"
#include "animation/runtime/bodies/ChannelTargets.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/bodies/CreatureModelInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace CreatureAnim;

namespace {

// One value for all bodies, compared with a body's bindingValue when the root joint's keyframe
// weight is added up.
float gBindingThreshold = 0.0f;

// Keeps the body bit and the two low bits of a selector, which are then compared as a whole: flags
// of 0x100005 reduce to 0x100001, the second body scope, while 0x100004 reduces to the first.
constexpr uint32_t kBodyScopeMask = 0x100003u;
constexpr uint32_t kScopeBody = 0x100000u;
constexpr uint32_t kScopeBodySecond = 0x100001u;

// The parts of a target that one record drives. Null means the record leaves that part alone; the
// pointers lead into the animation's component array and own nothing.
struct RecordComponents
{
    const AnimComponent* pos = nullptr;
    const AnimComponent* rot = nullptr;
};

// The bit number is the component's place in the channel's array, so both pointers must belong to
// the same array. The third component has index 2 and needs bit 0x4; from index 24 on nothing is
// in the mask.
bool InMask(const AnimComponent* components, const AnimComponent* component, uint32_t mask)
{
    const ptrdiff_t index = component - components;
    return index >= 0 && index < 24 && (mask >> index & 1u);
}

// The channel's first POS and ROT components, when bound to data and written by the record.
RecordComponents FindRecordComponents(const cAnimation& animation, const AnimChannel& channel, uint32_t mask)
{
    RecordComponents out;
    const AnimComponent* components = animation.Components(channel);
    const AnimComponent* pos = FindComponent(components, channel.componentCount, kComponentPos, kComponentIdAny);
    const AnimComponent* rot = FindComponent(components, channel.componentCount, kComponentRot, kComponentIdAny);
    // Only the first component of a type is tested. If it is inactive or outside the mask, the
    // record has no such part, even when a later component of the same type would pass.
    if (pos && (pos->flags & kComponentActive) && InMask(components, pos, mask))
        out.pos = pos;
    if (rot && (rot->flags & kComponentActive) && InMask(components, rot, mask))
        out.rot = rot;
    return out;
}

// What the channel's target is worked out from: the record's mirroring, the sampled values of
// the components found and their flags.
ChannelTargetInput TargetInput(const BindingRecord& record, const AnimChannelState& state,
                               const RecordComponents& found)
{
    const AnimChannel& channel = *state.channel;
    ChannelTargetInput input;
    input.channel = &channel;
    input.mode = channel.secondaryMode;
    input.mirrored = (record.recordFlags & kBindingMirror) != 0;
    if (found.pos)
    {
        input.posFlags = found.pos->flags;
        input.samplePosition = state.sample.pos.value;
    }
    if (found.rot)
    {
        input.rotFlags = found.rot->flags;
        input.sampleRotation = state.sample.rot.quat;
    }
    return input;
}

// A quaternion and its negative are the same turn, and a plain sum of the two would cancel out,
// hence the aligned add. The sum is not of unit length and has to be normalised before it serves
// as a rotation.
void AddWeightedRotation(float sum[4], float& weight, const float q[4], float w)
{
    const float scaled[4] = {q[0] * w, q[1] * w, q[2] * w, q[3] * w};
    QuatAddAligned(sum, sum, scaled);
    weight += w;
}

// True for a block hanging directly from a limb that is not also a spin block. Such blocks send
// their targets to the pose sums by default; a block without a parent does not.
bool LimbParent(const RigBlock& block)
{
    const RigBlock* parent = block.parentBlock;
    return parent && (parent->capabilities.flags & kCapFlagLimb) && !(parent->capabilities.flags & kCapFlagSpin);
}

// Slots 3 to 8 map to params 0 to 5, so slot 5 reads params[2]. Any other slot gives null, and the
// callers pass over the component.
const AnimParamValue* ParamValue(const AnimSample& sample, const AnimComponent& component)
{
    const int32_t index = component.slot - 3;
    return index >= 0 && index < 6 ? &sample.params[index] : nullptr;
}

// How far a whole-body channel's target moves over one cycle of its animation: its target at
// the last frame less its target at the first.
void CycleTravel(const cAnimation& animation, const BindingRecord& record, const AnimChannelState& state,
                 const RecordComponents& found, const cCreatureInstance& instance, float out[3])
{
    const AnimChannel& channel = *state.channel;
    const float last = float(animation.Header().frameCount) - 1.0f;
    const float zero[3] = {0, 0, 0};
    const float identity[4] = {0, 0, 0, 1};
    float ends[2][3];
    for (int end = 0; end < 2; ++end)
    {
        // An animation of 0 frames would give -1 here, so the last frame is held at 0 or above.
        // With one frame both ends are the same and the travel is zero.
        const float frame = end ? std::max(last, 0.0f) : 0.0f;
        // Sampling goes into a copy, because the caller still needs the live state's sample for
        // the frame being applied.
        AnimChannelState at = state;
        // Called for the key index alone, with no place given for events. A negative index means
        // there is nothing to sample, and the travel is then zero.
        const int32_t j = CollectChannelEvents(animation, frame, channel, 0, 0, nullptr, nullptr);
        if (j < 0)
        {
            out[0] = out[1] = out[2] = 0;
            return;
        }
        int32_t exact = -1;
        SampleChannel(animation, frame, uint32_t(j), channel, at.sample, exact);
        const ChannelTargetInput input = TargetInput(record, at, found);
        float q[4];
        // The same joint, origin and identity reference as in ApplyAnimationToBody, so the
        // difference can be added straight to the targets worked out there.
        ComputeChannelTarget(input, instance, 0, zero, identity, ends[end], q);
    }
    for (int k = 0; k < 3; ++k)
        out[k] = ends[1][k] - ends[0][k];
}

} // namespace

// Pass 3 gives 0x8. A pass outside 0 to 63, such as the -1 left by a reset, gives 0, on which both
// apply functions return without adding anything; it also keeps the shift within the width of the
// type.
uint64_t BindingPassBit(int32_t passIndex)
{
    return passIndex >= 0 && passIndex < 64 ? uint64_t(1) << passIndex : 0;
}

// Sum 0 lies in motionA[0] to [8] and the other in [9] to [17], each as position, weight,
// rotation, weight. The pointers reach into the player, so writing through them changes its record
// and they last no longer than it does.
AnimMotionSum AnimInstanceMotionSum(cAnimInstance& animInstance, int32_t which)
{
    float* base = animInstance.motionA + (which == 0 ? 0 : 9);
    return {base, base + 3, base + 4, base + 8};
}

// Adds the player's joint records of the current pass to the joints' sums and returns how many
// records added something. Whole-body records are left to ApplyAnimationToBody. A blend of 0 means
// plain weighted averaging; any other value layers the target's offset from rest on what the sums
// already hold.
int32_t ApplyAnimationToJoints(cCreatureInstance& instance, cAnimInstance& animInstance, float w,
                               float additiveScale, float blend)
{
    // Written as a negation so that a NaN weight is turned away along with zero and negative ones.
    if (!(w > 0))
        return 0;
    const cAnimation* animation = animInstance.animation;
    const cAnimBinding* binding = animInstance.binding;
    const cCreatureRig* rig = instance.GetRig();
    const uint64_t passBit = BindingPassBit(animInstance.passIndex);
    if (!animation || !binding || !rig || instance.joints.empty() || !animInstance.channelStates || passBit == 0)
        return 0;
    const float s = instance.scale;
    const CreatureJoint& root = instance.joints[0];
    // Joint positions are stored unscaled, while targets and sums are in scaled units, so the
    // root's position is multiplied up before it serves as reference.
    const float referencePosition[3] = {root.position[0] * s, root.position[1] * s, root.position[2] * s};
    float referenceRotation[4];
    std::memcpy(referenceRotation, root.rotation, sizeof referenceRotation);
    const uint32_t stateCount = animInstance.ChannelCount();
    int32_t applied = 0;

    for (const BindingRecord& record : binding->records)
    {
        if ((record.recordFlags & (kBindingWholeBody | kBindingEventsOnly)) || !(record.passMask & passBit))
            continue;
        const int32_t J = record.block;
        // The cast turns a negative block index into a huge one, so this one comparison rejects
        // both ends of the range.
        if (size_t(J) >= instance.joints.size() || record.channel >= stateCount)
            continue;
        AnimChannelState& state = animInstance.channelStates[record.channel];
        if (!state.channel)
            continue;
        CreatureJoint& R = instance.joints[size_t(J)];
        if (!R.block)
            continue;
        const RigBlock& block = *R.block;
        const bool additive = (state.flags & kChannelStateAdditive) != 0;

        // On an active foot or psft block, additiveScale weakens the channels that are not
        // additive: w = 0.5 with a scale of 0.4 gives 0.2, while an additive channel keeps 0.5.
        // The parameters further down use w itself.
        float e = w;
        if (block.capabilities.activeFlags & (kCapFlagFoot | kCapFlagPsft))
            e = additive ? w : w * additiveScale;
        // Each additive record on the root takes its share, whether or not it has a position or
        // rotation: starting from 1, two records at w = 0.25 leave 0.5.
        if (J == 0 && additive)
            instance.remainingRootWeight -= w;

        const AnimChannel& channel = *state.channel;
        const RecordComponents found = FindRecordComponents(*animation, channel, record.componentMask);
        bool added = false;
        if ((found.pos || found.rot) && e > 0)
        {
            const ChannelTargetInput input = TargetInput(record, state, found);
            float target[3], targetRotation[4];
            ComputeChannelTarget(input, instance, J, referencePosition, referenceRotation, target, targetRotation);
            const float rest[3] = {block.position[0] * s, block.position[1] * s, block.position[2] * s};
            JointAccumulators& sums = R.sums;

            if (found.pos)
            {
                float clamped[3];
                bool wasClamped = false;
                instance.ClampToReach(J, target, clamped, wasClamped);
                // Flag 0x400 sends the position to the pose sum whatever the block is. Without it,
                // a block on a limb goes there too unless 0x800 is set, and the rest goes to the
                // hit sum.
                const bool intoPose = (found.pos->flags & 0x400u) || (LimbParent(block) && !(found.pos->flags & 0x800u));
                float* sum = intoPose ? sums.positionSum : sums.hitPositionSum;
                float& weight = intoPose ? sums.positionWeight : sums.hitPositionWeight;
                // Layering starts from the average so far, or from rest when nothing has weight
                // yet, and adds a part of the target's offset from rest. On one axis, with an
                // average of 2, rest 1, target 1.5 and blend 0.5, the value added is 2 + 0.5 * 0.5
                // = 2.25.
                if (blend != 0)
                {
                    float current[3];
                    for (int k = 0; k < 3; ++k)
                        current[k] = weight > 1e-6f ? sum[k] / weight : rest[k];
                    for (int k = 0; k < 3; ++k)
                        clamped[k] = current[k] + blend * (clamped[k] - rest[k]);
                }
                const float pw = state.sample.pos.weight * e;
                for (int k = 0; k < 3; ++k)
                    sum[k] += clamped[k] * pw;
                weight += pw;
                // Two bits per joint: joint 3 uses bit 7 for the pose sums and bit 6 for the hit
                // sums, the layout JointPoseFlag reads. The bit is set even if the sampled weight
                // is 0.
                instance.touchBits.Set(2 * J + (intoPose ? 1 : 0));
                added = true;
                // A channel aiming at a point outside the rig marks where it looks on the body
                // it looks at.
                if ((state.flags & kChannelStateLookContact) &&
                    (channel.secondaryTarget.selectorFlags & 0x100003u) == 2)
                {
                    // The point is taken after clamping and blending, and goes from the body's
                    // frame to the world by turning first and then adding the body's position.
                    float world[3];
                    QuatRotate(world, instance.orientation, clamped);
                    for (int k = 0; k < 3; ++k)
                        world[k] += instance.position[k];
                    cCreatureModelInstance::AddLookContact(instance, world);
                }
            }
            if (found.rot)
            {
                const uint32_t rf = found.rot->flags;
                // As for positions, 0x80 forces the pose sum and 0x100 takes a block on a limb out
                // of it. A mout block directly under block 0 goes to the pose sum even with 0x100
                // set.
                const bool intoPose = (rf & 0x80u) || (LimbParent(block) && !(rf & 0x100u)) ||
                                      (block.parentBlock && block.parentBlock->index == 0 &&
                                       (block.capabilities.flags & kCapFlagMout));
                float* sum = intoPose ? sums.rotationSum : sums.hitRotationSum;
                float& weight = intoPose ? sums.rotationWeight : sums.hitRotationWeight;
                float q[4];
                std::memcpy(q, targetRotation, sizeof q);
                if (blend != 0)
                {
                    float current[4];
                    if (weight > 1e-6f)
                        QuatNormalized(current, sum, nullptr);
                    else
                        std::memcpy(current, block.orientation, sizeof current);
                    // The target's turn away from rest is put on top of the current rotation, and
                    // blend goes part of the way there. With rest at 0 degrees, current at 10 and
                    // target at 30 about one axis, the goal is 40, and blend 0.5 gives 25.
                    float offset[4], goal[4];
                    QuatRelative(offset, block.orientation, targetRotation); // rest^-1 x target
                    QuatMultiply(goal, current, offset);
                    QuatSlerp(q, current, goal, blend);
                }
                AddWeightedRotation(sum, weight, q, state.sample.rot.weight * e);
                instance.touchBits.Set(2 * J + (intoPose ? 1 : 0));
                added = true;
            }
            // Only the root can be left out, and only when the body has a binding value at or
            // above the threshold: with a threshold of 0, a value of 0.2 leaves it out and -0.1
            // does not. The weight added is e, without the sampled weight.
            if (GetBindingThreshold() > instance.bindingValue || !instance.hasBindingValue || J != 0)
                R.keyframeWeight += e;
        }

        // Parameter components go to the joint's contact list.
        const AnimComponent* components = animation->Components(channel);
        // Runs even when e is 0, since parameters are weighted by w. The limit of 24 is the one
        // InMask keeps.
        for (uint32_t c = 0; c < channel.componentCount && c < 24; ++c)
        {
            const AnimComponent& component = components[c];
            if (component.Type() != kComponentParam || !(record.componentMask >> c & 1u))
                continue;
            const AnimParamValue* value = ParamValue(state.sample, component);
            if (!value)
                continue;
            float amount = value->value[1] * w;
            if (blend != 0)
                amount *= blend;
            // These values are fractions of a full turn and are summed as cosine and sine, so they
            // combine across the wrap: 0.95 and 0.05 at equal weight point to 0, where a plain
            // average would give 0.5.
            if (component.flags & 0x40u)
            {
                const float angle = value->value[0] * 6.2831855f;
                R.sums.contacts.Add5(component.id, (component.flags & 0x80u) ? 3 : 2, amount * std::cos(angle),
                                     amount * std::sin(angle), amount);
            }
            else
                R.sums.contacts.Add4(component.id, (component.flags & 0x80u) ? 1 : 0, value->value[0] * amount, amount);
            added = true;
        }
        applied += added ? 1 : 0;
    }

    // Channels that hit the other body.
    if (instance.hitMode == 2 && instance.hitTarget && instance.hitTarget->GetRig())
    {
        // Goes over channels rather than records, so a channel bound by several records hits once
        // per call. The hits do not depend on the size of w and are not part of the returned
        // count.
        for (uint32_t c = 0; c < stateCount; ++c)
        {
            const AnimChannelState& state = animInstance.channelStates[c];
            if (!state.channel || !(state.channel->flags & kChannelEnabled) || !(state.flags & kChannelStateHit) ||
                (state.flags & kChannelStateSkipHit))
                continue;
            bool inPass = false;
            for (const BindingRecord& record : binding->records)
                inPass |= record.channel == c && (record.passMask & passBit);
            if (!inPass)
                continue;
            int32_t chosen = -1;
            // Room for one block only; when the selector finds none on the other body's rig, the
            // channel makes no hit.
            if (SelectBlocks(&chosen, 1, *instance.hitTarget->GetRig(), instance.hitSelector, false, false) == 1)
            {
                const float noImpulse[3] = {0, 0, 0};
                instance.hitTarget->ApplyHit(chosen, noImpulse, 0, false, instance.hitDuration);
            }
        }
    }
    return applied;
}

// Adds the player's whole-body records: toAnimInstance feeds the player's own motion record,
// toInstance the body's channels, and skipDelta leaves out the movement since the previous target.
// The previous targets change only with toInstance, so filling the player's record alone does not
// disturb a later delta. Returns how many records added something.
int32_t ApplyAnimationToBody(cCreatureInstance& instance, cAnimInstance& animInstance, float w, bool toInstance,
                             bool toAnimInstance, bool skipDelta, float scale)
{
    if (!(w > 0))
        return 0;
    const cAnimation* animation = animInstance.animation;
    const cAnimBinding* binding = animInstance.binding;
    const uint64_t passBit = BindingPassBit(animInstance.passIndex);
    if (!animation || !binding || !animInstance.channelStates || passBit == 0)
        return 0;
    // Each call overwrites this, so the last player applied to the body decides it.
    instance.animationBodyMode = (animation->Header().flags & kAnimFlagEvaluationMode) ? 1 : 0;
    const uint32_t stateCount = animInstance.ChannelCount();
    // A scale of 0 stands for no scaling, not for no effect: w = 0.5 gives 0.5 with scale 0 and
    // 1.0 with scale 2.
    const float factor = scale != 0 ? w * scale : w;
    const float zero[3] = {0, 0, 0};
    const float identity[4] = {0, 0, 0, 1};
    int32_t applied = 0;

    for (const BindingRecord& record : binding->records)
    {
        if (!(record.recordFlags & kBindingWholeBody) || (record.recordFlags & kBindingEventsOnly) ||
            !(record.passMask & passBit) || record.channel >= stateCount)
            continue;
        AnimChannelState& state = animInstance.channelStates[record.channel];
        if (!state.channel)
            continue;
        const AnimChannel& channel = *state.channel;
        const bool additive = (state.flags & kChannelStateAdditive) != 0;
        const uint32_t scope = channel.primaryTarget.selectorFlags & kBodyScopeMask;
        // Only ever set here, so whoever begins a new frame has to clear both marks, as
        // PoseBodyWithPlayer does. A record marks the body even if it turns out to have no
        // position or rotation.
        if (additive && scope == kScopeBody)
            instance.bodyFlags[0] = 1;
        if (additive && scope == kScopeBodySecond)
            instance.bodyFlags[1] = 1;

        const RecordComponents found = FindRecordComponents(*animation, channel, record.componentMask);
        bool added = false;
        if (found.pos || found.rot)
        {
            const ChannelTargetInput input = TargetInput(record, state, found);
            float p[3], q[4];
            ComputeChannelTarget(input, instance, 0, zero, identity, p, q);
            const bool bodyScope = scope == kScopeBody;

            // With a weight of 0 the whole position step is passed over, previous target and loop
            // count included, so the next weighted delta covers the gap as well.
            const float e = found.pos ? state.sample.pos.weight * factor : 0.0f;
            if (found.pos && e > 0)
            {
                if (toAnimInstance)
                {
                    AnimMotionSum sum = AnimInstanceMotionSum(animInstance, bodyScope ? 0 : 1);
                    for (int k = 0; k < 3; ++k)
                        sum.position[k] += p[k] * e;
                    *sum.positionWeight += e;
                }
                // The body's channels[0] sums the target itself; the three after it sum movement
                // since the previous target: channels[1] for body scope without additive channels,
                // channels[2] for the other scopes, channels[3] for those without additive
                // channels.
                if (toInstance && bodyScope)
                {
                    CreatureChannel& channel1 = instance.channels[0];
                    for (int k = 0; k < 3; ++k)
                        channel1.translation[k] += p[k] * e;
                    channel1.translationWeight += e;
                }
                if (toInstance && !skipDelta)
                {
                    // A looping animation that wrapped since the previous target came back to
                    // its start: the motion since then is the rest of the old cycle and the
                    // beginning of the new one, so each wrap adds the cycle's travel.
                    float travel[3] = {0, 0, 0};
                    // Completed loops go back to 0 on a restart while the state may still hold a
                    // larger count; the comparison keeps the unsigned subtraction from running
                    // below zero.
                    const uint32_t wraps = animInstance.looping && animInstance.completedLoops > state.previousLoops
                                               ? animInstance.completedLoops - state.previousLoops
                                               : 0;
                    if (wraps > 0)
                        CycleTravel(*animation, record, state, found, instance, travel);
                    float d[3];
                    // If a cycle travels 10 units, the previous target was at 9 and the new one is
                    // at 1 after one wrap, the movement is 1 + 10 - 9 = 2, where the bare
                    // difference would be -8.
                    for (int k = 0; k < 3; ++k)
                        d[k] = (p[k] + travel[k] * float(wraps) - state.previousPosition[k]) * e;
                    if (!bodyScope)
                    {
                        float turned[3];
                        // Expresses the movement in the frame of the previous target's heading.
                        // That needs previousRotation as the last frame left it, which is why the
                        // position is handled before the rotation step overwrites it.
                        QuatRotateInverse(turned, state.previousRotation, d);
                        CreatureChannel& channel3 = instance.channels[2];
                        for (int k = 0; k < 3; ++k)
                            channel3.translation[k] += turned[k];
                        channel3.translationWeight += e;
                        if (!additive)
                        {
                            CreatureChannel& channel4 = instance.channels[3];
                            for (int k = 0; k < 3; ++k)
                                channel4.translation[k] += turned[k];
                            channel4.translationWeight += e;
                        }
                    }
                    else if (!additive)
                    {
                        CreatureChannel& channel2 = instance.channels[1];
                        for (int k = 0; k < 3; ++k)
                            channel2.translation[k] += d[k];
                        channel2.translationWeight += e;
                    }
                }
                // Done with skipDelta too, so that the first delta after a skipped one starts from
                // this target and does not make up for the skipped movement.
                if (toInstance)
                {
                    std::memcpy(state.previousPosition, p, sizeof p);
                    state.previousLoops = animInstance.completedLoops;
                }
                added = true;
            }

            const float e2 = found.rot ? state.sample.rot.weight * factor : 0.0f;
            if (found.rot && e2 > 0)
            {
                if (toAnimInstance)
                {
                    AnimMotionSum sum = AnimInstanceMotionSum(animInstance, bodyScope ? 0 : 1);
                    AddWeightedRotation(sum.rotation, *sum.rotationWeight, q, e2);
                }
                if (toInstance && bodyScope)
                    AddWeightedRotation(instance.channels[0].rotation, instance.channels[0].rotationWeight, q, e2);
                if (toInstance && !skipDelta)
                {
                    // (q e') x conjugate(previous): the turn since the last frame, weighted.
                    float previousInverse[4] = {-state.previousRotation[0], -state.previousRotation[1],
                                                -state.previousRotation[2], state.previousRotation[3]};
                    float turn[4];
                    QuatMultiply(turn, q, previousInverse);
                    if (!bodyScope)
                    {
                        AddWeightedRotation(instance.channels[2].rotation, instance.channels[2].rotationWeight, turn, e2);
                        if (!additive)
                            AddWeightedRotation(instance.channels[3].rotation, instance.channels[3].rotationWeight,
                                                turn, e2);
                    }
                    else if (!additive)
                        AddWeightedRotation(instance.channels[1].rotation, instance.channels[1].rotationWeight, turn, e2);
                }
                // Has to stay after the position step and the turn above, as both read the old
                // value.
                if (toInstance)
                    std::memcpy(state.previousRotation, q, sizeof q);
                added = true;
            }
        }

        const AnimComponent* components = animation->Components(channel);
        // On whole-body records every parameter component the mask lets through counts as a scale,
        // whatever its id, and whatever toInstance says. Values of 1.2 and 0.8 at equal weight
        // come out as 1.0 once the reader divides by animatedScaleWeight.
        for (uint32_t c = 0; c < channel.componentCount && c < 24; ++c)
        {
            const AnimComponent& component = components[c];
            if (component.Type() != kComponentParam || !(record.componentMask >> c & 1u))
                continue;
            const AnimParamValue* value = ParamValue(state.sample, component);
            if (!value)
                continue;
            const float weight = value->value[1] * factor;
            instance.animatedScale += value->value[0] * weight;
            instance.animatedScaleWeight += weight;
            added = true;
        }
        applied += added ? 1 : 0;
    }
    return applied;
}

float GetBindingThreshold()
{
    return gBindingThreshold;
}

// Takes effect the next time the joint pass adds a target, since the value is read there for each
// record and not kept per body.
void SetBindingThreshold(float threshold)
{
    gBindingThreshold = threshold;
}
