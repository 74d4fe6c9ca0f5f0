/*
 * Shows the options menu on the headless movie kit, answers it as the movie would and checks what
 * the screen does in return. A test opens the menu and calls the movie's "OptionsMM.Closed" with a
 * number; the screen then closes and may sign out, open another screen, post a message or ask to
 * leave the level. Those effects are read from the neighbours' log, the web events, the manager
 * and a message handler. The state type comes from a global through a function pointer, and the
 * process-wide message server is swapped for the fixture's own during each test.
 */
#include "ui/flash/screens/OptionsUI.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/shell/states/tests/support/RequestRecordingMachine.h"

#include <algorithm>

namespace {

using FlashKit::cLoggedValue;

// SetUp does not reset this, so a test that depends on the state type sets it first, as the
// leave-level cases do.
int32_t gStateType = 2;
int32_t TestStateType() { return gStateType; }

// Records the posted messages of the two ids it listens to.
class cPostedMessages final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*) override
    {
        mIds.push_back(messageId);
        return false;
    }
    std::vector<uint32_t> mIds;
};

class OptionsUITest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        FlashKit::cMovieFixture movie;
        movie.mFile = "OptionsMM.swf";
        mKit.RegisterMovie(movie);
        ASSERT_TRUE(mServer.Init());
        // The server that was in place is kept and put back in TearDown, so later tests do not
        // post into a destroyed fixture.
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        mServer.AddHandler(&mPosted, cOptionsUI::kMsgLeaveLevel);
        mServer.AddHandler(&mPosted, cOptionsUI::kMsgQuit);
        mNeighbours.mClient.mpMachine = &mMachine;
        cOptionsUI::SetStateTypeSource(&TestStateType);
        mScreen = cOptionsUI::Create();
        ASSERT_NE(mScreen, nullptr);
    }
    void TearDown() override
    {
        // The screen goes first, while the manager and the message server it works with still
        // exist; the empty screen list then shows that it took itself off the manager.
        cOptionsUI::Destroy(mScreen);
        EXPECT_TRUE(mManager.mScreens.empty());
        cOptionsUI::SetStateTypeSource(nullptr);
        // One call with the wildcard id and priority drops both registrations made in SetUp. The
        // server is declared before mPosted and so outlives it, and must not be left holding a
        // pointer to it.
        mServer.RemoveHandler(&mPosted, Zo::Messaging::kMessageIdAll, Zo::Messaging::kPriorityAny);
        Zo::Messaging::SetMessageServer(mPreviousServer);
        cScreenFixture::TearDown();
    }
    // Opens the menu and answers with the choice; the lines the neighbours logged meanwhile.
    std::vector<std::string> Choose(double choice)
    {
        // The menu is shown before the log position is taken and the web events are cleared, so
        // whatever opening it records stays out of the result.
        mScreen->SetVisible(true);
        const size_t before = mNeighbours.mLog.Lines().size();
        mNeighbours.mWeb.mEvents.clear();
        mKit.CallFromMovie("OptionsMM.Closed", {cLoggedValue::Number(choice)});
        // Posted messages wait in the queue; running it here means mPosted is up to date when
        // Choose returns.
        mServer.ProcessQueue();
        return std::vector<std::string>(mNeighbours.mLog.Lines().begin() + std::ptrdiff_t(before),
                                        mNeighbours.mLog.Lines().end());
    }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    cPostedMessages mPosted;
    // Writes to the neighbours' log, so state requests appear in the same sequence as the client
    // and platform lines.
    cRequestRecordingMachine mMachine{mNeighbours.mLog};
    cOptionsUI* mScreen = nullptr;
};

TEST_F(OptionsUITest, TheFirstHideOnlyBeginsTheCloseAndTheModalCountFollowsTheLoad)
{
    mScreen->SetVisible(true);
    EXPECT_EQ(mManager.mModalCount, 1);
    mKit.ClearLog();
    // Hiding only asks the movie to play its close. The movie stays loaded and still counts as
    // modal until it calls back, and the stop event is expected once at the end.
    mScreen->SetVisible(false);
    EXPECT_EQ(Invokes("BeginClose").size(), 1u);
    EXPECT_TRUE(mKit.IsMovieLoaded(cOptionsUI::kMovieName));
    EXPECT_EQ(mManager.mModalCount, 1);
    mKit.CallFromMovie("OptionsMM.Closed", {cLoggedValue::Number(0)});
    EXPECT_FALSE(mKit.IsMovieLoaded(cOptionsUI::kMovieName));
    EXPECT_EQ(mManager.mModalCount, 0);
    EXPECT_EQ(mNeighbours.mWeb.mEvents, std::vector<std::string>{"TARN_local_UI_TIME_STOP TARN_UI_TIME_OPTIONS"});
}

TEST_F(OptionsUITest, ChoicesRoundToTheNearestAndUnknownOnesOnlyClose)
{
    // 1.4 rounds to 1, the choice that displays screen 15 and logs nothing with the neighbours.
    EXPECT_TRUE(Choose(1.4).empty());
    EXPECT_EQ(mManager.mDisplayed, std::vector<int32_t>{15});
    for (double choice : {0.0, 5.0})
    {
        EXPECT_TRUE(Choose(choice).empty());
        EXPECT_EQ(mNeighbours.mWeb.mEvents, std::vector<std::string>{"TARN_local_UI_TIME_STOP TARN_UI_TIME_OPTIONS"});
        EXPECT_FALSE(mKit.IsMovieLoaded(cOptionsUI::kMovieName));
    }
    // The record of displayed screens is not cleared between choices, so a size still at 1 shows
    // that 0 and 5 opened nothing.
    EXPECT_EQ(mManager.mDisplayed.size(), 1u);
    EXPECT_EQ(Choose(2), std::vector<std::string>{"client.signOut"});
    EXPECT_EQ(mManager.mModalCount, 0);
}

TEST_F(OptionsUITest, QuittingRecordsTheLevelQuitOnlyWithACreature)
{
    // No player position is set yet, so the plain quit event is expected; the second half sets one
    // and expects the level quit with its position.
    EXPECT_EQ(Choose(3), std::vector<std::string>{"client.signOut"});
    EXPECT_EQ(mNeighbours.mWeb.mEvents,
              (std::vector<std::string>{"TARN_local_UI_TIME_STOP TARN_UI_TIME_OPTIONS", "TARN_GAME_QUIT"}));
    EXPECT_EQ(mPosted.mIds, std::vector<uint32_t>{cOptionsUI::kMsgQuit});

    mNeighbours.mClient.mHasPlayerPosition = true;
    mNeighbours.mClient.mPlayerPosition[0] = 1.5f;
    mNeighbours.mClient.mPlayerPosition[1] = -2.0f;
    mNeighbours.mClient.mPlayerPosition[2] = 3.125f;
    Choose(3);
    // Two decimals are written. 3.125 is exact in binary, so it is a true tie and rounds to the
    // even digit, giving 3.12 and not 3.13.
    EXPECT_EQ(mNeighbours.mWeb.mEvents.back(), "TARN_USER_QUIT_LEVEL mthd=Menu_Quit&posn=1.50,-2.00,3.12");
}

TEST_F(OptionsUITest, LeavingTheLevelFollowsTheStateType)
{
    // For each state type: whether the abort button is enabled, the machine and platform lines
    // expected, and how many messages are posted. Type 3 leaves by message, 4 and 9 by a state
    // request, 6, 8, 10 and 15 through the platform; the rest do nothing.
    const struct
    {
        int32_t mType;
        bool mAbort;
        std::vector<std::string> mLines;
        size_t mPosts;
    } kCases[] = {
        {3, true, {}, 1},
        {4, true, {"machine.request 2"}, 0},
        {9, true, {"machine.request 2"}, 0},
        {6, true, {"platform.leave 2"}, 0},
        {8, true, {"platform.leave 2"}, 0},
        {10, true, {"platform.leave 2"}, 0},
        {15, true, {"platform.leave 2"}, 0},
        {5, false, {}, 0},
        {13, false, {}, 0},
        {2, false, {}, 0},
        {16, false, {}, 0},
    };
    for (const auto& c : kCases)
    {
        gStateType = c.mType;
        mNeighbours.mClient.SetOnlineGamePhase(0);
        mPosted.mIds.clear();
        mScreen->SetVisible(true);
        EXPECT_EQ(mKit.CallFromMovie("OptionsMM.ShouldEnableAbort", {}).Text(), c.mAbort ? "true" : "false")
            << c.mType;
        // Choice 4 is sent even where abort is disabled: the screen must then take no action but
        // still close.
        std::vector<std::string> lines = Choose(4);
        // Client lines are dropped so that the table lists only machine and platform calls. The
        // rfind from position 0 can match only at the start of the line.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& line) { return line.rfind("client.", 0) == 0; }),
                    lines.end());
        EXPECT_EQ(lines, c.mLines) << c.mType;
        EXPECT_EQ(mPosted.mIds.size(), c.mPosts) << c.mType;
        EXPECT_FALSE(mKit.IsMovieLoaded(cOptionsUI::kMovieName)) << c.mType;
    }
}

} // namespace
