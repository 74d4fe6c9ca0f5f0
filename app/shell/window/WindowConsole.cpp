/*
 * Runs a one-line console from the main window's messages and answers the "input" command.
 * HandleMessage unpacks the window-message record and lets Take decide whether it belongs to the
 * console; a taken message is marked handled with result 0. Take works as a small state machine
 * over mOpen, mLine and the two swallow flags, so the order of its tests matters. Attach hooks up
 * the message server and the shell's command, and Detach, which the destructor also runs, undoes
 * what Attach managed to do.
 */
#include "app/shell/window/WindowConsole.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AppLog.h"
#include "app/shell/IShellConsole.h"
#include "app/shell/window/CanvasMessage.h"
#include "app/shell/window/CanvasWindow.h"
#include "app/script/console/CheatManager.h"
#include "client/input/ITriggerSets.h"

#include "Core/AxlKernel/input/Mouse.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include "compat/win32/windows.h"

namespace {

constexpr uintptr_t kToggleKey = 0xC0; // VK_OEM_3
constexpr uintptr_t kEscapeKey = 0x1B;
constexpr int32_t kUIConsoleChannel = 1;

} // namespace

cWindowConsole::~cWindowConsole()
{
    Detach();
}

void cWindowConsole::Attach(Zo::Messaging::MessageServer* server)
{
    // Detaching first lets Attach run again, with another server or with null, without leaving the
    // old registration behind.
    Detach();
    // mServer is kept only when the server accepted the handler, so Detach does not remove one
    // that was never added.
    if (server && server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kCanvasMsgWindowMessage))
        mServer = server;
    if (IShellConsole* console = GetShellConsole())
        mRegistered = console->RegisterCommand("input", "Show the pointer and the mouse buttons the game reads",
                                               &cWindowConsole::InputCommand, this);
}

void cWindowConsole::Detach()
{
    if (mServer)
        mServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kCanvasMsgWindowMessage,
                               Zo::Messaging::kPriorityAny);
    mServer = nullptr;
    if (mRegistered) {
        if (IShellConsole* console = GetShellConsole())
            console->UnregisterCommand("input");
        mRegistered = false;
    }
    mOpen = false;
    mLine.clear();
}

bool cWindowConsole::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    auto* canvas = dynamic_cast<CanvasMessage*>(message);
    if (messageId != kCanvasMsgWindowMessage || !canvas || !canvas->GetPayload())
        return false;
    auto* record = canvas->Payload<CanvasWindowMessage>();
    if (!Take(record->message, record->wParam))
        return false;
    record->handled = true;
    record->result = 0;
    return true;
}

bool cWindowConsole::Take(uint32_t message, uintptr_t wParam)
{
    const bool key = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
    const bool character = message == WM_CHAR || message == WM_SYSCHAR;
    CheatManager* cheats = GetCheatManager();
    // The UI's console gets the key only while this one is closed. If listeners turn up while this
    // one is open, the next press closes it and the press after that goes to the UI.
    if (message == WM_KEYDOWN && wParam == kToggleKey && !mOpen && cheats && cheats->GetListenerCount() > 0) {
        cheats->ToggleConsole(kUIConsoleChannel);
        mSwallowCharacter = true;
        mSwallowRelease = true;
        AppLog("console: the UI's debug console shown or hidden");
        return true;
    }
    // This console is closed in that case, so no later test would take the release; without this
    // one the UI would see a key-up whose key-down it never got.
    if (message == WM_KEYUP && wParam == kToggleKey && mSwallowRelease) {
        mSwallowRelease = false;
        return true;
    }
    if (message == WM_KEYDOWN && wParam == kToggleKey) {
        mOpen = !mOpen;
        mLine.clear();
        mSwallowCharacter = true;
        AppLog("console: %s", mOpen ? "open" : "closed");
        return true;
    }
    // The character follows its key press as a separate message. Without this test the ` that
    // opened the console would become the first character of the line. The flag is spent on one
    // character, so the next one is typed normally.
    if (character && mSwallowCharacter) {
        mSwallowCharacter = false;
        return true;
    }
    if (!mOpen)
        return false;
    // While open, releases and Alt combinations are taken along with plain presses; the text of
    // the line comes from the character messages below.
    if (key) {
        if (message == WM_KEYDOWN && wParam == kEscapeKey) {
            mOpen = false;
            mLine.clear();
            AppLog("console: closed");
        }
        return true;
    }
    if (!character)
        return false;
    const char16_t unit = char16_t(wParam);
    if (unit == u'\r') {
        const std::string line = ConvertToString8FromString16(mLine);
        mLine.clear();
        AppLog("console: %s", line.c_str());
        if (IShellConsole* console = GetShellConsole())
            console->ExecuteLine(line.c_str());
    } else if (unit == u'\b') {
        if (!mLine.empty())
            mLine.pop_back();
        // One Backspace removes a whole surrogate pair: for D83D DE00 the trail DE00 is popped
        // above, then D83D is found in the lead range and popped here.
        if (!mLine.empty() && mLine.back() >= 0xD800 && mLine.back() <= 0xDBFF)
            mLine.pop_back(); // the lead of a pair whose trail went
    } else if (unit >= 0x20 && unit != 0x7F) {
        mLine.push_back(unit);
    }
    // Control characters such as Tab get here without entering the line, yet still count as taken.
    return true;
}

bool cWindowConsole::InputCommand(const char*, void*)
{
    // The pointer in the main window's client area, the mouse buttons down (1000 left, 1001
    // middle, 1002 right), and, where it differs, what the trigger manager gives the game: it
    // reads no buttons while the UI has the keyboard (the UI's debug console line among them).
    POINT point{};
    GetCursorPos(&point);
    // Without a main window or its handle the point stays in screen co-ordinates.
    if (auto* window = static_cast<CanvasWindow*>(GetMainWindow()); window && window->GetHandle())
        ScreenToClient(window->GetHandle(), &point);
    static const char* const kNames[3] = {"left", "middle", "right"};
    std::string buttons, read;
    ITriggerSets* triggers = gCurrentTriggerSets;
    for (uint32_t i = 0; i < 3; ++i) {
        if (Zo::Input::IsMouseButtonDown(1000 + i))
            buttons += std::string(buttons.empty() ? "" : " ") + kNames[i];
        if (triggers && triggers->IsButtonDown(1000 + i))
            read += std::string(read.empty() ? "" : " ") + kNames[i];
    }
    std::string game;
    // With the left button down and the UI holding the keyboard, buttons is "left" and read is
    // empty, so the log ends in "buttons down: left, the game reads: none".
    if (!triggers)
        game = ", the game reads: (no trigger manager)";
    else if (read != buttons)
        game = ", the game reads: " + (read.empty() ? std::string("none") : read);
    AppLog("input: pointer %d,%d, buttons down: %s%s", int(point.x), int(point.y),
           buttons.empty() ? "none" : buttons.c_str(), game.c_str());
    return true;
}
