/*
 * Tests the web window on a headless engine: its start, its tokens, the loading of paths and
 * addresses, input and drawing. The central path is the token: LoadPage asks the platform for one,
 * SendToken delivers it through the message server, the window reloads the page, and the request
 * of that reload takes the headers. Tests follow it through the engine's call log, the platform's
 * request counter and the count of message handlers. The fixture's manual clock lets the 30 second
 * rule be tested without waiting.
 */
#include "web/ui/tests/WebUiFakes.h"

#include "web/ui/UIWebWindowFactory.h"

namespace {

class UIWebWindowTest : public cWebUiFixture
{
protected:
    void SetUp() override
    {
        cWebUiFixture::SetUp();
        // The factory is gone when SetUp returns, so the window must work without it.
        cUIWebWindowFactory factory;
        // The last argument picks the transparent material; the window handed back is owned here
        // and released in TearDown.
        ASSERT_TRUE(factory.CreateWebWindow(mWindow, u"News", 400, 300, true));
        mPlatform.mSessionKey = "session-key";
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed assertion in SetUp, when there may be no
        // window. The release comes before the fixture takes the engine services and the message
        // server away.
        if (mWindow)
            mWindow->Release();
        cWebUiFixture::TearDown();
    }

    cUIWebWindow* mWindow = nullptr;
};

TEST_F(UIWebWindowTest, StartsItsViewBindsTheEighteenNamesInOrderAndTakesTheTransparentMaterial)
{
    ASSERT_NE(mWindow->GetView(), nullptr);
    EXPECT_STREQ(mWindow->GetView()->GetName(), "WebWindow");
    EXPECT_EQ(mWindow->GetName(), u"News");
    std::vector<std::string> binds;
    // rfind with position 0 matches at the start of the line alone, so it acts as a starts-with
    // test.
    for (const std::string& line : Engine().CallLog())
        if (line.rfind("Bind(", 0) == 0)
            binds.push_back(line);
    const std::vector<std::string> expected = {
        "Bind(callOrvelNet)",      "Bind(closeWindow)",    "Bind(closeBRSWindow)",     "Bind(closeSurveyWindow)",
        "Bind(editCreature)",      "Bind(getLobbyMembersAsJSON)", "Bind(getFriendsAsJSON)", "Bind(getBlockedPlayersAsJSON)",
        "Bind(followPlayer)",      "Bind(unfollowPlayer)", "Bind(blockPlayer)",        "Bind(unblockPlayer)",
        "Bind(inviteToGroup)",     "Bind(sendTellToPlayer)", "Bind(setGameOption)",    "Bind(setSelectedFriend)",
        "Bind(registrationEmail)", "Bind(openExternalBrowser)"};
    EXPECT_EQ(binds, expected);
    EXPECT_GE(mLog.Index("material.name ui_web_browser_transparent"), 0);
    EXPECT_GE(mLog.Index("material.texture 1"), 0);
    EXPECT_EQ(mWindow->GetMaterial(), &mWindows.mMaterial);
}

TEST_F(UIWebWindowTest, AsksForOneTokenPerPageWithinThirtySeconds)
{
    mWindow->LoadPage("https://webapi.test/community/index.php");
    EXPECT_EQ(mPlatform.mWebTokenRequests, 1);
    // 29999 ms is still inside the limit; one more makes 30000, and at exactly 30 s a new token is
    // asked for.
    mClock.AdvanceMilliseconds(29999);
    mWindow->LoadPage("https://webapi.test/community/index.php");
    EXPECT_EQ(mPlatform.mWebTokenRequests, 1) << "same page within 30 s";
    mClock.AdvanceMilliseconds(1);
    mWindow->LoadPage("https://webapi.test/community/index.php");
    EXPECT_EQ(mPlatform.mWebTokenRequests, 2) << "30 s later";
    // The host is matched without regard to case, and a new page asks at once although no time has
    // passed.
    mWindow->LoadPage("https://WWW.test/other.php");
    EXPECT_EQ(mPlatform.mWebTokenRequests, 3) << "another page of a registered host";
}

TEST_F(UIWebWindowTest, AddressesOutsideTheRegisteredHostsOverHttpsAskForNothing)
{
    // Each address breaks one condition: plain http, an unknown host, a registered name that is
    // only the start of a longer host, a user name before the host, and an explicit port.
    for (const char* url : {"http://webapi.test/page.php", "https://elsewhere.example/page.php",
                            "https://webapi.test.example/page.php", "https://user@webapi.test/page.php",
                            "https://webapi.test:8443/page.php"})
    {
        mWindow->LoadPage(url);
        EXPECT_EQ(mPlatform.mWebTokenRequests, 0) << url;
    }
}

TEST_F(UIWebWindowTest, TheRequestAfterTheTokenCarriesBothHeadersOnce)
{
    mWindow->LoadPage("https://webapi.test/page.php");
    // The load made by LoadPage may be in the log already, so the token's reload is measured as a
    // difference of one.
    const size_t loadsBefore = size_t(std::count(Engine().CallLog().begin(), Engine().CallLog().end(),
                                                 "LoadURL(https://webapi.test/page.php)"));
    SendToken("tok-123");
    EXPECT_EQ(std::count(Engine().CallLog().begin(), Engine().CallLog().end(), "LoadURL(https://webapi.test/page.php)"),
              ptrdiff_t(loadsBefore + 1))
        << "the token's arrival reloads the page";
    EXPECT_EQ(mServer.GetHandlerCount(0x08AEA025), 0u) << "the window stops listening for tokens";

    // The reload's own request carries them.
    ASSERT_FALSE(Engine().Requests().empty());
    ZoWebKit::WebHeaderMap first = Engine().Requests().back();
    ASSERT_NE(first.Get("X-Pellwin-Auth-Token"), nullptr);
    EXPECT_EQ(*first.Get("X-Pellwin-Auth-Token"), "tok-123");
    ASSERT_NE(first.Get("X-Varda-Session-Key"), nullptr);
    EXPECT_EQ(*first.Get("X-Varda-Session-Key"), "session-key");

    // The same address again: the first request used the token up, so neither header comes back.
    ZoWebKit::WebHeaderMap second = Request(*mWindow, u"https://webapi.test/page.php");
    EXPECT_EQ(second.Get("X-Pellwin-Auth-Token"), nullptr);
    EXPECT_EQ(second.Get("X-Varda-Session-Key"), nullptr);
}

TEST_F(UIWebWindowTest, WithoutASessionKeyOnlyTheTokenIsSent)
{
    mPlatform.mSessionKey.clear();
    mWindow->LoadPage("https://webapi.test/page.php");
    SendToken("tok");
    ASSERT_FALSE(Engine().Requests().empty());
    ZoWebKit::WebHeaderMap headers = Engine().Requests().back();
    EXPECT_NE(headers.Get("X-Pellwin-Auth-Token"), nullptr);
    EXPECT_EQ(headers.Get("X-Varda-Session-Key"), nullptr);
}

TEST_F(UIWebWindowTest, ATokenIsNeverPutIntoARequestToAnotherHost)
{
    mWindow->LoadPage("https://webapi.test/page.php");
    mWindow->SetAuthToken("tok"); // held, without the reload that would take it at once
    // The first address has another host; the second has the right host but would send the token
    // unencrypted.
    for (const char16_t* url : {u"https://tracker.example/pixel.gif", u"http://webapi.test/page.php"})
    {
        ZoWebKit::WebHeaderMap headers = Request(*mWindow, url);
        EXPECT_EQ(headers.Get("X-Pellwin-Auth-Token"), nullptr);
        EXPECT_EQ(headers.Get("X-Varda-Session-Key"), nullptr);
    }
    EXPECT_TRUE(mWindow->IsTokenPending()) << "kept for the web service's own request";
    EXPECT_NE(Request(*mWindow, u"https://webapi.test/page.php").Get("X-Pellwin-Auth-Token"), nullptr);
}

TEST_F(UIWebWindowTest, AnAccountReplyOnTheTokenIdIsNoToken)
{
    mWindow->LoadPage("https://webapi.test/page.php");
    auto* reply = new OV::MessageBasicRC(0x08AEA025, 1);
    reply->AddRef();
    // The message has the token's id, but parameter 0 is a pointer and not a string. The window
    // has to tell the two apart before it takes the parameter as a token.
    int record = 0;
    reply->SetPointer(0, &record);
    mServer.Send(0x08AEA025, reply);
    reply->Release();
    EXPECT_FALSE(mWindow->IsTokenPending());
    EXPECT_EQ(mServer.GetHandlerCount(0x08AEA025), 1u) << "still waiting for the token";
}

TEST_F(UIWebWindowTest, NoTokenWithoutAnAnswerFromThePlatform)
{
    mPlatform.mWebTokenAnswer = false;
    mWindow->LoadPage("https://webapi.test/page.php");
    // The request is counted even though it fails; with no answer to expect, the window leaves no
    // handler behind.
    EXPECT_EQ(mPlatform.mWebTokenRequests, 1);
    EXPECT_EQ(mServer.GetHandlerCount(0x08AEA025), 0u);
}

TEST_F(UIWebWindowTest, UserPathsLoadAsMappedFilesAndAddressesAsURLs)
{
    mWindow->LoadPage("user:/pages/help.html");
    // The fixture maps user data to the User folder below WebUiRoot, and the path after "user:" is
    // appended to it.
    EXPECT_EQ(mWindow->GetURL(), "file://" + WebUiRoot() + "/User/pages/help.html");
    mWindow->LoadPage("https://www.test/news.php");
    EXPECT_EQ(mWindow->GetURL(), "https://www.test/news.php");
    EXPECT_FALSE(mWindow->LoadPage("user:/../outside.html")) << "a path that leaves its folder";
}

TEST_F(UIWebWindowTest, InputCapturesTheMouseAndUpdateAsksForARedraw)
{
    WebViewMouseEvent event;
    event.x = 5;
    event.y = 5;
    mWindow->OnMouseDown(event);
    mWindow->OnMouseUp(event);
    EXPECT_GE(mLog.Index("windows.capture 1"), 0);
    EXPECT_GT(mLog.Index("windows.capture 0"), mLog.Index("windows.capture 1"));
    EXPECT_TRUE(mWindow->OnUpdate());
    EXPECT_EQ(mWindow->GetRedrawRequests(), 1);
}

TEST_F(UIWebWindowTest, OnDrawGivesThePageEntryThePageTextureAndDrawsThePageDrawable)
{
    // Knows one entry id and notes every id it is asked for, so the test can tell that OnDraw
    // looks up that entry and no other.
    struct Drawing final : IUIDrawingObject
    {
        explicit Drawing(cCallLog& log) : mEntry(log) {}
        IUIMaterial* GetEntry(uint32_t id) override
        {
            mAsked.push_back(id);
            return id == 0x5234B49 ? &mEntry : nullptr;
        }
        cFakeMaterial mEntry;
        std::vector<uint32_t> mAsked;
    } drawing(mLog);
    struct Context final : IUIDrawContext
    {
        // The two arrays belong to the caller, so they are copied for the checks after OnDraw.
        void DrawImage(const sUIImageDrawable& drawable, const float destination[4], const float source[4]) override
        {
            mDrawn.push_back(drawable);
            mDestination.assign(destination, destination + 4);
            mSource.assign(source, source + 4);
        }
        std::vector<sUIImageDrawable> mDrawn;
        std::vector<float> mDestination, mSource;
    } context;
    mWindow->SetDrawingObject(&drawing);
    // Creating the window has logged the same line already, so only the increase counts.
    const size_t before = mLog.Count("material.texture 1");
    ASSERT_TRUE(mWindow->OnDraw(context));
    EXPECT_EQ(drawing.mAsked, (std::vector<uint32_t>{0x5234B49}));
    EXPECT_EQ(mLog.Count("material.texture 1"), before + 1);
    ASSERT_EQ(context.mDrawn.size(), 1u);
    const sUIImageDrawable& page = context.mDrawn[0];
    EXPECT_EQ(page.mImage, mWindow->GetView()->GetTexture());
    EXPECT_EQ(page.mWidth, 400.0f);
    EXPECT_EQ(page.mHeight, 300.0f);
    EXPECT_EQ(page.mX, 0.0f);
    EXPECT_EQ(page.mY, 0.0f);
    EXPECT_EQ(page.mUScale, 1.0f);
    EXPECT_EQ(page.mVScale, 1.0f);
    EXPECT_EQ(page.mFlags, 14u);
    // The whole window is the target in pixels, and the whole texture is the source, given as
    // fractions from 0 to 1.
    EXPECT_EQ(context.mDestination, (std::vector<float>{0, 0, 400, 300}));
    EXPECT_EQ(context.mSource, (std::vector<float>{0, 0, 1, 1}));
    // Without a drawing object the page is still drawn.
    mWindow->SetDrawingObject(nullptr);
    EXPECT_TRUE(mWindow->OnDraw(context));
    EXPECT_EQ(context.mDrawn.size(), 2u);
}

TEST_F(UIWebWindowTest, TheGameUICreatorMakesAnOpaqueWindowOrNothing)
{
    IWebWindow* window = CreateUIWebWindow("cUIWebWindow", 200, 100);
    ASSERT_NE(window, nullptr);
    EXPECT_GE(mLog.Index("material.name ui_web_browser_opaque"), 0);
    window->Release();
}

TEST(UIWebWindowAlone, AViewThatCannotStartEndsInitWithFalse)
{
    // The path stays set after this test; cWebUiFixture::SetUp writes its own again before each of
    // its tests.
    SetWebEngineLibraryPath("/nonexistent/libZoWebKit.so");
    cUIWebWindowFactory factory;
    cUIWebWindow* window = nullptr;
    EXPECT_FALSE(factory.CreateWebWindow(window, u"x", 10, 10, false));
    // On failure the out parameter stays null, so there is nothing to release.
    EXPECT_EQ(window, nullptr);
}

} // namespace
