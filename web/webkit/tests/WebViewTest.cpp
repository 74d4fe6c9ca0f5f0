/*
 * Runs a web view against the headless engine and checks input, loading, picking, changed areas,
 * scripts and the engine's lifetime. Input goes in through the view's own methods, and the
 * engine's call log shows what was passed on and in which coordinates. Loads send messages through
 * a message server, where a Listener answers for the app and so decides whether a page may load.
 * The fixture installs the directories, the library path and the message server before it
 * initialises the view, and shuts the view down before it takes them away. The wheel conversion
 * and a missing engine library are tested without that fixture.
 */
#include "web/webkit/WebView.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/kernel/AppDirectories.h"
#include "compat/webengine/HeadlessWebEngine.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "web/webkit/WebKitHost.h"
#include "web/webkit/WebJSValueNode.h"
#include "web/webkit/WebKitViewNotification.h"
#include "graphics/world/IViewer.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

using namespace ZoWebKit;

namespace {

// In the test process's scratch folder, made when first asked for and removed when the process ends.
const std::string& Root()
{
    // Static, so the path is worked out once. Removing the folder after a test does not matter to
    // the next one, because PutFile creates the directories it needs.
    static const std::string root = Zo::Test::ProcessScratchDirectory() / "view";
    return root;
}

void PutFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Plays the app's side of the view's messages. It checks the preset answer of a message before
// replacing it, and its flags let a test choose the answers. The load-finished and
// first-notification handlers note which view sent them.
struct Listener : Zo::Messaging::IHandler
{
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        if (id == kMsgWebViewLoadFinished)
            mLoaded.push_back(static_cast<cWebViewLoadedMessage*>(message)->mView);
        if (id == kMsgWebViewNavigate)
        {
            auto* navigate = static_cast<cWebViewNavigateMessage*>(message);
            EXPECT_FALSE(navigate->mResult) << "preset to false";
            // This header is the trace by which the later request-headers message can tell that
            // the navigation was handled first.
            navigate->mJob->requestHeaders.Set("X-Session", "s");
            navigate->mResult = mTakeNavigation;
        }
        if (id == kMsgWebViewNotification1)
        {
            auto* first = static_cast<cWebViewNotifyMessage*>(message);
            EXPECT_TRUE(first->mResult) << "preset to true";
            mFirst.push_back(first->mView);
            first->mResult = mLetLoad;
        }
        if (id == kMsgWebViewRequestHeaders)
        {
            auto* request = static_cast<cWebViewNavigateMessage*>(message);
            EXPECT_FALSE(request->mResult) << "preset to false";
            // The navigation's handler ran first.
            if (request->mJob->requestHeaders.Get("X-Session"))
                request->mJob->requestHeaders.Set("X-Token", "t");
            request->mResult = true;
        }
        return true;
    }
    std::vector<cWebView*> mLoaded;
    std::vector<cWebView*> mFirst;
    bool mTakeNavigation = false;
    bool mLetLoad = true;
};

// Answers each call with true and notes the name with the argument count, so "play:10" means play
// was called with ten arguments.
struct Callback : IWebJavaScriptCallback
{
    void Call(const std::string& name, const std::vector<WebJSValueNode>& arguments, WebJSValueNode& result) override
    {
        mCalls.push_back(name + ":" + std::to_string(arguments.size()));
        const uint8_t yes = 1;
        result.value = cVariant(1, 1, &yes);
    }
    std::vector<std::string> mCalls;
};

// mView is declared last and is therefore destroyed first, while the message server and the
// listener it may still refer to exist.
class WebViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAppDirectory(kAppDirUserData, std::u16string(Root().begin(), Root().end()).append(u"/User/").c_str());
        SetWebEngineLibraryPath(QmTest::TestPath("QM_WEB_ENGINE_LIBRARY"));
        WebKitHostServices services;
        SetWebKitHostServices(services);
        // Must precede Init: the view adds its clock handler to the message server while it is
        // being initialised.
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        // The first-notification message is left out on purpose here; the test that needs it adds
        // the handler itself, so elsewhere the preset answer stands.
        mServer.AddHandler(&mListener, kMsgWebViewLoadFinished);
        mServer.AddHandler(&mListener, kMsgWebViewNavigate);
        mServer.AddHandler(&mListener, kMsgWebViewRequestHeaders);
        mView.SetPosition(10, 20);
        ASSERT_TRUE(mView.Init(true));
    }
    void TearDown() override
    {
        // Shut down while the test's message server is still installed, since the view takes its
        // clock handler off that server.
        mView.Shutdown();
        Zo::Messaging::SetMessageServer(mPrevious);
        SetWebKitHostServices({});
        ClearAppDirectories();
        std::filesystem::remove_all(Root());
    }
    HeadlessWebEngine& Engine() { return static_cast<HeadlessWebEngine&>(*GetWebKitHost().Engine()); }
    // Matches a whole line anywhere in the log since it was last cleared; it says nothing about
    // order.
    bool Logged(const std::string& line)
    {
        const auto& log = Engine().CallLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    Listener mListener;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
    cWebView mView{800, 600, false};
};

// The quad covers 800 by 600 points from (10, 20), with the right and bottom edges outside: 809 is
// page column 799, while 810 misses. A point half a unit left of the edge misses too and is not
// rounded into the page.
TEST_F(WebViewTest, PicksTheTwoDimensionalQuad)
{
    struct Case
    {
        float x, y;
        bool hit;
        int32_t pageX, pageY;
    } cases[] = {
        {10, 20, true, 0, 0}, {809, 619, true, 799, 599}, {810, 20, false, 0, 0},
        {9.5f, 20, false, 0, 0}, {10, 620, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        int32_t x = -1, y = -1;
        ASSERT_EQ(mView.Pick(c.x, c.y, x, y), c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_EQ(x, c.pageX);
            EXPECT_EQ(y, c.pageY);
        }
    }
}

// A press inside the quad captures the mouse. Until the release, moves go to the engine even when
// they lie outside the page, though MouseMove still answers false for them.
TEST_F(WebViewTest, MovesAfterAPressReachTheEngineUntilTheRelease)
{
    WebViewMouseEvent down{1000, 15, 25, 0x3, 0};
    EXPECT_TRUE(mView.MouseDown(down));
    // The press at (15, 25) less the view's position (10, 20) gives page point (5, 5).
    EXPECT_TRUE(Logged("MouseButton(0,down,5,5,sc)"));
    EXPECT_FALSE(mView.MouseMove({1000, 900, 700, 0, 0}));
    // The first pair is the page point, (900 - 10, 700 - 20), and the second the distance from the
    // last one: 890 - 5 and 680 - 5.
    EXPECT_TRUE(Logged("MouseMove(890,680,885,675,)"));
    EXPECT_TRUE(mView.MouseUp({1000, 900, 700, 0, 0}));
    EXPECT_TRUE(Logged("MouseButton(0,up,890,680,)"));
    Engine().ClearCallLog();
    // The capture ended with the release, so a move outside the quad no longer reaches the engine.
    EXPECT_FALSE(mView.MouseMove({1000, 950, 700, 0, 0}));
    EXPECT_TRUE(Engine().CallLog().empty());
    EXPECT_FALSE(mView.KeyDown(65, 0)) << "no hover, no key";
    EXPECT_FALSE(mView.MouseDown({1002, 810, 20, 0, 0}));
    // Unlike KeyDown above, a character is accepted without the mouse over the view; 120 is the
    // code of 'x'.
    EXPECT_TRUE(mView.Char(u'x'));
    EXPECT_TRUE(Logged("Key(120,char,down,)"));
}

// The rows agree with notches of 120 times the system's lines, halved and cut towards zero: 360
// with 3 lines is 9 / 2 = 4, and -120 with 3 lines is -3 / 2 = -1. One notch at a single line
// comes out as 0.
TEST(WebWheelLinesTest, LinesFromDeltaAndSystemLines)
{
    struct Case
    {
        int32_t delta, system, lines;
    } cases[] = {{120, 3, 1}, {-240, 3, -3}, {120, 1, 0}, {360, 3, 4}, {-120, 3, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(WebWheelLines(c.delta, c.system), c.lines) << c.delta << " " << c.system;
}

TEST_F(WebViewTest, LoadFileMapsThePathAndLoadsThroughTheFileSystem)
{
    // The load fails, yet the address is kept as the view's URL.
    EXPECT_FALSE(mView.LoadURL("about:blank")) << "no transport serves it";
    const std::string kept = "about:blank";
    EXPECT_EQ(mView.GetURL(), kept);
    // Neither an absolute path nor one that climbs out of its root is mapped, and a refused path
    // leaves the URL as it was.
    EXPECT_FALSE(mView.LoadFile("/etc/passwd"));
    EXPECT_FALSE(mView.LoadFile("user:/../x.html"));
    EXPECT_EQ(mView.GetURL(), kept);

    PutFile(Root() + "/User/my page.html", "a");
    ASSERT_TRUE(mView.LoadFile("user:/my page.html"));
    // The user: prefix is replaced by the mapped directory, and the space is escaped in the URL
    // while the file on disk keeps it.
    EXPECT_EQ(mView.GetURL(), "file://" + Root() + "/User/my%20page.html");
    ASSERT_EQ(mListener.mLoaded.size(), 1u);
    EXPECT_EQ(mListener.mLoaded[0], &mView);
    // The navigation message's handler added a request header before the fetch.
    ASSERT_FALSE(Engine().Requests().empty());
    EXPECT_NE(Engine().Requests().back().Get("X-Session"), nullptr);
    // Then the request-headers message's handler, after it.
    EXPECT_NE(Engine().Requests().back().Get("X-Token"), nullptr);
    // A finished load marks the whole page as changed.
    EXPECT_EQ(mView.ChangedRect(), (WebViewRect{0, 0, 800, 600}));
    EXPECT_TRUE(mView.Tick());
}

TEST_F(WebViewTest, TheFirstNotificationAndTheNavigationGiveTheHandlersAnswerToTheEngine)
{
    PutFile(Root() + "/User/p.html", "a");
    // Unhandled, the first notification lets the page load and the navigation answers false.
    ASSERT_TRUE(mView.LoadFile("user:/p.html"));
    // The listener handled this navigation but left its answer at false, and the engine received
    // just that.
    EXPECT_FALSE(Engine().LastNavigationAnswer());
    mServer.AddHandler(&mListener, kMsgWebViewNotification1);
    mListener.mTakeNavigation = true;
    ASSERT_TRUE(mView.LoadFile("user:/p.html"));
    EXPECT_EQ(mListener.mFirst, (std::vector<cWebView*>{&mView}));
    EXPECT_TRUE(Engine().LastNavigationAnswer());
    // A handler's false keeps the page from loading: nothing is fetched.
    mListener.mLetLoad = false;
    // Taken before the refused load, so an unchanged count shows that the page was stopped ahead
    // of its fetch.
    const size_t requests = Engine().Requests().size();
    EXPECT_FALSE(mView.LoadFile("user:/p.html"));
    EXPECT_EQ(Engine().Requests().size(), requests);
    // The handler was asked a second time; its answer, not a skipped message, kept the page out.
    EXPECT_EQ(mListener.mFirst.size(), 2u);
    mServer.RemoveHandler(&mListener, kMsgWebViewNotification1, Zo::Messaging::kPriorityAny);
}

// The changed area includes the page origin once something is added to the empty rectangle, so an
// update at (10, 10) of 20 by 20 gives 0 to 30 both ways. Updates past the edge are clipped: 700 +
// 200 = 900 becomes 800.
TEST_F(WebViewTest, ChangedRectangleGrowsAndClips)
{
    struct Step
    {
        int32_t x, y, w, h, kind;
        WebViewRect expected;
    } steps[] = {
        {10, 10, 20, 20, 2, {0, 0, 30, 30}},
        {700, 500, 200, 200, 2, {0, 0, 800, 600}},
        {0, 0, 0, 0, 1, {0, 0, 800, 600}},
    };
    // Starts from an empty rectangle, whatever initialising the view may have marked.
    mView.ClearChangedRect();
    for (const Step& s : steps)
    {
        mView.ImageUpdated(s.x, s.y, s.w, s.h, s.kind);
        EXPECT_EQ(mView.ChangedRect(), s.expected) << s.x << "," << s.y;
    }
    // This view is never initialised, which shows that the bookkeeping needs no engine. 90 + 20
    // and 40 + 20 are cut to its own size, 100 by 50.
    cWebView small(100, 50, false);
    small.ImageUpdated(90, 40, 20, 20, 2);
    EXPECT_EQ(small.ChangedRect(), (WebViewRect{0, 0, 100, 50}));
}

// The view listens for the clock message from Init to Shutdown. Afterwards the same message leaves
// the changed area standing, and only an explicit clear would empty it.
TEST_F(WebViewTest, TheAppClockAdvanceClearsTheChangedRectangleWhileInitialised)
{
    mView.ImageUpdated(10, 10, 20, 20, 2);
    ASSERT_FALSE(mView.ChangedRect().IsEmpty());
    mServer.Send(kMsgWebViewClockAdvance, nullptr);
    EXPECT_TRUE(mView.ChangedRect().IsEmpty());
    mView.Shutdown();
    EXPECT_EQ(mServer.GetHandlerCount(kMsgWebViewClockAdvance), 0u);
    mView.ImageUpdated(10, 10, 20, 20, 2);
    mServer.Send(kMsgWebViewClockAdvance, nullptr);
    EXPECT_FALSE(mView.ChangedRect().IsEmpty()) << "no handler after shutdown";
}

// A viewer whose view segment under every point is the one set.
struct SegmentViewer final : IViewer
{
    void Clear(uint32_t) override {}
    void SetNearClip(float) override {}
    void SetFarClip(float) override {}
    void SetFieldOfView(float) override {}
    void SetCameraTransform(const Transform&) override {}
    void GetCameraTransform(Transform&) override {}
    void SetClearColor(const float*) override {}
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float*) override {}
    // Ignores the point it is asked about, so the coordinates given to Pick do not matter and a
    // test steers the result through p0 and p1.
    bool GetSegmentUnderPoint(float, float, float nearPoint[3], float farPoint[3]) override
    {
        std::copy(p0, p0 + 3, nearPoint);
        std::copy(p1, p1 + 3, farPoint);
        return true;
    }
    bool SegmentIntersectsBox(const float*, const float*, const float*, float&) override { return false; }
    float p0[3] = {}, p1[3] = {};
};

// Pick finds where the segment crosses the plane y = 0 of the quad's frame and scales that local
// point to the page. "A quarter in" meets it at x -1 and z -0.5, so 1/4 of 800 and 0.5/2 of 600
// give (200, 150). With the standing frame the segment crosses at world (-2, 1, 0), which is local
// (-2, 0, -1) and so the middle, (400, 300).
TEST_F(WebViewTest, AWorldViewIsPickedWhereTheViewSegmentMeetsItsQuad)
{
    // The quad is 4 × 2 world units for the 800 × 600 page: local x from 0 to -4, z from 0 to
    // -2, in the plane of the frame's local y axis.
    SegmentViewer viewer;
    SetWebViewPickViewer(&viewer);
    mView.Set3D(true);
    mView.Set3DSize(4.0f, 2.0f);
    Transform standing; // local y becomes world z: rows x (1, 0, 0), y (0, 0, 1), z (0, -1, 0)
    Matrix3 rows;
    rows.m[0] = 1, rows.m[1] = 0, rows.m[2] = 0;
    rows.m[3] = 0, rows.m[4] = 0, rows.m[5] = 1;
    rows.m[6] = 0, rows.m[7] = -1, rows.m[8] = 0;
    standing.SetRotation(rows);
    const float at10[3] = {10, 0, 0};
    struct Case
    {
        const char* name;
        bool standing, moved;
        float p0[3], p1[3];
        bool hit;
        int32_t x, y;
    } cases[] = {
        {"through the middle", false, false, {-2, 5, -1}, {-2, -5, -1}, true, 400, 300},
        {"the page origin", false, false, {0, 1, 0}, {0, -1, 0}, true, 0, 0},
        {"a quarter in", false, false, {-1, 1, -0.5f}, {-1, -3, -0.5f}, true, 200, 150},
        {"beside the quad", false, false, {1, 1, -1}, {1, -1, -1}, false, 0, 0},
        {"beyond the far point", false, false, {-2, 5, -1}, {-2, 1, -1}, false, 0, 0},
        {"parallel to the plane", false, false, {-2, 1, -1}, {-2, 1, -5}, false, 0, 0},
        {"placed 10 along x", false, true, {8, 5, -1}, {8, -5, -1}, true, 400, 300},
        {"offset standing up", true, false, {-2, 1, 5}, {-2, 1, -5}, true, 400, 300},
    };
    for (const Case& c : cases)
    {
        // Both frames are set anew for each row; otherwise the moved or standing frame of one row
        // would shift the next.
        mView.Offset() = c.standing ? standing : Transform();
        mView.Placement() = Transform();
        if (c.moved)
            mView.Placement().SetPosition(at10);
        std::copy(c.p0, c.p0 + 3, viewer.p0);
        std::copy(c.p1, c.p1 + 3, viewer.p1);
        int32_t x = -1, y = -1;
        EXPECT_EQ(mView.Pick(100, 100, x, y), c.hit) << c.name;
        if (c.hit)
        {
            EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y)) << c.name;
        }
    }
    mView.Set3D(false);
    // The viewer is a local of this test, so the pointer must be withdrawn before it goes out of
    // scope.
    SetWebViewPickViewer(nullptr);
}

// The copy is limited by the caller's width and height, not by the size of the page. It also uses
// up the changed area, so a second call with nothing new answers false.
TEST_F(WebViewTest, CopyChangedRectStaysInsideTheCallersBuffer)
{
    PutFile(Root() + "/User/p.html", "a");
    ASSERT_TRUE(mView.LoadFile("user:/p.html"));
    IWebEngineSurface& surface = mView.EngineView()->Surface();
    uint32_t first = 0, secondRow = 0;
    std::memcpy(&first, surface.Pixels(), 4);
    // Rows are Stride bytes apart, which need not equal the width times four.
    std::memcpy(&secondRow, surface.Pixels() + surface.Stride(), 4);

    // The page is 800 × 600; the buffer only 4 × 3 with a guard after it.
    std::vector<uint32_t> buffer(4 * 3 + 4, 0xDEADBEEFu);
    WebViewRect copied;
    ASSERT_TRUE(mView.CopyChangedRect(buffer.data(), 0, 0, 4, 3, false, &copied));
    EXPECT_EQ(copied, (WebViewRect{0, 0, 4, 3}));
    // Rows are written bottom up: in a buffer four wide and three high, page row 0 starts at index
    // 8 and page row 1 at index 4.
    EXPECT_EQ(buffer[2 * 4], first) << "page row 0 goes to the last buffer row";
    EXPECT_EQ(buffer[1 * 4], secondRow);
    // The twelve pixels end at index 11; the four guard values behind them must be untouched.
    for (size_t i = 12; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xDEADBEEFu);
    // The whole area is cleared even though only a 4 by 3 corner of it was copied.
    EXPECT_TRUE(mView.ChangedRect().IsEmpty());
    EXPECT_FALSE(mView.CopyChangedRect(buffer.data(), 0, 0, 4, 3, false, &copied));
}

TEST_F(WebViewTest, ScriptCallsReachOnlyBoundNamesWithFewArguments)
{
    Callback callback;
    auto& engineView = static_cast<HeadlessWebView&>(*mView.EngineView());
    WebJSValue result;
    EXPECT_FALSE(engineView.FireScriptCall("play", {}, result));
    ASSERT_TRUE(mView.BindScriptFunction("play", &callback));
    EXPECT_TRUE(engineView.FireScriptCall("play", std::vector<WebJSValue>(10), result));
    EXPECT_EQ(result.type, WebJSType::kBool);
    EXPECT_TRUE(result.boolean);
    // Eleven arguments are one too many. The engine's call still counts as answered, as the name
    // is bound, but the callback is not run.
    EXPECT_TRUE(engineView.FireScriptCall("play", std::vector<WebJSValue>(11), result));
    EXPECT_EQ(callback.mCalls, (std::vector<std::string>{"play:10"})) << "11 arguments are refused";
    EXPECT_TRUE(mView.UnbindScriptFunction("play"));
    EXPECT_FALSE(engineView.FireScriptCall("play", {}, result));
}

TEST_F(WebViewTest, ScriptRunsInThePage)
{
    WebJSValue answer;
    answer.type = WebJSType::kNumber;
    answer.number = 42;
    Engine().AnswerEvaluation(u"count()", answer);
    WebJSValueNode result;
    ASSERT_TRUE(mView.EvaluateScript("count()", result));
    // Type 14 carries a double, which is why the bytes are copied into one below.
    ASSERT_EQ(result.value.GetType(), 14);
    double number = 0;
    std::memcpy(&number, result.value.GetData(), sizeof number);
    EXPECT_EQ(number, 42.0);
    EXPECT_TRUE(mView.ExecuteScript(u"go()"));
    EXPECT_TRUE(Logged("Execute(go())"));
}

// The engine library is shared by the live views and unloaded with the last of them. A view that
// was shut down refuses to load pages but can be initialised again, which brings the library back.
TEST_F(WebViewTest, TheLastViewUnloadsTheEngineAndTheNextInitLoadsIt)
{
    cWebView second(10, 10, false);
    ASSERT_TRUE(second.Init(false));
    EXPECT_EQ(GetLiveWebViewCount(), 2);
    // The count falls from 2 to 1, so the library has to stay for mView.
    second.Shutdown();
    EXPECT_TRUE(IsWebEngineLoaded());
    mView.Shutdown();
    EXPECT_FALSE(IsWebEngineLoaded());
    EXPECT_EQ(mView.EngineView(), nullptr);
    EXPECT_FALSE(mView.LoadURL("http://x/"));
    ASSERT_TRUE(mView.Init(false));
    EXPECT_TRUE(IsWebEngineLoaded());
}

// Unloading directly takes the engine views away from the cWebView objects and resets the live
// count to 0. The objects stay usable: calls on them fail quietly, and Init builds a new engine
// view.
TEST_F(WebViewTest, AnUnloadUnderLiveViewsLeavesThemWithoutAnEngineView)
{
    UnloadWebEngine();
    EXPECT_EQ(mView.EngineView(), nullptr);
    EXPECT_FALSE(mView.LoadURL("http://x/"));
    EXPECT_FALSE(mView.MouseDown({1000, 15, 25, 0, 0}));
    EXPECT_EQ(GetLiveWebViewCount(), 0);
    ASSERT_TRUE(mView.Init(false));
    // Counted from 0 again, so the view is not entered twice by its second Init.
    EXPECT_EQ(GetLiveWebViewCount(), 1);
}

// Init with a library path that does not exist fails without counting the view as live, and a
// script call on that view answers false.
TEST(WebViewLoadTest, InitFailsWithoutTheEngineLibrary)
{
    // The path stays set after this test; the WebViewTest fixture names its own library in SetUp
    // before it initialises a view.
    SetWebEngineLibraryPath("/nonexistent/libZoWebKit.so");
    cWebView view(10, 10, false);
    EXPECT_FALSE(view.Init(true));
    EXPECT_EQ(GetLiveWebViewCount(), 0);
    EXPECT_FALSE(view.ExecuteScript("x()"));
}

} // namespace
