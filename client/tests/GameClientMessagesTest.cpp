// The game client's message cases: account updates, the match-join state, leaving a game,
// the creature editor's pending download, quitting and the connection telemetry.

#include "client/tests/support/GameClientFixture.h"

#include "client/game/GameClientMessages.h"

#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeFlashUI.h"

#include "app/shell/states/StateMachine.h"
#include "simulator/core/GameSimulator.h"
#include "web/AccountReply.h"
#include "web/ContentDownloadedMessage.h"
#include "web/EditCreatureMessage.h"
#include "web/RecordMessage.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cstring>

namespace {

// Records the messages the client sends.
struct cSink final : Zo::Messaging::IHandler
{
    // Slots of successive messages run together in one list, each read as 32 bits, so a 64-bit id
    // shows up as two entries.
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        mIds.push_back(id);
        // The cast gives null for no message or another message class; then only the id is
        // recorded.
        if (auto* basic = dynamic_cast<OV::MessageBasicRC*>(message))
            for (uint32_t i = 0; i < basic->GetParamCount(); ++i)
                mSlots.push_back(basic->GetUInt32(i));
        return false;
    }
    std::vector<uint32_t> mIds;
    std::vector<uint32_t> mSlots;
};

class GameClientMessagesTest : public GameClientFixture
{
protected:
    // A message with numbers in its slots.
    bool Deliver(uint32_t id, std::initializer_list<int64_t> slots)
    {
        // The helper holds its own reference across the call, so the message outlives the handler
        // whatever the handler releases.
        auto* message = new OV::MessageBasicRC(id, uint32_t(slots.size()));
        message->AddRef();
        uint32_t i = 0;
        for (int64_t value : slots)
            message->SetUInt64(i++, uint64_t(value));
        const bool handled = mClient->HandleMessage(id, message);
        message->Release();
        return handled;
    }
    // A message in the declared form its senders use.
    bool DeliverMade(OV::MessageBasicRC* message)
    {
        // The id is taken from the message itself, so the builder that made it decides which case
        // of the client runs.
        message->AddRef();
        const bool handled = mClient->HandleMessage(message->GetMessageId(), message);
        message->Release();
        return handled;
    }
    // A record message pointing at the record.
    bool DeliverRecord(uint32_t id, const void* record) { return DeliverMade(nRecordMessage::Make(id, record)); }
    // A message carrying bytes (slot 0) and their length (slot 1).
    bool DeliverBytes(uint32_t id, const std::vector<uint8_t>& bytes)
    {
        auto* message = new OV::MessageBasicRC(id, 2);
        // The slot borrows the vector's bytes, so the vector has to live until the call returns; a
        // temporary argument does, as it lasts to the end of the calling statement.
        message->SetPointer(0, const_cast<uint8_t*>(bytes.data()));
        message->SetUInt64(1, bytes.size());
        return DeliverMade(message);
    }
    // Slot 0 is the success flag and slot 1 the address of the caller's record. Nothing is copied
    // here, so a test can change the record and deliver it again.
    bool DeliverAccount(uint32_t id, bool success, const cAccountRecord& record)
    {
        auto* message = new OV::MessageBasicRC(id, 2);
        message->AddRef();
        message->SetUInt32(0, success ? 1 : 0);
        message->SetPointer(1, const_cast<cAccountRecord*>(&record));
        const bool handled = mClient->HandleMessage(id, message);
        message->Release();
        return handled;
    }
    // A reference into the client's live catalogs: tests both prepare the account and read the
    // outcome through it.
    cAccountRecord& Account() { return mClient->Catalogs().mAccount; }
};

// The ids match (77), so the reply is taken over. The level 0 is raised to 1 before it is stored
// and reported: the telemetry line says 1 as well.
TEST_F(GameClientMessagesTest, OwnAccountReplyCopiesTheProgressAndStoresLevelZeroAsOne)
{
    Account().mId = 77;
    cAccountRecord reply;
    reply.mId = 77;
    reply.mXp = 1500;
    reply.mLevel = 0;
    reply.mDna = 40;
    reply.mChainProgression = 6;
    reply.mUnlockCatalysts = 2;
    // False does not mean refused: the fields below have changed. The party manager handles this
    // id too.
    EXPECT_FALSE(DeliverAccount(kMsgAccountReply, true, reply));
    EXPECT_EQ(Account().mXp, 1500);
    EXPECT_EQ(Account().mLevel, 1);
    EXPECT_EQ(Account().mDna, 40);
    EXPECT_EQ(Account().mChainProgression, 6);
    EXPECT_EQ(Account().mUnlockCatalysts, 2);
    EXPECT_EQ(Events().back(), "TARN_local_PLAYERS_ENDSESSION_LEVEL 1");
    EXPECT_EQ(Events()[Events().size() - 2], "TARN_local_PLAYERS_ENDSESSION_XP 1500");
}

// Each delivery breaks one condition: a foreign id (78 against 77), a failed reply with the right
// id, a message without the record's slot, and no message at all.
TEST_F(GameClientMessagesTest, AccountRepliesOfAnotherAccountOrFailedOnesChangeNothing)
{
    Account().mId = 77;
    Account().mXp = 10;
    cAccountRecord reply;
    reply.mId = 78;
    reply.mXp = 1500;
    reply.mLevel = 4;
    // Creating the client already sends telemetry, so the test compares against the count at this
    // point instead of zero.
    const size_t events = Events().size();
    DeliverAccount(kMsgAccountReply, true, reply);
    reply.mId = 77;
    DeliverAccount(kMsgAccountReply, false, reply);
    EXPECT_FALSE(Deliver(kMsgAccountReply, {1}));
    EXPECT_FALSE(mClient->HandleMessage(kMsgAccountReply, nullptr));
    EXPECT_EQ(Account().mXp, 10);
    EXPECT_EQ(Events().size(), events);
}

// With 2 decks unlocked, slots 1 and 2 stay open and slot 3 is locked. The comparison is with the
// deck's slot number, which starts at 1, not with its index.
TEST_F(GameClientMessagesTest, UnlockReplyLocksEveryPveDeckAboveTheUnlockedCountAndAnnouncesIt)
{
    cSink sink;
    mServer.AddHandler(&sink, kMsgUnlocksUpdated);
    for (int32_t slot = 1; slot <= 3; ++slot)
        mClient->Catalogs().mPveSquads.emplace_back().mSlot = slot;
    cAccountRecord reply;
    reply.mDna = 90;
    reply.mUnlockPveDecks = 2;
    reply.mUnlockEditorFlairSlots = 5;
    EXPECT_FALSE(DeliverAccount(kMsgUnlockReply, true, reply));
    const auto& decks = mClient->Catalogs().mPveSquads;
    EXPECT_EQ(decks.begin()[0].mLocked, 0);
    EXPECT_EQ(decks.begin()[1].mLocked, 0);
    EXPECT_EQ(decks.begin()[2].mLocked, 1);
    EXPECT_EQ(Account().mDna, 90);
    EXPECT_EQ(Account().mUnlockEditorFlairSlots, 5);
    EXPECT_EQ(sink.mIds, std::vector<uint32_t>{kMsgUnlocksUpdated});
    // The sink lives on the stack, so it must leave the server before the test returns or the
    // server would keep a dangling handler.
    mServer.RemoveHandler(&sink, kMsgUnlocksUpdated, Zo::Messaging::kPriorityAny);
}

// The cached entry is found by its template id and switched from the old creature id to the new
// one, which also marks it owned and uses up one of the two rewards.
TEST_F(GameClientMessagesTest, CreatureUnlockMovesTheEntryToItsNewContent)
{
    cSink sink;
    mServer.AddHandler(&sink, kMsgCreatureCollected);
    Account().mCreatureRewards = 2;
    mClient->Catalogs().FindCachedEntry(0xC0FFEE).mCreatureId = 0x500000001ull;
    // Only the old id has metadata at first, so finding some under the new id afterwards shows
    // that the unlock put it there.
    mCache.mMetadata[0x500000001ull] = {1, 2, 3};
    cWebCreatureUnlockReply reply;
    reply.mOk = true;
    // Both ids need more than 32 bits, which makes the halves visible in the announcement:
    // 0x500000001 goes out as 1 then 5, this one as 2 then 9.
    reply.mCreatureId = 0x900000002ll;
    reply.mTemplateId = 0xC0FFEE;

    EXPECT_FALSE(DeliverRecord(kMsgCreatureUnlockReply, &reply));
    const AccountCreature& creature = mClient->FindCachedEntry(0xC0FFEE);
    EXPECT_EQ(creature.mCreatureId, 0x900000002ull);
    EXPECT_TRUE(creature.mOwned);
    EXPECT_EQ(Account().mCreatureRewards, 1);
    EXPECT_EQ(mCache.mRefreshed, std::vector<uint64_t>{0x500000001ull});
    EXPECT_EQ(mCache.mMetadata.count(0x900000002ull), 1u);
    // Slot 0: nothing more to collect; 2-3 the old id, 4-5 the new one.
    EXPECT_EQ(sink.mSlots, (std::vector<uint32_t>{0, 0, 1, 5, 2, 9}));
    mServer.RemoveHandler(&sink, kMsgCreatureCollected, Zo::Messaging::kPriorityAny);
}

// Neither counter may move: an accepted unlock would lower the rewards from 2, and an accepted
// upgrade of cost 10 would lower the DNA from 50 to 40.
TEST_F(GameClientMessagesTest, RecordMessagesWithoutAGoodRecordAreIgnored)
{
    Account().mCreatureRewards = 2;
    Account().mDna = 50;
    cWebCreatureUnlockReply unlock; // not ok
    unlock.mCreatureId = 9;
    cWebCreatureUpdateReply upgrade;
    upgrade.mCost = 10;
    EXPECT_FALSE(DeliverRecord(kMsgCreatureUnlockReply, &unlock));
    EXPECT_FALSE(DeliverRecord(kMsgCreatureUpgraded, &upgrade));
    // No record, numbers only, a text in the record's slot, no message.
    EXPECT_FALSE(DeliverRecord(kMsgCreatureUnlockReply, nullptr));
    EXPECT_FALSE(Deliver(kMsgCreatureUpgraded, {1, 0xABCD, 4}));
    // Turning this one down takes a check of the kind of value in the slot; that the slot is
    // filled is not enough.
    auto* text = new OV::MessageBasicRC(kMsgCreatureUnlockReply, 1);
    text->SetStringParam(0, "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01");
    EXPECT_FALSE(DeliverMade(text));
    EXPECT_FALSE(mClient->HandleMessage(kMsgCreatureUpgraded, nullptr));
    EXPECT_EQ(Account().mCreatureRewards, 2);
    EXPECT_EQ(Account().mDna, 50);
}

// The cost is subtracted from the account's own DNA, not replaced by a total from the reply: 50 -
// 15 = 35, then 35 - 15 = 20. The second reply names an asset no entry has, so it is charged but
// the version stays 4 and does not become 9.
TEST_F(GameClientMessagesTest, CreatureUpgradeUpdatesTheMatchingEntryOrOnlyTheDna)
{
    Account().mDna = 50;
    mClient->Catalogs().FindCachedEntry(0x10).mCreatureId = 0xABCD;
    cWebCreatureUpdateReply reply;
    reply.mOk = true;
    reply.mAssetId = 0xABCD;
    reply.mAssetValue = 4; // the new version
    reply.mNumber = 7;     // not the DNA
    reply.mCost = 15;
    reply.mGearScore = 12.5f;
    reply.mItemPoints = 300.0f;
    EXPECT_FALSE(DeliverRecord(kMsgCreatureUpgraded, &reply));
    const AccountCreature& creature = mClient->FindCachedEntry(0x10);
    EXPECT_EQ(creature.mVersion, 4);
    EXPECT_EQ(creature.mGearScore, 12.5f);
    EXPECT_EQ(creature.mItemPoints, 300.0f);
    EXPECT_EQ(Account().mDna, 35);

    reply.mAssetId = 0xEEEE;
    reply.mAssetValue = 9;
    DeliverRecord(kMsgCreatureUpgraded, &reply);
    EXPECT_EQ(Account().mDna, 20);
    EXPECT_EQ(mClient->FindCachedEntry(0x10).mVersion, 4);
}

// Reason 2 is reported as normal, 0 and 5 as abnormal, 7 and -3 not at all. The match is reset in
// each of the five cases, whether or not an event is sent.
TEST_F(GameClientMessagesTest, PlayerLeftSendsTheReasonsTelemetryAndResetsTheMatch)
{
    const struct
    {
        int32_t reason;
        const char* event; // null: none
    } cases[] = {{7, nullptr},
                 {0, "TARN_PLAYERLEFT_ABNORMAL resn=0"},
                 {2, "TARN_PLAYERLEFT_NORMAL resn=2"},
                 {5, "TARN_PLAYERLEFT_ABNORMAL resn=5"},
                 {-3, nullptr}};
    for (const auto& c : cases)
    {
        // The message clears the join state and the players, so each round has to build them again
        // for the reset to be observable.
        mClient->SetMatchJoinState(3);
        mClient->GetSimulator()->AddPlayer(1, 0);
        const size_t events = Events().size();
        // The last slot is the next state. It is 4 here, which keeps the -1 case for the following
        // test.
        EXPECT_TRUE(Deliver(kMsgPlayerLeftGame, {c.reason, 0, 4}));
        EXPECT_EQ(mClient->GetMatchJoinState(), 0);
        EXPECT_EQ(mClient->GetSimulator()->FindPlayer(1), nullptr);
        if (c.event)
        {
            // Stops the test if no event was added; otherwise the next line would compare against
            // an event from an earlier step.
            ASSERT_EQ(Events().size(), events + 1) << c.reason;
            EXPECT_EQ(Events().back(), c.event);
        }
        else
            EXPECT_EQ(Events().size(), events) << c.reason;
    }
    // One close per round, the silent reasons included.
    EXPECT_EQ(mOnline.mCloses, 5);
}

TEST_F(GameClientMessagesTest, PlayerLeftWithNextStateMinusOneGoesToTheSpaceship)
{
    GoToState(kStateInLevel);
    Deliver(kMsgPlayerLeftGame, {1, 0, -1});
    // The message only asks for the change, so the spaceship shows as the pending state and not
    // yet as the current one.
    EXPECT_EQ(mClient->GetStateMachine()->GetPendingId(), kStateSpaceship);
}

// A pending edit is released when the finished download's three-part key equals the cached
// metadata of the awaited content. The steps below miss that in turn by content, by key and by
// message length before the matching key {7, 8, 9} arrives.
TEST_F(GameClientMessagesTest, AnEditRequestForDownloadingContentWaitsForItsDownload)
{
    // The web service answers that this content is still on its way, which is what makes the
    // client remember the request instead of opening the editor.
    mWeb.mContentAnswers[0x7000000001ull] = IWebServices::kContentPending;
    GoToState(kStateSpaceship);
    EXPECT_TRUE(DeliverMade(nEditCreatureMessage::Make(0x7000000001ull, 2, 0, "Hydra.Noun")));
    uint64_t pending = 0;
    // The call also writes the awaited content id into its argument, so the id is meaningful only
    // after a true answer.
    ASSERT_TRUE(mClient->HasPendingEdit(pending));
    EXPECT_EQ(pending, 0x7000000001ull);
    EXPECT_EQ(mClient->GetStateMachine()->GetPendingId(), kStateNone);

    // Another content's download changes nothing, not even once its metadata is cached.
    mCache.mMetadata[0x7000000002ull] = {4, 5, 6};
    // The key belongs to content 0x7000000002, whose metadata is now cached, while the client
    // waits for 0x7000000001.
    EXPECT_TRUE(DeliverMade(nContentDownloadedMessage::Make({4, 5, 6})));
    EXPECT_TRUE(mClient->HasPendingEdit(pending));
    EXPECT_EQ(mClient->GetStateMachine()->GetPendingId(), kStateNone);
    // Nor a download under another key while the pending content's metadata is cached.
    mCache.mMetadata[0x7000000001ull] = {7, 8, 9};
    // Only the last part differs, 10 against 9, so a match on the first two parts must not count.
    EXPECT_TRUE(DeliverMade(nContentDownloadedMessage::Make({7, 8, 10})));
    EXPECT_TRUE(mClient->HasPendingEdit(pending));
    // A message short of the key's three slots is not a download.
    EXPECT_TRUE(Deliver(kMsgDownloadFinished, {7, 8}));
    EXPECT_TRUE(mClient->HasPendingEdit(pending));

    // All three parts agree at last: the wait ends and the editor becomes the pending state in the
    // same call.
    EXPECT_TRUE(DeliverMade(nContentDownloadedMessage::Make({7, 8, 9})));
    EXPECT_FALSE(mClient->HasPendingEdit(pending));
    EXPECT_EQ(mClient->GetStateMachine()->GetPendingId(), kStateEditor);
}

TEST_F(GameClientMessagesTest, AnEditRequestNotOfItsFormIsIgnored)
{
    mWeb.mContentAnswers[7] = IWebServices::kContentPending;
    GoToState(kStateSpaceship);
    uint64_t pending = 0;
    // The old reading of slot 0 as bytes: a number where the content id belongs is never a
    // pointer; without the name's text, or short of slots, nothing is asked.
    EXPECT_TRUE(Deliver(kMsgEditCreature, {7, 2, 0, 0}));
    EXPECT_TRUE(Deliver(kMsgEditCreature, {7, 2, 0}));
    // The id and the name are in place here, but slots 1 and 2 were never set, and that alone is
    // enough to turn the request down.
    auto* noKind = new OV::MessageBasicRC(kMsgEditCreature, 4);
    noKind->SetUInt64(0, 7);
    noKind->SetStringParam(3, "Hydra.Noun");
    EXPECT_TRUE(DeliverMade(noKind));
    // The id is answered as handled even when the request is ignored, so the pending edit is the
    // only sign of acceptance.
    EXPECT_TRUE(mClient->HandleMessage(kMsgEditCreature, nullptr));
    EXPECT_FALSE(mClient->HasPendingEdit(pending));
    // The same content id in the proper form is accepted, which shows that the refusals above came
    // from the form and not from the web service's answer.
    EXPECT_TRUE(DeliverMade(nEditCreatureMessage::Make(7, 2, 0, "Hydra.Noun")));
    EXPECT_TRUE(mClient->HasPendingEdit(pending));
}

// The same dialog message is sent twice. Without a quit request it leaves everything as it was;
// after one it cancels matchmaking and sends the quit message.
TEST_F(GameClientMessagesTest, AQuitConfirmationWithoutAPendingQuitDoesNothing)
{
    cSink sink;
    mServer.AddHandler(&sink, cGameClient::kMsgQuit);
    mClient->SetMatchJoinState(1);
    EXPECT_TRUE(Deliver(kMsgDialogClosed, {}));
    // The queue is emptied before the sink is checked, so a quit message that was only queued
    // could not go unnoticed.
    mServer.ProcessQueue();
    EXPECT_EQ(mClient->GetMatchJoinState(), 1);
    EXPECT_TRUE(sink.mIds.empty());
    EXPECT_EQ(mLog.Count("platform.endSession"), 0u);

    // The request shows the game UI's quit confirmation (its screen 5).
    cFakeGameUI ui(mLog);
    // The game UI is published just for the request and withdrawn right after, since the global
    // pointer must not outlast this local object.
    gNeighbourServices.mGameUI = &ui;
    mClient->RequestQuit();
    gNeighbourServices.mGameUI = nullptr;
    // The request alone does not quit: it stays pending until the dialog reports that it was
    // closed.
    EXPECT_TRUE(mClient->IsQuitPending());
    EXPECT_EQ(mLog.Count("ui.screen 5"), 1u);
    EXPECT_TRUE(Deliver(kMsgDialogClosed, {}));
    mServer.ProcessQueue();
    EXPECT_FALSE(mClient->IsQuitPending());
    EXPECT_EQ(mLog.Count("platform.cancelMatchmaking"), 1u);
    EXPECT_EQ(sink.mIds, std::vector<uint32_t>{cGameClient::kMsgQuit});
    mServer.RemoveHandler(&sink, cGameClient::kMsgQuit, Zo::Messaging::kPriorityAny);
}

// A join result without a message counts as a failure. The join state goes back to 0 in both
// places, but only outside the login state do the dialog and the return to the spaceship follow.
TEST_F(GameClientMessagesTest, AJoinFailureShowsTheDialogExceptAtSignIn)
{
    GoToState(kStateLogin);
    mClient->SetMatchJoinState(2);
    EXPECT_TRUE(mClient->HandleMessage(kMsgNetworkGameJoinResult, nullptr));
    EXPECT_EQ(mLog.Count("platform.errorDialog 1e5bc096 1e5bc0a4"), 0u);
    EXPECT_EQ(mClient->GetMatchJoinState(), 0);

    GoToState(kStateInLevel);
    mClient->SetMatchJoinState(2);
    EXPECT_TRUE(mClient->HandleMessage(kMsgNetworkGameJoinResult, nullptr));
    // The log is not cleared between the two halves, so this 1 is the total and belongs to the
    // second failure.
    EXPECT_EQ(mLog.Count("platform.errorDialog 1e5bc096 1e5bc0a4"), 1u);
    EXPECT_EQ(mClient->GetStateMachine()->GetPendingId(), kStateSpaceship);
    EXPECT_EQ(mClient->GetMatchJoinState(), 0);
}

// Starting and joining set the state to 1 and 2, and both clear the flag. The finish message
// depends on its value: 0 leaves the state at 1, while 0x101 takes it from 2 to 0.
TEST_F(GameClientMessagesTest, MatchmakingMessagesMoveTheJoinState)
{
    mClient->SetMatchmakingFlag(true);
    EXPECT_FALSE(Deliver(kMsgMatchmakingStarted, {}));
    EXPECT_EQ(mClient->GetMatchJoinState(), 1);
    EXPECT_FALSE(mClient->IsMatchmakingFlagSet());
    EXPECT_FALSE(Deliver(kMsgMatchmakingFinished, {0}));
    EXPECT_EQ(mClient->GetMatchJoinState(), 1);
    // The start message has cleared the flag, so it is set again; otherwise the check after
    // joining would pass without proving anything.
    mClient->SetMatchmakingFlag(true);
    EXPECT_FALSE(Deliver(kMsgGameFoundJoining, {}));
    EXPECT_EQ(mClient->GetMatchJoinState(), 2);
    EXPECT_FALSE(mClient->IsMatchmakingFlagSet());
    EXPECT_FALSE(Deliver(kMsgMatchmakingFinished, {0x101}));
    EXPECT_EQ(mClient->GetMatchJoinState(), 0);
}

TEST_F(GameClientMessagesTest, ConnectionLossesAndStatisticsGoToTelemetry)
{
    const struct
    {
        uint32_t id;
        const char* event;
    } cases[] = {{kMsgOnlineServiceError, "TARN_LOST_SERVER_VARDA data=-1"},
                 {kMsgTransportDisconnected, "TARN_LOST_SERVER_GMS data=0"},
                 {kMsgTransportRemoteDisconnected, "TARN_LOST_SERVER_GMS data=1"},
                 {kMsgTransportRemoteLost, "TARN_LOST_SERVER_GMS data=2"},
                 {kMsgTransportLost, "TARN_LOST_SERVER_GMS data=3"}};
    for (const auto& c : cases)
    {
        // No message is needed, because the id alone selects the event and its data number. The
        // losses answer true, the statistics below false.
        EXPECT_TRUE(mClient->HandleMessage(c.id, nullptr));
        EXPECT_EQ(Events().back(), c.event);
    }
    // The byte vector made from this text holds its 8 characters and no closing zero, so the
    // length in slot 1 has to bound the reading.
    const std::string text = "bps=1200";
    // The text is read within its record only: no terminator needed.
    EXPECT_FALSE(DeliverBytes(kMsgTransportStatistics, std::vector<uint8_t>(text.begin(), text.end())));
    EXPECT_EQ(Events().back(), "TARN_RAKNET_BITS data=bps=1200");
}

TEST_F(GameClientMessagesTest, EveryIdAnswersItsResultWithoutAMessage)
{
    // The ids answered with true even when no message comes with them; every other id in the
    // client's list must answer false.
    const std::set<uint32_t> handled = {kMsgPlayerLeftGame,     kMsgScriptGroupReloaded, kMsgPlayerReadinessChanged,
                                        kMsgModeChanging,       kMsgEditCreature,        kMsgDownloadFinished,
                                        kMsgDialogClosed,       kMsgNetworkGameJoinResult, kMsgOnlineServiceError,
                                        kMsgTransportDisconnected, kMsgTransportRemoteDisconnected,
                                        kMsgTransportRemoteLost, kMsgTransportLost};
    // Runs over the client's own id list, so an id added there is expected to answer false until
    // it is also entered in the set above.
    for (uint32_t id : kGameClientMessageIds)
        EXPECT_EQ(mClient->HandleMessage(id, nullptr), handled.count(id) != 0) << std::hex << id;
    EXPECT_FALSE(mClient->HandleMessage(0x12345678, nullptr));
}

TEST_F(GameClientMessagesTest, LeavingForTheEditorOrFrontEndModesDropsTheLevelRenderData)
{
    for (uint32_t mode : {0x00DBDBA1u, 0x0151612Cu, 0x00B44A3Fu, 0x06BA9AB9u})
        EXPECT_TRUE(Deliver(kMsgModeChanging, {mode}));
    // All four modes are answered as handled, but only three of them release the render data.
    EXPECT_EQ(mLog.Count("graphics.releaseRenderData"), 3u);
}

} // namespace
