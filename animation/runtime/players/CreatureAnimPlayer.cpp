/*
 * Fills a creature's animation slots from animation lists and reaches them afterwards through
 * handles that carry a slot index and a serial. A request draws one choice of a list entry, takes
 * a free slot, copies the candidates in and binds the first one that is cached and has a binding
 * for the rig. When nothing can be bound yet, a second slot loops the fallback, and the two slots
 * name each other by linked handles so that most settings reach both. A slot has to be reset
 * before it is refilled, and its serial set before a handle is made from it. Animation instances
 * move between the slots and a pool in the animation globals.
 */
#include "animation/runtime/players/CreatureAnimPlayer.h"

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/lists/AnimList.h"
#include "animation/runtime/maths/AnimRandom.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/globals/IAnimationSource.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <algorithm>

namespace {

// A handle has room for 24 serial bits while mSerial has 32, so the serial is masked before the
// two are compared.
constexpr uint32_t kSerialMask = 0xFFFFFFu;

// The first choice whose cumulative probability passes r; the first when none does.
size_t ChoiceAt(const AnimListEntry& entry, float r)
{
    // The stored probabilities are running sums. With 0.25 and 1.0, r = 0.1 takes choice 0 and r =
    // 0.25 takes choice 1, because the test is strict.
    for (size_t c = 0; c < entry.mChoices.size(); ++c)
        if (entry.mChoices[c].probability > r)
            return c;
    return 0;
}

// The per-loop chooser of list entries: a new choice of the entry named by the word.
void ChooseListAnimationPerLoop(uintptr_t listId, cCreatureAnimPlayer*, AnimChoice* choices, int32_t count,
                                cAnimation** fallback)
{
    IAnimationSource* manager = RunningAnimationSource();
    // Written before the list lookup, so the caller gets its fallback even when the entry is
    // missing or empty and the choices stay untouched.
    if (fallback)
        *fallback = manager ? manager->GetDefaultAnimation() : nullptr;
    const AnimListEntry* entry = manager ? manager->FindAnimList(uint32_t(listId)) : nullptr;
    if (!entry || entry->mChoices.empty())
        return;
    const size_t chosen = ChoiceAt(*entry, AnimationRandomFloat());
    const std::vector<AnimListAnimation>& animations = entry->mChoices[chosen].animations;
    // Stops at the shorter of the two lengths; choices beyond the entry's animations keep what the
    // caller had in them.
    for (int32_t i = 0; i < count && size_t(i) < animations.size(); ++i)
        choices[i] = {animations[size_t(i)].id, animations[size_t(i)].duration, animations[size_t(i)].durationScale};
}

} // namespace

// Either path hands over exactly one reference: a pooled instance brings the one the pool held, so
// it gets no AddRef, while a new one gets its own here.
cAnimInstance* TakePooledAnimInstance()
{
    CreatureAnimGlobals* globals = GetAnimGlobals();
    if (globals && !globals->animInstances.empty())
    {
        cAnimInstance* instance = globals->animInstances.back();
        globals->animInstances.pop_back();
        return instance;
    }
    cAnimInstance* instance = new cAnimInstance();
    instance->AddRef();
    return instance;
}

void ReturnPooledAnimInstance(cAnimInstance* instance)
{
    if (!instance)
        return;
    if (instance->refCount > 1)
    {
        instance->Release(); // still shared: a fading copy of a loop plays it out
        return;
    }
    // The caller is the last holder here, so stopping and resetting cannot cut off a copy that
    // still plays.
    instance->Stop();
    instance->Reset(false);
    CreatureAnimGlobals* globals = GetAnimGlobals();
    // No Release when pooling: the caller's reference becomes the pool's, and
    // TakePooledAnimInstance later passes it on.
    if (globals)
        globals->animInstances.push_back(instance);
    else
        instance->Release();
}

cCreatureAnimPlayer::cCreatureAnimPlayer()
{
    // -1 marks an empty position; 0 would name the first slot.
    std::fill(std::begin(mLayers), std::end(mLayers), -1);
    std::fill(std::begin(mQueue), std::end(mQueue), -1);
}

cCreatureAnimPlayer::~cCreatureAnimPlayer()
{
    // The slots let go of their instances while the body they were assigned to is still held.
    for (AnimSlot& slot : mSlots)
        ResetSlot(slot);
    Bind(nullptr);
}

void cCreatureAnimPlayer::Bind(cCreatureInstance* body)
{
    // Slots that are already filled are not rebound; the new body counts from the next binding on.
    zostl::IntrusivePtrAssign(mInstance, body);
}

// --- Handles ---

int32_t cCreatureAnimPlayer::SlotIndex(const AnimSlot* slot) const
{
    if (!slot || slot < mSlots || slot >= mSlots + kAnimSlotCount)
        return -1;
    return int32_t(slot - mSlots);
}

// Serial 3 in slot 4 gives 3 x 256 + 4 + 1 = 773. The added 1 keeps serial 0 in slot 0 from giving
// 0, which means no handle.
uint32_t cCreatureAnimPlayer::MakeHandle(const AnimSlot* slot) const
{
    const int32_t index = SlotIndex(slot);
    if (index < 0)
        return 0;
    return (slot->mSerial << 8) + uint32_t(index) + 1u;
}

// Undoes MakeHandle: 773 has the low byte 5, hence slot 4, and the upper part 3, which must equal
// the slot's serial. Occupancy is not tested, so the handle of a slot that was reset but not
// refilled still resolves here.
void cCreatureAnimPlayer::ResolveHandlePair(uint32_t handle, AnimSlot*& slot, AnimSlot*& partner)
{
    slot = partner = nullptr;
    const uint32_t low = handle & 0xFFu;
    if (handle == 0 || low == 0 || low > uint32_t(kAnimSlotCount))
        return;
    AnimSlot& named = mSlots[low - 1];
    if ((named.mSerial & kSerialMask) != handle >> 8)
        return;
    slot = &named;
    // The link must pass the same serial test, so a partner slot refilled under another serial
    // yields a null partner.
    const uint32_t link = named.mLinkedHandle;
    const uint32_t linkLow = link & 0xFFu;
    if (link != 0 && linkLow != 0 && linkLow <= uint32_t(kAnimSlotCount) &&
        (mSlots[linkLow - 1].mSerial & kSerialMask) == link >> 8)
        partner = &mSlots[linkLow - 1];
}

AnimSlot* cCreatureAnimPlayer::ResolveHandle(uint32_t handle)
{
    AnimSlot* slot = nullptr;
    AnimSlot* partner = nullptr;
    ResolveHandlePair(handle, slot, partner);
    if (!slot)
        return nullptr;
    // A pending slot has no instance yet, so its handle leads to the placeholder that plays for
    // it.
    if (slot->mAnimInstance)
        return slot;
    return partner && partner->mAnimInstance ? partner : nullptr;
}

AnimSlot* cCreatureAnimPlayer::GetPrimarySlot()
{
    // mPrimary is a position in mLayers, not a slot index, hence the two steps to the slot.
    if (mPrimary < 0 || mPrimary >= kAnimSlotCount || mLayers[mPrimary] < 0)
        return nullptr;
    AnimSlot& slot = mSlots[mLayers[mPrimary]];
    return slot.Occupied() ? &slot : nullptr;
}

bool cCreatureAnimPlayer::FindRequest(uint32_t requestId, uint32_t& outHandle)
{
    // Layers are searched before the queue, and the queue by array position rather than in ring
    // order. A slot that was filled but placed in neither is not found.
    for (const int32_t* list : {mLayers, mQueue})
        for (int32_t i = 0; i < kAnimSlotCount; ++i)
            if (list[i] >= 0 && mSlots[list[i]].Occupied() && mSlots[list[i]].mRequestId == requestId)
            {
                outHandle = MakeHandle(&mSlots[list[i]]);
                return true;
            }
    return false;
}

int32_t cCreatureAnimPlayer::CountActive() const
{
    int32_t count = 0;
    // A slot that is blending out still counts, since any state but idle is started.
    for (int32_t position : mLayers)
        if (position >= 0 && mSlots[position].Started())
            ++count;
    return count;
}

bool cCreatureAnimPlayer::IsMainSlot(uint32_t handle)
{
    const AnimSlot* slot = nullptr;
    // Handle 0 asks about the primary layer's slot instead of a named one.
    if (handle != 0)
        slot = ResolveHandle(handle);
    else if (mPrimary >= 0 && mPrimary < kAnimSlotCount && mLayers[mPrimary] >= 0)
        slot = &mSlots[mLayers[mPrimary]];
    return slot && mMainSlot >= 0 && SlotIndex(slot) == mMainSlot;
}

// --- Setters ---

template <class F> bool cCreatureAnimPlayer::ForPair(uint32_t handle, F&& write)
{
    // Both halves of a pair are written, so a placeholder plays with the settings meant for the
    // pending slot.
    AnimSlot* slot = nullptr;
    AnimSlot* partner = nullptr;
    ResolveHandlePair(handle, slot, partner);
    if (slot)
        write(*slot);
    if (partner)
        write(*partner);
    return slot || partner;
}

bool cCreatureAnimPlayer::SetWeight(uint32_t h, float v) { return ForPair(h, [&](AnimSlot& s) { s.mWeight = v; }); }
bool cCreatureAnimPlayer::SetLayerParam(uint32_t h, float v) { return ForPair(h, [&](AnimSlot& s) { s.mLayerParam = v; }); }
bool cCreatureAnimPlayer::SetLoopCount(uint32_t h, float v) { return ForPair(h, [&](AnimSlot& s) { s.mLoopCount = v; }); }
bool cCreatureAnimPlayer::SetStartTime(uint32_t h, float v) { return ForPair(h, [&](AnimSlot& s) { s.mStartTime = v; }); }
bool cCreatureAnimPlayer::SetBlendInTime(uint32_t h, float v) { return ForPair(h, [&](AnimSlot& s) { s.mBlendInTime = v; }); }
bool cCreatureAnimPlayer::SetBlendOutTime(uint32_t h, float v) { return ForPair(h, [&](AnimSlot& s) { s.mBlendOutTime = v; }); }
bool cCreatureAnimPlayer::SetStartFlags(uint32_t h, uint32_t v) { return ForPair(h, [&](AnimSlot& s) { s.mStartFlags = v; }); }
bool cCreatureAnimPlayer::SetRequestId(uint32_t h, uint32_t v) { return ForPair(h, [&](AnimSlot& s) { s.mRequestId = v; }); }
bool cCreatureAnimPlayer::SetStartDelay(uint32_t h, float v) { return ForPair(h, [&](AnimSlot& s) { s.mStartDelay = v; }); }
bool cCreatureAnimPlayer::SetOnStart(uint32_t h, AnimSlotStartCallback f) { return ForPair(h, [&](AnimSlot& s) { s.mOnStart = f; }); }
bool cCreatureAnimPlayer::SetPlayMode(uint32_t h, int32_t v) { return ForPair(h, [&](AnimSlot& s) { s.mPlayMode = v; }); }
bool cCreatureAnimPlayer::SetMain(uint32_t h, bool v) { return ForPair(h, [&](AnimSlot& s) { s.mIsMain = v ? 1 : 0; }); }

bool cCreatureAnimPlayer::SetOnStartData(uint32_t h, uintptr_t word1, uintptr_t word2)
{
    return ForPair(h, [&](AnimSlot& s) {
        s.mOnStartData[0] = word1;
        s.mOnStartData[1] = word2;
    });
}

bool cCreatureAnimPlayer::SetDuration(uint32_t h, float seconds)
{
    return ForPair(h, [&](AnimSlot& s) {
        s.mDuration = seconds;
        // Without an instance only the slot's field takes the value.
        if (s.mAnimInstance)
            s.mAnimInstance->duration = double(seconds);
    });
}

bool cCreatureAnimPlayer::SetDurationScale(uint32_t h, float scale)
{
    return ForPair(h, [&](AnimSlot& s) {
        s.mDurationScale = scale;
        // Multiplies the duration the instance has now: 1.5 s scaled by 2 becomes 3 s, and a
        // second call with 2 makes it 6 s while the field stays 2. A later SetDuration overwrites
        // the scaled value.
        if (s.mAnimInstance && scale != 1.0f)
            s.mAnimInstance->duration *= double(scale);
    });
}

bool cCreatureAnimPlayer::SetLoop(uint32_t h, bool loop)
{
    AnimSlot* slot = nullptr;
    AnimSlot* partner = nullptr;
    ResolveHandlePair(h, slot, partner);
    if (!slot)
        return partner != nullptr;
    // Only the named slot changes: the placeholder has to go on looping however the awaited
    // animation is to end. The field is kept because BindCurrentChoice copies it to an instance
    // bound later.
    slot->mLoop = loop ? 1 : 0;
    if (slot->mAnimInstance)
        slot->mAnimInstance->looping = loop;
    return true;
}

bool cCreatureAnimPlayer::SetChooser(uint32_t h, AnimSlotChooser chooser, uintptr_t word)
{
    AnimSlot* slot = nullptr;
    AnimSlot* partner = nullptr;
    ResolveHandlePair(h, slot, partner);
    if (!slot)
        return partner != nullptr;
    slot->mChooser = chooser;
    slot->mChooserData = word;
    return true;
}

// --- Filling ---

int32_t cCreatureAnimPlayer::AllocateSlot()
{
    // The search starts after the last slot given out. Coming back to the same index takes a wrap,
    // which raises the generation, so the refilled slot gets a new serial and its old handles are
    // refused. From cursor 15 the next index is 0 and generation 0 becomes 1.
    int32_t index = mAllocCursor;
    for (int32_t tries = 0; tries < kAnimSlotCount; ++tries)
    {
        ++index;
        if (index >= kAnimSlotCount)
        {
            index = 0;
            ++mGeneration;
        }
        // The main slot is passed over whatever it holds.
        if (index == mMainSlot)
            continue;
        AnimSlot& slot = mSlots[index];
        AnimSlot* self = nullptr;
        AnimSlot* partner = nullptr;
        // An occupied slot may also be taken when its link no longer resolves, which means that
        // the other half of the pair has been refilled since.
        if (slot.mLinkedHandle != 0)
            ResolveHandlePair(MakeHandle(&slot), self, partner);
        if (!slot.Occupied() || (slot.mLinkedHandle != 0 && !partner))
        {
            mAllocCursor = index;
            return index;
        }
    }
    // Failure is the slot count, not -1, so callers compare with kAnimSlotCount before indexing.
    return kAnimSlotCount;
}

void cCreatureAnimPlayer::ResetSlot(AnimSlot& slot)
{
    // The instance goes back first; the assignment below overwrites the pointer, and the reference
    // would be lost with it.
    ReturnPooledAnimInstance(slot.mAnimInstance);
    slot.mAnimInstance = nullptr;
    slot.mBlock.reset();
    // A serial cleared to 0 would let handles from generation 0 match this slot again.
    const uint32_t serial = slot.mSerial;
    slot = AnimSlot();
    slot.mSerial = serial; // old handles keep failing only by generation
}

// Walks the candidates from mChoiceIndex on and leaves the index where it stopped, so a later call
// resumes there. With an empty first candidate and an uncached second one, it returns false with
// the index at 1, and the third is not tried.
bool cCreatureAnimPlayer::BindCurrentChoice(AnimSlot& slot)
{
    cCreatureRig* rig = mInstance ? mInstance->GetRig() : nullptr;
    for (; slot.mChoiceIndex < uint32_t(kAnimSlotChoices); ++slot.mChoiceIndex)
    {
        const uint32_t id = slot.mChoices[slot.mChoiceIndex].instanceId;
        if (id == 0)
            continue;
        cAnimation* animation = FindCachedAnimation(id);
        if (!animation)
        {
            // The load is requested and the search ends here, so an earlier candidate is waited
            // for rather than replaced by a later one that is ready.
            if (IAnimationSource* manager = RunningAnimationSource())
                manager->RequestAnimation(id);
            return false;
        }
        cAnimBinding* binding = rig ? GetBinding(rig, animation) : nullptr;
        // A cached animation without a binding for this rig is passed for good; without a rig that
        // holds for each cached candidate.
        if (!binding)
            continue;
        // The new instance is taken before the old one is returned, so the pool cannot hand back
        // the one being replaced.
        cAnimInstance* instance = TakePooledAnimInstance();
        instance->Assign(animation, mInstance, binding);
        binding->Release();
        ReturnPooledAnimInstance(slot.mAnimInstance);
        slot.mAnimInstance = instance;
        instance->looping = slot.mLoop != 0;
        return true;
    }
    // With the candidates used up, a slot that already had an instance keeps it and still reports
    // success.
    return slot.mAnimInstance != nullptr;
}

int32_t cCreatureAnimPlayer::MakePlaceholder(AnimSlot& pending, cAnimation* fallback)
{
    const int32_t index = AllocateSlot();
    if (index >= kAnimSlotCount || !fallback)
        return -1;
    AnimSlot& slot = mSlots[index];
    ResetSlot(slot);
    cAnimInstance* instance = TakePooledAnimInstance();
    cAnimBinding* binding = mInstance && mInstance->GetRig() ? GetBinding(mInstance->GetRig(), fallback) : nullptr;
    instance->Assign(fallback, mInstance, binding);
    if (binding)
        binding->Release();
    slot.mAnimInstance = instance;
    slot.mLoop = 1;
    instance->looping = true;
    // AllocateSlot may have moved the generation, so the pair can differ in serial: pending slot
    // 15 with serial 3 has handle 784, and its placeholder in slot 0 with serial 4 has 1025. The
    // serial must be in place before MakeHandle reads it.
    slot.mSerial = mGeneration;
    // The link goes both ways, so either handle reaches both slots and AllocateSlot sees both as
    // still paired.
    slot.mLinkedHandle = MakeHandle(&pending);
    pending.mLinkedHandle = MakeHandle(&slot);
    return index;
}

uint32_t cCreatureAnimPlayer::FillSlot(cAnimation* fallback, const AnimChoice* candidates, int32_t count)
{
    if (!fallback)
        return 0;
    const int32_t index = AllocateSlot();
    if (index >= kAnimSlotCount)
        return 0;
    AnimSlot& slot = mSlots[index];
    ResetSlot(slot);
    // Candidates beyond the eighth are dropped.
    for (int32_t i = 0; i < count && i < kAnimSlotChoices; ++i)
        slot.mChoices[i] = candidates[i];
    slot.mChoiceIndex = 0;
    slot.mSerial = mGeneration;
    const uint32_t handle = MakeHandle(&slot);
    // The handle names the requested slot, not the placeholder, so it stays the same whether or
    // not the animation is ready.
    if (!BindCurrentChoice(slot))
        MakePlaceholder(slot, fallback);
    return handle;
}

uint32_t cCreatureAnimPlayer::StartAnimation(const AnimListEntry* entry, uint32_t listId, cAnimation* fallback,
                                             int32_t* choiceIndex)
{
    if (!entry || entry->mChoices.empty() || !fallback)
        return 0;
    const int32_t choiceCount = int32_t(entry->mChoices.size());
    int32_t chosen = 0;
    // A single choice is taken without a draw, so it does not advance the shared random generator.
    if (choiceCount >= 2)
    {
        if (!choiceIndex || *choiceIndex < 0 || *choiceIndex >= choiceCount)
            chosen = int32_t(ChoiceAt(*entry, AnimationRandomFloat()));
        else
            chosen = *choiceIndex;
    }
    // Reported before the checks below, so the caller's index can change even when the result is
    // 0.
    if (choiceIndex)
        *choiceIndex = chosen;
    const std::vector<AnimListAnimation>& animations = entry->mChoices[size_t(chosen)].animations;
    if (animations.empty())
        return 0;
    AnimChoice candidates[kAnimSlotChoices];
    const int32_t count = std::min<int32_t>(int32_t(animations.size()), kAnimSlotChoices);
    for (int32_t i = 0; i < count; ++i)
        candidates[i] = {animations[size_t(i)].id, animations[size_t(i)].duration, animations[size_t(i)].durationScale};
    const uint32_t handle = FillSlot(fallback, candidates, count);
    if (handle == 0)
        return 0;
    // From here on the settings go through the handle, so they also reach a placeholder that
    // FillSlot made.
    SetPlayMode(handle, kSlotQueued);
    SetMain(handle, entry->idle != 0);
    // A negative time leaves the slot's default of 0.2 s.
    if (entry->blendInTime >= 0)
        SetBlendInTime(handle, entry->blendInTime);
    SetRequestId(handle, listId);
    // Mode 1 loops with a loop count of -1, mode 2 has the same count without looping, and other
    // values play once.
    switch (entry->endMode)
    {
    case 1:
        SetLoop(handle, true);
        SetLoopCount(handle, -1);
        // The chooser gets the list id rather than the entry, so it looks the entry up again at
        // each call. With one choice there is nothing to redraw.
        if (entry->randomizeChoicePerLoop && choiceCount > 1)
            SetChooser(handle, ChooseListAnimationPerLoop, listId);
        break;
    case 2:
        SetLoop(handle, false);
        SetLoopCount(handle, -1);
        break;
    default:
        SetLoop(handle, false);
        SetLoopCount(handle, 1);
        break;
    }
    return handle;
}

uint32_t cCreatureAnimPlayer::StartListAnimation(uint32_t listId, int32_t* choiceIndex)
{
    IAnimationSource* manager = RunningAnimationSource();
    if (!manager)
        return 0;
    // A null entry or default animation is not tested here because StartAnimation turns both into
    // 0.
    return StartAnimation(manager->FindAnimList(listId), listId, manager->GetDefaultAnimation(), choiceIndex);
}

uint32_t cCreatureAnimPlayer::PlayListAnimation(uint32_t listId, int32_t* choiceIndex)
{
    const uint32_t handle = StartListAnimation(listId, choiceIndex);
    return handle != 0 && TriggerSlot(handle) ? handle : 0;
}
