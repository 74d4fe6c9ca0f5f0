// The per-frame update of an attachment entry: places its object, voice, model and callback at
// its block (or where the follow solver puts it) and tells whether the entry lives.
#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/bodies/CreatureAttachment.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "audio/game/IAttachmentVoices.h"
#include "graphics/world/IAttachmentModels.h"
#include "graphics/core/maths/Transform.h"

#include <cstring>

using namespace CreatureAnim;

namespace {

float DistanceSquared(const float a[3], const float b[3])
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Sends a position once the voice has moved at least 0.5 units (0.25 squared): a move of 0.4 gives
// 0.16 and is skipped. The stored position changes only when one is sent, so small steps add up
// until they cross the limit.
void MoveVoice(Audio::IAttachmentVoices* voices, CreatureAttachment& entry, const float p[3])
{
    if (DistanceSquared(p, entry.lastSoundPosition) >= 0.25f)
    {
        voices->SetPosition(entry.sound, p);
        std::memcpy(entry.lastSoundPosition, p, sizeof(entry.lastSoundPosition));
    }
}

// For a unit quaternion the conjugate is the inverse rotation, so this gives the transpose of the
// matrix q itself would give. Objects, callbacks and models all get their rotation through here
// and so share one convention.
Matrix3 MatrixOfConjugate(const float q[4])
{
    const float conjugate[4] = {-q[0], -q[1], -q[2], q[3]};
    return QuaternionToMatrix(conjugate);
}

// Asks the procedural service to place the entry against one target. Without a service or a target
// it returns false and leaves out alone, so callers copy from the result only on true and
// otherwise keep the placement they had.
bool Solve(CreatureAttachment& entry, const cCreatureInstance& body, const cCreatureInstance* target, int32_t block,
           int32_t mode, bool wantRotation, float scratch[8], ProceduralAnim::FollowSolveResult& out)
{
    ProceduralAnim::IProceduralAnimServices* procedural = ProceduralAnim::GetProceduralAnimServices();
    if (!procedural || !target)
        return false;
    ProceduralAnim::FollowSolveRequest request;
    request.flags = entry.followFlags;
    request.mode = mode;
    request.value = entry.followValue;
    request.body = &body;
    request.target = target;
    request.targetBlock = block;
    request.wantRotation = wantRotation;
    request.scale = body.scale;
    return procedural->PlaceEventTarget(request, scratch, out);
}

} // namespace

// Returns whether the entry should live on; PurgeAttachments removes it on false. A following
// entry is placed by the solver, any other one by its block and offset.
bool cCreatureInstance::UpdateAttachment(CreatureAttachment& entry, int32_t flag)
{
    (void)flag;
    Audio::IAttachmentVoices* voices = Audio::GetAttachmentVoices();
    const bool voicePlaying = entry.sound && voices && voices->IsPlaying(entry.sound);
    bool alive = false;
    if (entry.follow)
    {
        // A following entry lives by its object or its voice alone; a model or callback does not
        // keep it alive in this branch. One unbound target, or an unbound look target, ends it
        // even while the object is active.
        alive = (entry.object && entry.object->IsActive()) || voicePlaying;
        for (cCreatureInstance* target : entry.targets)
            if (target && !target->IsBound())
                alive = false;
        bool place = true;
        if (entry.lookTarget && !entry.lookTarget->IsBound())
            alive = place = false;
        if (alive && place)
        {
            const uint32_t flags = entry.followFlags;
            ProceduralAnim::FollowSolveResult result;
            // The body's own position and orientation with scale 1 are the starting values, and
            // they stay in use for whatever no solve below replaces.
            float p[3] = {position[0], position[1], position[2]};
            float q[4] = {orientation[0], orientation[1], orientation[2], orientation[3]};
            float s = 1.0f;
            if (flags & (kAttachFollowPosition | kAttachScaleParameter | kAttachFollowRotation | kAttachScaleTransform))
            {
                // Decides which target gives the rotation. Normally it is the first; with
                // kAttachNoTarget1Rotation set and target2Use at 1 it is the second. If the second
                // solve also succeeds, its position and scale replace the first's in both cases.
                const bool firstRotation = !((flags & kAttachNoTarget1Rotation) && entry.target2Use != 0);
                if (Solve(entry, *this, entry.targets[0], entry.targetBlocks[0], entry.followMode1, firstRotation,
                          entry.solverState.values, result))
                {
                    std::memcpy(p, result.position, sizeof(p));
                    if (firstRotation)
                        std::memcpy(q, result.rotation, sizeof(q));
                    s = result.scale;
                }
                if (entry.target2Use == 1 &&
                    Solve(entry, *this, entry.targets[1], entry.targetBlocks[1], entry.followMode2, !firstRotation,
                          entry.solverState.values, result))
                {
                    std::memcpy(p, result.position, sizeof(p));
                    if (!firstRotation)
                        std::memcpy(q, result.rotation, sizeof(q));
                    s = result.scale;
                }
                if (entry.target3Use == 2 && Solve(entry, *this, entry.targets[1], entry.targetBlocks[1],
                                                   entry.followMode2, false, entry.solverState.values, result))
                {
                    std::memcpy(p, result.position, sizeof(p));
                    s = result.scale;
                }
            }
            float look[3] = {0, 0, 0};
            // Uses its own scratch, so the look-at solve does not disturb what the placement
            // solves keep between frames. If it fails, look stays at (0, 0, 0).
            if ((flags & kAttachLookAt) && Solve(entry, *this, entry.lookTarget, entry.lookTargetBlock,
                                                 entry.lookMode, false, entry.lookState.values, result))
                std::memcpy(look, result.position, sizeof(look));
            if (entry.object)
            {
                if (flags & (kAttachFollowPosition | kAttachFollowRotation | kAttachScaleTransform))
                {
                    // The current transform is read first and just the flagged parts are replaced,
                    // so an object that follows position alone keeps its own rotation and scale.
                    Transform transform;
                    entry.object->GetTransform(transform);
                    if (flags & kAttachFollowPosition)
                        transform.SetPosition(p);
                    if (flags & kAttachFollowRotation)
                        transform.SetRotation(MatrixOfConjugate(q));
                    if (flags & kAttachScaleTransform)
                        transform.SetScale(s);
                    entry.object->SetTransform(transform);
                }
                if (flags & kAttachScaleParameter)
                    entry.object->SetFloatParameter(1, s, 1);
                if (flags & kAttachLookAt)
                {
                    entry.object->SetVectorParameter(9, look, 1);
                    entry.object->SetFloatParameter(10, 1.0f, 1);
                }
            }
            if (entry.sound && voices)
            {
                if (flags & kAttachFollowPosition)
                    MoveVoice(voices, entry, p);
                const int32_t block = entry.targetBlocks[0];
                // The index is checked for a negative value before the cast, since -1 as size_t
                // would be a huge number. The voice level goes to a joint of this body, and
                // MergeContacts later folds the contact into the merged one.
                if ((flags & kAttachMouthFromVoice) && block >= 0 && size_t(block) < joints.size() &&
                    (joints[size_t(block)].block->capabilities.activeFlags & 0x20))
                {
                    // The two mode bits are compared as a pair: 0x200 takes the weight from
                    // followValue, while 0x000, 0x100 and 0x300 give 1.
                    const float w = (flags & kAttachMouthModeMask) == kAttachMouthWeightFromValue ? entry.followValue
                                                                                                   : 1.0f;
                    joints[size_t(block)].sums.contacts.Add4(kMouthContactId, 1, voices->GetLevel(entry.sound), w);
                }
            }
        }
    }
    else
    {
        float p[3];
        float q[4];
        // Without a valid block, for example index -1, the entry is placed relative to the body
        // itself, and its offset is then used without scaling.
        if (entry.blockIndex >= 0 && size_t(entry.blockIndex) < joints.size())
        {
            const CreatureJoint& joint = joints[size_t(entry.blockIndex)];
            float o[3] = {entry.offset[0], entry.offset[1], entry.offset[2]};
            // Rig point offsets are in unscaled rig units: an offset of 0.5 on a body of scale 2
            // becomes 1. Other offsets are taken as they are.
            if (entry.fromRigPoint)
                for (float& c : o)
                    c *= scale;
            float local[3];
            // Goes outwards one frame at a time: the offset is turned by the joint and moved to
            // the joint's place in the body, then turned by the body's orientation. The body's
            // world position is added after the branch, as both cases need it.
            QuatRotate(local, joint.rotation, o);
            for (int k = 0; k < 3; ++k)
                local[k] += joint.position[k];
            QuatRotate(p, orientation, local);
            float jointRotation[4];
            QuatMultiply(jointRotation, orientation, joint.rotation);
            QuatMultiply(q, jointRotation, entry.rotation);
        }
        else
        {
            QuatRotate(p, orientation, entry.offset);
            QuatMultiply(q, orientation, entry.rotation);
        }
        for (int k = 0; k < 3; ++k)
            p[k] += position[k];
        const Matrix3 m = MatrixOfConjugate(q);
        if (entry.object && entry.object->IsActive())
        {
            alive = true;
            Transform transform;
            entry.object->GetTransform(transform);
            transform.SetPosition(p);
            transform.SetRotation(m);
            // A rig point entry takes its scale from the body and its own size: scale 2 with size
            // 0.5 gives 1. Other objects keep the scale they already have.
            if (entry.fromRigPoint)
                transform.SetScale(scale * entry.size);
            entry.object->SetTransform(transform);
        }
        // The hook is called on each update that gets here, and needs its data to be set.
        // Returning false does not end the entry if an object, voice or model still keeps it
        // alive.
        if (entry.callbackData && entry.callback && entry.callback(entry.callbackData, p, m))
            alive = true;
        if (voicePlaying)
        {
            alive = true;
            MoveVoice(voices, entry, p);
        }
        if (entry.model)
        {
            if (IAttachmentModels* models = GetAttachmentModels())
                models->PlaceModel(entry.model, p, m);
            // A model has no end of its own, so it keeps the entry alive until someone releases
            // the entry, even when there is no model service to place it.
            alive = true;
        }
    }
    // Sent on every update with an object, including the last one that returns false, and after
    // the new transform has been set.
    if (entry.object)
        entry.object->NotifyUpdate(0);
    return alive;
}
