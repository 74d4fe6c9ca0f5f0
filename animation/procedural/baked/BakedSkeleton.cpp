/*
 * Finds the limbs of a rig from its rest pose and describes them for the limb solve. Feet are
 * taken in index order, and each claims the joints above it, everything below it and the side
 * branches of its limb by writing their partner. That partner field doubles as the record of what
 * is already claimed, so the order of the feet decides who gets a shared joint. Nothing in the rig
 * is changed.
 */
#include "animation/procedural/baked/BakedSkeleton.h"

#include "animation/procedural/baked/BakedPose.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <cmath>

namespace ProceduralAnim {

namespace {

void JointPoint(const RigBlock& block, float out[3])
{
    float turned[3];
    CreatureAnim::QuatRotate(turned, block.orientation, block.jointInBlock);
    for (int i = 0; i < 3; ++i)
        out[i] = block.position[i] + turned[i];
}

void Bone(BakedJointDescription& joint, const float from[3], const float to[3])
{
    for (int i = 0; i < 3; ++i)
        joint.boneVector[i] = to[i] - from[i];
    // Lengths are those of the unscaled rig; playback multiplies them by the body's scale.
    joint.boneLength = std::sqrt(CreatureAnim::LengthSquared(joint.boneVector));
}

} // namespace

std::vector<BakedJointDescription> DescribeBakedJoints(const cCreatureRig& rig)
{
    const int32_t n = int32_t(rig.blocks.size());
    std::vector<BakedJointDescription> out(static_cast<size_t>(n));
    auto valid = [n](int32_t j) { return j >= 0 && j < n; };
    // Indexes the rig directly, so validity has to be tested before it, as both uses below do.
    auto chainStop = [&](int32_t j) { return j == 0 || (rig.blocks[size_t(j)].capabilities.flags & kCapFlagSpin); };
    // True for followers as well. If joint 1 has children 2 and 4, with feet 3 and 5 below those,
    // foot 3 makes 4 a follower and foot 5 then gets no limb.
    auto taken = [&](int32_t j) { return out[size_t(j)].partner != -1; };
    for (int32_t e = 1; e < n; ++e)
    {
        const RigBlock& foot = rig.blocks[size_t(e)];
        if (!(foot.capabilities.flags & kCapFlagFoot) || taken(e))
            continue;
        const int32_t m = foot.parentIndex;
        if (!valid(m) || chainStop(m) || taken(m))
            continue;
        const int32_t above = rig.blocks[size_t(m)].parentIndex;
        const int32_t b = valid(above) && !chainStop(above) && !taken(above) ? above : m;

        float pb[3], pm[3], pe[3];
        JointPoint(rig.blocks[size_t(b)], pb);
        JointPoint(rig.blocks[size_t(m)], pm);
        JointPoint(foot, pe);
        BakedJointDescription& root = out[size_t(b)];
        root.partner = e;
        // Only the root is given a middle joint, which is how the pose walk recognises a limb; in
        // a one-segment limb it names itself.
        root.middle = m;
        if (b == m)
            Bone(root, pb, pe);
        else
        {
            BakedJointDescription& middle = out[size_t(m)];
            middle.partner = e;
            Bone(root, pb, pm);
            Bone(middle, pm, pe);
            const float* w = middle.boneVector;
            const float* u = root.boneVector;
            // Lower bone (0, 1, -2) and upper bone (0, -1, -2) give (-4, 0, 0), a knee that bends
            // towards -y.
            middle.hingeAxis[0] = w[1] * u[2] - w[2] * u[1];
            middle.hingeAxis[1] = w[2] * u[0] - w[0] * u[2];
            middle.hingeAxis[2] = w[0] * u[1] - w[1] * u[0];
            if (CreatureAnim::LengthSquared(middle.hingeAxis) <= 1e-12f)
            {
                // A hinge left at zero would give the solve no bending plane, and the limb would
                // stay straight in every pose.
                middle.hingeAxis[0] = -1;
                middle.hingeAxis[1] = middle.hingeAxis[2] = 0;
            }
        }
        out[size_t(e)].partner = e;
        // What hangs from the foot stays with the foot; the limb's other children follow.
        std::vector<int32_t> below{e};
        while (!below.empty())
        {
            const RigBlock& block = rig.blocks[size_t(below.back())];
            below.pop_back();
            for (int32_t c = 0; c < block.childCount; ++c)
            {
                const int32_t child = block.firstChildIndex + c;
                // Following only links to higher indices keeps a link that points back up from
                // looping.
                if (valid(child) && child > block.index)
                {
                    // This also claims any foot further down, so it starts no limb of its own.
                    out[size_t(child)].partner = e;
                    below.push_back(child);
                }
            }
        }
        for (int32_t j : {b, m})
        {
            const RigBlock& block = rig.blocks[size_t(j)];
            for (int32_t c = 0; c < block.childCount; ++c)
            {
                const int32_t child = block.firstChildIndex + c;
                // Only direct children are marked; playback carries what lies below a follower
                // along with it. When b equals m the second pass finds them all claimed.
                if (valid(child) && child != m && child != e && !taken(child))
                    out[size_t(child)].partner = kFollowerPartner;
            }
        }
    }
    return out;
}

} // namespace ProceduralAnim
