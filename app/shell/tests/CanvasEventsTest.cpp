/*
 * Sends window messages to a CanvasWindow on the headless Win32 layer and checks the events it
 * makes of them, along with its effects on capture, cursor, system settings and placement. Events
 * travel from the canvas through the MessageServer to the Recorder, which copies them for the
 * tests to compare. Sent messages act at once, while posted ones wait for PumpMessages. The Win32
 * layer's state is global, so it is reset before a canvas is created.
 */
#include "app/shell/AppMessages.h"
#include "app/shell/window/CanvasMessage.h"
#include "app/shell/window/CanvasWindow.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include "compat/win32/Win32Layer.h"

#include "Core/AxlKernel/input/VirtualKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Records every canvas event with a copy of its record; can veto the close request and mark
// window or queued messages handled.
class Recorder : public Zo::Messaging::IHandler
{
public:
    // The payload is copied during the call, so a test can look at it after the message is gone.
    // Just the member that belongs to the id is filled.
    struct Seen
    {
        uint32_t id;
        CanvasInputEvent input;
        CanvasRectChange rect;
        UINT windowMessage = 0;
    };

    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        // The cast is unchecked and the payload type follows from the id alone, so a case must ask
        // for exactly the type its id carries. Ids without a case here leave the payload
        // untouched.
        auto* canvasMessage = static_cast<CanvasMessage*>(message);
        Seen seen{id, {}, {}};
        switch (id) {
        case kCanvasMsgInput:
            seen.input = *canvasMessage->Payload<CanvasInputEvent>();
            break;
        case kCanvasMsgRectChanged:
            seen.rect = *canvasMessage->Payload<CanvasRectChange>();
            break;
        case kCanvasMsgCloseRequest:
            // The payload is a flag that goes both ways: writing false refuses the close, and
            // leaving it alone lets the close go on.
            if (mVetoClose)
                *canvasMessage->Payload<bool>() = false;
            break;
        case kCanvasMsgWindowMessage: {
            auto* record = canvasMessage->Payload<CanvasWindowMessage>();
            seen.windowMessage = record->message;
            // The default of 0 matches none of the messages the tests send. The 77 is an arbitrary
            // mark that must come back as the result of SendMessageW.
            if (record->message == mHandleWindowMessage) {
                record->handled = true;
                record->result = 77;
            }
            return true; // not kept: every message makes one
        }
        case kCanvasMsgQueuedMessage:
            // Queued messages are left out of mSeen as well. Marking one handled here keeps it
            // from reaching the window.
            if (canvasMessage->Payload<CanvasQueuedMessage>()->message->message == mHandleQueued)
                canvasMessage->Payload<CanvasQueuedMessage>()->handled = true;
            return true;
        default:
            break;
        }
        mSeen.push_back(seen);
        return true;
    }

    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        for (const Seen& seen : mSeen)
            ids.push_back(seen.id);
        return ids;
    }
    std::vector<Seen> Inputs() const
    {
        std::vector<Seen> inputs;
        std::copy_if(mSeen.begin(), mSeen.end(), std::back_inserter(inputs),
                     [](const Seen& seen) { return seen.id == kCanvasMsgInput; });
        return inputs;
    }

    std::vector<Seen> mSeen;
    bool mVetoClose = false;
    UINT mHandleWindowMessage = 0;
    UINT mHandleQueued = 0;
};

class CanvasEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Win32Layer::Reset();
        // The server and the recorder are ready before the canvas gets its listener. Create
        // announces itself through them, and the clear at the end of SetUp removes that event, so
        // tests start from an empty list.
        mServer.Init();
        mServer.AddHandler(&mRecorder, Zo::Messaging::kMessageIdAll);
        mCanvas.SetListener(&mServer);
        ASSERT_TRUE(mCanvas.Create());
        mCanvas.SetBehaviourFlags(0x22); // pump, power saving, no continuous redraw
        mWindow = mCanvas.GetHandle();
        mRecorder.mSeen.clear();
    }
    void TearDown() override
    {
        // Destroy still sends an event to the listener, so the canvas goes first and the server
        // last.
        mCanvas.Destroy();
        mServer.RemoveHandler(&mRecorder, Zo::Messaging::kMessageIdAll, Zo::Messaging::kPriorityAny);
        mServer.Shutdown();
    }
    // Runs the window procedure directly and returns its answer, so the events it raises are
    // recorded by the time this returns.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageW(mWindow, message, wParam, lParam);
    }

    // The canvas is declared after the server and the recorder, so it is destroyed before the
    // listener it points to.
    Zo::Messaging::MessageServer mServer;
    Recorder mRecorder;
    CanvasWindow mCanvas;
    HWND mWindow = nullptr;
};

void ExpectRect(const RECT& rect, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right, right);
    EXPECT_EQ(rect.bottom, bottom);
}

TEST_F(CanvasEventsTest, CreateAndDestroyAreAnnounced)
{
    CanvasWindow second;
    second.SetListener(&mServer);
    ASSERT_TRUE(second.Create());
    second.Destroy();
    EXPECT_EQ(mRecorder.Ids(), (std::vector<uint32_t>{kCanvasMsgCreated, kCanvasMsgDestroying}));
}

TEST_F(CanvasEventsTest, SimpleWindowMessagesBecomeTheirEvents)
{
    struct Case
    {
        UINT message;
        WPARAM wParam;
        std::vector<uint32_t> ids;
    };
    // The high word of the WM_ACTIVATE wParam tells that the window is minimised, and that adds a
    // second event. For WM_NCACTIVATE just the value 1 means activated, so 2 counts as a
    // deactivation.
    const Case cases[] = {
        {WM_ACTIVATE, WA_ACTIVE, {kCanvasMsgActivated}},
        {WM_ACTIVATE, WA_CLICKACTIVE | (1u << 16), {kCanvasMsgActivated, kCanvasMsgActivatedMinimized}},
        {WM_ACTIVATE, WA_INACTIVE, {kCanvasMsgDeactivated}},
        {WM_ACTIVATEAPP, 1, {kCanvasMsgAppActivated}},
        {WM_ACTIVATEAPP, 0, {kCanvasMsgAppDeactivated}},
        {WM_DISPLAYCHANGE, 32, {kCanvasMsgDisplayChanged}},
        {WM_NCACTIVATE, 1, {kCanvasMsgCaptionActivated}},
        {WM_NCACTIVATE, 0, {kCanvasMsgCaptionDeactivated}},
        {WM_NCACTIVATE, 2, {kCanvasMsgCaptionDeactivated}},
    };
    for (const Case& c : cases) {
        mRecorder.mSeen.clear();
        Send(c.message, c.wParam);
        EXPECT_EQ(mRecorder.Ids(), c.ids) << std::hex << c.message << " " << c.wParam;
    }
    // This is MNC_CLOSE in the high word, which tells Windows to close the menu without a beep for
    // an unknown menu key.
    EXPECT_EQ(Send(WM_MENUCHAR), 0x10000);
}

TEST_F(CanvasEventsTest, RectChangesCarryTheirFlags)
{
    // The default frame: a one-pixel border and a 20-pixel caption around the client area of
    // a 640 x 480 window at (100, 100).
    Send(WM_ENTERSIZEMOVE);
    // The client area is the window less its frame: left 200 + 1, top 150 + 1 + 20, right 840 - 1,
    // bottom 630 - 1. A move inside a size-move gives 0x01 with 0x10, and the end of the size-move
    // repeats the 0x01 with 0x20.
    MoveWindow(mWindow, 200, 150, 640, 480, 1);
    Send(WM_EXITSIZEMOVE);
    ASSERT_EQ(mRecorder.mSeen.size(), 2u);
    EXPECT_EQ(mRecorder.mSeen[0].rect.flags, 0x11u);
    ExpectRect(mRecorder.mSeen[0].rect.rect, 201, 171, 839, 629);
    EXPECT_EQ(mRecorder.mSeen[1].rect.flags, 0x21u);
    ExpectRect(mCanvas.GetSavedClientRect(), 201, 171, 839, 629);

    mRecorder.mSeen.clear();
    Send(WM_ENTERSIZEMOVE);
    // The position is the same and just the size differs, so the flags carry 0x02 in place of
    // 0x01. The right edge becomes 900 - 1 and the bottom 650 - 1.
    MoveWindow(mWindow, 200, 150, 700, 500, 1);
    Send(WM_EXITSIZEMOVE);
    Send(WM_EXITSIZEMOVE); // not in a size-move: nothing
    ASSERT_EQ(mRecorder.mSeen.size(), 2u);
    EXPECT_EQ(mRecorder.mSeen[0].rect.flags, 0x12u);
    EXPECT_EQ(mRecorder.mSeen[1].rect.flags, 0x22u);
    ExpectRect(mRecorder.mSeen[1].rect.rect, 201, 171, 899, 649);

    mRecorder.mSeen.clear();
    // Windows sends these two when some other window is restored or maximised, so they say nothing
    // about this window's own size.
    Send(WM_SIZE, SIZE_MAXSHOW);
    Send(WM_SIZE, SIZE_MAXHIDE);
    EXPECT_TRUE(mRecorder.mSeen.empty());
    ShowWindow(mWindow, SW_SHOWMAXIMIZED);
    ASSERT_EQ(mRecorder.mSeen.size(), 1u);
    EXPECT_EQ(mRecorder.mSeen[0].rect.flags, 0x06u);
    ShowWindow(mWindow, SW_RESTORE);
    MoveWindow(mWindow, 0, 0, 700, 500, 1); // a plain move outside any size-move
    // Looks at the last event alone, because the restore above it may record events of its own.
    EXPECT_EQ(mRecorder.mSeen.back().rect.flags, 0x01u);
}

TEST_F(CanvasEventsTest, MinimisingSendsAZeroRectangleAndMovesWhileMinimisedSendNothing)
{
    ShowWindow(mWindow, SW_MINIMIZE);
    ASSERT_EQ(mRecorder.mSeen.size(), 1u);
    EXPECT_EQ(mRecorder.mSeen[0].rect.flags, 0x0Au);
    ExpectRect(mRecorder.mSeen[0].rect.rect, 0, 0, 0, 0);
    // Windows parks a minimised window at such coordinates. Taking them over would lose the saved
    // rectangle, which must stay as it was before the minimise.
    Send(WM_MOVE, 0, MAKELPARAM(-32000, -32000));
    EXPECT_EQ(mRecorder.mSeen.size(), 1u);
    ExpectRect(mCanvas.GetSavedClientRect(), 101, 121, 739, 579); // kept from before
}

TEST_F(CanvasEventsTest, CaptureFollowsTheHeldButtons)
{
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 6));
    Send(WM_RBUTTONDOWN, 0, MAKELPARAM(5, 6));
    // The right button is still down, so the capture has to stay with the window. It goes with the
    // last release.
    Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
    EXPECT_EQ(GetCapture(), mWindow);
    Send(WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
    EXPECT_EQ(GetCapture(), nullptr);
    auto inputs = mRecorder.Inputs();
    ASSERT_EQ(inputs.size(), 4u);
    // The left button is reported as 1000 and the right one as 1002, in the order the messages
    // were sent.
    const uint32_t buttons[] = {1000, 1002, 1000, 1002};
    const uint32_t pressed[] = {1, 1, 0, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(inputs[i].input.kind, CanvasInputEvent::kKindMouseButton);
        EXPECT_EQ(inputs[i].input.button.button, buttons[i]);
        EXPECT_EQ(inputs[i].input.button.pressed, pressed[i]);
    }
}

TEST_F(CanvasEventsTest, LosingTheCaptureReleasesLeftBeforeRightAtTheLastPosition)
{
    // A second window is needed to take the capture away.
    HWND other = CreateWindowHeadless(u"Other", nullptr, 0);
    Win32Layer::SetKeyDown(VK_MENU, true); // modifiers of synthetic releases stay 0
    Send(WM_RBUTTONDOWN, 0, MAKELPARAM(1, 2));
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(30, 40));
    Send(WM_ENTERSIZEMOVE);
    // Cleared after the presses, the move and the start of the size-move, so what remains is
    // caused by SetCapture alone. The right button went down first, yet the left one is released
    // first, and at (30, 40) from the last move instead of where the presses were.
    mRecorder.mSeen.clear();
    SetCapture(other);
    auto inputs = mRecorder.Inputs();
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].input.button.button, 1000u);
    EXPECT_EQ(inputs[1].input.button.button, 1002u);
    for (const auto& seen : inputs) {
        EXPECT_EQ(seen.input.button.pressed, 0u);
        EXPECT_EQ(seen.input.button.x, 30);
        EXPECT_EQ(seen.input.button.y, 40);
        EXPECT_EQ(seen.input.button.modifiers, 0);
    }
    // The size-move ends with the capture.
    ASSERT_EQ(mRecorder.mSeen.size(), 3u);
    // The flag 0x20 stands alone because nothing was moved or resized during this size-move.
    EXPECT_EQ(mRecorder.mSeen[2].rect.flags, 0x20u);
}

// Windows sends WM_LBUTTONDBLCLK in place of the second WM_LBUTTONDOWN. If it were not taken as a
// press, the release after it would have no partner and the capture count would be off.
TEST_F(CanvasEventsTest, ADoubleClickIsAPressOfItsOwn)
{
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    Send(WM_LBUTTONDBLCLK, 0, MAKELPARAM(1, 1));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    auto inputs = mRecorder.Inputs();
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs[0].input.button.pressed + inputs[2].input.button.pressed, 2u);
    EXPECT_EQ(inputs[1].input.button.pressed + inputs[3].input.button.pressed, 0u);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(CanvasEventsTest, WheelNotchesBecomeLinesAtTheClientPosition)
{
    struct Case
    {
        int16_t delta;
        int32_t systemLines; // -1: the setting cannot be read
        float lines;
    };
    // Lines are delta / 120 times the system setting: 60 / 120 * 3 = 1.5 and -240 / 120 * 3 = -6.
    // When the setting cannot be read, 3 lines per notch are used, so -120 gives -3.
    const Case cases[] = {{120, 3, 3.0f}, {-240, 3, -6.0f}, {120, 5, 5.0f}, {-120, -1, -3.0f}, {60, 3, 1.5f}};
    for (const Case& c : cases) {
        mRecorder.mSeen.clear();
        // Called for every case, so the failure set for one case is lifted again for the next.
        Win32Layer::FailSystemParameter(SPI_GETWHEELSCROLLLINES, c.systemLines < 0);
        if (c.systemLines >= 0)
            Win32Layer::SetSystemParameter(SPI_GETWHEELSCROLLLINES, c.systemLines);
        // Screen (301, 221) is client (200, 100) below the border and caption at (100, 100).
        Send(WM_MOUSEWHEEL, WPARAM(uint16_t(c.delta)) << 16 | MK_CONTROL, MAKELPARAM(301, 221));
        auto inputs = mRecorder.Inputs();
        ASSERT_EQ(inputs.size(), 1u);
        const CanvasInputEvent& event = inputs[0].input;
        EXPECT_EQ(event.device, CanvasInputEvent::kDeviceMouse);
        EXPECT_EQ(event.kind, CanvasInputEvent::kKindWheel);
        EXPECT_EQ(event.wheel.delta, c.delta);
        EXPECT_FLOAT_EQ(event.wheel.lines, c.lines);
        EXPECT_EQ(event.wheel.x, 200);
        EXPECT_EQ(event.wheel.y, 100);
        EXPECT_EQ(event.wheel.modifiers, CanvasInputEvent::kModifierControl);
    }
}

TEST_F(CanvasEventsTest, AltEnterSwitchesFullScreenAndSaysSo)
{
    Win32Layer::SetKeyDown(VK_MENU, true);
    // An lParam of 1 has bit 30 clear, which marks a first press and not a repeat.
    Send(WM_SYSKEYDOWN, WPARAM(Zo::Input::VK_RETURN), 1);
    EXPECT_TRUE(mCanvas.IsFullScreen());
    // A held key's repeats switch nothing more.
    Send(WM_SYSKEYDOWN, WPARAM(Zo::Input::VK_RETURN), LPARAM(1) | (LPARAM(1) << 30));
    EXPECT_TRUE(mCanvas.IsFullScreen());
    EXPECT_TRUE(mRecorder.Inputs().empty());
    // The toggle event waits in the server's queue, so it reaches the recorder here and not during
    // the key message.
    mServer.ProcessQueue();
    const std::vector<uint32_t> ids = mRecorder.Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kCanvasMsgFullScreenToggled), 1);
    // With Ctrl as well it is an ordinary key.
    Win32Layer::SetKeyDown(VK_CONTROL, true);
    Send(WM_SYSKEYDOWN, WPARAM(Zo::Input::VK_RETURN), 1);
    EXPECT_TRUE(mCanvas.IsFullScreen());
    // The key now arrives as input, and full screen stays on because nothing was toggled.
    EXPECT_EQ(mRecorder.Inputs().size(), 1u);
    Win32Layer::SetKeyDown(VK_CONTROL, false);
    Win32Layer::SetKeyDown(VK_MENU, false);
}

TEST_F(CanvasEventsTest, KeysAndCharactersCarryRepeatAndModifiers)
{
    Win32Layer::SetKeyDown(VK_SHIFT, true);
    Win32Layer::SetKeyDown(VK_RWIN, true);
    Send(WM_KEYDOWN, 'A', 1);
    // Bit 30 says that the key was already down. On a press this turns the count of 1 into a
    // repeat of 2, while the release below carries the same bit and stays at 1.
    Send(WM_SYSKEYDOWN, 'A', LPARAM(1) | (LPARAM(1) << 30)); // auto-repeat
    Send(WM_KEYUP, 'A', LPARAM(1) | (LPARAM(1) << 30));
    Send(WM_CHAR, 0x3042, 3);
    auto inputs = mRecorder.Inputs();
    ASSERT_EQ(inputs.size(), 4u);
    const uint8_t pressed[] = {1, 1, 0};
    const uint16_t repeat[] = {1, 2, 1};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(inputs[i].input.device, CanvasInputEvent::kDeviceKeyboard);
        EXPECT_EQ(inputs[i].input.kind, CanvasInputEvent::kKindKey);
        EXPECT_EQ(inputs[i].input.key.virtualKey, uint32_t('A'));
        // Shift and the right Windows key together make 0x11. The character event further down
        // reports 0 although both keys are still held, and takes its repeat of 3 straight from the
        // lParam.
        EXPECT_EQ(inputs[i].input.key.modifiers, 0x11);
        EXPECT_EQ(inputs[i].input.key.pressed, pressed[i]);
        EXPECT_EQ(inputs[i].input.key.repeat, repeat[i]);
    }
    EXPECT_EQ(inputs[3].input.kind, CanvasInputEvent::kKindCharacter);
    EXPECT_EQ(inputs[3].input.character.unit, 0x3042u);
    EXPECT_EQ(inputs[3].input.character.repeat, 3);
    EXPECT_EQ(inputs[3].input.character.modifiers, 0);
}

TEST_F(CanvasEventsTest, MouseMovesReportTheDifferenceToTheLastPosition)
{
    Win32Layer::SetKeyDown(VK_MENU, true);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    // The differences are 7 - 10 = -3 and -5 - 20 = -25, so the coordinates must be read as
    // signed. Shift comes from the wParam, but mouse messages have no bit for Alt, which is taken
    // from the key state.
    Send(WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(7, -5));
    auto inputs = mRecorder.Inputs();
    ASSERT_EQ(inputs.size(), 2u);
    const CanvasInputEvent& move = inputs[1].input;
    EXPECT_EQ(move.kind, CanvasInputEvent::kKindMouseMove);
    EXPECT_EQ(move.move.x, 7);
    EXPECT_EQ(move.move.y, -5);
    EXPECT_EQ(move.move.dx, -3);
    EXPECT_EQ(move.move.dy, -25);
    EXPECT_EQ(move.move.modifiers, CanvasInputEvent::kModifierShift | CanvasInputEvent::kModifierAlt);
}

TEST_F(CanvasEventsTest, AnInputSinkTakesInputAlone)
{
    struct Sink : ICanvasInputSink
    {
        void HandleInput(const CanvasInputEvent& event) override { kinds.push_back(event.kind); }
        std::vector<uint32_t> kinds;
    } sink;
    // With a sink set, input goes there and no longer to the listener. Other events, such as the
    // display change, still go to the listener.
    mCanvas.SetInputSink(&sink);
    Send(WM_KEYDOWN, 'B', 1);
    Send(WM_DISPLAYCHANGE);
    EXPECT_EQ(sink.kinds, (std::vector<uint32_t>{CanvasInputEvent::kKindKey}));
    EXPECT_EQ(mRecorder.Ids(), (std::vector<uint32_t>{kCanvasMsgDisplayChanged}));
    // The sink lives on this function's stack, so it is taken out before it goes out of scope.
    mCanvas.SetInputSink(nullptr);
}

TEST_F(CanvasEventsTest, WithoutAListenerTheCallbackGetsEveryEvent)
{
    std::vector<uint32_t> ids;
    mCanvas.SetListener(nullptr);
    mCanvas.SetCallback([](const CanvasMessage& message, void* user) {
        static_cast<std::vector<uint32_t>*>(user)->push_back(message.GetId());
    }, &ids);
    Send(WM_KEYDOWN, 'B', 1);
    Send(WM_ACTIVATEAPP, 1);
    EXPECT_EQ(ids, (std::vector<uint32_t>{kCanvasMsgInput, kCanvasMsgAppActivated}));
    EXPECT_TRUE(mRecorder.mSeen.empty());
    // TearDown destroys the canvas, which sends another event. The callback points at the local
    // ids, so it is removed first and the listener is put back.
    mCanvas.SetCallback(nullptr, nullptr);
    mCanvas.SetListener(&mServer);
}

TEST_F(CanvasEventsTest, AVetoedCloseKeepsTheWindowOpen)
{
    mCanvas.Show(true);
    mRecorder.mVetoClose = true;
    PostMessageW(mWindow, WM_CLOSE, 0, 0);
    // The pump returns true while the application should go on. The veto leaves the window
    // visible, and exactly one request was recorded.
    EXPECT_TRUE(mCanvas.PumpMessages());
    EXPECT_TRUE(mCanvas.IsVisible());
    EXPECT_EQ(mRecorder.Ids(), (std::vector<uint32_t>{kCanvasMsgCloseRequest}));

    mRecorder.mVetoClose = false;
    PostMessageW(mWindow, WM_CLOSE, 0, 0);
    // An accepted close hides the window and posts the quit message, and that makes the pump
    // return false.
    EXPECT_FALSE(mCanvas.PumpMessages());
    EXPECT_FALSE(mCanvas.IsVisible());
    auto log = Win32Layer::CallLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "PostQuitMessage(0)"), log.end());
}

TEST_F(CanvasEventsTest, FocusLockRefusesCaptionDeactivationInFullScreenOnly)
{
    // This is the fixture's 0x22 with 0x80 added, the focus lock.
    mCanvas.SetBehaviourFlags(0xA2);
    EXPECT_EQ(Send(WM_NCACTIVATE, 0), 1); // windowed: the default answer
    EXPECT_EQ(mRecorder.Ids(), (std::vector<uint32_t>{kCanvasMsgCaptionDeactivated}));
    mCanvas.SetFullScreen(true, 0, 0);
    mRecorder.mSeen.clear();
    // Answering 0 to WM_NCACTIVATE refuses the change of the caption, and no event is sent for it.
    // The list was cleared before, so events from the switch to full screen do not count.
    EXPECT_EQ(Send(WM_NCACTIVATE, 0), 0);
    EXPECT_TRUE(mRecorder.mSeen.empty());
}

TEST_F(CanvasEventsTest, ReceiversMayTakeWindowAndQueuedMessages)
{
    mRecorder.mHandleWindowMessage = WM_CLOSE;
    mCanvas.Show(true);
    EXPECT_EQ(Send(WM_CLOSE), 77);
    EXPECT_TRUE(mRecorder.mSeen.empty()); // no close request: the receiver took it
    EXPECT_TRUE(mCanvas.IsVisible());

    // The second half works one step earlier: WM_ACTIVATEAPP is taken as it leaves the queue and
    // so never becomes an event, while the display change beside it passes through.
    mRecorder.mHandleWindowMessage = 0;
    mRecorder.mHandleQueued = WM_ACTIVATEAPP;
    PostMessageW(mWindow, WM_ACTIVATEAPP, 1, 0);
    PostMessageW(mWindow, WM_DISPLAYCHANGE, 0, 0);
    EXPECT_TRUE(mCanvas.PumpMessages());
    EXPECT_EQ(mRecorder.Ids(), (std::vector<uint32_t>{kCanvasMsgDisplayChanged}));
}

TEST_F(CanvasEventsTest, FlushInputDropsFinishedKeyPressesAndPostsTheHeldKeyAgain)
{
    PostMessageW(mWindow, WM_KEYDOWN, 'A', 1);
    PostMessageW(mWindow, WM_CHAR, 'a', 1);
    PostMessageW(mWindow, WM_KEYUP, 'A', 1);
    PostMessageW(mWindow, WM_KEYDOWN, 'B', 1);
    // The three messages of A form a finished press and are dropped. B has no release yet, so its
    // press goes back into the queue and is not counted.
    EXPECT_EQ(mCanvas.FlushInput(), 3u);
    auto queued = Win32Layer::QueuedMessages();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].message, WM_KEYDOWN);
    EXPECT_EQ(queued[0].wParam, WPARAM('B'));
}

// The release of B has no press in the queue and stands between the press and the release of A, so
// nothing is dropped and the result is 0. The three key messages are posted again in their old
// order, which puts them behind the display change that was never taken out.
TEST_F(CanvasEventsTest, FlushInputKeepsAReleaseBehindAnotherRelease)
{
    PostMessageW(mWindow, WM_KEYDOWN, 'A', 1);
    PostMessageW(mWindow, WM_KEYUP, 'B', 1);
    PostMessageW(mWindow, WM_DISPLAYCHANGE, 0, 0); // not input: untouched and first now
    PostMessageW(mWindow, WM_SYSKEYUP, 'A', 1);
    EXPECT_EQ(mCanvas.FlushInput(), 0u);
    auto queued = Win32Layer::QueuedMessages();
    ASSERT_EQ(queued.size(), 4u);
    const UINT order[] = {WM_DISPLAYCHANGE, WM_KEYDOWN, WM_KEYUP, WM_SYSKEYUP};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(queued[i].message, order[i]);
}

TEST_F(CanvasEventsTest, MouseEffectsAreOffWhileThePointerIsOverTheWindow)
{
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    EXPECT_TRUE(Win32Layer::IsLeaveTracked(mWindow));
    EXPECT_EQ(Win32Layer::GetSystemParameter(SPI_GETCURSORSHADOW), 0);
    EXPECT_EQ(Win32Layer::GetSystemParameter(SPI_GETMOUSESONAR), 0);
    // The leave message arrives through the queue, so the settings come back during the pump below
    // and not here.
    Win32Layer::MouseLeft(mWindow);
    EXPECT_TRUE(mCanvas.PumpMessages());
    EXPECT_EQ(Win32Layer::GetSystemParameter(SPI_GETCURSORSHADOW), 1);
    EXPECT_EQ(Win32Layer::GetSystemParameter(SPI_GETMOUSESONAR), 1);
    EXPECT_EQ(mRecorder.Ids().back(), kCanvasMsgMouseLeave);
}

TEST(CanvasEffectsTest, SettingsThatCouldNotBeReadAreNeverWritten)
{
    // Works without the fixture, because the failure has to be in place before the canvas exists,
    // whenever it reads the setting.
    Win32Layer::Reset();
    Win32Layer::FailSystemParameter(SPI_GETCURSORSHADOW, true);
    Win32Layer::SetSystemParameter(SPI_GETCURSORSHADOW, 1);
    CanvasWindow canvas;
    ASSERT_TRUE(canvas.Create());
    SendMessageW(canvas.GetHandle(), WM_MOUSEMOVE, 0, 0);
    Win32Layer::FailSystemParameter(SPI_GETCURSORSHADOW, false);
    EXPECT_EQ(Win32Layer::GetSystemParameter(SPI_GETCURSORSHADOW), 1);
    EXPECT_EQ(Win32Layer::GetSystemParameter(SPI_GETMOUSESONAR), 0); // this one was read
    // Destroy restores the sonar setting even though the pointer never left the window.
    canvas.Destroy();
    EXPECT_EQ(Win32Layer::GetSystemParameter(SPI_GETMOUSESONAR), 1);
}

TEST_F(CanvasEventsTest, TheTimerKeepsTheScreenSaverAwayUnlessPowerSavingIsAllowed)
{
    Win32Layer::SetSystemParameter(SPI_GETSCREENSAVETIMEOUT, 30);
    Send(WM_TIMER);
    EXPECT_EQ(Win32Layer::GetSystemParameter(SPI_GETSCREENSAVETIMEOUT), 30); // flag 0x02 set
    mCanvas.SetBehaviourFlags(0x20);
    // The execution state is set by the change of flags itself, without waiting for a timer.
    // ES_CONTINUOUS keeps it in force until it is set again.
    EXPECT_EQ(Win32Layer::GetExecutionState(), ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
    Send(WM_TIMER);
    // The timer message raises the timeout from 30 to 60 once flag 0x02 is gone.
    EXPECT_EQ(Win32Layer::GetSystemParameter(SPI_GETSCREENSAVETIMEOUT), 60);
    EXPECT_TRUE(Win32Layer::HasTimer(mWindow, 0));
}

TEST_F(CanvasEventsTest, ACentredClientAreaSitsInTheMiddleOfTheWorkArea)
{
    // This left value asks for centring, and the top value is then ignored. In the work area that
    // gives (1920 - 800) / 2 = 560 and (1040 - 600) / 2 = 220.
    mCanvas.SetClientRect(0x7FFFFFFF, 12345, 800, 600);
    // Work area 1920 x 1040 on the 1920 x 1080 screen.
    ExpectRect(mCanvas.GetSavedClientRect(), 560, 220, 1360, 820);
    ExpectRect(mCanvas.GetClientRectOnScreen(), 560, 220, 1360, 820);
    // The width grows from 800 to 900 with the left edge fixed, so the right edge becomes 1460.
    // The height of 600 already exceeds the minimum of 500 and stays.
    mCanvas.SetMinClientSize(900, 500);
    ExpectRect(mCanvas.GetClientRectOnScreen(), 560, 220, 1460, 820);
}

TEST_F(CanvasEventsTest, PrivateCursorMessagesSetTheCursorAndMoveThePointer)
{
    // A made-up handle is enough, since it is compared and never drawn with.
    auto* cursor = reinterpret_cast<HCURSOR>(uintptr_t(0x4444));
    mCanvas.SetCursorHandle(cursor);
    mCanvas.SetCursorHandle(nullptr); // ignored
    mCanvas.SetCursorPosition(10, 20);
    // The cursor position takes effect when the queue is pumped, so it is checked after this.
    EXPECT_TRUE(mCanvas.PumpMessages());
    EXPECT_EQ(mCanvas.GetCursorHandle(), cursor);
    POINT point{};
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 111); // client (10, 20) below the frame at (100, 100)
    EXPECT_EQ(point.y, 141);
    // The answer 1 tells Windows that the cursor has been set, so it does not put its own in
    // place.
    EXPECT_EQ(Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(mWindow), HTCLIENT), 1);
    EXPECT_EQ(Win32Layer::GetCurrentCursor(), cursor);
}

TEST_F(CanvasEventsTest, FullScreenKeepsTheWindowedPlacementToComeBackTo)
{
    mCanvas.SetStyleFlags(10); // caption and minimise box
    mCanvas.Show(true);
    const RECT windowed = mCanvas.GetSavedClientRect();
    ExpectRect(windowed, 101, 121, 739, 579);

    mCanvas.SetFullScreen(true, 0, 0); // keeps size and position, without a frame
    EXPECT_TRUE(mCanvas.IsFullScreen());
    const DWORD style = DWORD(GetWindowLongPtrW(mWindow, GWL_STYLE));
    EXPECT_EQ(style & WS_CAPTION, 0u);
    EXPECT_EQ(style & WS_POPUP, WS_POPUP);
    RECT window{};
    GetWindowRect(mWindow, &window);
    ExpectRect(window, 100, 100, 740, 580);
    // The length of the call log shows whether a repeated request touches the window at all: it
    // must stay the same.
    const size_t calls = Win32Layer::CallLog().size();
    mCanvas.SetFullScreen(true, 0, 0);
    EXPECT_EQ(Win32Layer::CallLog().size(), calls); // already on: nothing

    mCanvas.SetFullScreen(false, 0, 0);
    EXPECT_FALSE(mCanvas.IsFullScreen());
    EXPECT_EQ(DWORD(GetWindowLongPtrW(mWindow, GWL_STYLE)) & WS_CAPTION, WS_CAPTION);
    // Leaving full screen brings back both the caption and the client area that was in force
    // before.
    ExpectRect(mCanvas.GetClientRectOnScreen(), 101, 121, 739, 579);
}

TEST_F(CanvasEventsTest, LockingWithAFramePendingDropsThePendingPaint)
{
    mCanvas.SetBehaviourFlags(0x0A); // continuous redraw without reading the queue
    EXPECT_TRUE(mCanvas.PumpMessages());
    EXPECT_TRUE(Win32Layer::IsInvalid(mWindow));
    // Locking validates the window but remembers that a frame is due. The paint is therefore not
    // lost, and unlocking delivers it at once, without a pump, for a count of exactly 1.
    mCanvas.LockRedraw(true);
    EXPECT_FALSE(Win32Layer::IsInvalid(mWindow));
    EXPECT_TRUE(mCanvas.IsFramePending());
    SendMessageW(mWindow, WM_PAINT, 0, 0); // a locked paint sends nothing
    EXPECT_EQ(mCanvas.GetPaintCount(), 0u);
    EXPECT_TRUE(mCanvas.IsFramePending());
    mCanvas.LockRedraw(false);
    EXPECT_EQ(mCanvas.GetPaintCount(), 1u);
}

TEST_F(CanvasEventsTest, SizingKeepsWidthMinusHeightWhenAsked)
{
    struct Case
    {
        WPARAM edge;
        RECT proposed, expected;
    };
    // The window is (100, 100, 740, 580); the dragged edge's change is copied across.
    const Case cases[] = {
        {WMSZ_RIGHT, {100, 100, 760, 580}, {100, 100, 760, 600}},
        {WMSZ_LEFT, {90, 100, 740, 580}, {90, 90, 740, 580}},
        {WMSZ_TOPRIGHT, {100, 90, 740, 580}, {100, 90, 750, 580}},
        {WMSZ_BOTTOMLEFT, {100, 100, 740, 610}, {70, 100, 740, 610}},
        {WMSZ_BOTTOM, {100, 100, 740, 590}, {100, 100, 750, 590}},
    };
    // Bit 0x01 turns the rule on. The window's width minus height is 640 - 480 = 160 and has to
    // stay so: dragging the right edge to 760 makes the width 660, so the height becomes 500 and
    // the bottom 600.
    mCanvas.SetBehaviourFlags(0x23);
    for (const Case& c : cases) {
        RECT rect = c.proposed;
        // The rectangle is changed in place through the pointer in lParam, and the answer 1 says
        // that it was processed.
        EXPECT_EQ(Send(WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&rect)), 1);
        ExpectRect(rect, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
    }
    mCanvas.SetBehaviourFlags(0x22);
    // The same drag without the bit leaves the proposed rectangle alone, with the bottom still at
    // 580.
    RECT rect = cases[0].proposed;
    Send(WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&rect));
    ExpectRect(rect, 100, 100, 760, 580);
}

TEST_F(CanvasEventsTest, TheMinimumTrackingSizeIsTheMinimumClientAreaAndTheFrame)
{
    mCanvas.SetMinClientSize(320, 200);
    ExpectRect(mCanvas.GetClientRectOnScreen(), 101, 121, 739, 579); // already larger
    MINMAXINFO info{};
    Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The width is 320 + 2 = 322, and the height below it is 200 + 2 + 20 = 222.
    EXPECT_EQ(info.ptMinTrackSize.x, 322); // one-pixel border on each side
    EXPECT_EQ(info.ptMinTrackSize.y, 222); // and the 20-pixel caption
}

TEST_F(CanvasEventsTest, AChangedMouseSettingIsReadAgainBeforeItIsRestored)
{
    Win32Layer::SetSystemParameter(SPI_GETCURSORSHADOW, 0); // the user turns the shadow off
    // The wParam names the setting that changed, and the canvas takes the new 0 as the value to go
    // back to. If it kept the old one, leaving the window would turn the user's shadow on again.
    Send(WM_SETTINGCHANGE, SPI_SETCURSORSHADOW);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    Win32Layer::MouseLeft(mWindow);
    EXPECT_TRUE(mCanvas.PumpMessages());
    EXPECT_EQ(Win32Layer::GetSystemParameter(SPI_GETCURSORSHADOW), 0);
    EXPECT_EQ(Win32Layer::GetSystemParameter(SPI_GETMOUSESONAR), 1);
}

} // namespace
