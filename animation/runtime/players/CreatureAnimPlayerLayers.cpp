// The layer list, the pending queue and the main slot of the animation player.

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"

#include <algorithm>
#include <cmath>

void cCreatureAnimPlayer::SetLayer(int32_t position, int32_t slotIndex)
{
    if (position < 0 || position >= kAnimSlotCount)
        return;
    const int32_t held = mLayers[position];
    if (slotIndex == -1 && held >= 0)
    {
        AnimSlot* idle = ResolveHandle(mIdleHandle);
        AnimSlot* move = ResolveHandle(mMoveHandle);
        if (mIdleHandle != 0 && idle && SlotIndex(idle) == held)
        {
            idle->mSpeedBlendWeight = 1;
            mIdleHandle = 0;
            if (move)
                move->mSpeedBlendWeight = 0;
        }
        else if (mMoveHandle != 0 && move && SlotIndex(move) == held)
        {
            move->mSpeedBlendWeight = 0;
            mMoveHandle = 0;
            if (idle)
                idle->mSpeedBlendWeight = 1;
        }
    }
    mLayers[position] = slotIndex;
}

void cCreatureAnimPlayer::EmptyPositionsHolding(int32_t slotIndex)
{
    for (int32_t p = 0; p < kAnimSlotCount; ++p)
        if (mLayers[p] == slotIndex)
            SetLayer(p, -1);
}

int32_t cCreatureAnimPlayer::FirstEmptyLayer() const
{
    for (int32_t p = 0; p < kAnimSlotCount; ++p)
        if (mLayers[p] < 0)
            return p;
    return -1;
}

int32_t cCreatureAnimPlayer::PopQueue()
{
    for (int32_t p = 0; p < kAnimSlotCount; ++p)
    {
        if (mLayers[p] >= 0 && mSlots[mLayers[p]].Occupied())
            continue;
        while (mQueueHead >= 0)
        {
            const int32_t at = mQueueHead;
            const int32_t slot = mQueue[at];
            mQueue[at] = -1;
            if (at == mQueueTail)
                mQueueHead = mQueueTail = -1;
            else
                mQueueHead = (at + 1) % kAnimSlotCount;
            if (slot >= 0 && mSlots[slot].Occupied())
            {
                SetLayer(p, slot);
                return p;
            }
        }
        break; // the queue is empty
    }
    return mPrimary;
}

int32_t cCreatureAnimPlayer::PutMainSlotBack()
{
    AnimSlot* main = MainSlot();
    if (!main)
        return mPrimary;
    EmptyPositionsHolding(mMainSlot);
    for (int32_t p = 0; p < kAnimSlotCount; ++p)
        if (mLayers[p] < 0 || !mSlots[mLayers[p]].Occupied())
        {
            if (main->mAnimInstance)
                main->mAnimInstance->Stop();
            main->mState = kSlotIdle;
            main->mStateTimer = 0;
            SetLayer(p, mMainSlot);
            return p;
        }
    return mPrimary;
}

void cCreatureAnimPlayer::BeginStop(AnimSlot& slot, bool resetWhenIdle, bool immediate)
{
    if (!immediate && slot.Occupied() && slot.Started())
    {
        if (slot.mState != kSlotBlendingOut)
        {
            slot.mState = kSlotBlendingOut;
            slot.mStateTimer = slot.mBlendOutTime;
        }
        return;
    }
    if (resetWhenIdle)
    {
        ResetSlot(slot);
        return;
    }
    if (slot.mAnimInstance)
        slot.mAnimInstance->Stop();
    slot.mStateTimer = 0;
    slot.mState = kSlotIdle;
}

void cCreatureAnimPlayer::BoundBlendOut(AnimSlot& S, const AnimSlot& N)
{
    if (S.mState == kSlotIdle)
        return;
    if (S.mState == kSlotBlendingIn || S.mState == kSlotBlendingOut)
    {
        float c = 0;
        if (S.mState == kSlotBlendingIn)
        {
            float f = S.mBlendInTime > 1e-5f ? S.mStateTimer / S.mBlendInTime : 0.0f;
            if (!(f > 0))
                f = 0;
            c = f < 0.99999f ? N.mBlendInTime / (1.0f - f) : 0.0f;
        }
        else
        {
            float g = S.mBlendOutTime > 1e-5f ? S.mStateTimer / S.mBlendOutTime : 0.0f;
            if (!(g > 0))
                g = 0;
            if (g > 1)
                g = 1;
            c = g > 1e-5f ? N.mBlendInTime / g : 0.0f;
        }
        S.mBlendOutTime = std::min(S.mBlendOutTime, c);
        S.mStateTimer = std::min(S.mStateTimer, S.mBlendOutTime);
    }
    else
    {
        S.mBlendOutTime = std::min(S.mBlendOutTime, N.mBlendInTime);
        S.mStateTimer = S.mBlendOutTime;
    }
    if (S.mPlayMode != kSlotLayered)
        S.mState = S.mBlendOutTime > 0 ? kSlotBlendingOut : kSlotIdle;
}

void cCreatureAnimPlayer::SupersedeLayers(int32_t slotIndex, bool resetMain)
{
    if (slotIndex < 0 || slotIndex >= kAnimSlotCount)
        return;
    for (int32_t p = 0; p < kAnimSlotCount; ++p)
    {
        const int32_t held = mLayers[p];
        if (held < 0 || held == slotIndex)
            continue;
        AnimSlot& slot = mSlots[held];
        BoundBlendOut(slot, mSlots[slotIndex]);
        if (slot.mState == kSlotIdle)
        {
            SetLayer(p, -1);
            if (held != mMainSlot || resetMain)
                ResetSlot(slot);
        }
    }
}

void cCreatureAnimPlayer::ChooseNextPrimary()
{
    if (mPrimary < 0 || mPrimary >= kAnimSlotCount)
        return;
    const int32_t remembered = mLayers[mPrimary];
    if (!QueueEmpty())
    {
        mPrimary = PopQueue();
        if (mPrimary >= 0 && mPrimary < kAnimSlotCount && mLayers[mPrimary] >= 0)
        {
            const int32_t slot = mLayers[mPrimary];
            SupersedeLayers(slot, mSlots[slot].mIsMain != 0);
        }
    }
    else
    {
        const int32_t r = PutMainSlotBack();
        mPrimary = r == mPrimary ? -1 : r;
    }
    if (mPrimary >= 0 && mPrimary < kAnimSlotCount && remembered >= 0 && mLayers[mPrimary] == remembered &&
        mSlots[remembered].mState == kSlotIdle)
        mPrimary = -1;
}

void cCreatureAnimPlayer::ClearQueue()
{
    for (int32_t& entry : mQueue)
    {
        if (entry >= 0 && entry != mMainSlot)
            ResetSlot(mSlots[entry]);
        entry = -1;
    }
    mQueueHead = mQueueTail = -1;
}

void cCreatureAnimPlayer::DropMainSlot()
{
    AnimSlot* main = MainSlot();
    if (!main)
        return;
    if (main->Occupied())
        ResetSlot(*main);
    EmptyPositionsHolding(mMainSlot);
}

void cCreatureAnimPlayer::SubstituteMainSlot(int32_t position)
{
    if (position < 0 || position >= kAnimSlotCount)
        return;
    AnimSlot* main = MainSlot();
    const int32_t delayedIndex = mLayers[position];
    if (!main || delayedIndex < 0 || delayedIndex == mMainSlot)
        return;
    AnimSlot& delayed = mSlots[delayedIndex];
    EmptyPositionsHolding(mMainSlot);
    SetLayer(position, mMainSlot);
    if (main->mState == kSlotBlendingOut)
        main->mState = kSlotBlendingIn;
    if (delayed.mLinkedHandle != 0)
    {
        main->mLinkedHandle = delayed.mLinkedHandle;
        const uint32_t low = delayed.mLinkedHandle & 0xFFu;
        if (low >= 1 && low <= uint32_t(kAnimSlotCount) &&
            (mSlots[low - 1].mSerial & 0xFFFFFFu) == delayed.mLinkedHandle >> 8)
            mSlots[low - 1].mLinkedHandle = MakeHandle(main);
        ResetSlot(delayed);
    }
    else
    {
        main->mLinkedHandle = MakeHandle(&delayed);
        delayed.mLinkedHandle = MakeHandle(main);
    }
}

void cCreatureAnimPlayer::StartSlot(int32_t position, bool makeBlock)
{
    if (position < 0 || position >= kAnimSlotCount || mLayers[position] < 0)
        return;
    if (mSlots[mLayers[position]].mStartDelay > 0)
        SubstituteMainSlot(position);
    const int32_t index = mLayers[position];
    if (index < 0)
        return;
    AnimSlot& S = mSlots[index];
    if (S.Started() || !S.mAnimInstance)
        return;
    if (S.mLinkedHandle == 0 && S.mOnStart)
        S.mOnStart(S.mOnStartData[0], S.mOnStartData[1], this, MakeHandle(&S));
    if (CountActive() != 0)
        S.mState = kSlotBlendingIn;
    else
    {
        S.mState = kSlotPlaying;
        S.mBlendInTime = 0;
    }
    S.mStateTimer = S.mBlendInTime;
    S.mAnimInstance->Start(int32_t(S.mStartFlags), S.mStartTime == 0.0f);
    S.mAnimInstance->time = double(S.mStartTime);
    if (S.mIsMain)
    {
        const bool primaryHoldsMain = mPrimary >= 0 && mPrimary < kAnimSlotCount && mLayers[mPrimary] == mMainSlot;
        if (primaryHoldsMain)
            mPrimary = position;
        if (AnimSlot* main = MainSlot())
        {
            if (!main->Started())
            {
                if (main != &S)
                    DropMainSlot();
            }
            else if (main != &S)
                BeginStop(*main, true, false);
        }
        mMainSlot = index;
    }
    if (makeBlock)
    {
        ProceduralAnim::IProceduralAnimServices* library = ProceduralAnim::GetProceduralAnimServices();
        const cCreatureRig* rig = mInstance ? mInstance->GetRig() : nullptr;
        S.mBlock.reset();
        if (library)
        {
            library->RequestBake(rig, S.mAnimInstance->animation, S.mStartFlags, 0);
            S.mBlock = library->FindBakedAnim(rig, S.mAnimInstance->animation, S.mStartFlags);
        }
    }
}

void cCreatureAnimPlayer::MakeMain(uint32_t handle)
{
    AnimSlot* slot = ResolveHandle(handle);
    if (!slot)
        return;
    const int32_t index = SlotIndex(slot);
    AnimSlot* main = MainSlot();
    if (main && main != slot)
    {
        main->mIsMain = 0;
        const bool atPrimary = mPrimary >= 0 && mPrimary < kAnimSlotCount && mLayers[mPrimary] == mMainSlot;
        if (!main->Started() && !atPrimary)
        {
            const int32_t old = mMainSlot;
            ResetSlot(*main);
            EmptyPositionsHolding(old);
        }
    }
    if (mMainSlot != index)
    {
        slot->mIsMain = 1;
        mMainSlot = index;
    }
}

AnimSlot& cCreatureAnimPlayer::CopySlot(AnimSlot& target, const AnimSlot& source)
{
    if (&target == &source)
        return target;
    cAnimInstance* instance = source.mAnimInstance;
    if (instance && instance != target.mAnimInstance)
        instance->AddRef();
    cAnimInstance* old = target.mAnimInstance;
    target = source;
    if (old && old != instance)
        ReturnPooledAnimInstance(old);
    return target;
}

// --- Requests ---

bool cCreatureAnimPlayer::Enqueue(int32_t slotIndex)
{
    const int32_t next = mQueueHead < 0 ? 0 : (mQueueTail + 1) % kAnimSlotCount;
    if (mQueueHead < 0)
        mQueueHead = mQueueTail = next;
    else if (next == mQueueHead)
        return false; // sixteen wait already
    else
        mQueueTail = next;
    mQueue[next] = slotIndex;
    return true;
}

bool cCreatureAnimPlayer::ActivateSlot(int32_t slotIndex, int32_t playMode, bool makeMain)
{
    if (slotIndex < 0 || slotIndex >= kAnimSlotCount)
        return false;
    if (playMode == kSlotQueued && QueueEmpty())
    {
        const AnimSlot* primary = GetPrimarySlot();
        const bool primaryIsMain = mPrimary >= 0 && mPrimary < kAnimSlotCount && mLayers[mPrimary] >= 0 &&
                                   mLayers[mPrimary] == mMainSlot;
        if (!primary || primaryIsMain || primary->mState == kSlotBlendingOut)
            playMode = kSlotImmediate;
    }
    if (playMode == kSlotImmediate)
    {
        SupersedeLayers(slotIndex, makeMain);
        const int32_t position = FirstEmptyLayer();
        bool placed = false;
        if (position >= 0)
        {
            SetLayer(position, slotIndex);
            mPrimary = position;
            if (makeMain && mMainSlot != slotIndex)
            {
                if (AnimSlot* main = MainSlot(); main && main->Occupied())
                    BeginStop(*main, true, false);
                mMainSlot = slotIndex;
            }
            placed = true;
        }
        ClearQueue();
        return placed;
    }
    if (playMode == kSlotLayered)
    {
        const int32_t position = FirstEmptyLayer();
        if (position < 0)
            return false;
        SetLayer(position, slotIndex);
        return true;
    }
    return Enqueue(slotIndex);
}

bool cCreatureAnimPlayer::TriggerSlot(uint32_t handle)
{
    if (handle == 0)
        return false;
    AnimSlot* slot = nullptr;
    AnimSlot* partner = nullptr;
    ResolveHandlePair(handle, slot, partner);
    AnimSlot* activated = nullptr;
    if (partner)
    {
        if (!slot || slot->mTriggered || partner->mTriggered || partner->mLinkedHandle == 0)
            return false;
        activated = partner;
    }
    else
    {
        if (!slot || slot->mLinkedHandle != 0 || slot->mTriggered)
            return false;
        activated = slot;
    }
    const int32_t index = SlotIndex(activated);
    const bool placed = ActivateSlot(index, activated->mPlayMode, activated->mIsMain != 0);
    if (!placed)
    {
        // No room for the request: give its slots back rather than leave them filled outside
        // every list, and tell the caller.
        if (partner)
            ResetSlot(*partner);
        ResetSlot(*slot);
        return false;
    }
    slot->mTriggered = 1;
    if (partner)
        partner->mTriggered = 1;
    return true;
}

void cCreatureAnimPlayer::StopSlot(AnimSlot& slot, bool immediate)
{
    const int32_t index = SlotIndex(&slot);
    if (index < 0)
        return;
    if (index == mMainSlot && QueueEmpty())
        return;
    const bool wasPrimary = GetPrimarySlot() == &slot;
    BeginStop(slot, index != mMainSlot, immediate);
    if (slot.mState == kSlotIdle)
        EmptyPositionsHolding(index);
    if (wasPrimary)
        ChooseNextPrimary();
}

void cCreatureAnimPlayer::StopByHandle(uint32_t handle, bool immediate)
{
    if (AnimSlot* slot = ResolveHandle(handle))
        StopSlot(*slot, immediate);
}

void cCreatureAnimPlayer::RemoveLayer(int32_t position)
{
    if (position < 0 || position >= kAnimSlotCount)
        return;
    const int32_t held = mLayers[position];
    if (held >= 0)
    {
        SetLayer(position, -1);
        AnimSlot& slot = mSlots[held];
        if (held == mMainSlot)
        {
            if (slot.mAnimInstance)
                slot.mAnimInstance->Stop();
            slot.mState = kSlotIdle;
            slot.mStateTimer = 0;
        }
        else
            ResetSlot(slot);
    }
    if (position == mPrimary)
        ChooseNextPrimary();
}
