/*
 * Tests how a browser panel opens its layout, finds the frame, caption and content windows in it,
 * and puts a web window into the content. Open gives false when a piece is missing, and one test
 * takes those pieces away one at a time. Showing, hiding and closing are passed on to the game
 * UI's screens, whose fake logs them under the panel's layout id.
 */
#include "web/ui/tests/WebUiFakes.h"

#include "web/ui/UIWebWindowFactory.h"

namespace {

class WebBrowserUITest : public cWebUiFixture
{
protected:
    cUIWebWindowFactory mFactory;
};

TEST_F(WebBrowserUITest, OpensTheLayoutHiddenAndPutsAWebWindowOfTheContentSizeIntoIt)
{
    cWebBrowserUI panel;
    ASSERT_TRUE(panel.Open(&mFactory, &mFrame, "https://www.test/community.php", u"Community", "community", 3, 0));
    EXPECT_GE(mLog.Index("layout.load 0e2c8425 40464100 0510a95b 0 05b598fa"), 0);
    // 95787258 is the parent id 05b598fa in decimal, as the fake logs it here. The panel is hidden
    // after it is attached.
    EXPECT_GT(mLog.Index("layout.visible 0"), mLog.Index("layout.attach 1 1 95787258"));
    EXPECT_EQ(mFrame.mOwner, &panel);
    EXPECT_EQ(mFrame.mFlags, 64u);
    EXPECT_EQ(std::vector<float>(mFrame.mArea, mFrame.mArea + 4), (std::vector<float>{0, 0, 1023, 767}));
    EXPECT_EQ(mCaptionWindow.mCaption, u"Community");
    ASSERT_NE(panel.GetWebWindow(), nullptr);
    ASSERT_EQ(mContent.mChildren.size(), 1u);
    EXPECT_EQ(mContent.mChildren[0], static_cast<IUIWindow*>(panel.GetWebWindow()));
    // The content area runs from 10 to 409 and from 20 to 319 with both edges included: 409 - 10 +
    // 1 = 400 and 319 - 20 + 1 = 300.
    EXPECT_EQ(panel.GetWebWindow()->GetView()->Width(), 400);
    EXPECT_EQ(panel.GetWebWindow()->GetView()->Height(), 300);
    EXPECT_EQ(panel.GetURL(), "https://www.test/community.php");
    EXPECT_EQ(panel.GetName(), "community");
    EXPECT_EQ(panel.GetValue(), 3);
}

TEST_F(WebBrowserUITest, EveryFailedLookupEndsOpenWithFalse)
{
    struct Case
    {
        const char* what;
        bool loads;
        uint32_t missing;
        bool factory;
        bool unloaded;
    };
    const Case cases[] = {
        {"layout does not load", false, 0, true, true},
        {"no frame", true, kWebBrowserFrameId, true, false},
        {"no caption", true, kWebBrowserCaptionId, true, false},
        {"no content", true, kWebBrowserContentId, true, false},
        {"no factory", true, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        cFakeLayout layout(mLog);
        cFakeLayouts layouts(layout);
        gNeighbourServices.mUILayouts = &layouts;
        layout.mLoads = c.loads;
        layout.mWindows = mLayout.mWindows;
        layout.mWindows.erase(c.missing);
        cWebBrowserUI* panel = new cWebBrowserUI();
        EXPECT_FALSE(panel->Open(c.factory ? &mFactory : nullptr, nullptr, "https://www.test/", nullptr, nullptr, 0, 0));
        // Unload is expected only when the load itself failed; after a failed lookup the layout is
        // still loaded at this point.
        EXPECT_EQ(mLog.Count("layout.unload"), c.unloaded ? 1u : 0u);
        EXPECT_EQ(panel->GetWebWindow(), nullptr);
        panel->Release();
    }
}

TEST_F(WebBrowserUITest, OpenSizedCentresTheFrameInTheMainArea)
{
    cWebBrowserUI panel;
    // OpenSized has no factory parameter and takes the one of the game UI.
    mGameUI.mpWebWindowFactory = &mFactory;
    ASSERT_TRUE(panel.OpenSized(nullptr, u"Sized", 200.0f, 100.0f, 0x1234));
    EXPECT_GE(mLog.Index("layout.load 00001234 40464100 0510a95b 0 05b598fa"), 0);
    // The main area's centre is 1023 / 2 = 511.5 and 767 / 2 = 383.5; half the size on each side
    // gives 411.5 to 611.5 and 333.5 to 433.5.
    EXPECT_EQ(std::vector<float>(mFrame.mArea, mFrame.mArea + 4), (std::vector<float>{411.5f, 333.5f, 611.5f, 433.5f}));
    EXPECT_TRUE(panel.GetURL().empty());
}

TEST_F(WebBrowserUITest, ShowHideAndCloseBelongToTheGameUI)
{
    cWebBrowserUI panel;
    ASSERT_TRUE(panel.Open(&mFactory, nullptr, "https://www.test/", nullptr, nullptr, 0, 0x439638C7));
    panel.ShowAndNavigate("https://www.test/x", nullptr);
    panel.Hide();
    panel.Close();
    EXPECT_GE(mLog.Index("panel 439638c7.show https://www.test/x"), 0);
    EXPECT_GE(mLog.Index("panel 439638c7.hide"), 0);
    EXPECT_GE(mLog.Index("panel 439638c7.close"), 0);
}

} // namespace
