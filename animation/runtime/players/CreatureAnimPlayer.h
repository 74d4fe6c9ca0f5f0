#pragma once
// cCreatureAnimPlayer: the animation player of one creature body. Sixteen slots are filled with
// animation-list entries, named by handles, and arranged in a layer list of sixteen positions
// with a pending queue (a ring of sixteen); one layer position is the primary animation and one
// slot may be the main (standing) animation. A slot whose animation is not resident yet plays
// through a looping placeholder of the default animation until it can take over.
//
// A handle is (serial x 256) + slot index + 1 in 32 bits, 0 none; it resolves while the slot's
// serial agrees with the handle's upper 24 bits, so a handle kept past its slot's reuse is
// refused. The serial is the generation at fill time; the generation moves each time slot
// allocation wraps round.

#include "animation/runtime/players/AnimSlot.h"

#include <cstdint>

class cAnimation;
class cCreatureInstance;
struct AnimListEntry;

class cCreatureAnimPlayer
{
public:
    static constexpr float kDefaultFadeTime = 0.2f;
    static constexpr float kDefaultSettleTime = 0.4f;

    cCreatureAnimPlayer();
    ~cCreatureAnimPlayer();
    cCreatureAnimPlayer(const cCreatureAnimPlayer&) = delete;
    cCreatureAnimPlayer& operator=(const cCreatureAnimPlayer&) = delete;

    // Plays on the body (a reference is held; null lets go).
    void Bind(cCreatureInstance* body);
    cCreatureInstance* GetBody() const { return mInstance; }

    // --- Requests ---
    // Fills a slot with the entry's chosen animations (the fallback stands in while they load)
    // without activating it; 0 when nothing was filled (no entry, no choices, no fallback, no
    // free slot). choiceIndex, when given, picks the choice (-1 or out of range draws one) and
    // receives the one taken.
    uint32_t StartAnimation(const AnimListEntry* entry, uint32_t listId, cAnimation* fallback, int32_t* choiceIndex);
    // The same for a list id of the running animation manager (its entry and its default
    // animation); 0 while there is no manager, no such entry or no default animation.
    uint32_t StartListAnimation(uint32_t listId, int32_t* choiceIndex);
    // StartListAnimation, then TriggerSlot with the handle (0 when the trigger fails).
    uint32_t PlayListAnimation(uint32_t listId, int32_t* choiceIndex);
    // Fills a slot with up to eight candidates; 0 without a fallback or a free slot.
    uint32_t FillSlot(cAnimation* fallback, const AnimChoice* candidates, int32_t count);
    // Activates the slot (and its placeholder pair) a handle names, once. False when nothing was
    // activated, also when the request found no room (its slots are then reset).
    bool TriggerSlot(uint32_t handle);
    bool ActivateSlot(int32_t slotIndex, int32_t playMode, bool makeMain);
    void StopSlot(AnimSlot& slot, bool immediate);
    void StopByHandle(uint32_t handle, bool immediate);
    void RemoveLayer(int32_t position);
    void MakeMain(uint32_t handle);

    // --- Frame ---
    // Envelope timers, end detection and per-loop renewal of the layer slots (logic frame).
    void UpdateSlotStates(float dt);
    // The pending slot the handle names takes over from its placeholder once it can.
    void HandOverPendingSlot(uint32_t handle, float dt);
    // Tries the pending slot's candidates (loading them at once) and hands over with dt 0.
    bool ForceResolvePending(uint32_t handle);
    // The pose frame: cross-fade and stillness, starts, envelopes and weights, advances, and the
    // slots' whole-body channels into the body.
    void Evaluate(float dt, bool keyframesOff, bool applyBlocks);
    // Whether the slot has reached its end by its loop count (the fraction of a zero-length
    // animation counts 0, its blend-out share 1).
    static bool SlotEnded(const AnimSlot& slot);

    // --- Body drive ---
    // The standing and moving slots' speed-blend weights from the body's speed.
    void SetSpeedBlendWeights();
    // The motion and gait pass: tracking, the slots' joint targets (layered ones last), gaits
    // and hit springs.
    void UpdateMotion(float dt, bool keyframesOff);
    // The solver and event pass.
    void UpdateBody(void* effectsWorld, float dt, float damping, bool keyframesOff, bool blocks, uint32_t levelMask,
                    float distance, int32_t displayFlag);
    // The speed blend's moving share for a speed factor b (0 to 1): sin(b^0.7 pi/2), 0 below
    // 0.001.
    static float SpeedBlendShare(float b);

    // --- Setters (slot and its linked partner; false when neither exists) ---
    bool SetWeight(uint32_t handle, float value);
    bool SetLayerParam(uint32_t handle, float value);
    bool SetLoopCount(uint32_t handle, float value);
    bool SetStartTime(uint32_t handle, float value);
    bool SetBlendInTime(uint32_t handle, float value);
    bool SetBlendOutTime(uint32_t handle, float value);
    bool SetStartFlags(uint32_t handle, uint32_t value);
    bool SetRequestId(uint32_t handle, uint32_t value);
    bool SetStartDelay(uint32_t handle, float value);
    bool SetOnStart(uint32_t handle, AnimSlotStartCallback callback);
    bool SetOnStartData(uint32_t handle, uintptr_t word1, uintptr_t word2);
    bool SetPlayMode(uint32_t handle, int32_t mode);
    bool SetMain(uint32_t handle, bool main);
    bool SetDuration(uint32_t handle, float seconds);
    bool SetDurationScale(uint32_t handle, float scale);
    // The slot itself only; without the slot, whether the partner exists.
    bool SetLoop(uint32_t handle, bool loop);
    bool SetChooser(uint32_t handle, AnimSlotChooser chooser, uintptr_t word);

    // --- Queries ---
    AnimSlot* ResolveHandle(uint32_t handle);
    void ResolveHandlePair(uint32_t handle, AnimSlot*& slot, AnimSlot*& partner);
    uint32_t MakeHandle(const AnimSlot* slot) const;
    AnimSlot* GetPrimarySlot();
    bool FindRequest(uint32_t requestId, uint32_t& outHandle);
    int32_t CountActive() const;
    bool IsMainSlot(uint32_t handle);
    int32_t SlotIndex(const AnimSlot* slot) const;

    // --- Layer list, queue and main slot ---
    void BeginStop(AnimSlot& slot, bool resetWhenIdle, bool immediate);
    void BoundBlendOut(AnimSlot& superseded, const AnimSlot& incoming);
    void SupersedeLayers(int32_t slotIndex, bool resetMain);
    void ChooseNextPrimary();
    void ClearQueue();
    void DropMainSlot();
    void SubstituteMainSlot(int32_t position);
    void StartSlot(int32_t position, bool makeBlock);
    AnimSlot& CopySlot(AnimSlot& target, const AnimSlot& source);
    void SetLayer(int32_t position, int32_t slotIndex);
    int32_t PopQueue();
    int32_t PutMainSlotBack();
    // The next free slot (16 when none), moving the generation on each wrap.
    int32_t AllocateSlot();
    void ResetSlot(AnimSlot& slot);
    bool BindCurrentChoice(AnimSlot& slot);
    // Fills a free slot that loops the fallback for the pending slot; its index or -1.
    int32_t MakePlaceholder(AnimSlot& pending, cAnimation* fallback);
    bool QueueEmpty() const { return mQueueHead < 0; }

    // --- State (read by the body drive, the creature and the tests) ---
    uint32_t mGeneration = 0;
    AnimSlot mSlots[kAnimSlotCount];
    int32_t mAllocCursor = -1;
    int32_t mLayers[kAnimSlotCount];
    int32_t mQueue[kAnimSlotCount];
    int32_t mQueueHead = -1;
    int32_t mQueueTail = -1;
    int32_t mPrimary = -1;
    int32_t mMainSlot = -1;
    uint32_t mIdleHandle = 0;
    uint32_t mMoveHandle = 0;
    uint8_t mKeyframesVisible = 1;
    float mStillness = 0;
    float mTotalWeight = 0;
    float mTotalBlockWeight = 0;
    cCreatureInstance* mInstance = nullptr;
    float mFadeTimer = kDefaultFadeTime;
    float mStillTimer = kDefaultSettleTime;
    float mFadeTime = kDefaultFadeTime;
    float mSettleTime = kDefaultSettleTime;

private:
    template <class F> bool ForPair(uint32_t handle, F&& write);
    AnimSlot* MainSlot() { return mMainSlot >= 0 && mMainSlot < kAnimSlotCount ? &mSlots[mMainSlot] : nullptr; }
    void EmptyPositionsHolding(int32_t slotIndex);
    int32_t FirstEmptyLayer() const;
    bool Enqueue(int32_t slotIndex);
};

// An animation instance from the runtime's pool (a new one when it is empty), held by the caller.
cAnimInstance* TakePooledAnimInstance();
// Stops and resets the instance and gives the caller's reference back to the pool.
void ReturnPooledAnimInstance(cAnimInstance* instance);
