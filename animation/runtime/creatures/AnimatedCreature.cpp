/*
 * Fronts one animated creature for the game: play requests go to the player, body and placement
 * work to the instance, and the outcome is pushed to the render model, which is either a single
 * model or a set of part models held by a binding. Instance, player, model and world may each be
 * absent, and the methods then do nothing or return a neutral answer. Two positions are kept
 * apart, the set position stored here and the body's own position in the instance. Footsteps and
 * gameplay events travel the other way, from the body through static-style callbacks to the
 * handlers registered here.
 */
#include "animation/runtime/creatures/AnimatedCreature.h"

#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/clips/AnimFormat.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/lists/AnimList.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/rigs/BlockSelection.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/globals/IAnimationSource.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/bodies/CreatureModelInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include "graphics/world/ICreatureModelFactory.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <cmath>
#include <cstring>

using namespace CreatureAnim;

cAnimatedCreature::cAnimatedCreature(const float position[3], const float orientation[4])
{
    std::memcpy(mPosition, position, sizeof(mPosition));
    std::memcpy(mOrientation, orientation, sizeof(mOrientation));
}

// Gives back the references held on the instance, the look target and the attached child. Each
// pointer is cleared once its reference is gone.
cAnimatedCreature::~cAnimatedCreature()
{
    if (mInstance)
        mInstance->Release();
    mInstance = nullptr;
    if (mLookTarget)
        mLookTarget->Release();
    mLookTarget = nullptr;
    if (mAttachedChild)
        mAttachedChild->Release();
    mAttachedChild = nullptr;
}

// Drops one reference and destroys the creature when none is left. A return of 0 means the object
// is gone and must not be touched again.
int32_t cAnimatedCreature::Release()
{
    const int32_t count = mRefCount - 1 > 0 ? mRefCount - 1 : 0;
    mRefCount = count;
    if (count > 0)
        return count;
    // With the count back at 1, an object that takes and drops a reference during the clean-up
    // goes 1, 2, 1 and does not reach zero again.
    mRefCount = 1; // the clean-up must not release it a second time
    if (mInstance && mWorld)
        mWorld->DestroyCreature(this);
    delete this;
    return 0;
}

cCreatureModelInstance* cAnimatedCreature::ModelBinding() const
{
    return mInstance ? mInstance->modelInstance : nullptr;
}

// Handle 0 stands for the primary slot. A non-null result also proves that mPlayer is set, which
// StopAnimation and IsMainAnimation rely on when they use mPlayer without a test of their own.
AnimSlot* cAnimatedCreature::SlotOrPrimary(uint32_t handle)
{
    if (!mPlayer)
        return nullptr;
    return handle ? mPlayer->ResolveHandle(handle) : mPlayer->GetPrimarySlot();
}

// --- Play requests ---

void cAnimatedCreature::SetModelFlag(uint32_t bit, bool on)
{
    if (!mModel)
        return;
    // Shifting a 64-bit value by 64 or more is undefined, so larger bit numbers leave the masks
    // alone. The loop over the parts still runs for them and clears each part's dirty flag.
    if (bit < 64)
    {
        const uint64_t value = uint64_t(1) << bit;
        mModel->SetMask(on ? mModel->GetMask() | value : mModel->GetMask() & ~value);
    }
    if (cCreatureModelInstance* binding = ModelBinding())
        for (PartModelEntry& part : binding->parts)
        {
            if (!part.model)
                continue;
            if (bit < 64)
            {
                const uint64_t value = uint64_t(1) << bit;
                part.model->SetMask(on ? part.model->GetMask() | value : part.model->GetMask() & ~value);
            }
            part.model->SetFlags(part.model->GetFlags() & ~kModelFlagPartDirty);
        }
}

uint32_t cAnimatedCreature::StartAnimation(uint32_t listId, int32_t* choiceIndex)
{
    return mPlayer ? mPlayer->StartListAnimation(listId, choiceIndex) : 0;
}

// Starts and triggers in one go. To set weight, looping or times before the animation runs, call
// StartAnimation, then the setters, then TriggerAnimation. The handle is returned even if the
// trigger reports failure; 0 means nothing was started.
uint32_t cAnimatedCreature::PlayAnimation(uint32_t listId, int32_t* choiceIndex)
{
    const uint32_t handle = StartAnimation(listId, choiceIndex);
    if (handle)
        TriggerAnimation(handle);
    return handle;
}

// These setters return false without a player and otherwise the player's own answer. The handle is
// passed on unchanged, so 0 is not turned into the primary slot here as it is in the calls that
// use SlotOrPrimary.
bool cAnimatedCreature::SetPlayMode(uint32_t h, int32_t mode) { return mPlayer && mPlayer->SetPlayMode(h, mode); }
bool cAnimatedCreature::SetIsMain(uint32_t h, int32_t value) { return mPlayer && mPlayer->SetMain(h, value != 0); }
bool cAnimatedCreature::SetBlendInTime(uint32_t h, float s) { return mPlayer && mPlayer->SetBlendInTime(h, s); }
bool cAnimatedCreature::TriggerAnimation(uint32_t h) { return mPlayer && mPlayer->TriggerSlot(h); }
bool cAnimatedCreature::SetWeight(uint32_t h, float w) { return mPlayer && mPlayer->SetWeight(h, w); }
bool cAnimatedCreature::SetLayerParam(uint32_t h, float v) { return mPlayer && mPlayer->SetLayerParam(h, v); }
bool cAnimatedCreature::SetLooping(uint32_t h, int32_t flag) { return mPlayer && mPlayer->SetLoop(h, flag != 0); }
bool cAnimatedCreature::SetLoopCount(uint32_t h, float c) { return mPlayer && mPlayer->SetLoopCount(h, c); }
bool cAnimatedCreature::SetStartTime(uint32_t h, float s) { return mPlayer && mPlayer->SetStartTime(h, s); }
bool cAnimatedCreature::SetBlendOutTime(uint32_t h, float s) { return mPlayer && mPlayer->SetBlendOutTime(h, s); }
bool cAnimatedCreature::SetDuration(uint32_t h, float s) { return mPlayer && mPlayer->SetDuration(h, s); }
bool cAnimatedCreature::SetDurationScale(uint32_t h, float s) { return mPlayer && mPlayer->SetDurationScale(h, s); }
bool cAnimatedCreature::SetStartFlags(uint32_t h, uint32_t f) { return mPlayer && mPlayer->SetStartFlags(h, f); }
bool cAnimatedCreature::SetRequestId(uint32_t h, uint32_t id) { return mPlayer && mPlayer->SetRequestId(h, id); }
bool cAnimatedCreature::SetStartDelay(uint32_t h, float s) { return mPlayer && mPlayer->SetStartDelay(h, s); }
bool cAnimatedCreature::SetStartCallback(uint32_t h, AnimSlotStartCallback callback)
{
    return mPlayer && mPlayer->SetOnStart(h, callback);
}
bool cAnimatedCreature::SetStartCallbackArgs(uint32_t h, uintptr_t word1, uintptr_t word2)
{
    return mPlayer && mPlayer->SetOnStartData(h, word1, word2);
}

int32_t cAnimatedCreature::FindJoints(int32_t* out, int32_t maxCount, const cCreatureRig& rig,
                                      const BlockSelector& selector)
{
    return SelectBlocks(out, maxCount, rig, selector, false, false);
}

AnimSlot* cAnimatedCreature::GetPrimarySlot(cCreatureAnimPlayer* player)
{
    return player ? player->GetPrimarySlot() : nullptr;
}

bool cAnimatedCreature::ForceResolveAnimation(uint32_t h) { return mPlayer && mPlayer->ForceResolvePending(h); }

// No primary slot counts as finished. A slot that is still idle has not begun and so is not
// finished, and neither is a started slot that has no animation instance.
bool cAnimatedCreature::IsPrimaryFinished()
{
    const AnimSlot* slot = mPlayer ? mPlayer->GetPrimarySlot() : nullptr;
    if (!slot)
        return true;
    return slot->mState != kSlotIdle && slot->mAnimInstance && !slot->mAnimInstance->playing;
}

void cAnimatedCreature::BeginFrame(bool force)
{
    const int32_t frame = mWorld ? mWorld->CurrentFrame() : 0;
    // Makes repeated calls within one world frame harmless to the pose: the first call in frame 12
    // clears it and stores 12, and a second finds 12 >= 12 and leaves. With force the clearing
    // happens regardless.
    if (!force && mLastPoseFrame >= frame)
        return;
    if (mInstance)
    {
        mInstance->ClearFrame();
        mInstance->stepEvents = 1;
    }
    // The frame is noted even when there is no instance, so one created later in the same frame is
    // not cleared until the next frame or a forced call.
    mLastPoseFrame = frame;
}

// Writes just what is known, so callers should set their variables beforehand: without a primary
// slot nothing is written, and without an animation instance the play time and loop count stay as
// they were. Any pointer may be null.
void cAnimatedCreature::GetPrimaryAnimation(uint32_t* requestId, float* playTime, int32_t* loopsDone, uint32_t* handle)
{
    const AnimSlot* slot = mPlayer ? mPlayer->GetPrimarySlot() : nullptr;
    if (!slot)
        return;
    if (requestId)
        *requestId = slot->mRequestId;
    if (handle)
        *handle = mPlayer->MakeHandle(slot);
    if (slot->mAnimInstance)
    {
        if (playTime)
            *playTime = float(slot->mPlayTime);
        if (loopsDone)
            *loopsDone = slot->mLoopsDone;
    }
}

bool cAnimatedCreature::GetAnimationTimes(uint32_t handle, float* duration, float* playTime)
{
    const AnimSlot* slot = mPlayer ? mPlayer->ResolveHandle(handle) : nullptr;
    // A slot linked to another handle has no times of its own to report, so it is refused like an
    // unknown handle. Handle 0 is not read as the primary slot here.
    if (!slot || slot->mLinkedHandle != 0)
        return false;
    if (duration)
        *duration = slot->mAnimInstance ? float(slot->mAnimInstance->duration) : 0.0f;
    if (playTime)
        *playTime = float(slot->mPlayTime);
    return true;
}

// Gives the length of the first animation in the list entry that can be bound to this creature's
// rig. It returns 0 when the length is unknown: no source, entry or rig, no playable animation, or
// a clip that is not cached.
float cAnimatedCreature::GetListAnimationDuration(uint32_t listId)
{
    IAnimationSource* manager = RunningAnimationSource();
    const AnimListEntry* entry = manager ? manager->FindAnimList(listId) : nullptr;
    // With several choices the length would depend on which one gets picked, so just a single
    // choice has a definite answer.
    if (!entry || entry->mChoices.size() != 1)
        return 0;
    cCreatureRig* rig = mInstance ? mInstance->GetRig() : nullptr;
    if (!rig)
        return 0;
    for (const AnimListAnimation& choice : entry->mChoices.front().animations)
    {
        bool playable = FindBinding(rig, choice.id, nullptr);
        if (!playable)
            if (cAnimation* animation = FindCachedAnimation(choice.id))
                if (cAnimBinding* binding = GetBinding(rig, animation))
                {
                    // The binding is wanted merely as proof that the clip fits the rig, so the
                    // reference that came with it is given back at once.
                    binding->Release();
                    playable = true;
                }
        if (!playable)
            continue;
        // A duration of zero or more in the list overrides the clip's own length; a negative one
        // means the clip decides.
        if (choice.duration >= 0)
            return choice.duration * choice.durationScale;
        const cAnimation* animation = FindCachedAnimation(choice.id);
        if (!animation)
            return 0;
        // N frames span N - 1 intervals: 31 frames with a frame duration of 0.5 and a scale of 2
        // give 30 * 0.5 * 2 = 30.
        return float((double(animation->Header().frameCount) - 1.0) * double(animation->Header().frameDuration) *
                     double(choice.durationScale));
    }
    return 0;
}

// Returns true whether or not there was a slot to stop, so the result does not tell if anything
// was playing.
bool cAnimatedCreature::StopAnimation(uint32_t handle)
{
    if (AnimSlot* slot = SlotOrPrimary(handle))
        mPlayer->StopSlot(*slot, false);
    return true;
}

bool cAnimatedCreature::IsMainAnimation(uint32_t handle)
{
    const AnimSlot* slot = SlotOrPrimary(handle);
    // A negative mMainSlot means that no slot is the main one.
    return slot && mPlayer->mMainSlot >= 0 && mPlayer->SlotIndex(slot) == mPlayer->mMainSlot;
}

bool cAnimatedCreature::IsRequestActive(uint32_t requestId)
{
    if (!mPlayer)
        return false;
    // Both lists hold indices into mSlots, with a negative entry for an empty place, so the sign
    // has to be tested before indexing. A matching request whose slot has no animation instance
    // yet does not count as active.
    for (const int32_t* list : {mPlayer->mQueue, mPlayer->mLayers})
        for (int32_t i = 0; i < kAnimSlotCount; ++i)
            if (list[i] >= 0 && mPlayer->mSlots[list[i]].mAnimInstance &&
                mPlayer->mSlots[list[i]].mRequestId == requestId)
                return true;
    return false;
}

void cAnimatedCreature::ClearQueuedAnimations()
{
    if (mPlayer)
        mPlayer->ClearQueue();
}

// A handle with no slot or no animation instance also answers true, so a caller waiting for an
// animation to fade does not wait on one that is gone.
bool cAnimatedCreature::IsBlendingOut(uint32_t handle)
{
    const AnimSlot* slot = SlotOrPrimary(handle);
    return !slot || !slot->mAnimInstance || slot->mState == kSlotBlendingOut;
}

bool cAnimatedCreature::LoopsForever(uint32_t handle)
{
    const AnimSlot* slot = SlotOrPrimary(handle);
    // -1 is the mark for endless looping and is stored exactly in a float, so the direct
    // comparison holds.
    return slot && slot->mAnimInstance && slot->mLoopCount == -1.0f;
}

// The whole part is the number of loops done and the rest is the place within the current loop.
// With duration 2, time 2.5 and 3 loops done, x is 1.25 and the result 3.25.
float cAnimatedCreature::GetPlayPosition(uint32_t handle)
{
    const AnimSlot* slot = SlotOrPrimary(handle);
    if (!slot || !slot->mAnimInstance)
        return 0;
    const double duration = slot->mAnimInstance->duration;
    double fraction = 0;
    if (duration > 0)
    {
        const double x = slot->mAnimInstance->time / duration;
        fraction = x - std::trunc(x);
        // A negative time counts back from the end of the loop: time -0.5 of duration 2 gives
        // -0.25 and then 0.75.
        if (fraction < 0)
            fraction = 1 + fraction;
    }
    return float(fraction) + float(slot->mLoopsDone);
}

// --- Look target, transform, colours, model ---

void cAnimatedCreature::LookAtPoint(const float point[3], bool marked)
{
    // A look target set earlier stays held; the mode alone decides that the point is used. LookAt
    // sets mode 0 to go back to a creature.
    mLookMode = marked ? 2 : 1;
    std::memcpy(mLookPoint, point, sizeof(mLookPoint));
}

void cAnimatedCreature::LookAt(cAnimatedCreature* target, int32_t kind, uint32_t value)
{
    mLookMode = 0;
    mLookTargetKind = kind;
    // Kind and value are updated even for the same target, but the reference is exchanged just
    // when the target changes. The held reference is given back by ClearLookTarget or the
    // destructor.
    if (target != mLookTarget)
    {
        zostl::IntrusivePtrAssign(mLookTarget, target);
    }
    mLookTargetValue = value;
}

void cAnimatedCreature::LookAtCreature(cAnimatedCreature* target) { LookAt(target, 1, 0); }
void cAnimatedCreature::LookAtCreatureJoint(cAnimatedCreature* target, uint32_t value) { LookAt(target, 2, value); }

void cAnimatedCreature::ClearLookTarget()
{
    // Goes back to looking at a point, with the fixed default (0, -10, 0), rather than to a mode
    // of its own for no target.
    mLookMode = 1;
    mLookPoint[0] = 0;
    mLookPoint[1] = -10;
    mLookPoint[2] = 0;
    if (mLookTarget)
        mLookTarget->Release();
    mLookTarget = nullptr;
}

void cAnimatedCreature::SyncTransform(bool settle)
{
    if (!mInstance)
        return;
    mInstance->SetTransform(mPosition, mOrientation, nullptr);
    // Must come after SetTransform: the last-step transform is taken from the body's fresh
    // position and orientation, so the two agree and the placement leaves no difference between
    // steps.
    mInstance->SetLastStepTransform(mInstance->position, mInstance->orientation);
    mInstance->UpdateTracking(settle ? 1e8f : 0.0f);
    ApplyModelState(mWorld && mWorld->TuningSwitch(kColourByLevelProperty), false);
}

// Moves the set position and carries the body along, keeping whatever offset the two had. With the
// set position at 10 and the body at 12, a move to 100 puts the body at 102.
void cAnimatedCreature::MoveTo(const float position[3], bool settle)
{
    if (!mInstance)
    {
        std::memcpy(mPosition, position, sizeof(mPosition));
        return;
    }
    // The offset has to be measured before mPosition is overwritten and put back after
    // SetTransform, which is given the set position without it.
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = mInstance->position[i] - mPosition[i];
    std::memcpy(mPosition, position, sizeof(mPosition));
    mInstance->SetTransform(mPosition, mOrientation, nullptr);
    for (int i = 0; i < 3; ++i)
        mInstance->position[i] = mInstance->setPosition[i] = mPosition[i] + d[i];
    mInstance->SetLastStepTransform(mInstance->position, mInstance->orientation);
    mInstance->UpdateTracking(settle ? 1e8f : 0.0f);
    ApplyModelState(mWorld && mWorld->TuningSwitch(kColourByLevelProperty), false);
}

void cAnimatedCreature::MoveWith(const float position[3])
{
    const float d[3] = {position[0] - mPosition[0], position[1] - mPosition[1], position[2] - mPosition[2]};
    const float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Compares squares to avoid a square root. The negated test also sends a distance that is not
    // a number to MoveTo.
    if (!mInstance || !(squared <= kWalkJump * kWalkJump))
    {
        MoveTo(position, false);
        return;
    }
    // Within the limit just the set position changes. The body stays where it is, so the two
    // positions may differ until something else moves it.
    std::memcpy(mPosition, position, sizeof(mPosition));
}

// Points into the instance and is valid no longer than it. This is the body's position, while
// GetPosition copies the set position.
const float* cAnimatedCreature::GetInstancePosition() const
{
    return mInstance ? mInstance->position : nullptr;
}

void cAnimatedCreature::SetCreatureColor(int32_t index, const float colour[3])
{
    cCreatureRig* rig = mInstance ? mInstance->GetRig() : nullptr;
    if (!rig || index < 0 || index >= 3)
        return;
    // The colour is stored in the rig, not in this creature, and index runs from 0 to 2.
    std::memcpy(rig->colors[index], colour, sizeof(rig->colors[index]));
}

bool cAnimatedCreature::IsModelLoaded()
{
    // IsModelReady finds nothing to object to when there is no model at all, so the existence of
    // one is tested first.
    if (!mInstance || (!mModel && !ModelBinding()))
        return false;
    return IsModelReady();
}

bool cAnimatedCreature::GetAnimationControlRange(int32_t index, float range[2])
{
    CreatureAnimationControl control;
    cCreatureModelInstance* binding = ModelBinding();
    if (!binding || !binding->GetAnimationControl(index, control))
        return false;
    range[0] = control.range[0];
    range[1] = control.range[1];
    return true;
}

bool cAnimatedCreature::SetAnimationControl(int32_t index, float value)
{
    cCreatureModelInstance* binding = ModelBinding();
    return binding && binding->SetAnimationControl(index, value);
}

// Reports the whole model's mask, or else that of the first part that has a model. SetLayerMask
// writes the same mask to them all, so after it one model can speak for the rest.
uint64_t cAnimatedCreature::GetLayerMask()
{
    if (mModel)
        return mModel->GetMask();
    if (const cCreatureModelInstance* binding = ModelBinding())
        for (const PartModelEntry& part : binding->parts)
            if (part.model)
                return part.model->GetMask();
    return 0;
}

void cAnimatedCreature::SetLayerMask(uint64_t mask)
{
    if (mModel)
        mModel->SetMask(mask);
    // A part may be the very model in mModel, which has its mask already and is skipped.
    if (cCreatureModelInstance* binding = ModelBinding())
        for (PartModelEntry& part : binding->parts)
            if (part.model && part.model != mModel)
                part.model->SetMask(mask);
}

bool cAnimatedCreature::GetModelBounds(float box[6])
{
    const cCreatureRig* rig = mInstance ? mInstance->GetRig() : nullptr;
    if (!rig)
        return false;
    for (int i = 0; i < 3; ++i)
    {
        // The first three floats are the origin corner and the last three the opposite one: origin
        // -1, extent 3 and scale 2 give -2 and 4.
        box[i] = rig->boundsOrigin[i] * mScale;
        box[3 + i] = (rig->boundsOrigin[i] + rig->boundsExtent[i]) * mScale;
    }
    return true;
}

bool cAnimatedCreature::IsModelReady() const
{
    if (mModel && !(mModel->GetFlags() & kModelFlagReady))
        return false;
    if (const cCreatureModelInstance* binding = ModelBinding())
        for (const PartModelEntry& part : binding->parts)
            if (part.model && !(part.model->GetFlags() & kModelFlagReady))
                return false;
    return true;
}

void cAnimatedCreature::SetModelOwner(void* owner)
{
    if (mModel)
        mModel->SetOwner(owner);
    if (cCreatureModelInstance* binding = ModelBinding())
        for (PartModelEntry& part : binding->parts)
            if (part.model)
                part.model->SetOwner(owner);
}

void cAnimatedCreature::SetGaitEnabled(bool enabled)
{
    if (mInstance)
        mInstance->SetGaitEnabled(enabled);
}

bool cAnimatedCreature::LoadGaitRows(const char* suffix)
{
    if (!mInstance)
        return false;
    // Null is turned into an empty suffix before it is stored. The stored suffix is then the one
    // used for loading.
    mInstance->gaitSuffix = suffix ? suffix : "";
    return mInstance->LoadAllGaitRows(mInstance->GaitSuffix(), 0);
}

void cAnimatedCreature::SetFollowGround(uint8_t value)
{
    if (mInstance)
        mInstance->followGround = value;
}

void cAnimatedCreature::SetGroundFeet(uint8_t value)
{
    if (mInstance)
        mInstance->groundFeet = value;
}

void cAnimatedCreature::SetFootStepSound(int32_t id, uint8_t enabled, uint8_t second, int32_t value, int32_t last)
{
    if (mInstance)
        mInstance->footStepSound = {id, enabled, second, value, last};
}

// The record is passed by reference so that the handler can fill in fields; BodyFootStep reads the
// surface kind from it afterwards. The return value is the handler's, or false when none is set.
bool cAnimatedCreature::ReportFootstep(cCreatureFootstep& footstep)
{
    if (!mFootstepHandler)
        return false;
    footstep.mCreature = this;
    return mFootstepHandler(mFootstepContext, footstep);
}

bool cAnimatedCreature::ReportAnimEvent(uint32_t assetId, float kind, float damageKind)
{
    return mAnimEventHandler && mAnimEventHandler(mAnimEventContext, this, assetId, kind, damageKind);
}

void cAnimatedCreature::SetEventCallback(CreatureStepCallback callback)
{
    if (mInstance)
        mInstance->eventCallback = callback;
}

void cAnimatedCreature::SetGameplayCallback(CreatureGameplayCallback callback)
{
    if (mInstance)
        mInstance->gameplayCallback = callback;
}

// Receives a footstep from a body and finds the creature through the body's back pointer. On
// false, for a missing creature, a joint index out of range or a step the handler did not take,
// effect and footValue are left unwritten.
bool cAnimatedCreature::BodyFootStep(cCreatureInstance* body, int32_t joint, float value, int32_t one,
                                     int32_t crossing, uint32_t* effect, int32_t* footValue)
{
    (void)value, (void)one, (void)crossing;
    cAnimatedCreature* creature = body ? body->creature : nullptr;
    if (!creature || joint < 0 || size_t(joint) >= body->joints.size())
        return false;
    const CreatureJoint& record = body->joints[size_t(joint)];
    cCreatureFootstep footstep;
    std::memcpy(footstep.mFootOffset, record.position, sizeof(footstep.mFootOffset));
    // A part without extents counts as half a unit each way, as the foot-step sounds take it.
    const auto full = [&](int axis) {
        const float half = record.block ? record.block->halfExtents[axis] : 0.0f;
        // Turns half extents into full size: 0.2 becomes 0.4, while a missing block or a zero
        // extent becomes 1. The body's scale is not applied here but handed over in mScale.
        return 2.0f * (half > 0 ? half : 0.5f);
    };
    footstep.mFootWidth = full(0);
    footstep.mFootLength = full(1);
    footstep.mScale = body->scale;
    footstep.mPlanted = true;
    if (!creature->ReportFootstep(footstep))
        return false;
    if (effect)
        *effect = 0;
    if (footValue)
        *footValue = footstep.mSurfaceKind >= 0 ? footstep.mSurfaceKind : 0;
    // A negative surface kind is reported to the body as 0.
    return true;
}

void cAnimatedCreature::BodyGameplayEvent(cCreatureInstance* body, uint32_t id, float parameter1, float parameter2)
{
    if (cAnimatedCreature* creature = body ? body->creature : nullptr)
        creature->ReportAnimEvent(id, parameter1, parameter2);
}

// Settles which model mModel refers to. With a binding it is refreshed from the binding on each
// call and nothing is created; without one a model is created the first time that world, factory,
// instance and rig are all there.
void cAnimatedCreature::EnsureModel()
{
    if (cCreatureModelInstance* binding = ModelBinding())
    {
        mModel = binding->model;
        return;
    }
    if (mModel || !mWorld || !mWorld->ModelFactory() || !mInstance || !mInstance->GetRig())
        return;
    mModel = mWorld->ModelFactory()->CreateModel(kNullModelInstance, kNullModelGroup, 0);
    if (!mModel)
        return;
    mModel->SetFlags(mModel->GetFlags() | kModelFlagCreature);
    const cCreatureRig& rig = *mInstance->GetRig();
    float box[6];
    for (int i = 0; i < 3; ++i)
    {
        const float a = rig.boundsOrigin[i];
        const float b = rig.boundsOrigin[i] + rig.boundsExtent[i];
        // Extents may be negative, so the corners are sorted: origin 2 with extent -3 gives a box
        // from -1 to 2.
        box[i] = std::fmin(a, b);
        box[3 + i] = std::fmax(a, b);
    }
    mModel->SetBounds(box, rig.boundsDiagonal * 0.5f);
}

// Levels 0, 1 and 2 give red, magenta and blue. Any other level leaves colour untouched, and since
// ApplyModelState fills it with the tint first, the tint remains.
void cAnimatedCreature::LevelColor(int32_t level, float colour[4])
{
    static constexpr float kColours[3][4] = {{1, 0, 0, 1}, {1, 0, 1, 1}, {0, 0, 1, 1}};
    if (level >= 0 && level < 3)
        std::memcpy(colour, kColours[level], sizeof(kColours[level]));
}

// Pushes the body's current state to the renderer. A binding gets the colour, visibility and level
// and ends the call; a single model gets position, rotation and scale, and neither argument
// affects it.
void cAnimatedCreature::ApplyModelState(bool colourByLevel, bool hide)
{
    if (!mInstance)
        return;
    const int32_t level = EffectiveLevel();
    if (cCreatureModelInstance* binding = ModelBinding())
    {
        float colour[4];
        std::memcpy(colour, mTint, sizeof(colour));
        bool tintFlag = mTintFlag != 0;
        if (colourByLevel)
        {
            LevelColor(level, colour);
            tintFlag = false;
        }
        // Hiding is done through an alpha of 0, and the colour parts are passed on as they are.
        binding->Update(mWorld ? mWorld->ScratchTransforms() : nullptr, colour[0], colour[1], colour[2],
                        hide ? 0.0f : colour[3], level == 2, level > 0, tintFlag);
        return;
    }
    if (!mModel)
        return;
    mModel->SetPosition(mInstance->position);
    mModel->SetFlags(mModel->GetFlags() | kModelFlagPositionChanged);
    mModel->BumpChangeCount();
    // Negating x, y and z of a unit quaternion reverses the turn, and the matrix of the reversed
    // turn is the transpose. GetBoneTransform reaches the same layout by swapping the indices.
    const float conjugate[4] = {-mInstance->orientation[0], -mInstance->orientation[1], -mInstance->orientation[2],
                                mInstance->orientation[3]};
    const Matrix3 rotation = QuaternionToMatrix(conjugate);
    mModel->SetRotation(rotation.m);
    mModel->SetFlags(mModel->GetFlags() | kModelFlagRotationChanged);
    mModel->BumpChangeCount();
    mModel->SetScale(mInstance->scale);
    mModel->BumpChangeCount();
}

// --- The track view ---

void cAnimatedCreature::RegisterOverlayTrack(uint32_t track)
{
    // The new track is not recorded here; SetGaitOverlayTrack does that. If the gait overlay is
    // already this track it keeps playing.
    if (!mPlayer)
        return;
    // An overlay takes the gait overlay's place.
    if (mPlayer->mMoveHandle && mPlayer->mMoveHandle != track)
        mPlayer->StopByHandle(mPlayer->mMoveHandle, false);
}

// In the track calls 0 means no track, not the primary slot as in the handle calls above.
bool cAnimatedCreature::IsTrackKnown(uint32_t track)
{
    return mPlayer && track && mPlayer->ResolveHandle(track);
}

bool cAnimatedCreature::HasTrackStarted(uint32_t track)
{
    const AnimSlot* slot = mPlayer && track ? mPlayer->ResolveHandle(track) : nullptr;
    return slot && slot->mState != kSlotIdle;
}

// An unknown or emptied track counts as ended, so waiting on it finishes. A slot still waiting to
// start does not, even though its animation is not playing.
bool cAnimatedCreature::HasTrackEnded(uint32_t track)
{
    const AnimSlot* slot = mPlayer && track ? mPlayer->ResolveHandle(track) : nullptr;
    if (!slot || !slot->Occupied())
        return true;
    return slot->mState == kSlotBlendingOut || (slot->mAnimInstance && slot->mState != kSlotIdle && !slot->mAnimInstance->playing);
}

uint32_t cAnimatedCreature::GetTrackAnimId(uint32_t track)
{
    const AnimSlot* slot = mPlayer && track ? mPlayer->ResolveHandle(track) : nullptr;
    return slot ? slot->mRequestId : 0;
}

uint32_t cAnimatedCreature::GetListCurrentTrack()
{
    const AnimSlot* slot = mPlayer ? mPlayer->GetPrimarySlot() : nullptr;
    return slot ? mPlayer->MakeHandle(slot) : 0;
}

uint32_t cAnimatedCreature::GetGaitOverlayTrack() { return mPlayer ? mPlayer->mMoveHandle : 0; }
void cAnimatedCreature::SetGaitOverlayTrack(uint32_t track)
{
    if (mPlayer)
        mPlayer->mMoveHandle = track;
}
uint32_t cAnimatedCreature::GetGaitBaseTrack() { return mPlayer ? mPlayer->mIdleHandle : 0; }
void cAnimatedCreature::SetGaitBaseTrack(uint32_t track)
{
    if (mPlayer)
        mPlayer->mIdleHandle = track;
}

void cAnimatedCreature::AttachModel(ICreatureAnimTracks* other, int32_t slot)
{
    // Another creature rides on this one: it is held and follows its set position.
    auto* child = dynamic_cast<cAnimatedCreature*>(other);
    // For a child that is already held just the slot changes, and its reference count is left
    // alone.
    if (child == mAttachedChild)
    {
        mAttachedSlot = slot;
        return;
    }
    // Takes a reference on the new child and drops the old one. If other is not a
    // cAnimatedCreature the cast gave null, so the held child is let go and the slot becomes -2,
    // the mark for nothing attached.
    zostl::IntrusivePtrAssign(mAttachedChild, child);
    mAttachedSlot = child ? slot : -2;
}

void cAnimatedCreature::ReleaseAttachedChild()
{
    if (mAttachedChild)
        mAttachedChild->Release();
    mAttachedChild = nullptr;
    mAttachedSlot = -2;
}

void cAnimatedCreature::SetRates(float rate, float scale)
{
    // The scale kept here is the one GetModelBounds applies; the instance has a scale of its own,
    // which this call does not change.
    mSpeedFactor = rate;
    mScale = scale;
}

// Finds one joint and writes its world transform as sixteen floats. On false out is not written.
bool cAnimatedCreature::GetBoneTransform(uint32_t boneId, float out[16], uint32_t flags)
{
    (void)flags;
    if (!mInstance || mInstance->joints.empty())
        return false;
    // A bone is named by a capability of its block ("root" the rig's root block), else by its
    // block's prop instance id, else by its block index.
    const CreatureJoint* joint = nullptr;
    if (boneId == kCapabilityRoot)
        joint = &mInstance->joints[0];
    for (const CreatureJoint& j : mInstance->joints)
    {
        // The break further down leaves just the loop over ids, so this test ends the walk over
        // the joints; the first joint with the capability wins.
        if (joint)
            break;
        if (!j.block)
            continue;
        for (uint32_t id : j.block->capabilities.ids)
            if (id == boneId)
            {
                joint = &j;
                break;
            }
    }
    for (const CreatureJoint& j : mInstance->joints)
        if (!joint && j.block && j.block->instanceId == boneId)
            joint = &j;
    // The index comes last, so a small number that is also a capability or an instance id picks
    // that joint instead.
    if (!joint && boneId < mInstance->joints.size())
        joint = &mInstance->joints[boneId];
    if (!joint)
        return false;
    float q[4];
    // Joint rotation and position are relative to the body, so the body's orientation is applied
    // to both before its position is added. No scale is applied here.
    QuatMultiply(q, mInstance->orientation, joint->rotation);
    float p[3];
    QuatRotate(p, mInstance->orientation, joint->position);
    const Matrix3 m = QuaternionToMatrix(q);
    // Row vectors: rows are the bone's axes in world space, the fourth its position.
    for (int r = 0; r < 3; ++r)
    {
        // Row and column are swapped while copying: out[1] is taken from m.m[3].
        for (int c = 0; c < 3; ++c)
            out[4 * r + c] = m.m[3 * c + r];
        out[4 * r + 3] = 0;
    }
    for (int c = 0; c < 3; ++c)
        out[12 + c] = mInstance->position[c] + p[c];
    out[15] = 1;
    return true;
}

// Gives the set position, which can differ from the body's after a short MoveWith.
void cAnimatedCreature::GetPosition(float out[3]) { std::memcpy(out, mPosition, sizeof(mPosition)); }
void cAnimatedCreature::GetOrientation(float out[4]) { std::memcpy(out, mOrientation, sizeof(mOrientation)); }
void cAnimatedCreature::SetOrientation(const float q[4])
{
    std::memcpy(mOrientation, q, sizeof(mOrientation));
}
void cAnimatedCreature::GetLookPoint(float out[3]) { std::memcpy(out, mLookPoint, sizeof(mLookPoint)); }
void cAnimatedCreature::SetLookPoint(const float point[3]) { std::memcpy(mLookPoint, point, sizeof(mLookPoint)); }

bool cAnimatedCreature::GetCurrentAnimation(uint32_t& animId, float& time)
{
    const AnimSlot* slot = mPlayer ? mPlayer->GetPrimarySlot() : nullptr;
    if (!slot || !slot->mAnimInstance)
        return false;
    animId = slot->mRequestId;
    // This is the time within the animation instance, whereas GetPrimaryAnimation reports the
    // slot's play time.
    time = float(slot->mAnimInstance->time);
    return true;
}

bool cAnimatedCreature::GetProgress(float time, float& part, float& total)
{
    const AnimSlot* slot = mPlayer ? mPlayer->GetPrimarySlot() : nullptr;
    if (!slot || !slot->mAnimInstance || slot->mAnimInstance->duration <= 0)
        return false;
    total = float(slot->mAnimInstance->duration);
    // Limits the caller's time to the range 0 to total: with a total of 2, time 5 gives 2 and -1
    // gives 0. A time that is not a number gives 0, because fmax returns its other argument.
    part = std::fmin(std::fmax(time, 0.0f), total);
    return true;
}

bool cAnimatedCreature::HasActiveAction()
{
    const AnimSlot* slot = mPlayer ? mPlayer->GetPrimarySlot() : nullptr;
    // The primary slot counts as an action when it is not the main animation and is not fading
    // out. One that has yet to start counts too.
    return slot && !IsMainAnimation(0) && slot->mState != kSlotBlendingOut;
}

// Looking is allowed unless a known list entry forbids it, so an unknown id or a missing animation
// source answers true.
bool cAnimatedCreature::IsLookCapable(uint32_t animId)
{
    IAnimationSource* manager = RunningAnimationSource();
    const AnimListEntry* entry = manager ? manager->FindAnimList(animId) : nullptr;
    // Entries that let the creature move on also let its head follow.
    return !entry || entry->allowLocomotion != 0 || entry->idle != 0;
}
