#include "app/shell/window/WindowConsole.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AppLog.h"
#include "app/shell/IShellConsole.h"
#include "app/shell/window/CanvasMessage.h"
#include "app/shell/window/CanvasWindow.h"
#include "client/input/ITriggerSets.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include "compat/win32/windows.h"

namespace {

constexpr uintptr_t kToggleKey = 0xC0; // VK_OEM_3
constexpr uintptr_t kEscapeKey = 0x1B;

} // namespace

cWindowConsole::~cWindowConsole()
{
    Detach();
}

void cWindowConsole::Attach(Zo::Messaging::MessageServer* server)
{
    Detach();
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
    if (message == WM_KEYDOWN && wParam == kToggleKey) {
        mOpen = !mOpen;
        mLine.clear();
        mSwallowCharacter = true;
        AppLog("console: %s", mOpen ? "open" : "closed");
        return true;
    }
    if (character && mSwallowCharacter) {
        mSwallowCharacter = false;
        return true;
    }
    if (!mOpen)
        return false;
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
        if (!mLine.empty() && mLine.back() >= 0xD800 && mLine.back() <= 0xDBFF)
            mLine.pop_back(); // the lead of a pair whose trail went
    } else if (unit >= 0x20 && unit != 0x7F) {
        mLine.push_back(unit);
    }
    return true;
}

bool cWindowConsole::InputCommand(const char*, void*)
{
    // The trigger manager's own reads: the pointer in the main window's client area, and its
    // mouse-button tests (1000 left, 1001 middle, 1002 right).
    POINT point{};
    GetCursorPos(&point);
    if (auto* window = static_cast<CanvasWindow*>(GetMainWindow()); window && window->GetHandle())
        ScreenToClient(window->GetHandle(), &point);
    std::string buttons;
    if (ITriggerSets* triggers = gCurrentTriggerSets) {
        static const char* const kNames[3] = {"left", "middle", "right"};
        for (uint32_t i = 0; i < 3; ++i) {
            if (triggers->IsButtonDown(1000 + i))
                buttons += std::string(buttons.empty() ? "" : " ") + kNames[i];
        }
    } else {
        buttons = "(no trigger manager)";
    }
    AppLog("input: pointer %d,%d, buttons down: %s", int(point.x), int(point.y),
           buttons.empty() ? "none" : buttons.c_str());
    return true;
}
