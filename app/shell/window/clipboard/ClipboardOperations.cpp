#include "app/shell/window/clipboard/ClipboardOperations.h"

#include "app/shell/window/clipboard/SystemClipboard.h"

#include "Core/AxlKernel/system/Clipboard.h"
#include "Core/AxlKernel/system/ClipboardData.h"
#include "Core/AxlKernel/text/CString.h"

#include <mutex>
#include <string>

namespace {

// Guards the compound operations on a store (the store locks each of its own calls).
std::recursive_mutex gClipboardLock;

void Link(Clipboard& clipboard)
{
    if (clipboard.IsEnabled() && !clipboard.GetSystemClipboard())
        clipboard.SetSystemClipboard(new SystemClipboard(&clipboard));
}

void Unlink(Clipboard& clipboard)
{
    SystemClipboard* system = clipboard.GetSystemClipboard();
    clipboard.SetSystemClipboard(nullptr);
    delete system;
}

} // namespace

ClipboardData* CreateClipboardText(const char16_t* text, int32_t length)
{
    if (!text || length < -1)
        return nullptr;
    // Measure before sizing the block: a block sized for "-1" characters would be overrun by
    // the copy of the measured text.
    const size_t characters = length == -1 ? Zo::StdC::Strlen16(text) : size_t(length);
    if (characters >= UINT32_MAX / 2 - 1)
        return nullptr;
    std::u16string terminated(text, characters);
    auto* data = new ClipboardData(kClipboardFormatText, terminated.c_str(),
                                   uint32_t((characters + 1) * sizeof(char16_t)));
    data->AddRef();
    return data;
}

bool ClipboardInit(Clipboard& clipboard)
{
    std::lock_guard<std::recursive_mutex> guard(gClipboardLock);
    if (clipboard.GetFlag())
        return true;
    clipboard.SetFlag(true);
    if (clipboard.GetMode() == kClipboardModeSystem)
        Link(clipboard);
    return true;
}

void ClipboardSetMode(Clipboard& clipboard, int32_t mode)
{
    std::lock_guard<std::recursive_mutex> guard(gClipboardLock);
    clipboard.SetMode(mode);
    if (!clipboard.GetFlag())
        return;
    if (mode == kClipboardModeSystem)
        Link(clipboard);
    else
        Unlink(clipboard);
}

void ClipboardShutdown(Clipboard& clipboard)
{
    std::lock_guard<std::recursive_mutex> guard(gClipboardLock);
    Unlink(clipboard);
}

bool ClipboardSetData(Clipboard& clipboard, ClipboardData* data, bool clearFirst)
{
    if (!data || data->GetFormat() == 0) // format 0 ends the store's table
        return false;
    std::unique_lock<std::recursive_mutex> guard(gClipboardLock);
    if (clearFirst)
        clipboard.RemoveData(Clipboard::kRemoveAll);
    const uint32_t format = data->GetFormat();
    clipboard.RemoveData(format); // the format's entry moves to the end
    if (clipboard.GetCount() >= Clipboard::kMaxEntries)
        clipboard.RemoveData(clipboard.GetFormatAt(0)); // the oldest goes
    clipboard.PutData(data);
    SystemClipboard* system = clipboard.GetSystemClipboard();
    if (clipboard.GetMode() == kClipboardModeSystem && format == kClipboardFormatText && system) {
        const uint32_t size = data->GetSize();
        data->AddRef(); // kept while the lock is let go
        guard.unlock(); // the system clipboard is written outside the lock
        const bool written =
            system->WriteText(static_cast<const char16_t*>(data->GetData()), size >= 2 ? size / 2 - 1 : 0);
        data->Release();
        return written;
    }
    return true;
}

bool ClipboardSetText(Clipboard& clipboard, const char16_t* text, int32_t length)
{
    ClipboardData* data = CreateClipboardText(text, length);
    if (!data)
        return false;
    ClipboardSetData(clipboard, data, true);
    data->Release();
    return true;
}
