// The animation player's frame: envelopes, handovers and the blending step.

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/bodies/ChannelApplication.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "animation/runtime/bodies/CreatureInstance.h"

#include <algorithm>
#include <cmath>

bool cCreatureAnimPlayer::SlotEnded(const AnimSlot& slot)
{
    if (slot.mLoopCount == 0)
        return true;
    if (slot.mLoopCount < 0 || !slot.mAnimInstance)
        return false;
    const int32_t n = int32_t(std::ceil(slot.mLoopCount));
    if (slot.mLoopsDone > n - 1)
        return true;
    if (slot.mLoopsDone < n - 1)
        return false;
    const double duration = slot.mAnimInstance->duration;
    double fraction = 0;
    double share = 1;
    if (duration > 0)
    {
        const double position = slot.mAnimInstance->time / duration;
        fraction = position - std::floor(position);
        if (position < 0)
            fraction = 1.0 - fraction;
        share = std::min(std::max(double(slot.mBlendOutTime) / duration, 0.0), 1.0);
    }
    return fraction >= (double(slot.mLoopCount) - double(slot.mLoopsDone)) - share;
}

void cCreatureAnimPlayer::UpdateSlotStates(float dt)
{
    for (int32_t p = 0; p < kAnimSlotCount; ++p)
    {
        if (mLayers[p] < 0)
            continue;
        const int32_t index = mLayers[p];
        AnimSlot& slot = mSlots[index];
        if (!slot.mAnimInstance || slot.mState == kSlotIdle)
            continue;
        if (!slot.mChooser)
            slot.mLoopsDone = int32_t(slot.mAnimInstance->completedLoops);
        if (slot.mState == kSlotBlendingIn || slot.mState == kSlotPlaying)
        {
            if (slot.mState == kSlotBlendingIn)
            {
                slot.mStateTimer -= dt;
                if (slot.mStateTimer <= 0)
                    slot.mState = kSlotPlaying;
            }
            if (SlotEnded(slot))
                StopSlot(slot, false);
        }
        else if (slot.mState == kSlotBlendingOut)
        {
            slot.mStateTimer -= dt;
            if (slot.mStateTimer <= 0)
            {
                RemoveLayer(p);
                continue;
            }
        }
        if (mLayers[p] != index || !slot.mAnimInstance)
            continue;

        // Loop renewal: a fading copy plays the loop out while the slot draws new choices.
        if (slot.mChooser && slot.mState != kSlotBlendingOut &&
            slot.mAnimInstance->time > slot.mAnimInstance->duration - double(slot.mBlendOutTime))
        {
            ++slot.mLoopsDone;
            const int32_t copyIndex = AllocateSlot();
            if (copyIndex >= kAnimSlotCount)
                return; // no free slot: the rest waits for the next frame
            AnimSlot& copy = mSlots[copyIndex];
            ResetSlot(copy);
            CopySlot(copy, slot);
            copy.mChooser = nullptr;
            copy.mChooserData = 0;
            BoundBlendOut(copy, slot);
            const int32_t copyPosition = FirstEmptyLayer();
            if (copyPosition >= 0)
                SetLayer(copyPosition, copyIndex);
            ReturnPooledAnimInstance(slot.mAnimInstance);
            slot.mAnimInstance = nullptr;
            slot.mBlock.reset();
            for (AnimChoice& choice : slot.mChoices)
                choice = AnimChoice();
            slot.mChoiceIndex = 0;
            cAnimation* fallback = nullptr;
            slot.mChooser(slot.mChooserData, this, slot.mChoices, kAnimSlotChoices, &fallback);
            if (BindCurrentChoice(slot))
            {
                slot.mState = kSlotIdle;
                slot.mStateTimer = 0;
            }
            else
            {
                slot.mState = kSlotIdle;
                slot.mStateTimer = 0;
                SetLayer(p, -1);
                const int32_t placeholder = MakePlaceholder(slot, fallback);
                if (placeholder >= 0)
                {
                    mSlots[placeholder].mTriggered = 1;
                    const int32_t position = FirstEmptyLayer();
                    if (position >= 0)
                    {
                        SetLayer(position, placeholder);
                        if (p == mPrimary)
                            mPrimary = position;
                    }
                }
            }
            continue;
        }
        if (slot.mState != kSlotIdle && !slot.mAnimInstance->playing)
            RemoveLayer(p);
    }
}

void cCreatureAnimPlayer::HandOverPendingSlot(uint32_t handle, float dt)
{
    AnimSlot* P = nullptr;
    AnimSlot* S = nullptr;
    ResolveHandlePair(handle, P, S);
    if (!P)
        return;
    P->mStartDelay -= dt;
    if (P->mState != kSlotIdle || !S)
        return;
    const bool placeholderFading = S->mState == kSlotBlendingOut;
    if (!P->mAnimInstance && (placeholderFading || !BindCurrentChoice(*P)))
        return;
    if (P->mStartDelay > 0)
        return;
    const int32_t pIndex = SlotIndex(P);
    const int32_t sIndex = SlotIndex(S);
    if (!placeholderFading)
    {
        cAnimInstance& instance = *P->mAnimInstance;
        instance.looping = P->mLoop != 0;
        const AnimChoice* choice = P->mChoiceIndex < uint32_t(kAnimSlotChoices) ? &P->mChoices[P->mChoiceIndex] : nullptr;
        if (S->mDuration >= 0)
            P->mDuration = S->mDuration;
        else if (choice && choice->duration >= 0)
            P->mDuration = choice->duration;
        if (P->mDuration >= 0)
            instance.duration = double(P->mDuration);
        if (S->mDurationScale != 1.0f)
            P->mDurationScale = S->mDurationScale;
        else if (choice && choice->durationScale != 1.0f)
            P->mDurationScale = choice->durationScale;
        if (P->mDurationScale != 1.0f)
            instance.duration *= double(P->mDurationScale);
        instance.time = -double(P->mStartDelay);
        P->mStartTime = -P->mStartDelay;
        P->mPlayTime = S->mPlayTime;
        const int32_t position = FirstEmptyLayer();
        if (position >= 0)
        {
            const bool primaryWasS = mPrimary >= 0 && mPrimary < kAnimSlotCount && mLayers[mPrimary] == sIndex;
            SetLayer(position, pIndex);
            if (primaryWasS)
                mPrimary = position;
        }
        if (P->mIsMain && mMainSlot == sIndex)
            mMainSlot = pIndex;
    }
    P->mLinkedHandle = 0;
    S->mLinkedHandle = 0;
    if (S->Started())
        BeginStop(*S, !P->mIsMain, false);
    else
        for (int32_t p = 0; p < kAnimSlotCount; ++p)
            if (mLayers[p] == sIndex)
                RemoveLayer(p);
}

bool cCreatureAnimPlayer::ForceResolvePending(uint32_t handle)
{
    AnimSlot* slot = nullptr;
    AnimSlot* partner = nullptr;
    ResolveHandlePair(handle, slot, partner);
    if (!slot)
        return false;
    if (slot->mLinkedHandle == 0)
        return true;
    // The handle may name the placeholder: the pending slot is the one without an instance.
    AnimSlot* pending = slot->mAnimInstance && partner && !partner->mAnimInstance ? partner : slot;
    for (; pending->mChoiceIndex < uint32_t(kAnimSlotChoices); ++pending->mChoiceIndex)
    {
        const uint32_t id = pending->mChoices[pending->mChoiceIndex].instanceId;
        if (id != 0 && !FindCachedAnimation(id))
            LoadAnimationCached(nullptr, id, nullptr);
        const uint32_t before = pending->mChoiceIndex;
        if (id != 0 && FindCachedAnimation(id) && BindCurrentChoice(*pending) && pending->mChoiceIndex == before)
        {
            const float delay = pending->mStartDelay;
            pending->mStartDelay = 0;
            HandOverPendingSlot(MakeHandle(pending), 0.0f);
            if (pending->mLinkedHandle != 0)
                pending->mStartDelay = delay; // could not hand over yet
            return true;
        }
        pending->mChoiceIndex = before;
    }
    return false;
}

void cCreatureAnimPlayer::Evaluate(float dt, bool keyframesOff, bool applyBlocks)
{
    mTotalWeight = mTotalBlockWeight = 0;
    const float F = mFadeTime;
    mFadeTimer = keyframesOff ? std::max(mFadeTimer - dt, 0.0f) : std::min(mFadeTimer + dt, F);
    float b;
    if (F > 0 && dt > 0)
    {
        b = 1.0f - CreatureAnim::SmoothStep(0.0f, F, mFadeTimer);
        mKeyframesVisible = mFadeTimer > 0 ? 1 : 0;
    }
    else if (keyframesOff)
    {
        b = 1;
        mFadeTimer = 0;
        mKeyframesVisible = 0;
    }
    else
    {
        b = 0;
        mFadeTimer = F;
        mKeyframesVisible = 1;
    }
    const float T = mSettleTime;
    if (mInstance && mInstance->motionMeasure > 0.001f)
        mStillTimer = 0;
    else
        mStillTimer = std::min(mStillTimer + dt, T);
    mStillness = CreatureAnim::SmoothStep(0.0f, T, mStillTimer);

    for (int32_t p = 0; p < kAnimSlotCount; ++p)
    {
        const int32_t index = mLayers[p];
        if (index >= 0 && mSlots[index].Occupied())
        {
            if (mSlots[index].mLinkedHandle != 0)
                HandOverPendingSlot(mSlots[index].mLinkedHandle, dt);
        }
        else
            RemoveLayer(p);
    }

    for (int32_t p = 0; p < kAnimSlotCount; ++p)
    {
        if (mLayers[p] < 0 || !mSlots[mLayers[p]].mAnimInstance)
            continue;
        AnimSlot* slot = &mSlots[mLayers[p]];
        slot->mAppliedWeight = slot->mAppliedBlockWeight = 0;
        if (slot->mState == kSlotIdle)
        {
            StartSlot(p, applyBlocks);
            if (mLayers[p] < 0 || !mSlots[mLayers[p]].mAnimInstance)
                continue;
            slot = &mSlots[mLayers[p]];
        }
        if (slot->mState == kSlotIdle)
            continue;
        float e = 1;
        if (slot->mState == kSlotBlendingIn)
            e = slot->mBlendInTime > 0 ? 1.0f - CreatureAnim::SmoothStep(0.0f, slot->mBlendInTime, slot->mStateTimer) : 1.0f;
        else if (slot->mState == kSlotBlendingOut)
            e = slot->mBlendOutTime > 0 ? CreatureAnim::SmoothStep(0.0f, slot->mBlendOutTime, slot->mStateTimer) : 0.0f;
        float w = slot->mSpeedBlendWeight * slot->mWeight * e;
        if (w < 1e-6f)
            w = 0;
        slot->mAppliedWeight = w;
        slot->mAppliedBlockWeight = w * b;
        mTotalWeight += w;
        mTotalBlockWeight += w * b;
        cAnimInstance& instance = *slot->mAnimInstance;
        const bool keepGoing = instance.looping || instance.time < instance.duration;
        slot->mPhase = float(instance.AdvanceBy(double(dt), mKeyframesVisible != 0, true));
        if (!keepGoing)
            instance.playing = false;
        slot->mPlayTime += double(dt);
    }
    mTotalWeight = std::clamp(mTotalWeight, 0.0f, 1.0f);
    if (mInstance)
        mInstance->ClearChannel1();

    for (int32_t p = 0; p < kAnimSlotCount; ++p)
    {
        if (mLayers[p] < 0)
            continue;
        AnimSlot& slot = mSlots[mLayers[p]];
        if (!slot.mAnimInstance || slot.mState == kSlotIdle)
            continue;
        if (mKeyframesVisible && slot.mAppliedWeight > 0 && mInstance)
        {
            ApplyAnimationToBody(*mInstance, *slot.mAnimInstance, slot.mAppliedWeight, true, false, !slot.mAnimApplied,
                                 slot.mPlayMode == kSlotLayered ? slot.mLayerParam : 0.0f);
            slot.mAnimApplied = 1;
        }
        else
            slot.mAnimApplied = 0;
        if (applyBlocks && slot.mAppliedBlockWeight > 0 && slot.mBlock && mInstance)
        {
            slot.mBlock->Apply(slot.mBlock->WeightScale() * slot.mPhase, *mInstance, *slot.mAnimInstance,
                               slot.mAppliedBlockWeight, 1, 0, !slot.mBlockApplied);
            slot.mBlockApplied = 1;
        }
        else
            slot.mBlockApplied = 0;
    }
    if (mInstance)
        mInstance->FinishChannels();
}
