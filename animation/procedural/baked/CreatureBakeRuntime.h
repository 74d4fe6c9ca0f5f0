#pragma once
// cCreatureBakeRuntime: what the baked animation cache needs of the creature animation
// runtime, over its real objects: skeleton references are the rig's own count; the cache's
// private body of a skeleton is a creature instance bound to the rig at the origin (holding
// its own reference on the rig), with its gaits and foot-step events off and its look point at
// (0, -2, 1) (no creature drives it, so it never jiggles); players come from and go back to the runtime's pool, bound through
// the runtime's binding cache; the clock is a microsecond stopwatch.
//
// A frame is posed by the runtime's one-animation pose step (the player's root-motion record,
// the joint targets, the body solver) and stored from the solved joints: each joint's pose in
// the body's frame, its two pose flags (its touch bits), the body's two root-channel marks (its
// body flags), the record and the scale the animation's scale channels ask for. Limbs and
// partners are DescribeBakedJoints'. The bake filter keeps the root, every limb's end and every
// joint the solver drives outside a limb (followers among them).

#include "animation/procedural/baked/BakedAnimManager.h"
#include "animation/procedural/baked/BakedSkeleton.h"

#include "Core/AxlKernel/time/Stopwatch.h"

#include <vector>

namespace ProceduralAnim {

class cCreatureBakeRuntime final : public IBakeRuntime
{
public:
    cCreatureBakeRuntime();

    void AddSkeletonRef(const cCreatureRig* skeleton) override;
    void ReleaseSkeleton(const cCreatureRig* skeleton) override;
    cCreatureInstance* CreateInstance(const cCreatureRig* skeleton) override;
    void DestroyInstance(cCreatureInstance* instance) override;
    cAnimInstance* TakePlayer(cCreatureInstance* instance, const cCreatureRig* skeleton, const cAnimation* animation,
                              uint32_t variant) override;
    void ReturnPlayer(cAnimInstance* player) override;
    float AnimationLength(const cAnimation* animation) override;
    uint32_t AnimationId(const cAnimation* animation) override;
    void Pose(cCreatureInstance* instance, cAnimInstance* player, float t) override;
    void JointMask(cCreatureInstance* instance, uint8_t mask[32], int32_t& count) override;
    void StoreFrame(cBakedAnim& baked, int32_t frame, float t, cCreatureInstance* instance,
                    cAnimInstance* player) override;
    uint64_t NowMicroseconds() override;

private:
    // The rig's joint descriptions, worked out once per rig rather than for every frame baked
    // (a rig is kept only while the body holding it lives).
    const std::vector<BakedJointDescription>& Described(const cCreatureRig& rig);

    Zo::StdC::Stopwatch mClock;
    // The scale the last posed frame's animation asked for.
    float mAnimatedScale = 1;
    const cCreatureRig* mDescribedRig = nullptr;
    std::vector<BakedJointDescription> mDescribed;
};

} // namespace ProceduralAnim
