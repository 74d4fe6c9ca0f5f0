// The web windows' show, hide and close with the scene-hiding count, and the close button
// that closes the survey page.

#include "ui/flash/screens/WebWindowScreens.h"

#include "app/kernel/AppServiceTables.h"
#include "app/shell/states/tests/support/FakeWebServices.h"
#include "graphics/core/materials/MaterialManager.h"
#include "ui/windows/IUILayouts.h"
#include "web/ui/UIWebWindowFactory.h"
#include "web/ui/tests/WebUiFakes.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <gtest/gtest.h>

namespace {

// Lower-case FNV-1 of "tarn", "renderuionly" and "survey".
constexpr uint32_t kTarnSet = 0xA322E988u;
constexpr uint32_t kRenderUIOnly = 0xF7A6F5B9u;
constexpr uint32_t kSurveyLayout = 0x439638C7u;

// Notes the messages it is registered for, with their first two numbers, and returns false after
// each one.
class cMessageRecorder final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        // A null message or one of another class makes the cast null; it is still recorded, with
        // zeros for both numbers, so the message count stays right.
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        mSeen.push_back({id, basic ? basic->GetUInt32(0) : 0, basic ? basic->GetUInt32(1) : 0});
        return false;
    }
    struct Seen
    {
        uint32_t mId, mFirst, mSecond;
    };
    std::vector<Seen> mSeen;
};

class WebWindowScreensTest : public cWebUiFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the registration below needs its message server.
        cWebUiFixture::SetUp();
        mMaterials = new Materials::cMaterialManager();
        gAppServiceTable.mMaterialManager = mMaterials;
        gNeighbourServices.mWebServices = &mWeb;
        mGameUI.mpWebBrowserScreens = &mRealScreens;
        const uint32_t ids[] = {kMsgSurveyPageClosed};
        mRecorderRegistration.Register(&mServer, &mRecorder, ids, 1);
    }
    void TearDown() override
    {
        // Removed before the base fixture tears down, while the server that the registration
        // refers to still exists.
        mRecorderRegistration.Remove();
        gAppServiceTable.mMaterialManager = nullptr;
        mMaterials->Release();
        cWebUiFixture::TearDown();
    }
    // Reads the material parameter itself. Tests compare it with GetRenderUIOnlyCount, as it
    // should be true exactly while that count is above 0.
    bool SceneHidden() { return mMaterials->FindParameterSet(kTarnSet)->GetBool(kRenderUIOnly); }
    // A failed ASSERT leaves only this helper, not the calling test. Layout 0, the default, stands
    // for a window that is not the survey.
    void Open(cWebBrowserUI& panel, uint32_t layout = 0)
    {
        ASSERT_TRUE(panel.Open(&mFactory, nullptr, "", u"Page", "page", 0, layout));
    }
    // Searches the whole log, so it tells whether the page was loaded at some time, not whether it
    // is the current one. The closing bracket keeps a longer address from matching.
    bool LoadedUrl(const std::string& url)
    {
        for (const std::string& line : Engine().CallLog())
            if (line.find("LoadURL(" + url + ")") != std::string::npos)
                return true;
        return false;
    }

    Materials::cMaterialManager* mMaterials = nullptr;
    cFakeWebServices mWeb;
    cWebWindowScreens mRealScreens;
    cUIWebWindowFactory mFactory;
    cMessageRecorder mRecorder;
    Zo::Messaging::HandlerRegistration mRecorderRegistration;
};

TEST_F(WebWindowScreensTest, TheSceneStaysHiddenUntilTheLastSceneHidingWindowHides)
{
    cWebBrowserUI first, second;
    Open(first);
    Open(second);
    // Opening alone does not hide the scene; showing does.
    EXPECT_FALSE(SceneHidden());
    first.ShowAndNavigate(nullptr, nullptr);
    second.ShowAndNavigate(nullptr, nullptr);
    EXPECT_TRUE(SceneHidden());
    EXPECT_EQ(GetRenderUIOnlyCount(), 2);
    first.Hide();
    // The count goes 2, 1, 1, 0 over the three hides, and the scene comes back only at 0.
    EXPECT_TRUE(SceneHidden());
    first.Hide(); // already hidden: no second lowering
    EXPECT_EQ(GetRenderUIOnlyCount(), 1);
    second.Hide();
    EXPECT_FALSE(SceneHidden());
    EXPECT_EQ(GetRenderUIOnlyCount(), 0);
}

TEST_F(WebWindowScreensTest, ShowingAShownWindowOpensItsPageWithoutCountingAgain)
{
    cWebBrowserUI panel;
    Open(panel);
    panel.ShowAndNavigate("game:///one.html", u"First");
    panel.ShowAndNavigate("game:///two.html", nullptr);
    // Two shows but a count of 1, so the single Hide at the end is enough to reach 0.
    EXPECT_EQ(GetRenderUIOnlyCount(), 1);
    EXPECT_TRUE(LoadedUrl("game:///one.html"));
    EXPECT_TRUE(LoadedUrl("game:///two.html"));
    // The second call passed a null caption, which leaves the earlier one in place.
    EXPECT_EQ(mCaptionWindow.mCaption, u"First");
    EXPECT_TRUE(panel.IsShown());
    panel.Hide();
    EXPECT_EQ(GetRenderUIOnlyCount(), 0);
}

TEST_F(WebWindowScreensTest, AWindowThatKeepsTheSceneNeverTouchesTheSwitch)
{
    cWebBrowserUI keeping, hiding;
    Open(keeping);
    Open(hiding);
    // Set before the window is shown, so neither its show nor its hide touches the count.
    keeping.SetKeepScene(true);
    keeping.ShowAndNavigate(nullptr, nullptr);
    EXPECT_FALSE(SceneHidden());
    EXPECT_EQ(GetRenderUIOnlyCount(), 0);
    hiding.ShowAndNavigate(nullptr, nullptr);
    keeping.Hide();
    // Had the keeping window lowered the count on hiding, the scene would be visible here although
    // the other window is still up.
    EXPECT_TRUE(SceneHidden());
    hiding.Hide();
    EXPECT_FALSE(SceneHidden());
}

TEST_F(WebWindowScreensTest, ClosingAShownWindowLowersTheCount)
{
    cWebBrowserUI panel;
    Open(panel);
    panel.ShowAndNavigate(nullptr, nullptr);
    ASSERT_TRUE(SceneHidden());
    // Closed without a Hide first, so Close itself has to give back the count that the show
    // raised.
    panel.Close();
    EXPECT_FALSE(SceneHidden());
    EXPECT_EQ(GetRenderUIOnlyCount(), 0);
    EXPECT_EQ(panel.GetLayout(), nullptr);
    EXPECT_EQ(panel.GetWebWindow(), nullptr);
    // A closed window shows nothing.
    panel.ShowAndNavigate(nullptr, nullptr);
    EXPECT_EQ(GetRenderUIOnlyCount(), 0);
}

TEST_F(WebWindowScreensTest, TheCloseButtonHidesAndOnlyTheSurveyTellsItsSystem)
{
    struct Case
    {
        uint32_t mLayout;
        size_t mMessages;
    };
    // The survey layout must send one message and layout 0 none; all other expectations hold for
    // both.
    for (const Case& c : {Case{kSurveyLayout, 1}, Case{0, 0}})
    {
        SCOPED_TRACE(c.mLayout);
        // Both cases share the same fakes, so what the first one recorded must go before the
        // second.
        mWeb.mEvents.clear();
        mRecorder.mSeen.clear();
        cWebBrowserUI panel;
        Open(panel, c.mLayout);
        panel.ShowAndNavigate(nullptr, nullptr);
        // Another control, or another message class, is not the close button.
        EXPECT_FALSE(panel.HandleWindowEvent(kWindowMessageCommand, kWebWindowCloseButton + 1));
        EXPECT_FALSE(panel.HandleWindowEvent(12, kWebWindowCloseButton));
        EXPECT_TRUE(panel.IsShown());
        // The result is false even for the close button, so only the window's state tells that it
        // was handled.
        EXPECT_FALSE(panel.HandleWindowEvent(kWindowMessageCommand, kWebWindowCloseButton));
        EXPECT_FALSE(panel.IsShown());
        EXPECT_EQ(GetRenderUIOnlyCount(), 0);
        EXPECT_EQ(mWeb.mEvents, std::vector<std::string>{"TARN_local_UI_TIME_STOP"});
        // Fatal on purpose: the first entry is read below and must exist.
        ASSERT_EQ(mRecorder.mSeen.size(), c.mMessages);
        if (c.mMessages)
        {
            EXPECT_EQ(mRecorder.mSeen[0].mFirst, kWebWindowLayoutType);
            EXPECT_EQ(mRecorder.mSeen[0].mSecond, kWebWindowLayoutGroup);
        }
        // The window is already hidden, so this only closes the panel before it goes out of scope.
        panel.Close();
    }
}

} // namespace
