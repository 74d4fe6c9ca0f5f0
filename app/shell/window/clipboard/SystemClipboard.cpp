/*
 * Carries 16-bit text between the program's clipboard store and the system clipboard. Outgoing
 * text goes through WriteText; incoming text starts as a WM_DRAWCLIPBOARD in Procedure, which
 * finds the object through the window's user data, reads the text and stores it with
 * ClipboardSetText. Each direction raises its own depth counter and refuses to run while the
 * other's is raised, which breaks the loop between them.
 */
#include "app/shell/window/clipboard/SystemClipboard.h"

#include "app/shell/window/clipboard/ClipboardOperations.h"

#include "Core/AxlKernel/system/Clipboard.h"

#include <cstring>

namespace {
constexpr const char16_t* kClassName = u"ZoClipboardClass";
}

SystemClipboard::SystemClipboard(Clipboard* owner) : mOwner(owner)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &SystemClipboard::Procedure;
    windowClass.cbWndExtra = 4;
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass); // fails harmlessly when a link registered it before
    mWindow = CreateWindowExW(0, kClassName, u"ZoClipboard", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (!mWindow)
        return;
    // This must come before joining the chain: SetClipboardViewer sends WM_DRAWCLIPBOARD before it
    // returns, and Procedure needs the object to import text that is already there. mNextViewer is
    // still null during that first notification.
    SetWindowLongPtrW(mWindow, GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    mNextViewer = SetClipboardViewer(mWindow);
}

SystemClipboard::~SystemClipboard()
{
    if (!mWindow)
        return;
    // The chain is mended while the window still exists; clearing the user data then sends the
    // messages of its destruction to the default procedure.
    ChangeClipboardChain(mWindow, mNextViewer);
    SetWindowLongPtrW(mWindow, GWLP_USERDATA, 0);
    DestroyWindow(mWindow);
}

bool SystemClipboard::WriteText(const char16_t* text, uint32_t length)
{
    if (!mEnabled || mImportDepth != 0 || (!text && length > 0))
        return false;
    ++mExportDepth;
    bool written = false;
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        // The size includes the terminating 0: 4 characters take 10 bytes.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size_t(length) * 2 + 2);
        if (void* bytes = block ? GlobalLock(block) : nullptr) {
            if (length > 0)
                std::memcpy(bytes, text, size_t(length) * 2);
            std::memset(static_cast<uint8_t*>(bytes) + size_t(length) * 2, 0, 2);
            GlobalUnlock(block);
            written = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        }
        // The system owns the block once SetClipboardData succeeds, so it is freed here only when
        // it was not handed over.
        if (block && !written)
            GlobalFree(block);
        CloseClipboard();
    }
    // Lowered only after CloseClipboard, because the viewer can be notified during the close and
    // ReadText must still refuse then.
    --mExportDepth;
    return written;
}

bool SystemClipboard::ReadText(std::u16string& text)
{
    text.clear();
    if (!mEnabled || mExportDepth != 0)
        return false;
    ++mImportDepth;
    bool read = false;
    if (OpenClipboard(nullptr)) {
        if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
            HGLOBAL block = GetClipboardData(CF_UNICODETEXT);
            if (const void* bytes = block ? GlobalLock(block) : nullptr) {
                // GlobalSize may report more than the text needs, so the loop stops at the first
                // 0, and at the block's end if there is none.
                const size_t units = GlobalSize(block) / 2;
                for (size_t i = 0; i < units; ++i) {
                    char16_t unit;
                    std::memcpy(&unit, static_cast<const uint8_t*>(bytes) + i * 2, 2);
                    if (unit == 0)
                        break;
                    text.push_back(unit);
                }
                GlobalUnlock(block);
                read = true;
            }
        }
        CloseClipboard();
    }
    --mImportDepth;
    return read;
}

LRESULT SystemClipboard::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* link = reinterpret_cast<SystemClipboard*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!link || !link->mEnabled)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_CHANGECBCHAIN:
        // wParam is the window leaving the chain and lParam the one after it. If the leaver is the
        // next viewer, the link skips over it; otherwise the news travels on.
        if (reinterpret_cast<HWND>(wParam) == link->mNextViewer)
            link->mNextViewer = reinterpret_cast<HWND>(lParam);
        else if (link->mNextViewer)
            SendMessageW(link->mNextViewer, message, wParam, lParam);
        return 0;
    case WM_DRAWCLIPBOARD: {
        std::u16string text;
        if (link->mOwner && link->ReadText(text)) {
            ++link->mImportDepth; // the owner's store must not write the text back
            ClipboardSetText(*link->mOwner, text.c_str(), int32_t(text.size()));
            --link->mImportDepth;
        }
        // Passed on even when nothing was imported, since the viewers further down hear of the
        // change only through this one.
        if (link->mNextViewer)
            SendMessageW(link->mNextViewer, message, wParam, lParam);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
