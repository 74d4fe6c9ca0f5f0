// The chain voting and cash-out states over the fake transport: the vote payload and the
// cash-out record read byte-exact (and refused when short), the camera flight to the planet
// room before the planet screen, the vote time, the end of the vote, and what each state
// keeps of the spaceship scene when it is left.

#include "app/shell/states/ChainStates.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/shell/states/PartyManager.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "app/shell/states/tests/support/RequestRecordingMachine.h"
#include "app/shell/states/tests/support/ShipTestScope.h"
#include "app/shell/states/tests/support/SpaceshipTuningFolder.h"
#include "data/descriptors/tables/StartupNames.h"
#include "src/online/GameServerMessageIds.h"
#include "src/online/PartyMessages.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// FNV-1 of the lower-cased names, worked out apart.
constexpr uint32_t kPlayInterlevelMovies = 0x79987961;
constexpr uint32_t kCashOutMix = 0xD261BB69;

// Stores the value lowest byte first at any offset, aligned or not. The caller must keep offset +
// 3 inside the buffer, as nothing checks it.
void PutU32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

// A vote start: sub-message 0, then the 78-byte level record and the 260-byte chain record.
// Fields at their offsets of the level record: 4 planet, 8 level, 16 vote seconds, 20 chain
// position, 21 asset ids (unaligned), 61 camera, 73 arrival event; 140 of the chain record
// the camera override. Every other byte holds a pattern so a shifted read shows.
Bytes VoteStart(uint8_t chainPosition, uint32_t camera = 0, uint32_t cameraOverride = 0, uint32_t event = 0,
                uint32_t firstAsset = 0)
{
    // 338 is the 78-byte level record plus the 260-byte chain record; the extra byte in front is
    // the sub-message id. Every offset below therefore starts with 1 +.
    Bytes bytes(1 + 338);
    // The product is cut to a byte, so the pattern wraps: byte 37 holds 259 - 256 = 3.
    for (size_t i = 1; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    bytes[0] = 0;
    PutU32(bytes, 1 + 4, 2);
    PutU32(bytes, 1 + 8, 3);
    PutU32(bytes, 1 + 16, 0x41200000); // 10.0
    bytes[1 + 20] = chainPosition;
    // All eight ids are written, since pattern bytes left in place would be read as asset ids.
    // They fill bytes 21 to 52 of the level record.
    for (int i = 0; i < 8; ++i)
        PutU32(bytes, 1 + 21 + 4 * size_t(i), i == 0 ? firstAsset : 0);
    PutU32(bytes, 1 + 61, camera);
    PutU32(bytes, 1 + 73, event);
    // Skips the id and the level record first, so the override lies at byte 1 + 78 + 140 = 219 of
    // the message.
    PutU32(bytes, 1 + 78 + 140, cameraOverride);
    return bytes;
}

// Calls the two states' entry, update and exit methods directly instead of running them through a
// machine. The machine they are given writes requests to the log, so a test sees which state was
// asked for without a change taking place.
class ChainStatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFakes.mSimulator.mCameraFrames[0x4AEE0001] = 1;
        mFakes.mSimulator.mCameraFrames[0x4AEE0002] = 1;
        mFakes.mClient.mpMachine = &mMachine;
        cFakeClientSimulator::Player local;
        local.mIndex = 0;
        local.mProgressValue = 6; // (planet 2 - 1) * 4 + level 3 is the seventh level
        mFakes.mSimulator.mPlayers = {local};
        mVoting.Init(&mMachine);
        mCashOut.Init(&mMachine);
    }
    void TearDown() override
    {
        // Leaves for sign-in because that hides the spaceship scene, which is shared and would
        // otherwise stay shown for the next test. The exits run whether or not a test entered or
        // already left the state, so they must stand being called in either case.
        mVoting.OnExit(kStateChainVoting, kStateLogin);
        mCashOut.OnExit(kStateChainCashOut, kStateLogin);
        mVoting.Shutdown();
        mCashOut.Shutdown();
        // This property list belongs to the whole application, so a value set by one test would
        // reach the next.
        AppPropertyList().RemoveProperty(kPlayInterlevelMovies);
    }

    void EnterVoting() { mVoting.OnEnter(kStateInLevel, kStateChainVoting); }
    void EnterCashOut() { mCashOut.OnEnter(kStateChainVoting, kStateChainCashOut); }
    // The scene is updated first, so the state's PostUpdate sees where the camera got to in this
    // same frame.
    void VotingFrame()
    {
        GetSpaceshipScene().Update();
        mVoting.PostUpdate();
    }
    // The camera the last move played, "" when none.
    std::string LastCamera() { return mFakes.mLog.LastAfter("spline.play "); }

    cSpaceshipTuningFolder mTuning;
    // Must be declared before the ship scope and the machine, which are built from its simulator
    // and its log.
    cFakeNeighbours mFakes;
    cShipTestScope mShip{mFakes.mSimulator};
    Zo::Messaging::MessageServer& mServer = mShip.mServer;
    cRequestRecordingMachine mMachine{mFakes.mLog};
    cChainVotingState mVoting;
    cChainCashOutState mCashOut;
};

TEST_F(ChainStatesTest, VotingEntryPreloadsTheShipListensAndAnnouncesThePlayer)
{
    mFakes.mTransport.mLocalIndex = 3;
    // Drops anything recorded before, so that the list compared below holds the entry's modes
    // alone.
    mFakes.mClient.mWatchModes.clear();
    EnterVoting();
    EXPECT_GE(mFakes.mLog.Index("graphics.preload"), 0);
    EXPECT_EQ(mFakes.mClient.mWatchModes, (std::vector<int32_t>{0, 1}));
    EXPECT_GE(mFakes.mLog.Index("transport.register 141"), 0);
    ASSERT_EQ(mFakes.mTransport.mSent.size(), 1u);
    EXPECT_EQ(mFakes.mTransport.mSent[0].mFamily, 40u);
    // Sub-message 0 followed by the local player's index.
    EXPECT_EQ(mFakes.mTransport.mSent[0].mBytes, (Bytes{0, 3}));
    EXPECT_EQ(mVoting.GetPhase(), cChainVotingState::kPhaseWaiting);

    // Without a session the callback is still registered, and nothing is sent.
    mVoting.OnExit(kStateChainVoting, kStatePreDungeon);
    mFakes.mTransport.mSent.clear();
    mFakes.mTransport.mConnected = false;
    // Cleared so that the registration found below is the one made by the second entry.
    mFakes.mLog.Clear();
    EnterVoting();
    EXPECT_GE(mFakes.mLog.Index("transport.register 141"), 0);
    EXPECT_TRUE(mFakes.mTransport.mSent.empty());
}

TEST_F(ChainStatesTest, TheVotePayloadIsReadByteExactAndAShortOneIsIgnored)
{
    EnterVoting();
    // One byte below the full length. The callback still takes the message, so Deliver returns
    // true, but the phase, the camera and the level results must all stay as they were.
    Bytes shortStart = VoteStart(1);
    shortStart.pop_back();
    EXPECT_TRUE(mFakes.mTransport.Deliver(kGmsChainVoteGMSMsgs, shortStart));
    EXPECT_EQ(mVoting.GetPhase(), cChainVotingState::kPhaseWaiting);
    EXPECT_EQ(LastCamera(), "");
    EXPECT_TRUE(mFakes.mUI.mLevelResults.empty());

    // A chain position other than 0 is needed here, because the first level of a chain passes no
    // results on.
    const Bytes start = VoteStart(1);
    EXPECT_TRUE(mFakes.mTransport.Deliver(kGmsChainVoteGMSMsgs, start));
    EXPECT_EQ(mVoting.GetPhase(), cChainVotingState::kPhaseFlying);
    EXPECT_EQ(mVoting.GetPayload().Planet(), 2u);
    EXPECT_EQ(mVoting.GetPayload().Level(), 3u);
    EXPECT_EQ(mVoting.GetPayload().VoteSeconds(), 10.0f);
    // The level results get the chain record: the payload's bytes from 78 on.
    EXPECT_EQ(mFakes.mUI.mLevelResults, Bytes(start.begin() + 1 + 78, start.end()));
}

TEST_F(ChainStatesTest, TheFirstLevelOfAChainShowsNoLevelResults)
{
    EnterVoting();
    mFakes.mTransport.Deliver(kGmsChainVoteGMSMsgs, VoteStart(0));
    EXPECT_EQ(mVoting.GetPhase(), cChainVotingState::kPhaseFlying);
    // 260 is the size of the chain record, and Index gives -1 for a line that is not in the log.
    EXPECT_EQ(mFakes.mLog.Index("ui.levelResults 260"), -1);
}

TEST_F(ChainStatesTest, KnownAssetsArePreloaded)
{
    EnterVoting();
    // Only the first id names something that can be found, so a single prepare call also shows
    // that the ids are read from their unaligned place.
    mFakes.mTransport.Deliver(kGmsChainVoteGMSMsgs, VoteStart(0, 0, 0, 0, OV::gSpaceshipSceneTuningRef.Id()));
    EXPECT_EQ(mFakes.mLog.Count("graphics.prepare"), 1u); // the seven zero ids find nothing
}

TEST_F(ChainStatesTest, TheInterlevelCameraIsPlayedOnlyWhenTheMoviesAreOn)
{
    // With the movies off both ids are ignored and the tuning's camera is played. With them on,
    // the chain record's override wins over the level's camera unless it is 0.
    const struct
    {
        bool movies;
        uint32_t camera;
        uint32_t cameraOverride;
        std::string played;
    } kCases[] = {
        {false, 0x4AEE0001, 0x4AEE0002, "00000103"}, // start to planet, from the tuning
        {true, 0x4AEE0001, 0, "4aee0001"},
        {true, 0x4AEE0001, 0x4AEE0002, "4aee0002"},
    };
    for (const auto& c : kCases)
    {
        // The scene outlives each case, so it starts afresh here; otherwise a flight would begin
        // where the case before had left the camera.
        GetSpaceshipScene() = cSpaceshipScene();
        mFakes.mSimulator.mActive = 0;
        mFakes.mLog.Clear();
        AppPropertyList().SetBool(kPlayInterlevelMovies, c.movies);
        EnterVoting();
        mFakes.mTransport.Deliver(kGmsChainVoteGMSMsgs, VoteStart(0, c.camera, c.cameraOverride));
        EXPECT_EQ(LastCamera(), c.played);
        mVoting.OnExit(kStateChainVoting, kStateLogin);
    }
}

// A vote start only begins the flight. The screen is made by the state's PostUpdate once the scene
// has arrived, which takes two frames here.
TEST_F(ChainStatesTest, ThePlanetScreenWaitsForTheCameraToArriveInThePlanetRoom)
{
    EnterVoting();
    mFakes.mTransport.Deliver(kGmsChainVoteGMSMsgs, VoteStart(0, 0, 0, 0x1234));
    VotingFrame(); // the camera starts
    EXPECT_EQ(mVoting.GetPlanetScreen(), nullptr);
    EXPECT_EQ(mFakes.mLog.Index("flash.load Planet_Room.swf PlanetScreen 61"), -1);
    VotingFrame(); // and arrives
    EXPECT_NE(mVoting.GetPlanetScreen(), nullptr);
    EXPECT_EQ(mVoting.GetPhase(), cChainVotingState::kPhaseScreen);
    EXPECT_GE(mFakes.mLog.Index("flash.load Planet_Room.swf PlanetScreen 61"), 0);
    // Planet 2, level 3 is the level after the player's progress 6: its arrival cue plays.
    EXPECT_GE(mFakes.mLog.Index("client.cue 00001234 0 0"), 0);
    // A further frame after arrival must not load the movie a second time.
    VotingFrame();
    EXPECT_EQ(mFakes.mLog.Count("flash.load Planet_Room.swf PlanetScreen 61"), 1u);
}

TEST_F(ChainStatesTest, TheArrivalCueIsOnlyForTheNextLevelOfThePlayer)
{
    // Planet 2, level 3 is level number (2 - 1) * 4 + 3 = 7. With progress at 7 the next level
    // would be the eighth, so the same event plays no cue, while the screen still opens.
    mFakes.mSimulator.mPlayers[0].mProgressValue = 7;
    EnterVoting();
    mFakes.mTransport.Deliver(kGmsChainVoteGMSMsgs, VoteStart(0, 0, 0, 0x1234));
    VotingFrame();
    VotingFrame();
    ASSERT_NE(mVoting.GetPlanetScreen(), nullptr);
    EXPECT_EQ(mFakes.mLog.Index("client.cue 00001234 0 0"), -1);
}

TEST_F(ChainStatesTest, ANewVoteTimeRewritesTheRecordAndResetsTheScreensTimer)
{
    EnterVoting();
    mFakes.mTransport.Deliver(kGmsChainVoteGMSMsgs, VoteStart(0));
    VotingFrame();
    VotingFrame();
    ASSERT_NE(mVoting.GetPlanetScreen(), nullptr);
    // Reports the movie as loaded, then drops the calls made so far, so that a timer reset found
    // later can only come from the new vote time.
    ASSERT_TRUE(mFakes.mUI.Flash().CallCallback("PlanetScreen.OnLoadComplete", {u"movie", u"root"}));
    mFakes.mUI.Flash().mInvokes.clear();
    // Sub-message 1 carries one float, lowest byte first: 00 00 48 41 is 0x41480000, which is
    // 12.5.
    EXPECT_TRUE(mFakes.mTransport.Deliver(kGmsChainVoteGMSMsgs, {1, 0x00, 0x00, 0x48, 0x41})); // 12.5
    EXPECT_EQ(mVoting.GetPayload().VoteSeconds(), 12.5f);
    // The screen may make other calls too, so all of them are searched. The seconds must arrive as
    // the text 12.5.
    bool reset = false;
    for (const auto& [name, arguments] : mFakes.mUI.Flash().mInvokes)
        reset = reset || (name == "PlanetScreen.ResetTimer" && arguments == std::vector<std::u16string>{u"12.5"});
    EXPECT_TRUE(reset);
    // Two of the float's four bytes are missing, so the earlier 12.5 has to stay.
    mFakes.mTransport.Deliver(kGmsChainVoteGMSMsgs, {1, 0x00, 0x00}); // short: ignored
    EXPECT_EQ(mVoting.GetPayload().VoteSeconds(), 12.5f);
}

TEST_F(ChainStatesTest, TheEndOfTheVoteAsksForTheCashOutAndMayKeepTheParty)
{
    PartyManager party;
    mFakes.mClient.mpParty = &party;
    auto* joined = new OV::MessageBasicRC(kMessagePlaygroupJoined);
    // The test's own reference keeps the message alive while the party handles it, and is given
    // back straight afterwards.
    joined->AddRef();
    joined->SetUInt64(0, 5);
    party.HandleMessage(kMessagePlaygroupJoined, joined);
    joined->Release();
    EnterVoting();
    // Sub-message 2 ends the vote, and its second byte says whether the party stays together: 0
    // leaves the attribute unset, 1 sets it.
    mFakes.mTransport.Deliver(kGmsChainVoteGMSMsgs, {2, 0});
    EXPECT_GE(mFakes.mLog.Index("machine.request 11"), 0);
    // Uses count because operator[] would itself insert the key that is meant to be missing.
    EXPECT_EQ(mFakes.mPlatform.mPlaygroupAttributes.count("StayInParty"), 0u);
    mFakes.mTransport.Deliver(kGmsChainVoteGMSMsgs, {2, 1});
    EXPECT_EQ(mFakes.mPlatform.mPlaygroupAttributes["StayInParty"], "true");
    // Each end message asks for the cash-out, so two of them make two requests.
    EXPECT_EQ(mFakes.mLog.Count("machine.request 11"), 2u);
}

// The cash-out and the pre-dungeon state both find the scene still shown; sign-in finds it hidden.
// The callback and the planet screen are given up whichever state comes next.
TEST_F(ChainStatesTest, LeavingTheVoteKeepsTheSceneForTheCashOutOnly)
{
    const struct
    {
        int32_t next;
        bool shown;
    } kCases[] = {{kStateChainCashOut, true}, {kStatePreDungeon, true}, {kStateLogin, false}};
    for (const auto& c : kCases)
    {
        // A case that keeps the scene would leave it shown for the next one, so each case starts
        // with a new scene.
        GetSpaceshipScene() = cSpaceshipScene();
        mFakes.mSimulator.mActive = 0;
        EnterVoting();
        mFakes.mTransport.Deliver(kGmsChainVoteGMSMsgs, VoteStart(0));
        VotingFrame();
        VotingFrame();
        // The screen has to exist before leaving, or there would be no movie whose unloading could
        // be checked.
        ASSERT_NE(mVoting.GetPlanetScreen(), nullptr);
        mFakes.mLog.Clear();
        mVoting.OnExit(kStateChainVoting, c.next);
        EXPECT_GE(mFakes.mLog.Index("transport.unregister 141"), 0);
        EXPECT_GE(mFakes.mLog.Index("flash.unload PlanetScreen"), 0);
        EXPECT_EQ(mVoting.GetPlanetScreen(), nullptr);
        EXPECT_EQ(GetSpaceshipScene().IsShown(), c.shown) << c.next;
    }
}

TEST_F(ChainStatesTest, CashOutEntryShowsThePlanetRoomAndAsksForEveryAccount)
{
    // Entry is tested from a faded-out picture, so that it has to ask for the fade back in.
    mFakes.mGraphics.mFadedOut = true;
    mFakes.mTransport.mLocalIndex = 2;
    cFakeClientSimulator::Player other;
    other.mIndex = 1;
    mFakes.mSimulator.mPlayers.push_back(other);
    // Maps accounts 70 and 71 to player indices 0 and 1. One account request is expected for each,
    // in this order.
    mFakes.mClient.mSimPlayers = {{70, 0}, {71, 1}};
    EnterCashOut();
    EXPECT_EQ(LastCamera(), "00000103"); // start to planet
    EXPECT_GE(mFakes.mLog.Index("graphics.fade 1 1.0"), 0);
    EXPECT_GE(mFakes.mLog.Index("transport.register 143"), 0);
    ASSERT_EQ(mFakes.mTransport.mSent.size(), 1u);
    // The cash-out announces the player under sub-message 4, where the vote uses 0.
    EXPECT_EQ(mFakes.mTransport.mSent[0].mBytes, (Bytes{4, 2}));
    EXPECT_EQ(mFakes.mWeb.mRequests,
              (std::vector<std::string>{"api.account.getAccount id=70", "api.account.getAccount id=71"}));
    EXPECT_GE(mFakes.mLog.Index("ui.cashOut.create"), 0);
    EXPECT_GE(mFakes.mLog.Index("client.mixOn " + cFakeGameClient::Hex(kCashOutMix)), 0);
    mCashOut.PostUpdate();
    EXPECT_GE(mFakes.mLog.Index("ui.cashOut.update"), 0);

    mFakes.mLog.Clear();
    mCashOut.OnExit(kStateChainCashOut, kStateSpaceship);
    EXPECT_GE(mFakes.mLog.Index("transport.unregister 143"), 0);
    EXPECT_GE(mFakes.mLog.Index("ui.cashOut.destroy"), 0);
    EXPECT_GE(mFakes.mLog.Index("client.mixOff " + cFakeGameClient::Hex(kCashOutMix) + " 0"), 0);
    EXPECT_TRUE(GetSpaceshipScene().IsShown());
    // Entered a second time to compare the two ways out: the spaceship state keeps the scene,
    // sign-in hides it.
    mCashOut.OnEnter(kStateChainVoting, kStateChainCashOut);
    mCashOut.OnExit(kStateChainCashOut, kStateLogin);
    EXPECT_FALSE(GetSpaceshipScene().IsShown());
}

TEST_F(ChainStatesTest, TheCashOutRecordGoesToTheScreenAndLeavesTheGameOnce)
{
    EnterCashOut();
    Bytes record(1 + 708);
    // Fills the 708 record bytes with a running pattern, so that a record passed on one byte off
    // would not compare equal.
    for (size_t i = 1; i < record.size(); ++i)
        record[i] = uint8_t(i * 13);
    record[0] = 0;
    // Lacks the last byte. It is taken from the transport but neither shown nor acted on, so the
    // game is not left yet.
    Bytes shortRecord(record.begin(), record.end() - 1);
    EXPECT_TRUE(mFakes.mTransport.Deliver(kGmsChainCashOutGMSMsgs, shortRecord));
    EXPECT_TRUE(mFakes.mUI.mCashOutRecords.empty());
    EXPECT_EQ(mFakes.mLog.Index("platform.leave 11"), -1);

    EXPECT_TRUE(mFakes.mTransport.Deliver(kGmsChainCashOutGMSMsgs, record));
    // The same record again: the screen gets it a second time, but the request to leave the game
    // must not be repeated.
    EXPECT_TRUE(mFakes.mTransport.Deliver(kGmsChainCashOutGMSMsgs, record));
    ASSERT_EQ(mFakes.mUI.mCashOutRecords.size(), 2u);
    EXPECT_EQ(mFakes.mUI.mCashOutRecords[0], Bytes(record.begin() + 1, record.end()));
    EXPECT_EQ(mFakes.mLog.Count("platform.leave 11"), 1u);
    EXPECT_EQ(mFakes.mClient.mPhase, kGamePhaseLeaving);
}

// Unlike the vote, the cash-out does not register its callback without a session, and it sends and
// requests nothing. Its screen is still made, and Update goes on handling the chat triggers.
TEST_F(ChainStatesTest, WithoutASessionTheCashOutStateOnlyShowsItsScreen)
{
    mFakes.mTransport.mConnected = false;
    EnterCashOut();
    EXPECT_EQ(mFakes.mLog.Index("transport.register 143"), -1);
    EXPECT_TRUE(mFakes.mTransport.mSent.empty());
    EXPECT_TRUE(mFakes.mWeb.mRequests.empty());
    EXPECT_GE(mFakes.mLog.Index("ui.cashOut.create"), 0);
    mFakes.mClient.mWatchModes.clear();
    mCashOut.Update();
    EXPECT_GE(mFakes.mLog.Index("client.chatTriggers"), 0);
}

} // namespace
