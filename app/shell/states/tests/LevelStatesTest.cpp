// The level states on scripted frames: entering play from the pre-dungeon state or from the
// observer, the server's level messages, the cinematic cue and its glide, the dead mix, the
// squad key bindings by locale and the observer's choice of the player to watch.

#include "app/shell/states/CinematicState.h"
#include "app/shell/states/InLevelState.h"
#include "app/shell/states/ObserverState.h"
#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Mix-mode and listener ids: FNV-1 of the lower-cased names.
const std::string kMixInLevelOn = "client.mixOn d0c73344";
const std::string kMixInLevelOff = "client.mixOff d0c73344 0";
// Switched by the hit points of the player's creature, apart from the in-level mix, so the two are
// counted separately.
const std::string kMixDeadOn = "client.mixOn 60f7ce8d";
const std::string kMixDeadOff = "client.mixOff 60f7ce8d 0";
const std::string kListenerInGame = "client.listener edd98567";

// Message families, the first argument of Deliver. Within the chain and arena families the first
// byte of the payload says which message it is.
constexpr uint32_t kChainGame = 44;
constexpr uint32_t kArenaGame = 52;
constexpr uint32_t kCinematic = 73;

// Builds the 24 bytes of a cinematic cue: the delay in milliseconds as 8 bytes, then x, y, z and
// the radius as 4-byte floats.
std::vector<uint8_t> CinematicMessage(int64_t delayMs, float x, float y, float z, float radius)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(24);
    auto put = [&bytes](const void* value, size_t n) {
        // Little-endian on this machine, as on the wire.
        const auto* p = static_cast<const uint8_t*>(value);
        for (size_t i = 0; i < n; ++i)
            bytes.push_back(p[i]);
    };
    put(&delayMs, 8);
    for (float value : {x, y, z, radius})
        put(&value, 4);
    return bytes;
}

// Two times are scripted apart from each other. mClock drives the screen fades, while
// mFakes.mLevel.mTimeMs is the level time that the cinematic and the observer go by.
class LevelStatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFakes.mClient.mpMachine = &mMachine;
        mFakes.mLevel.mPlayers[0] = {0, 0, 1, u"me"};
        mFakes.mLevel.AddCreature(1, 0, {0, 0, 0});
        mFakes.mLevel.mSpawn = {7, 8, 9};
        // A base that is easy to add to: a cue with a delay of 10,000 ms gets the deadline
        // 110,000.
        mFakes.mLevel.mTimeMs = 100000;
        // The cue lives outside the fixture, so one left pending by another test has to be
        // dropped.
        LevelCinematic() = cCinematicCue();
        mMachine.Start();
    }
    void TearDown() override { mMachine.Shutdown(); }
    // Reaches from through sign-in, then enters id.
    void Enter(int32_t id, int32_t from)
    {
        // Going through sign-in each time lets a loop call Enter again from whatever state the
        // last case ended in.
        ASSERT_TRUE(mMachine.SetNextState(kStateLogin));
        mMachine.ApplyPendingChange();
        if (from != kStateLogin)
        {
            ASSERT_TRUE(mMachine.SetNextState(from));
            mMachine.ApplyPendingChange();
        }
        // Only the calls made by the last change, from the state before into id, are left for the
        // test to count.
        mFakes.mLog.Clear();
        mFakes.mWeb.mEvents.clear(); // the sign-in screen's timer, stopped when it went
        ASSERT_TRUE(mMachine.SetNextState(id));
        mMachine.ApplyPendingChange();
        // A failed ASSERT in a helper ends the helper and not the test, which then goes on in the
        // wrong state.
        ASSERT_EQ(mMachine.GetCurrentId(), id);
    }
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // Changes come first, so a state asked for during one frame is pending at its end and
            // current in the next.
            mMachine.ApplyPendingChange();
            mMachine.Update();
            mMachine.PostUpdate();
        }
    }
    bool Deliver(uint32_t family, const std::vector<uint8_t>& bytes)
    {
        return mFakes.mTransport.Deliver(family, bytes);
    }
    cObserverState& Observer() { return *static_cast<cObserverState*>(mMachine.GetState(kStateObserver)); }

    Zo::Time::cManualClock mClock;
    // Takes mClock, so it has to be declared after it and is destroyed before it.
    Zo::Time::cScopedClock mScopedClock{mClock};
    cFakeNeighbours mFakes;
    cStateMachine mMachine;
};

} // namespace

TEST_F(LevelStatesTest, EnteringPlayFromThePreDungeonStateStartsTheLevelAudioAndPlacesTheCamera)
{
    Enter(kStateInLevel, kStatePreDungeon);
    EXPECT_EQ(mFakes.mLog.Count(kListenerInGame), 1u);
    EXPECT_EQ(mFakes.mLog.Count(kMixInLevelOn), 1u);
    EXPECT_EQ(mFakes.mLog.Count("client.resetFeedback"), 1u);
    EXPECT_EQ(mFakes.mCamera.mFocusCount, 1);
    // The camera is placed at the spawn point {7, 8, 9} and not at the creature, which stands at
    // the origin.
    EXPECT_EQ(mFakes.mCamera.mFocus[0], 7.0f);
    EXPECT_EQ(mFakes.mCamera.mFocus[2], 9.0f);
    EXPECT_EQ(mFakes.mClient.mWatchModes.back(), 1);
    EXPECT_TRUE(mFakes.mGraphics.mMinimap);
    EXPECT_EQ(mFakes.mCursors.Last(), 4098u);
}

TEST_F(LevelStatesTest, EnteringPlayFromTheObserverKeepsTheLevelAudioAndTheCamera)
{
    // This way into the observer leads through the in-level state, so the level audio is already
    // on when play is entered again.
    Enter(kStateObserver, kStateInLevel);
    mFakes.mLog.Clear();
    // The fake counts this outside the log, so clearing the log does not reset it.
    mFakes.mCamera.mFocusCount = 0;
    ASSERT_TRUE(mMachine.SetNextState(kStateInLevel));
    mMachine.ApplyPendingChange();
    ASSERT_EQ(mMachine.GetCurrentId(), kStateInLevel);
    EXPECT_EQ(mFakes.mLog.Count(kListenerInGame), 0u);
    EXPECT_EQ(mFakes.mLog.Count(kMixInLevelOn), 0u);
    EXPECT_EQ(mFakes.mLog.Count(kMixInLevelOff), 0u);
    EXPECT_EQ(mFakes.mLog.Count("client.resetFeedback"), 0u);
    EXPECT_EQ(mFakes.mLog.Count("client.endLevel"), 0u);
    EXPECT_EQ(mFakes.mCamera.mFocusCount, 0);
}

TEST_F(LevelStatesTest, TheSquadKeysFollowTheLocale)
{
    const struct
    {
        const char* mLocale;
        uint32_t mFirst, mSecond;
    } cases[] = {{"fr-fr", 'A', 'Z'}, {"en-us", 'Q', 'W'}, {"de-de", 'Q', 'W'}};
    for (const auto& c : cases)
    {
        mFakes.mLevel.mLocale = c.mLocale;
        // Bindings of the locale before would stay in the map. After fr-fr, A and Z would still be
        // there beside Q and W.
        mFakes.mUI.Triggers().mBindings.clear();
        Enter(kStateInLevel, kStatePreDungeon);
        // The whole map is compared, so an extra binding fails the test as well as a missing one.
        const std::map<uint32_t, uint32_t> expected = {
            {c.mFirst, 0x10000017}, {c.mSecond, 0x10000018}, {'E', 0x10000019}};
        EXPECT_EQ(mFakes.mUI.Triggers().mBindings, expected) << c.mLocale;
    }
}

TEST_F(LevelStatesTest, LevelMessagesLeadToTheirStates)
{
    // In arena message 5 the second byte is a flag: 0 leads to the lobby, and any other value
    // tried, 1 or 200, to the round results. mNext is -1 where no change may follow.
    const struct
    {
        uint32_t mFamily;
        std::vector<uint8_t> mBytes;
        bool mAfterFade;
        int32_t mNext;
    } cases[] = {
        {kArenaGame, {5, 0}, true, kStateArenaLobby},
        {kArenaGame, {5, 1}, true, kStateArenaRoundResults},
        {kArenaGame, {5, 200}, true, kStateArenaRoundResults},
        {kArenaGame, {7}, false, kStateObserver},
        {kChainGame, {0}, true, kStateChainVoting},
        {kChainGame, {1}, true, kStateGameOver},
        {kChainGame, {2}, false, kStateObserver},
        {46, {0}, true, kStateSpaceship},
        {60, {4}, true, kStateJuggernautResults},
        {70, {8}, true, kStateKillRaceResults},
        {kArenaGame, {5}, false, -1}, // too short for its flag
        {kChainGame, {9}, false, -1},
    };
    for (const auto& c : cases)
    {
        Enter(kStateInLevel, kStatePreDungeon);
        // True is expected for the ignored messages too, so the result does not say that a state
        // change will come.
        ASSERT_TRUE(Deliver(c.mFamily, c.mBytes));
        if (c.mAfterFade)
        {
            EXPECT_EQ(mFakes.mLog.Count("graphics.fade 2 1.0"), 1u);
            // The fade has begun but the clock has not moved, so the change has to wait.
            Frame();
            EXPECT_EQ(mMachine.GetPendingId(), -1) << c.mNext;
            mClock.AdvanceMilliseconds(1000);
            Frame();
        }
        EXPECT_EQ(mMachine.GetPendingId(), c.mNext) << c.mFamily << " " << int(c.mBytes[0]);
        // Applies the pending change. Where there is none, the level simply goes on.
        Frame();
        EXPECT_EQ(mMachine.GetCurrentId(), c.mNext == -1 ? kStateInLevel : c.mNext);
    }
}

TEST_F(LevelStatesTest, ArenaAndJuggernautValuesReachTheUIStateBlock)
{
    Enter(kStateInLevel, kStatePreDungeon);
    // The first byte, 9 or 10, chooses the value, and the next four are little-endian: 78 56 34 12
    // gives 0x12345678.
    Deliver(kArenaGame, {9, 0x78, 0x56, 0x34, 0x12});
    Deliver(kArenaGame, {10, 1, 0, 0, 0});
    // After the 3 comes one single byte, 9, and then three 16-bit values with the low byte first:
    // 01 02 gives 0x0201, 03 00 gives 3, and FF FF has to stay 0xFFFF and not turn into -1.
    Deliver(60, {3, 9, 0x01, 0x02, 0x03, 0x00, 0xFF, 0xFF});
    EXPECT_EQ(mFakes.mLevelUI.mArena[0], 0x12345678u);
    EXPECT_EQ(mFakes.mLevelUI.mArena[1], 1u);
    EXPECT_EQ(mFakes.mLevelUI.mJuggernaut[0], 9u);
    EXPECT_EQ(mFakes.mLevelUI.mJuggernaut[1], 0x0201u);
    EXPECT_EQ(mFakes.mLevelUI.mJuggernaut[2], 3u);
    EXPECT_EQ(mFakes.mLevelUI.mJuggernaut[3], 0xFFFFu);
}

TEST_F(LevelStatesTest, ACinematicWithoutAPositiveDelayOrWithAShortMessageDoesNothing)
{
    Enter(kStateInLevel, kStatePreDungeon);
    std::vector<uint8_t> shortMessage = CinematicMessage(5000, 0, 0, 0, 100);
    // One byte short of 24.
    shortMessage.pop_back();
    // The creature at the origin is well inside the radius of 100, so its place is not what keeps
    // these cues from starting.
    for (const std::vector<uint8_t>& bytes :
         {CinematicMessage(0, 0, 0, 0, 100), CinematicMessage(-5000, 0, 0, 0, 100), shortMessage})
    {
        Deliver(kCinematic, bytes);
        EXPECT_FALSE(LevelCinematic().mPending);
        EXPECT_EQ(mMachine.GetPendingId(), -1);
    }
}

TEST_F(LevelStatesTest, TheCinematicStartsOnlyWithMoreThan3500MillisecondsLeft)
{
    Enter(kStateInLevel, kStatePreDungeon);
    // The creature stands outside the spot when the cue comes.
    Deliver(kCinematic, CinematicMessage(10000, 50, 0, 0, 5));
    EXPECT_TRUE(LevelCinematic().mPending);
    EXPECT_EQ(LevelCinematic().mDeadlineMs, 110000);
    EXPECT_EQ(mMachine.GetPendingId(), -1);

    // The creature now stands 2 from the spot, inside the radius of 5, so only the time can hold
    // the cinematic back.
    mFakes.mLevel.mTimeMs = 106500; // 3,500 ms left
    mFakes.mLevel.mObjects[1].mInfo.mPosition = {48, 0, 0};
    Frame();
    EXPECT_EQ(mMachine.GetPendingId(), -1);
    // At the deadline the cue is dropped, even though the creature is still inside.
    mFakes.mLevel.mTimeMs = 110000;
    Frame();
    EXPECT_FALSE(LevelCinematic().mPending);

    Deliver(kCinematic, CinematicMessage(10000, 50, 0, 0, 1)); // 2 away: outside
    // The second cue came at 110,000 and ends at 120,000. Now there is time enough, but the
    // creature is outside the radius of 1.
    mFakes.mLevel.mTimeMs = 116499;                              // 3,501 ms left
    Frame();
    EXPECT_EQ(mMachine.GetPendingId(), -1);
    mFakes.mLevel.mObjects[1].mInfo.mPosition = {49.5f, 0, 0};
    Frame();
    EXPECT_EQ(mMachine.GetCurrentId(), kStateInLevel);
    EXPECT_EQ(mMachine.GetPendingId(), kStateCinematic);
}

TEST_F(LevelStatesTest, AFiveSecondCinematicGlidesOutInTwoSecondsAndBackInTheLastSecond)
{
    Enter(kStateInLevel, kStatePreDungeon);
    // The creature is inside the radius and 5,000 ms is more than 3,500, so the change is asked
    // for on delivery, without a frame.
    Deliver(kCinematic, CinematicMessage(5000, 10, 0, 0, 100));
    EXPECT_EQ(mMachine.GetPendingId(), kStateCinematic);
    Frame(); // enters 8 at 100,000 ms and stops the creature where it stands
    ASSERT_EQ(mMachine.GetCurrentId(), kStateCinematic);
    EXPECT_EQ(mFakes.mLog.Count("cmd.move 0.00 0.00 0.00"), 1u);
    EXPECT_EQ(mFakes.mLog.Count("ui.letterbox"), 1u);
    // s = elapsed / 2 s, then the seconds left; focus = k = (3 - 2s) s^2 of the way.
    const struct
    {
        uint64_t mMs;
        float mFocusX;
    } steps[] = {{101000, 5.0f}, {101500, 8.4375f}, {102000, 10.0f}, {103000, 10.0f}, {104500, 5.0f}, {104999, 0.0f}};
    // At 101,500 s is 0.75 and k is 1.5 * 0.5625 = 0.84375, which is 8.4375 of the 10 units. At
    // 104,500 half a second is left, so s is 0.5 and the focus is halfway back at 5.
    for (const auto& step : steps)
    {
        mFakes.mLevel.mTimeMs = step.mMs;
        Frame();
        EXPECT_NEAR(mFakes.mCamera.mFocus[0], step.mFocusX, 1e-3f) << step.mMs;
        EXPECT_EQ(mMachine.GetPendingId(), -1) << step.mMs;
    }
    mFakes.mLevel.mTimeMs = 105000;
    mFakes.mLog.Clear();
    Frame();
    EXPECT_EQ(mMachine.GetPendingId(), kStateInLevel);
    Frame();
    EXPECT_EQ(mMachine.GetCurrentId(), kStateInLevel);
    // Play goes on in the same level, so its mix, its camera and the level itself are kept, and
    // only the letterbox closes.
    EXPECT_EQ(mFakes.mLog.Count(kMixInLevelOff), 0u);
    EXPECT_EQ(mFakes.mLog.Count("camera.reset"), 0u);
    EXPECT_EQ(mFakes.mLog.Count("client.endLevel"), 0u);
    EXPECT_EQ(mFakes.mLog.Count("ui.letterboxClose"), 1u);
}

TEST_F(LevelStatesTest, LeavingTheCinematicForChainVotingEndsTheLevel)
{
    // A pending cue at {1, 0, 0} with radius 1. Its deadline is 100 s away, so the cinematic
    // cannot end by itself during this test.
    LevelCinematic() = {true, 200000, {1, 0, 0}, 1};
    Enter(kStateCinematic, kStateInLevel);
    Deliver(kChainGame, {0});
    mClock.AdvanceMilliseconds(1000);
    // The first frame finds the fade finished and asks for the change, and the second applies it.
    Frame(2);
    ASSERT_EQ(mMachine.GetCurrentId(), kStateChainVoting);
    EXPECT_EQ(mFakes.mLog.Count("client.endLevel"), 1u);
    EXPECT_EQ(mFakes.mLog.Count(kMixInLevelOff), 1u);
    EXPECT_EQ(mFakes.mLog.Count("camera.reset"), 1u);
}

TEST_F(LevelStatesTest, DeathSwitchesTheDeadMixOnceAndLeavingTheLevelSwitchesItOff)
{
    Enter(kStateInLevel, kStatePreDungeon);
    mFakes.mLevel.mObjects[1].mInfo.mHitPoints = 0.0f;
    // Three frames dead, yet the mix is switched on once: it follows the change and not the
    // condition.
    Frame(3);
    EXPECT_EQ(mFakes.mLog.Count(kMixDeadOn), 1u);
    mFakes.mLevel.mObjects[1].mInfo.mHitPoints = 40.0f;
    Frame();
    EXPECT_EQ(mFakes.mLog.Count(kMixDeadOff), 1u);
    // Hit points below 0 count as dead too.
    mFakes.mLevel.mObjects[1].mInfo.mHitPoints = -3.0f;
    Frame();
    EXPECT_EQ(mFakes.mLog.Count(kMixDeadOn), 2u);
    // Left while dead, so the dead mix has to be switched off here or it would play on in the
    // spaceship.
    ASSERT_TRUE(mMachine.SetNextState(kStateSpaceship));
    mMachine.ApplyPendingChange();
    EXPECT_EQ(mFakes.mLog.Count(kMixDeadOff), 2u);
}

TEST_F(LevelStatesTest, TheObserverLooksForALivingPlayerEveryFrameOnlyAfterTenSeconds)
{
    // Nobody is alive on entry, so the observer starts without a player to watch.
    mFakes.mLevel.mObjects[1].mInfo.mHitPoints = 0.0f;
    mFakes.mLevel.mPlayers[4] = {1, 0, 40, u"other team"};
    mFakes.mLevel.AddCreature(40, 1, {3, 0, 0}).mHitPoints = 0.0f;
    Enter(kStateObserver, kStateInLevel);
    mFakes.mLevel.mObjects[40].mInfo.mHitPoints = 10.0f;
    mFakes.mLevel.mTimeMs = 110000; // exactly 10 s
    Frame();
    EXPECT_EQ(Observer().GetWatchedPlayer(), -1);
    // Dead again before the first frame past the limit, so that this frame looks and finds nobody.
    mFakes.mLevel.mObjects[40].mInfo.mHitPoints = 0.0f;
    mFakes.mLevel.mTimeMs = 110001;
    Frame();
    EXPECT_EQ(Observer().GetWatchedPlayer(), -1);
    mFakes.mLevel.mObjects[40].mInfo.mHitPoints = 10.0f;
    // Found in a later frame, so the search goes on after one without a result.
    Frame();
    EXPECT_EQ(Observer().GetWatchedPlayer(), 4);
    Frame();
    // Once a player is watched, further frames do not set the camera again.
    EXPECT_EQ(mFakes.mLog.Count("camera.follow 40"), 1u);
}

TEST_F(LevelStatesTest, SwitchingTheWatchedPlayerWalksOnceAroundThePlayers)
{
    mFakes.mLevel.mObjects[1].mInfo.mHitPoints = 0.0f;
    mFakes.mLevel.mPlayers[2] = {0, 1, 20, u"b"};
    mFakes.mLevel.mPlayers[5] = {1, 0, 50, u"c"};
    mFakes.mLevel.mPlayers[6] = {1, 1, 60, u"observer"};
    // Player 6 has a living creature, so being an observer is the reason this player is passed
    // over.
    mFakes.mLevel.mObserverPlayers[6] = true;
    mFakes.mLevel.AddCreature(20, 0, {1, 0, 0});
    mFakes.mLevel.AddCreature(50, 1, {2, 0, 0});
    mFakes.mLevel.AddCreature(60, 1, {2, 0, 0});
    Enter(kStateObserver, kStateInLevel);
    // The trigger stays set, so each frame switches once more.
    mFakes.mUI.Triggers().mFired.insert(0x10000016);
    // Players 0 (dead) and 6 (an observer) are skipped, and after 5 the walk wraps round to 2.
    // Teams do not matter here: 2 is on team 0 and 5 on team 1.
    const int32_t expected[] = {2, 5, 2, 5};
    for (int32_t watched : expected)
    {
        Frame();
        EXPECT_EQ(Observer().GetWatchedPlayer(), watched);
    }
    mFakes.mLevel.mObjects[20].mInfo.mHitPoints = 0.0f; // only player 5 lives
    // The walk starts after 5, finds nobody else alive and comes back to 5, where it has to end.
    Frame();
    EXPECT_EQ(Observer().GetWatchedPlayer(), 5);
    Frame();
    EXPECT_EQ(Observer().GetWatchedPlayer(), 5);
}

TEST_F(LevelStatesTest, TheTutorialsEndStoresTheExperienceAndFadesOutWithoutAChange)
{
    Enter(kStateInLevel, kStatePreDungeon);
    // After the leading 0 come four bytes with the low byte first: 10 27 00 00 is 0x2710, or
    // 10000.
    ASSERT_TRUE(Deliver(72, {0, 0x10, 0x27, 0, 0}));
    EXPECT_EQ(mFakes.mLog.Count("client.tutorial 10000"), 1u);
    EXPECT_EQ(mFakes.mLog.Count("graphics.fade 2 1.0"), 1u);
    EXPECT_EQ(mFakes.mWeb.mEvents, (std::vector<std::string>{"TARN_TUTORIAL_COMPLETE"}));
    // Twice the length of the fade, so a change that waited for its end would have shown in the
    // two frames below.
    mClock.AdvanceMilliseconds(2000);
    Frame(2);
    EXPECT_EQ(mMachine.GetCurrentId(), kStateInLevel);
}

TEST_F(LevelStatesTest, TeamMatesWithACreatureAreLabelledUntilTheTriggerHidesThem)
{
    mFakes.mLevel.mPlayers[3] = {0, 1, 30, u"mate"};
    mFakes.mLevel.mPlayers[4] = {1, 0, 40, u"foe"};
    // On the player's own team, but creature 50 is never added, so there is no place for a label.
    mFakes.mLevel.mPlayers[5] = {0, 2, 50, u"no creature"};
    mFakes.mLevel.AddCreature(30, 0, {1, 0, 0});
    mFakes.mLevel.AddCreature(40, 1, {2, 0, 0});
    Enter(kStateInLevel, kStatePreDungeon);
    Frame();
    using Labels = std::vector<std::pair<uint32_t, std::u16string>>;
    // The player's own creature gets no label either.
    EXPECT_EQ(mFakes.mGraphics.mLabels, (Labels{{30, u"mate"}}));
    // Labels from the frame before would otherwise still be in the list and hide the effect of the
    // trigger.
    mFakes.mGraphics.mLabels.clear();
    mFakes.mUI.Triggers().mFired.insert(0x10000020);
    Frame();
    EXPECT_TRUE(mFakes.mGraphics.mLabels.empty());
}
