/*
 * Shows the system's open or save dialog for a UTF-8 path and hands the choice back in the same
 * string. RunFileDialog builds the UTF-16 request, starting at the path made full, and DialogHook
 * enlarges the window while that call is still waiting for the user. The two share gDialogIsNew,
 * so the code relies on one dialog at a time. ReplayDialogPath holds the one path that outlives a
 * dialog.
 */
#include "app/shell/states/ReplayFileDialog.h"

#include "app/shell/AppFolders.h"
#include "app/kernel/AppLog.h"
#include "compat/win32/commdlg.h"

#include "Core/AxlKernel/io/PathUtil.h"

#include <filesystem>
#include <system_error>

namespace {

// The view command that shows the shell view's files as a details list.
constexpr WPARAM kShellViewDetails = 28716;
constexpr int kDialogWidth = 800;
constexpr int kDialogHeight = 600;

bool gDialogIsNew = false;

// Grows a new dialog once its shell view exists and switches the view to details.
uintptr_t DialogHook(HWND hookDialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        gDialogIsNew = true;
        return 0;
    }
    if (message != WM_NOTIFY || !gDialogIsNew)
        return 0;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    HWND dialog = header && header->hwndFrom ? header->hwndFrom : GetParent(hookDialog);
    HWND view = FindWindowExW(dialog, nullptr, u"SHELLDLL_DefView", nullptr);
    if (view)
    {
        SetWindowPos(dialog, nullptr, 0, 0, kDialogWidth, kDialogHeight, SWP_NOMOVE | SWP_NOZORDER);
        SendMessageW(view, WM_COMMAND, kShellViewDetails, 0);
        // Cleared only once the view was found, so earlier notifications try again and later ones
        // leave the user's own size and view alone.
        gDialogIsNew = false;
    }
    return 0;
}

// The path as a full path when it has one; the path itself otherwise.
std::string FullPath(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code error;
    // Paths are UTF-8 bytes here, as the system's own narrow paths are.
    std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        return path;
    std::string text = full.lexically_normal().string();
    // A full path that would not fit the dialog's buffer gives way to the path as it came.
    return text.size() < kReplayPathBytes ? text : path;
}

} // namespace

bool RunFileDialog(bool save, std::string& path, const std::vector<cFileDialogFilter>& filters,
                   const char* defaultExtension)
{
    std::u16string filter;
    for (const cFileDialogFilter& entry : filters)
    {
        std::u16string text;
        filter += AssignUtf8ToWide(text, entry.mDescription.c_str());
        filter += u'\0';
        filter += AssignUtf8ToWide(text, entry.mPattern.c_str());
        filter += u'\0';
    }
    // Each entry ends its two strings with a null and this extra one ends the list: "Replay Files
    // (*.replay)", null, "*.replay", null, null.
    filter += u'\0';
    std::u16string extension;
    AssignUtf8ToWide(extension, defaultExtension);

    std::u16string initial;
    AssignUtf8ToWide(initial, FullPath(path).c_str());
    char16_t buffer[kReplayPathBytes] = {};
    // At most 259 units are copied, so the zeroed buffer keeps its terminator.
    initial.copy(buffer, std::min(initial.size(), kReplayPathBytes - 1));

    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.lpstrFilter = filter.c_str();
    request.lpstrFile = buffer;
    request.nMaxFile = kReplayPathBytes;
    request.lpstrDefExt = extension.c_str();
    request.lpfnHook = &DialogHook;
    request.Flags = OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_EXPLORER | OFN_ENABLESIZING |
                    (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    gDialogIsNew = false;
    const BOOL chosen = save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request);
    if (!chosen)
        return false;
    std::string answer = ToUtf8(buffer);
    // The buffer limits UTF-16 units, path limits bytes: 200 letters of two bytes each fit the
    // buffer but make 400 bytes and are refused.
    if (answer.size() >= kReplayPathBytes)
    {
        AppLog("file dialog: the chosen path is longer than %zu bytes and is not taken", kReplayPathBytes - 1);
        return false;
    }
    path = std::move(answer);
    return true;
}

std::string& ReplayDialogPath()
{
    static std::string path;
    return path;
}
