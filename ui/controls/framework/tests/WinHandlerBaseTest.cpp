/*
 * Sends messages through HandleMessage and checks which operation of WinHandlerBase each one
 * reaches, with which arguments and what result. A logging subclass writes its calls down as text
 * and answers with a settable flag, so a single table can compare them as strings. The other tests
 * cover the window pointer in focus messages and the hit test that goes on to the drawable when
 * the operation answers false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinHandlerBase.h"
#include "ui/controls/framework/testing/DrawFakes.h"

namespace Zo::AxlWin {
namespace {

// Logs each operation with its arguments and answers mAnswer.
class cLoggingControl final : public WinHandlerBase
{
public:
    bool OnKeyDown(uint32_t a, uint32_t b, uint32_t c) override { return Log("KeyDown", a, b, c); }
    bool OnPreviewKeyUp(uint32_t a, uint32_t b, uint32_t c) override { return Log("PreviewKeyUp", a, b, c); }
    bool OnChar(uint32_t a, char16_t c) override { return Log("Char", a, c); }
    // Positions are cast to whole numbers, so 3.5 is logged as 3. Tests must keep them at zero or
    // above, as converting a negative float to an unsigned type is undefined.
    bool OnMouseDown(float x, float y, uint32_t button, uint32_t held) override
    {
        return Log("MouseDown", uint32_t(x), uint32_t(y), button, held);
    }
    // The signed delta is logged as unsigned, so -120 appears as 2^32 - 120 = 4294967176.
    bool OnMouseWheel(float x, float y, uint32_t held, int32_t delta) override
    {
        return Log("MouseWheel", uint32_t(x), uint32_t(y), held, uint32_t(delta));
    }
    bool OnAttached() override { return Log("Attached"); }
    bool OnComputeArea(WinRect*) override { return Log("ComputeArea"); }
    bool OnHitTest(float x, float y, bool*) override { return Log("HitTest", uint32_t(x), uint32_t(y)); }
    bool OnCommand(IWindow* source, uint32_t id) override
    {
        // Pointers are kept beside the log, since their values differ from run to run and could
        // not be matched as text.
        mSource = source;
        return Log("Command", id);
    }
    bool OnLostFocus(uint32_t index, IWindow* window) override
    {
        mFocusWindow = window;
        return Log("LostFocus", index);
    }

    // The fold appends each argument after a space, so Log("KeyDown", 0, 65, 2) records "KeyDown 0
    // 65 2". A char16_t is promoted to int by std::to_string and appears as its number.
    template <typename... Args>
    bool Log(const char* name, Args... args)
    {
        std::string entry = name;
        ((entry += " " + std::to_string(args)), ...);
        mLog.push_back(entry);
        return mAnswer;
    }

    bool mAnswer = true;
    IWindow* mSource = nullptr;
    IWindow* mFocusWindow = nullptr;
    std::vector<std::string> mLog;
};

// Sets all four parameters as unsigned values; callers overwrite the slots that carry a float or a
// pointer.
WinMessage Message(uint32_t type, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3)
{
    WinMessage message = MakeMessage(type);
    message.SetUInt(0, p0).SetUInt(1, p1).SetUInt(2, p2).SetUInt(3, p3);
    return message;
}

TEST(WinHandlerBaseTest, EachMessageReachesItsOperationWithItsParameters)
{
    auto* control = NewAllocated<cLoggingControl>("AxlWin/TestControl", nullptr);
    control->AddRef();
    struct Case
    {
        WinMessage mMessage;
        const char* mLogged; // null: no operation
        bool mHandled;       // with every operation answering true
    };
    // The message has the held keys in slot 2 and the button in slot 3, while OnMouseDown takes
    // the button first. The expected "MouseDown 3 7 1000 8" pins that swap.
    WinMessage down = Message(kMsgMouseDown, 0, 0, 0x8, 1000);
    down.SetFloat(0, 3.5f).SetFloat(1, 7.0f);
    WinMessage wheel = Message(kMsgMouseWheel, 0, 0, 0x20, uint32_t(-120));
    wheel.SetFloat(0, 1.0f).SetFloat(1, 2.0f);
    WinMessage command = Message(kMsgCommand, 42, 0, 0, 0);
    command.mpSource = control;
    // Attached and ComputeArea do reach their operations, yet HandleMessage returns false although
    // the operation answers true. For the character row, 0x12345 is cut to 0x2345 = 9029.
    const Case cases[] = {
        {Message(kMsgKeyDown, 0, 65, 2, 0), "KeyDown 0 65 2", true},
        {Message(kMsgPreviewKeyUp, 1, 66, 0, 0), "PreviewKeyUp 1 66 0", true},
        {Message(kMsgChar, 0, 0x12345, 0, 0), "Char 0 9029", true}, // the low 16 bits of p1
        {down, "MouseDown 3 7 1000 8", true},
        {wheel, "MouseWheel 1 2 32 4294967176", true},
        {Message(kMsgAttached, 0, 0, 0, 0), "Attached", false},
        {Message(kMsgComputeArea, 0, 0, 0, 0), "ComputeArea", false},
        {command, "Command 42", true},
        {Message(kMsgLostFocus, 3, 0, 0, 0), "LostFocus 3", true},
        {Message(kMsgPropertyChanged, 0, 0, 0, 0), nullptr, false},
        {Message(kMsgFirstFree, 0, 0, 0, 0), nullptr, false},
    };
    for (const Case& c : cases)
    {
        control->mLog.clear();
        WinMessage message = c.mMessage;
        EXPECT_EQ(control->HandleMessage(message), c.mHandled) << message.mType;
        if (c.mLogged)
            EXPECT_EQ(control->mLog, (std::vector<std::string>{c.mLogged})) << message.mType;
        else
            EXPECT_TRUE(control->mLog.empty()) << message.mType;
    }
    // Clearing mLog between cases leaves mSource alone, so it still holds the source of the
    // command message.
    EXPECT_EQ(control->mSource, static_cast<IWindow*>(control));
    control->Release();
}

TEST(WinHandlerBaseTest, FocusMessagesHandOverTheWindowViewOfTheirWindow)
{
    // The manager's focus messages carry the Window pointer in p3.
    auto* control = NewAllocated<cLoggingControl>("AxlWin/TestControl", nullptr);
    control->AddRef();
    WinMessage lost = MakeMessage(kMsgLostFocus, control);
    // Stored as Window*, because an untyped pointer must be read back as the type it was stored
    // as. The IWindow base may lie at another address, so the handler has to convert the pointer
    // rather than reinterpret it.
    lost.SetPointer(3, static_cast<Window*>(control));
    control->HandleMessage(lost);
    EXPECT_EQ(control->mFocusWindow, static_cast<IWindow*>(control));
    control->Release();
}

TEST(WinHandlerBaseTest, AnUnhandledHitTestFallsBackToTheDrawable)
{
    auto* control = NewAllocated<cLoggingControl>("AxlWin/TestControl", nullptr);
    control->AddRef();
    control->SetArea({0.0f, 0.0f, 10.0f, 10.0f});
    Testing::cFakeDrawable drawable;
    // With this attribute the drawable answers false. As result starts out true, the change shows
    // that the drawable was asked and its answer written through the pointer in slot 3.
    drawable.mHitAttribute = 1;
    control->SetDrawable(&drawable);
    control->mAnswer = false;
    bool result = true;
    WinMessage hit = Message(kMsgHitTest, 0, 0, 0, 0);
    hit.SetFloat(0, 4.0f).SetFloat(1, 5.0f).SetPointer(3, &result);
    EXPECT_TRUE(control->HandleMessage(hit));
    EXPECT_EQ(control->mLog, (std::vector<std::string>{"HitTest 4 5"}));
    EXPECT_FALSE(result) << "the drawable's answer";
    ASSERT_EQ(drawable.mHitPoints.size(), 1u);
    control->Release();
    EXPECT_EQ(drawable.mCount, 1);
}

} // namespace
} // namespace Zo::AxlWin
