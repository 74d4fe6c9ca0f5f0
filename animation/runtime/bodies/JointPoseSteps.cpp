// The joints' pose from frame to frame: the body solver's pose blended with what the blocks'
// solver steps leave, taken into the joints with their velocities (joints nothing placed follow
// their parents), and the smoothed positions that trail them.
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <cstring>

using namespace CreatureAnim;

namespace {

// Frame times at or below this give a zero velocity, so a paused or tiny step never divides by
// almost nothing.
constexpr float kTiny = 1e-6f;

} // namespace

// newPosition and newRotation are input and output here: they arrive holding what the blocks'
// steps left, weighted by b, and a weights the solver's pose. With a = 0.25 and b = 0.75, a solved
// x of 4 over a left x of 8 gives 1 + 6 = 7. Positions are not normalised, so weights that do not
// sum to 1 scale them.
void cCreatureInstance::BlendSolverPose(float a, float b, bool blend)
{
    for (CreatureJoint& joint : joints)
    {
        // The pose this frame's solve gave the joint; a joint it did not place keeps its own.
        const bool solved = joint.solver.poseValid != 0;
        const float* pose = solved ? joint.solver.solvedPosition : joint.position;
        const float* rotation = solved ? joint.solver.solvedRotation : joint.rotation;
        // The mark makes UpdateJointVelocities take newPosition for this joint instead of hanging
        // it from its parent.
        if (solved)
            joint.moved = 1;
        if (!blend)
        {
            std::memcpy(joint.newPosition, pose, sizeof(joint.newPosition));
            std::memcpy(joint.newRotation, rotation, sizeof(joint.newRotation));
            continue;
        }
        for (int k = 0; k < 3; ++k)
            joint.newPosition[k] = pose[k] * a + joint.newPosition[k] * b;
        float dot = 0;
        for (int k = 0; k < 4; ++k)
            dot += rotation[k] * joint.newRotation[k];
        // q and -q are the same rotation. Flipping the old one to the solver's side keeps the two
        // from cancelling out or blending the long way round.
        const float sign = dot >= 0 ? 1.0f : -1.0f;
        for (int k = 0; k < 4; ++k)
            joint.newRotation[k] = rotation[k] * a + sign * joint.newRotation[k] * b;
        QuatNormalize(joint.newRotation, nullptr);
    }
}

void cCreatureInstance::TakeSolverPose(float dt, float smoothing, bool keep)
{
    if (!keep)
    {
        for (CreatureJoint& joint : joints)
            joint.moved = 1;
        UpdateJointVelocities(dt);
    }
    for (CreatureJoint& joint : joints)
        for (int k = 0; k < 3; ++k)
            joint.smoothedPosition[k] = joint.smoothedPosition[k] * smoothing + joint.position[k] * (1 - smoothing);
}

void cCreatureInstance::UpdateJointVelocities(float dt)
{
    for (CreatureJoint& joint : joints)
    {
        if (joint.moved)
        {
            // This has to come before the copy below, which overwrites the previous position: 0.1
            // moved in 0.02 s gives 5 per second.
            for (int k = 0; k < 3; ++k)
                joint.velocity[k] = dt > kTiny ? (joint.newPosition[k] - joint.position[k]) / dt : 0.0f;
            std::memcpy(joint.position, joint.newPosition, sizeof(joint.position));
            std::memcpy(joint.rotation, joint.newRotation, sizeof(joint.rotation));
            continue;
        }
        joint.velocity[0] = joint.velocity[1] = joint.velocity[2] = 0;
        const RigBlock& block = *joint.block;
        // The parent's current pose is read here, so a parent earlier in joints is already up to
        // date, while a later one would still hold last frame's pose.
        if (joint.parent)
        {
            const RigBlock& parentBlock = *joint.parent->block;
            float offset[3];
            for (int k = 0; k < 3; ++k)
                offset[k] = (block.position[k] - parentBlock.position[k]) * scale;
            float restInParent[3];
            // The rest offset goes into the parent's rest frame, then out through its current
            // rotation. With an unrotated rest frame, an offset of (1, 0, 0) under a parent turned
            // a quarter about z becomes (0, 1, 0).
            QuatRotateInverse(restInParent, parentBlock.orientation, offset);
            float rotated[3];
            QuatRotate(rotated, joint.parent->rotation, restInParent);
            for (int k = 0; k < 3; ++k)
                joint.position[k] = joint.parent->position[k] + rotated[k];
            float relative[4];
            QuatRelative(relative, parentBlock.orientation, block.orientation);
            QuatMultiply(joint.rotation, joint.parent->rotation, relative);
        }
        else
        {
            for (int k = 0; k < 3; ++k)
                joint.position[k] = block.position[k] * scale;
            std::memcpy(joint.rotation, block.orientation, sizeof(joint.rotation));
        }
    }
}
