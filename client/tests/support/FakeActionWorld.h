/*
 * Answers the action code's questions about a match from public fields that a test sets, and
 * collects what that code sends, plays or raises in vectors and counters. The constructor sets up
 * a player-controlled creature with nine filled ability slots, then publishes the world, the
 * request object and the cast state as the current ones. The destructor sets those three back to
 * null whichever instance is published, so two of these worlds should not overlap. Nothing
 * advances by itself: the clock, positions and ranges change only when a test changes them.
 */
#pragma once
// A scripted match for the action requests, the local cast state and the agent summaries: a
// clock, one local player and creature, objects, ability definitions and every change and
// message recorded. Publishes itself, a request object and a local cast state while it lives.

#include "client/actions/ActionRequests.h"
#include "client/actions/IActionWorld.h"
#include "client/actions/LocalAbilityState.h"

#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/core/SimPlayer.h"
#include "src/online/GameServerMessages.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

// The defaults describe an object that exists in full, with a model and locomotion, so a test
// needs to switch off only the condition it is about. mSummary is borrowed and stays null until a
// test points it at a summary.
struct FakeActionObject
{
    float mHitPoints = 100.0f;
    float mMana = 100.0f;
    std::map<int32_t, float> mAttributes;
    bool mPlayerControlled = false;
    bool mLocomotion = true;
    bool mModel = true;
    bool mActionFlag = true;
    cAgentSummary* mSummary = nullptr;
    float mPosition[3] = {};
    uint32_t mInteractionAbility = 0;
    uint32_t mNetworkId = 0;
};

// Filled by position in SendAction, so the order of the fields matters.
struct FakeSentAction
{
    nOrvelNet::sActionHeader mHeader;
    uint32_t mNetworkId = 0;
    std::vector<uint8_t> mPayload;
};

struct FakeAnimation
{
    uint32_t mHandle, mState;
    bool mInterrupt;
    float mSpeed;
};

class FakeActionWorld final : public IActionWorld
{
public:
    // Must not be 0, which GetLocalCreature returns when there is no creature.
    static constexpr uint32_t kCreature = 0x00010001;
    // Differs from the handle, so a test can tell which of the two ended up in a message.
    static constexpr uint32_t kCreatureNetworkId = 0xA1B2C3D4;

    FakeActionWorld()
    {
        FakeActionObject& creature = mObjects[kCreature];
        creature.mPlayerControlled = true;
        creature.mNetworkId = kCreatureNetworkId;
        for (int32_t slot = 0; slot < 9; ++slot)
        {
            mSlotState[slot] = true;
            // Slot 3 gets ability 0x1003, for example. These ids have no definition yet:
            // FindAbility returns null for them until a test calls Ability with the id.
            mSlotAbility[slot] = 0x1000u + uint32_t(slot);
            mSlotRank[slot] = 1;
        }
        mPlayer.mIndex = 0;
        mPlayer.mOverdriveReady = true;
        // The members are already constructed when this body runs, so the published pointers refer
        // to complete objects.
        SetActionWorld(this);
        cActionRequests::SetCurrent(&mRequests);
        cLocalAbilityState::SetCurrent(&mState);
    }
    ~FakeActionWorld() override
    {
        // Unpublished before mRequests and mState are destroyed, which happens after this body;
        // otherwise the globals would dangle.
        SetActionWorld(nullptr);
        cActionRequests::SetCurrent(nullptr);
        cLocalAbilityState::SetCurrent(nullptr);
    }

    // An ability definition under an id (zero fields but the id, rank-1 range 10 and
    // allowsMovement 0).
    OV::ability& Ability(uint32_t id)
    {
        // Makes the entry on first use and returns the same one later, with earlier changes kept.
        // Map entries do not move, so the reference stays valid while more abilities are added.
        OV::ability& a = mAbilities[id];
        a.mId = id;
        return a;
    }
    // If a test has erased the creature, this makes a new one with plain defaults: not
    // player-controlled and with network id 0.
    FakeActionObject& Creature() { return mObjects[kCreature]; }

    int64_t NowMs() override { return mNow; }
    // Both clocks agree, so server times can be compared with mNow directly.
    int64_t ServerToClientMs(int64_t serverMs) override { return serverMs; }
    bool IsReplayAttached() override { return mReplay; }
    bool GetLocalPlayer(cActionPlayer& out) override
    {
        // Copied even when the answer is false; the caller has to go by the return value.
        out = mPlayer;
        return mHasPlayer;
    }
    // Slots run from 0 to 8. For -1 or 9 the three slot queries answer false, kNoAbilityId and 0
    // without touching the arrays.
    bool GetAbilitySlotState(int32_t slot) override { return slot >= 0 && slot < 9 && mSlotState[slot]; }
    uint32_t GetSlotAbilityId(int32_t slot) override { return slot >= 0 && slot < 9 ? mSlotAbility[slot] : kNoAbilityId; }
    uint32_t GetSlotRank(int32_t slot) override { return slot >= 0 && slot < 9 ? mSlotRank[slot] : 0; }
    int32_t FindAbilitySlot(uint32_t abilityId) override
    {
        // The lowest slot wins when an ability sits in several, and mSlotState plays no part, so a
        // slot that is switched off is still found.
        for (int32_t slot = 0; slot < 9; ++slot)
            if (mSlotAbility[slot] == abilityId)
                return slot;
        return -1;
    }
    float GetDeckCreatureHealth(int32_t deck) override { return deck >= 0 && deck < 3 ? mDeckHealth[deck] : 0.0f; }
    int32_t CheckActionPayload(uint32_t, uint32_t) override { return mPayloadCheck; }
    // Clearing mHasCreature hides only the handle; the object stays in mObjects and ObjectExists
    // still finds it.
    uint32_t GetLocalCreature() override { return mHasCreature ? kCreature : 0; }
    bool ObjectExists(uint32_t handle) override { return mObjects.count(handle) != 0; }
    float GetHitPoints(uint32_t handle) override { return Find(handle) ? Find(handle)->mHitPoints : 0.0f; }
    float GetManaPoints(uint32_t handle) override { return Find(handle) ? Find(handle)->mMana : 0.0f; }
    float GetAttribute(uint32_t handle, int32_t index) override
    {
        FakeActionObject* o = Find(handle);
        // decltype does not evaluate its operand, so a null o is not dereferenced here. The
        // iterator made in that case is never compared, because the return tests o first.
        auto it = o ? o->mAttributes.find(index) : decltype(o->mAttributes.end())();
        return o && it != o->mAttributes.end() ? it->second : 0.0f;
    }
    bool IsPlayerControlled(uint32_t handle) override { return Find(handle) && Find(handle)->mPlayerControlled; }
    bool HasLocomotion(uint32_t handle) override { return Find(handle) && Find(handle)->mLocomotion; }
    bool HasModel(uint32_t handle) override { return Find(handle) && Find(handle)->mModel; }
    bool GetActionFlag(uint32_t handle) override { return Find(handle) && Find(handle)->mActionFlag; }
    cAgentSummary* GetSummary(uint32_t handle) override { return Find(handle) ? Find(handle)->mSummary : nullptr; }
    uint32_t GetInteractionAbility(uint32_t handle) override { return Find(handle) ? Find(handle)->mInteractionAbility : 0; }
    // Sets just these two fields, the same for any object; the rest of the header stays as the
    // caller left it.
    void FillRecordHeader(uint32_t, nOrvelNet::sActionHeader& header) override
    {
        header.mCreatureState = mCreatureState;
        std::memcpy(header.mTransform, mTransform, sizeof mTransform);
    }
    uint32_t GetNetworkId(uint32_t handle) override { return Find(handle) ? Find(handle)->mNetworkId : 0; }
    void GetPosition(uint32_t handle, float out[3]) override
    {
        // For an unknown handle the output is left untouched, so the caller's earlier values
        // remain.
        if (FakeActionObject* o = Find(handle))
            std::memcpy(out, o->mPosition, sizeof o->mPosition);
    }
    const OV::ability* FindAbility(uint32_t abilityId) override
    {
        auto it = mAbilities.find(abilityId);
        return it == mAbilities.end() ? nullptr : &it->second;
    }
    // Scripted rather than measured: moving objects in mPosition does not change the answer.
    bool IsInRange(const OV::ability&, uint32_t, uint32_t, const float[3], int32_t) override { return mInRange; }
    float GetManaCost(const OV::ability&, uint32_t, uint32_t) override { return mManaCost; }
    float GetGlobalDefaultRange() override { return 7.5f; }
    // An exact comparison: {0, 0, 0.001} already counts as a real point.
    bool IsNullPoint(const float point[3]) override { return point[0] == 0 && point[1] == 0 && point[2] == 0; }
    bool IsPointerTracking() override { return mPointerTracking; }
    void GetPointerFraction(float& x, float& y) override
    {
        x = mPointer[0];
        y = mPointer[1];
    }
    void SendAction(const nOrvelNet::sActionHeader& header, uint32_t networkId, const uint8_t* payload,
                    size_t length) override
    {
        // The payload bytes are copied, so the record stays valid after the caller's buffer is
        // gone.
        mSent.push_back({header, networkId, std::vector<uint8_t>(payload, payload + length)});
    }
    void RaiseFeedbackEvent(uint32_t eventId) override { mEvents.push_back(eventId); }
    void LogTelemetry(const char* name, const char*, int32_t) override { mTelemetry.push_back(name); }
    const char* GetAbilityName(uint32_t) override { return "Bite"; }
    void MarkSlotUsed(int32_t slot) override { mMarkedSlots.push_back(slot); }
    // The movement calls are only counted; the creature's position stays where it was.
    void MoveTo(uint32_t, const float[3], uint32_t) override { ++mMoves; }
    void StopMovement(uint32_t) override { ++mStops; }
    void TurnToward(uint32_t, const float[3]) override { ++mTurns; }
    void MoveIntoRange(uint32_t, uint32_t, const float[3], float range, uint32_t, uint32_t) override
    {
        // Only the range is kept, and the approach never completes: IsInRange goes on answering
        // mInRange until the test changes it.
        mApproachRanges.push_back(range);
    }
    void PlayAnimation(uint32_t handle, uint32_t stateId, bool interrupt, float speed) override
    {
        mAnimations.push_back({handle, stateId, interrupt, speed});
    }
    uint32_t GetWarmupState(uint32_t, uint32_t, uint32_t, const float[3], int32_t, uint32_t) override { return mWarmup; }
    // Any state but 0 counts as a warm-up, so the default mWarmup of 0 means there is none.
    bool IsWarmupState(uint32_t stateId, uint32_t) override { return stateId != 0; }
    void SetModelStatusEffect(uint32_t handle, int32_t modelSlot, uint32_t effect) override
    {
        // The slot is stored unsigned, so a model slot of -1 is recorded as 4294967295.
        mEffects.push_back({handle, uint32_t(modelSlot), effect});
    }

    FakeActionObject* Find(uint32_t handle)
    {
        // Uses find rather than the index operator, which would add the object and make
        // ObjectExists true for a handle that was merely asked about.
        auto it = mObjects.find(handle);
        return it == mObjects.end() ? nullptr : &it->second;
    }

    // In milliseconds, so a timestamp of 0 lies 100 seconds in the past.
    int64_t mNow = 100000;
    bool mReplay = false;
    bool mHasPlayer = true;
    bool mHasCreature = true;
    cActionPlayer mPlayer;
    bool mSlotState[9] = {};
    uint32_t mSlotAbility[9] = {};
    uint32_t mSlotRank[9] = {};
    float mDeckHealth[3] = {100.0f, 100.0f, 100.0f};
    int32_t mPayloadCheck = 0;
    uint32_t mCreatureState = 0x11223344;
    uint32_t mTransform[7] = {0x3F800000, 0x40000000, 0x40400000, 0, 0, 0, 0x3F800000};
    std::map<uint32_t, FakeActionObject> mObjects;
    std::map<uint32_t, OV::ability> mAbilities;
    bool mInRange = true;
    float mManaCost = 0.0f;
    bool mPointerTracking = false;
    float mPointer[2] = {0.5f, 0.5f};
    uint32_t mWarmup = 0;

    std::vector<FakeSentAction> mSent;
    std::vector<uint32_t> mEvents;
    std::vector<std::string> mTelemetry;
    std::vector<int32_t> mMarkedSlots;
    int32_t mMoves = 0, mStops = 0, mTurns = 0;
    std::vector<float> mApproachRanges;
    std::vector<FakeAnimation> mAnimations;
    struct Effect
    {
        uint32_t mHandle, mSlot, mEffect;
    };
    std::vector<Effect> mEffects;

    cActionRequests mRequests;
    cLocalAbilityState mState;
};
