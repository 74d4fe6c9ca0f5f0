/*
 * Drives a WindowManager with posted input, direct sends and focus, capture, modal and pop-up
 * calls, then checks which window's procedures were offered which messages. The fixture hangs a
 * recording procedure on the root and on both children. Posted input waits in a queue until
 * ProcessMessages runs, so a test posts, processes and then compares the recorded lists. The tests
 * without the fixture build managers of their own or swap process-wide pointers, which they clear
 * or restore before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "app/kernel/AppServiceTables.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/FrameworkFakes.h"
#include "ui/controls/framework/testing/WindowFakes.h"

namespace Zo::AxlWin {
namespace {

using Testing::cRecordingRenderState;
using Testing::cRecordingWinProc;

struct Seen
{
    uint32_t mType;
    // Parameters 0 and 1 read as floats: the position in the window's own coordinates for a mouse
    // message. A key message has an integer in parameter 0, so these say nothing useful there.
    float mX, mY;
};

// Records the mouse and key messages (types 1 to 9) a window's procedure is offered.
struct Watch
{
    // The callback captures this, so a Watch has to stay where it was built; a copy or move would
    // leave the callback writing to the old object.
    Watch() : mProc(100, kMaskInput)
    {
        mProc.mOnMessage = [this](WinMessage& message) {
            // Other message types are dropped here, so a test can compare the whole list without
            // knowing what else the manager sends. The check relies on the input types being
            // numbered without gaps.
            if (message.mType >= kMsgKeyDown && message.mType <= kMsgMouseWheel)
                mSeen.push_back({message.mType, message.GetFloat(0), message.GetFloat(1)});
            // Returning true marks the message as handled. The default of 0 lies below the
            // recorded range, so a fresh watch lets all recorded input go on.
            return message.mType == mHandles;
        };
    }
    std::vector<uint32_t> Types() const
    {
        std::vector<uint32_t> types;
        for (const Seen& seen : mSeen)
            types.push_back(seen.mType);
        return types;
    }
    cRecordingWinProc mProc;
    std::vector<Seen> mSeen;
    uint32_t mHandles = 0;
};

// The position is in screen coordinates; the manager turns it into the receiving window's
// coordinates on the way.
WinMessage Mouse(uint32_t type, float x, float y)
{
    WinMessage message = MakeMessage(type);
    message.SetFloat(0, x).SetFloat(1, y);
    return message;
}

WinMessage Key(uint32_t type, uint32_t index)
{
    WinMessage message = MakeMessage(type);
    message.SetUInt(0, index);
    return message;
}

// A 200 x 100 screen with a root and two children: a at (10, 10)-(60, 40), b at
// (100, 50)-(150, 90).
class WindowManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The size is itself a posted message, so it is processed before the root becomes the main
        // window and takes over the screen's area.
        mManager.PostScreenSize(200.0f, 100.0f);
        mManager.ProcessMessages();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mpA->SetArea({10.0f, 10.0f, 60.0f, 40.0f});
        mpB->SetArea({100.0f, 50.0f, 150.0f, 90.0f});
        ASSERT_TRUE(mpRoot->AddChild(mpA));
        ASSERT_TRUE(mpRoot->AddChild(mpB));
        mpRoot->AddWinProc(&mRootWatch.mProc);
        mpA->AddWinProc(&mAWatch.mProc);
        mpB->AddWinProc(&mBWatch.mProc);
    }
    // The destructor calls Shutdown again, and one test calls it as well, so it has to bear
    // repeated calls.
    void TearDown() override { mManager.Shutdown(); }

    static Window* Make()
    {
        Window* window = Window::Create(nullptr);
        // This reference belongs to the caller, who gives it back with Release.
        window->AddRef();
        return window;
    }

    // The windows are given plain pointers to these procedures. Being declared first, the watches
    // are destroyed last, after the destructor body has shut down the manager and released the
    // windows.
    Watch mRootWatch, mAWatch, mBWatch;
    Window* mpRoot = Make();
    Window* mpA = Make();
    Window* mpB = Make();
    WindowManager mManager;

public:
    ~WindowManagerTest() override
    {
        mManager.Shutdown();
        for (Window* window : {mpA, mpB, mpRoot})
            window->Release();
    }
};

// The point (20, 15) lies in a, whose corner is (10, 10), so the local position is (10, 5). The
// point (80, 45) lies between a's right edge at 60 and b's left edge at 100, so it falls through
// to the root.
TEST_F(WindowManagerTest, TheMainWindowTakesTheScreenAndEveryFocus)
{
    EXPECT_EQ(mpRoot->GetArea(), (WinRect{0.0f, 0.0f, 200.0f, 100.0f}));
    EXPECT_EQ(mManager.GetFocus(0), mpRoot);
    EXPECT_EQ(mManager.GetFocus(9), mpRoot);
    float local[2];
    EXPECT_EQ(mManager.FindWindowAt(20.0f, 15.0f, local), mpA);
    EXPECT_FLOAT_EQ(local[0], 10.0f);
    EXPECT_FLOAT_EQ(local[1], 5.0f);
    EXPECT_EQ(mManager.FindWindowAt(80.0f, 45.0f, local), mpRoot);
}

TEST_F(WindowManagerTest, TwoMergedMouseMovesArriveAsOneAtTheSecondPosition)
{
    mpA->SetFlags(kWinMergesMouse, true);
    mManager.PostInput(Mouse(kMsgMouseMove, 20.0f, 20.0f));
    mManager.PostInput(Mouse(kMsgMouseMove, 30.0f, 25.0f));
    mManager.ProcessMessages();
    ASSERT_EQ(mAWatch.Types(), (std::vector<uint32_t>{kMsgMouseMove}));
    // The second move at (30, 25), less a's corner at (10, 10), gives (20, 15); the first move
    // would have given (10, 10).
    EXPECT_FLOAT_EQ(mAWatch.mSeen[0].mX, 20.0f);
    EXPECT_FLOAT_EQ(mAWatch.mSeen[0].mY, 15.0f);

    // The log is not cleared between the halves, so the final count of 3 is one merged move plus
    // two separate ones.
    mpA->SetFlags(kWinMergesMouse, false);
    mManager.PostInput(Mouse(kMsgMouseMove, 20.0f, 20.0f));
    mManager.PostInput(Mouse(kMsgMouseMove, 30.0f, 25.0f));
    mManager.ProcessMessages();
    EXPECT_EQ(mAWatch.mSeen.size(), 3u) << "without the flag each move arrives";
}

// One posted key press makes two passes: a preview from the root down to the focus window, then
// the key-down itself from the focus window up. Handling the preview anywhere ends both, which is
// why a sees nothing in the first half.
TEST_F(WindowManagerTest, AHandledPreviewNeverArrivesAsKeyDown)
{
    ASSERT_TRUE(mManager.SetFocus(0, mpA));
    mRootWatch.mHandles = kMsgPreviewKeyDown;
    mManager.PostInput(Key(kMsgKeyDown, 0));
    mManager.ProcessMessages();
    EXPECT_EQ(mRootWatch.Types(), (std::vector<uint32_t>{kMsgPreviewKeyDown}));
    EXPECT_EQ(mAWatch.Types(), (std::vector<uint32_t>{})) << "the preview stopped at the root";

    // The root's log still holds the preview of the first press, so its expected list starts with
    // two previews.
    mRootWatch.mHandles = 0;
    mManager.PostInput(Key(kMsgKeyDown, 0));
    mManager.ProcessMessages();
    EXPECT_EQ(mAWatch.Types(), (std::vector<uint32_t>{kMsgPreviewKeyDown, kMsgKeyDown}));
    EXPECT_EQ(mRootWatch.Types(), (std::vector<uint32_t>{kMsgPreviewKeyDown, kMsgPreviewKeyDown, kMsgKeyDown}))
        << "not handled by a, the key bubbles up to the root";
}

// Focus slot 0 is the keyboard's and slot 1 follows the pointer. A disabled window is refused in
// slot 0 but taken in slot 1, and its procedures are still offered the press.
TEST_F(WindowManagerTest, ClickingADisabledWindowLeavesTheKeyboardFocus)
{
    ASSERT_TRUE(mManager.SetFocus(0, mpB));
    mpA->SetFlags(kWinEnabled, false);
    mManager.PostInput(Mouse(kMsgMouseDown, 20.0f, 20.0f));
    mManager.ProcessMessages();
    EXPECT_EQ(mManager.GetFocus(0), mpB);
    EXPECT_EQ(mManager.GetFocus(1), mpA) << "hovering asks only for visible";
    EXPECT_EQ(mAWatch.Types(), (std::vector<uint32_t>{kMsgMouseDown}));
    EXPECT_FALSE(mManager.SetFocus(0, mpA));
}

TEST_F(WindowManagerTest, WithAModalWindowOutsideClicksReachItInItsCoordinates)
{
    ASSERT_TRUE(mManager.PushModal(mpB, nullptr));
    EXPECT_EQ(mManager.GetFocus(0), mpB);
    mManager.PostInput(Mouse(kMsgMouseDown, 20.0f, 20.0f));
    mManager.ProcessMessages();
    EXPECT_EQ(mAWatch.Types(), (std::vector<uint32_t>{}));
    ASSERT_EQ(mBWatch.Types(), (std::vector<uint32_t>{kMsgMouseDown}));
    // The press at (20, 20) lies over a but goes to b, whose corner is (100, 50): 20 - 100 = -80
    // and 20 - 50 = -30. Positions outside the receiver are passed on unclamped, so a modal
    // window's procedures must expect negative ones.
    EXPECT_FLOAT_EQ(mBWatch.mSeen[0].mX, -80.0f);
    EXPECT_FLOAT_EQ(mBWatch.mSeen[0].mY, -30.0f);
}

TEST_F(WindowManagerTest, RemovingTheFocusWindowGivesTheFocusToItsParent)
{
    Window* inner = Make();
    inner->SetArea({0.0f, 0.0f, 10.0f, 10.0f});
    ASSERT_TRUE(mpA->AddChild(inner));
    ASSERT_TRUE(mManager.SetFocus(0, inner));
    // The reference from Make keeps inner alive after the removal, so its host can still be asked
    // for below.
    mpA->RemoveChild(inner);
    EXPECT_EQ(mManager.GetFocus(0), mpA);
    EXPECT_EQ(inner->GetHost(), nullptr);
    inner->Release();
}

TEST_F(WindowManagerTest, DuringACaptureSetFocusOnlyRecordsTheRequest)
{
    mManager.SetCapture(0, mpA);
    EXPECT_EQ(mManager.GetCapture(0), mpA);
    EXPECT_EQ(mManager.GetFocus(0), mpA);
    // The call reports success although the focus stays with a. The request is kept and takes
    // effect when a, the capturing window, releases the capture.
    EXPECT_TRUE(mManager.SetFocus(0, mpB));
    EXPECT_EQ(mManager.GetFocus(0), mpA);
    mManager.ReleaseCapture(0, mpB); // not the capture window: nothing
    EXPECT_EQ(mManager.GetCapture(0), mpA);
    mManager.ReleaseCapture(0, mpA);
    EXPECT_EQ(mManager.GetCapture(0), nullptr);
    EXPECT_EQ(mManager.GetFocus(0), mpB);
}

// The procedures on a run by falling priority: first (200), second (150), then the watch (100).
// The nested delivery from first runs second and the watch; after it returns, the outer walk
// offers both the message again. That makes one call for first and two for the others.
TEST_F(WindowManagerTest, AProcedureReDeliveringItsMessageReachesOnlyTheProceduresAfterIt)
{
    cRecordingWinProc first(200, kMaskInput), second(150, kMaskInput);
    mpA->AddWinProc(&first);
    mpA->AddWinProc(&second);
    int reentered = 0;
    first.mOnMessage = [&](WinMessage& message) {
        // The counter limits the re-delivery to the first press, so the separate delivery at the
        // end of the test only adds one more call to first.
        if (message.mType == kMsgMouseDown && reentered++ == 0)
            mManager.DeliverMessage(message);
        return false;
    };
    WinMessage press = MakeMessage(kMsgMouseDown, mpA);
    EXPECT_FALSE(mManager.SendMessage(press, false));
    auto count = [](const cRecordingWinProc& p) { return std::count(p.mTypes.begin(), p.mTypes.end(), kMsgMouseDown); };
    EXPECT_EQ(count(first), 1) << "the re-delivery skips the procedure that made it";
    EXPECT_EQ(count(second), 2);
    EXPECT_EQ(mAWatch.Types(), (std::vector<uint32_t>{kMsgMouseDown, kMsgMouseDown}));

    // Outside a walk of that window the delivery starts at the first procedure.
    EXPECT_FALSE(mManager.DeliverMessage(press));
    EXPECT_EQ(count(first), 2);
    // Both procedures are locals while a belongs to the fixture, so they are taken off before they
    // go out of scope.
    mpA->RemoveWinProc(&first);
    mpA->RemoveWinProc(&second);
}

// Several callbacks write to one shared log, so the order across windows can be checked. The log
// and the name are not copied and must outlive the callback.
class cModalLog final : public IModalCallback
{
public:
    cModalLog(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
    void OnModalBegin(Window*) override { mLog.push_back(std::string("begin ") + mName); }
    void OnModalEnd(Window*, int32_t result) override
    {
        mLog.push_back(std::string("end ") + mName + " " + std::to_string(result));
    }
    std::vector<std::string>& mLog;
    const char* mName;
};

TEST_F(WindowManagerTest, ModalWindowsNestAndUnwindInReverse)
{
    Window* c = Make();
    ASSERT_TRUE(mpRoot->AddChild(c));
    std::vector<std::string> log;
    cModalLog la(log, "A"), lb(log, "B"), lc(log, "C");
    ASSERT_TRUE(mManager.PushModal(mpA, &la));
    ASSERT_TRUE(mManager.PushModal(mpB, &lb));
    ASSERT_TRUE(mManager.PushModal(c, &lc));
    // A is at the bottom of the stack, not on top, so the check covers the windows beneath the
    // current one too. The refused call makes no callback: the log holds a single "begin A".
    EXPECT_FALSE(mManager.PushModal(mpA, &la)) << "already modal";
    EXPECT_FALSE(mManager.PushModal(nullptr, nullptr));
    EXPECT_TRUE(mManager.IsModal(mpA));
    EXPECT_EQ(mManager.GetModalWindow(), c);

    // Each pop hands its result to that window's callback and makes the next window down current
    // again, along with its keyboard focus.
    ASSERT_TRUE(mManager.PopModal(c, 3));
    EXPECT_EQ(mManager.GetModalWindow(), mpB);
    EXPECT_EQ(mManager.GetFocus(0), mpB);
    ASSERT_TRUE(mManager.PopModal(mpB, 2));
    EXPECT_EQ(mManager.GetModalWindow(), mpA);
    ASSERT_TRUE(mManager.PopModal(mpA, 1));
    EXPECT_EQ(mManager.GetModalWindow(), nullptr);
    EXPECT_FALSE(mManager.PopModal(mpA, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"begin A", "begin B", "begin C", "end C 3", "end B 2", "end A 1"}));
    c->Release();
}

// Each call adds an entry, so a pop-up reported closed twice would show up as a longer list.
class cPopupLog final : public IPopupListener
{
public:
    void PopupOpened(Window* window) override { mOpened.push_back(window); }
    void PopupClosed(Window* window) override { mClosed.push_back(window); }
    std::vector<Window*> mOpened, mClosed;
};

TEST_F(WindowManagerTest, APopupClosesOnAnOutsidePressAndItsListenerHearsItOnce)
{
    cPopupLog listener;
    mManager.OpenPopup(mpB, &listener);
    EXPECT_EQ(mManager.GetPopup(), mpB);
    mManager.PostInput(Mouse(kMsgMouseDown, 110.0f, 60.0f)); // inside the pop-up
    mManager.PostInput(Mouse(kMsgMouseMove, 20.0f, 20.0f));  // a move outside closes nothing
    mManager.ProcessMessages();
    EXPECT_EQ(mManager.GetPopup(), mpB);
    EXPECT_TRUE(listener.mClosed.empty());

    // The first press outside closes the pop-up; the second press and the explicit ClosePopup find
    // none open, so the listener hears one close.
    mManager.PostInput(Mouse(kMsgMouseDown, 20.0f, 20.0f));
    mManager.PostInput(Mouse(kMsgMouseDown, 25.0f, 20.0f));
    mManager.ProcessMessages();
    mManager.ClosePopup(mpB);
    EXPECT_EQ(mManager.GetPopup(), nullptr);
    EXPECT_EQ(listener.mOpened, (std::vector<Window*>{mpB}));
    EXPECT_EQ(listener.mClosed, (std::vector<Window*>{mpB}));
    EXPECT_EQ(mAWatch.Types(), (std::vector<uint32_t>{kMsgMouseMove, kMsgMouseDown, kMsgMouseDown}))
        << "the press goes on as usual";
}

TEST_F(WindowManagerTest, OpeningASecondPopupClosesTheFirstAndShutdownClosesTheLast)
{
    cPopupLog first, second;
    mManager.OpenPopup(mpA, &first);
    mManager.OpenPopup(mpB, &second);
    EXPECT_EQ(first.mClosed, (std::vector<Window*>{mpA}));
    // This runs while second is still in scope; the later Shutdown in TearDown then finds no
    // pop-up left to report.
    mManager.Shutdown();
    EXPECT_EQ(second.mClosed, (std::vector<Window*>{mpB}));
    EXPECT_EQ(mManager.GetMainWindow(), nullptr);
}

TEST(WindowManagerQueueTest, ProcessedNodesAreKeptUpToSixteen)
{
    struct Case
    {
        uint32_t mFreeBefore;
        uint32_t mFreeAfter;
        uint32_t mFreed;
    };
    // Eight nodes come back from processing and at most 16 stay on the free list. From 10 that
    // makes 18, so 2 are freed; from 16 it makes 24, so 8 are freed; from 0 all 8 are kept.
    const Case cases[] = {{10, 16, 2}, {16, 16, 8}, {0, 8, 0}};
    for (const Case& c : cases)
    {
        WindowManager manager;
        for (int i = 0; i < 8; ++i)
            manager.PostInput(Key(kMsgKeyDown, 0));
        // The free count is set after the posts, so posting cannot alter the starting value.
        manager.ReserveNodes(c.mFreeBefore);
        ASSERT_EQ(manager.GetFreeNodeCount(), c.mFreeBefore);
        manager.ProcessMessages();
        EXPECT_EQ(manager.GetFreeNodeCount(), c.mFreeAfter) << c.mFreeBefore;
        EXPECT_EQ(manager.GetNodesFreed(), c.mFreed) << c.mFreeBefore;
    }
}

TEST(WindowManagerDrawTest, TheProjectionMapsTheViewportAndTheHalfPixelNeedsRenderServices)
{
    struct Case
    {
        bool mServices;
        bool mHalfPixel;
        // Where the viewport's (100, 50) corner lands: with the move, (100.5, 50.5) lands on
        // (-1, 1), so (100, 50) is half a pixel (2 / 800, 2 / 600 per pixel) beyond it.
        float mCornerX, mCornerY;
    };
    // The viewport is 800 x 600, so the shifted corner of the last case is at about (-1.00125,
    // 1.00167). Without services there is nobody to ask for the half pixel, and the plain mapping
    // applies.
    const Case cases[] = {
        {false, false, -1.0f, 1.0f},
        {true, false, -1.0f, 1.0f},
        {true, true, -1.0f - 0.5f * 2.0f / 800.0f, 1.0f + 0.5f * 2.0f / 600.0f},
    };
    for (const Case& c : cases)
    {
        cRecordingRenderState services;
        services.mbHalfPixel = c.mHalfPixel;
        SetRenderServices(c.mServices ? &services : nullptr);
        WindowManager manager;
        manager.Draw({100.0f, 50.0f, 900.0f, 650.0f});
        float out[3];
        const float corner[3] = {100.0f, 50.0f, 0.0f};
        // The projection is read after Draw, which sets it up for the viewport it is given.
        manager.GetProjection().TransformPoint(out, corner);
        EXPECT_NEAR(out[0], c.mCornerX, 1e-6f);
        EXPECT_NEAR(out[1], c.mCornerY, 1e-6f);
        EXPECT_FLOAT_EQ(out[2], 0.5f);
        const float far[3] = {900.0f, 650.0f, 0.0f};
        manager.GetProjection().TransformPoint(out, far);
        // With the half pixel the far corner moves as well, to about (0.99875, -0.99833), so the
        // exact values hold only without it.
        if (!c.mHalfPixel)
        {
            EXPECT_NEAR(out[0], 1.0f, 1e-6f);
            EXPECT_NEAR(out[1], -1.0f, 1e-6f);
        }
        EXPECT_EQ(services.mLog.size(), c.mServices ? 1u : 0u);
    }
    // The services were locals of the loop body, so the global pointer is cleared before other
    // tests run.
    SetRenderServices(nullptr);
}

TEST(WindowManagerGlobalTest, SetWindowManagerReturnsThePreviousOne)
{
    WindowManager first, second;
    WindowManager* before = SetWindowManager(&first);
    EXPECT_EQ(GetWindowManager(), &first);
    EXPECT_EQ(::GetWindowManager(), &first) << "published in the UI service table";
    EXPECT_EQ(SetWindowManager(&second), &first);
    // Both managers are about to be destroyed, so the earlier pointer goes back in while the
    // return value is checked.
    EXPECT_EQ(SetWindowManager(before), &second);
}

TEST(WindowClassesTest, RegisterCoreClassesMakesWindowsByIdAndName)
{
    ClassFactoryRegistry registry;
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    ASSERT_TRUE(RegisterCoreClasses());
    auto* window = static_cast<IClassObject*>(registry.CreateInterfaceById(0x4EC1B8D8u, 0xEEEE8218u, nullptr));
    ASSERT_NE(window, nullptr);
    // The reference is taken before anything else is done with the new object and is balanced by
    // the Release below.
    window->AddRef();
    EXPECT_EQ(window->AsInterface(0xEE3F516Eu), window);
    EXPECT_EQ(window->AsInterface(0x12345678u), nullptr);
    window->Release();
    uint32_t id = 0;
    EXPECT_NE(registry.FindFactoryByName("Window", &id), nullptr);
    EXPECT_EQ(id, 0x4EC1B8D8u);
    // RegisterCoreClasses works on the registry that is installed at the time, so with none
    // installed it has to fail. The earlier registry is put back afterwards, since this one is a
    // local.
    SetClassFactoryRegistry(nullptr);
    EXPECT_FALSE(RegisterCoreClasses());
    SetClassFactoryRegistry(before);
}

} // namespace
} // namespace Zo::AxlWin
