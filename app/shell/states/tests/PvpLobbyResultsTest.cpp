// The Juggernaut and Kill Race lobbies and results: the lobby screen made on the first
// connected frame and released on leaving, the fade-in over a faded-out screen, the results'
// player messages and trigger set, the single leave request, and the skippable scene.

#include "app/shell/states/PvpLobbyState.h"
#include "app/shell/states/PvpResultsState.h"
#include "app/shell/states/tests/support/PvpStateFixture.h"
#include "src/online/GameServerMessageIds.h"

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

const std::string kLobbyMixOn = "client.mixOn aeaf88a9"; // FNV-1 of "mixmode_inprepvp"
const std::string kLobbyMixOff = "client.mixOff aeaf88a9 0";

// Adds two things to the shared fixture: a fixed local player index and a short way to the fake
// lobby screens. The tests read mostly from the fakes' call log, where a line that is absent has
// index -1.
class PvpLobbyResultsTest : public cPvpStateFixture
{
protected:
    void SetUp() override
    {
        cPvpStateFixture::SetUp();
        // The results tests look for this index as the second byte of the player message, {0, 3}
        // or {1, 3}. As 3 differs from both first bytes, swapped bytes would show.
        mFakes.mTransport.mLocalIndex = 3;
    }
    cFakePvpScreens& Screens() { return mFakes.mUI.mPvp; }
};

// Pairs a lobby state with the kind number expected in its "lobby.create" log line, so that one
// loop can run the same checks on both lobbies.
struct Lobby
{
    int32_t mState;
    int32_t mKind;
};
const Lobby kLobbies[] = {{kStateJuggernautLobby, 0}, {kStateKillRaceLobby, 1}};

} // namespace

TEST_F(PvpLobbyResultsTest, LobbyEntryShowsTheMapRoomAndWatchesTheConnection)
{
    for (const Lobby& lobby : kLobbies)
    {
        Reach(lobby.mState);
        EXPECT_TRUE(GetSpaceshipScene().IsShown()) << lobby.mState;
        // The expected count is 1 in both passes, not a running total over the loop.
        EXPECT_EQ(Count("spline.play 00000102"), 1u) << lobby.mState; // start -> map
        EXPECT_EQ(mFakes.mClient.mWatchModes, (std::vector<int32_t>{0, 1})) << lobby.mState;
        EXPECT_EQ(Count(kLobbyMixOn), 1u) << lobby.mState;
        Leave(kStateLogin);
    }
}

TEST_F(PvpLobbyResultsTest, TheLobbyScreenWaitsForTheSessionThenIsMadeOnce)
{
    for (const Lobby& lobby : kLobbies)
    {
        // The fake numbers its screens across both passes. The first pass starts from 0 and
        // expects screen 1; the second starts from 1 and expects screen 2.
        const size_t before = Screens().mLobbies.size();
        mFakes.mTransport.mConnected = false;
        Reach(lobby.mState);
        Frame();
        EXPECT_EQ(Screens().mLobbies.size(), before) << lobby.mState;
        mFakes.mTransport.mConnected = true;
        // Clearing here limits the order and count checks below to the frames that run connected.
        mFakes.mLog.Clear();
        Frame();
        const std::string n = std::to_string(before + 1);
        EXPECT_LT(mFakes.mLog.Index("lobby.create " + n + " kind " + std::to_string(lobby.mKind)),
                  mFakes.mLog.Index("lobby.build " + n))
            << lobby.mState;
        // A missing line has index -1 and would satisfy the less-than above, so the create line
        // must also be shown to exist. The chain of comparisons then proves the build, visible and
        // update lines too.
        EXPECT_GE(mFakes.mLog.Index("lobby.create " + n + " kind " + std::to_string(lobby.mKind)), 0);
        EXPECT_LT(mFakes.mLog.Index("lobby.build " + n), mFakes.mLog.Index("lobby.visible " + n + " 1"));
        EXPECT_LT(mFakes.mLog.Index("lobby.visible " + n + " 1"), mFakes.mLog.Index("lobby.update " + n));
        Frame();
        Frame();
        EXPECT_EQ(Count("lobby.create " + n + " kind " + std::to_string(lobby.mKind)), 1u) << lobby.mState;
        // The frame that makes the screen also updates it, so one creating frame and two more give
        // three updates.
        EXPECT_EQ(Count("lobby.update " + n), 3u) << lobby.mState;
        // The frame run while disconnected must not start a connection check either.
        EXPECT_EQ(mFakes.mClient.mConnectionChecks, 0) << lobby.mState;
        Leave(kStateLogin);
    }
}

TEST_F(PvpLobbyResultsTest, AFadedOutScreenFadesInOnceTheLobbyScreenExists)
{
    mFakes.mGraphics.mFadedOut = true;
    Reach(kStateJuggernautLobby);
    Frame();
    Frame();
    // Two frames must give a single fade, so later updates do not ask for it again.
    EXPECT_EQ(Count("graphics.fade 1 1.0"), 1u);
    Leave(kStateLogin);
    mFakes.mGraphics.mFadedOut = false;
    mFakes.mLog.Clear();
    Reach(kStateKillRaceLobby);
    Frame();
    EXPECT_EQ(Count("graphics.fade 1 1.0"), 0u);
}

TEST_F(PvpLobbyResultsTest, ReenteringALobbyBuildsANewScreen)
{
    Reach(kStateKillRaceLobby);
    Frame();
    // The exit lines are compared from the start of the log, so nothing logged earlier may remain.
    mFakes.mLog.Clear();
    Leave(kStateSpaceship);
    // The lobby's exit comes first; the spaceship state's entry follows it.
    const Lines exit{kLobbyMixOff, "transport.unregister 169", "lobby.visible 1 0", "lobby.unload 1", "lobby.free 1"};
    const Lines& lines = mFakes.mLog.Lines();
    // Without this check a short log would put the end iterator below past the end of the vector.
    ASSERT_GE(lines.size(), exit.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + std::ptrdiff_t(exit.size())), exit);
    EXPECT_TRUE(GetSpaceshipScene().IsShown()); // the hub keeps the scene
    Leave(kStateKillRaceLobby);
    Frame();
    ASSERT_EQ(Screens().mLobbies.size(), 2u);
    EXPECT_EQ(Count("lobby.update 2"), 1u);
    // The fake keeps its record of the first screen after the release, so its count can still be
    // read. Zero means the lobby gave back the references it took.
    EXPECT_EQ(Screens().mLobbies[0]->mRefCount, 0);
}

TEST_F(PvpLobbyResultsTest, OnlyTheKillRaceLobbyPollsChatAndTakesBackItsLobbyFamily)
{
    Reach(kStateJuggernautLobby);
    Frame();
    EXPECT_EQ(Count("client.chatTriggers"), 0u);
    Leave(kStateLogin);
    EXPECT_EQ(Count("transport.unregister 169"), 0u);
    // Leaving for the login state hides the scene, unlike leaving for the spaceship state, which
    // keeps it.
    EXPECT_FALSE(GetSpaceshipScene().IsShown());

    Reach(kStateKillRaceLobby);
    Frame();
    EXPECT_EQ(Count("client.chatTriggers"), 1u);
    // The connection drops after entry, so this exit runs disconnected. The connected exit, with
    // its unregister line, is covered by ReenteringALobbyBuildsANewScreen.
    mFakes.mTransport.mConnected = false;
    Leave(kStateLogin);
    EXPECT_EQ(Count("transport.unregister 169"), 0u); // only while connected
}

TEST_F(PvpLobbyResultsTest, ResultsEntryListensAndAnnouncesPerMode)
{
    Reach(kStateJuggernautResults);
    auto* juggernaut = static_cast<cJuggernautResultsState*>(mMachine.GetState(kStateJuggernautResults));
    // The id has to be read while the state is active: leaving sets it back to 0, and the release
    // line is checked against this copy.
    const uint32_t set = juggernaut->GetTriggerSet();
    const std::string id = std::to_string(set);
    EXPECT_EQ(Count("spline.play 00000102"), 1u);
    EXPECT_EQ(Count("triggers.bind " + id + " 13 10000008"), 1u);
    EXPECT_EQ(Count("triggers.bind " + id + " 82 10000009"), 1u);
    EXPECT_LT(mFakes.mLog.Index("triggers.create " + id), mFakes.mLog.Index("triggers.bind " + id + " 13 10000008"));
    EXPECT_LT(mFakes.mLog.Index("triggers.bind " + id + " 82 10000009"), mFakes.mLog.Index("transport.register 161"));
    // The first byte differs by mode, 0 here and 1 for the Kill Race, and the second is the local
    // index from SetUp.
    EXPECT_EQ(SentOf(kGmsJuggernautPlayerMsgs), (std::vector<Bytes>{{0, 3}}));
    Leave(kStateLogin);
    EXPECT_EQ(Count("triggers.release " + std::to_string(set)), 1u);
    EXPECT_EQ(Count("transport.unregister 161"), 1u);
    EXPECT_EQ(juggernaut->GetTriggerSet(), 0u);

    Reach(kStateKillRaceResults);
    EXPECT_EQ(Count("transport.register 171"), 1u);
    EXPECT_EQ(SentOf(kGmsKillRacePlayerMsgs), (std::vector<Bytes>{{1, 3}}));
    // Searching backwards from position 0 can match only at the start of a line, so this is a
    // prefix test: no trigger may be bound in this mode.
    for (const std::string& line : mFakes.mLog.Lines())
        EXPECT_EQ(line.rfind("triggers.bind", 0), std::string::npos) << line;
    Leave(kStateLogin);
    EXPECT_EQ(Count("transport.unregister 171"), 1u);
}

TEST_F(PvpLobbyResultsTest, ResultsAskToLeaveTowardsTheHubOnceHoweverLongTheyLast)
{
    for (bool connected : {true, false})
    {
        // The first pass ends with the phase at kGamePhaseLeaving, so it is put back before the
        // second one.
        mFakes.mClient.mPhase = kGamePhaseInGame;
        mFakes.mTransport.mConnected = connected;
        Reach(kStateKillRaceResults);
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_EQ(Count("platform.leave 2"), 1u) << connected;
        EXPECT_EQ(mFakes.mClient.mPhase, kGamePhaseLeaving) << connected;
        EXPECT_EQ(mFakes.mClient.mConnectionChecks, 0) << connected;
        // Without a connection the state neither registers nor sends its message, yet the leave
        // request checked above is still made.
        if (!connected)
        {
            EXPECT_EQ(Count("transport.register 171"), 0u);
            EXPECT_TRUE(SentOf(kGmsKillRacePlayerMsgs).empty());
        }
        Leave(kStateLogin);
    }
}

// The reverse of the lobbies: there the Kill Race state polls chat, here the Juggernaut one does.
TEST_F(PvpLobbyResultsTest, OnlyTheJuggernautResultsPollChat)
{
    Reach(kStateJuggernautResults);
    Frame();
    EXPECT_EQ(Count("client.chatTriggers"), 1u);
    Leave(kStateLogin);
    Reach(kStateKillRaceResults);
    Frame();
    EXPECT_EQ(Count("client.chatTriggers"), 0u);
}

TEST_F(PvpLobbyResultsTest, EscapeCutsTheSceneMoveShortInAllFour)
{
    for (int32_t state : {kStateJuggernautLobby, kStateJuggernautResults, kStateKillRaceLobby, kStateKillRaceResults})
    {
        Reach(state);
        GetSpaceshipScene().Update(); // the move starts once the level's graphics are in
        // 27 is the virtual-key code of Escape. It is held for one scene update and released
        // before the next state is reached, so exactly one skip is expected per state.
        mFakes.mUI.Triggers().mKeysDown = {27};
        GetSpaceshipScene().Update();
        mFakes.mUI.Triggers().mKeysDown.clear();
        EXPECT_EQ(Count("spline.skip"), 1u) << state;
        Leave(kStateLogin);
    }
}
