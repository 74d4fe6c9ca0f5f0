/*
 * Checks when a survey panel opens, with which address, and which surveys may open again. A test
 * turns the switch on, sends a survey list through the message server, then moves the scripted
 * game state with Step, which runs one SurveySystemUpdate and returns the panels shown. Two inputs
 * meet in that update: the change from the last state to the new one, and the trigger left by the
 * telemetry sink. Matches holds the rule that joins them and is tested alone at the end.
 */
#include "web/ui/tests/WebUiFakes.h"

#include "app/kernel/DirectPropertyList.h"
#include "web/InventoryReplies.h"
#include "web/WebPageMessages.h"
#include "web/telemetry/TelemetrySystem.h"
#include "web/ui/SurveySystem.h"
#include "web/ui/UIWebWindowFactory.h"

namespace {

const std::string kPage = "https://webapi.test/survey/takeSurvey.php";

class SurveySystemTest : public cWebUiFixture
{
protected:
    void SetUp() override
    {
        cWebUiFixture::SetUp();
        ASSERT_TRUE(AddWebPageURL(kWebApiTakeSurveyPage, kWebApiHost, "/survey/takeSurvey.php"));
        mWindows.mMainWindow = &mCaptionWindow;
        mGameUI.mpWebWindowFactory = &mFactory;
        // The & and the space make the level name need escaping; Shown expects A%26B%20Keep.
        mSources.mLevelName = "A&B Keep";
    }
    void TearDown() override
    {
        SurveySystemShutdown();
        AppPropertyList().SetBool(kPropEnableSurveySystem, false);
        SurveyExclusionList().clear();
        cWebUiFixture::TearDown();
    }
    cSurveySystem* Enable()
    {
        AppPropertyList().SetBool(kPropEnableSurveySystem, true);
        return SurveySystemCreate(&mGameUI);
    }
    // An entry holds the survey's id, trigger 1 and trigger 2, so {5, 1, 0} is survey 5. The reply
    // is a local of this call, so the receiver has to take what it needs during Send.
    void SendList(const std::vector<cWebSurveyEntry>& surveys)
    {
        cWebSurveyListReply reply;
        reply.mOk = true;
        reply.mSurveys = &surveys;
        auto* message = new OV::MessageBasicRC(kMsgSurveyListReceived, 1);
        message->AddRef();
        message->SetPointer(0, &reply);
        mServer.Send(kMsgSurveyListReceived, message);
        message->Release();
    }
    // The game goes to state; the surveys shown on the way.
    std::vector<std::string> Step(int32_t state)
    {
        mLog.Clear();
        // The state must be set before the update, which reads it and compares it with the one it
        // saw last.
        mSources.mState = state;
        SurveySystemUpdate();
        std::vector<std::string> shown;
        for (const std::string& line : mLog.Lines())
            if (line.find(".show ") != std::string::npos)
                shown.push_back(line);
        return shown;
    }
    // All player creatures died: the telemetry hands trigger 0 to its sink.
    void AllCreaturesDied()
    {
        ASSERT_NE(GetSurveyTriggerSink(), nullptr);
        GetSurveyTriggerSink()(0);
    }
    // additionalInfo joins the threat and the level name with a bare semicolon; 77 and 3-4 are the
    // defaults of cScriptedSources.
    static std::string Shown(int32_t id)
    {
        return "panel 439638c7.show " + kPage + "?surveyID=" + std::to_string(id) +
               "&accountid=77&additionalInfo=3-4;A%26B%20Keep";
    }

    cUIWebWindowFactory mFactory;
};

TEST_F(SurveySystemTest, ExistsOnlyOnceTheSwitchWasSeenOn)
{
    EXPECT_EQ(SurveySystemCreate(&mGameUI), nullptr);
    EXPECT_EQ(mServer.GetHandlerCount(kMsgWebCloseSurvey), 0u);
    cSurveySystem* system = Enable();
    ASSERT_NE(system, nullptr);
    EXPECT_GE(mLog.Index("layout.load 439638c7 40464100 0510a95b 0 05b598fa"), 0);
    EXPECT_EQ(mCaptionWindow.mCaption, u"Survey");
    ASSERT_NE(system->GetPanel(), nullptr);
    EXPECT_EQ(system->GetPanel()->GetURL(), kPage);
    EXPECT_EQ(mServer.GetHandlerCount(kMsgWebCloseSurvey), 1u);
    EXPECT_EQ(mServer.GetHandlerCount(kMsgSurveyListReceived), 1u);
    AppPropertyList().SetBool(kPropEnableSurveySystem, false);
    EXPECT_EQ(SurveySystemCreate(&mGameUI), system) << "the switch was seen on";
}

TEST_F(SurveySystemTest, ASurveyOpensOnItsTransitionAfterTheTriggerAndOnlyOnce)
{
    Enable();
    SendList({{5, 1, 0}});
    EXPECT_TRUE(Step(6).empty());
    AllCreaturesDied();
    // 6 to 12 with pending trigger 0 fits trigger 1 = 1. Showing the survey uses the trigger up,
    // which leaves -1.
    EXPECT_EQ(Step(12), (std::vector<std::string>{Shown(5)}));
    EXPECT_EQ(GetSurveySystem()->GetPendingTrigger(), -1);
    Step(6);
    AllCreaturesDied();
    EXPECT_TRUE(Step(12).empty()) << "trigger 2 = 0: never again";
}

TEST_F(SurveySystemTest, ARepeatableSurveyOpensAtTheNextSuchTransition)
{
    Enable();
    SendList({{9, 1, 1}});
    Step(6);
    AllCreaturesDied();
    EXPECT_EQ(Step(12), (std::vector<std::string>{Shown(9)}));
    Step(6);
    EXPECT_TRUE(Step(12).empty()) << "the trigger was used";
    Step(6);
    AllCreaturesDied();
    EXPECT_EQ(Step(12), (std::vector<std::string>{Shown(9)}));
}

TEST_F(SurveySystemTest, OfTwoMatchingSurveysOnlyTheFirstOpens)
{
    Enable();
    SendList({{3, 0, 0}, {4, 0, 0}});
    Step(11);
    // Both fit 11 to 2 without a trigger. Survey 3 has trigger 2 = 0 and is spent after this, so
    // the next such change reaches survey 4.
    EXPECT_EQ(Step(2), (std::vector<std::string>{Shown(3)}));
    Step(11);
    EXPECT_EQ(Step(2), (std::vector<std::string>{Shown(4)}));
}

TEST_F(SurveySystemTest, AListedPlayerIsEligibleAboveLevelSevenOnly)
{
    // 77 is the account id the scripted sources report.
    SurveyExclusionList() = {77};
    for (int32_t level : {7, 8})
    {
        SCOPED_TRACE(level);
        // Each level gets a new system, so nothing seen or shown in the first round counts in the
        // second.
        SurveySystemShutdown();
        mSources.mLevel = level;
        Enable();
        SendList({{3, 0, 0}});
        Step(11);
        EXPECT_EQ(Step(2).size(), level > 7 ? 1u : 0u);
    }
}

TEST_F(SurveySystemTest, NothingOpensWhileTheOnlineObjectIsBusy)
{
    Enable();
    SendList({{3, 0, 0}});
    Step(11);
    mSources.mBusy = true;
    // A busy update must not record state 2 as seen, or the next one would find no change from 11.
    EXPECT_TRUE(Step(2).empty());
    mSources.mBusy = false;
    EXPECT_EQ(Step(2).size(), 1u) << "the change of state is still new";
}

TEST_F(SurveySystemTest, CloseHidesThePanelAndShutdownClosesIt)
{
    Enable();
    auto* close = new OV::MessageBasicRC(kMsgWebCloseSurvey, 0);
    close->AddRef();
    mServer.Send(kMsgWebCloseSurvey, close);
    close->Release();
    EXPECT_GE(mLog.Index("panel 439638c7.hide"), 0);
    SurveySystemShutdown();
    EXPECT_GE(mLog.Index("panel 439638c7.close"), 0);
    EXPECT_EQ(GetSurveySystem(), nullptr);
    EXPECT_EQ(mServer.GetHandlerCount(kMsgWebCloseSurvey), 0u);
    EXPECT_EQ(GetSurveyTriggerSink(), nullptr);
}

TEST(SurveyTransitions, Matches)
{
    struct Case
    {
        int32_t current, previous, trigger1, pending;
        bool matches;
    };
    // The first row reads: going to 2 from 6 with trigger 1 = 2 matches when 1 is pending; the
    // second row fails because 0 is. Trigger 1 = 0 takes 11 to 2 with pending -1 or 2, while
    // trigger 1 = 6 takes 6 to 10 with -1 but not with 2. Direction counts: 12 to 6 does not match
    // where 6 to 12 does.
    const Case cases[] = {
        {2, 6, 2, 1, true},   {2, 6, 2, 0, false},  {2, 11, 0, -1, true}, {2, 11, 0, 2, true},
        {2, 15, 3, -1, true}, {2, 15, 0, -1, false}, {10, 6, 4, 2, true},  {10, 6, 4, 0, false},
        {10, 6, 6, -1, true}, {10, 6, 6, 2, false},  {12, 6, 1, 0, true},  {12, 6, 1, -1, false},
        {12, 7, 1, 0, false}, {6, 12, 1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cSurveySystem::Matches(c.current, c.previous, c.trigger1, c.pending), c.matches)
            << c.current << " from " << c.previous << " trigger " << c.trigger1 << " pending " << c.pending;
}

} // namespace
