/*
 * Drives a WinProcBase subclass by hand through HandleMessage and checks which operation a message
 * type turns into, with which window and arguments, and what answer comes back. The logging
 * procedure records the calls and their windows in two parallel vectors, which the test clears
 * before each table row so that a row sees its own call alone. The procedure has to be added to a
 * window first: the operations are given that owner window, not the one the message is addressed
 * to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinProcBase.h"
#include "ui/controls/framework/Window.h"

namespace Zo::AxlWin {
namespace {

// Logs each operation with the window it was given and answers true.
class cLoggingProc final : public WinProcBase
{
public:
    bool OnKeyDown(IWindow* w, uint32_t a, uint32_t, uint32_t) override { return Log(w, "KeyDown", a); }
    bool OnMouseUp(IWindow* w, float x, float, uint32_t button, uint32_t) override
    {
        // The cast truncates, so 3.5f in slot 0 is logged as 3.
        return Log(w, "MouseUp", uint32_t(x), button);
    }
    bool OnFocusChanged(IWindow* w, uint32_t index, IWindow* focus) override
    {
        // Kept outside the log, because std::to_string takes no pointer.
        mFocus = focus;
        return Log(w, "FocusChanged", index);
    }
    bool OnComputeArea(IWindow* w, WinRect*) override { return Log(w, "ComputeArea"); }
    bool OnDetached(IWindow* w) override { return Log(w, "Detached"); }
    void OnWinProcAdded(IWindow* w) override { Log(w, "Added"); }

    template <typename... Args>
    bool Log(IWindow* window, const char* name, Args... args)
    {
        // Without extra arguments the fold below expands to nothing and the entry is the bare
        // name.
        std::string entry = name;
        ((entry += " " + std::to_string(args)), ...);
        mLog.push_back(entry);
        mWindows.push_back(window);
        return true;
    }

    IWindow* mFocus = nullptr;
    std::vector<std::string> mLog;
    std::vector<IWindow*> mWindows;
};

TEST(WinProcBaseTest, EachMessageReachesItsOperationWithTheWindowFirst)
{
    Window* window = Window::Create(nullptr);
    window->AddRef();
    // The test takes no reference on the procedure, so this pointer must not be used after
    // RemoveWinProc.
    auto* proc = NewAllocated<cLoggingProc>("AxlWin/TestProc", nullptr);
    window->AddWinProc(proc); // WinProcAdded: the window becomes the procedure's own
    ASSERT_EQ(proc->mLog, (std::vector<std::string>{"Added"}));
    EXPECT_EQ(proc->GetOwnerWindow(), static_cast<IWindow*>(window));

    struct Case
    {
        uint32_t mType;
        uint32_t mP0;
        const char* mLogged; // null: no operation
        bool mHandled;
    };
    const Case cases[] = {
        {kMsgKeyDown, 65, "KeyDown 65", true},
        {kMsgMouseUp, 0, "MouseUp 3 1000", true},
        {kMsgFocusChanged, 2, "FocusChanged 2", true},
        {kMsgComputeArea, 0, "ComputeArea", false}, // ignored answer
        {kMsgDetached, 0, "Detached", true},
        {kMsgPaint, 0, nullptr, false},
        {kMsgPropertyChanged, 0, nullptr, false},
        {kMsgFirstFree, 0, nullptr, false},
    };
    for (const Case& c : cases)
    {
        proc->mLog.clear();
        proc->mWindows.clear();
        // Addressed elsewhere (a notification passing the window goes to its parent).
        WinMessage message = MakeMessage(c.mType, nullptr);
        // Has to come before the mouse-up case, which overwrites slot 0 with a float.
        message.SetUInt(0, c.mP0);
        if (c.mType == kMsgMouseUp)
            message.SetFloat(0, 3.5f).SetUInt(3, 1000);
        if (c.mType == kMsgFocusChanged)
            message.SetPointer(3, window);
        EXPECT_EQ(proc->HandleMessage(message), c.mHandled) << c.mType;
        if (c.mLogged)
        {
            EXPECT_EQ(proc->mLog, (std::vector<std::string>{c.mLogged})) << c.mType;
            EXPECT_EQ(proc->mWindows, (std::vector<IWindow*>{window})) << c.mType;
        }
        else
        {
            EXPECT_TRUE(proc->mLog.empty()) << c.mType;
        }
    }
    // Still set from the focus row, as no other operation writes mFocus.
    EXPECT_EQ(proc->mFocus, static_cast<IWindow*>(window));
    EXPECT_EQ(proc->AsInterface(kIID_IWinProc), static_cast<IWinProc*>(proc));
    EXPECT_NE(proc->AsInterface(kIID_ISerializable), nullptr);
    EXPECT_EQ(proc->GetPriority(), 0);
    window->RemoveWinProc(proc); // the last reference: destroyed
    window->Release();
}

} // namespace
} // namespace Zo::AxlWin
