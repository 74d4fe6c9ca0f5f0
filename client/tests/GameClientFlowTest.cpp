// The game client over time: the presence status, the level's end, the creature downloads'
// timed entries, the idle time-out, leaving, the editor launch and attaching a replay.

#include "client/tests/support/GameClientFixture.h"
#include "client/tests/support/FakeActionWorld.h"

#include "client/feedback/GameClientFeedbackWorld.h"

#include "client/game/EditorSetup.h"
#include "client/game/GameClientMessages.h"
#include "src/Message.h"
#include "src/online/GameStartMessage.h"
#include "client/ILevelClient.h"
#include "client/IReplayClient.h"

#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeReplay.h"
#include "app/shell/states/tests/support/FakeTransport.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/core/SimPlayer.h"

#include "app/kernel/DirectPropertyList.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/shell/states/StateMachine.h"
#include "gameplay/SimClock.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/GameSimulator.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

namespace {

// Adds one helper to the shared client fixture. The tests below drive mClient directly and read
// the results from the fixture's fakes: mLog for the order and number of outside calls, and
// mOnline, mCache, mReplay and others for the inputs each test sets.
class GameClientFlowTest : public GameClientFixture
{
protected:
    // Moves the global clock by the milliseconds.
    void Advance(uint64_t ms)
    {
        // Each pass moves the clock by at most 300 ms and then lets the wall time catch up, so a
        // long wait arrives as many small steps. 59000 ms becomes 196 steps of 300 and a last one
        // of 200; 0 does nothing.
        while (ms > 0)
        {
            // The last step is cut to what is left, so the unsigned ms reaches exactly 0 and
            // cannot wrap. The template argument is spelled out because ms and the literal 300
            // have different types.
            const uint64_t step = std::min<uint64_t>(ms, 300);
            mClock.AdvanceMilliseconds(step);
            Gameplay::AdvanceWallTime();
            ms -= step;
        }
    }
};

// IsOffline has three separate causes: the online object says so, there is no online object, or
// there is no platform. Each is set alone and undone before the next, so every true answer has a
// single cause.
TEST_F(GameClientFlowTest, TheConnectionIsWatchedOnlyWithAPlatformAndAnOnlineObjectThatIsNotOffline)
{
    cGameClientFeedbackWorld world(*mClient);
    EXPECT_FALSE(world.IsOffline());
    mOnline.mOffline = true;
    EXPECT_TRUE(world.IsOffline());
    mOnline.mOffline = false;
    nOrvelNet::cOrvelOnline::Set(nullptr);
    EXPECT_TRUE(world.IsOffline());
    nOrvelNet::cOrvelOnline::Set(&mOnline);
    gNeighbourServices.mOnlinePlatform = nullptr;
    EXPECT_TRUE(world.IsOffline());
    // Puts the fixture's platform back, since gNeighbourServices is global and would otherwise
    // stay without one after this test.
    gNeighbourServices.mOnlinePlatform = &mPlatform;
}

TEST_F(GameClientFlowTest, PresenceFollowsTheStateAndTheJoinedGame)
{
    // One row per situation. planetMode comes last with a default of 0, so rows that do not depend
    // on it leave it out. On the spaceship, modes 1 and 2 give 3 and 4, while 0 and 3 give the
    // plain 2; the editor gives 7 even with mode 1. In a level, game type 2 publishes nothing at
    // join state 0 and gives 5 at join state 3.
    const struct
    {
        int32_t state;
        int32_t joinState;
        int32_t gameType;
        int32_t status; // -1: nothing published
        int32_t planetMode = 0;
    } cases[] = {
        {kStateLogin, 0, 0, -1},    {kStateSpaceship, 0, 0, 2},   {kStateSpaceship, 0, 0, 3, 1},
        {kStateSpaceship, 0, 0, 4, 2}, {kStateSpaceship, 0, 0, 2, 3}, {kStateEditor, 0, 0, 7, 1},
        {kStateInLevel, 0, 2, -1},  {kStateInLevel, 3, 2, 5},     {kStateArenaLobby, 3, 3, 6},
        {kStateGameOver, 3, 9, 2},  {kStateReplay, 0, 0, 2},
    };
    // All rows run on the same client, so each one sets the state, planet mode, game type and join
    // state anew; anything left out would leak in from the row before.
    for (const auto& c : cases)
    {
        GoToState(c.state);
        mClient->SetPlanetScreenMode(c.planetMode);
        // The game type reaches the client as parameter 0 of a join result message. The test holds
        // its own reference while the client handles it and drops it afterwards.
        auto* result = new OV::MessageBasicRC(kMsgNetworkGameJoinResult, 1);
        result->AddRef();
        result->SetInt32(0, c.gameType);
        mClient->HandleMessage(kMsgNetworkGameJoinResult, result);
        result->Release();
        // Set after the message, so the row's join state stands whatever the handling of the join
        // result did to it.
        mClient->SetMatchJoinState(c.joinState);
        EXPECT_EQ(mClient->ComputePresenceStatus(), c.status) << c.state << " " << c.joinState;
    }
}

// Two updates with the same values must leave one presence line. The line carries the editor's
// status 7 and, at its end, the account's 900 XP and chain progression 3.
TEST_F(GameClientFlowTest, PresenceIsWrittenOnlyWhenItChanged)
{
    GoToState(kStateEditor);
    mClient->Catalogs().mAccount.mXp = 900;
    mClient->Catalogs().mAccount.mChainProgression = 3;
    mClient->UpdateAfterStates();
    mClient->UpdateAfterStates();
    EXPECT_EQ(mLog.Count("platform.presence 7 1 900 3"), 1u);
    GoToState(kStateLogin);
    // The editor's line is cleared first, so anything found afterwards could only come from the
    // sign-in state, whose status is -1 and must not be written.
    mLog.Clear();
    mClient->UpdateAfterStates();
    EXPECT_EQ(mLog.LastAfter("platform.presence"), "");
}

TEST_F(GameClientFlowTest, LevelEndSendsItsEventExceptForEditorLevels)
{
    // The two levels differ only in their names; the one with "_Editor_" in it must end without
    // the event.
    const struct
    {
        const char* name;
        size_t events;
    } cases[] = {{"Forest_Editor_Test.Level", 0}, {"Forest_01.Level", 1}};
    for (const auto& c : cases)
    {
        // The asset lives on the stack for one round, so the level has to be ended within that
        // round; the check for a null level asset further down shows that the simulator has let go
        // of it.
        OV::cAsset level(c.name, 0x10, 0, 0);
        mClient->LoadLevel(&level, 5, 0);
        ASSERT_EQ(mClient->GetSimulator()->GetLevelAsset(), &level);
        mClient->LevelReady();
        mOnline.mSession = true;
        mClient->SetReadySent();
        // Events pile up over both rounds, so the count before EndLevel is taken off the count
        // after it.
        const size_t before = std::count(Events().begin(), Events().end(), "TARN_LEVEL_END");
        mClient->EndLevel();
        EXPECT_EQ(std::count(Events().begin(), Events().end(), "TARN_LEVEL_END") - before, c.events) << c.name;
        EXPECT_EQ(mClient->GetSimulator()->GetLevelAsset(), nullptr);
        EXPECT_FALSE(mClient->IsReadySent());
    }
    // Two clears and two graphics ends for two levels: an editor level is torn down like any other
    // and only its event is held back.
    EXPECT_EQ(mOnline.mClears, 2);
    EXPECT_EQ(mLog.Count("graphics.endLevel"), 2u);
}

// UpdateTimedEntries answers 2 when there are no entries, 0 while some are still waiting, and 1
// when the last one has ended in failure. The failure is told once: the next call finds the list
// empty and answers 2 again.
TEST_F(GameClientFlowTest, TimedEntriesEndWhenTheirContentIsNoLongerPending)
{
    EXPECT_EQ(mClient->UpdateTimedEntries(), 2);

    // Both contents are pending before their entries are added, because an entry whose content is
    // not pending ends at the next update.
    mCache.mPending = {1, 2};
    mClient->AddTimedEntry(1);
    mClient->AddTimedEntry(2);
    EXPECT_EQ(mClient->UpdateTimedEntries(), 0);
    // Entry 1 downloaded with its metadata, entry 2 still pending.
    mCache.mPending.erase(1);
    // Metadata is what tells a finished download from a failed one: entry 1 has left the pending
    // set in both cases, but with metadata it goes quietly and the answer stays 0 for entry 2.
    mCache.mMetadata[1] = {1, 1, 1};
    EXPECT_EQ(mClient->UpdateTimedEntries(), 0);
    EXPECT_FALSE(mClient->HasTimedEntry(1));
    EXPECT_TRUE(mClient->HasTimedEntry(2));
    // Entry 2 ends without metadata: a failed download.
    mCache.mPending.clear();
    EXPECT_EQ(mClient->UpdateTimedEntries(), 1);
    EXPECT_EQ(mClient->UpdateTimedEntries(), 2);
}

TEST_F(GameClientFlowTest, TimedEntriesCountDownSixtySecondsFromTheirArrival)
{
    // A minute of play before the entry arrives must not count against it.
    Advance(90000);
    // The content stays pending for the whole test, so only the clock can end the entry.
    mCache.mPending = {9};
    mClient->AddTimedEntry(9);
    Advance(59000);
    EXPECT_EQ(mClient->UpdateTimedEntries(), 0);
    EXPECT_TRUE(mClient->HasTimedEntry(9));
    // 59000 + 1500 = 60500 ms since the entry arrived, just past its sixty seconds. Running out of
    // time is answered with 1, like a failed download.
    Advance(1500);
    EXPECT_EQ(mClient->UpdateTimedEntries(), 1);
    EXPECT_FALSE(mClient->HasTimedEntry(9));
}

// The stopwatch has already run out when the first check is made: the limit is 2 minutes and 3
// have passed. What holds the leaving back is therefore first the sign-in state and then being
// offline, and in neither case is the deadline lost.
TEST_F(GameClientFlowTest, TheIdleCheckLeavesOnlyOutsideBootAndSignIn)
{
    ZoVariant minutes;
    minutes.SetUInt32(2);
    AppPropertyList().SetProperty(cGameClient::kIdlePropertyId, minutes);
    mClient->RestartIdleStopwatch();
    mClock.AdvanceMilliseconds(3 * 60 * 1000);

    GoToState(kStateLogin);
    mClient->CheckIdle();
    EXPECT_EQ(mLog.Count("platform.endSession"), 0u);
    EXPECT_TRUE(mClient->HasIdleDeadline());

    GoToState(kStateSpaceship);
    mOnline.mOffline = true;
    mClient->CheckIdle();
    EXPECT_EQ(mLog.Count("platform.endSession"), 0u);
    mOnline.mOffline = false;
    // The same run-out stopwatch now takes effect with no further time passing, and leaving clears
    // it.
    mClient->CheckIdle();
    EXPECT_EQ(mLog.Count("platform.endSession"), 1u);
    EXPECT_FALSE(mClient->HasIdleDeadline());

    // The property list belongs to the whole application, so the limit is set back to 0 to keep it
    // from reaching other tests.
    minutes.SetUInt32(0);
    AppPropertyList().SetProperty(cGameClient::kIdlePropertyId, minutes);
}

// Pins the edge of the deadline: with a limit of 1 minute, 59999 ms is still in time and 60000 ms
// is already over.
TEST_F(GameClientFlowTest, TheIdleDeadlineIsNotYetPassedJustBeforeIt)
{
    ZoVariant minutes;
    minutes.SetUInt32(1);
    AppPropertyList().SetProperty(cGameClient::kIdlePropertyId, minutes);
    GoToState(kStateSpaceship);
    mClient->RestartIdleStopwatch();
    mClock.AdvanceMilliseconds(59999);
    mClient->CheckIdle();
    EXPECT_TRUE(mClient->HasIdleDeadline());
    mClock.AdvanceMilliseconds(1);
    mClient->CheckIdle();
    EXPECT_FALSE(mClient->HasIdleDeadline());
    minutes.SetUInt32(0);
    AppPropertyList().SetProperty(cGameClient::kIdlePropertyId, minutes);
}

// Compares the two idle checks. CheckIdleTimeout looks at the stopwatch alone, while CheckIdle
// first asks for the state and the connection. Both pass on the answer of leaving: 1 when a
// connected session was closed, 0 otherwise, which is also the answer when nothing was left.
TEST_F(GameClientFlowTest, TheIdleChecksAnswerWhatLeavingAnswersOnceTheStopwatchRunsOut)
{
    // A connected session: leaving closes it and answers 1.
    cFakeTransport transport(mLog);
    transport.mHasTransport = true;
    transport.mConnected = true;
    // The transport is local to this test, so the global pointer to the fixture's one is kept and
    // put back at the end; otherwise it would point at a destroyed object.
    IOrvelOnline* const previous = gNeighbourServices.mOnline;
    gNeighbourServices.mOnline = &transport;
    ZoVariant minutes;
    minutes.SetUInt32(1);
    AppPropertyList().SetProperty(cGameClient::kIdlePropertyId, minutes);
    // No stopwatch yet: nothing to leave.
    EXPECT_EQ(mClient->CheckIdleTimeout(), 0);
    // The check has none of the game's own guards: the sign-in state does not hold it back.
    GoToState(kStateLogin);
    mClient->RestartIdleStopwatch();
    mClock.AdvanceMilliseconds(59999);
    EXPECT_EQ(mClient->CheckIdleTimeout(), 0);
    EXPECT_TRUE(mClient->HasIdleDeadline());
    EXPECT_EQ(mLog.Count("transport.close"), 0u);
    mClock.AdvanceMilliseconds(1);
    EXPECT_EQ(mClient->CheckIdleTimeout(), 1);
    EXPECT_FALSE(mClient->HasIdleDeadline());
    EXPECT_EQ(mLog.Count("transport.close"), 1u);
    EXPECT_EQ(mLog.Count("platform.endSession"), 1u);
    // Cleared: a second check finds no stopwatch.
    EXPECT_EQ(mClient->CheckIdleTimeout(), 0);
    EXPECT_EQ(mLog.Count("transport.close"), 1u);
    // Without a session the leaving answers 0.
    transport.mConnected = false;
    // The stopwatch has to be started again, as the check that ran out cleared it. This time the
    // answer is 0 although the leaving does happen: the platform session ends a second time and
    // the deadline is gone.
    mClient->RestartIdleStopwatch();
    mClock.AdvanceMilliseconds(60000);
    EXPECT_EQ(mClient->CheckIdleTimeout(), 0);
    EXPECT_FALSE(mClient->HasIdleDeadline());
    EXPECT_EQ(mLog.Count("platform.endSession"), 2u);

    // The guarded check (the one the editor runs) leaves nothing while offline and keeps the
    // run-out stopwatch; online it answers what leaving answers.
    transport.mConnected = true;
    // The sign-in state would hold the guarded check back by itself, so the client moves on first
    // and being offline is the only guard left to test.
    GoToState(kStateSpaceship);
    mClient->RestartIdleStopwatch();
    mClock.AdvanceMilliseconds(60000);
    mOnline.mOffline = true;
    EXPECT_EQ(mClient->CheckIdle(), 0);
    EXPECT_EQ(mLog.Count("platform.endSession"), 2u);
    EXPECT_EQ(mLog.Count("transport.close"), 1u);
    EXPECT_TRUE(mClient->HasIdleDeadline());
    mOnline.mOffline = false;
    EXPECT_EQ(mClient->CheckIdle(), 1);
    EXPECT_EQ(mLog.Count("platform.endSession"), 3u);
    EXPECT_EQ(mLog.Count("transport.close"), 2u);
    EXPECT_FALSE(mClient->HasIdleDeadline());

    gNeighbourServices.mOnline = previous;
    minutes.SetUInt32(0);
    AppPropertyList().SetProperty(cGameClient::kIdlePropertyId, minutes);
}

// Leaving must work with no level running. The join state picks the platform call that comes
// before the end of the session: none for 0, cancelling the matchmaking for 1, leaving the party
// for 3. It is back at 0 afterwards in each case.
TEST_F(GameClientFlowTest, LeavingWithoutAGameStillResetsThePartyAndEndsTheSession)
{
    const struct
    {
        int32_t joinState;
        const char* platformCall; // null: none before the session ends
    } cases[] = {{0, nullptr}, {1, "platform.cancelMatchmaking"}, {3, "platform.leave 2"}};
    for (const auto& c : cases)
    {
        // The log is emptied every round, so the count of one ended session and the call positions
        // belong to this row alone.
        mLog.Clear();
        mClient->SetMatchJoinState(c.joinState);
        // Set in every round, so that each leaving starts from a connected session and can answer
        // 1.
        mTransport.mHasTransport = true;
        mTransport.mConnected = true;
        EXPECT_EQ(mClient->LeaveNetworkGame(), 1);
        EXPECT_EQ(mClient->GetMatchJoinState(), 0);
        EXPECT_EQ(mLog.Count("platform.endSession"), 1u);
        if (c.platformCall)
        {
            // Presence is checked before order, because a negative index for a missing call would
            // also pass the comparison with the session's end.
            EXPECT_GE(mLog.Index(c.platformCall), 0) << c.joinState;
            EXPECT_LT(mLog.Index(c.platformCall), mLog.Index("platform.endSession"));
        }
        else
            EXPECT_EQ(mLog.Count("platform.cancelMatchmaking") + mLog.Count("platform.leave 2"), 0u);
    }
}

TEST_F(GameClientFlowTest, TheEditorKindFollowsTheExistingCreatureFlag)
{
    EXPECT_EQ(kEditorKindNewCreature, 0x465C50BAu);
    EXPECT_EQ(kEditorKindExistingCreature, 0xF86BD1D6u);
    // The two arrays are read in step. Types 0, 1, 2 and 4 have kinds of their own; 3 is the
    // existing creature, and 5 and -1 fall back to that same kind.
    const uint32_t expected[] = {0x5A505F17, 0x7933DA24, 0x30984907, 0xF86BD1D6, 0xCDF882B9, 0xF86BD1D6, 0xF86BD1D6};
    const int32_t types[] = {0, 1, 2, 3, 4, 5, -1};
    for (size_t i = 0; i < std::size(types); ++i)
        EXPECT_EQ(EditorKindForTemplateType(types[i]), expected[i]) << types[i];
}

TEST_F(GameClientFlowTest, OpeningTheEditorHandsItTheRecordInTheEditorState)
{
    // Records what each set-up message carries at the moment it arrives. The values are copied out
    // instead of keeping the set-up, which the client may let go of as soon as the message has
    // been handled.
    struct cTargets final : Zo::Messaging::IHandler
    {
        bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
        {
            // A message of another class or without a set-up is recorded as 0, false and null. The
            // three vectors thus stay equally long, and a wrong message shows up as a failed
            // comparison instead of a crash.
            auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
            auto* setup = basic ? static_cast<cEditorSetup*>(basic->GetObjectParam<IEditingTarget>(0)) : nullptr;
            kinds.push_back(setup ? setup->mKind : 0);
            metadata.push_back(setup && setup->mHasMetadata);
            collectables.push_back(setup ? setup->GetCollectables() : nullptr);
            return false;
        }
        std::vector<uint32_t> kinds;
        std::vector<bool> metadata;
        std::vector<cTarnCollectableItems*> collectables;
    } targets;
    // The handler is a local object, so it must be removed from the server before the test ends;
    // that happens once the last set-up has been checked.
    mServer.AddHandler(&targets, cGameClient::kMsgEditorSetup);
    GoToState(kStateEditor);
    OV::cAsset asset("Hydra.Noun", 0x22, 0, 0);
    const Zo::ResourceKey info{1, 2, 3};
    // The first request asks for an existing creature and has no metadata key, the second for a
    // new one with a key and an asset. The expected kinds and metadata flags below follow in that
    // order.
    mClient->OpenCreatureEditor(cCreatureEditRequest{true, nullptr, 5, nullptr});
    mClient->OpenCreatureEditor(cCreatureEditRequest{false, &info, 6, &asset});
    EXPECT_EQ(targets.kinds, (std::vector<uint32_t>{0xF86BD1D6, 0x465C50BA}));
    EXPECT_EQ(targets.metadata, (std::vector<bool>{false, true}));
    ASSERT_NE(mClient->GetCollectables(), nullptr);
    // Both set-ups carry the client's own collectables, not copies of them, and the reference
    // count of 1 shows that only the client still holds them.
    EXPECT_EQ(targets.collectables, (std::vector<cTarnCollectableItems*>(2, mClient->GetCollectables())));
    EXPECT_EQ(mClient->GetCollectables()->GetRefCount(), 1) << "the set-ups let go of them";
    EXPECT_EQ(Events().back(), "TARN_CREATURE_EDITOR data=Hydra.Noun");
    mServer.RemoveHandler(&targets, cGameClient::kMsgEditorSetup, Zo::Messaging::kPriorityAny);

    // Elsewhere the editor state is asked for.
    GoToState(kStateSpaceship);
    mClient->OpenCreatureEditor(cCreatureEditRequest{});
    EXPECT_EQ(mClient->GetStateMachine()->GetPendingId(), kStateEditor);
}

TEST_F(GameClientFlowTest, AnUnreadableReplayAttachesNothing)
{
    // A negative open result is handed back as it is, and the replay object made for the attempt
    // is destroyed without the online side being started anew.
    mReplay.mOpenResult = -1;
    EXPECT_EQ(mClient->AttachReplay(nullptr), -1);
    EXPECT_FALSE(mClient->IsReplayAttached());
    EXPECT_EQ(mReplay.mDestroyed, 1);
    EXPECT_EQ(mOnline.mReinits, 0);
    // A file that cannot be opened fails before a replay object is made: mCreated still counts
    // only the attempt above.
    EXPECT_EQ(mClient->OpenReplayFile("/nonexistent/folder/match.replay"), -1);
    EXPECT_EQ(mReplay.mCreated, 1);

    // Any result that is not negative counts as success and is passed through, here 12. Attaching
    // then restarts the online side, asks for the pre-dungeon state and reports to telemetry; from
    // there on each client frame feeds the replay.
    mReplay.mOpenResult = 12;
    GoToState(kStateSpaceship);
    EXPECT_EQ(mClient->AttachReplay(nullptr), 12);
    EXPECT_TRUE(mClient->IsReplaying());
    EXPECT_EQ(mOnline.mReinits, 1);
    EXPECT_EQ(mClient->GetStateMachine()->GetPendingId(), kStatePreDungeon);
    EXPECT_EQ(mWeb.mTelemetryCalls.back(), "replay");
    mClient->UpdateFrame(0);
    EXPECT_EQ(mReplay.mFeeds, 1);
}

TEST_F(GameClientFlowTest, ReplayCreaturesAreRequestedAndCountedWhenFilled)
{
    // Pairs as the requests print them, in decimal: 0x11 with 1 becomes "content 17 1" and 0x13
    // with 2 becomes "content 19 2". A zero in either place means no request, which drops the two
    // middle entries.
    mReplay.mContents = {{0x11, 1}, {0, 1}, {0x12, 0}, {0x13, 2}};
    ASSERT_EQ(mClient->AttachReplay(nullptr), 0);
    mClient->RequestReplayCreatureAssets();
    EXPECT_EQ(mWeb.mRequests, (std::vector<std::string>{"content 17 1", "content 19 2"}));
    // Content 0x13 is still on its way.
    mGraphics.mPendingCreatures = {0x13};
    int32_t total = 1;
    EXPECT_EQ(mClient->CountReplayCreatureAssets(total), 1);
    EXPECT_EQ(total, 3);
}

} // namespace

namespace {

// The published face has to be the client's own and to answer from whatever replay is attached at
// that moment: refusals before attaching, the replay's values while it plays, refusals again after
// unloading.
TEST_F(GameClientFlowTest, TheReplayFaceIsPublishedAndFollowsTheAttachedReplay)
{
    IReplayClient* replays = gNeighbourServices.mReplayClient;
    ASSERT_EQ(replays, mClient->GetReplayClient());
    cReplayProgress progress;
    EXPECT_FALSE(replays->IsReplaying());
    EXPECT_FALSE(replays->GetReplayProgress(progress));
    EXPECT_EQ(replays->StartReplayFromFile(u"/nonexistent/match.replay"), -1);

    ASSERT_EQ(mClient->AttachReplay(nullptr), 0);
    ASSERT_TRUE(replays->GetReplayProgress(progress));
    EXPECT_EQ(progress.mVersion, 3);
    EXPECT_EQ(progress.mElapsedSeconds, 30.5f);
    // Player 2 becomes the local player only through the override, so the creature check reads the
    // creature 0x33 of the player being watched.
    cSimPlayer* watched = mClient->GetSimulator()->AddPlayer(2, 0);
    watched->mCurrentCreatureId = 0x33;
    replays->SetLocalPlayerOverride(2);
    EXPECT_TRUE(replays->LocalPlayerHasCreature());
    EXPECT_EQ(replays->GetPlayerCreature(2), 0x33u);
    EXPECT_FALSE(replays->IsReplayAtEnd());
    mReplay.mAtEnd = true;
    EXPECT_TRUE(replays->IsReplayAtEnd());
    replays->UnloadReplay();
    EXPECT_FALSE(replays->IsReplaying());
    EXPECT_FALSE(replays->LocalPlayerHasCreature());

    // The face is withdrawn together with the current client, so others cannot reach a client that
    // is no longer in place.
    cGameClient::SetCurrent(nullptr);
    EXPECT_EQ(gNeighbourServices.mReplayClient, nullptr);
}

} // namespace

namespace {

// The face exists only between a level's start and its end. Both ways out, EndLevel and
// StopLevelSimulation, must withdraw it, which is why the level is started a second time.
TEST_F(GameClientFlowTest, TheLevelFaceIsPublishedWhileALevelRuns)
{
    OV::cAsset level("Forest_01.Level", 0x10, 0, 0);
    EXPECT_EQ(gNeighbourServices.mLevelClient, nullptr);
    mClient->StartLevel(&level, 1, 0);
    ILevelClient* face = gNeighbourServices.mLevelClient;
    ASSERT_EQ(face, mClient->GetLevelClient());

    cSimPlayer* player = mClient->GetSimulator()->AddPlayer(3, 0);
    player->mTeam = 1;
    player->mPlayerOnlineId = 42;
    mPlatform.AddUser(42, "Quill");
    EXPECT_FALSE(face->HasLocalPlayer());
    // Player 3 is already in the simulator, but is the local player only once the online index
    // names it.
    mOnline.mIndex = 3;
    EXPECT_TRUE(face->HasLocalPlayer());
    // The team comes from the simulator's player; the name is looked up on the platform by the
    // online id 42 and arrives as UTF-16 text. Index 4 has no player, so the call answers false.
    cLevelPlayerInfo info;
    ASSERT_TRUE(face->GetPlayer(3, info));
    EXPECT_EQ(info.mTeam, 1);
    EXPECT_EQ(info.mDisplayName, u"Quill");
    EXPECT_FALSE(face->GetPlayer(4, info));
    cLevelObjectInfo object;
    EXPECT_FALSE(face->GetObjectInfo(0, object));

    mClient->EndLevel();
    EXPECT_EQ(gNeighbourServices.mLevelClient, nullptr);
    mClient->StartLevel(&level, 1, 0);
    EXPECT_NE(gNeighbourServices.mLevelClient, nullptr);
    mClient->StopLevelSimulation();
    EXPECT_EQ(gNeighbourServices.mLevelClient, nullptr);
}

} // namespace

namespace {

TEST_F(GameClientFlowTest, TheLevelFaceTakesSlotAbilitiesFromTheActionWorld)
{
    OV::cAsset level("Forest_01.Level", 0x10, 0, 0);
    mClient->StartLevel(&level, 1, 0);
    ILevelClient* face = gNeighbourServices.mLevelClient;
    ASSERT_NE(face, nullptr);
    // The world is handed to nobody: constructing it is enough for the level face to find its
    // abilities.
    FakeActionWorld world; // slot n holds ability 0x1000 + n at rank 1
    OV::ability& bolt = world.Ability(0x1002);
    // Every rank gets a different range, from 5 at rank 0 to 12 at rank 7, so a shifted index
    // would show: mRanges[1] must be 6.
    for (int32_t rank = 0; rank < 8; ++rank)
        bolt.mRange[rank] = 5.0f + float(rank);
    bolt.mTargetType = 4;
    cSlotAbility slot;
    ASSERT_TRUE(face->GetSlotAbility(2, slot));
    EXPECT_EQ(slot.mId, 0x1002u);
    // The face gives out the address of the definition itself, so it is valid only as long as the
    // action world keeps that ability.
    EXPECT_EQ(slot.mDefinition, &bolt);
    EXPECT_EQ(slot.mRank, 1);
    ASSERT_EQ(slot.mRanges.size(), 8u);
    EXPECT_EQ(slot.mRanges[1], 6.0f);
    EXPECT_EQ(slot.mTargetingKind, 4);
    // A slot whose ability has no definition has none.
    EXPECT_FALSE(face->GetSlotAbility(3, slot));
    mClient->EndLevel();
}

} // namespace

namespace {

// The level's music plays from the level's start to its end, on a voice of its own: the sound
// whose id is the instance of the level record's music key, stopped when the level ends or its
// simulation stops, and nothing for a level without music or without a sound system.
TEST_F(GameClientFlowTest, TheLevelsMusicPlaysWhileTheLevelRuns)
{
    cFakeSoundSystem sound(mLog);
    gNeighbourServices.mSoundSystem = &sound;
    OV::Level record{};
    OV::cAsset level("Forest_01.Level", 0x10, 0, 0);
    // The asset is pointed at a record on the stack and its data is marked as having no owner. The
    // pointer is taken away again at the end of the test.
    level.mData = &record;
    level.mDataOwner = OV::kAssetDataNone;
    record.mMusicKey = {0x0C0FFEE5u, 0, 0};

    mClient->StartLevel(&level, 1, 0);
    EXPECT_EQ(sound.CountPlaying(0x0C0FFEE5u), 1u);
    // The voice is remembered while it plays, because its entry stays in mVoices after the stop
    // and can then be asked for the flag it was stopped with.
    const auto started = sound.mVoices.begin();
    ASSERT_NE(started, sound.mVoices.end());
    mClient->EndLevel();
    EXPECT_EQ(sound.CountPlaying(0x0C0FFEE5u), 0u) << "stopped with the level";
    EXPECT_EQ(started->second.mStopFlag, 0u);

    mClient->StartLevel(&level, 1, 0);
    mClient->LevelReady(); // ready again: the music restarts on one voice
    EXPECT_EQ(sound.CountPlaying(0x0C0FFEE5u), 1u);
    mClient->StopLevelSimulation();
    EXPECT_EQ(sound.CountPlaying(0x0C0FFEE5u), 0u) << "stopped with the simulation";

    record.mMusicKey = {0, 0, 0};
    // Stopped voices stay in mVoices, so its size grows with every voice started; an unchanged
    // size means that none was added.
    const size_t voices = sound.mVoices.size();
    mClient->StartLevel(&level, 1, 0);
    EXPECT_EQ(sound.mVoices.size(), voices) << "no music, no voice";
    mClient->EndLevel();

    // The music key is set again right after this, so the missing sound system is the only reason
    // for silence. Clearing the pointer also keeps the global from outliving the local sound
    // system.
    gNeighbourServices.mSoundSystem = nullptr;
    record.mMusicKey = {0x0C0FFEE5u, 0, 0};
    mClient->StartLevel(&level, 1, 0); // without a sound system nothing plays
    mClient->EndLevel();
    EXPECT_EQ(sound.mVoices.size(), voices);
    level.mData = nullptr;
}

} // namespace

namespace {

TEST_F(GameClientFlowTest, TheReplayedGameStartSetsTheDifficultyAndAsksForTheReplayState)
{
    // The difficulty as a 32-bit little-endian number: 9, 0, 0, 0 reads as 9.
    const uint8_t start[4] = {9, 0, 0, 0};
    nOrvelNet::cMessage* gameStart = new nOrvelNet::cMessage(kGmsGameStart, start, sizeof start);
    gameStart->AddRef();
    // Without a replay the message only counts.
    GoToState(kStatePreDungeon);
    mClient->HandleReplayMessage(*gameStart);
    EXPECT_EQ(mClient->GetStateMachine()->GetPendingId(), kStateNone);
    EXPECT_EQ(mClient->GetReplayMessageCount(), 1u);

    ASSERT_EQ(mClient->AttachReplay(nullptr), 0);
    // Attaching has itself asked for the pre-dungeon state. Entering it here leaves no state
    // pending, so the next request can only come from a replayed message.
    GoToState(kStatePreDungeon);
    const uint8_t combat[2] = {1, 2};
    nOrvelNet::cMessage* other = new nOrvelNet::cMessage(62, combat, sizeof combat);
    other->AddRef();
    mClient->HandleReplayMessage(*other);
    EXPECT_EQ(mClient->GetStateMachine()->GetPendingId(), kStateNone) << "any other message moves nothing";
    mClient->HandleReplayMessage(*gameStart);
    EXPECT_EQ(mClient->GetStateMachine()->GetPendingId(), kStateReplay);
    EXPECT_EQ(mClient->GetSimulator()->GetDifficultyLevel(), 9u);
    // The message handled before the replay was attached is no longer in the count: only the
    // combat message and the game start make up the 2.
    EXPECT_EQ(mClient->GetReplayMessageCount(), 2u) << "counted from the attached replay's start";
    other->Release();
    gameStart->Release();
}

} // namespace

namespace {

TEST_F(GameClientFlowTest, TheReplayedGameStateGivesItsGameTypeWhileTheReplayPlays)
{
    // Server time 0x0102 (not taken), objective completion time 0x0A0B0C0D0E0F1011, its flag 1,
    // game type 3 (the arena), game-state value 7; little-endian.
    const uint8_t bytes[25] = {0x02, 0x01, 0, 0, 0, 0, 0, 0, 0x11, 0x10, 0x0F, 0x0E, 0x0D, 0x0C, 0x0B, 0x0A, 1,
                               3, 0, 0, 0, 7, 0, 0, 0};
    nOrvelNet::cMessage* state = new nOrvelNet::cMessage(kGmsGameState, bytes, sizeof bytes);
    // Only the last byte is missing, the high byte of the game-state value. The game type at
    // offset 17 is complete, yet nothing may be taken from a message that is cut short.
    nOrvelNet::cMessage* cut = new nOrvelNet::cMessage(kGmsGameState, bytes, sizeof bytes - 1);
    state->AddRef();
    cut->AddRef();
    cGameSimulator* simulator = mClient->GetSimulator();
    int32_t type = -5;
    // Without a replay the message changes nothing.
    mClient->HandleReplayMessage(*state);
    EXPECT_FALSE(mClient->GetOnlineGameType(type));
    EXPECT_EQ(simulator->GetGameType(), 0u);

    ASSERT_EQ(mClient->AttachReplay(nullptr), 0);
    mClient->HandleReplayMessage(*cut);
    EXPECT_FALSE(mClient->GetOnlineGameType(type)) << "a message short of its 25 bytes is not read";
    mClient->HandleReplayMessage(*state);
    ASSERT_TRUE(mClient->GetOnlineGameType(type));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(simulator->GetGameType(), 3u);
    EXPECT_EQ(simulator->GetGameStateValue(), 7u);
    EXPECT_EQ(cGameSimulator::GetObjectiveCompletionTime(simulator), 0x0A0B0C0D0E0F1011u);
    EXPECT_EQ(mClient->GetStateMachine()->GetPendingId(), kStateNone) << "only the game start moves on";

    // The game type goes with the replay.
    mClient->DetachReplay();
    EXPECT_FALSE(mClient->GetOnlineGameType(type));
    EXPECT_EQ(simulator->GetGameType(), 0u);
    cut->Release();
    state->Release();
}

} // namespace
