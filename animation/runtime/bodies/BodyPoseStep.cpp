#include "animation/runtime/bodies/BodyPoseStep.h"

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/bodies/ChannelApplication.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <cstring>

using namespace CreatureAnim;

namespace {

constexpr int32_t kRootRecordFloats = 18;

// A transform of the record (translation, weight, rotation, weight) with its sums divided out.
void NormalizeRootTransform(float* t)
{
    static_assert(sizeof(WeightedTransform) == 9 * sizeof(float));
    WeightedTransform transform;
    std::memcpy(&transform, t, sizeof transform);
    NormalizeWeightedTransform(transform);
    std::memcpy(t, &transform, sizeof transform);
}

bool HasAnyTarget(const JointAccumulators& sums)
{
    return sums.positionWeight != 0 || sums.rotationWeight != 0 || sums.hitPositionWeight != 0 ||
           sums.hitRotationWeight != 0;
}

} // namespace

float* RootMotionRecord(cAnimInstance& player)
{
    return player.motionA;
}

float* PreviousRootA(cAnimInstance& player)
{
    return player.motionA + kRootRecordFloats;
}

float* PreviousRootB(cAnimInstance& player)
{
    return player.motionB;
}

uint8_t JointPoseFlag(const cCreatureInstance& body, int32_t joint, int32_t which)
{
    return body.touchBits.Test(2 * joint + (which ? 1 : 0)) ? 1 : 0;
}

BodyPoseResult PoseBodyWithPlayer(cCreatureInstance& body, cAnimInstance& player, float t)
{
    BodyPoseResult result;
    if (!player.animation || !body.IsBound() || body.joints.empty() || !body.GetRig())
        return result;

    // The clock, from the start and without events.
    player.playing = true;
    player.completedLoops = 0;
    player.AdvanceTo(double(t), true, false);

    // Each time is evaluated on its own: the joints start from the rest pose, and the solver
    // takes its full path rather than going on from an earlier pose.
    for (CreatureJoint& joint : body.joints)
        joint.moved = 0;
    body.UpdateJointVelocities(0.0f);
    body.solverState.incrementalAllowed = 0;

    // Fresh sums, marks and targets.
    body.ClearFrame();
    body.ClearChannel1();
    body.bodyFlags[0] = body.bodyFlags[1] = 0;
    body.remainingRootWeight = 1;

    // The root-motion record from the whole-body channels.
    float* record = RootMotionRecord(player);
    std::memset(record, 0, sizeof(float) * kRootRecordFloats);
    ApplyAnimationToBody(body, player, 1.0f, false, true, true, 0.0f);
    NormalizeRootTransform(record);
    NormalizeRootTransform(record + 9);
    if (body.animatedScaleWeight > 0)
        result.animatedScale = body.animatedScale / body.animatedScaleWeight;

    // The root: B's translation plus A's turned by B's rotation; B's rotation after A's.
    float turned[3];
    QuatRotate(turned, record + 13, record);
    for (int k = 0; k < 3; ++k)
        body.position[k] = record[9 + k] + turned[k];
    QuatMultiply(body.orientation, record + 13, record + 4);

    // The joints' targets; a foot nothing aims at is held at its rest pose.
    ApplyAnimationToJoints(body, player, 1.0f, 1.0f, 0.0f);
    for (size_t i = 0; i < body.joints.size(); ++i)
    {
        CreatureJoint& joint = body.joints[i];
        if (!joint.block || !(joint.block->capabilities.flags & kCapFlagFoot) || HasAnyTarget(joint.sums))
            continue;
        float rest[3];
        for (int k = 0; k < 3; ++k)
            rest[k] = joint.block->position[k] * body.scale;
        joint.sums.Accumulate(body.touchBits, int32_t(i), 1.0f, rest, joint.block->orientation);
    }

    // The solver's pose; without a solver the rest pose.
    ProceduralAnim::IProceduralAnimServices* services = ProceduralAnim::GetProceduralAnimServices();
    if (services)
    {
        services->SolveBody(body);
        for (CreatureJoint& joint : body.joints)
        {
            std::memcpy(joint.position, joint.solver.solvedPosition, sizeof(joint.position));
            std::memcpy(joint.rotation, joint.solver.solvedRotation, sizeof(joint.rotation));
            std::memcpy(joint.newPosition, joint.position, sizeof(joint.position));
            std::memcpy(joint.newRotation, joint.rotation, sizeof(joint.rotation));
        }
    }
    return result;
}
