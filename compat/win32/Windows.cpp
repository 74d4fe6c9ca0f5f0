#include "compat/win32/Win32Layer.h"
#include "compat/win32/windows.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct WindowRecord
{
    WNDPROC procedure = nullptr;
    intptr_t userData = 0;
    std::thread::id owner;
    std::u16string className;
    std::u16string title;
    bool visible = false;
    bool invalid = false;
};

struct LayerState
{
    std::recursive_mutex lock;
    std::map<HWND, WindowRecord> windows;
    std::map<std::thread::id, std::deque<MSG>> queues;
    std::vector<std::string> log;
    uintptr_t nextHandle = 0x1000;
    bool failNextCreate = false;
    HWND foreground = nullptr;
    HWND active = nullptr;
};

LayerState& State()
{
    static LayerState state;
    return state;
}

void Log(std::string text)
{
    State().log.push_back(std::move(text));
}

WindowRecord* Find(HWND window)
{
    auto found = State().windows.find(window);
    return found == State().windows.end() ? nullptr : &found->second;
}

bool InRange(UINT id, UINT minimum, UINT maximum)
{
    return (minimum == 0 && maximum == 0) || (id >= minimum && id <= maximum);
}

} // namespace

HWND CreateWindowHeadless(const char16_t* className, WNDPROC procedure, intptr_t userData)
{
    HWND window = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        Log("CreateWindow");
        if (State().failNextCreate) {
            State().failNextCreate = false;
            return nullptr;
        }
        window = reinterpret_cast<HWND>(State().nextHandle);
        State().nextHandle += 0x10;
        WindowRecord record;
        record.procedure = procedure;
        record.userData = userData;
        record.owner = std::this_thread::get_id();
        record.className = className ? className : u"";
        State().windows.emplace(window, std::move(record));
        if (!State().foreground) {
            State().foreground = window;
            State().active = window;
        }
    }
    SendMessageW(window, WM_CREATE, 0, 0);
    return window;
}

BOOL DestroyWindow(HWND window)
{
    {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        if (!Find(window))
            return 0;
        Log("DestroyWindow");
    }
    SendMessageW(window, WM_DESTROY, 0, 0);
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().windows.erase(window);
    for (auto& [thread, queue] : State().queues) {
        std::erase_if(queue, [window](const MSG& message) { return message.hwnd == window; });
    }
    if (State().foreground == window)
        State().foreground = nullptr;
    if (State().active == window)
        State().active = nullptr;
    return 1;
}

BOOL IsWindow(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return Find(window) != nullptr;
}

intptr_t GetWindowLongPtrW(HWND window, int index)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    WindowRecord* record = Find(window);
    return record && index == GWLP_USERDATA ? record->userData : 0;
}

intptr_t SetWindowLongPtrW(HWND window, int index, intptr_t value)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record || index != GWLP_USERDATA)
        return 0;
    intptr_t previous = record->userData;
    record->userData = value;
    return previous;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    std::thread::id owner = std::this_thread::get_id();
    if (window) {
        WindowRecord* record = Find(window);
        if (!record)
            return 0;
        owner = record->owner;
    }
    State().queues[owner].push_back(MSG{window, message, wParam, lParam, 0});
    return 1;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        WindowRecord* record = Find(window);
        if (!record)
            return 0;
        procedure = record->procedure;
    }
    return procedure ? procedure(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    Log("PostQuitMessage(" + std::to_string(exitCode) + ")");
    State().queues[std::this_thread::get_id()].push_back(MSG{nullptr, WM_QUIT, WPARAM(intptr_t(exitCode)), 0, 0});
}

BOOL PeekMessageW(MSG* message, HWND window, UINT minimum, UINT maximum, UINT remove)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    std::deque<MSG>& queue = State().queues[std::this_thread::get_id()];
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        bool windowMatches = !window || it->hwnd == window || it->message == WM_QUIT;
        if (!windowMatches || !InRange(it->message, minimum, maximum))
            continue;
        if (message)
            *message = *it;
        if (remove & PM_REMOVE)
            queue.erase(it);
        return 1;
    }
    if (!InRange(WM_PAINT, minimum, maximum))
        return 0;
    for (auto& [handle, record] : State().windows) {
        if (record.invalid && record.owner == std::this_thread::get_id() && (!window || window == handle)) {
            if (message)
                *message = MSG{handle, WM_PAINT, 0, 0, 0};
            return 1;
        }
    }
    return 0;
}

BOOL TranslateMessage(const MSG*)
{
    return 0;
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (!message || !message->hwnd)
        return 0;
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    else if (message == WM_PAINT)
        ValidateRect(window, nullptr);
    return 0;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record)
        return 0;
    record->invalid = true;
    return 1;
}

BOOL ValidateRect(HWND window, const RECT*)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record)
        return 0;
    record->invalid = false;
    return 1;
}

BOOL UpdateWindow(HWND window)
{
    bool invalid = false;
    {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        WindowRecord* record = Find(window);
        if (!record)
            return 0;
        invalid = record->invalid;
    }
    if (invalid)
        SendMessageW(window, WM_PAINT, 0, 0);
    return 1;
}

void* BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    if (paint)
        *paint = PAINTSTRUCT{};
    return ValidateRect(window, nullptr) ? reinterpret_cast<void*>(window) : nullptr;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*)
{
    return 1;
}

BOOL ShowWindow(HWND window, int command)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record)
        return 0;
    Log("ShowWindow(" + std::to_string(command) + ")");
    BOOL wasVisible = record->visible;
    record->visible = command != SW_HIDE;
    return wasVisible;
}

BOOL IsWindowVisible(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    WindowRecord* record = Find(window);
    return record && record->visible;
}

BOOL SetWindowTextW(HWND window, const char16_t* text)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    WindowRecord* record = Find(window);
    if (!record)
        return 0;
    record->title = text ? text : u"";
    return 1;
}

HWND GetForegroundWindow()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().foreground;
}

BOOL SetForegroundWindow(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    if (!Find(window))
        return 0;
    State().foreground = window;
    return 1;
}

HWND GetActiveWindow()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().active;
}

HWND SetActiveWindow(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    HWND previous = State().active;
    State().active = window && Find(window) ? window : nullptr;
    return previous;
}

namespace Win32Layer {

void Reset()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().windows.clear();
    State().queues.clear();
    State().log.clear();
    State().failNextCreate = false;
    State().foreground = nullptr;
    State().active = nullptr;
}

void FailNextCreate()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    State().failNextCreate = true;
}

std::u16string GetTitle(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    WindowRecord* record = Find(window);
    return record ? record->title : std::u16string();
}

bool IsInvalid(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    WindowRecord* record = Find(window);
    return record && record->invalid;
}

size_t QueuedCount()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().queues[std::this_thread::get_id()].size();
}

std::vector<std::string> CallLog()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().log;
}

} // namespace Win32Layer
