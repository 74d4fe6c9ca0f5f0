// The map room screen over the Flash UI, online platform and party fakes: its set-up and
// placement, the starts it turns into game-creation requests, the custom teams, the
// progression warning, the matchmaking messages, the intro and outro with the scene, the party
// indicators and the state change once the player is in a game.

#include "app/shell/states/MapRoomUI.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/FrontEndText.h"
#include "app/shell/states/NewPlayerFlow.h"
#include "app/shell/states/PartyManager.h"
#include "app/shell/states/SpaceshipScene.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "app/shell/states/tests/support/RequestRecordingMachine.h"
#include "app/shell/states/tests/support/ShipTestScope.h"
#include "app/shell/states/tests/support/SpaceshipTuningFolder.h"
#include "data/descriptors/tables/StartupNames.h"
#include "src/online/MatchmakingMessages.h"
#include "src/online/PartyMessages.h"
#include "gameplay/SimClock.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::u16string>;

// Also the 5d39bdbb in front of the fallback texts that the tests below expect.
constexpr uint32_t kMapTable = 0x5D39BDBB;

// Texts of the map room's table with their tokens; other texts are their table and id.
bool MapTexts(uint32_t table, uint32_t id, std::u16string& text)
{
    // A known id asked for with another table still fills the text but returns false, so a lookup
    // in the wrong table shows up as a failure.
    switch (id)
    {
    case 0x0B20E1CC:
        text = u"~gearScoreMin~ to ~gearScoreMax~";
        return table == kMapTable;
    case 0x0B5A9E48:
        text = u"score ~gearScore~";
        return table == kMapTable;
    case 0x0B67C722:
        text = u"[~difficultyMode~] [~difficultyLevel~]";
        return table == kMapTable;
    default:
        break;
    }
    // Eight hex digits, a colon and eight more make 17 characters, 18 bytes with the terminator.
    // Table 0x5D39BDBB with id 0x0B5043B1 reads "5d39bdbb:0b5043b1".
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%08x:%08x", table, id);
    text.assign(buffer, buffer + 17);
    return true;
}

// Fails every allocation.
class cFailingAllocator final : public Zo::ICoreAllocator
{
public:
    void* Alloc(size_t, const char*, int, size_t, size_t) override { return nullptr; }
    void* Alloc(size_t, const char*, int) override { return nullptr; }
    void Free(void*, size_t) override {}
};

// Drives the screen from both sides: callbacks stand for the movie, messages for the online code.
// Effects are read back as text, from the movie's recorded invokes or from the log the fakes
// share, where the positions of two entries also show their order.
class MapRoomUITest : public ::testing::Test
{
protected:
    // The offset, rotation and scale feed the placement test; the two gear score ranges have
    // fractions so that rounding shows in the texts sent on load.
    MapRoomUITest()
        : mTuning("<map_room_ui_offset>1 1 1</map_room_ui_offset><map_room_ui_rotation>0 90 0</map_room_ui_rotation>"
                  "<map_room_ui_scale>2</map_room_ui_scale>",
                  {{"DifficultyTuning.DifficultyTuning.xml",
                    "<DifficultyTuning><GearScoreRange>100 149.6</GearScoreRange>"
                    "<GearScoreRange>150.4 200</GearScoreRange></DifficultyTuning>"}})
    {
    }
    void SetUp() override
    {
        mFakes.mClient.SetSquads({{1, 2, 3}});
        mFakes.mClient.mpMachine = &mMachine;
        mFakes.mUI.mpNewPlayerFlow = mFlow.get();
        // At 9000 a start follows the movie's arguments. Tests of the tutorial start lower it,
        // since 500 and 2000 give the fixed tutorial request instead.
        mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress = 9000;
        SetFrontEndTextSource(&MapTexts);
        Gameplay::ResetWallTime();
    }
    void TearDown() override
    {
        // Runs while the fakes and the server are still alive, as members are destroyed after
        // TearDown. The pointer may be null when a test made no screen. The text source, the
        // property and the wall time are global and would otherwise leak into the next test.
        DestroyMapRoomScreen(mScreen);
        SetFrontEndTextSource(nullptr);
        AppPropertyList().RemoveProperty(cMapRoomUI::kPropertyUnlockAll);
        Gameplay::ResetWallTime();
    }

    // A failed ASSERT leaves just this helper, not the calling test, so a test goes on after a
    // failed creation.
    void CreateLoaded()
    {
        mScreen = CreateMapRoomScreen();
        ASSERT_NE(mScreen, nullptr);
        ASSERT_TRUE(Flash().CallCallback("MapRoomUI.OnLoadComplete", {u"clip", u"screen"}));
    }
    // The invokes on the movie since the last call, as "name arg arg".
    std::vector<std::string> TakeInvokes()
    {
        std::vector<std::string> out;
        for (const auto& [name, arguments] : Flash().mInvokes)
        {
            // Drops the movie's name up to the first dot. Without a dot, find gives npos and npos
            // + 1 wraps to 0, which keeps the whole name.
            std::string line = name.substr(name.find('.') + 1);
            // Narrows each UTF-16 unit to one char, which is right for the ASCII texts used here.
            for (const std::u16string& argument : arguments)
                line += " " + std::string(argument.begin(), argument.end());
            out.push_back(line);
        }
        Flash().mInvokes.clear();
        return out;
    }
    void AddMembers(std::initializer_list<uint64_t> ids)
    {
        // Until this call the client has no party manager, which is itself a case some tests check
        // first.
        mFakes.mClient.mpParty = &mParty;
        for (uint64_t id : ids)
            mParty.AddMember(id, "member" + std::to_string(id));
    }
    // A message with the words in its first slots, sent to the handler or the server.
    void Send(uint32_t id, std::vector<uint64_t> words, Zo::Messaging::IHandler* handler = nullptr)
    {
        auto* message = new OV::MessageBasicRC(id);
        // This reference keeps the message alive through the delivery and is given back once the
        // handler or server returns.
        message->AddRef();
        for (uint32_t i = 0; i < words.size(); ++i)
            message->SetUInt64(i, words[i]);
        if (handler)
            handler->HandleMessage(id, message);
        else
            mServer.Send(id, message);
        message->Release();
    }
    // Goes straight to the party manager rather than through the server, so call AddMembers first
    // if the screen is to see that party.
    void JoinPlaygroup(uint64_t playgroup) { Send(kMessagePlaygroupJoined, {playgroup}, &mParty); }
    void Start(const Texts& arguments) { Flash().CallCallback("MapRoomUI.StartGame", arguments); }
    // The last creation request, or "" when none was made.
    std::string LastCreate()
    {
        // LastAfter gives the text behind the prefix. The prefix is put back so that expectations
        // read like log lines, while an empty result stays empty and means no request.
        const std::string request = mFakes.mLog.LastAfter("platform.create ");
        return request.empty() ? request : "platform.create " + request;
    }
    void Frame()
    {
        // The scene moves first, so the screen reacts to the room and camera state of the same
        // frame.
        GetSpaceshipScene().Update();
        UpdateMapRoomScreen(mScreen);
    }
    cFakeFlashUI& Flash() { return mFakes.mUI.Flash(); }

    // The order of these members matters: mShip and mMachine are built from parts of mFakes, and
    // mServer refers into mShip, so each must come after what it uses.
    cSpaceshipTuningFolder mTuning;
    cFakeNeighbours mFakes;
    cShipTestScope mShip{mFakes.mSimulator};
    Zo::Messaging::MessageServer& mServer = mShip.mServer;
    cRequestRecordingMachine mMachine{mFakes.mLog};
    PartyManager mParty;
    std::unique_ptr<cNewPlayerFlow> mFlow = CreateNewPlayerFlow();
    cMapRoomUI* mScreen = nullptr;
};

TEST_F(MapRoomUITest, CreateHangsTheScreenAtTheSpawnPointAndPlacesItFromTheTuning)
{
    // Spawn point 4 5 6 plus the tuned offset 1 1 1 gives the expected 5 6 7.
    mFakes.mSimulator.mObjectPositions[OV::gMapRoomSpawnPointRef.Id()] = {4, 5, 6};
    CreateLoaded();
    EXPECT_GE(mFakes.mLog.Index("flash.load FE_MM2b.swf MapRoomUI 153"), 0);
    // Loading alone places nothing; the first frame does.
    EXPECT_EQ(mFakes.mLog.Index("flash.place MapRoomUI 5 6 7 / 0 90 0 / 2"), -1);
    Frame();
    EXPECT_GE(mFakes.mLog.Index("flash.place MapRoomUI 5 6 7 / 0 90 0 / 2"), 0);
}

TEST_F(MapRoomUITest, AFailedAllocationGivesNullAndSetsNothingUp)
{
    // With no memory for the screen, creation stops before the movie is loaded or its callbacks
    // are registered, so the StartGame call below finds nobody. Updating and destroying a null
    // screen must then do nothing.
    cFailingAllocator failing;
    EXPECT_EQ(CreateMapRoomScreen(&failing), nullptr);
    EXPECT_EQ(mFakes.mLog.Index("flash.load FE_MM2b.swf MapRoomUI 153"), -1);
    EXPECT_FALSE(Flash().CallCallback("MapRoomUI.StartGame", {u"2", u"1", u"true"}));
    mServer.Send(kMessageMatchmakingSucceeded, nullptr); // nobody registered
    UpdateMapRoomScreen(nullptr);
    DestroyMapRoomScreen(nullptr);
}

TEST_F(MapRoomUITest, LoadCompleteSendsTheRecommendedGearScoresAndWhetherTheMembersAreThere)
{
    CreateLoaded();
    // Range ends are rounded to whole scores: 149.6 goes up to 150 and 150.4 down to 150, where
    // truncating would give 149 for the first. With no party the members count as ready.
    const std::vector<std::string> expected = {"SetRecommendedGearScoreText 100 to 150 150 to 200",
                                               "SetPartyMembersReadyToStartGame true"};
    EXPECT_EQ(TakeInvokes(), expected);
}

TEST_F(MapRoomUITest, StartTurnsTheMoviesChoiceIntoAGameCreation)
{
    // Request: type, difficulty, matchmake; then the call's type, matchmake and flag; teams.
    const struct
    {
        // New-player progress at the time of the start. For 2000 and 500 the request is the same
        // tutorial game, whether the movie sent arguments or none.
        int32_t step;
        Texts arguments;
        std::string create;
        // Expected client phase: 1 when the request matchmakes, 2 when it does not, 0 when no
        // request was made.
        int32_t phase;
    } kCases[] = {
        {2000, {u"3", u"0", u"2"}, "platform.create 1 1 0 1 0 0 0 0 0 0", 2},
        {500, {}, "platform.create 1 1 0 1 0 0 0 0 0 0", 2},
        {9000, {u"2", u"3", u"true"}, "platform.create 2 3 1 2 1 0 0 0 0 0", 1},
        {9000, {u"2", u"2.4", u"false"}, "platform.create 2 2 0 2 0 0 0 0 0 0", 2},
        {9000, {u"3", u"7", u"0"}, "platform.create 3 1 1 3 1 1 0 0 0 0", 1},
        {9000, {u"3", u"7", u"1"}, "platform.create 3 1 1 3 1 0 0 0 0 0", 1},
        {9000, {u"3", u"7", u"2"}, "platform.create 3 1 0 3 0 0 0 0 0 0", 2},
        {9000, {u"NaN", u"2", u"true"}, "", 0},
        {9000, {u"2", u"Infinity", u"true"}, "", 0},
        {9000, {u"3", u"7", u"1e300"}, "", 0},
        {9000, {u"4", u"1", u"true"}, "", 0},
    };
    CreateLoaded();
    for (const auto& c : kCases)
    {
        mFakes.mLog.Clear();
        // The case before may have left phase 1 or 2, in which a start is ignored.
        mFakes.mClient.mPhase = kGamePhaseNone;
        mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress = c.step;
        Start(c.arguments);
        EXPECT_EQ(LastCreate(), c.create) << c.step << " " << std::string(c.arguments.empty() ? "" : "args");
        EXPECT_EQ(mFakes.mClient.mPhase, c.phase);
    }
}

TEST_F(MapRoomUITest, AStartWhileMatchmakingOrJoiningIsIgnoredAndARefusedOneTellsTheMovie)
{
    CreateLoaded();
    // Discards what loading sent, so the later checks see just the answers to the starts.
    TakeInvokes();
    for (int32_t phase : {kGamePhaseMatchmaking, kGamePhaseJoining})
    {
        mFakes.mClient.mPhase = phase;
        Start({u"2", u"1", u"true"});
        EXPECT_EQ(LastCreate(), "");
    }
    mFakes.mClient.mPhase = kGamePhaseNone;
    // The platform now refuses the creation. The phase must end at none again, or the player could
    // not start a second time.
    mFakes.mPlatform.mCreateGameResult = false;
    Start({u"2", u"1", u"true"});
    EXPECT_EQ(mFakes.mClient.mPhase, kGamePhaseNone);
    EXPECT_EQ(TakeInvokes(), std::vector<std::string>{"OnMatchmakingFailed"});
    // A refused tutorial start tells nothing.
    mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress = 1000;
    Start({u"2", u"1", u"true"});
    EXPECT_TRUE(TakeInvokes().empty());
}

TEST_F(MapRoomUITest, CustomTeamsFillTheFirstEmptySlotsAndDropMembersOfAFullTeam)
{
    CreateLoaded();
    AddMembers({11, 12, 13});
    // Index 3 is the fourth argument, "teams". Its entries stand for the local player, then
    // members 11, 12 and 13, all asking for team 1. The team has two slots: the local player, id
    // 1, and 11 fill them, 12 and 13 are dropped, and team 2 stays 0 0.
    Flash().mArrayArguments[3] = {u"1", u"1", u"1", u"1"};
    Start({u"3", u"7", u"0", u"teams"});
    EXPECT_EQ(LastCreate(), "platform.create 3 1 1 3 1 1 1 11 0 0");

    // The local player and 12 ask for team 2 and land in its two slots as 1 12. Member 11 has NaN
    // for a team and gets no slot, so team 1 stays 0 0.
    Flash().mArrayArguments[3] = {u"2", u"NaN", u"2"};
    mFakes.mClient.mPhase = kGamePhaseNone;
    Start({u"3", u"7", u"2", u"teams"});
    EXPECT_EQ(LastCreate(), "platform.create 3 1 0 3 0 0 0 0 1 12");
}

TEST_F(MapRoomUITest, SetCustomTeamsPublishesEveryonesTeam)
{
    CreateLoaded();
    // Here the array is the first argument. It has two entries for three people, so member 12, who
    // has none, is published with team 0. The local player goes out as id 0.
    Flash().mArrayArguments[0] = {u"2", u"1"};
    Flash().CallCallback("MapRoomUI.SetCustomTeams", {u"teams"});
    EXPECT_EQ(mFakes.mLog.Index("platform.team 2 0"), -1); // no party manager
    AddMembers({11, 12});
    Flash().CallCallback("MapRoomUI.SetCustomTeams", {u"teams"});
    const int local = mFakes.mLog.Index("platform.team 2 0");
    EXPECT_GE(local, 0);
    // Consecutive log positions prove the order, local player first and then the members as they
    // were added, with nothing logged between.
    EXPECT_EQ(mFakes.mLog.Index("platform.team 1 11"), local + 1);
    EXPECT_EQ(mFakes.mLog.Index("platform.team 0 12"), local + 2);
}

TEST_F(MapRoomUITest, TheProgressionWarningNamesTheModeAndTheChapterLevel)
{
    const struct
    {
        Texts arguments;
        std::u16string text;
    } kCases[] = {
        {{u"2", u"8"}, u"[5d39bdbb:0b5043b1] [2-4]"},
        {{u"1", u"1"}, u"[5d39bdbb:0b5043b0] [1-1]"},
        {{u"3", u"5"}, u"[5d39bdbb:0b5043b2] [2-1]"},
        {{u"0", u"4"}, u"[] [1-4]"},
        {{u"NaN", u"4"}, u""},
    };
    CreateLoaded();
    for (const auto& c : kCases)
    {
        // Cleared so that the size check proves one answer per call, even when that answer is
        // empty.
        Flash().mTextResults.clear();
        ASSERT_TRUE(Flash().CallCallback("MapRoomUI.GetProgressionWarning", c.arguments));
        ASSERT_EQ(Flash().mTextResults.size(), 1u);
        EXPECT_EQ(Flash().mTextResults[0], c.text);
    }
}

TEST_F(MapRoomUITest, MatchmakingMessagesReachTheMovieOnceItHasLoaded)
{
    mScreen = CreateMapRoomScreen();
    // The screen already exists, but the movie has not reported its load, so the message must not
    // be passed on to it.
    mServer.Send(kMessageMatchmakingSucceeded, nullptr);
    EXPECT_TRUE(Flash().mInvokes.empty());
    ASSERT_TRUE(Flash().CallCallback("MapRoomUI.OnLoadComplete", {u"clip", u"screen"}));
    TakeInvokes();

    // The low byte of the first word says failed. 1 sets it; 0x100, sent further down, leaves it
    // clear although the word is not zero.
    Send(kMessageMatchmakingStatusUpdate, {1});
    mServer.Send(kMessagePlaygroupConnectingToGame, nullptr);
    mServer.Send(kMessagePlaygroupMatchmaking, nullptr);
    mServer.Send(kMessageMatchmakingSucceeded, nullptr);
    const std::vector<std::string> expected = {"OnMatchmakingFailed", "OnPlaygroupConnectingToGame",
                                               "OnPlaygroupMatchmaking", "OnMatchmakingSucceeded"};
    EXPECT_EQ(TakeInvokes(), expected);
    ASSERT_EQ(mFakes.mUI.mDialogs.size(), 1u);
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mTitle, u"22307350:0aea8b90");
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mText, u"22307350:0aea8b90");

    // A member who does not lead gets no dialog; a status without failure changes nothing.
    mFakes.mUI.mDialogOpen = false;
    AddMembers({11});
    mFakes.mPlatform.mLeader = false;
    JoinPlaygroup(5);
    Send(kMessageMatchmakingStatusUpdate, {1});
    Send(kMessageMatchmakingStatusUpdate, {0x100}); // the failed byte is clear
    // Two status messages were sent but just one failure reaches the movie, and the dialog count
    // stays at 1.
    EXPECT_EQ(TakeInvokes(), std::vector<std::string>{"OnMatchmakingFailed"});
    EXPECT_EQ(mFakes.mUI.mDialogs.size(), 1u);
}

TEST_F(MapRoomUITest, NotReadyExplainsWhoIsMissingAndNudgesTheMembers)
{
    CreateLoaded();
    AddMembers({11, 12});
    // Member 11 is given a presence and 12 is not, so the first attempt reports missing members.
    // Both still get code 3.
    mFakes.mPlatform.mPresence[11] = nOrvelNet::kPresenceOnlineClientMode2;
    Flash().CallCallback("MapRoomUI.HandleAttemptToStartWhenNotReady", {});
    ASSERT_EQ(mFakes.mUI.mDialogs.size(), 1u);
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mTitle, u"5d39bdbb:0b4eca0c");
    EXPECT_EQ(mFakes.mUI.mDialogs[0].mText, u"5d39bdbb:0b4eca0d");
    EXPECT_GE(mFakes.mLog.Index("platform.code 11 3"), 0);
    EXPECT_GE(mFakes.mLog.Index("platform.code 12 3"), 0);

    mFakes.mUI.mDialogOpen = false;
    // Now both members are present and the explanation moves on to the next reason, with its own
    // title and text.
    mFakes.mPlatform.mPresence[12] = nOrvelNet::kPresenceOnlineClientMode2;
    Flash().CallCallback("MapRoomUI.HandleAttemptToStartWhenNotReady", {});
    ASSERT_EQ(mFakes.mUI.mDialogs.size(), 2u); // the members' accounts have not arrived
    EXPECT_EQ(mFakes.mUI.mDialogs[1].mTitle, u"5d39bdbb:0b5697f6");
    EXPECT_EQ(mFakes.mUI.mDialogs[1].mText, u"5d39bdbb:0b5697f7");
}

TEST_F(MapRoomUITest, CancelStopsTheCreationAndTellsTheProgram)
{
    struct cListener final : Zo::Messaging::IHandler
    {
        bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC*) override
        {
            ++mCount;
            return false;
        }
        int mCount = 0;
    } listener;
    mServer.AddHandler(&listener, kMessageMatchmakingCancelled);
    CreateLoaded();
    Flash().CallCallback("MapRoomUI.CancelMatchmaking", {});
    EXPECT_GE(mFakes.mLog.Index("platform.cancelCreate"), 0);
    EXPECT_EQ(listener.mCount, 1);
    // The listener lives on this test's stack, so the server must forget it before the function
    // returns.
    mServer.RemoveHandler(&listener, kMessageMatchmakingCancelled, Zo::Messaging::kPriorityAny);
}

TEST_F(MapRoomUITest, IntroOnArrivalInTheMapRoomAndOutroOnLeavingIt)
{
    mFakes.mClient.mCatalogs.mPveSquads.resize(2);
    mFakes.mClient.mCatalogs.mPveSquads[0].mDeckId = 3; // score 300 from the fake
    mFakes.mClient.mCatalogs.mPveSquads[0].mName.SetText(u"Alpha", true);
    // The locked squad must be left out: the gear score text below names Alpha alone.
    mFakes.mClient.mCatalogs.mPveSquads[1].mLocked = 1;
    CreateLoaded();
    ASSERT_TRUE(GetSpaceshipScene().Show(false, cSpaceshipScene::kRoomMap, 0));
    TakeInvokes();
    // The scene needs some frames to arrive in the room. The loop stops at the frame that shows
    // the intro, so the invokes taken next are that frame's and earlier ones, and the extra frame
    // after them proves the intro is sent once.
    for (int frame = 0; frame < 4 && !mScreen->IsIntroShown(); ++frame)
        Frame();
    const std::vector<std::string> intro = {"SetSquadGearScores Alpha score 300", "IntroUI false"};
    EXPECT_EQ(TakeInvokes(), intro);
    Frame();
    EXPECT_TRUE(TakeInvokes().empty());

    ASSERT_TRUE(GetSpaceshipScene().GoToRoom(cSpaceshipScene::kRoomEditor, 0));
    // Gathers the invokes of all four frames, so the outro may fall in whichever frame the scene
    // leaves the room but must appear exactly once.
    std::vector<std::string> all;
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame();
        for (const std::string& line : TakeInvokes())
            all.push_back(line);
    }
    EXPECT_EQ(all, std::vector<std::string>{"OutroUI"});
    EXPECT_FALSE(mScreen->IsIntroShown());
}

TEST_F(MapRoomUITest, TheFirstCameraMoveOfANewPlayerEndsWithTheMapRoomTip)
{
    mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress = 1000;
    CreateLoaded();
    Frame();
    EXPECT_FALSE(mFlow->mRunning); // no move seen yet
    // Showing the map room starts the camera move. When it ends within the four frames, the flow
    // runs tip 8 and the progress steps from 1000 to 2000.
    ASSERT_TRUE(GetSpaceshipScene().Show(false, cSpaceshipScene::kRoomMap, 0));
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_TRUE(mFlow->mRunning);
    EXPECT_EQ(mFlow->mTipIndex, 8);
    EXPECT_EQ(mFakes.mClient.mCatalogs.mAccount.mNewPlayerProgress, 2000);
}

TEST_F(MapRoomUITest, IndicatorsGoOutOnlyWhenTheyChange)
{
    CreateLoaded();
    TakeInvokes();
    Frame();
    EXPECT_TRUE(TakeInvokes().empty()); // every value as first assumed

    // The chain progression is set to 80 together with a party, but the member's 0 holds the
    // party's value down, so no progression goes out yet.
    mFakes.mClient.mCatalogs.mAccount.mChainProgression = 80;
    AddMembers({11});
    mFakes.mPlatform.mLeader = false;
    JoinPlaygroup(5);
    Frame();
    const std::vector<std::string> changed = {"SetIsPartyLeader false", "SetNumPartyMembers 2",
                                              "SetPartyMembersReadyToStartGame false",
                                              "SetYouAndPartyMembersCanStartPvP false"};
    EXPECT_EQ(TakeInvokes(), changed); // the member's progression 0 keeps the party at 1
    Frame();
    EXPECT_TRUE(TakeInvokes().empty());

    mFakes.mClient.mpParty = nullptr;
    Frame();
    // Without the party the player's own progression counts again, and 80 goes out as 72, its
    // upper limit. The other indicators return to their values for a lone player.
    const std::vector<std::string> alone = {"SetIsPartyLeader true", "SetNumPartyMembers 1",
                                            "SetPartyProgression 72", "SetPartyMembersReadyToStartGame true",
                                            "SetYouAndPartyMembersCanStartPvP true"};
    EXPECT_EQ(TakeInvokes(), alone);

    mFakes.mClient.mCatalogs.mAccount.mChainProgression = 3;
    // With everything unlocked, the drop of the progression to 3 sends no new value; the PvP
    // unlock is the one change.
    AppPropertyList().SetBool(cMapRoomUI::kPropertyUnlockAll, true);
    Frame();
    EXPECT_EQ(TakeInvokes(), std::vector<std::string>{"SetPvPUnlocked true"});
}

TEST_F(MapRoomUITest, AJoinedChainGameLogsItsTypeAndLeadsToVotingAfterTheOutro)
{
    Zo::Time::cManualClock clock;
    // Makes the manual clock the time source for this scope, so the outro's length is measured in
    // steps the test controls and not in real time.
    Zo::Time::cScopedClock useClock(clock);
    CreateLoaded();
    TakeInvokes();
    mFakes.mClient.mPhase = kGamePhaseInGame;
    mFakes.mClient.mGameType = 2;
    // Takes a reading before the first tick, so that tick counts as exactly one step.
    Gameplay::AdvanceWallTime();
    auto tick = [&] {
        // 200 million nanoseconds, 0.2 s. The clock has to move before the wall time is read, and
        // that before the frame, or the frame would see no time pass.
        clock.Advance(200 * 1000 * 1000ull);
        Gameplay::AdvanceWallTime();
        Frame();
    };
    tick(); // 0.5 s outro starts: 0.3 left
    EXPECT_EQ(mFakes.mWeb.mEvents, std::vector<std::string>{"TARN_GAME_TYPE type=Chain_Premade"});
    // The target state is known from the first frame in the game, yet the machine is asked for it
    // after the outro has run out.
    EXPECT_EQ(mScreen->GetTargetState(), 10);
    EXPECT_EQ(TakeInvokes(), std::vector<std::string>{"OutroUI"});
    tick(); // 0.1 left
    EXPECT_EQ(mFakes.mLog.Index("machine.request 10"), -1);
    // The remaining 0.1 s is less than a step, so this tick ends the outro and sends the request.
    // The game type was logged once over the three frames.
    tick();
    EXPECT_GE(mFakes.mLog.Index("machine.request 10"), 0);
    EXPECT_EQ(mFakes.mWeb.mEvents.size(), 1u);
}

TEST_F(MapRoomUITest, TheStateChangeWaitsForTheGameServerSession)
{
    CreateLoaded();
    mFakes.mTransport.mConnected = false;
    mFakes.mClient.mPhase = kGamePhaseInGame;
    // A game type without a name of its own is still logged, as UnknownGameMode, but gives no
    // target state, so it stays -1.
    mFakes.mClient.mGameType = 9;
    Frame();
    EXPECT_EQ(mFakes.mWeb.mEvents, std::vector<std::string>{"TARN_GAME_TYPE type=UnknownGameMode"});
    EXPECT_EQ(mScreen->GetTargetState(), -1);
    // Type 5 does have a target, 16. It is picked without a connection, but the request to the
    // machine is held back while mConnected is false.
    mFakes.mClient.mGameType = 5;
    Frame();
    EXPECT_EQ(mScreen->GetTargetState(), 16);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(mFakes.mLog.Index("machine.request 16"), -1);
}

} // namespace
