/*
 * Checks the bug report page from the player's button to the address its panel is shown with. Once
 * the switch property is on, GetBugReportingSystem opens a hidden panel, puts a callback on the
 * flash UI and listens for the close message. Report presses that button and reads the address
 * back from the call log, so the tests compare whole query strings built from the scripted
 * sources. The system lives on between calls, which is why TearDown shuts it down and turns the
 * switch off.
 */
#include "web/ui/tests/WebUiFakes.h"

#include "app/kernel/DirectPropertyList.h"
#include "web/WebPageMessages.h"
#include "web/ui/BugReportingSystem.h"
#include "web/ui/UIWebWindowFactory.h"

namespace {

const std::string kPage = "https://webapi.test/bugs/choosepath.php";
const std::string kBuildAndMachine = "buildver=5.2.0.44&accountid=77&sysinfo=GenuineIntel;x86_64;3000.00;"
                                     "Debian%20GNU%2FLinux%2013;16384.00;US;Headless%20Adapter";

class BugReportingSystemTest : public cWebUiFixture
{
protected:
    void SetUp() override
    {
        cWebUiFixture::SetUp();
        ASSERT_TRUE(AddWebPageURL(kWebApiBugsPage, kWebApiHost, "/bugs/choosepath.php"));
        mWindows.mMainWindow = &mCaptionWindow;
        mGameUI.mpWebWindowFactory = &mFactory;
        mSources.mSystem.mCPUVendor = "GenuineIntel";
        mSources.mSystem.mCPUArchitecture = "x86_64";
        mSources.mSystem.mCPUMHz = 3000.0f;
        mSources.mSystem.mOSName = "Debian GNU/Linux 13";
        mSources.mSystem.mPhysicalMB = 16384.0f;
    }
    void TearDown() override
    {
        // Has to run before the fixture's TearDown, which takes away the message server and the
        // game UI the system is registered with.
        ShutdownBugReportingSystem();
        AppPropertyList().SetBool(kPropEnableBugReportingSystem, false);
        cWebUiFixture::TearDown();
    }
    cFakeFlashUI& Flash() { return static_cast<cFakeFlashUI&>(*mGameUI.GetFlashUI()); }
    cBugReportingSystem* Enable()
    {
        AppPropertyList().SetBool(kPropEnableBugReportingSystem, true);
        return GetBugReportingSystem(&mGameUI);
    }
    // The report button; the address the panel was shown with.
    std::string Report()
    {
        // Without this an address from an earlier press could be taken for the answer.
        mLog.Clear();
        EXPECT_TRUE(Flash().CallCallback(kBugReportCallback, {}));
        // The fake screens add " caption" to the line when a caption is passed, so an exact match
        // of the rest also shows that none was.
        const std::string prefix = "panel 29b628ee.show ";
        return mLog.LastAfter(prefix);
    }

    cUIWebWindowFactory mFactory;
};

TEST_F(BugReportingSystemTest, WithTheSwitchOffThereIsNoPageAndNoCallback)
{
    EXPECT_EQ(GetBugReportingSystem(&mGameUI), nullptr);
    EXPECT_FALSE(Flash().HasCallback(kBugReportCallback));
    EXPECT_EQ(mServer.GetHandlerCount(kMsgWebCloseBugReport), 0u);
}

TEST_F(BugReportingSystemTest, ThePageOpensItsPanelAndListensForTheButtonAndTheCloseMessage)
{
    cBugReportingSystem* system = Enable();
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(Flash().HasCallback(kBugReportCallback));
    EXPECT_GE(mLog.Index("layout.load 29b628ee 40464100 0510a95b 0 05b598fa"), 0);
    EXPECT_EQ(mCaptionWindow.mCaption, u"Bug / Feedback System");
    EXPECT_EQ(system->GetPanel()->GetURL(), kPage);
    AppPropertyList().SetBool(kPropEnableBugReportingSystem, false);
    EXPECT_EQ(GetBugReportingSystem(&mGameUI), system) << "once seen on, the page stays";

    auto* close = new OV::MessageBasicRC(kMsgWebCloseBugReport, 0);
    close->AddRef();
    mServer.Send(kMsgWebCloseBugReport, close);
    close->Release();
    EXPECT_GE(mLog.Index("panel 29b628ee.hide"), 0);

    ShutdownBugReportingSystem();
    EXPECT_GE(mLog.Index("panel 29b628ee.close"), 0);
    EXPECT_FALSE(Flash().HasCallback(kBugReportCallback));
    EXPECT_EQ(mServer.GetHandlerCount(kMsgWebCloseBugReport), 0u);
}

TEST_F(BugReportingSystemTest, TheQueryTellsWhereWhoAndOnWhatMachine)
{
    Enable();
    struct Case
    {
        const char* what;
        bool player;
        const char* levelName;
        const char* simulatorLevel; // null: no simulator
        std::string query;
    };
    // In the simulator case Arena is set too, yet the map is Sim%20Level, and without a player the
    // location is 0,0,0 although mPosition holds other numbers. A level name alone adds no map, as
    // the front end shows.
    const Case cases[] = {
        {"in a level", true, "Arena", nullptr, "?map=Arena&location=1.50,2.00,-3.25&" + kBuildAndMachine},
        {"a level name with &", true, "A&B", nullptr, "?map=A%26B&location=1.50,2.00,-3.25&" + kBuildAndMachine},
        {"a simulator without a player", false, "Arena", "Sim Level", "?map=Sim%20Level&location=0,0,0&" + kBuildAndMachine},
        {"the front end", false, "Arena", nullptr, "?" + kBuildAndMachine},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mSources.mHasPlayer = c.player;
        mSources.mPosition[0] = 1.5f, mSources.mPosition[1] = 2.0f, mSources.mPosition[2] = -3.25f;
        mSources.mLevelName = c.levelName;
        mSources.mHasSimulator = c.simulatorLevel != nullptr;
        mSources.mSimulatorLevel = c.simulatorLevel ? c.simulatorLevel : "";
        EXPECT_EQ(Report(), kPage + c.query);
    }
    EXPECT_EQ(mSources.mTelemetryVersion, "5.2.0.44");
}

TEST_F(BugReportingSystemTest, TextsFromTheSystemCannotAddParameters)
{
    Enable();
    mSources.mVersion = "1.0&admin=1";
    mSources.mAdapter = "GPU;x=y";
    const std::string url = Report();
    // An & or = inside a value would begin a new parameter, and a ; a new sysinfo field, so they
    // must arrive as %26, %3D and %3B.
    EXPECT_NE(url.find("?buildver=1.0%26admin%3D1&accountid=77&"), std::string::npos) << url;
    EXPECT_NE(url.find(";US;GPU%3Bx%3Dy"), std::string::npos) << url;
    EXPECT_EQ(url.find("admin=1"), std::string::npos) << url;
}

} // namespace
