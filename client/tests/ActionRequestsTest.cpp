// The player's action requests: checks, request slots, send gates, the stored record and the
// local application, against a scripted match.

#include "client/tests/support/FakeActionWorld.h"

#include "client/actions/ActionRecord.h"
#include "src/online/GameServerMessages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// This handle stands for the ability target. It is stored little-endian in the ability payload, so
// it shows up there as the bytes 02 00 02 00.
constexpr uint32_t kTarget = 0x00020002;

// Each test gets a new world with nine abilities, one target object and a sequence counter at
// zero. The tests drive the request object directly and then read what the world recorded: sent
// commands, events, animations and telemetry.
class ActionRequestsTest : public ::testing::Test
{
protected:
    // The ability of slot n has the id 0x1000 + n, for slots 0 to 8, and CoolDown builds its ids
    // by the same sum. The sequence counter is reset through a static call, so a value left by an
    // earlier test can't reach the next one.
    void SetUp() override
    {
        for (uint32_t slot = 0; slot < 9; ++slot)
            mWorld.Ability(0x1000u + slot);
        mWorld.mObjects[kTarget].mNetworkId = 77;
        cActionRequests::SetSequenceForTest(0);
    }

    // A remaining cooldown of ms for the ability of a slot.
    void CoolDown(int32_t slot, int64_t ms) { mWorld.mState.OnCooldownUpdate(0x1000u + uint32_t(slot), ms, mWorld.mNow, 0); }

    // The world owns the request object and mRequests only refers to it, so mWorld must be
    // declared first.
    FakeActionWorld mWorld;
    cActionRequests& mRequests = mWorld.mRequests;
    // The three coordinates have exact float values, which lets the tests compare a payload byte
    // by byte.
    const float mPoint[3] = {1.0f, 2.0f, -3.5f};
    const float mZero[3] = {};
};

TEST_F(ActionRequestsTest, MoveRecordGoesOutAsHeaderAndPayloadBytes)
{
    ASSERT_EQ(mRequests.RequestMove(mPoint, 7), cActionRequests::kAllowed);
    ASSERT_EQ(mWorld.mSent.size(), 1u);
    const FakeSentAction& sent = mWorld.mSent[0];
    const std::vector<uint8_t> bytes = nOrvelNet::EncodeActionCommand(sent.mHeader, sent.mNetworkId,
                                                                      sent.mPayload.data(), sent.mPayload.size());
    // Numbers are little-endian: 1.0f is 0x3F800000 and goes out as 0, 0, 0x80, 0x3F. The message
    // id and the fixed part take 41 bytes and the move payload 24, so 65 in all. The sequence byte
    // stays 0 although NextSequence would give 1 from the reset counter, so a move takes no
    // sequence number.
    const std::vector<uint8_t> expected = {
        28,                                                 // message id
        3, 0, 0, 0,                                         // type, sequence, two zero bytes
        0x44, 0x33, 0x22, 0x11,                             // creature state
        0xD4, 0xC3, 0xB2, 0xA1,                             // network id
        0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40,  // position 1, 2, 3
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, // orientation
        0, 0, 0, 0,                                         // payload: 0
        0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x60, 0xC0,  // target point 1, 2, -3.5
        0, 0, 0, 0,                                         // movement flags
        7, 0, 0, 0,                                         // value
    };
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(mWorld.mMoves, 1); // applied locally
}

// The counter is set to 41, so the command must carry 42. The payload doesn't follow the argument
// order: the target object comes first, and the combat target set beforehand comes last. Its
// fields add up to 4 + 12 + 12 + 4 * 4 = 44 bytes.
TEST_F(ActionRequestsTest, AbilityRecordCarriesTheFortyFourBytePayload)
{
    mRequests.SetCombatTarget(0, 0x55);
    cActionRequests::SetSequenceForTest(41);
    const float aim[3] = {0.5f, 0.0f, 0.0f};
    ASSERT_EQ(mRequests.RequestUseAbility(1, aim, mPoint, kTarget, 9, 1, true), cActionRequests::kAllowed);
    ASSERT_EQ(mWorld.mSent.size(), 1u);
    const FakeSentAction& sent = mWorld.mSent[0];
    EXPECT_EQ(sent.mHeader.mType, 7);
    EXPECT_EQ(sent.mHeader.mSequence, 42);
    EXPECT_EQ(sent.mNetworkId, FakeActionWorld::kCreatureNetworkId);
    const std::vector<uint8_t> expected = {
        0x02, 0x00, 0x02, 0x00,                             // target object
        0, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0,              // aim 0.5, 0, 0
        0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x60, 0xC0,  // target point
        1, 0, 0, 0,                                         // slot
        9, 0, 0, 0,                                         // value
        1, 0, 0, 0,                                         // mode is 1
        0x55, 0, 0, 0,                                      // combat target
    };
    EXPECT_EQ(sent.mPayload, expected);
    EXPECT_EQ(mWorld.mTelemetry, std::vector<std::string>{"TARN_local_USE_ABILITY"});
}

// Slot 0 has no cooldown of its own here. It still answers kCoolingDown because slot 3 is waiting,
// and slot 3 must remain the pending one afterwards.
TEST_F(ActionRequestsTest, BasicAttackNeverReplacesAPendingSpecialAbility)
{
    CoolDown(3, 600); // slot 3 waits
    ASSERT_EQ(mRequests.RequestUseAbility(3, mZero, mPoint, kTarget, 0, 0, true), cActionRequests::kWait);
    ASSERT_TRUE(mRequests.IsAbilityPending());
    EXPECT_EQ(mRequests.RequestUseAbility(0, mZero, mPoint, kTarget, 0, 0, true), cActionRequests::kCoolingDown);
    EXPECT_TRUE(mRequests.IsAbilityPending());
    EXPECT_EQ(mRequests.GetPendingAbilitySlot(), 3);
}

TEST_F(ActionRequestsTest, AbilitySendGateLetsOneSendOfASlotPer200MsButACancelPasses)
{
    // With 600 ms left the request waits instead of finishing, so the same slot can be asked for
    // again while the first send is still recent.
    CoolDown(2, 600); // stays pending after it is sent
    mRequests.RequestUseAbility(2, mZero, mPoint, kTarget, 0, 0, true);
    mWorld.mNow += 100;
    mRequests.RequestUseAbility(2, mZero, mPoint, kTarget, 0, 0, true);
    // At 100 ms neither the repeated request nor the pump may add a second send, so the count
    // stays at one.
    mRequests.PumpActionRequests();
    ASSERT_EQ(mWorld.mSent.size(), 1u);
    mWorld.mNow += 50;
    // At 150 ms the gate for slot 2 would still be closed. The cancel goes out as type 10 with 24
    // zero bytes, so the gate doesn't hold it back.
    mRequests.CancelAbility();
    mRequests.PumpActionRequests();
    ASSERT_EQ(mWorld.mSent.size(), 2u);
    EXPECT_EQ(mWorld.mSent[1].mHeader.mType, 10);
    EXPECT_EQ(mWorld.mSent[1].mPayload, std::vector<uint8_t>(24, 0));
}

// The same 600 ms lets slot 2 wait but refuses slot 0, the basic attack. At 1001 ms slot 2 is
// refused too, so its limit lies below that.
TEST_F(ActionRequestsTest, CooldownWaitLimitDependsOnTheSlot)
{
    CoolDown(2, 600);
    CoolDown(0, 600);
    EXPECT_EQ(mRequests.CanUseAbility(2, mPoint, kTarget), cActionRequests::kWait);
    EXPECT_EQ(mRequests.CanUseAbility(0, mPoint, kTarget), cActionRequests::kCoolingDown);
    CoolDown(2, 1001);
    EXPECT_EQ(mRequests.CanUseAbility(2, mPoint, kTarget), cActionRequests::kCoolingDown);
}

TEST_F(ActionRequestsTest, TestOnlyRequestQueuesNothing)
{
    // The last argument false turns the request into a mere check. A check that passes answers
    // kTestOnly rather than kAllowed, and raises an event so that the caller gets feedback.
    EXPECT_EQ(mRequests.RequestUseAbility(1, mZero, mPoint, kTarget, 0, 0, false), cActionRequests::kTestOnly);
    EXPECT_FALSE(mRequests.IsAbilityPending());
    EXPECT_TRUE(mWorld.mSent.empty());
    EXPECT_EQ(mWorld.mEvents, std::vector<uint32_t>{cActionRequests::kEventTestOnly});
}

// The ability is applied at once to the local action state, which starts the warmup animation
// 0x1234. That running warmup is what makes the following move answer kBusy. The request slot is
// already empty, while the action state holds the pending action.
TEST_F(ActionRequestsTest, WithAReplayRequestsApplyLocallyAndNothingIsSent)
{
    mWorld.mReplay = true;
    mWorld.mWarmup = 0x1234;
    ASSERT_EQ(mRequests.RequestUseAbility(1, mZero, mPoint, kTarget, 0, 0, true), cActionRequests::kAllowed);
    ASSERT_EQ(mRequests.RequestMove(mPoint, 0), cActionRequests::kBusy); // the warmup now runs
    EXPECT_TRUE(mWorld.mSent.empty());
    EXPECT_FALSE(mRequests.IsAbilityPending());
    ASSERT_NE(mWorld.mState.GetPending(), nullptr);
    ASSERT_EQ(mWorld.mAnimations.size(), 1u);
    EXPECT_EQ(mWorld.mAnimations[0].mState, 0x1234u);
}

// The sequence is one byte, and after 255 it goes on with 1, so a drawn number is never 0.
TEST_F(ActionRequestsTest, SequenceSkipsZero)
{
    cActionRequests::SetSequenceForTest(254);
    EXPECT_EQ(cActionRequests::NextSequence(), 255);
    EXPECT_EQ(cActionRequests::NextSequence(), 1);
}

// The ability is still waiting for its cooldown when the move is allowed. The move must clear that
// slot, or the ability would fire later against the player's newer order.
TEST_F(ActionRequestsTest, MoveRequestDropsAPendingAbility)
{
    CoolDown(2, 600);
    mRequests.RequestUseAbility(2, mZero, mPoint, kTarget, 0, 0, true);
    ASSERT_TRUE(mRequests.IsAbilityPending());
    EXPECT_EQ(mRequests.RequestMove(mPoint, 0), cActionRequests::kAllowed);
    EXPECT_FALSE(mRequests.IsAbilityPending());
}

// Pointer positions from 0.10 to 0.90 across and from 0.15 to 0.80 down are accepted, limits
// included: x = 0.09 is refused and x = 0.10 passes. The band counts only while the pointer is
// tracked and no target is given, as the cases with tracking off and with kTarget show.
TEST_F(ActionRequestsTest, BorderBandRefusesTargetlessAbilitiesWhileTracking)
{
    struct Case
    {
        bool tracking;
        float x, y;
        uint32_t target;
        int32_t expected;
    };
    const Case cases[] = {
        {true, 0.09f, 0.5f, 0, cActionRequests::kBorderBand},   {true, 0.10f, 0.5f, 0, cActionRequests::kAllowed},
        {true, 0.91f, 0.5f, 0, cActionRequests::kBorderBand},   {true, 0.5f, 0.14f, 0, cActionRequests::kBorderBand},
        {true, 0.5f, 0.16f, 0, cActionRequests::kAllowed},      {true, 0.5f, 0.81f, 0, cActionRequests::kBorderBand},
        {true, 0.5f, 0.79f, 0, cActionRequests::kAllowed},      {false, 0.05f, 0.05f, 0, cActionRequests::kAllowed},
        {true, 0.90f, 0.5f, 0, cActionRequests::kAllowed},      {true, 0.5f, 0.15f, 0, cActionRequests::kAllowed},
        {true, 0.5f, 0.80f, 0, cActionRequests::kAllowed},
        {true, 0.05f, 0.5f, kTarget, cActionRequests::kAllowed},
    };
    for (const Case& c : cases)
    {
        mWorld.mPointerTracking = c.tracking;
        mWorld.mPointer[0] = c.x;
        mWorld.mPointer[1] = c.y;
        EXPECT_EQ(mRequests.CanUseAbility(1, mPoint, c.target), c.expected) << c.x << "," << c.y;
    }
}

// After a first report the same slot stays silent at 2999 ms and reports again at 3000 ms.
TEST_F(ActionRequestsTest, RefusalsRaiseFeedbackOncePerSlotIn3000Ms)
{
    struct Case
    {
        int32_t code;
        uint32_t event;
    };
    const Case cases[] = {{cActionRequests::kCoolingDown, cActionRequests::kEventCoolingDown},
                          {cActionRequests::kNoMana, cActionRequests::kEventNoMana},
                          {cActionRequests::kNoCharge, cActionRequests::kEventNoCharge},
                          {cActionRequests::kTestOnly, cActionRequests::kEventTestOnly}};
    // Each case takes a slot of its own, because the time of the last report is kept per slot. The
    // next case starts at the very moment the previous one reported, and still raises its event.
    int32_t slot = 1;
    for (const Case& c : cases)
    {
        mWorld.mEvents.clear();
        mRequests.ReportActionResult(7, slot, c.code);
        mWorld.mNow += 2999;
        mRequests.ReportActionResult(7, slot, c.code);
        EXPECT_EQ(mWorld.mEvents, std::vector<uint32_t>{c.event});
        mWorld.mNow += 1;
        mRequests.ReportActionResult(7, slot, c.code);
        EXPECT_EQ(mWorld.mEvents.size(), 2u);
        ++slot;
    }
    // Slots 5 and 6 haven't reported yet, so their silence below comes from the kind of action and
    // not from the 3000 ms window.
    mWorld.mEvents.clear();
    mRequests.ReportActionResult(7, 0, cActionRequests::kCoolingDown); // not for the basic attack
    mRequests.ReportActionResult(8, 6, cActionRequests::kCoolingDown); // only for kind 7
    mRequests.ReportActionResult(7, 8, cActionRequests::kNoMana);      // no report time for slot 8
    mRequests.ReportActionResult(7, -1, cActionRequests::kNoMana);
    mRequests.ReportActionResult(3, 5, cActionRequests::kNoMana);
    EXPECT_TRUE(mWorld.mEvents.empty());
}

TEST_F(ActionRequestsTest, NoManaIsRefusedAndReported)
{
    // The cost is set above the mana the creature has, so the request is refused before anything
    // is stored, and the slot also counts as unusable.
    mWorld.mManaCost = 150.0f;
    EXPECT_EQ(mRequests.RequestUseAbility(1, mZero, mPoint, kTarget, 0, 0, true), cActionRequests::kNoMana);
    EXPECT_EQ(mWorld.mEvents, std::vector<uint32_t>{cActionRequests::kEventNoMana});
    EXPECT_FALSE(mRequests.IsAbilitySlotUsable(1));
}

// Type 2 takes 16 bytes: 15 are refused as too short and 65 as too long. The buffer has 80 bytes,
// so the long case still describes readable memory. A refusal must neither fill the generic slot
// nor send anything.
TEST_F(ActionRequestsTest, GenericPayloadMustFitTheSlotAndTheType)
{
    uint8_t payload[80] = {};
    EXPECT_EQ(mRequests.RequestAction(2, payload, 65), cActionRequests::kRefused);
    EXPECT_EQ(mRequests.RequestAction(2, payload, 15), cActionRequests::kRefused);
    EXPECT_EQ(mRequests.RequestAction(11, payload, 3), cActionRequests::kRefused);
    EXPECT_FALSE(mRequests.IsGenericPending());
    EXPECT_TRUE(mWorld.mSent.empty());
    EXPECT_EQ(mRequests.RequestAction(2, payload, 16), cActionRequests::kAllowed);
    ASSERT_EQ(mWorld.mSent.size(), 1u);
    EXPECT_EQ(mWorld.mSent[0].mPayload.size(), 16u);
}

// The world's payload check answers 1, 2 or 3, and each answer has its own event, found at
// events[answer - 1]. All three answers refuse the request.
TEST_F(ActionRequestsTest, SwapPayloadAnswersRaiseTheirEvents)
{
    const uint32_t events[] = {cActionRequests::kEventSwapRefused1, cActionRequests::kEventSwapRefused2,
                               cActionRequests::kEventSwapRefused3};
    uint8_t payload[16] = {};
    for (int32_t answer = 1; answer <= 3; ++answer)
    {
        mWorld.mEvents.clear();
        mWorld.mPayloadCheck = answer;
        EXPECT_EQ(mRequests.RequestAction(2, payload, 16), cActionRequests::kRefused);
        EXPECT_EQ(mWorld.mEvents, std::vector<uint32_t>{events[answer - 1]});
    }
}

TEST_F(ActionRequestsTest, OverdriveNotReadyIsRefused)
{
    // The payload is well formed, one byte for type 6, so the refusal can only come from the
    // overdrive state.
    mWorld.mPlayer.mOverdriveReady = false;
    const uint8_t index = 0;
    EXPECT_EQ(mRequests.RequestAction(6, &index, 1), cActionRequests::kRefused);
    EXPECT_EQ(mWorld.mEvents, std::vector<uint32_t>{cActionRequests::kEventOverdriveNotReady});
}

// A type 7 record is a 40 byte fixed part and the 44 byte ability payload. The slot number is at
// payload offset 28, after the target (4), the aim (12) and the point (12). One byte less than 84
// and the record is dropped without touching the action state.
TEST_F(ActionRequestsTest, ShortRecordsAreIgnored)
{
    uint8_t record[40 + 44] = {};
    record[0] = 7;
    record[1] = 5;
    record[40 + 28] = 1; // slot 1
    mRequests.ApplyActionEvent(record, sizeof record - 1);
    EXPECT_EQ(mWorld.mState.GetPending(), nullptr);
    mRequests.ApplyActionEvent(record, sizeof record);
    EXPECT_NE(mWorld.mState.GetPending(), nullptr);
}

TEST_F(ActionRequestsTest, LockedSlotAndMissingCreatureAreRefusedFirst)
{
    mWorld.mSlotState[4] = false;
    EXPECT_EQ(mRequests.CanUseAbility(4, mPoint, kTarget), cActionRequests::kSlotLocked);
    // A creature with no hit points counts as missing. Slot 1 is unlocked, so the second check
    // can't be answered by the lock.
    mWorld.Creature().mHitPoints = 0.0f;
    EXPECT_EQ(mRequests.CanUseAbility(1, mPoint, kTarget), cActionRequests::kNoCreature);
    EXPECT_EQ(mRequests.CanMove(), cActionRequests::kNoCreature);
}

} // namespace
