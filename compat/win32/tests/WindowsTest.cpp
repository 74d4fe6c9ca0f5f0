#include "compat/win32/Win32Layer.h"
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<UINT> gSeen;

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    gSeen.push_back(message);
    if (message == WM_PAINT) {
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
        gSeen.clear();
    }
    HWND mWindow = nullptr;
};

// Drains the queue the way a pump does; returns the exit code of a WM_QUIT, or -999.
int Drain()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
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
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 5);
    EXPECT_EQ(message.wParam, 11u);
    EXPECT_EQ(message.lParam, 22);
    EXPECT_EQ(Win32Layer::QueuedCount(), 1u);
}

TEST_F(WindowsTest, AFailedCreationGivesNullAndTheLayerGoesOn)
{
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

} // namespace
