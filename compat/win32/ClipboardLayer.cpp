/*
 * Keeps a Win32-style clipboard and its global memory blocks in one process-wide state behind a
 * lock. A block starts out owned by the caller, and SetClipboardData hands it to the clipboard,
 * which deletes it when it is replaced, emptied or reset. Changes follow the order open, empty or
 * set, close; closing passes the text to the desktop and tells the viewer window. Text copied by
 * other programs comes in through ImportClipboardText, which OpenClipboard calls first when the
 * desktop has changed.
 */
#include "compat/win32/LayerLog.h"
#include "compat/win32/Win32Layer.h"
#include "compat/win32/windows.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

// An HGLOBAL in this layer is the address of one of these. The bytes are never resized after
// creation, so a pointer from GlobalLock stays valid until the block is deleted.
struct GlobalBlock
{
    std::vector<uint8_t> bytes;
};

// A block is in live or in formats but never in both, which is what lets each be freed once. The
// fail flags are armed by the FailNext functions and clear themselves when used.
struct ClipboardState
{
    std::recursive_mutex lock;
    std::set<GlobalBlock*> live;              // allocated and not freed or taken
    std::map<UINT, GlobalBlock*> formats;     // held by the clipboard
    bool open = false;
    bool changed = false;
    HWND viewer = nullptr;
    bool failOpen = false;
    bool failSet = false;
    bool failAlloc = false;

    // The caller must hold the lock. Handles and pointers obtained from the clipboard earlier are
    // dead afterwards.
    void FreeHeld()
    {
        for (auto& [format, block] : formats)
            delete block;
        formats.clear();
    }
};

ClipboardState& Clip()
{
    static ClipboardState state;
    return state;
}

using Guard = std::lock_guard<std::recursive_mutex>;

GlobalBlock* AsBlock(HGLOBAL block)
{
    return static_cast<GlobalBlock*>(block);
}

// Compares addresses without reading through them, so it can be asked about a handle that was
// already freed. The caller must hold the lock.
bool IsKnown(HGLOBAL block)
{
    if (Clip().live.count(AsBlock(block)))
        return true;
    for (const auto& [format, held] : Clip().formats) {
        if (held == block)
            return true;
    }
    return false;
}

// Call this after the guard's scope has ended, because the window's handler may use the clipboard
// itself or wait for another thread that does.
void NotifyViewer(HWND viewer)
{
    if (viewer)
        SendMessageW(viewer, WM_DRAWCLIPBOARD, 0, 0);
}

} // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes)
{
    Guard guard(Clip().lock);
    if (Clip().failAlloc) {
        Clip().failAlloc = false;
        return nullptr;
    }
    auto* block = new GlobalBlock{std::vector<uint8_t>(bytes)};
    Clip().live.insert(block);
    return block;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    Guard guard(Clip().lock);
    if (!block)
        return nullptr;
    // Only a block found in live is deleted. As in Win32, null means success and getting the
    // handle back means failure.
    if (!Clip().live.erase(AsBlock(block)))
        return block; // unknown, or owned by the clipboard
    delete AsBlock(block);
    return nullptr;
}

void* GlobalLock(HGLOBAL block)
{
    Guard guard(Clip().lock);
    if (!block || !IsKnown(block))
        return nullptr;
    return AsBlock(block)->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL)
{
    return 0; // no lock count is kept
}

size_t GlobalSize(HGLOBAL block)
{
    Guard guard(Clip().lock);
    if (!block || !IsKnown(block))
        return 0;
    return AsBlock(block)->bytes.size();
}

BOOL OpenClipboard(HWND)
{
    // Text another program copied on the desktop since we last looked.
    std::u16string desktopText;
    // Must happen before open is set, since ImportClipboardText refuses while the clipboard is
    // open. The viewer is not notified of this import.
    if (Win32Layer::Internal::DesktopClipboardChanged(&desktopText))
        Win32Layer::Internal::ImportClipboardText(desktopText, false);
    Guard guard(Clip().lock);
    Win32Layer::Internal::Log("OpenClipboard");
    if (Clip().open || Clip().failOpen) {
        // An armed failure is used up by any failed open, including one that fails because the
        // clipboard was already open.
        Clip().failOpen = false;
        return 0;
    }
    Clip().open = true;
    Clip().changed = false;
    return 1;
}

BOOL CloseClipboard()
{
    HWND viewer = nullptr;
    bool changed = false;
    {
        Guard guard(Clip().lock);
        if (!Clip().open)
            return 0;
        Win32Layer::Internal::Log("CloseClipboard");
        Clip().open = false;
        // The outcome is copied out under the lock and acted on after it is released. Emptying and
        // then setting data therefore gives a single notification at close, and closing without a
        // change gives none.
        changed = Clip().changed;
        if (changed)
            viewer = Clip().viewer;
        Clip().changed = false;
    }
    if (changed)
        Win32Layer::Internal::DesktopClipboardSet(Win32Layer::ClipboardText());
    NotifyViewer(viewer);
    return 1;
}

BOOL EmptyClipboard()
{
    Guard guard(Clip().lock);
    if (!Clip().open)
        return 0;
    Win32Layer::Internal::Log("EmptyClipboard");
    Clip().FreeHeld();
    Clip().changed = true;
    return 1;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL block)
{
    Guard guard(Clip().lock);
    // A block the clipboard already holds is no longer in live, so offering the same handle twice
    // is refused. After any failure the caller still owns the block and has to free it.
    if (!Clip().open || !block || !Clip().live.count(AsBlock(block)))
        return nullptr;
    if (Clip().failSet) {
        Clip().failSet = false;
        return nullptr;
    }
    Win32Layer::Internal::Log("SetClipboardData(" + std::to_string(format) + ")");
    Clip().live.erase(AsBlock(block));
    auto found = Clip().formats.find(format);
    // The old block cannot be the new one, which was in live until just now, so deleting it does
    // not touch the new data.
    if (found != Clip().formats.end())
        delete found->second;
    Clip().formats[format] = AsBlock(block);
    Clip().changed = true;
    return block;
}

HGLOBAL GetClipboardData(UINT format)
{
    Guard guard(Clip().lock);
    if (!Clip().open)
        return nullptr;
    auto found = Clip().formats.find(format);
    // The clipboard keeps ownership: the handle is good until this format is replaced or the
    // contents are cleared, and GlobalFree will not free it.
    return found == Clip().formats.end() ? nullptr : found->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    Guard guard(Clip().lock);
    return Clip().formats.count(format) ? 1 : 0;
}

HWND SetClipboardViewer(HWND window)
{
    HWND previous = nullptr;
    {
        Guard guard(Clip().lock);
        if (!IsWindow(window))
            return nullptr;
        Win32Layer::Internal::Log("SetClipboardViewer");
        previous = Clip().viewer;
        Clip().viewer = window;
    }
    // A new viewer is told at once, so it can show the present contents without waiting for a
    // change.
    NotifyViewer(window);
    return previous;
}

BOOL ChangeClipboardChain(HWND remove, HWND next)
{
    HWND head = nullptr;
    {
        Guard guard(Clip().lock);
        Win32Layer::Internal::Log("ChangeClipboardChain");
        if (Clip().viewer == remove) {
            Clip().viewer = next;
            return 1;
        }
        head = Clip().viewer;
    }
    // Only the first window of the chain is known here, so removing a later one is left to the
    // head, which must pass the message on.
    if (head)
        SendMessageW(head, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(remove), reinterpret_cast<LPARAM>(next));
    return 1;
}

namespace Win32Layer {

namespace Internal {

void ResetClipboard()
{
    Guard guard(Clip().lock);
    Clip().FreeHeld();
    for (GlobalBlock* block : Clip().live)
        delete block;
    Clip().live.clear();
    Clip().open = false;
    Clip().changed = false;
    Clip().viewer = nullptr;
    Clip().failOpen = Clip().failSet = Clip().failAlloc = false;
}

bool ImportClipboardText(const std::u16string& text, bool notify)
{
    HWND viewer = nullptr;
    {
        Guard guard(Clip().lock);
        if (Clip().open)
            return false;
        Clip().FreeHeld();
        // One unit more than the text, left at zero by the vector as the terminator: "ab" takes 6
        // bytes, of which 4 are copied.
        auto* block = new GlobalBlock{std::vector<uint8_t>((text.size() + 1) * sizeof(char16_t))};
        std::copy_n(reinterpret_cast<const uint8_t*>(text.data()), text.size() * sizeof(char16_t), block->bytes.data());
        // FreeHeld has emptied the map, so no block is overwritten here. The changed flag stays as
        // it was, so imported text is not marked for sending back to the desktop.
        Clip().formats[CF_UNICODETEXT] = block;
        viewer = Clip().viewer;
    }
    if (notify)
        NotifyViewer(viewer);
    return true;
}

} // namespace Internal

bool CopyFromOtherProgram(const std::u16string& text)
{
    return Internal::ImportClipboardText(text, true);
}

std::u16string ClipboardText()
{
    Guard guard(Clip().lock);
    auto found = Clip().formats.find(CF_UNICODETEXT);
    if (found == Clip().formats.end())
        return {};
    const std::vector<uint8_t>& bytes = found->second->bytes;
    std::u16string text;
    // Stops at the first zero unit, or at the end when there is no terminator. An odd last byte is
    // ignored: with 5 bytes only the units at 0 and 2 are read.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t unit;
        std::memcpy(&unit, &bytes[i], sizeof(unit));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

void FailNextOpenClipboard()
{
    Guard guard(Clip().lock);
    Clip().failOpen = true;
}

void FailNextSetClipboardData()
{
    Guard guard(Clip().lock);
    Clip().failSet = true;
}

void FailNextGlobalAlloc()
{
    Guard guard(Clip().lock);
    Clip().failAlloc = true;
}

bool IsClipboardOpen()
{
    Guard guard(Clip().lock);
    return Clip().open;
}

// Counts the blocks callers still own; those handed to the clipboard are not included.
size_t LiveGlobalBlocks()
{
    Guard guard(Clip().lock);
    return Clip().live.size();
}

HWND ClipboardViewer()
{
    Guard guard(Clip().lock);
    return Clip().viewer;
}

} // namespace Win32Layer
