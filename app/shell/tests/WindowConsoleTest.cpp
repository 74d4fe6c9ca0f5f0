#include "app/kernel/AppLog.h"
#include "app/shell/IShellConsole.h"
#include "app/shell/window/CanvasMessage.h"
#include "app/shell/window/WindowConsole.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/console/CheatManager.h"
#include "app/script/console/ConsoleListener.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

class LinesConsole : public IShellConsole
{
public:
    bool ExecuteLine(const char* line) override
    {
        mLines.emplace_back(line);
        return true;
    }
    // Keeps the handler with its context so that a test can call the command as a shell would. A
    // second registration of a name replaces the first.
    bool RegisterCommand(const char* name, const char*, CommandHandler handler, void* context) override
    {
        mCommands[name] = {handler, context};
        return true;
    }
    void UnregisterCommand(const char* name) override { mCommands.erase(name); }
    void Update(float, float) override {}

    std::vector<std::string> mLines;
    std::map<std::string, std::pair<CommandHandler, void*>> mCommands;
};

class WindowConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mServer.Init());
        SetShellConsole(&mConsole);
        AppLogCapture(true);
        mWindowConsole.Attach(&mServer);
    }
    void TearDown() override
    {
        // Detaching removes the input command from mConsole, so it comes before the shell console
        // is cleared. One test has already detached by now, so a second call must do no harm.
        mWindowConsole.Detach();
        SetShellConsole(nullptr);
        AppLogCapture(false);
        mServer.Shutdown();
    }

    // Sends the window message as the main window does; whether someone took it.
    bool Send(UINT message, WPARAM wParam)
    {
        // The record lives on the stack and its flag is read right after Send, which relies on the
        // server delivering before it returns.
        CanvasWindowMessage record{nullptr, message, wParam, 0, 0, false};
        CanvasMessage carrier(kCanvasMsgWindowMessage, nullptr, &record);
        mServer.Send(kCanvasMsgWindowMessage, &carrier);
        return record.handled;
    }
    // A key press with its character, as the window layer makes them.
    void Type(const std::u16string& text)
    {
        for (char16_t unit : text) {
            // The key code is the same for each character; only WM_CHAR carries the text.
            Send(WM_KEYDOWN, 0x41);
            Send(WM_CHAR, unit);
            Send(WM_KEYUP, 0x41);
        }
    }

    Zo::Messaging::MessageServer mServer;
    LinesConsole mConsole;
    cWindowConsole mWindowConsole;
};

TEST_F(WindowConsoleTest, ClosedItLeavesTheKeysToTheGame)
{
    EXPECT_FALSE(Send(WM_KEYDOWN, 'W'));
    EXPECT_FALSE(Send(WM_CHAR, 'w'));
    EXPECT_FALSE(Send(WM_KEYUP, 'W'));
    EXPECT_FALSE(mWindowConsole.IsOpen());
}

TEST_F(WindowConsoleTest, TheBackquoteKeyOpensItAndEnterRunsTheTypedLine)
{
    EXPECT_TRUE(Send(WM_KEYDOWN, 0xC0));
    EXPECT_TRUE(Send(WM_CHAR, '`')); // the toggle key's own character is not typed
    EXPECT_TRUE(mWindowConsole.IsOpen());
    // The backspace takes the z off "quiz", and "t 3" then makes the line "quit 3".
    Type(u"quiz");
    EXPECT_TRUE(Send(WM_CHAR, '\b'));
    Type(u"t 3");
    EXPECT_EQ(mWindowConsole.GetLine(), u"quit 3");
    // Enter acts on its character, not on the key press. It runs the line once and leaves it empty
    // for the next.
    EXPECT_TRUE(Send(WM_CHAR, '\r'));
    ASSERT_EQ(mConsole.mLines.size(), 1u);
    EXPECT_EQ(mConsole.mLines[0], "quit 3");
    EXPECT_EQ(mWindowConsole.GetLine(), u"");
    bool logged = false;
    for (const std::string& line : AppLogLines())
        logged = logged || line.find("console: quit 3") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(WindowConsoleTest, EscapeAndTheToggleKeyCloseItWithoutRunning)
{
    Send(WM_KEYDOWN, 0xC0);
    Send(WM_CHAR, '`');
    Type(u"help");
    EXPECT_TRUE(Send(WM_KEYDOWN, 0x1B));
    EXPECT_FALSE(mWindowConsole.IsOpen());
    // Escape's key press is followed by its character, sent here to complete the pair before the
    // A, which must reach the game again.
    Send(WM_CHAR, 0x1B);
    EXPECT_FALSE(Send(WM_KEYDOWN, 'A'));

    Send(WM_KEYDOWN, 0xC0);
    Send(WM_CHAR, '`');
    // Characters outside ASCII are typed too, then thrown away when the toggle key closes the
    // console, so no line has run at the end.
    Type(u"\u00e9t\u00e9");
    EXPECT_TRUE(Send(WM_KEYDOWN, 0xC0));
    EXPECT_TRUE(Send(WM_CHAR, '`'));
    EXPECT_FALSE(mWindowConsole.IsOpen());
    EXPECT_TRUE(mConsole.mLines.empty());
}

TEST_F(WindowConsoleTest, TheInputCommandIsRegisteredWhileAttached)
{
    ASSERT_EQ(mConsole.mCommands.count("input"), 1u);
    auto [handler, context] = mConsole.mCommands["input"];
    // Called directly with empty arguments and the context it was registered with; the answer goes
    // to the log.
    EXPECT_TRUE(handler("", context));
    bool logged = false;
    for (const std::string& line : AppLogLines())
        logged = logged || line.find("input: pointer ") != std::string::npos;
    EXPECT_TRUE(logged);
    mWindowConsole.Detach();
    EXPECT_EQ(mConsole.mCommands.count("input"), 0u);
}

} // namespace

namespace {

// Counts its references but never deletes itself, because the test keeps it on the stack.
class cRecordingListener final : public ConsoleListener
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void Write(const char*) override {}
    void Clear() override {}
    void SetVisible(bool, int32_t) override {}
    void ToggleVisible(int32_t channel) override { mToggles.push_back(channel); }
    int32_t mRefs = 0;
    std::vector<int32_t> mToggles;
};

// With the UI's debug console listening, the key shows and hides it (channel 1): the key, its
// character and its release stop here, so the UI's console line never starts with it; the keys
// typed in between go on to the UI, whose console line takes them, and this console stays shut.
TEST_F(WindowConsoleTest, WithTheUIsDebugConsoleListeningTheKeyShowsItAndLeavesTheTypedKeysToTheUI)
{
    CheatManager* cheats = new CheatManager;
    // The cheat manager is global to the process, so the earlier one is kept and put back at the
    // end.
    CheatManager* before = GetCheatManager();
    SetCheatManager(cheats);
    cRecordingListener listener;
    cheats->AddListener(&listener);
    EXPECT_TRUE(Send(WM_KEYDOWN, 0xC0));
    EXPECT_TRUE(Send(WM_CHAR, '`'));
    EXPECT_TRUE(Send(WM_KEYUP, 0xC0));
    EXPECT_FALSE(mWindowConsole.IsOpen());
    // The press, its character and its release together must toggle only once.
    EXPECT_EQ(listener.mToggles, std::vector<int32_t>{1});
    EXPECT_FALSE(Send(WM_KEYDOWN, 'Q'));
    EXPECT_FALSE(Send(WM_CHAR, 'q'));
    EXPECT_FALSE(Send(WM_KEYUP, 'Q'));
    EXPECT_FALSE(Send(WM_CHAR, '\r'));
    EXPECT_TRUE(mConsole.mLines.empty());
    EXPECT_TRUE(Send(WM_KEYDOWN, 0xC0));
    EXPECT_TRUE(Send(WM_CHAR, '`'));
    // A second press sends the same call on channel 1, so showing and hiding are left to the
    // listener.
    EXPECT_EQ(listener.mToggles, (std::vector<int32_t>{1, 1}));
    const std::vector<std::string>& lines = AppLogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "console: the UI's debug console shown or hidden"), 2);
    // The listener is about to leave scope, so it is taken off first. The global pointer is then
    // restored before the test releases its manager, so it doesn't refer to a freed one.
    cheats->RemoveListener(&listener);
    SetCheatManager(before);
    cheats->Release();
}

} // namespace
