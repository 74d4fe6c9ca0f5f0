/*
 * Copies a rig's blocks into the per-joint skeleton that locomotion reads, then derives the joint
 * each leg hangs from. The joints are filled before ComputeAttachJoints runs, because its walk
 * needs the parents and flags in place. A LocomotionBody only points to its skeleton, and
 * ResetJoints sizes the joint states from it, so it must run after the pointer is set: AddTarget
 * drops targets for joints that have no state.
 */
#include "animation/procedural/locomotion/LocomotionBody.h"

#include "animation/runtime/rigs/BlockCapabilities.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <algorithm>
#include <cstring>

namespace ProceduralAnim {

namespace {
constexpr int32_t kMaxAttachSteps = 255;
}

void LocomotionSkeleton::ComputeAttachJoints()
{
    footJointCount = 0;
    const int32_t count = int32_t(joints.size());
    for (int32_t i = 0; i < count; ++i)
    {
        LocomotionJoint& joint = joints[size_t(i)];
        if (joint.flags & kCapFlagFoot)
            ++footJointCount;
        joint.attachJoint = 0;
        int32_t j = i;
        // The walk starts at the joint itself, so a spinning joint is its own attach joint. The
        // step limit ends a parent chain that loops; the range check ends it at a negative parent.
        for (int32_t step = 0; step <= kMaxAttachSteps && j >= 0 && j < count; ++step)
        {
            if (joints[size_t(j)].flags & kCapFlagSpin)
            {
                joint.attachJoint = j;
                break;
            }
            j = joints[size_t(j)].parent;
        }
    }
}

LocomotionSkeleton ReadLocomotionSkeleton(const cCreatureRig& rig)
{
    LocomotionSkeleton out;
    out.joints.resize(rig.blocks.size());
    for (size_t i = 0; i < rig.blocks.size(); ++i)
    {
        const RigBlock& block = rig.blocks[i];
        LocomotionJoint& joint = out.joints[i];
        joint.parent = block.parentIndex;
        joint.flags = block.capabilities.flags;
        joint.activeFlags = block.capabilities.activeFlags;
        std::memcpy(joint.restPosition, block.position, sizeof(joint.restPosition));
        std::memcpy(joint.restOrientation, block.orientation, sizeof(joint.restOrientation));
        // A zero extent is replaced axis by axis: (0.2, 0, 0.3) becomes (0.2, 0.5, 0.3).
        for (int k = 0; k < 3; ++k)
            joint.halfExtents[k] = block.halfExtents[k] != 0 ? block.halfExtents[k] : 0.5f;
        std::memcpy(joint.parentOffset, block.jointInParent, sizeof(joint.parentOffset));
        joint.legLengths[0] = block.pathLength;
        joint.legLengths[1] = block.straightLength;
        joint.legLengths[2] = block.dropHeight;
    }
    out.ComputeAttachJoints();
    // Must follow ComputeAttachJoints, which restarts the count from zero; the larger of the two
    // counts is kept.
    out.footJointCount = std::max(out.footJointCount, rig.footBlockCount);
    for (const RigSpineEntry& entry : rig.spineList)
    {
        out.spine.push_back({entry.block, entry.side});
        out.splitRuns = out.splitRuns || entry.side != 0;
    }
    out.noLocomotion = rig.isStatic != 0;
    out.referenceSpeed = rig.referenceSpeed;
    out.bodyLengths[0] = rig.boundsExtent[1];
    out.bodyLengths[1] = rig.boundsExtent[0];
    std::memcpy(out.bodyBoxMin, rig.boundsOrigin, sizeof(out.bodyBoxMin));
    std::memcpy(out.bodySize, rig.boundsExtent, sizeof(out.bodySize));
    return out;
}

void LocomotionBody::ResetJoints()
{
    joints.assign(size_t(JointCount()), LocomotionJointState());
    touch.Resize(JointCount());
}

void LocomotionBody::AddTarget(int32_t joint, float weight, const float position[3], const float rotation[4])
{
    if (joint < 0 || size_t(joint) >= joints.size())
        return;
    joints[size_t(joint)].sums.Accumulate(touch, joint, weight, position, rotation);
}

} // namespace ProceduralAnim
