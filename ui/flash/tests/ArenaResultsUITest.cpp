/*
 * Checks the arena results screen by playing the movie's part: a test hands a binary record to the
 * screen, shows it, then calls the movie's own callback to ask for the results. What the screen
 * does in answer is read back as movie members, logged invokes, web events and requests to the
 * state machine. The tests share one record layout and patch fields of it by byte offset before
 * handing it over. The record has to be set before the request, because the request is what turns
 * it into movie values.
 */
#include "ui/flash/arena/ArenaResultsUI.h"
#include "ui/flash/arena/FlashPvpScreens.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include "app/shell/states/tests/support/RequestRecordingMachine.h"


namespace {

using FlashKit::cLoggedValue;

// Owns the record bytes, the request recorder and the one screen under test. The recorder takes
// the log of mNeighbours, a base class member, which is constructed before any member here.
class ArenaResultsUITest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        mRecord = RecordFixture("arena_results.bin");
        // Tests patch fixed byte offsets, so a record of another size has to stop here.
        ASSERT_EQ(mRecord.size(), kArenaResultsRecordBytes);
        mNeighbours.mClient.mpMachine = &mMachine;
        AddPlayer(3, 503, 2, "ann");
        // Creatures 1001 (0x3e9) and 1003 (0x3eb) get a thumbnail key. The path sent to the movie
        // keeps the key's instance and group 0xCD but carries type 0x2f7d0004 instead of 0x1234.
        mNeighbours.mClient.mSharedKeys[1001] = Zo::ResourceKey{0x3e9, 0x1234, 0xCD};
        mNeighbours.mClient.mSharedKeys[1003] = Zo::ResourceKey{0x3eb, 0x1234, 0xCD};
        mScreen = cArenaResultsUI::Create();
        ASSERT_NE(mScreen, nullptr);
    }
    void TearDown() override
    {
        // The screen goes first, while the manager it is registered with is still up; the empty
        // list then shows that Destroy took it out.
        cArenaResultsUI::Destroy(mScreen);
        EXPECT_TRUE(mManager.mScreens.empty());
        cScreenFixture::TearDown();
    }
    // Shows the screen with the record and lets the movie ask for the results.
    void ShowAndRequest()
    {
        cArenaResultsUI::SetData(mScreen, mRecord.data(), mRecord.size());
        mScreen->SetVisible(true);
        // Clearing after the show leaves just the answer to the request in the log, without the
        // load and visibility entries.
        mKit.ClearLog();
        mKit.CallFromMovie("RequestArenaResults", {});
    }
    std::string Member(const char* child, const char* member) const
    {
        return mKit.ReadMember(std::string("HarloArenaResults/") + child, member).Text();
    }

    std::vector<uint8_t> mRecord;
    cRequestRecordingMachine mMachine{mNeighbours.mLog};
    cArenaResultsUI* mScreen = nullptr;
};

TEST_F(ArenaResultsUITest, TheDecidingTeamAndTheLocalTeamChooseTheHeaderAndTheScoreOrder)
{
    SetLocalTeam(2);
    ShowAndRequest();
    EXPECT_EQ(Member("victoryLossHdr", "text"), "u\"39774ee1:08fd2173\"");
    EXPECT_EQ(Member("txtRoundNum", "text"), "\"3\"");
    EXPECT_EQ(Member("txtWinRecord", "text"), "\"1 - 2\"");
    EXPECT_EQ(Member("btnFilterTab2", "disabled"), "false");
    EXPECT_EQ(Member("btnFilterTab3", "disabled"), "false");
    EXPECT_EQ(mNeighbours.mWeb.mEvents, std::vector<std::string>{"TARN_PVP_WINNER"});

    // Team 1 lost the match, and sees its own wins first.
    SetLocalTeam(1);
    // No second SetData is needed: the kept record is read again for the new local team, and the
    // score turns from "1 - 2" to "2 - 1".
    mKit.CallFromMovie("RequestArenaResults", {});
    EXPECT_EQ(Member("victoryLossHdr", "text"), "u\"39774ee1:08fd2174\"");
    EXPECT_EQ(Member("txtWinRecord", "text"), "\"2 - 1\"");
    EXPECT_EQ(mNeighbours.mWeb.mEvents.back(), "TARN_PVP_LOSER");
}

TEST_F(ArenaResultsUITest, TheRoundsPlayedSetTheFilterTabs)
{
    SetLocalTeam(1);
    // The two round counts are added: 1 + 1 = 2 enables tab 2 and disables tab 3, 2 + 1 = 3
    // enables both. Sums of 0 and 4 write neither tab.
    const struct
    {
        uint32_t mTeam1;
        uint32_t mTeam2;
        const char* mTab2;
        const char* mTab3;
    } kCases[] = {
        {1, 0, "true", "true"}, {1, 1, "false", "true"}, {2, 1, "false", "false"}, {0, 0, "undefined", "undefined"},
        {3, 1, "undefined", "undefined"},
    };
    for (const auto& c : kCases)
    {
        // Hiding unloads the movie, so a value from the previous case can't stand in for an
        // expected "undefined".
        mScreen->SetVisible(false);
        PutU32(mRecord, 8, c.mTeam1);
        PutU32(mRecord, 12, c.mTeam2);
        ShowAndRequest();
        EXPECT_EQ(Member("btnFilterTab2", "disabled"), c.mTab2) << c.mTeam1 << c.mTeam2;
        EXPECT_EQ(Member("btnFilterTab3", "disabled"), c.mTab3) << c.mTeam1 << c.mTeam2;
    }
}

TEST_F(ArenaResultsUITest, PlayersAndRoundsFillTheTablesAndUnknownCreaturesLeaveElementsUnset)
{
    SetLocalTeam(2);
    ShowAndRequest();
    // A round row is two numbers, then three groups of an image and two figures. In round 1 the
    // middle group has no image and all three of its elements stay undefined, so the third group
    // keeps its position.
    const std::vector<std::string> expected = {
        "HarloArenaResults#movie.BeginResetData()",
        "HarloArenaResults#movie.FillPlayerResults(2, \"ann\", \"0x011c0c59!0x1b712ab3.png\", [5, 6, 100.5, 20.25, 7.5, 1])",
        "HarloArenaResults#movie.FillRoundResults(1, 2, \"ann\", \"0x011c0c59!0x1b712ab3.png\", [1, 2, "
        "\"0x000000cd!0x000003e9.0x2f7d0004\", 1.5, 4.5, undefined, undefined, undefined, "
        "\"0x000000cd!0x000003eb.0x2f7d0004\", 3.5, 6.5])",
        "HarloArenaResults#movie.FillRoundResults(2, 2, \"ann\", \"0x011c0c59!0x1b712ab3.png\", [3, 4, undefined, "
        "undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined])",
        "HarloArenaResults#movie.FillRoundResults(3, 2, \"ann\", \"0x011c0c59!0x1b712ab3.png\", [5, 6, undefined, "
        "undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined])",
        "HarloArenaResults#movie.EndResetData()",
    };
    std::vector<std::string> invokes;
    for (const auto& entry : mKit.Log())
        if (entry.mKind == FlashKit::cLogEntry::kInvoke)
            invokes.push_back(entry.Text());
    EXPECT_EQ(invokes, expected);
}

TEST_F(ArenaResultsUITest, WithoutALocalPlayerOnlyTheTablesAreFilled)
{
    ShowAndRequest();
    EXPECT_EQ(Member("victoryLossHdr", "text"), "undefined");
    EXPECT_TRUE(mNeighbours.mWeb.mEvents.empty());
    EXPECT_EQ(Invokes("FillPlayerResults").size(), 1u);
    EXPECT_EQ(Invokes("FillRoundResults").size(), 3u);
}

TEST_F(ArenaResultsUITest, ContinueHidesAndLeavesForTheSpaceshipOnlyWhenTheMatchIsDecided)
{
    // Offset 4 names the deciding team, and 0 means the match goes on: the click then hides and
    // unloads the screen but requests no state.
    PutU32(mRecord, 4, 0);
    ShowAndRequest();
    mKit.CallFromMovie("OnContinueClicked", {});
    EXPECT_FALSE(mScreen->IsVisible());
    EXPECT_FALSE(mKit.IsMovieLoaded("HarloArenaResults"));
    EXPECT_EQ(mNeighbours.mLog.Count("machine.request 2"), 0u);

    PutU32(mRecord, 4, 2);
    ShowAndRequest();
    mKit.CallFromMovie("OnContinueClicked", {});
    EXPECT_EQ(mNeighbours.mLog.Count("machine.request 2"), 1u);
}

TEST_F(ArenaResultsUITest, ShownAgainTheScreenLoadsAgainAndItsValuesAreNullBetween)
{
    EXPECT_EQ(mManager.mScreens, std::vector<IFlashScreen*>{mScreen});
    EXPECT_STREQ(mScreen->GetMovieName(), "HarloArenaResults");
    mScreen->SetVisible(true);
    EXPECT_TRUE(mScreen->IsVisible());
    EXPECT_EQ(mKit.References("HarloArenaResults"), 1);
    mScreen->SetVisible(false);
    mScreen->SetVisible(false);
    EXPECT_FALSE(mScreen->IsVisible());
    EXPECT_EQ(mUI.CallbackCount(), 0u);
    EXPECT_EQ(mKit.TotalReferences(), 1); // the container only
    mScreen->SetVisible(true);
    mScreen->SetVisible(true);
    EXPECT_TRUE(mScreen->IsVisible());
    EXPECT_EQ(mKit.LogTextsOf("LoadMovie").size(), 2u);
    EXPECT_TRUE(mUI.IsRegistered("RequestArenaResults"));
}

TEST_F(ArenaResultsUITest, AShortRecordIsRefusedAndTheDataKept)
{
    SetLocalTeam(2);
    cArenaResultsUI::SetData(mScreen, mRecord.data(), mRecord.size());
    // One byte short and all zeros: had it replaced the kept record, the score below could not
    // read "1 - 2".
    std::vector<uint8_t> zeros(kArenaResultsRecordBytes - 1, 0);
    cArenaResultsUI::SetData(mScreen, zeros.data(), zeros.size());
    cArenaResultsUI::SetData(nullptr, mRecord.data(), mRecord.size());
    mScreen->SetVisible(true);
    mKit.CallFromMovie("RequestArenaResults", {});
    EXPECT_EQ(Member("txtWinRecord", "text"), "\"1 - 2\"");
}

TEST_F(ArenaResultsUITest, ThePvpScreensServeTheFrontEnd)
{
    SetLocalTeam(2);
    // mScreen stays hidden in this test, so the answers come from the results screen created
    // through this object. It is destroyed at the end of the body, before TearDown expects an
    // empty screen list.
    cFlashPvpScreens screens;
    ASSERT_NE(screens.GetArenaResultsUI(), nullptr);
    screens.SetArenaResults(mRecord.data(), uint32_t(mRecord.size()));
    screens.ShowArenaResults(1);
    mKit.CallFromMovie("RequestArenaResults", {});
    EXPECT_EQ(Member("txtWinRecord", "text"), "\"1 - 2\"");
    screens.ShowArenaResults(0);
    EXPECT_FALSE(screens.GetArenaResultsUI()->IsVisible());
    const uint8_t flags[5] = {};
    IArenaLobbyScreen* lobby = screens.CreateArenaLobbyScreen(flags, 5);
    ASSERT_NE(lobby, nullptr);
    // The lobby screen belongs to the caller, who closes it and then deletes it.
    lobby->Close();
    delete lobby;
    EXPECT_EQ(screens.CreateLobbyScreen(IPvpScreens::kLobbyJuggernaut), nullptr);
    // mScreen stays registered beside the second results screen; both go in TearDown and here.
}

} // namespace
