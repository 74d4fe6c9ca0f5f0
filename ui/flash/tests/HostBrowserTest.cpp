// The Community panel: its layout and "Community" web window, show and hide, and what each of
// its buttons does.

#include "ui/flash/screens/HostBrowser.h"

#include "app/kernel/DirectPropertyList.h"
#include "ui/flash/screens/WebWindowScreens.h"
#include "web/ui/UIWebWindowFactory.h"
#include "web/ui/tests/WebUiFakes.h"

#include <gtest/gtest.h>

namespace {

// Takes the game's side of the panel and changes nothing real: each call is appended as a short
// text, so a test can compare both the calls and their order.
class cRecordingActions final : public IHostBrowserActions
{
public:
    void LeaveParty() override { mCalls.push_back("leave"); }
    // The function is kept, not called, so a test can choose a level later, and more than once,
    // through mOnChosen.
    bool OpenLevelSelect(std::function<void(uint32_t)> onChosen) override
    {
        mCalls.push_back("levelSelect");
        mOnChosen = std::move(onChosen);
        return true;
    }
    // The request is recorded whether or not it is accepted; mAccept only sets the answer the
    // panel gets.
    bool RequestLevel(uint32_t asset) override
    {
        mCalls.push_back("request " + std::to_string(asset));
        return mAccept;
    }
    void SetGameState(int32_t state) override { mCalls.push_back("state " + std::to_string(state)); }
    void ActivateAppState(const char* name) override { mCalls.push_back(std::string("appState ") + name); }
    void OpenEditor() override { mCalls.push_back("editor"); }
    std::vector<std::string> mCalls;
    std::function<void(uint32_t)> mOnChosen;
    bool mAccept = true;
};

class HostBrowserTest : public cWebUiFixture
{
protected:
    // The base fixture goes first because its members are then changed. The 800 x 600 main window
    // is what the expected web window size is worked out from.
    void SetUp() override
    {
        cWebUiFixture::SetUp();
        mGameUI.mpWebBrowserScreens = &mRealScreens;
        const float area[4] = {0, 0, 800, 600};
        std::copy(area, area + 4, mWindows.mArea);
    }
    // The property list is not part of the fixture, so a URL left in it would reach later tests,
    // and the missing-URL test needs the property absent at its start.
    void TearDown() override
    {
        AppPropertyList().RemoveProperty(cOVUIHostBrowser::kTestURLProperty);
        cWebUiFixture::TearDown();
    }
    static void SetTestURL(const char* url)
    {
        const std::string text = url;
        AppPropertyList().SetProperty(cOVUIHostBrowser::kTestURLProperty, ZoVariant().SetString8(&text));
    }
    // Sends the command message directly, with no real click, and returns whether the panel
    // consumed it. That is separate from whether the button did anything.
    bool Press(cOVUIHostBrowser& panel, uint32_t button)
    {
        return panel.HandleWindowMessage(kWindowMessageCommand, button);
    }
    cWebWindowScreens mRealScreens;
    cUIWebWindowFactory mFactory;
    cRecordingActions mActions;
};

TEST_F(HostBrowserTest, OpensItsLayoutHiddenAndAWebWindowSmallerThanTheMainWindow)
{
    cOVUIHostBrowser panel(&mLayouts, &mFactory, &mActions);
    panel.Open(nullptr);
    ASSERT_TRUE(panel.IsOpen());
    EXPECT_FALSE(panel.IsShown());
    // The whole log line is matched and counted, so a changed argument or a second load fails the
    // test.
    EXPECT_TRUE(mLog.Count("layout.load 88f2e922 0510a95b 40464100 0 05b598fa") == 1);
    ASSERT_NE(panel.GetBrowser(), nullptr);
    EXPECT_EQ(panel.GetBrowser()->GetName(), "Community");
    EXPECT_NE(panel.GetBrowser()->GetWebWindow(), nullptr);
    // 800 x 600 less 100 and 75, centred.
    EXPECT_FLOAT_EQ(mFrame.mArea[2] - mFrame.mArea[0], 700.0f);
    EXPECT_FLOAT_EQ(mFrame.mArea[3] - mFrame.mArea[1], 525.0f);
    // Half of the 100 units left over goes on each side: (800 - 700) / 2 = 50.
    EXPECT_FLOAT_EQ(mFrame.mArea[0], 50.0f);
    panel.Close();
    EXPECT_FALSE(panel.IsOpen());
    EXPECT_EQ(panel.GetBrowser(), nullptr);
}

TEST_F(HostBrowserTest, AMissingLayoutLeavesThePanelClosedWithNoWebWindow)
{
    // Open reports nothing to its caller here, so the failed load is seen through IsOpen and the
    // absent browser.
    mLayout.mLoads = false;
    cOVUIHostBrowser panel(&mLayouts, &mFactory, &mActions);
    panel.Open(nullptr);
    EXPECT_FALSE(panel.IsOpen());
    EXPECT_EQ(panel.GetBrowser(), nullptr);
    // Without a layout the buttons and visibility do nothing.
    panel.Show();
    EXPECT_FALSE(panel.IsShown());
    // The hide button is consumed even with nothing to hide.
    EXPECT_TRUE(Press(panel, cOVUIHostBrowser::kHideButton));
}

TEST_F(HostBrowserTest, HidingAndShowingKeepsThePage)
{
    SetTestURL("game:///test.html");
    cOVUIHostBrowser panel(&mLayouts, &mFactory, &mActions);
    panel.Open(nullptr);
    panel.Show();
    // The test page button opens its page yet leaves the message unconsumed, unlike the hide
    // button below.
    EXPECT_FALSE(Press(panel, cOVUIHostBrowser::kTestPageButton));
    // The pointer is kept to compare after the hide and show: the same window with the same URL
    // means it was neither rebuilt nor sent elsewhere.
    cUIWebWindow* window = panel.GetBrowser()->GetWebWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetURL(), "game:///test.html");
    EXPECT_TRUE(Press(panel, cOVUIHostBrowser::kHideButton));
    EXPECT_FALSE(panel.IsShown());
    EXPECT_TRUE(Press(panel, cOVUIHostBrowser::kHideButton)); // already hidden
    panel.Show();
    EXPECT_TRUE(panel.IsShown());
    EXPECT_EQ(panel.GetBrowser()->GetWebWindow(), window);
    EXPECT_EQ(window->GetURL(), "game:///test.html");
    panel.Close();
    // The count must be back at zero after show, two hides, show and close, so the repeated hide
    // must not lower it a second time.
    EXPECT_EQ(GetRenderUIOnlyCount(), 0);
}

TEST_F(HostBrowserTest, AMissingTestURLOpensTheBuiltInTestPage)
{
    ASSERT_TRUE(AddWebPageURL(cOVUIHostBrowser::kDefaultTestPage, kWebPageHost, "/web/home"));
    // The null pass has to come first: nothing removes the property between passes, so once the
    // empty string is set, the missing case can no longer be tested.
    for (const char* property : {static_cast<const char*>(nullptr), ""})
    {
        SCOPED_TRACE(property ? "empty" : "missing");
        if (property)
            SetTestURL(property);
        EXPECT_EQ(cOVUIHostBrowser::TestPageURL(), "https://www.test/web/home");
    }
}

TEST_F(HostBrowserTest, TheButtonsTakeTheirCommandsAndConsumeAsTheyShould)
{
    struct Case
    {
        uint32_t mButton;
        bool mConsumed;
        std::vector<std::string> mCalls;
    };
    // Acting and consuming are independent: the state nine button acts but lets the message
    // through, while the unknown id does neither. For the party button the order counts too,
    // leaving the party before the level select opens.
    const Case cases[] = {
        {cOVUIHostBrowser::kPartyButton, true, {"leave", "levelSelect"}},
        {cOVUIHostBrowser::kStateFourButton, true, {"state 4"}},
        {cOVUIHostBrowser::kStateNineButton, false, {"state 9"}},
        {cOVUIHostBrowser::kAnimViewerButton, true, {"appState AnimViewer"}},
        {cOVUIHostBrowser::kEditorButton, true, {"editor"}},
        {0x12345678, false, {}},
    };
    cOVUIHostBrowser panel(&mLayouts, &mFactory, &mActions);
    // The panel is opened but never shown in this test, so the buttons are checked on a hidden
    // panel.
    panel.Open(nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mButton);
        mActions.mCalls.clear();
        EXPECT_EQ(Press(panel, c.mButton), c.mConsumed);
        EXPECT_EQ(mActions.mCalls, c.mCalls);
    }
    // Another message class is no button press.
    EXPECT_FALSE(panel.HandleWindowMessage(12, cOVUIHostBrowser::kEditorButton));
    panel.Close();
}

TEST_F(HostBrowserTest, ThePartyButtonHidesThePanelAndAnAcceptedLevelStartsState5)
{
    cOVUIHostBrowser panel(&mLayouts, &mFactory, &mActions);
    panel.Open(nullptr);
    panel.Show();
    EXPECT_TRUE(Press(panel, cOVUIHostBrowser::kPartyButton));
    EXPECT_FALSE(panel.IsShown());
    ASSERT_TRUE(mActions.mOnChosen);
    // Drops the "leave" and "levelSelect" entries, so the lists below hold only what the choice
    // itself causes.
    mActions.mCalls.clear();
    mActions.mAccept = false;
    // A refused level stops at the request, with no state change. The same function is then called
    // again with 78, so a refusal must leave it usable.
    mActions.mOnChosen(77);
    EXPECT_EQ(mActions.mCalls, (std::vector<std::string>{"request 77"}));
    mActions.mCalls.clear();
    mActions.mAccept = true;
    mActions.mOnChosen(78);
    // The request comes before the state change because its answer decides whether state 5 is set
    // at all.
    EXPECT_EQ(mActions.mCalls, (std::vector<std::string>{"request 78", "state 5"}));
    panel.Close();
}

} // namespace
