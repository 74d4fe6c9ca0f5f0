#include "web/telemetry/tests/TelemetryTestFixture.h"

#include "ai/IDebugTextDrawer.h"
#include "app/kernel/NeighbourServices.h"

using namespace TelemetryTest;

namespace {

// The data text of a post, without the envelope that follows it.
std::string DataPart(const std::string& envelope)
{
    return envelope.substr(0, envelope.find("&time="));
}

} // namespace

TEST_F(TelemetryFixture, ChainLengthIsReportedBeforeTheCashOut)
{
    StartFull();
    mSystem.LogEventWithData("TARN_GAME_TYPE", "type=Chain_Matched");
    mSystem.LogEvent("TARN_CONTINUE_FIGHT");
    mSystem.LogEvent("TARN_CONTINUE_FIGHT");
    mSystem.LogEvent("TARN_CASHOUT");
    EXPECT_EQ(mPoster.Ids(), (std::vector<std::string>{"TARN_GAME_TYPE", "TARN_CONTINUE_FIGHT", "TARN_CONTINUE_FIGHT",
                                                       "TARN_CHAIN_LENGTH", "TARN_CASHOUT"}));
    EXPECT_EQ(DataPart(mPoster.DataOf("TARN_CHAIN_LENGTH")), "stop=TARN_CASHOUT&leng=3");
}

TEST_F(TelemetryFixture, FrameRateSamplesEverySixtyFirstEventAndReportsOnlyPlausibleOnes)
{
    struct cCase
    {
        const char* mEven;
        const char* mOdd;
        const char* mReport; // null: no report
    } const cases[] = {
        // Samples at events 61 (45) and 122 (0): only 45 lies strictly between 0 and 100.
        {"45.000", "0.000", "data=45.00&empty"},
        {"0.000", "100.000", nullptr},
    };
    for (const cCase& c : cases) {
        mPoster.mPosts.clear();
        StartFull();
        mSystem.LogEventWithData("TARN_LEVEL_START", "levl=Bio01");
        for (int i = 0; i < 122; ++i)
            mSystem.LogEventWithData("TARN_local_FPS_INFO", i % 2 == 0 ? c.mEven : c.mOdd);
        mSystem.LogEvent("TARN_LEVEL_END");
        if (c.mReport != nullptr)
            EXPECT_EQ(DataPart(mPoster.DataOf("TARN_FPS_AVG")), c.mReport);
        else
            EXPECT_EQ(mPoster.DataOf("TARN_FPS_AVG"), "");
    }
}

TEST_F(TelemetryFixture, CreaturePlayTimeIsReportedForThePreviousCreature)
{
    StartFull();
    mSystem.LogEventWithData("TARN_LEVEL_START", "levl=Bio01");
    mSystem.LogEventWithData("TARN_REQ_CREATURE", "dim1=Grub&posx=1.00,2.00,3.00");
    EXPECT_EQ(mPoster.DataOf("TARN_CREATURE_PLAYTIME"), "");
    mClock.AdvanceMilliseconds(3000);
    mSystem.LogEventWithData("TARN_REQ_CREATURE", "dim1=Moth");
    EXPECT_EQ(DataPart(mPoster.DataOf("TARN_CREATURE_PLAYTIME")), "cnam=Grub&ptim=3000&ftim=3000");
}

TEST_F(TelemetryFixture, AwayTimeEndedByALevelStartOrByActivity)
{
    StartFull();
    mSystem.SetUploadInterval(1000);
    // A reading of 0 means "not taken yet": the first frame comes a little after the start.
    mClock.AdvanceMilliseconds(10);
    mSystem.Update();
    mClock.AdvanceMilliseconds(1500);
    mSystem.Update();
    EXPECT_EQ(DataPart(mPoster.DataOf("TARN_AFK_START")), "data=0");
    mClock.AdvanceMilliseconds(500);
    mSystem.LogEventWithData("TARN_LEVEL_START", "levl=Bio01");
    // The bare number, and no total grows.
    EXPECT_EQ(DataPart(mPoster.DataOf("TARN_AFK_END")), "2000");
    EXPECT_EQ(mSystem.GetTotalAfk(), 0);

    mSystem.Update();
    mClock.AdvanceMilliseconds(1500);
    mSystem.Update();
    mClock.AdvanceMilliseconds(700);
    mSystem.NoteInput();
    EXPECT_EQ(DataPart(mPoster.DataOf("TARN_AFK_END")), "data=2200");
    EXPECT_EQ(mSystem.GetTotalAfk(), 2200);
    // The level's away time comes off the play time at level end.
    mSystem.LogEvent("TARN_LEVEL_END");
    EXPECT_EQ(DataPart(mPoster.DataOf("TARN_LEVEL_END")), "ptim=0&ftim=2200&levl=Bio01&died=0");
}

TEST_F(TelemetryFixture, AScreenStoppedTwiceAddsItsTimeOnce)
{
    StartFull();
    mClock.AdvanceMilliseconds(10);
    mSystem.LogEventWithData("TARN_local_UI_TIME_START", "TARN_UI_TIME_NAV");
    mClock.AdvanceMilliseconds(100);
    mSystem.LogEventWithData("TARN_local_UI_TIME_STOP", "TARN_UI_TIME_NAV");
    mClock.AdvanceMilliseconds(50);
    mSystem.LogEventWithData("TARN_local_UI_TIME_STOP", "TARN_UI_TIME_NAV");
    mSystem.GameExit();
    EXPECT_EQ(DataPart(mPoster.DataOf("TARN_SCREEN_TIME")), "data=NAV_100");
}

TEST_F(TelemetryFixture, PathAndPaceSamplesOfThePlayer)
{
    StartFull();
    mQueries.mHasPosition = true;
    mQueries.mPosition[0] = 1.0f;
    mQueries.mPosition[1] = 2.0f;
    mQueries.mPosition[2] = 3.0f;
    mQueries.mHasChallenge = true;
    mQueries.mChallenge = 20;
    mSystem.Update();
    EXPECT_EQ(DataPart(mPoster.DataOf("TARN_PATH")), "data=1.00,2.00,3.00");
    EXPECT_EQ(mPoster.DataOf("TARN_PACE"), "");
    mClock.AdvanceMilliseconds(30001);
    mSystem.Update();
    EXPECT_EQ(mPoster.DataOf("TARN_PACE"), "pace=3&chal=20&posn=1.00,2.00,3.00&move=1&indx=0&empty&time=30001&" +
                                                std::string("gtyp=-1&nump=0&thrt=0-0&levn=empty&deck=0&chan=0&avtr=0") +
                                                "&bver=&zoid=7");
    mQueries.mHurt = true;
    mClock.AdvanceMilliseconds(30001);
    mSystem.Update();
    EXPECT_EQ(DataPart(mPoster.DataOf("TARN_PACE")), "pace=5&chal=20&posn=1.00,2.00,3.00&move=0&indx=1&empty");
}

namespace {

struct cTextDrawer final : IDebugTextDrawer
{
    std::vector<std::string> mLines;
    void SetTextSize(int32_t) override {}
    void SetColour(float, float, float) override {}
    void SetOpacity(float) override {}
    void DrawText(float x, float y, const char* text) override
    {
        mLines.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)) + " " + text);
    }
};

} // namespace

TEST_F(TelemetryFixture, TheDebugOverlayShowsAwayTimeRateCreatureAndScreens)
{
    cTextDrawer drawer;
    gNeighbourServices.mDebugText = &drawer;
    mApp->SetBool(Id("TelemetryDebugAFK"), true);
    StartFull();
    mSystem.SetUploadInterval(60000);
    mClock.AdvanceMilliseconds(10);
    mSystem.LogEventWithData("TARN_LEVEL_START", "levl=Bio01");
    mSystem.LogEventWithData("TARN_REQ_CREATURE", "dim1=Grub");
    mSystem.LogEventWithData("TARN_local_UI_TIME_START", "TARN_UI_TIME_CHAT");
    mSystem.Update();
    mClock.AdvanceMilliseconds(2500);
    drawer.mLines.clear();
    mSystem.Update();
    gNeighbourServices.mDebugText = nullptr;
    EXPECT_EQ(drawer.mLines, (std::vector<std::string>{"10,0 current AFK = 0", "10,10 AFK = 2500", "10,20 FPS = 0.00",
                                                       "10,30 CharPlayTime = 2.50", "10,50 CHAT 0 - ",
                                                       "10,60 TARN_UI_TIME_CHAT: 2500"}));
}

TEST_F(TelemetryFixture, ObeliskInteractionsAreReportedWithThePlayersPosition)
{
    StartFull();
    struct cCase
    {
        const char* mType;
        bool mPosition;
        bool mHandled;
        const char* mData; // null: nothing logged
    } const cases[] = {
        {"InteractWithObelisk", true, true, "type=obelisk&posn=4.00,5.00,6.00"},
        {"InteractHealthObelisk", true, true, "type=healthobelisk&posn=4.00,5.00,6.00"},
        {"OpenChest", true, true, nullptr},
        {"InteractWithObelisk", false, false, nullptr},
    };
    for (const cCase& c : cases) {
        mPoster.mPosts.clear();
        mQueries.mHasPosition = c.mPosition;
        mQueries.mPosition[0] = 4.0f;
        mQueries.mPosition[1] = 5.0f;
        mQueries.mPosition[2] = 6.0f;
        auto* message = new OV::MessageBasicRC(kMsgTelemetryObjectInteraction, 1);
        message->AddRef();
        message->SetUInt32(0, Id(c.mType));
        EXPECT_EQ(mSystem.HandleMessage(kMsgTelemetryObjectInteraction, message), c.mHandled) << c.mType;
        message->Release();
        if (c.mData != nullptr)
            EXPECT_EQ(DataPart(mPoster.DataOf("TARN_ACTIVATE_OBELISK")), c.mData);
        else
            EXPECT_TRUE(mPoster.mPosts.empty()) << c.mType;
    }
    EXPECT_FALSE(mSystem.HandleMessage(0x12345678, nullptr));
}

namespace {
std::vector<int32_t> gSurveyTriggers;
void RecordSurveyTrigger(int32_t trigger) { gSurveyTriggers.push_back(trigger); }
} // namespace

TEST_F(TelemetryFixture, TheSurveyTriggerIsHandedOverOncePerLevel)
{
    gSurveyTriggers.clear();
    SetSurveyTriggerSink(&RecordSurveyTrigger);
    StartFull();
    mSystem.LogEvent("TARN_ALL_PCS_DIED");
    mSystem.LogEvent("TARN_TUTORIAL_COMPLETE");
    EXPECT_EQ(gSurveyTriggers, (std::vector<int32_t>{0}));
    StartFull();
    mSystem.LogEvent("TARN_TUTORIAL_COMPLETE");
    EXPECT_EQ(gSurveyTriggers, (std::vector<int32_t>{0, 1}));
    SetSurveyTriggerSink(nullptr);
}
