/*
 * Feeds a baked animation into a creature body in two passes. Apply gathers the body's scale, its
 * first four channels and the player's kept root transforms into one BakedRootSums, lets the
 * animation sample into it and writes the result back. SolverStep does the same for the joints: it
 * copies each into a pose record, has ApplyPose work on the records and copies back those it set.
 * The block keeps a counted reference on the animation for its whole life, so both passes use it
 * without a null check.
 */
#include "animation/procedural/baked/BakedAnimBlock.h"

#include "animation/procedural/baked/BakedAnim.h"
#include "animation/procedural/baked/BakedPose.h"
#include "animation/procedural/baked/BakedSkeleton.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/bodies/BodyPoseStep.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <cstring>
#include <vector>

namespace ProceduralAnim {

namespace {

// A body channel as a baked sum: translation and weight, rotation and weight.
void FromChannel(const CreatureChannel& c, float translation[4], float rotation[4], float* rotationWeight)
{
    // The translation's weight travels as its fourth float, while the rotation's weight has a
    // place of its own; a null pointer leaves that one out.
    std::memcpy(translation, c.translation, 3 * sizeof(float));
    translation[3] = c.translationWeight;
    std::memcpy(rotation, c.rotation, 4 * sizeof(float));
    if (rotationWeight)
        *rotationWeight = c.rotationWeight;
}

// Inverse of FromChannel, so a channel the sampling leaves alone comes back with the same values.
void ToChannel(CreatureChannel& c, const float translation[4], const float rotation[4], float rotationWeight)
{
    std::memcpy(c.translation, translation, 3 * sizeof(float));
    c.translationWeight = translation[3];
    std::memcpy(c.rotation, rotation, 4 * sizeof(float));
    c.rotationWeight = rotationWeight;
}

} // namespace

cBakedAnimBlock::cBakedAnimBlock(cBakedAnim& baked) : mBaked(&baked)
{
    mBaked->AddRef();
}

cBakedAnimBlock::~cBakedAnimBlock()
{
    // Pairs with the constructor's AddRef. The animation destroys itself here if this was the last
    // reference.
    mBaked->Release();
}

const std::vector<BakedJointDescription>& cBakedAnimBlock::Described(const cCreatureRig& rig)
{
    // The cache holds one rig: another rig, or a different block count, has the list rebuilt. The
    // returned reference is good until a later call rebuilds it.
    if (mDescribedRig != &rig || mDescribed.size() != rig.blocks.size())
    {
        mDescribed = DescribeBakedJoints(rig);
        mDescribedRig = &rig;
    }
    return mDescribed;
}

float cBakedAnimBlock::WeightScale() const
{
    return mBaked->GetDuration();
}

void cBakedAnimBlock::Apply(float drive, cCreatureInstance& body, cAnimInstance& instance, float weight, int32_t,
                            int32_t, bool firstApplication)
{
    // The sums start from what the body already holds, not from zero, because sampling adds to
    // them and earlier contributions to the channels must survive.
    BakedRootSums sums;
    sums.scaleSum = body.animatedScale;
    sums.scaleWeight = body.animatedScaleWeight;
    FromChannel(body.channels[0], sums.aTranslation, sums.aRotation, &sums.aRotationWeight);
    FromChannel(body.channels[1], sums.aDelta, sums.aRotationDelta, &sums.aRotationDeltaWeight);
    FromChannel(body.channels[2], sums.bDelta, sums.bRotationDelta, &sums.bRotationDeltaWeight);
    FromChannel(body.channels[3], sums.bDeltaSecond, sums.bRotationDeltaSecond, &sums.bRotationDeltaSecondWeight);
    // The record is copied as raw bytes, 18 floats, so the memory behind RootMotionRecord must be
    // laid out as a BakedRootMotion.
    std::memcpy(static_cast<void*>(&sums.playerRecord), RootMotionRecord(instance), sizeof(sums.playerRecord));
    const float* previousA = PreviousRootA(instance);
    const float* previousB = PreviousRootB(instance);
    // Each kept root is seven floats in a row: three of translation, then the rotation from index
    // 3.
    std::memcpy(sums.previousA, previousA, sizeof(sums.previousA));
    std::memcpy(sums.previousARotation, previousA + 3, sizeof(sums.previousARotation));
    std::memcpy(sums.previousB, previousB, sizeof(sums.previousB));
    std::memcpy(sums.previousBRotation, previousB + 3, sizeof(sums.previousBRotation));

    mBaked->SampleRootMotion(drive, sums, weight, true, false, firstApplication);

    body.animatedScale = sums.scaleSum;
    body.animatedScaleWeight = sums.scaleWeight;
    ToChannel(body.channels[0], sums.aTranslation, sums.aRotation, sums.aRotationWeight);
    ToChannel(body.channels[1], sums.aDelta, sums.aRotationDelta, sums.aRotationDeltaWeight);
    ToChannel(body.channels[2], sums.bDelta, sums.bRotationDelta, sums.bRotationDeltaWeight);
    ToChannel(body.channels[3], sums.bDeltaSecond, sums.bRotationDeltaSecond, sums.bRotationDeltaSecondWeight);
    std::memcpy(RootMotionRecord(instance), &sums.playerRecord, sizeof(sums.playerRecord));
    float* outA = PreviousRootA(instance);
    float* outB = PreviousRootB(instance);
    std::memcpy(outA, sums.previousA, sizeof(sums.previousA));
    std::memcpy(outA + 3, sums.previousARotation, sizeof(sums.previousARotation));
    std::memcpy(outB, sums.previousB, sizeof(sums.previousB));
    std::memcpy(outB + 3, sums.previousBRotation, sizeof(sums.previousBRotation));
}

void cBakedAnimBlock::SolverStep(float drive, cCreatureInstance& body, int32_t, float solverWeight, float blockWeight)
{
    const size_t n = body.joints.size();
    const cCreatureRig* rig = body.GetRig();
    // Joints, rig blocks and descriptions are read with one shared index below, so a body whose
    // counts differ is left unposed.
    if (n == 0 || !rig || rig->blocks.size() != n)
        return;
    const std::vector<BakedJointDescription>& described = Described(*rig);
    std::vector<BakedPoseJoint>& joints = mPoseJoints;
    // Assigning default records clears poseSet and the other results of the last step.
    joints.assign(n, BakedPoseJoint{});
    for (size_t i = 0; i < n; ++i)
    {
        const CreatureJoint& joint = body.joints[i];
        BakedPoseJoint& out = joints[i];
        const BakedJointDescription& limb = described[i];
        out.partner = limb.partner;
        out.middle = limb.middle;
        std::memcpy(out.boneVector, limb.boneVector, sizeof(out.boneVector));
        out.boneLength = limb.boneLength;
        std::memcpy(out.hingeAxis, limb.hingeAxis, sizeof(out.hingeAxis));
        // A joint without a block keeps the record's default children, rest rotation and offsets.
        if (const RigBlock* block = joint.block)
        {
            out.firstChild = block->firstChildIndex;
            out.childCount = block->childCount;
            std::memcpy(out.restRotation, block->orientation, sizeof(out.restRotation));
            std::memcpy(out.offsetA, block->jointInBlock, sizeof(out.offsetA));
            std::memcpy(out.offsetB, block->jointInParent, sizeof(out.offsetB));
        }
        // The target goes over as the accumulated sum beside its weight; nothing is divided here.
        std::memcpy(out.targetPosition, joint.sums.positionSum, sizeof(out.targetPosition));
        out.targetWeight = joint.sums.positionWeight;
        std::memcpy(out.targetRotation, joint.sums.rotationSum, sizeof(out.targetRotation));
        std::memcpy(out.localPosition, joint.position, sizeof(out.localPosition));
        std::memcpy(out.localRotation, joint.rotation, sizeof(out.localRotation));
        // The body's new pose is the old side of the blend, so what it already holds is carried on
        // in the share solverWeight gives.
        std::memcpy(out.blendedPosition, joint.newPosition, sizeof(out.blendedPosition));
        std::memcpy(out.blendedRotation, joint.newRotation, sizeof(out.blendedRotation));
    }
    BakedPoseBody pose;
    pose.joints = joints;
    pose.scale = body.scale;
    std::memcpy(pose.position, body.position, sizeof(pose.position));
    std::memcpy(pose.orientation, body.orientation, sizeof(pose.orientation));
    body.GetUp(nullptr, pose.worldUp);
    pose.groundHeight = body.groundHeight;
    pose.deviation = body.hasBindingValue ? body.bindingValue : 0.0f;
    pose.deviationThreshold = GetBindingThreshold();
    // The callback holds the body by reference, which is enough because pose ends with this call.
    // GroundQuery also fills a normal, which is dropped.
    pose.ground = [&body](const float point[3]) {
        float normal[3];
        return body.GroundQuery(point, normal);
    };
    // solverWeight is the share kept and blockWeight the share added: with 0.75 and 0.25, a plain
    // joint's coordinate blended at 2 and baked at 6 becomes 1.5 + 1.5 = 3.
    mBaked->ApplyPose(drive, pose, true, solverWeight, blockWeight);
    for (size_t i = 0; i < n; ++i)
    {
        // A joint ApplyPose did not set keeps its earlier new pose, and its moved mark stays as it
        // was.
        if (!joints[i].poseSet)
            continue;
        CreatureJoint& joint = body.joints[i];
        std::memcpy(joint.newPosition, joints[i].blendedPosition, sizeof(joint.newPosition));
        std::memcpy(joint.newRotation, joints[i].blendedRotation, sizeof(joint.newRotation));
        joint.moved = 1;
    }
}

} // namespace ProceduralAnim
