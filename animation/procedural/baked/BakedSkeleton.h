#pragma once
// How baking reads a rig's joints: each joint's partner and middle joint and, for the joints of
// a limb, the bone vectors and the hinge the limb solve turns about.
//
// A limb ends at a foot. Its middle joint is the foot's parent; its root the middle joint's
// parent, or the middle joint itself (a one-segment limb) when that parent is the rig's root or
// a spine joint (a chain stop). Neither the root nor a spine joint is ever part of a limb. The
// root and the middle joint name the foot as their partner, the foot names itself, and so does
// every joint below the foot name the foot (they stay as they are: playback places the foot,
// not what hangs from it); the other children of the limb's root and middle joint are followers
// (-3). Joints outside limbs name no partner (-1).
//
// Bone vectors run between the joints' points at rest (a block's point is its position plus
// its orientation applied to its joint point in its own frame): the root's from its point to
// the middle joint's, the middle joint's from its point to the foot's (a one-segment root's
// straight to the foot's). The hinge is the middle joint's: the lower bone crossed with the
// upper one, so that the solve bends the knee to the side it bends at rest; a limb straight at
// rest bends its knee forward (the creature faces -y), about -x.

#include <cstdint>
#include <vector>

class cCreatureRig;

namespace ProceduralAnim {

struct BakedJointDescription
{
    int32_t partner = -1;
    int32_t middle = -1;
    float boneVector[3] = {0, 0, 0};
    float boneLength = 0;
    float hingeAxis[3] = {0, 0, 0};
};

std::vector<BakedJointDescription> DescribeBakedJoints(const cCreatureRig& rig);

} // namespace ProceduralAnim
