#pragma once
// The common open and save file dialogs, headless. Nobody picks a file: the answer (a path or a
// cancel) is set beforehand through Win32Layer.h. A dialog with an enabled hook is a real
// headless window (class "#32770", 560 x 400 at (100, 100)) holding the hook's child dialog
// and, unless a test takes it away, the shell view child "SHELLDLL_DefView", whose commands
// are recorded. The hook gets WM_INITDIALOG on its child dialog, then the notifications
// CDN_INITDONE, CDN_FOLDERCHANGE and CDN_SELCHANGE; the dialog's rectangle after the hook
// ran and every request are kept for tests.

#include "compat/win32/windows.h"

using LPOFNHOOKPROC = uintptr_t (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW
{
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    // Pairs of texts (description, pattern), each ending with a zero, the list with a second zero.
    const char16_t* lpstrFilter;
    char16_t* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    // In: the initial file name; out: the chosen path. nMaxFile characters with the zero.
    char16_t* lpstrFile;
    DWORD nMaxFile;
    char16_t* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const char16_t* lpstrInitialDir;
    const char16_t* lpstrTitle;
    DWORD Flags;
    uint16_t nFileOffset;
    uint16_t nFileExtension;
    const char16_t* lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    const char16_t* lpTemplateName;
};

struct NMHDR
{
    HWND hwndFrom;
    uintptr_t idFrom;
    UINT code;
};

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002u;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008u;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020u;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000u;
inline constexpr DWORD OFN_EXPLORER = 0x00080000u;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000u;

inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT CDN_INITDONE = UINT(-601);
inline constexpr UINT CDN_SELCHANGE = UINT(-602);
inline constexpr UINT CDN_FOLDERCHANGE = UINT(-603);

// TRUE with the chosen path in lpstrFile; FALSE when cancelled or when the path does not fit.
BOOL GetOpenFileNameW(OPENFILENAMEW* request);
BOOL GetSaveFileNameW(OPENFILENAMEW* request);
// The parent of a child window the dialogs made; null for any other window.
HWND GetParent(HWND window);
// The first child of parent after childAfter whose class is className (title ignored); only
// the dialogs' windows have children.
HWND FindWindowExW(HWND parent, HWND childAfter, const char16_t* className, const char16_t* title);
