// The replay state on scripted frames: entry and exit, the commands of its layout, the keys,
// the watched player, the music tempo, the status overlay, the open-file dialog over the
// headless common dialog, and auto-play through the web service's messages.

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/shell/AppFramework.h"
#include "app/shell/AppMessages.h"
#include "app/shell/FrameCapture.h"
#include "app/shell/ReplayMoments.h"
#include "app/shell/states/ReplayFileDialog.h"
#include "app/shell/states/ReplayGameState.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "compat/win32/Win32Layer.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A game's rounds with these ids and nothing else.
std::vector<cWebRoundRecord> Rounds(std::initializer_list<uint64_t> ids)
{
    std::vector<cWebRoundRecord> rounds;
    // Each record is built in place with default values, and only its id is then set.
    for (uint64_t id : ids)
        rounds.emplace_back().mRoundId = id;
    return rounds;
}

constexpr uint32_t kCommand = kWindowMessageCommand;

// Puts the replay state in a real state machine surrounded by fakes. SetUp walks the machine
// through login and spaceship into the replay, so a test begins with the state entered, the
// entry's calls in the log, no replay loaded and no frame run. Tests then drive it by window
// commands, web messages or whole frames, and read the results from the fakes.
class ReplayGameStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServer.Init();
        // The message server and the framework are process-wide, so the previous ones are kept
        // here and put back in TearDown.
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        mPreviousFramework = GetAppFramework();
        SetAppFramework(&mFramework);
        // The fake dialog's answers and the last chosen path outlive a test. Both are cleared so
        // that a dialog test does not start from an earlier one's file.
        Win32Layer::Reset();
        ReplayDialogPath().clear();
        mFakes.mClient.mpMachine = &mMachine;
        mMachine.Start();
        for (int32_t id : {kStateLogin, kStateSpaceship})
        {
            // A change is first asked for and then applied. Without the second call the machine
            // would stay in its old state.
            ASSERT_TRUE(mMachine.SetNextState(id));
            mMachine.ApplyPendingChange();
        }
        // From here on the log holds only what entering the replay state causes, which the entry
        // test relies on.
        mFakes.mLog.Clear();
        mFakes.mWeb.mRequests.clear(); // the spaceship's own requests
        // Read before the entry, because making the key triggers uses up this number.
        const uint32_t nextSet = mFakes.mUI.Triggers().mNextSet;
        ASSERT_TRUE(mMachine.SetNextState(kStateReplay));
        mMachine.ApplyPendingChange();
        ASSERT_EQ(mMachine.GetCurrentId(), kStateReplay);
        mReplaySet = nextSet; // the replay's key triggers are the next set made
    }
    void TearDown() override
    {
        // The machine shuts down first, while its framework and message server are still
        // installed, since states may use them as they exit.
        mMachine.Shutdown();
        SetAppFramework(mPreviousFramework);
        Zo::Messaging::SetMessageServer(mPreviousServer);
    }
    cReplayGameState& State() { return *static_cast<cReplayGameState*>(mMachine.GetState(kStateReplay)); }
    uint32_t mReplaySet = 0;
    // Hands the command straight to the state's window procedure. The result tells whether the
    // state handled it, which can be true even when nothing changed.
    bool Command(uint32_t command) { return State().HandleWindowMessage(kCommand, command); }
    // Runs one frame in the machine's order. As the pending change is applied first, a change
    // asked for during a frame is still pending when Frame returns and takes effect on the next
    // one; several tests read GetPendingId in between.
    void Frame()
    {
        mMachine.ApplyPendingChange();
        mMachine.Update();
        mMachine.PostUpdate();
    }
    // Leaves the replay state for the spaceship and enters it again.
    void EnterAgain()
    {
        // The spaceship state gets a full frame, but the replay state is only entered. The caller
        // can therefore set up the fakes before its first frame.
        mMachine.SetNextState(kStateSpaceship);
        Frame();
        // A failed assertion leaves only this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(mMachine.SetNextState(kStateReplay));
        mMachine.ApplyPendingChange();
    }
    // Marks a replay as loaded directly in the fake, without opening a file, so the state's replay
    // name and size stay unset. The bytes are player ids, in the order the next-player command
    // steps through.
    void LoadReplay(std::vector<uint8_t> players = {0})
    {
        mFakes.mReplay.mLoaded = true;
        mFakes.mReplay.mPlayers = std::move(players);
    }
    // A web message: slot 0 the status, slot 1 the pointer; count slots in all.
    bool SendWeb(uint32_t id, uint32_t status, const void* pointer, uint32_t count = 2)
    {
        auto* message = new OV::MessageBasicRC(id, count);
        // The sender holds its own reference across the call, so the message stays alive until the
        // Release below whatever the handler does with its references.
        message->AddRef();
        message->SetUInt32(0, status);
        message->SetPointer(1, const_cast<void*>(pointer));
        // Calls the handler directly rather than through the server, so that a test can see
        // whether the message was consumed or left to others.
        const bool consumed = State().HandleMessage(id, message);
        message->Release();
        return consumed;
    }
    cFakeTriggerSets& Triggers() { return mFakes.mUI.Triggers(); }
    std::vector<std::string> Requests() const { return mFakes.mWeb.mRequests; }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    cAppFramework mFramework;
    void* mPreviousFramework = nullptr;
    // Declared before the machine and so destroyed after it: the states can still reach the fakes
    // while the machine goes away.
    cFakeNeighbours mFakes;
    cStateMachine mMachine;
};

TEST_F(ReplayGameStateTest, EntrySetsUpTheScreenTheKeysAndTheLayout)
{
    const cCallLog& log = mFakes.mLog;
    EXPECT_GE(log.Index("graphics.effect 3 on"), 0);
    EXPECT_GE(log.Index("graphics.fade 1 1.0"), 0);
    EXPECT_GE(log.Index("camera.reset"), 0);
    EXPECT_GE(log.Index("camera.follow 0"), 0);
    EXPECT_GE(log.Index("camera.on"), 0);
    EXPECT_GE(log.Index("layout.create OV_UI/ReplayControl"), 0);
    EXPECT_GE(log.Index("layout.load 8085feef 0510a95b 40464100 1 a01a43c8"), 0);
    EXPECT_GE(log.Index("ui.panel ReplayUI"), 0);
    EXPECT_GE(log.Index("sound.listener edd98567"), 0);
    EXPECT_GE(log.Index("client.mixOn 72b275a3"), 0);
    EXPECT_EQ(mFakes.mLayouts.Last()->mpProcedure, static_cast<IWindowProcedure*>(&State()));
    EXPECT_EQ(State().GetSpeed(), 1.0f);
    EXPECT_EQ(State().GetWatchedPlayer(), 0);

    // Maps key codes to commands. The digits 1 to 8 (49 to 56) give 0xA0000001 to 0xA0000008,
    // while 9 and 0 give 0xB0000000 and 0xB0000001. The whole map is compared, so an extra binding
    // fails the test as well as a missing one.
    const std::map<uint32_t, uint32_t> expected = {
        {32, 0xFFFF0000}, {113, 0xFFFF0001}, {192, 0x10000005}, {57, 0xB0000000}, {48, 0xB0000001},
        {27, 0x10000007}, {49, 0xA0000001}, {50, 0xA0000002}, {51, 0xA0000003}, {52, 0xA0000004},
        {53, 0xA0000005}, {54, 0xA0000006}, {55, 0xA0000007}, {56, 0xA0000008}};
    EXPECT_EQ(Triggers().mBindings, expected);
}

TEST_F(ReplayGameStateTest, CommandsSetTheSpeedOfBothClocks)
{
    struct Case
    {
        uint32_t mCommand;
        float mSpeed;
    };
    // Apart from the quarter-speed command, the speed is the command without its top three bits:
    // 0xA0000003 leaves 3, and 0xB0000000 leaves 0x10000000, which is 268435456. That is a power
    // of two, so the float comparison is exact. 0xB0000001 is the exception and gives 0.25.
    const Case cases[] = {{0xA0000003, 3.0f}, {0xB0000000, 268435456.0f}, {0x20000001, 1.0f},
                          {0xB0000001, 0.25f}, {0xA0000008, 8.0f},        {0x80000002, 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mCommand);
        EXPECT_TRUE(Command(c.mCommand));
        EXPECT_EQ(State().GetSpeed(), c.mSpeed);
        // The replay's time scale and the framework's speed must move together with the state's
        // own value.
        EXPECT_EQ(mFakes.mReplay.mTimeScale, c.mSpeed);
        EXPECT_EQ(mFramework.GetSpeed(), c.mSpeed);
    }
    // Neither bit 31 nor bit 29, and any other window message, is not handled.
    EXPECT_FALSE(Command(0x10000001));
    // Bit 30 alone is not enough for the command to be taken, even though the low bits would name
    // a speed.
    EXPECT_FALSE(Command(0x40000003));
    EXPECT_FALSE(State().HandleWindowMessage(kCommand + 1, 0xA0000003));
    // The last accepted command, 0x80000002, still holds after the three refused ones.
    EXPECT_EQ(State().GetSpeed(), 2.0f);
}

TEST_F(ReplayGameStateTest, StopAndRestartWithoutAReplayAreHandledAndDoNothing)
{
    // These commands report that they were handled even with no replay loaded; the checks below
    // show that nothing came of it.
    EXPECT_TRUE(Command(cReplayGameState::kCommandStop));
    EXPECT_TRUE(Command(cReplayGameState::kCommandRestart));
    EXPECT_TRUE(Command(cReplayGameState::kCommandPause));
    EXPECT_EQ(mFakes.mLog.Index("replay.endLevel"), -1);
    EXPECT_EQ(mFakes.mLog.Index("replay.rewind"), -1);
    // A restart that took effect would have left kStatePreDungeon pending here.
    EXPECT_EQ(mMachine.GetPendingId(), kStateNone);
}

TEST_F(ReplayGameStateTest, StopAndRestartWithAReplay)
{
    LoadReplay();
    // Restart rewinds the replay and asks for the pre-dungeon state. No frame follows, so that
    // change is still pending and the replay still loaded when Stop is sent.
    EXPECT_TRUE(Command(cReplayGameState::kCommandRestart));
    EXPECT_EQ(mFakes.mLog.Count("replay.rewind"), 1u);
    EXPECT_EQ(mMachine.GetPendingId(), kStatePreDungeon);

    EXPECT_TRUE(Command(cReplayGameState::kCommandStop));
    const cCallLog& log = mFakes.mLog;
    // The level ends and the named objects are dealt with before the replay itself is unloaded.
    EXPECT_LT(log.Index("replay.endLevel"), log.Index("replay.namedObjects"));
    EXPECT_LT(log.Index("replay.namedObjects"), log.Index("replay.unload"));
    EXPECT_FALSE(mFakes.mReplay.mLoaded);
}

TEST_F(ReplayGameStateTest, NextPlayerCyclesAndOnePlayerKeepsIndexZero)
{
    LoadReplay({5});
    Command(cReplayGameState::kCommandNextPlayer);
    // The watched player is a position in the player list, not a player id: the one player here
    // has id 5 and position 0.
    EXPECT_EQ(State().GetWatchedPlayer(), 0);

    mFakes.mReplay.mPlayers = {1, 4, 7};
    // With three players the position goes from 0 to 1 and 2, then wraps to 0.
    for (int32_t expected : {1, 2, 0})
    {
        Command(cReplayGameState::kCommandNextPlayer);
        EXPECT_EQ(State().GetWatchedPlayer(), expected);
    }
}

TEST_F(ReplayGameStateTest, WatchedPositionWrapsWhenThePlayerListShrank)
{
    LoadReplay({1, 4, 7});
    Command(cReplayGameState::kCommandNextPlayer);
    Command(cReplayGameState::kCommandNextPlayer);
    Frame();
    // Position 2 in {1, 4, 7} is player 7, and it is this id, not the position, that the replay
    // receives.
    ASSERT_EQ(mFakes.mReplay.mOverrides.back(), 7);

    mFakes.mReplay.mPlayers = {1, 4};
    // The shorter list is noticed on the next frame: position 2 no longer exists among two
    // players, so the state goes back to position 0, player 1.
    Frame();
    EXPECT_EQ(State().GetWatchedPlayer(), 0);
    EXPECT_EQ(mFakes.mReplay.mOverrides.back(), 1);
}

TEST_F(ReplayGameStateTest, MusicTempoBySpeed)
{
    struct Case
    {
        float mSpeed;
        float mTempo;
    };
    // The tempo rises in steps rather than in proportion: 3 and 4 share tempo 4, and 5 and 8 share
    // tempo 5. The huge speed of command 0xB0000000 gets the tempo of normal speed, 2.
    const Case cases[] = {{0.25f, 1.0f}, {1.0f, 2.0f}, {2.0f, 3.0f},         {3.0f, 4.0f},
                          {4.0f, 4.0f},  {5.0f, 5.0f}, {8.0f, 5.0f},         {268435456.0f, 2.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(cReplayGameState::TempoForSpeed(c.mSpeed), c.mTempo) << c.mSpeed;
}

TEST_F(ReplayGameStateTest, TempoIsPostedOnlyWhenItChanges)
{
    LoadReplay();
    Frame();
    Frame();
    // Normal speed has tempo 2, so this is the event the first frame posts; the second frame must
    // add nothing.
    const std::string normal = "sound.event 03cdd1a9 034753a7=68275a8b 034753aa=2.00";
    EXPECT_EQ(mFakes.mLog.Count(normal), 1u);
    Command(0xA0000005);
    // The tempo event is looked for after a frame has run with the new speed. Speed 5 gives tempo
    // 5.
    Frame();
    EXPECT_EQ(mFakes.mLog.Count("sound.event 03cdd1a9 034753a7=68275a8b 034753aa=5.00"), 1u);
    EXPECT_EQ(State().GetMusicTempo(), 5.0f);
}

TEST_F(ReplayGameStateTest, FollowsTheWatchedPlayersCreatureWithTheLevelsCameraValues)
{
    LoadReplay({3});
    // The lookup has two steps, from player id 3 to creature 77 and from the creature to its
    // position.
    mFakes.mReplay.mCreatures[3] = 77;
    mFakes.mReplay.mPositions[77] = {1.0f, 2.0f, 3.0f};
    // Entries 0 and 2 come out as the camera's pitch and distance. Entry 1 is left unset, and the
    // loop below checks that no yaw is sent for it.
    mFakes.mReplay.mCameraOverrides[0] = 30.0f;
    mFakes.mReplay.mCameraOverrides[2] = 12.0f;
    mFakes.mReplay.mLocalCreature = true;
    Frame();
    const cCallLog& log = mFakes.mLog;
    EXPECT_GE(log.Index("ui.hud"), 0);
    EXPECT_GE(log.Index("replay.pick"), 0);
    EXPECT_GE(log.Index("camera.follow 77"), 0);
    EXPECT_GE(log.Index("camera.pitch 30"), 0);
    EXPECT_GE(log.Index("camera.distance 12"), 0);
    for (const std::string& line : log.Lines())
        EXPECT_NE(line.rfind("camera.yaw", 0), 0u) << line;
    // The followed creature's position is passed on as the replay update's focus.
    EXPECT_GE(log.Index("replay.update 1 2 3"), 0);
    EXPECT_GE(log.Index("graphics.clearMarks"), 0);
}

TEST_F(ReplayGameStateTest, WithoutTheFollowCameraTheViewCentreGivesTheFocus)
{
    LoadReplay({3});
    // With no follow camera the focus comes from the point hit at the centre of the view instead
    // of from a creature.
    mFakes.mCamera.mFollowActive = false;
    mFakes.mReplay.mViewHit = true;
    mFakes.mReplay.mViewHitPoint[0] = 5.0f;
    mFakes.mReplay.mViewHitPoint[1] = 6.0f;
    mFakes.mReplay.mViewHitPoint[2] = 7.0f;
    // A paused replay is still updated with its focus, but the marks are not cleared, unlike in
    // the unpaused test above.
    mFakes.mReplay.mPaused = true;
    Frame();
    EXPECT_GE(mFakes.mLog.Index("replay.update 5 6 7"), 0);
    EXPECT_EQ(mFakes.mLog.Index("graphics.clearMarks"), -1);

    // At the end of the replay there is no update at all, neither with the old point nor without a
    // focus.
    mFakes.mReplay.mViewHit = false;
    mFakes.mReplay.mAtEnd = true;
    mFakes.mLog.Clear();
    Frame();
    EXPECT_EQ(mFakes.mLog.Index("replay.update none"), -1);
    EXPECT_EQ(mFakes.mLog.Index("replay.update 5 6 7"), -1);
}

// A captured moment logs the pose of each player's creature that has one: its root's and its
// object's places and its joints from the root; the followed creature's joints also go on a line
// of their own. A creature without a posed body logs nothing.
TEST_F(ReplayGameStateTest, ACapturedMomentLogsEachPlayersCreaturePoseAndPlaces)
{
    // Players 0 and 2 get both a creature and joints. Player 5 has a creature and a position but
    // no joints, so it must not appear in the log.
    LoadReplay({0, 2, 5});
    mFakes.mReplay.mCreatures = {{0, 21}, {2, 22}, {5, 23}};
    mFakes.mReplay.mPositions[21] = {2.0f, 2.0f, 0.0f};
    mFakes.mReplay.mPositions[22] = {4.5f, 2.25f, 0.0f};
    mFakes.mReplay.mPositions[23] = {9.0f, 9.0f, 0.0f};
    // The places are a flat list of x, y and z, so six numbers make two joints.
    mFakes.mGraphics.mJointPlaces[21] = {0, 0, 0, 0.2f, -0.125f, -0.4f};
    mFakes.mGraphics.mRootPlaces[21] = {2.0f, 2.1f, 0.478f};
    mFakes.mGraphics.mJointPlaces[22] = {0, 0, 0, -0.2f, 0.5f, -0.375f};
    mFakes.mGraphics.mRootPlaces[22] = {4.25f, 2.125f, 0.5f};
    // 1.75 s is past the moment asked for at 1.5 s, so the capture is due on the next frame. The
    // log gives the actual time, 1.75, not the requested one.
    mFakes.mReplay.mProgress.mElapsedSeconds = 1.75f;
    SetReplayMoments({{1.5f, "moment-1.5s.png"}});
    AppLogCapture(true);
    Frame();
    // The lines are copied before capturing is switched off.
    const std::vector<std::string> lines = AppLogLines();
    AppLogCapture(false);
    // The moment also asked for a picture; dropping it keeps the request from reaching later
    // frames or tests.
    DropPendingFrameCaptures();
    std::vector<std::string> poses;
    for (const std::string& line : lines)
        if (line.find("joints") != std::string::npos)
            poses.push_back(line);
    // The followed creature's line comes first, then one line per player in list order. Player 0
    // is the one followed, so its joints appear twice. Root and object places differ on purpose,
    // so that a mix-up would show.
    const std::vector<std::string> expected = {
        "replay state: the followed creature's 2 joints at 1.75 s, from its root: (0.000, 0.000, 0.000) (0.200, "
        "-0.125, -0.400)",
        "replay state: player 0's creature at 1.75 s: its root at (2.000, 2.100, 0.478), its object at (2.000, "
        "2.000, 0.000), its 2 joints from its root: (0.000, 0.000, 0.000) (0.200, -0.125, -0.400)",
        "replay state: player 2's creature at 1.75 s: its root at (4.250, 2.125, 0.500), its object at (4.500, "
        "2.250, 0.000), its 2 joints from its root: (0.000, 0.000, 0.000) (-0.200, 0.500, -0.375)",
    };
    EXPECT_EQ(poses, expected);

    // No moment left to capture: no pose is logged.
    AppLogCapture(true);
    // The single moment was used up by the first frame, though the elapsed time is still past it.
    Frame();
    for (const std::string& line : AppLogLines())
        EXPECT_EQ(line.find("joints"), std::string::npos) << line;
    AppLogCapture(false);
}

// A global, because the handler is registered as a plain function. Each test that uses it must set
// it to 0 first.
uint32_t gQuits = 0;

bool CountQuit(uint32_t, Zo::Messaging::IMessageRC*, void*)
{
    ++gQuits;
    return true;
}

// With the run ending at the replay's end: while the level results or the cash-out screen the
// last records brought up have not had their page, the end waits (a frame at a time, at most
// kEndScreenFrames); then the run's quit is asked for once.
TEST_F(ReplayGameStateTest, TheEndWaitsForTheLevelResultsOrTheCashOutThenTheRunQuitsOnce)
{
    gQuits = 0;
    // The handler is added to the fixture's own server, so it does not outlive the test.
    mServer.AddHandlerFunction(&CountQuit, nullptr, kMsgAppQuit, false, 0);
    // The second argument makes the run end with the replay. The setting lasts beyond this test,
    // so it is switched off again at the end.
    SetStartupReplay(u"", true);
    // The level results, then (a replay that ends its chain) the cash-out screen.
    for (bool* coming : {&mFakes.mUI.mLevelResultsComing, &mFakes.mUI.mCashOutComing}) {
        SCOPED_TRACE(coming == &mFakes.mUI.mCashOutComing ? "cash-out" : "level results");
        gQuits = 0;
        // The first pass has already used the state's single quit request, so the state is entered
        // afresh for the second.
        if (coming == &mFakes.mUI.mCashOutComing) {
            ASSERT_NO_FATAL_FAILURE(EnterAgain());
        }
        LoadReplay();
        mFakes.mReplay.mAtEnd = true;
        *coming = true;
        // The replay is at its end on all five frames, but the coming screen holds the quit back.
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_EQ(gQuits, 0u) << "the screen is still coming";
        *coming = false;
        Frame();
        EXPECT_EQ(gQuits, 1u);
        // A further frame at the end must not ask again.
        Frame();
        EXPECT_EQ(gQuits, 1u) << "asked once";
    }

    // Results that never come hold the end for kEndScreenFrames frames only.
    ASSERT_NO_FATAL_FAILURE(EnterAgain());
    LoadReplay();
    mFakes.mReplay.mAtEnd = true;
    // Stays set to the end of the test, so only the frame limit can release the quit.
    mFakes.mUI.mLevelResultsComing = true;
    gQuits = 0;
    // Runs one frame fewer than the limit: a limit of 3 would give two frames here. The quit is
    // still held after them and comes on the next frame, the one that reaches the limit.
    for (uint32_t i = 0; i + 1 < cReplayGameState::kEndScreenFrames; ++i)
        Frame();
    EXPECT_EQ(gQuits, 0u);
    Frame();
    EXPECT_EQ(gQuits, 1u);
    SetStartupReplay(u"", false);
}

// With -replayLoops:2 the replay at its end is rewound and its level entered again, keeping the
// replay but leaving the level and dropping the HUD, twice; the third end quits the run.
TEST_F(ReplayGameStateTest, AReplayAtItsEndPlaysAgainAsOftenAsAskedThenTheRunQuits)
{
    gQuits = 0;
    mServer.AddHandlerFunction(&CountQuit, nullptr, kMsgAppQuit, false, 0);
    SetStartupReplay(u"", true);
    // Two loops mean three showings: the first, and two repeats.
    SetReplayLoops(2);
    LoadReplay();
    for (uint32_t played = 1; played <= 2; ++played) {
        SCOPED_TRACE(played);
        // Clearing at the start of a round makes the rewind counts below refer to this round
        // alone.
        mFakes.mLog.Clear();
        AppLogCapture(true);
        mFakes.mReplay.mAtEnd = true;
        // On this frame the state rewinds and asks for the pre-dungeon state instead of quitting.
        // One loop is used: 1 is left after the first round and 0 after the second.
        Frame();
        const std::vector<std::string> lines = AppLogLines();
        AppLogCapture(false);
        EXPECT_EQ(mFakes.mLog.Count("replay.rewind"), 1u);
        EXPECT_EQ(mMachine.GetPendingId(), kStatePreDungeon);
        EXPECT_EQ(ReplayLoopsLeft(), 2 - played);
        const std::string again = " plays again from its start (" + std::to_string(played) + " of 2)";
        // Exactly one line must name the round, "(1 of 2)" and then "(2 of 2)".
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(again) != std::string::npos; }),
                  1)
            << testing::PrintToString(lines);
        Frame(); // the pre-dungeon state: the level is left and the HUD goes, the replay stays
        EXPECT_EQ(mMachine.GetCurrentId(), kStatePreDungeon);
        EXPECT_GE(mFakes.mLog.Index("replay.endLevel"), 0);
        EXPECT_GE(mFakes.mLog.Index("ui.destroyHud"), 0);
        EXPECT_EQ(mFakes.mLog.Index("replay.unload"), -1);
        EXPECT_EQ(mFakes.mLog.Count("replay.rewind"), 1u) << "asked once";
        EXPECT_EQ(gQuits, 0u);
        // The rewound replay's start enters the replay state again.
        mFakes.mReplay.mAtEnd = false;
        // No real replay runs here, so the test itself makes the change back to the replay state.
        ASSERT_TRUE(mMachine.SetNextState(kStateReplay));
        mMachine.ApplyPendingChange();
        ASSERT_EQ(mMachine.GetCurrentId(), kStateReplay);
        // The re-entered state is no longer at the end, so this frame must not use up another
        // loop.
        Frame();
        EXPECT_EQ(mFakes.mLog.Count("replay.rewind"), 1u) << "not at its end";
    }
    mFakes.mLog.Clear();
    mFakes.mReplay.mAtEnd = true;
    // With no loops left the end leads to the quit, and the second frame shows that it is asked
    // for once.
    Frame();
    Frame();
    EXPECT_EQ(mFakes.mLog.Index("replay.rewind"), -1);
    EXPECT_EQ(gQuits, 1u);
    // Both settings outlive the test and are put back for the ones that follow.
    SetReplayLoops(0);
    SetStartupReplay(u"", false);
}

TEST_F(ReplayGameStateTest, WithoutAReplayOnlyTheFirstStepRuns)
{
    // Escape and the next-player key are both given. The game menu answers the first, while the
    // frame stops before the replay steps that would pick a player.
    Triggers().mKeysDown = {27};
    Triggers().mFired = {cReplayGameState::kCommandNextPlayer};
    Frame();
    EXPECT_GE(mFakes.mLog.Index("ui.gameMenu"), 0);
    EXPECT_EQ(mFakes.mLog.Index("replay.pick"), -1);
}

TEST_F(ReplayGameStateTest, KeysOnAFrame)
{
    LoadReplay({1, 2});
    // The first speed key in order wins; the quarter key comes after them.
    Triggers().mFired = {0xA0000005, 0xA0000002, cReplayGameState::kCommandNextPlayer};
    Frame();
    EXPECT_EQ(State().GetSpeed(), 2.0f);
    // A speed key has to reach the same three places as a speed command does.
    EXPECT_EQ(mFakes.mReplay.mTimeScale, 2.0f);
    EXPECT_EQ(mFramework.GetSpeed(), 2.0f);
    // The speed keys do not use up the frame: the next-player key still works beside them, moving
    // from position 0 to 1.
    EXPECT_EQ(State().GetWatchedPlayer(), 1);

    Triggers().mFired = {0xA0000005, cReplayGameState::kCommandQuarterSpeed};
    Frame();
    // The quarter key has the last word over the speed key fired on the same frame.
    EXPECT_EQ(State().GetSpeed(), 0.25f);

    // The next-player key takes the frame's place of the restart key.
    Triggers().mFired = {cReplayGameState::kCommandNextPlayer, cReplayGameState::kCommandRestart};
    Frame();
    EXPECT_EQ(mFakes.mLog.Index("replay.rewind"), -1);

    Triggers().mFired = {cReplayGameState::kCommandRestart};
    // Clears the update lines of the earlier frames, which would otherwise break the checks that
    // follow.
    mFakes.mLog.Clear();
    Frame();
    EXPECT_EQ(mFakes.mLog.Count("replay.rewind"), 1u);
    EXPECT_EQ(mMachine.GetPendingId(), kStatePreDungeon);
    // A restart ends the frame's work early, so the rewound replay is not also updated on it.
    EXPECT_EQ(mFakes.mLog.Index("replay.update 0 0 0"), -1);
    EXPECT_EQ(mFakes.mLog.Index("replay.update none"), -1);
}

TEST_F(ReplayGameStateTest, OverlayLinesAndSpeedButtons)
{
    LoadReplay();
    cFakeUILayout& layout = *mFakes.mLayouts.Last();
    // Button 1 starts out with flag 4 and the others with flag 1, which tells the mark of the
    // current speed apart from a flag the state must leave alone.
    for (uint32_t n = 1; n <= 8; ++n)
        layout.mControls[0xA0000000 + n].mFlags = n == 1 ? 4 : 1;
    mFakes.mReplay.mFiles[u"a.replay"] = 1234;
    // The download message opens the file, which gives the overlay its name and its size of 1234
    // bytes.
    SendWeb(kMsgReplayDownloaded, 1, u"a.replay");
    // The values are the version, the length and the elapsed time, in that order. 65.4 s is shown
    // as 00:01:05, with the fraction cut off.
    mFakes.mReplay.mProgress = {7, 600.0f, 65.4f};
    Command(cReplayGameState::kCommandOverlay);
    Command(0xA0000003);
    mFakes.mDebugText.mLines.clear();
    State().DrawOverlay();

    const cFakeDebugText& text = mFakes.mDebugText;
    EXPECT_EQ(text.mSize, 12);
    EXPECT_EQ(text.mColour[0], 1.0f);
    EXPECT_EQ(text.mColour[1], 0.5f);
    EXPECT_EQ(text.mColour[2], 0.5f);
    EXPECT_EQ(text.mOpacity, 1.0f);
    ASSERT_EQ(text.mLines.size(), 4u);
    // The lines are 18 units apart, starting at 55.
    const std::pair<float, std::string> expected[] = {{55.0f, "Replay: a.replay"},
                                                      {73.0f, "Version: 7"},
                                                      {91.0f, "Bytes: 1234"},
                                                      {109.0f, "Speed: x3.00. Time: 00:01:05 / 00:10:00"}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(text.mLines[i].mX, 15.0f);
        EXPECT_EQ(text.mLines[i].mY, expected[i].first);
        EXPECT_EQ(text.mLines[i].mText, expected[i].second);
    }
    // Speed 3 adds 4 to button 3, so 1 becomes 5, and takes it from button 1, so 4 becomes 0. The
    // rest keep their 1.
    for (uint32_t n = 1; n <= 8; ++n)
        EXPECT_EQ(layout.mControls[0xA0000000 + n].mFlags, n == 3 ? 5u : n == 1 ? 0u : 1u) << n;

    // Neither speed belongs to one of the eight buttons, so the mark from the previous speed must
    // go and no button may take it over.
    for (float speed : {0.25f, 268435456.0f})
    {
        Command(speed == 0.25f ? 0xB0000001 : 0xB0000000);
        State().DrawOverlay();
        for (uint32_t n = 1; n <= 8; ++n)
            EXPECT_EQ(layout.mControls[0xA0000000 + n].mFlags & 4, 0u) << n;
    }
}

TEST_F(ReplayGameStateTest, OverlayTimesAndTheDoneLine)
{
    LoadReplay();
    Command(cReplayGameState::kCommandOverlay);
    struct Case
    {
        float mElapsed, mLength;
        const char* mLine;
    };
    // Whole seconds are cut, not rounded: 3725.9 s is one hour, two minutes and 5.9 seconds, shown
    // as 01:02:05, and 59.99 stays 59. A negative time is shown as zero.
    const Case cases[] = {{65.0f, 600.0f, "Speed: x1.00. Time: 00:01:05 / 00:10:00"},
                          {3725.9f, 7200.0f, "Speed: x1.00. Time: 01:02:05 / 02:00:00"},
                          {-3.0f, 59.99f, "Speed: x1.00. Time: 00:00:00 / 00:00:59"}};
    for (const Case& c : cases)
    {
        // The progress takes the length before the elapsed time, the reverse of the order in Case.
        mFakes.mReplay.mProgress = {1, c.mLength, c.mElapsed};
        mFakes.mDebugText.mLines.clear();
        State().DrawOverlay();
        ASSERT_EQ(mFakes.mDebugText.mLines.size(), 4u);
        EXPECT_EQ(mFakes.mDebugText.mLines[3].mText, c.mLine);
    }
    // Off again, nothing is drawn.
    Command(cReplayGameState::kCommandOverlay);
    mFakes.mDebugText.mLines.clear();
    State().DrawOverlay();
    EXPECT_TRUE(mFakes.mDebugText.mLines.empty());
}

TEST_F(ReplayGameStateTest, OpenFileDialogStartsTheChosenReplay)
{
    // The headless dialog returns its prepared answer at once, so the answer has to be set before
    // the command is sent.
    Win32Layer::SetFileDialogAnswer(u"/replays/match.replay");
    mFakes.mReplay.mFiles[u"/replays/match.replay"] = 4096;
    EXPECT_TRUE(Command(cReplayGameState::kCommandOpenFile));
    EXPECT_EQ(State().GetReplayName(), "/replays/match.replay");
    // The size comes from the fake's file table, where this path is listed with 4096 bytes.
    EXPECT_EQ(State().GetReplayBytes(), 4096);

    Win32Layer::FileDialogRecord record;
    ASSERT_TRUE(Win32Layer::LastFileDialog(record));
    EXPECT_FALSE(record.save);
    EXPECT_EQ(record.flags, 0x00881028u);
    const std::vector<std::u16string> filter = {u"Replay Files (*.replay)", u"*.replay", u"All Files (*.*)", u"*.*"};
    EXPECT_EQ(record.filter, filter);
    EXPECT_EQ(record.defaultExtension, u"replay");
    EXPECT_EQ(record.initialFile, u"");
    ASSERT_TRUE(record.hooked);
    // Grown to 800 x 600 in place, the list switched to details once.
    EXPECT_EQ(record.dialogBefore.left, record.dialogAfter.left);
    EXPECT_EQ(record.dialogBefore.top, record.dialogAfter.top);
    // The top left corner stays put and the right and bottom edges move, so the size is checked as
    // differences.
    EXPECT_EQ(record.dialogAfter.right - record.dialogAfter.left, 800);
    EXPECT_EQ(record.dialogAfter.bottom - record.dialogAfter.top, 600);
    EXPECT_EQ(record.viewCommands, std::vector<WPARAM>{28716});

    // The next dialog starts at the file chosen last; a file that cannot be opened gives -1.
    Win32Layer::SetFileDialogAnswer(u"/replays/broken.replay");
    Command(cReplayGameState::kCommandOpenFile);
    ASSERT_TRUE(Win32Layer::LastFileDialog(record));
    EXPECT_EQ(record.initialFile, u"/replays/match.replay");
    // The name changes even though the file could not be opened; the size of -1 is what marks the
    // failure.
    EXPECT_EQ(State().GetReplayName(), "/replays/broken.replay");
    EXPECT_EQ(State().GetReplayBytes(), -1);
}

TEST_F(ReplayGameStateTest, CancelledDialogChangesNothing)
{
    Win32Layer::SetFileDialogCancel();
    EXPECT_TRUE(Command(cReplayGameState::kCommandOpenFile));
    EXPECT_EQ(State().GetReplayName(), "");
    // 0 means that no file was tried, as distinct from the -1 of a file that could not be opened.
    EXPECT_EQ(State().GetReplayBytes(), 0);
    EXPECT_TRUE(mFakes.mReplay.mOpened.empty());
    EXPECT_EQ(mMachine.GetPendingId(), kStateNone);
}

TEST_F(ReplayGameStateTest, ChosenPathLongerThanThePathBufferIsRefused)
{
    // 200 characters fit the dialog's 260, but as UTF-8 they take 400 bytes.
    Win32Layer::SetFileDialogAnswer(std::u16string(200, u'\u00e9'));
    EXPECT_TRUE(Command(cReplayGameState::kCommandOpenFile));
    EXPECT_EQ(State().GetReplayName(), "");
    EXPECT_TRUE(mFakes.mReplay.mOpened.empty());
    // A refused path is not remembered either, so the next dialog would not start from it.
    EXPECT_TRUE(ReplayDialogPath().empty());
}

TEST_F(ReplayGameStateTest, DialogWithoutAShellViewStaysAsItIs)
{
    // The fake dialog then has no list view to switch, and the state must leave its size alone
    // too.
    Win32Layer::SetFileDialogShellView(false);
    Win32Layer::SetFileDialogCancel();
    Command(cReplayGameState::kCommandOpenFile);
    Win32Layer::FileDialogRecord record;
    ASSERT_TRUE(Win32Layer::LastFileDialog(record));
    EXPECT_EQ(record.dialogAfter.right - record.dialogAfter.left, record.dialogBefore.right - record.dialogBefore.left);
    EXPECT_TRUE(record.viewCommands.empty());
}

TEST_F(ReplayGameStateTest, AutoPlayWalksTheRoundsThenAsksForANewGame)
{
    EXPECT_TRUE(Command(cReplayGameState::kCommandRandomGames));
    // Two waits are tracked. One lasts until a game's reply arrives, the other until a replay has
    // been opened, so the second covers the first.
    EXPECT_TRUE(State().IsAutoPlay());
    EXPECT_TRUE(State().IsAwaitingReplay());
    EXPECT_TRUE(State().IsAwaitingGame());
    ASSERT_EQ(Requests(), std::vector<std::string>{"api.game.getRandomGame"});

    cWebGameRecord game;
    // Two rounds, so that both the step to the next round and the end of the list are reached.
    game.mRounds = Rounds({11, 22});
    // The reply is left to other handlers too.
    EXPECT_FALSE(SendWeb(kMsgRandomGameReply, 1, &game));
    // The reply ends the wait for a game but not for a replay: the first round's file has now been
    // asked for.
    EXPECT_FALSE(State().IsAwaitingGame());
    EXPECT_TRUE(State().IsAwaitingReplay());
    EXPECT_EQ(State().GetRoundId(), 11u);
    EXPECT_EQ(Requests().back(), "api.game.getReplay round_id=11");

    // The fake has to know the file before the message arrives, because the state opens it while
    // handling the message.
    mFakes.mReplay.mFiles[u"/dl/11.replay"] = 900;
    EXPECT_TRUE(SendWeb(kMsgReplayDownloaded, 1, u"/dl/11.replay"));
    EXPECT_FALSE(State().IsAwaitingReplay());
    EXPECT_EQ(State().GetReplayName(), "/dl/11.replay");
    EXPECT_EQ(State().GetReplayBytes(), 900);

    mFakes.mReplay.mPlayers = {0};
    mFakes.mReplay.mAtEnd = true;
    // In auto-play the frame that finds the replay at its end unloads it and asks for the next
    // round.
    Frame();
    EXPECT_FALSE(mFakes.mReplay.mLoaded);
    EXPECT_EQ(State().GetRoundId(), 22u);
    EXPECT_TRUE(State().IsAwaitingReplay());
    EXPECT_FALSE(State().IsAwaitingGame());
    EXPECT_EQ(Requests().back(), "api.game.getReplay round_id=22");

    // The last round asks for a new random game rather than wrapping around.
    mFakes.mReplay.mFiles[u"/dl/22.replay"] = 800;
    SendWeb(kMsgReplayDownloaded, 1, u"/dl/22.replay");
    // Set again so that the second replay also counts as finished on the next frame.
    mFakes.mReplay.mAtEnd = true;
    Frame();
    EXPECT_EQ(Requests().back(), "api.game.getRandomGame");
    EXPECT_TRUE(State().IsAwaitingReplay());
    EXPECT_TRUE(State().IsAwaitingGame());
    // The four requests are a game, round 11, round 22 and a new game.
    EXPECT_EQ(Requests().size(), 4u);
}

TEST_F(ReplayGameStateTest, FailedDownloadsAndEmptyGames)
{
    // Outside auto-play a failed download changes nothing.
    EXPECT_TRUE(SendWeb(kMsgReplayDownloaded, 0, u"/dl/x.replay"));
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(mFakes.mReplay.mOpened.empty());

    Command(cReplayGameState::kCommandRandomGames);
    // Status 2 counts as a failure, just as 0 does above. In auto-play a failure leads to another
    // random game, which makes the second request.
    SendWeb(kMsgReplayDownloaded, 2, u"/dl/x.replay");
    EXPECT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests().back(), "api.game.getRandomGame");

    cWebGameRecord empty;
    SendWeb(kMsgRandomGameReply, 1, &empty);
    // A game with no rounds has nothing to download, so another is asked for at once and the wait
    // for a game goes on.
    EXPECT_EQ(Requests().size(), 3u);
    EXPECT_TRUE(State().IsAwaitingGame());

    // A failed reply keeps the game it had.
    cWebGameRecord game;
    game.mRounds = Rounds({5});
    SendWeb(kMsgRandomGameReply, 0, &game);
    EXPECT_TRUE(State().GetGame().mRounds.empty());
    // Unlike an empty game, a failed reply does not ask again, so the count stays at 3.
    EXPECT_EQ(Requests().size(), 3u);
}

TEST_F(ReplayGameStateTest, ShortWebMessagesAreIgnored)
{
    Command(cReplayGameState::kCommandRandomGames);
    mFakes.mReplay.mFiles[u"/dl/1.replay"] = 10;
    // With a single slot the message has a status but no pointer. It is still consumed, yet no
    // file is opened and, unlike a failed download, no new game is requested.
    EXPECT_TRUE(SendWeb(kMsgReplayDownloaded, 1, u"/dl/1.replay", 1));
    cWebGameRecord game;
    game.mRounds = Rounds({5});
    SendWeb(kMsgRandomGameReply, 1, &game, 1);
    EXPECT_TRUE(State().IsAwaitingReplay());
    EXPECT_TRUE(State().IsAwaitingGame());
    EXPECT_TRUE(mFakes.mReplay.mOpened.empty());
    // The only request is still the one made when auto-play was switched on.
    EXPECT_EQ(Requests().size(), 1u);
    // A success without a path is a failed download.
    SendWeb(kMsgReplayDownloaded, 1, nullptr);
    EXPECT_TRUE(mFakes.mReplay.mOpened.empty());
    EXPECT_EQ(Requests().back(), "api.game.getRandomGame");
}

TEST_F(ReplayGameStateTest, PanelShowsAndHidesTheLayout)
{
    IUIPanel* panel = mFakes.mUI.mPanels["ReplayUI"];
    // The state registers itself as the panel, so showing or hiding the panel acts on its own
    // layout.
    ASSERT_EQ(panel, static_cast<IUIPanel*>(&State()));
    // Hidden first, because the order of the two log lines is what the test checks.
    panel->SetPanelVisible(false);
    panel->SetPanelVisible(true);
    EXPECT_LT(mFakes.mLog.Index("layout.hide"), mFakes.mLog.Index("layout.show"));
    EXPECT_TRUE(State().IsPanelVisible());
}

TEST_F(ReplayGameStateTest, LeavingTearsDownAndKeepsTheReplayOnlyForTheRestart)
{
    LoadReplay();
    // A speed other than 1 is set first, so that the return to 1.0 on leaving can be seen.
    Command(0xA0000004);
    mFakes.mLog.Clear();
    // This is the state a restart goes to, so the level and the HUD are dropped while the replay
    // stays loaded.
    ASSERT_TRUE(mMachine.SetNextState(kStatePreDungeon));
    mMachine.ApplyPendingChange();
    const cCallLog& log = mFakes.mLog;
    EXPECT_GE(log.Index("triggers.release " + std::to_string(mReplaySet)), 0);
    EXPECT_GE(log.Index("graphics.effect 3 off"), 0);
    EXPECT_LT(log.Index("replay.endLevel"), log.Index("replay.namedObjects"));
    EXPECT_LT(log.Index("replay.namedObjects"), log.Index("ui.destroyHud"));
    EXPECT_EQ(log.Index("replay.unload"), -1);
    EXPECT_GE(log.Index("camera.off"), 0);
    EXPECT_EQ(mFakes.mReplay.mTimeScale, 1.0f);
    EXPECT_EQ(mFramework.GetSpeed(), 1.0f);
    EXPECT_LT(log.Index("ui.unpanel ReplayUI"), log.Index("layout.noProcedure"));
    // The state is taken off the layout as its procedure before the layout is unloaded and
    // released, so the layout is not left calling a state that has exited.
    EXPECT_LT(log.Index("layout.noProcedure"), log.Index("layout.unload"));
    EXPECT_LT(log.Index("layout.unload"), log.Index("layout.release"));
    EXPECT_LT(log.Index("layout.release"), log.Index("graphics.resetEffects"));
    EXPECT_GE(log.Index("client.mixOff 72b275a3 0"), 0);

    // Back in the replay and out to sign-in: the replay is unloaded.
    ASSERT_TRUE(mMachine.SetNextState(kStateReplay));
    mMachine.ApplyPendingChange();
    ASSERT_TRUE(mMachine.SetNextState(kStateLogin));
    mMachine.ApplyPendingChange();
    // The log was last cleared before the first exit, so a count of one belongs to the exit to
    // login; the restart's exit added none.
    EXPECT_EQ(mFakes.mLog.Count("replay.unload"), 1u);
}

} // namespace
