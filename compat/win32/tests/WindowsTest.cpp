/*
 * Exercises the layer's windows, messages, clipboard, input contexts and displays: tests call the
 * Win32 functions and read the outcome through them or through Win32Layer's own queries. The
 * fixture resets the layer and makes one headless window whose procedure records the messages it
 * gets in gSeen. Sent messages reach the procedure inside the call; posted ones wait in the queue
 * until Drain pumps them. Clearing gSeen just before a step leaves only that step's messages to
 * compare.
 */
#include "compat/win32/Win32Layer.h"
#include "compat/win32/imm.h"
#include "compat/win32/mmsystem.h"
#include "compat/win32/windows.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Global because the procedure is a plain function outside the fixture. It holds message ids only,
// so windows sharing the procedure cannot be told apart here.
std::vector<UINT> gSeen;

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    gSeen.push_back(message);
    if (message == WM_PAINT) {
        // As in Win32, BeginPaint validates the window. One left invalid would be given WM_PAINT
        // again on the next peek, and Drain would not finish.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Win32Layer::Reset();
        gSeen.clear();
        mWindow = CreateWindowHeadless(u"Canvas", &RecordingProcedure, 0);
        ASSERT_NE(mWindow, nullptr);
        // Drops what the creation itself sent, so a test starts from an empty record.
        gSeen.clear();
    }
    HWND mWindow = nullptr;
};

// Drains the queue the way a pump does; returns the exit code of a WM_QUIT, or -999.
int Drain()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The quit is not dispatched, and returning here leaves everything posted after it in the
        // queue.
        if (message.message == WM_QUIT)
            return int(intptr_t(message.wParam));
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return -999;
}

TEST_F(WindowsTest, PostedMessagesArriveInOrderAndQuitStopsBeforeLaterOnes)
{
    PostMessageW(mWindow, WM_USER + 1, 0, 0);
    PostQuitMessage(7);
    PostMessageW(mWindow, WM_USER + 2, 0, 0);
    EXPECT_EQ(Drain(), 7);
    EXPECT_EQ(gSeen, (std::vector<UINT>{WM_USER + 1}));
    EXPECT_EQ(Win32Layer::QueuedCount(), 1u);
}

TEST_F(WindowsTest, OnePaintWhenTheQueueIsEmptyAfterAnInvalidation)
{
    // Two invalidations merge into one paint, and though they come first, the posted WM_USER is
    // delivered before it: WM_PAINT is given only when nothing else waits.
    InvalidateRect(mWindow, nullptr, 0);
    InvalidateRect(mWindow, nullptr, 0);
    PostMessageW(mWindow, WM_USER, 0, 0);
    EXPECT_EQ(Drain(), -999);
    EXPECT_EQ(gSeen, (std::vector<UINT>{WM_USER, WM_PAINT}));
    EXPECT_FALSE(Win32Layer::IsInvalid(mWindow));
}

TEST_F(WindowsTest, PeekWithoutRemoveLeavesTheMessageAndFiltersById)
{
    PostMessageW(mWindow, WM_USER + 5, 11, 22);
    MSG message{};
    // A first and last id of WM_TIMER lets only that message through; 0 and 0 below mean no
    // filter.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 5);
    EXPECT_EQ(message.wParam, 11u);
    EXPECT_EQ(message.lParam, 22);
    EXPECT_EQ(Win32Layer::QueuedCount(), 1u);
}

TEST_F(WindowsTest, AFailedCreationGivesNullAndTheLayerGoesOn)
{
    // The failure is used up by one creation, so the next one succeeds.
    Win32Layer::FailNextCreate();
    EXPECT_EQ(CreateWindowHeadless(u"Canvas", &RecordingProcedure, 0), nullptr);
    HWND second = CreateWindowHeadless(u"Canvas", &RecordingProcedure, 0);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, mWindow);
}

TEST_F(WindowsTest, TheFirstWindowIsTheForegroundWindowUntilItIsDestroyed)
{
    EXPECT_EQ(GetForegroundWindow(), mWindow);
    EXPECT_EQ(GetActiveWindow(), mWindow);
    PostMessageW(mWindow, WM_USER, 0, 0);
    // Destroying sends WM_DESTROY at once and drops the WM_USER still queued for the window, which
    // is why gSeen lacks it. After that the handle is dead, and posting to it or destroying it
    // again fails.
    EXPECT_TRUE(DestroyWindow(mWindow));
    EXPECT_EQ(gSeen, (std::vector<UINT>{WM_DESTROY}));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(Win32Layer::QueuedCount(), 0u);
    EXPECT_FALSE(PostMessageW(mWindow, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(mWindow));
}

TEST_F(WindowsTest, CloseThroughTheDefaultProcedureDestroysTheWindow)
{
    SendMessageW(mWindow, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(mWindow));
}

TEST_F(WindowsTest, AMessagePostedFromAnotherThreadReachesTheOwnersQueue)
{
    std::thread other([this] { PostMessageW(mWindow, WM_USER + 9, 0, 0); });
    // The join makes sure the post has happened before Drain looks. The procedure runs in Drain,
    // on this thread, so gSeen needs no lock.
    other.join();
    EXPECT_EQ(Drain(), -999);
    EXPECT_EQ(gSeen, (std::vector<UINT>{WM_USER + 9}));
}

TEST_F(WindowsTest, TitleVisibilityAndUserData)
{
    SetWindowTextW(mWindow, u"Quillmoor\u2122");
    EXPECT_EQ(Win32Layer::GetTitle(mWindow), u"Quillmoor\u2122");
    EXPECT_FALSE(IsWindowVisible(mWindow));
    ShowWindow(mWindow, SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(mWindow));
    SetWindowLongPtrW(mWindow, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtrW(mWindow, GWLP_USERDATA), 1234);
}

TEST_F(WindowsTest, ClassesAreRegisteredByNameAndWindowsMadeFromThem)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &RecordingProcedure;
    windowClass.lpszClassName = u"Launcher";
    ATOM atom = RegisterClassExW(&windowClass);
    EXPECT_NE(atom, 0);
    EXPECT_EQ(RegisterClassExW(&windowClass), 0); // the name is taken
    EXPECT_EQ(CreateWindowExW(0, u"Nobody", nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    HWND window = CreateWindowExW(0, u"Launcher", u"Title", WS_CAPTION, 10, 20, 300, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gSeen, (std::vector<UINT>{WM_CREATE}));
    EXPECT_EQ(Win32Layer::GetTitle(window), u"Title");
    // An atom can be given in place of a class name by passing its number as the pointer value.
    auto byAtom = reinterpret_cast<const char16_t*>(uintptr_t(atom));
    EXPECT_FALSE(UnregisterClassW(byAtom, nullptr)); // a window of the class exists
    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClassW(byAtom, nullptr));
    EXPECT_FALSE(Win32Layer::IsClassRegistered(u"Launcher"));
}

TEST_F(WindowsTest, GeometryFollowsTheFrameOfTheStyles)
{
    // A caption (border 1, caption 20) with a thick frame (4) and a client edge (2).
    RECT rect{100, 100, 200, 150};
    // The thick frame takes the place of the border instead of adding to it: each side grows by 4
    // + 2 = 6, and the top by 20 more, so 100 becomes 74.
    AdjustWindowRectEx(&rect, WS_CAPTION | WS_THICKFRAME, 0, WS_EX_CLIENTEDGE);
    EXPECT_EQ(rect.left, 94);
    EXPECT_EQ(rect.top, 74);
    EXPECT_EQ(rect.right, 206);
    EXPECT_EQ(rect.bottom, 156);

    SetWindowLongPtrW(mWindow, GWL_STYLE, intptr_t(WS_CAPTION));
    gSeen.clear();
    // The window now has a caption only: border 1 on each side, 1 + 20 on top. The client is 300 -
    // 2 = 298 by 221 - 22 = 199, and its origin is (50 + 1, 60 + 21).
    MoveWindow(mWindow, 50, 60, 300, 221, 1);
    EXPECT_EQ(gSeen, (std::vector<UINT>{WM_MOVE, WM_SIZE}));
    RECT client{};
    GetClientRect(mWindow, &client);
    EXPECT_EQ(client.right, 298);
    EXPECT_EQ(client.bottom, 199);
    POINT point{0, 0};
    ClientToScreen(mWindow, &point);
    EXPECT_EQ(point.x, 51);
    EXPECT_EQ(point.y, 81);
    gSeen.clear();
    SetWindowPos(mWindow, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(gSeen.empty());
    ShowWindow(mWindow, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(mWindow));
    EXPECT_EQ(gSeen, (std::vector<UINT>{WM_SIZE}));
}

TEST_F(WindowsTest, TakingTheCaptureTellsTheWindowThatHadIt)
{
    HWND other = CreateWindowHeadless(u"Other", &RecordingProcedure, 0);
    SetCapture(mWindow);
    gSeen.clear();
    SetCapture(mWindow); // no change
    EXPECT_TRUE(gSeen.empty());
    SetCapture(other);
    EXPECT_EQ(gSeen, (std::vector<UINT>{WM_CAPTURECHANGED}));
    EXPECT_EQ(GetCapture(), other);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowsTest, TheDoubleClickTimeIsHalfASecondUnlessSet)
{
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    Win32Layer::SetDoubleClickTime(250);
    EXPECT_EQ(GetDoubleClickTime(), 250u);
    const std::vector<std::string> log = Win32Layer::CallLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "GetDoubleClickTime"), 2);
    Win32Layer::Reset();
    EXPECT_EQ(GetDoubleClickTime(), 500u);
}

// A program asking for the double-click time every frame for ten minutes: the log keeps its
// newest calls.
TEST_F(WindowsTest, TheCallLogOfALongRunStaysBoundedAndKeepsTheNewestCalls)
{
    for (int frame = 0; frame < 18000; ++frame)
        GetDoubleClickTime();
    // A last call of another kind shows which end of the log was kept: it must be the newest
    // entry, with a GetDoubleClickTime just before it.
    ShowCursor(0);
    const std::vector<std::string> log = Win32Layer::CallLog();
    EXPECT_LE(log.size(), Win32Layer::kCallLogLimit);
    EXPECT_GE(log.size(), Win32Layer::kCallLogLimit / 2);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), "ShowCursor(0)");
    EXPECT_EQ(log[log.size() - 2], "GetDoubleClickTime");
}

TEST_F(WindowsTest, TheEnvironmentAnswersWhatTheTestSet)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, 3u);
    Win32Layer::FailSystemParameter(SPI_GETWHEELSCROLLLINES, true);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    // A value written under the SET action is read back under the matching GET action.
    EXPECT_TRUE(SystemParametersInfoW(SPI_SETMOUSETRAILS, 7, nullptr, 0));
    EXPECT_EQ(Win32Layer::GetSystemParameter(SPI_GETMOUSETRAILS), 7);
    EXPECT_TRUE(SystemParametersInfoW(SPI_SETSCREENSAVETIMEOUT, 90, nullptr, 0));
    EXPECT_EQ(Win32Layer::GetSystemParameter(SPI_GETSCREENSAVETIMEOUT), 90);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    Win32Layer::SetKeyDown(VK_SHIFT, true);
    // The key state is a signed 16-bit value whose top bit means down, so a held key reads as
    // negative.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    Win32Layer::SetTrackMouseEventAvailable(false);
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, mWindow, 0};
    EXPECT_FALSE(TrackMouseEvent(&track));
}

TEST_F(WindowsTest, TheClipboardHoldsOneBlockPerFormatAndTellsItsViewer)
{
    SetClipboardViewer(mWindow);
    EXPECT_EQ(gSeen, (std::vector<UINT>{WM_DRAWCLIPBOARD}));
    gSeen.clear();
    EXPECT_FALSE(EmptyClipboard()); // not open
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)); // one opener at a time
    EmptyClipboard();
    // Six bytes: two characters and the terminator, two bytes each.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
    std::memcpy(GlobalLock(block), u"hi", 6);
    GlobalUnlock(block);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    // GlobalFree returns null on success and the handle on failure.
    EXPECT_EQ(GlobalFree(block), block); // the clipboard owns it now
    EXPECT_TRUE(gSeen.empty());            // told on closing
    CloseClipboard();
    EXPECT_EQ(gSeen, (std::vector<UINT>{WM_DRAWCLIPBOARD}));
    EXPECT_EQ(Win32Layer::ClipboardText(), u"hi");
    // A block given to the clipboard is not counted as live, though its text is still held.
    EXPECT_EQ(Win32Layer::LiveGlobalBlocks(), 0u);

    gSeen.clear();
    EXPECT_TRUE(Win32Layer::CopyFromOtherProgram(u"theirs"));
    EXPECT_EQ(gSeen, (std::vector<UINT>{WM_DRAWCLIPBOARD}));
    EXPECT_EQ(Win32Layer::ClipboardText(), u"theirs");
}

TEST_F(WindowsTest, InputContextsGiveOutWhatTheTestSet)
{
    Win32Layer::SetImeComposition(mWindow, u"ab", {1, 2}, 1);
    HIMC context = ImmGetContext(mWindow);
    ASSERT_NE(context, nullptr);
    // Sizes are in bytes: two characters take 4, so the buffer size of 2 below is refused with -1.
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0), 4);
    char16_t text[2] = {};
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_COMPSTR, text, 2), -1); // too small
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_COMPSTR, text, 4), 4);
    EXPECT_EQ(text[1], u'b');
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0), 1);

    Win32Layer::SetImeCandidates(mWindow, 3, {IME_CAND_READ, {u"x", u"yz"}, 1});
    DWORD size = ImmGetCandidateListW(context, 3, nullptr, 0);
    // Header of 24 bytes, two offsets, then "x\0" and "yz\0".
    EXPECT_EQ(size, 24u + 8u + 4u + 6u);
    std::vector<uint8_t> bytes(size);
    ASSERT_EQ(ImmGetCandidateListW(context, 3, reinterpret_cast<CANDIDATELIST*>(bytes.data()), size), size);
    // The second offset sits after the header and the first offset, at 24 + 4 = 28, and counts
    // from the start of the list: 24 + 8 + 4 = 36 skips past the first string.
    DWORD second = 0;
    std::memcpy(&second, bytes.data() + 28, 4);
    EXPECT_EQ(second, 36u);
    EXPECT_EQ(ImmGetCandidateListW(context, 4, nullptr, 0), 0u);

    ImmNotifyIME(context, NI_OPENCANDIDATE, 0, 0);
    EXPECT_EQ(Win32Layer::ImeNotifications().size(), 1u);
    ImmReleaseContext(mWindow, context);
    EXPECT_EQ(Win32Layer::ImeContextsHeld(), 0);
    Win32Layer::SetImeContextAvailable(mWindow, false);
    EXPECT_EQ(ImmGetContext(mWindow), nullptr);
}

} // namespace

TEST_F(WindowsTest, MultimediaTimerCallsAreLoggedAndItsTimeIsTheClockSeams)
{
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    const std::vector<std::string> calls = Win32Layer::CallLog();
    // Only the last two entries are looked at, since SetUp may have logged calls before them.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "timeBeginPeriod 1");
    EXPECT_EQ(calls.back(), "timeEndPeriod 1");
    Zo::Time::cManualClock clock;
    // Declared after the clock, so the scope ends before the clock is destroyed.
    Zo::Time::cScopedClock scope(clock);
    clock.SetTickCount(123456);
    EXPECT_EQ(timeGetTime(), 123456u);
}

TEST_F(WindowsTest, DisplayDevicesListAdaptersThenTheirMonitors)
{
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    // A null name lists adapters; an adapter's name lists its monitors. Adapter names count from
    // 1, monitor names from 0.
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 0, &device, 0));
    EXPECT_EQ(std::u16string(device.DeviceName), u"\\\\.\\DISPLAY1");
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 1, &device, 0));

    // One inner list per adapter, one state value per monitor: the second adapter gets a detached
    // monitor 0 and an attached monitor 1.
    Win32Layer::SetDisplayMonitors({{DISPLAY_DEVICE_ATTACHED_TO_DESKTOP}, {0, DISPLAY_DEVICE_ATTACHED_TO_DESKTOP}});
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 1, &device, 0));
    EXPECT_EQ(std::u16string(device.DeviceName), u"\\\\.\\DISPLAY2");
    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof monitor;
    ASSERT_TRUE(EnumDisplayDevicesW(device.DeviceName, 1, &monitor, 0));
    EXPECT_EQ(std::u16string(monitor.DeviceName), u"\\\\.\\DISPLAY2\\Monitor1");
    EXPECT_EQ(monitor.StateFlags, DISPLAY_DEVICE_ATTACHED_TO_DESKTOP);
    EXPECT_FALSE(EnumDisplayDevicesW(device.DeviceName, 2, &monitor, 0));
    EXPECT_FALSE(EnumDisplayDevicesW(u"\\\\.\\DISPLAY9", 0, &monitor, 0));
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 0, nullptr, 0));
}

TEST_F(WindowsTest, MonitorInfoAndPhysicalSize)
{
    Win32Layer::SetDisplayMonitors({{DISPLAY_DEVICE_ATTACHED_TO_DESKTOP}, {DISPLAY_DEVICE_ATTACHED_TO_DESKTOP}});
    Win32Layer::SetMonitorPhysicalSize(400, 0);
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    // The low digits of the handle count displays from 1: 0x10002 is DISPLAY2, and 0x10003 has no
    // display behind it.
    ASSERT_TRUE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(uintptr_t(0x10002)), &info));
    EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY2");
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(uintptr_t(0x10003)), &info));
    // A cbSize below that of MONITORINFOEXW is refused.
    info.cbSize = 40;
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(uintptr_t(0x10001)), &info));

    HDC dc = CreateDCW(nullptr, u"\\\\.\\DISPLAY2", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 400);
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 0);
    EXPECT_EQ(Win32Layer::OpenDisplayContexts(), 1u);
    EXPECT_TRUE(DeleteDC(dc));
    // A deleted context answers 0 where it gave 400 before.
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 0);
    EXPECT_EQ(CreateDCW(nullptr, u"\\\\.\\DISPLAY3", nullptr, nullptr), nullptr);
    // DISPLAY1 is in the list, so the null comes from the failure switch alone.
    Win32Layer::FailCreateDC(true);
    EXPECT_EQ(CreateDCW(nullptr, u"\\\\.\\DISPLAY1", nullptr, nullptr), nullptr);
}
