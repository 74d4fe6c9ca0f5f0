#pragma once
// cBakedAnimBlock: a baked animation as the animation player's slots hold it. Its weight scale
// is the baked duration, so the slot's phase times it is the time in the animation; applying
// it samples the baked root motion into the body's channels (the body-scope transform into
// channels 1 and 2, the other into 3 and 4, the scale into the animated scale) and the
// player's kept root transforms; its solver step blends the baked pose into the body's new
// pose, re-solving each limb so that its end reaches its baked place or the body's own target.
//
// A body joint reads as a baked joint description: its limb terms (partner, middle joint, bone
// vector and length, hinge axis) are DescribeBakedJoints'; its children are its rig block's;
// offset A and B are the block's joint point in its own and in its parent's frame; the rest
// rotation is the block's orientation in the body's frame, which the limb solve turns from. Rig blocks carry no mark of a joint placed rigidly from its parent, so no joint is
// attached: one neither baked nor in a limb keeps the pose it had. The deviation measure is the
// body's binding value (0 without one), compared with the binding threshold.

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/procedural/baked/BakedPose.h"
#include "animation/procedural/baked/BakedSkeleton.h"

#include <vector>

namespace ProceduralAnim {

class cBakedAnim;

class cBakedAnimBlock final : public IAnimBlock
{
public:
    // Holds a reference on the baked animation.
    explicit cBakedAnimBlock(cBakedAnim& baked);
    ~cBakedAnimBlock() override;
    cBakedAnimBlock(const cBakedAnimBlock&) = delete;
    cBakedAnimBlock& operator=(const cBakedAnimBlock&) = delete;

    float WeightScale() const override;
    void Apply(float drive, cCreatureInstance& body, cAnimInstance& instance, float weight, int32_t one,
               int32_t zero, bool firstApplication) override;
    void SolverStep(float drive, cCreatureInstance& body, int32_t one, float solverWeight, float blockWeight) override;

    const cBakedAnim& Baked() const { return *mBaked; }

private:
    // The rig's joint descriptions, worked out once per rig rather than at every solver step.
    const std::vector<BakedJointDescription>& Described(const cCreatureRig& rig);

    cBakedAnim* mBaked;
    const cCreatureRig* mDescribedRig = nullptr;
    std::vector<BakedJointDescription> mDescribed;
    // The solver step's joints, kept so that a step reuses the last one's room.
    std::vector<BakedPoseJoint> mPoseJoints;
};

} // namespace ProceduralAnim
