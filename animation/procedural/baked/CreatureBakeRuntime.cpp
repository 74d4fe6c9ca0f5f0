/*
 * Gives the baked animation cache its bodies, players, poses and stored frames, using the live
 * creature objects. The calls depend on each other: a body is created for a rig, a player is bound
 * to both, Pose sets the body's joints, and StoreFrame then copies those joints out together with
 * the scale Pose left in mAnimatedScale. JointMask and StoreFrame share one cached set of joint
 * descriptions, kept for a single rig at a time and dropped whenever a body is destroyed. Null
 * bodies, players, rigs and animations are mostly answered with a neutral result.
 */
#include "animation/procedural/baked/CreatureBakeRuntime.h"

#include "animation/procedural/baked/BakedSkeleton.h"
#include "animation/procedural/solver/BodySolver.h"
#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/bodies/BodyPoseStep.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace ProceduralAnim {

cCreatureBakeRuntime::cCreatureBakeRuntime() : mClock(Zo::StdC::Stopwatch::kUnitsMicroseconds, true) {}

void cCreatureBakeRuntime::AddSkeletonRef(const cCreatureRig* skeleton)
{
    // The interface hands rigs over as const, but the reference count is kept in the rig itself,
    // hence the cast; ReleaseSkeleton does the same.
    if (skeleton)
        const_cast<cCreatureRig*>(skeleton)->AddRef();
}

void cCreatureBakeRuntime::ReleaseSkeleton(const cCreatureRig* skeleton)
{
    if (skeleton)
        const_cast<cCreatureRig*>(skeleton)->Release();
}

cCreatureInstance* cCreatureBakeRuntime::CreateInstance(const cCreatureRig* skeleton)
{
    if (!skeleton)
        return nullptr;
    // The body binds to the rig at the origin (a rig without blocks still belongs to it): it
    // holds a reference on the rig of its own.
    auto* body = new cCreatureInstance(const_cast<cCreatureRig*>(skeleton));
    // This is the reference DestroyInstance gives back, so each created body needs exactly one
    // destroy call.
    body->AddRef();
    body->SetGaitEnabled(false);
    body->stepEvents = 0;
    body->lookPoint[0] = 0;
    body->lookPoint[1] = -2;
    body->lookPoint[2] = 1;
    return body;
}

void cCreatureBakeRuntime::DestroyInstance(cCreatureInstance* instance)
{
    // The rig described may go with the body's reference on it.
    mDescribedRig = nullptr;
    // Described compares rig addresses, so a new rig placed at a freed rig's address could match
    // the old descriptions. Clearing on every call, whichever body goes, costs no more than one
    // rebuild.
    mDescribed.clear();
    if (instance)
        instance->Release();
}

const std::vector<BakedJointDescription>& cCreatureBakeRuntime::Described(const cCreatureRig& rig)
{
    // The size test also catches a rig whose block count changed since it was described. Only one
    // rig is remembered, so the returned reference holds good until another rig is asked for or a
    // body is destroyed.
    if (mDescribedRig != &rig || mDescribed.size() != rig.blocks.size())
    {
        mDescribed = DescribeBakedJoints(rig);
        mDescribedRig = &rig;
    }
    return mDescribed;
}

cAnimInstance* cCreatureBakeRuntime::TakePlayer(cCreatureInstance* instance, const cCreatureRig* skeleton,
                                                const cAnimation* animation, uint32_t variant)
{
    if (!instance || !skeleton || !animation)
        return nullptr;
    auto* played = const_cast<cAnimation*>(animation);
    cAnimInstance* player = TakePooledAnimInstance();
    cAnimBinding* binding = GetBinding(const_cast<cCreatureRig*>(skeleton), played);
    // The binding may be null. Its reference from GetBinding is dropped only after Assign has
    // received it.
    player->Assign(played, instance, binding);
    if (binding)
        binding->Release();
    player->Start(int32_t(variant), true);
    return player;
}

void cCreatureBakeRuntime::ReturnPlayer(cAnimInstance* player)
{
    ReturnPooledAnimInstance(player);
}

float cCreatureBakeRuntime::AnimationLength(const cAnimation* animation)
{
    if (!animation)
        return -1.0f;
    const AnimHeader& header = animation->Header();
    // Counts the intervals between frames, not the frames: 31 frames of 1/15 s last 30/15 = 2 s,
    // and a single frame lasts 0. The -1 for a null animation stays distinct from that zero.
    return (header.frameCount - 1.0f) * header.frameDuration;
}

uint32_t cCreatureBakeRuntime::AnimationId(const cAnimation* animation)
{
    return animation ? animation->Header().instanceId : 0u;
}

void cCreatureBakeRuntime::Pose(cCreatureInstance* instance, cAnimInstance* player, float t)
{
    // Reset first, so that a call without a body or player can't leave the previous frame's scale
    // for StoreFrame to pick up.
    mAnimatedScale = 1;
    if (instance && player)
        mAnimatedScale = PoseBodyWithPlayer(*instance, *player, t).animatedScale;
}

void cCreatureBakeRuntime::JointMask(cCreatureInstance* instance, uint8_t mask[32], int32_t& count)
{
    // Cleared before any early return, so a caller gets an empty mask and a zero count when the
    // body is null or doesn't match its rig.
    std::memset(mask, 0, 32);
    count = 0;
    if (!instance)
        return;
    const cCreatureRig* rig = instance->GetRig();
    const uint32_t n = uint32_t(instance->joints.size());
    if (!rig || rig->blocks.size() != n)
        return;
    const std::vector<BakedJointDescription>& described = Described(*rig);
    for (uint32_t i = 0; i < n; ++i)
    {
        const CreatureJoint& joint = instance->joints[i];
        bool passes = i == 0;
        if (!passes)
        {
            // A limb's end (it names itself), or a joint the solver drives outside any limb.
            const int32_t partner = described[i].partner;
            // The cast turns a negative partner into a huge number, so one comparison rejects both
            // ends: -1 becomes 4294967295, which is never below n.
            const bool valid = uint32_t(partner) < n;
            // With a valid partner the joint passes only if it names itself: joint 5 with partner
            // 5 passes, joint 3 with partner 5 doesn't. Without a valid partner, the solver must
            // drive it.
            passes = (valid || BodySolver::IsDriven(joint)) && (!valid || uint32_t(partner) == i);
        }
        if (!passes)
            continue;
        if (i < 255)
            mask[i / 8] = uint8_t(mask[i / 8] | 1u << (i % 8));
        ++count;
    }
}

void cCreatureBakeRuntime::StoreFrame(cBakedAnim& baked, int32_t frame, float t, cCreatureInstance* instance,
                                      cAnimInstance* player)
{
    if (!instance || !player)
        return;
    const cCreatureRig* rig = instance->GetRig();
    // Descriptions and joints are read with the same index below, so a body whose joint count
    // differs from its rig's stores nothing.
    if (!rig || rig->blocks.size() != instance->joints.size())
        return;
    const std::vector<BakedJointDescription>& described = Described(*rig);
    std::vector<BakedJointSource> joints(instance->joints.size());
    for (size_t i = 0; i < joints.size(); ++i)
    {
        const CreatureJoint& joint = instance->joints[i];
        BakedJointSource& out = joints[i];
        out.partner = described[i].partner;
        out.middle = described[i].middle;
        // A joint without a block keeps the child range BakedJointSource starts with.
        if (joint.block)
        {
            out.firstChild = joint.block->firstChildIndex;
            out.childCount = joint.block->childCount;
        }
        std::memcpy(out.position, joint.position, sizeof(out.position));
        std::memcpy(out.rotation, joint.rotation, sizeof(out.rotation));
        out.poseFlags[0] = JointPoseFlag(*instance, int32_t(i), 0);
        out.poseFlags[1] = JointPoseFlag(*instance, int32_t(i), 1);
    }
    BakedFrameSource source;
    source.scale = mAnimatedScale;
    source.marks[0] = instance->bodyFlags[0] != 0;
    source.marks[1] = instance->bodyFlags[1] != 0;
    static_assert(std::is_trivially_copyable_v<BakedRootMotion>);
    // Copied as raw bytes, which the assertion allows for the destination type; the length is the
    // destination's, so the player's record must have the same layout.
    std::memcpy(static_cast<void*>(&source.rootMotion), RootMotionRecord(*player), sizeof(source.rootMotion));
    source.joints = joints;
    baked.StoreFrame(frame, t, source);
}

uint64_t cCreatureBakeRuntime::NowMicroseconds()
{
    return mClock.GetElapsedTime();
}

} // namespace ProceduralAnim
