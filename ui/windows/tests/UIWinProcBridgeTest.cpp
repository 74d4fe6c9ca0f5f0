// A layer UI procedure added through a window view takes the framework window's input as UI
// messages: a left press at a point of the window arrives as type 6 with the primary button
// (1000) and the window's own co-ordinates, through the view it was added with; once removed
// (or once the view goes) it hears nothing more. The pointer moving onto the window and off it
// again brings two hover changes (type 10, value 1): the first names the window as its sender,
// the second, which tells that another window took the hover, names none.

#include "ui/windows/root/UILayoutsService.h"

#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Zo::AxlWin::Window;

class cHeard final : public IUIWinProc
{
public:
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override
    {
        if (message.mType == Zo::AxlWin::kMsgMouseDown || message.mType == Zo::AxlWin::kMsgMouseUp)
            mHeard.push_back({window, message});
        return message.mType == Zo::AxlWin::kMsgMouseDown;
    }
    struct Heard
    {
        IUIWindow* mWindow;
        sUIMessage mMessage;
    };
    std::vector<Heard> mHeard;
};

Window* Make(const Zo::AxlWin::WinRect& area)
{
    Window* window = Window::Create(nullptr);
    window->AddRef();
    window->SetArea(area);
    return window;
}

void Press(Zo::AxlWin::WindowManager& windows, uint32_t type, float x, float y)
{
    Zo::AxlWin::WinMessage input = Zo::AxlWin::MakeMessage(type);
    input.SetFloat(0, x).SetFloat(1, y).SetUInt(2, 0).SetUInt(3, uint32_t(Zo::AxlWin::kMouseButtonPrimary));
    windows.PostInput(input);
    windows.ProcessMessages();
}

TEST(UIWinProcBridge, AProcedureTakesTheWindowsPressesThroughItsViewUntilRemoved)
{
    Zo::AxlWin::WindowManager windows;
    windows.PostScreenSize(200.0f, 100.0f);
    windows.ProcessMessages();
    Window* root = Make({0, 0, 200, 100});
    Window* cell = Make({20, 10, 60, 50});
    ASSERT_TRUE(windows.SetMainWindow(root, false));
    ASSERT_TRUE(root->AddChild(cell));
    auto* view = new Zo::AxlWin::cUIWindowView(cell);
    view->AddRef();
    cHeard heard;
    ASSERT_TRUE(view->AddWindowProcedure(&heard));
    EXPECT_FALSE(view->AddWindowProcedure(&heard)) << "one bridge a procedure";

    Press(windows, Zo::AxlWin::kMsgMouseDown, 30.0f, 25.0f);
    Press(windows, Zo::AxlWin::kMsgMouseUp, 30.0f, 25.0f);
    ASSERT_EQ(heard.mHeard.size(), 2u);
    EXPECT_EQ(heard.mHeard[0].mWindow, view);
    EXPECT_EQ(heard.mHeard[0].mMessage.mType, 6u);
    EXPECT_EQ(heard.mHeard[0].mMessage.mButton, 1000u);
    EXPECT_EQ(heard.mHeard[0].mMessage.mX, 10.0f); // 30 - 20
    EXPECT_EQ(heard.mHeard[0].mMessage.mY, 15.0f); // 25 - 10
    EXPECT_EQ(heard.mHeard[1].mMessage.mType, 7u);
    // A press outside the cell is the root's.
    Press(windows, Zo::AxlWin::kMsgMouseDown, 150.0f, 80.0f);
    EXPECT_EQ(heard.mHeard.size(), 2u);

    ASSERT_TRUE(view->RemoveWindowProcedure(&heard));
    EXPECT_FALSE(view->RemoveWindowProcedure(&heard));
    Press(windows, Zo::AxlWin::kMsgMouseDown, 30.0f, 25.0f);
    EXPECT_EQ(heard.mHeard.size(), 2u);

    // A view that goes takes its bridges with it.
    ASSERT_TRUE(view->AddWindowProcedure(&heard));
    view->Release();
    Press(windows, Zo::AxlWin::kMsgMouseDown, 30.0f, 25.0f);
    EXPECT_EQ(heard.mHeard.size(), 2u);

    windows.Shutdown();
    cell->Release();
    root->Release();
}

// Hears the hover changes (type 10) of its window.
class cHoverHeard final : public IUIWinProc
{
public:
    bool HandleUIMessage(IUIWindow*, const sUIMessage& message) override
    {
        if (message.mType == 10)
            mHeard.push_back(message);
        return false;
    }
    std::vector<sUIMessage> mHeard;
};

void Move(Zo::AxlWin::WindowManager& windows, float x, float y)
{
    Zo::AxlWin::WinMessage input = Zo::AxlWin::MakeMessage(Zo::AxlWin::kMsgMouseMove);
    input.SetFloat(0, x).SetFloat(1, y).SetUInt(2, 0);
    windows.PostInput(input);
    windows.ProcessMessages();
}

TEST(UIWinProcBridge, AHoverChangeNamesTheWindowAsItsSenderOnlyWhenTheHoverWentToIt)
{
    Zo::AxlWin::WindowManager windows;
    windows.PostScreenSize(200.0f, 100.0f);
    windows.ProcessMessages();
    Window* root = Make({0, 0, 200, 100});
    Window* cell = Make({20, 10, 60, 50});
    ASSERT_TRUE(windows.SetMainWindow(root, false));
    ASSERT_TRUE(root->AddChild(cell));
    auto* view = new Zo::AxlWin::cUIWindowView(cell);
    view->AddRef();
    cHoverHeard heard;
    ASSERT_TRUE(view->AddWindowProcedure(&heard));

    Move(windows, 30.0f, 25.0f);
    ASSERT_EQ(heard.mHeard.size(), 1u);
    EXPECT_EQ(heard.mHeard[0].mValue, 1);
    EXPECT_EQ(heard.mHeard[0].mpWindow, view);
    EXPECT_EQ(heard.mHeard[0].mpSender, view);
    // Still over the cell: no change.
    Move(windows, 35.0f, 30.0f);
    EXPECT_EQ(heard.mHeard.size(), 1u);
    // Over the root: the cell hears that the hover left it.
    Move(windows, 150.0f, 80.0f);
    ASSERT_EQ(heard.mHeard.size(), 2u);
    EXPECT_EQ(heard.mHeard[1].mValue, 1);
    EXPECT_EQ(heard.mHeard[1].mpWindow, view);
    EXPECT_EQ(heard.mHeard[1].mpSender, nullptr);

    ASSERT_TRUE(view->RemoveWindowProcedure(&heard));
    view->Release();
    windows.Shutdown();
    cell->Release();
    root->Release();
}

} // namespace
