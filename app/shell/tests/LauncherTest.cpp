/*
 * Runs the launcher window, its web page and its patcher without a network or a display. The
 * fixture supplies a headless web engine, a transport that serves one fixed page, fake patch
 * services, and clocks and keys moved by hand. Open builds a launcher, ReplyAndLoad lets the fake
 * bootstrap reply arrive and the page load, and Step or RunLoop advances it. Results are read
 * mainly from the engine's call log, the window state and the captured program log. Engine, clock,
 * input source and message server are global, so SetUp and TearDown install and remove them in a
 * fixed order.
 */
#include "app/shell/patch/Launcher.h"
#include "app/shell/App.h"
#include "app/kernel/AppLog.h"
#include "app/shell/LoadingMode.h"
#include "app/shell/tests/PatchTestSupport.h"
#include "app/shell/tests/ShellTestSupport.h"

#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "compat/webengine/HeadlessWebEngine.h"
#include "compat/win32/Win32Layer.h"
#include "web/webkit/WebKitHost.h"
#include "web/webkit/WebView.h"

#include "Core/AxlKernel/input/InputSource.h"
#include "Core/AxlKernel/input/VirtualKeys.h"
#include "Core/AxlKernel/system/ShellOpen.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// The text a script string literal stands for (the escapes the launcher writes).
std::string DecodeScriptString(const std::string& literal)
{
    // Reverses the launcher's escaping, so a test can compare what the page would receive with the
    // original text.
    std::string out;
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] != '\\') {
            out += literal[i];
            continue;
        }
        // The index moves from the backslash to the letter after it, and that letter decides how
        // many digits follow.
        const char kind = literal[++i];
        if (kind == 'n')
            out += '\n';
        else if (kind == 'r')
            out += '\r';
        else if (kind == 'x') {
            // For \x3C the index stands on the x, the two digits 3C give 60, the character <, and
            // the index then skips them before the loop steps on.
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

// This is a global because the patcher takes its texts through a plain function pointer, which
// cannot carry state. SetUp restores it after a test has changed it.
std::u16string gNoPatchesText = u"Up to date";

// Every page the launcher asks for, whatever its scheme, is this document.
constexpr const char* kPage = "<html>launcher</html>";

// Finishes a job in its first Transfer: status 200, the whole page to the sink, then done. Neither
// the address nor the scheme is looked at.
class PageTransport final : public ZoWebKit::IWebTransportHandler
{
public:
    bool Init(ZoWebKit::WebTransportJob&) override { return true; }
    bool Connect(ZoWebKit::WebTransportJob&) override { return true; }
    ZoWebKit::WebTransferState Transfer(ZoWebKit::WebTransportJob& job) override
    {
        job.status = 200;
        job.sink->Data(job, kPage, std::strlen(kPage));
        return ZoWebKit::WebTransferState::kDone;
    }
    void Shutdown(ZoWebKit::WebTransportJob&) override {}
};

std::u16string Texts(uint32_t id)
{
    // Any other text id gives an empty string, so the no-patches text is the one status text a
    // test can recognise.
    if (id == PatcherTexts::kNoPatches)
        return gNoPatchesText;
    return u"";
}

// Sleeps pass virtual time; the third one is interrupted by SIGTERM, as from a terminal. A
// loop that misses the signal is ended by a quit message a little later.
class SignallingClock final : public Zo::Time::IClockSource
{
public:
    uint32_t TickCount() override { return mClock.TickCount(); }
    uint64_t PerformanceCounter() override { return mClock.PerformanceCounter(); }
    uint64_t PerformanceFrequency() override { return mClock.PerformanceFrequency(); }
    uint64_t TimeStampCounter() override { return mClock.TimeStampCounter(); }
    int64_t WallTimeMicroseconds() override { return mClock.WallTimeMicroseconds(); }
    void Sleep(uint32_t milliseconds) override
    {
        // Waiting moves the inner manual clock, so a loop with many sleeps takes no real time.
        mClock.Sleep(milliseconds);
        // The raise returns after the handler has run, so the quit request is already in place
        // when the launcher's loop comes back from its sleep.
        if (++mSleeps == 3)
            std::raise(SIGTERM);
        else if (mSleeps == 50)
            PostQuitMessage(0);
    }

private:
    Zo::Time::cManualClock mClock;
    int mSleeps = 0;
};

// The program's own handler, as main installs it.
volatile std::sig_atomic_t gProgramHandlerCalls = 0;
void ProgramHandler(int)
{
    // The counter tells how often the signal reached this handler, which would stay at 0 if the
    // launcher had put its own handler in front.
    gProgramHandlerCalls = gProgramHandlerCalls + 1;
    App::RequestQuitFromSignal();
}

// Each test gets its own server, clock, keys and fake services, while the launcher is made on
// demand by Open.
struct LauncherTest : ::testing::Test
{
    void SetUp() override
    {
        AppLogCapture(true);
        Win32Layer::Reset();
        mServer.Init();
        // The former server is kept because the launcher and the fakes find theirs through this
        // global, and TearDown has to put it back.
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        gNoPatchesText = u"Up to date";
        mFake.mReply.mValid = true;
        // The engine library as the build makes it; the built-in page's "game" scheme and the
        // web's schemes all serve kPage.
        SetWebEngineLibraryPath(QmTest::TestPath("QM_WEB_ENGINE_LIBRARY"));
        const std::u16string scheme = u"game";
        // The property list must carry this key before it is added, since the manager finds lists
        // by their key.
        mList->SetResourceKey({kWebEnginePropertyList, 0, 0});
        mList->SetProperty(kPropWebResourceScheme, ZoVariant().SetString16(&scheme));
        mProperties.Add(mList.get());
        SetTransports(true);
    }

    void TearDown() override
    {
        // The launcher goes first, because its web view belongs to the engine that is unloaded
        // next. The transports and the library path are cleared after nothing can use them.
        mLauncher.reset();
        UnloadWebEngine();
        SetWebKitHostServices({});
        SetWebEngineLibraryPath("");
        Zo::Messaging::SetMessageServer(mPrevious);
        Zo::IO::SetShellLauncher(nullptr);
        AppLogCapture(false);
    }

    static void SetTransports(bool withResourceScheme)
    {
        WebKitHostServices services;
        services.makeHttpHandler = [] { return std::make_unique<PageTransport>(); };
        // Without the resource scheme the maker returns null, so the built-in page has no
        // transport while web addresses still load.
        services.makeResourceHandler = [withResourceScheme]() -> std::unique_ptr<ZoWebKit::IWebTransportHandler> {
            return withResourceScheme ? std::make_unique<PageTransport>() : nullptr;
        };
        SetWebKitHostServices(services);
    }

    cLauncher& Open()
    {
        // One launcher at a time: the last one's view goes (and the engine with it) first.
        mLauncher.reset();
        Patcher::Setup setup;
        // One fake plays both the patch client and the web side, so its RunJobs delivers
        // everything the patcher waits for.
        setup.mClient = &mFake;
        setup.mWeb = &mFake;
        // Patches go to the scratch folder; the slash makes the path a folder prefix.
        setup.mPatchesFolder = ConvertToString16FromString8(mScratch.Str() + "/");
        setup.mLocale = "en-us";
        setup.mLogToFile = false;
        setup.mTexts = &Texts;
        mLauncher = std::make_unique<cLauncher>(setup);
        // Open returns before the bootstrap reply is in, so a test can look at this state too and
        // calls ReplyAndLoad when it wants the page.
        EXPECT_TRUE(mLauncher->Open());
        return *mLauncher;
    }

    // The bootstrap reply arrives; the page it names loads through the engine.
    void ReplyAndLoad() { mFake.RunJobs(); }

    static ZoWebKit::HeadlessWebEngine& Engine()
    {
        // The cast relies on the loaded library being the headless build, and an engine exists
        // only while a web view is open.
        return static_cast<ZoWebKit::HeadlessWebEngine&>(*GetWebKitHost().Engine());
    }

    // The page calls name with texts; result receives its answer ("<none>" without one).
    bool FireScriptCall(const std::string& name, const std::vector<std::u16string>& arguments,
                        std::u16string* result = nullptr)
    {
        std::vector<ZoWebKit::WebJSValue> values(arguments.size());
        for (size_t i = 0; i < arguments.size(); ++i) {
            // All arguments go in as strings. The return value says whether the launcher had bound
            // the name at all, apart from what it answered.
            values[i].type = ZoWebKit::WebJSType::kString;
            values[i].string.text = arguments[i];
        }
        ZoWebKit::WebJSValue answer;
        auto* page = static_cast<ZoWebKit::HeadlessWebView*>(mLauncher->GetWebView()->EngineView());
        const bool bound = page->FireScriptCall(name, values, answer);
        if (result != nullptr)
            *result = answer.type == ZoWebKit::WebJSType::kString ? answer.string.text : u"<none>";
        return bound;
    }

    std::vector<std::string> PageCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& line : Engine().CallLog())
            if (line.rfind("Execute(", 0) == 0)
                calls.push_back(line.substr(8, line.size() - 9));
        return calls;
    }

    size_t CountCalls(const std::string& prefix) const
    {
        const auto calls = PageCalls();
        // A prefix match lets a test count one exact call or, with the prefix ending at the
        // bracket, the calls with any argument.
        return size_t(std::count_if(calls.begin(), calls.end(),
                                    [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }

    // The launcher is declared last and so is destroyed first, before the clock, input source and
    // server above it.
    ScratchFolder mScratch{"launcher"};
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScopedClock{mClock};
    Zo::Input::cManualInputSource mInput;
    Zo::Input::cScopedInputSource mScopedInput{mInput};
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
    FakePatchServices mFake{&mServer};
    KernelTest::FakePropertyManager mProperties;
    KernelTest::Held<cPropertyList> mList;
    std::unique_ptr<cLauncher> mLauncher;
};

TEST_F(LauncherTest, PlayHeldBackIsReleasedByCtrlPOnlyWithFlag8)
{
    // The first pass holds play back and allows the release, the second only holds it back, so the
    // same keys must have no effect there.
    for (uint32_t flags : {cLauncher::kFlagHoldPlay | cLauncher::kFlagCtrlPReleases, cLauncher::kFlagHoldPlay}) {
        mFake.mReply.mFlags = flags;
        Open();
        ReplyAndLoad();
        // A step without keys comes first, to show that play is really held back and not just
        // late.
        EXPECT_TRUE(mLauncher->Step());
        EXPECT_FALSE(mLauncher->IsPlayEnabled());
        mInput.SetKeyDown(Zo::Input::VK_CONTROL, true);
        mInput.SetKeyDown('P', true);
        EXPECT_TRUE(mLauncher->Step());
        // The keys are let go so that the second pass does not begin with Ctrl and P already down.
        mInput.ReleaseAll();
        const bool released = (flags & cLauncher::kFlagCtrlPReleases) != 0;
        EXPECT_EQ(mLauncher->IsPlayEnabled(), released) << flags;
        // The counts apply to this pass alone: Open drops the former view and the engine with it,
        // so the call log starts afresh.
        EXPECT_EQ(CountCalls("setPlayButtonActive()"), released ? 1u : 0u);
        if (released) {
            const auto calls = PageCalls();
            const auto play = std::find(calls.begin(), calls.end(), "setPlayButtonActive()");
            ASSERT_NE(play + 1, calls.end());
            // The progress bar has to be filled directly after play is enabled, with no other call
            // in between.
            EXPECT_EQ(*(play + 1), "updateProgressBar(1.0)");
        }
    }
}

TEST_F(LauncherTest, ShowsTheBuiltInPageWithTheVersionAndNotes)
{
    mFake.mReply.mText = "Patch notes";
    Open();
    ReplyAndLoad();
    EXPECT_EQ(mLauncher->GetWebView()->GetURL(), cLauncher::kBuiltInPage);
    EXPECT_TRUE(IsWindowVisible(mLauncher->GetWindow()));
    // The order matters as well as the content: the version goes to the page before the notes.
    EXPECT_EQ(PageCalls(), (std::vector<std::string>{"updateBottomrightProgressComment( \"Version: 5.2.0.44\" )",
                                                     "setPatchNotes( \"Patch notes\" )"}));
}

TEST_F(LauncherTest, ThePageImageReachesTheSurfaceBottomUp)
{
    Open();
    ReplyAndLoad();
    mLauncher->Step();
    // The engine paints pixel (x, y) as 0xFF000000 | ((FNV-1(address) ^ FNV-1(document)) +
    // y * 800 + x) & 0xFFFFFF; the surface keeps page row y in its row 599 - y.
    const std::vector<uint32_t>& surface = mLauncher->GetSurface();
    ASSERT_EQ(surface.size(), 800u * 600u);
    // Page row 0 is stored last, so its first pixel is at index 599 * 800 = 479200.
    const auto at = [&](size_t x, size_t y) { return surface[(599 - y) * 800 + x]; };
    EXPECT_EQ(at(0, 0), 0xFFE35091u);
    EXPECT_EQ(at(799, 0), 0xFFE353B0u);
    // The last page row starts 479200 pixels on, which is 0x74FE0, and 0xE35091 + 0x74FE0 =
    // 0xEAA071. A surface that was not flipped would have these two rows exchanged.
    EXPECT_EQ(at(0, 599), 0xFFEAA071u);
    EXPECT_EQ(at(799, 599), 0xFFEAA390u);
}

TEST_F(LauncherTest, AnotherViewsPageDoesNotCountAsTheLaunchers)
{
    Open();
    cWebView other(100, 100, false);
    ASSERT_TRUE(other.Init(false));
    // A second view in the same engine starts a page of its own. If the launcher did not tell
    // views apart, this load would clear its pending flag.
    ASSERT_TRUE(other.LoadURL("https://example.org/other.html"));
    EXPECT_TRUE(mLauncher->IsPagePending());
    other.Shutdown();
    ReplyAndLoad();
    EXPECT_FALSE(mLauncher->IsPagePending());
}

TEST_F(LauncherTest, APageThatCannotLoadLeavesTheWindowHidden)
{
    SetTransports(false); // nothing serves the built-in page's scheme
    Open();
    ReplyAndLoad();
    // Several steps give a late show the chance to happen; the window has been created but must
    // stay hidden.
    for (int i = 0; i < 3; ++i)
        mLauncher->Step();
    ASSERT_NE(mLauncher->GetWindow(), nullptr);
    EXPECT_FALSE(IsWindowVisible(mLauncher->GetWindow()));
    // The page still counts as pending after the failure, which holds back the script calls, so
    // the log has none.
    EXPECT_TRUE(mLauncher->IsPagePending());
    EXPECT_TRUE(PageCalls().empty());
    const auto& lines = AppLogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        std::string("launcher: the page '") + cLauncher::kBuiltInPage + "' could not be loaded"),
              lines.end());
}

TEST_F(LauncherTest, WithoutTheWebEngineTheLauncherDoesNotOpen)
{
    // The path points into the empty scratch folder, so loading the engine library is bound to
    // fail.
    SetWebEngineLibraryPath(mScratch.Str() + "/missing/libZoWebKit.so");
    Patcher::Setup setup;
    setup.mClient = &mFake;
    setup.mWeb = &mFake;
    setup.mLogToFile = false;
    setup.mTexts = &Texts;
    mLauncher = std::make_unique<cLauncher>(setup);
    EXPECT_FALSE(mLauncher->Open());
    EXPECT_TRUE(mLauncher->IsWebEngineMissing());
    // A failed Open leaves neither a view nor a patcher behind, so callers must check for null
    // before using them.
    EXPECT_EQ(mLauncher->GetWebView(), nullptr);
    EXPECT_EQ(mLauncher->GetPatcher(), nullptr);
    const auto& lines = AppLogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "launcher: the web engine (libZoWebKit.so beside the program) could not be started; no launcher"),
              lines.end());
    // Nothing listens any more: the reply that follows finds no launcher.
    mFake.RunJobs();
    EXPECT_EQ(mLauncher->GetWindow(), nullptr);
}

TEST_F(LauncherTest, Flag2ShowsTheGivenPageWithoutNotes)
{
    mFake.mReply.mFlags = cLauncher::kFlagTextIsAddress;
    // With this flag the reply text is an address instead of patch notes, so neither the notes nor
    // the sticky message may be sent to the page.
    mFake.mReply.mText = "https://example.org/launcher.html";
    Open();
    ReplyAndLoad();
    EXPECT_EQ(mLauncher->GetWebView()->GetURL(), "https://example.org/launcher.html");
    EXPECT_EQ(CountCalls("setPatchNotes"), 0u);
    EXPECT_EQ(CountCalls("setStickyMessage"), 0u);
}

TEST_F(LauncherTest, Flag2WithAnAddressThatIsNotAWebPageShowsTheBuiltInPage)
{
    // Two schemes that are not for the web and an http address without a host are each turned
    // down.
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "http://"}) {
        mFake.mReply.mFlags = cLauncher::kFlagTextIsAddress;
        mFake.mReply.mText = address;
        Open();
        ReplyAndLoad();
        EXPECT_EQ(mLauncher->GetWebView()->GetURL(), cLauncher::kBuiltInPage) << address;
        // The flag still marks the text as an address, so after the fallback it is not shown as
        // notes either.
        EXPECT_EQ(CountCalls("setPatchNotes"), 0u) << address;
        mLauncher.reset();
    }
}

TEST_F(LauncherTest, ProgressIsSentOnlyWhenItChanges)
{
    Open();
    ReplyAndLoad();
    for (int i = 0; i < 5; ++i)
        mLauncher->Step();
    // Nothing to patch: play is enabled once, progress then reads 0 and is never sent again.
    EXPECT_EQ(CountCalls("updateProgressBar(1.0)"), 1u);
    // The prefix also matches other values, so the count of 1 proves that no call with a different
    // progress followed.
    EXPECT_EQ(CountCalls("updateProgressBar("), 1u);
    EXPECT_EQ(CountCalls("updateBottomleftProgressComment("), 1u);
}

TEST_F(LauncherTest, TextsReachThePageAsTheyAre)
{
    // The text gathers what could break out of a script string: quotes, a closing script tag, a
    // backslash and the line separator U+2028, which older script engines take as a line end.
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
    // The literal is what lies between the opening prefix and the last three characters, a quote,
    // a blank and a bracket.
    const std::string literal = status->substr(prefix.size(), status->size() - prefix.size() - 3);
    EXPECT_EQ(status->substr(status->size() - 3), "\" )");
    EXPECT_EQ(literal.find('"'), literal.find("\\\"") + 1); // every quote escaped
    // A closing tag inside the literal would end a script block early, so the pair </ must not
    // appear unescaped.
    EXPECT_EQ(literal.find("</"), std::string::npos);
    // Decoding has to return the original text exactly, so escaping may neither lose nor add a
    // character.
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
    // Centring gives (1920 - 800) / 2 = 560 and (1040 - 600) / 2 = 220.
    EXPECT_EQ(rect.left, 560);
    EXPECT_EQ(rect.top, 220);
    EXPECT_EQ(rect.right - rect.left, 800);
    EXPECT_EQ(rect.bottom - rect.top, 600);
    EXPECT_EQ(DWORD(GetWindowLongPtrW(window, GWL_STYLE)) & WS_POPUP, WS_POPUP);
    EXPECT_EQ(Win32Layer::GetTitle(window), u"Quillmoor");
    const auto hit = [&](int32_t x, int32_t y) {
        // The hit test message takes screen coordinates, so the window's corner is added to the
        // point in the page.
        return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(rect.left + x, rect.top + y));
    };
    EXPECT_EQ(hit(700, 20), HTCAPTION);
    // At height 20 the strip ends somewhere between 700 and 750, leaving the right end to the
    // page, and it is no longer there at height 40.
    EXPECT_NE(hit(750, 20), HTCAPTION);
    EXPECT_NE(hit(700, 40), HTCAPTION);

    WINDOWPOS grow{window, nullptr, 0, 0, 1024, 768, 0};
    SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&grow));
    // A larger size is refused by setting the flags that tell Windows to ignore the size, the
    // position and the stacking order.
    EXPECT_EQ(grow.flags, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    WINDOWPOS same{window, nullptr, 10, 10, 800, 600, 0};
    SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&same));
    // A change that keeps 800 x 600 passes unaltered, so the window can still be moved.
    EXPECT_EQ(same.flags, 0u);
}

TEST_F(LauncherTest, InputGoesToThePage)
{
    Open();
    ReplyAndLoad();
    HWND window = mLauncher->GetWindow();
    // The page's loading left calls in the log; they are dropped so that the comparison below sees
    // input alone.
    Engine().ClearCallLog();
    SendMessageW(window, WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(10, 20));
    SendMessageW(window, WM_RBUTTONUP, MK_CONTROL, MAKELPARAM(10, 20));
    SendMessageW(window, WM_MOUSEMOVE, MK_SHIFT | MK_CONTROL, MAKELPARAM(7, 5));
    SendMessageW(window, WM_KEYDOWN, 65, 0);
    SendMessageW(window, WM_CHAR, 'a', 0);
    RECT rect{};
    GetWindowRect(window, &rect);
    // The wheel message carries screen coordinates, unlike the button messages, so the corner is
    // added and the page gets (3, 4). The step -120 goes into the upper word as 65416.
    SendMessageW(window, WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16, MAKELPARAM(rect.left + 3, rect.top + 4));
    // Buttons count from 0 (left) and 2 (right); a move carries its step from the last point;
    // keys go with modifiers 0; -120 with 3 system lines is -3 lines, halved toward zero: -1.
    EXPECT_EQ(std::vector<std::string>(Engine().CallLog().begin(), Engine().CallLog().end()),
              (std::vector<std::string>{"MouseButton(0,down,10,20,s)", "MouseButton(2,up,10,20,c)",
                                        "MouseMove(7,5,-3,-15,sc)", "Key(65,key,down,)", "Key(97,char,down,)",
                                        "Wheel(-120,-1,3,4)"}));
}

TEST_F(LauncherTest, PlayAndCloseEndTheLoop)
{
    Open();
    ReplyAndLoad();
    // The page's call comes before the loop begins, so the launcher must remember the choice for
    // RunLoop to find.
    ASSERT_TRUE(FireScriptCall("playCurrentApp", {}));
    EXPECT_TRUE(mLauncher->RunLoop());
    // Nothing is left that would end the game's own loop.
    EXPECT_EQ(Win32Layer::QueuedCount(), 0u);
    Open();
    ReplyAndLoad();
    ASSERT_TRUE(FireScriptCall("closeCurrentApp", {}));
    EXPECT_FALSE(mLauncher->RunLoop());
}

TEST_F(LauncherTest, AQuitSignalEndsTheLoopAsACloseDoes)
{
    Open();
    ReplyAndLoad();
    App::RequestQuitFromSignal();
    EXPECT_FALSE(mLauncher->RunLoop());
    // When the loop ends, the view is already gone, so GetWebView must not be used after RunLoop.
    EXPECT_EQ(mLauncher->GetWebView(), nullptr);
    // The signal is spent: the next launcher runs until the page says play.
    Open();
    ReplyAndLoad();
    ASSERT_TRUE(FireScriptCall("playCurrentApp", {}));
    EXPECT_TRUE(mLauncher->RunLoop());
}

TEST_F(LauncherTest, OpenBrowserOpensWebAddressesOnly)
{
    std::vector<std::vector<std::string>> opened;
    // The replacement records the command and reports success, so no real browser is started.
    Zo::IO::SetShellLauncher([&](const std::vector<std::string>& arguments) {
        opened.push_back(arguments);
        return true;
    });
    Open();
    ReplyAndLoad();
    std::u16string result;
    for (const char16_t* address : {u"https://example.org/news", u"file:///etc/passwd", u"javascript:alert(1)",
                                    u"/usr/bin/xterm", u"HTTP://example.org/"})
        FireScriptCall("openBrowser", {address}, &result);
    EXPECT_EQ(result, u"<none>");
    // A call without an address must be ignored, which the count of 2 below covers.
    FireScriptCall("openBrowser", {});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].back(), "https://example.org/news");
    EXPECT_EQ(opened[1].back(), "HTTP://example.org/");
    ASSERT_TRUE(FireScriptCall("getLocaleId", {}, &result));
    EXPECT_EQ(result, u"en-us");
}

TEST_F(LauncherTest, TheBootstrapReplyIsNotedForTheLoadingMode)
{
    // The note is static and may be left from an earlier launcher, so it is cleared before the
    // check and again at the end.
    cLoadingMode::ForgetBootstrapReply();
    Open();
    mLauncher->Step();
    EXPECT_FALSE(cLoadingMode::WasBootstrapReplyNoted());
    mFake.RunJobs();
    EXPECT_TRUE(cLoadingMode::WasBootstrapReplyNoted());
    cLoadingMode::ForgetBootstrapReply();
}

TEST_F(LauncherTest, WithoutABootstrapReplyTheBuiltInPageShowsAfterAWait)
{
    Open();
    mLauncher->Step();
    EXPECT_EQ(mLauncher->GetWindow(), nullptr);
    // No reply is ever delivered here. Moving the clock by the full wait makes the next step give
    // up on it and open the built-in page.
    mClock.AdvanceMilliseconds(cLauncher::kBootstrapWaitMs);
    mLauncher->Step();
    ASSERT_NE(mLauncher->GetWindow(), nullptr);
    EXPECT_EQ(mLauncher->GetWebView()->GetURL(), cLauncher::kBuiltInPage);
    for (int i = 0; i < 3; ++i)
        mLauncher->Step();
    EXPECT_TRUE(IsWindowVisible(mLauncher->GetWindow()));
    // Play stays off, because the page was shown without a reply that would have told the launcher
    // to allow it.
    EXPECT_FALSE(mLauncher->IsPlayEnabled());
}

TEST_F(LauncherTest, ASignalDuringRunLauncherReachesTheProgramsHandlerAndClosesIt)
{
    // A program folder beside its data, the user's folders in the scratch folder.
    std::filesystem::create_directories(mScratch.Path() / "Game/Bin");
    std::filesystem::create_directories(mScratch.Path() / "Game/Data");
    // The optional keeps an unset variable apart from one set to an empty text, so the environment
    // can be restored exactly.
    std::optional<std::string> dataHome;
    if (const char* home = std::getenv("XDG_DATA_HOME"))
        dataHome = home;
    ::setenv("XDG_DATA_HOME", (mScratch.Path() / "share").c_str(), 1);
    // RunLauncher makes its own setup instead of taking the fixture's, so the fakes have to be put
    // where it looks for its services.
    SetSeedvaultClient(static_cast<ISeedvaultClient*>(&mFake));
    PatchWebRequestsSlot() = &mFake;
    struct sigaction outer = {}, before = {}, after = {};
    outer.sa_handler = &ProgramHandler;
    sigemptyset(&outer.sa_mask);
    // The handler that was active is saved in before, and the program's handler must be in place
    // ahead of RunLauncher, as it would be in main.
    sigaction(SIGTERM, &outer, &before);
    gProgramHandlerCalls = 0;

    // The start value is the opposite of the expected one, so the result has to come from
    // RunLauncher.
    eLauncherResult result = eLauncherResult::kPlay;
    {
        // The signal comes from this clock's third sleep, so it arrives while the launcher's loop
        // is running. The block limits the clock to the run.
        SignallingClock clock;
        Zo::Time::cScopedClock scoped(clock);
        const CommandLine commandLine = MakeCommandLine(
            {(mScratch.Path() / "Game/Bin/quillmoor").string(), "-userDataDir:" + mScratch.Str() + "/User"});
        result = RunLauncher(commandLine);
    }
    // The handler is read before the old one is restored, since otherwise the check below would
    // look at the wrong one.
    sigaction(SIGTERM, nullptr, &after);
    sigaction(SIGTERM, &before, nullptr);
    // The fakes, folders and environment are reset before the checks, so a failed check cannot
    // leave them to later tests.
    PatchWebRequestsSlot() = nullptr;
    SetSeedvaultClient(nullptr);
    ClearAppDirectories();
    if (dataHome)
        ::setenv("XDG_DATA_HOME", dataHome->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");

    EXPECT_EQ(result, eLauncherResult::kClose);
    // One signal gives one call: the launcher neither swallowed it nor passed it on a second time.
    EXPECT_EQ(gProgramHandlerCalls, 1);
    EXPECT_EQ(after.sa_handler, &ProgramHandler); // the launcher leaves the program's handlers alone
    EXPECT_EQ(cLauncher::GetCurrent(), nullptr);
}

} // namespace
