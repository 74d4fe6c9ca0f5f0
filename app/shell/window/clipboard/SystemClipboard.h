#pragma once
// The link of the program's clipboard store to the system clipboard: a hidden window in the
// clipboard-viewer chain that takes in text other programs copy, and the writing and reading
// of 16-bit text. The import and export depths keep the two directions from feeding each
// other when the system notifies the viewer during the program's own write.

#include "compat/win32/windows.h"

#include <string>

class Clipboard;

class SystemClipboard
{
public:
    // Registers the window class, creates the hidden window and joins the viewer chain.
    // The link exists even when the window could not be made (it then never imports).
    explicit SystemClipboard(Clipboard* owner);
    // Leaves the viewer chain and destroys the window.
    ~SystemClipboard();
    SystemClipboard(const SystemClipboard&) = delete;
    SystemClipboard& operator=(const SystemClipboard&) = delete;

    // The system clipboard holds the text alone afterwards; false while disabled or
    // importing, or when the system refuses.
    bool WriteText(const char16_t* text, uint32_t length);
    // The system clipboard's text (up to its first 0); false while disabled or exporting, or
    // when it holds no text.
    bool ReadText(std::u16string& text);

    void SetEnabled(bool enabled) { mEnabled = enabled; }
    HWND GetWindow() const { return mWindow; }
    HWND GetNextViewer() const { return mNextViewer; }

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    bool mEnabled = true;
    int32_t mImportDepth = 0;
    int32_t mExportDepth = 0;
    Clipboard* mOwner;
    HWND mWindow = nullptr;
    HWND mNextViewer = nullptr;
};
