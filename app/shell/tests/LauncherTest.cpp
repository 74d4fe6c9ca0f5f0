#include "app/shell/patch/Launcher.h"
#include "app/shell/AppLog.h"
#include "app/shell/tests/PatchTestSupport.h"
#include "app/shell/tests/ShellTestSupport.h"

#include "compat/win32/Win32Layer.h"

#include "Core/AxlKernel/input/InputSource.h"
#include "Core/AxlKernel/input/VirtualKeys.h"
#include "Core/AxlKernel/system/ShellOpen.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The text a script string literal stands for (the escapes the launcher writes).
std::string DecodeScriptString(const std::string& literal)
{
    std::string out;
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] != '\\') {
            out += literal[i];
            continue;
        }
        const char kind = literal[++i];
        if (kind == 'n')
            out += '\n';
        else if (kind == 'r')
            out += '\r';
        else if (kind == 'x') {
            out += char(std::stoi(literal.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (kind == 'u') {
            const int code = std::stoi(literal.substr(i + 1, 4), nullptr, 16);
            out += ConvertToString8FromString16(std::u16string(1, char16_t(code)));
            i += 4;
        } else
            out += kind;
    }
    return out;
}

std::u16string gNoPatchesText = u"Up to date";

std::u16string Texts(uint32_t id)
{
    if (id == PatcherTexts::kNoPatches)
        return gNoPatchesText;
    return u"";
}

struct LauncherTest : ::testing::Test
{
    void SetUp() override
    {
        AppLogCapture(true);
        Win32Layer::Reset();
        mServer.Init();
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        gNoPatchesText = u"Up to date";
        mFake.mReply.mValid = true;
    }

    void TearDown() override
    {
        mLauncher.reset();
        Zo::Messaging::SetMessageServer(mPrevious);
        Zo::IO::SetShellLauncher(nullptr);
        AppLogCapture(false);
    }

    cLauncher& Open()
    {
        Patcher::Setup setup;
        setup.mClient = &mFake;
        setup.mWeb = &mFake;
        setup.mPatchesFolder = ConvertToString16FromString8(mScratch.Str() + "/");
        setup.mLocale = "en-us";
        setup.mLogToFile = false;
        setup.mTexts = &Texts;
        mLauncher = std::make_unique<cLauncher>(setup);
        EXPECT_TRUE(mLauncher->Open());
        return *mLauncher;
    }

    // The bootstrap reply arrives and the page loads.
    void ReplyAndLoad()
    {
        mFake.RunJobs();
        mLauncher->GetWebView()->FirePageLoaded();
    }

    std::vector<std::string> PageCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& line : mLauncher->GetWebView()->CallLog())
            if (line.rfind("Evaluate(", 0) == 0)
                calls.push_back(line.substr(9, line.size() - 10));
        return calls;
    }

    size_t CountCalls(const std::string& prefix) const
    {
        const auto calls = PageCalls();
        return size_t(std::count_if(calls.begin(), calls.end(),
                                    [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }

    ScratchFolder mScratch{"launcher"};
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScopedClock{mClock};
    Zo::Input::cManualInputSource mInput;
    Zo::Input::cScopedInputSource mScopedInput{mInput};
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
    FakePatchServices mFake{&mServer};
    std::unique_ptr<cLauncher> mLauncher;
};

TEST_F(LauncherTest, PlayHeldBackIsReleasedByCtrlPOnlyWithFlag8)
{
    for (uint32_t flags : {cLauncher::kFlagHoldPlay | cLauncher::kFlagCtrlPReleases, cLauncher::kFlagHoldPlay}) {
        mFake.mReply.mFlags = flags;
        Open();
        ReplyAndLoad();
        EXPECT_TRUE(mLauncher->Step());
        EXPECT_FALSE(mLauncher->IsPlayEnabled());
        mInput.SetKeyDown(Zo::Input::VK_CONTROL, true);
        mInput.SetKeyDown('P', true);
        EXPECT_TRUE(mLauncher->Step());
        mInput.ReleaseAll();
        const bool released = (flags & cLauncher::kFlagCtrlPReleases) != 0;
        EXPECT_EQ(mLauncher->IsPlayEnabled(), released) << flags;
        EXPECT_EQ(CountCalls("setPlayButtonActive()"), released ? 1u : 0u);
        if (released) {
            const auto calls = PageCalls();
            const auto play = std::find(calls.begin(), calls.end(), "setPlayButtonActive()");
            ASSERT_NE(play + 1, calls.end());
            EXPECT_EQ(*(play + 1), "updateProgressBar(1.0)");
        }
    }
}

TEST_F(LauncherTest, ShowsTheBuiltInPageWithTheVersionAndNotes)
{
    mFake.mReply.mText = "Patch notes";
    Open();
    ReplyAndLoad();
    EXPECT_EQ(mLauncher->GetWebView()->GetAddress(), cLauncher::kBuiltInPage);
    EXPECT_TRUE(IsWindowVisible(mLauncher->GetWindow()));
    EXPECT_EQ(PageCalls(), (std::vector<std::string>{"updateBottomrightProgressComment( \"Version: 5.2.0.44\" )",
                                                     "setPatchNotes( \"Patch notes\" )"}));
}

TEST_F(LauncherTest, Flag2ShowsTheGivenPageWithoutNotes)
{
    mFake.mReply.mFlags = cLauncher::kFlagTextIsAddress;
    mFake.mReply.mText = "https://example.org/launcher.html";
    Open();
    ReplyAndLoad();
    EXPECT_EQ(mLauncher->GetWebView()->GetAddress(), "https://example.org/launcher.html");
    EXPECT_EQ(CountCalls("setPatchNotes"), 0u);
    EXPECT_EQ(CountCalls("setStickyMessage"), 0u);
}

TEST_F(LauncherTest, ProgressIsSentOnlyWhenItChanges)
{
    Open();
    ReplyAndLoad();
    for (int i = 0; i < 5; ++i)
        mLauncher->Step();
    // Nothing to patch: play is enabled once, progress then reads 0 and is never sent again.
    EXPECT_EQ(CountCalls("updateProgressBar(1.0)"), 1u);
    EXPECT_EQ(CountCalls("updateProgressBar("), 1u);
    EXPECT_EQ(CountCalls("updateBottomleftProgressComment("), 1u);
}

TEST_F(LauncherTest, TextsReachThePageAsTheyAre)
{
    gNoPatchesText = u"He said \"go\" </script><b>\\ \u2028 line";
    Open();
    ReplyAndLoad();
    mLauncher->Step();
    const auto calls = PageCalls();
    const auto status = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("updateBottomleftProgressComment( \"", 0) == 0;
    });
    ASSERT_NE(status, calls.end());
    const std::string prefix = "updateBottomleftProgressComment( \"";
    const std::string literal = status->substr(prefix.size(), status->size() - prefix.size() - 3);
    EXPECT_EQ(status->substr(status->size() - 3), "\" )");
    EXPECT_EQ(literal.find('"'), literal.find("\\\"") + 1); // every quote escaped
    EXPECT_EQ(literal.find("</"), std::string::npos);
    EXPECT_EQ(DecodeScriptString(literal), ConvertToString8FromString16(gNoPatchesText));
}

TEST_F(LauncherTest, TheWindowDragsByItsTopStripAndRefusesToGrow)
{
    Open();
    ReplyAndLoad();
    HWND window = mLauncher->GetWindow();
    // A popup of 800 x 600 centred on the work area (0, 0, 1920, 1040).
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 560);
    EXPECT_EQ(rect.top, 220);
    EXPECT_EQ(rect.right - rect.left, 800);
    EXPECT_EQ(rect.bottom - rect.top, 600);
    EXPECT_EQ(DWORD(GetWindowLongPtrW(window, GWL_STYLE)) & WS_POPUP, WS_POPUP);
    EXPECT_EQ(Win32Layer::GetTitle(window), u"Quillmoor");
    const auto hit = [&](int32_t x, int32_t y) {
        return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(rect.left + x, rect.top + y));
    };
    EXPECT_EQ(hit(700, 20), HTCAPTION);
    EXPECT_NE(hit(750, 20), HTCAPTION);
    EXPECT_NE(hit(700, 40), HTCAPTION);

    WINDOWPOS grow{window, nullptr, 0, 0, 1024, 768, 0};
    SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&grow));
    EXPECT_EQ(grow.flags, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    WINDOWPOS same{window, nullptr, 10, 10, 800, 600, 0};
    SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&same));
    EXPECT_EQ(same.flags, 0u);
}

TEST_F(LauncherTest, InputGoesToThePage)
{
    Open();
    ReplyAndLoad();
    HWND window = mLauncher->GetWindow();
    mLauncher->GetWebView()->ClearCallLog();
    SendMessageW(window, WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(10, 20));
    SendMessageW(window, WM_RBUTTONUP, MK_CONTROL, MAKELPARAM(10, 20));
    SendMessageW(window, WM_MOUSEMOVE, MK_SHIFT | MK_CONTROL, MAKELPARAM(7, 5));
    SendMessageW(window, WM_KEYDOWN, 65, 0);
    RECT rect{};
    GetWindowRect(window, &rect);
    SendMessageW(window, WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16, MAKELPARAM(rect.left + 3, rect.top + 4));
    EXPECT_EQ(mLauncher->GetWebView()->CallLog(),
              (std::vector<std::string>{"ButtonDown(1000,10,20,1)", "ButtonUp(1002,10,20,2)", "MouseMove(7,5,3)",
                                        "KeyDown(65,0)", "Wheel(-120,3,4)"}));
}

TEST_F(LauncherTest, PlayAndCloseEndTheLoop)
{
    Open();
    ReplyAndLoad();
    std::u16string result;
    ASSERT_TRUE(mLauncher->GetWebView()->FireScriptCall("playCurrentApp", {}, result));
    EXPECT_TRUE(mLauncher->RunLoop());
    // Nothing is left that would end the game's own loop.
    EXPECT_EQ(Win32Layer::QueuedCount(), 0u);
    Open();
    ReplyAndLoad();
    ASSERT_TRUE(mLauncher->GetWebView()->FireScriptCall("closeCurrentApp", {}, result));
    EXPECT_FALSE(mLauncher->RunLoop());
}

TEST_F(LauncherTest, OpenBrowserOpensWebAddressesOnly)
{
    std::vector<std::vector<std::string>> opened;
    Zo::IO::SetShellLauncher([&](const std::vector<std::string>& arguments) {
        opened.push_back(arguments);
        return true;
    });
    Open();
    ReplyAndLoad();
    std::u16string result;
    for (const char16_t* address : {u"https://example.org/news", u"file:///etc/passwd", u"javascript:alert(1)",
                                    u"/usr/bin/xterm", u"HTTP://example.org/"})
        mLauncher->GetWebView()->FireScriptCall("openBrowser", {address}, result);
    mLauncher->GetWebView()->FireScriptCall("openBrowser", {}, result);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].back(), "https://example.org/news");
    EXPECT_EQ(opened[1].back(), "HTTP://example.org/");
    ASSERT_TRUE(mLauncher->GetWebView()->FireScriptCall("getLocaleId", {}, result));
    EXPECT_EQ(result, u"en-us");
}

TEST_F(LauncherTest, WithoutABootstrapReplyTheBuiltInPageShowsAfterAWait)
{
    Open();
    mLauncher->Step();
    EXPECT_EQ(mLauncher->GetWindow(), nullptr);
    mClock.AdvanceMilliseconds(cLauncher::kBootstrapWaitMs);
    mLauncher->Step();
    ASSERT_NE(mLauncher->GetWindow(), nullptr);
    EXPECT_EQ(mLauncher->GetWebView()->GetAddress(), cLauncher::kBuiltInPage);
    mLauncher->GetWebView()->FirePageLoaded();
    for (int i = 0; i < 3; ++i)
        mLauncher->Step();
    EXPECT_TRUE(IsWindowVisible(mLauncher->GetWindow()));
    EXPECT_FALSE(mLauncher->IsPlayEnabled());
}

} // namespace
