/*
 * Answers the open and save file dialogs. RunFileDialog records the request, runs the caller's
 * hook over headless windows when the flags ask for it, then takes a path from the scripted answer
 * or from a chooser program and writes it into the caller's buffer. The state lives in one
 * DialogState behind one lock, so the setters have to run before the dialog they are to steer, and
 * LastFileDialog gives the latest record. The window lookups know just the children made here for
 * the hook.
 */
#include "compat/win32/Desktop.h"
#include "compat/win32/DesktopFileChooser.h"
#include "compat/win32/LayerLog.h"
#include "compat/win32/Win32Layer.h"
#include "compat/win32/commdlg.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace {

struct DialogState
{
    // Recursive, so a call made while the lock is held may come back into these functions on the
    // same thread.
    std::recursive_mutex lock;
    // Empty while scripted is true means a cancel; empty while it is false means nothing was set.
    std::optional<std::u16string> answer;
    // An answer or a cancel was set: the dialogs give it, whatever the desktop has.
    bool scripted = false;
    // The file chooser program named for the dialogs (empty: the desktop's, while it runs).
    std::string chooser;
    bool shellView = true;
    // Stays false until a request passes RunFileDialog's first check.
    bool haveRecord = false;
    Win32Layer::FileDialogRecord record;
    // Children of the dialogs' windows: child -> (parent, class name).
    std::map<HWND, std::pair<HWND, std::u16string>> children;
};

DialogState& Dialogs()
{
    static DialogState state;
    return state;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// A fixed start, so a hook that moves the dialog shows as a difference: the edges begin at 100,
// 100, 660 (100 + 560) and 500 (100 + 400).
constexpr int kDialogX = 100;
constexpr int kDialogY = 100;
constexpr int kDialogWidth = 560;
constexpr int kDialogHeight = 400;

LRESULT DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT ShellViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
    {
        // Commands go to the shared record, since a window procedure cannot reach RunHook's own
        // one; RunFileDialog merges the two afterwards.
        Guard guard(Dialogs().lock);
        Dialogs().record.viewCommands.push_back(wParam);
        Win32Layer::Internal::Log("ShellView(WM_COMMAND " + std::to_string(wParam) + ")");
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The parent is not passed to the window itself: the link exists only in the children map, which
// GetParent and FindWindowExW read. On failure nothing is recorded and null comes back.
HWND MakeChild(HWND parent, const char16_t* className, WNDPROC procedure)
{
    HWND child = CreateWindowHeadless(className, procedure, 0);
    if (child)
    {
        Guard guard(Dialogs().lock);
        Dialogs().children[child] = {parent, className};
    }
    return child;
}

// Takes null, so RunHook can pass a view it did not make. The entry goes before the window does,
// so no lookup returns a destroyed handle.
void Forget(HWND window)
{
    if (!window)
        return;
    {
        Guard guard(Dialogs().lock);
        Dialogs().children.erase(window);
    }
    DestroyWindow(window);
}

// The filter list: texts ending with a zero, the list with a second zero.
std::vector<std::u16string> SplitFilter(const char16_t* filter)
{
    std::vector<std::u16string> texts;
    if (!filter)
        return texts;
    // For "Maps\0*.map\0\0" the pointer steps 4 + 1 to "*.map", then 5 + 1 onto the second zero,
    // which ends the loop with two texts.
    for (const char16_t* at = filter; *at; at += texts.back().size() + 1)
        texts.emplace_back(at);
    return texts;
}

// Runs the hook over a headless dialog the way the system dialog drives it.
void RunHook(OPENFILENAMEW* request, Win32Layer::FileDialogRecord& record)
{
    HWND dialog = CreateWindowHeadless(u"#32770", &DialogProcedure, 0);
    if (!dialog)
        return;
    SetWindowPos(dialog, nullptr, kDialogX, kDialogY, kDialogWidth, kDialogHeight, SWP_NOZORDER);
    GetWindowRect(dialog, &record.dialogBefore);
    // The hook gets a child and not the dialog itself, as with the system's Explorer-style
    // dialogs, so GetParent on its window leads to the dialog.
    HWND hookDialog = MakeChild(dialog, u"#32770", &DialogProcedure);
    bool shellView = false;
    {
        Guard guard(Dialogs().lock);
        shellView = Dialogs().shellView;
    }
    // Made before the first hook call, so a hook can find the view from WM_INITDIALOG on and send
    // it commands.
    HWND view = shellView ? MakeChild(dialog, u"SHELLDLL_DefView", &ShellViewProcedure) : nullptr;
    record.hooked = true;
    request->lpfnHook(hookDialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(request));
    for (UINT code : {CDN_INITDONE, CDN_FOLDERCHANGE, CDN_SELCHANGE})
    {
        // The header lives on the stack and is valid only during the hook call.
        NMHDR header{dialog, 0, code};
        request->lpfnHook(hookDialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }
    // Read after the last notification and before the windows go, so it holds whatever place the
    // hook left the dialog in.
    GetWindowRect(dialog, &record.dialogAfter);
    Forget(view);
    Forget(hookDialog);
    DestroyWindow(dialog);
}

// The desktop's chooser: the program QM_FILE_CHOOSER names (found through PATH), else zenity.
std::string ChooserProgram()
{
    const char* named = std::getenv("QM_FILE_CHOOSER");
    return named && *named ? named : "zenity";
}

BOOL RunFileDialog(OPENFILENAMEW* request, bool save)
{
    // A refused request leaves the previous record in place.
    if (!request || !request->lpstrFile || request->nMaxFile == 0)
        return 0;
    Win32Layer::FileDialogRecord record;
    record.save = save;
    record.flags = request->Flags;
    record.filter = SplitFilter(request->lpstrFilter);
    record.defaultExtension = request->lpstrDefExt ? request->lpstrDefExt : u"";
    // The buffer is input and output at once, so its text is kept here before an answer overwrites
    // it.
    record.initialFile.assign(request->lpstrFile, std::char_traits<char16_t>::length(request->lpstrFile));
    Win32Layer::Internal::Log(save ? "GetSaveFileName" : "GetOpenFileName");
    {
        Guard guard(Dialogs().lock);
        // Stored before the hook runs, which also empties the command list that ShellViewProcedure
        // appends to.
        Dialogs().record = record;
        Dialogs().haveRecord = true;
    }
    if ((request->Flags & OFN_ENABLEHOOK) && request->lpfnHook)
    {
        RunHook(request, record);
        Guard guard(Dialogs().lock);
        // The rectangles are in the local record and the commands in the shared one; copying the
        // commands first keeps them from being lost in the assignment below.
        record.viewCommands = Dialogs().record.viewCommands;
        Dialogs().record = record;
    }
    std::optional<std::u16string> answer;
    std::string chooser;
    {
        Guard guard(Dialogs().lock);
        answer = Dialogs().answer;
        // A scripted answer or cancel leaves the chooser empty. Otherwise a named program wins,
        // then the desktop's; with neither, the answer stays empty and the dialog returns 0.
        if (!Dialogs().scripted)
            chooser = !Dialogs().chooser.empty() ? Dialogs().chooser : Win32Layer::IsDesktopRunning() ? ChooserProgram() : "";
    }
    // A windowed run asks the person through the desktop's chooser; the lock is not held
    // while they choose.
    if (!chooser.empty()) {
        Win32Layer::Internal::FileChooserRequest ask;
        ask.save = save;
        if (request->lpstrTitle)
            ask.title = request->lpstrTitle;
        ask.filter = record.filter;
        ask.initialFile = record.initialFile;
        answer = Win32Layer::Internal::RunFileChooser(Win32Layer::Internal::FileChooserCommand(chooser, ask));
    }
    // One unit is kept for the ending zero: with nMaxFile 260 the longest path is 259 units. A
    // longer one returns 0 and leaves the buffer untouched.
    if (!answer || answer->size() + 1 > request->nMaxFile)
        return 0;
    answer->copy(request->lpstrFile, answer->size());
    request->lpstrFile[answer->size()] = u'\0';
    return 1;
}

} // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* request)
{
    return RunFileDialog(request, false);
}

BOOL GetSaveFileNameW(OPENFILENAMEW* request)
{
    return RunFileDialog(request, true);
}

HWND GetParent(HWND window)
{
    Guard guard(Dialogs().lock);
    auto found = Dialogs().children.find(window);
    return found == Dialogs().children.end() ? nullptr : found->second.first;
}

// Walks the children in handle order and starts after childAfter, so passing each result back in
// visits every match once. A null class name matches any class; the window text is ignored.
HWND FindWindowExW(HWND parent, HWND childAfter, const char16_t* className, const char16_t*)
{
    Guard guard(Dialogs().lock);
    auto& children = Dialogs().children;
    auto at = childAfter ? children.upper_bound(childAfter) : children.begin();
    for (; at != children.end(); ++at)
        if (at->second.first == parent && (!className || at->second.second == className))
            return at->first;
    return nullptr;
}

namespace Win32Layer {

// Holds for every later dialog until it is replaced, turned into a cancel or reset.
void SetFileDialogAnswer(const std::u16string& path)
{
    Guard guard(Dialogs().lock);
    Dialogs().answer = path;
    Dialogs().scripted = true;
}

void SetFileDialogCancel()
{
    Guard guard(Dialogs().lock);
    Dialogs().answer.reset();
    Dialogs().scripted = true;
}

void SetFileChooserProgram(const std::string& program)
{
    Guard guard(Dialogs().lock);
    Dialogs().chooser = program;
}

void SetFileDialogShellView(bool present)
{
    Guard guard(Dialogs().lock);
    Dialogs().shellView = present;
}

bool LastFileDialog(FileDialogRecord& out)
{
    Guard guard(Dialogs().lock);
    if (!Dialogs().haveRecord)
        return false;
    out = Dialogs().record;
    return true;
}

namespace Internal {

void ResetFileDialogs()
{
    Guard guard(Dialogs().lock);
    Dialogs().answer.reset();
    Dialogs().scripted = false;
    Dialogs().chooser.clear();
    Dialogs().shellView = true;
    Dialogs().haveRecord = false;
    Dialogs().record = FileDialogRecord();
    Dialogs().children.clear();
}

} // namespace Internal
} // namespace Win32Layer
