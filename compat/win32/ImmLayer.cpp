/*
 * Keeps a fake input method in memory: the Win32Layer setters script what a window's context
 * holds, and the Imm* calls give it out or record what the program asked for. Everything sits in
 * one shared state, whose lock the entry points take before touching it. Calls that work on a
 * context's contents go through Find, which turns the handle back into its window and yields null
 * when the window is gone or has no context. Records are made on first use and stay until
 * ResetImm.
 */
#include "compat/win32/LayerLog.h"
#include "compat/win32/Win32Layer.h"
#include "compat/win32/imm.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

struct InputContext
{
    bool open = false;
    std::u16string composition;
    std::vector<uint8_t> attributes;
    int32_t cursor = 0;
    std::u16string result;
    std::map<DWORD, Win32Layer::ImeCandidates> candidates;
    std::u16string setString;
};

struct ImmState
{
    std::recursive_mutex lock;
    std::map<HWND, InputContext> contexts;
    // Holds the exceptions only: a window in neither this set nor the map still has a context.
    // Adding a window here leaves its record in the map, so the old contents are back once it is
    // taken out again.
    std::set<HWND> withoutContext;
    std::vector<Win32Layer::ImeNotification> notifications;
    // One count over all windows: up with each context handed out, down with each release of a
    // non-null handle.
    int32_t held = 0;
    // Good for one failure: whichever ImmSetCompositionStringW call fails next clears it, even one
    // refused for its handle or its index.
    bool failSetString = false;
};

ImmState& Imm()
{
    static ImmState state;
    return state;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// A context handle is its window's handle with the low bit set.
HIMC ContextOf(HWND window)
{
    // Relies on window handles being even: window 0x1000 gives context 0x1001. Find refuses a
    // value without the bit, so a bare window handle does not pass for a context.
    return reinterpret_cast<HIMC>(reinterpret_cast<uintptr_t>(window) | 1u);
}

// The pointer leads into the shared map, so use it only while holding the lock. Adding records for
// other windows does not move it, as std::map keeps its nodes in place.
InputContext* Find(HIMC context)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(context);
    if (!(value & 1u))
        return nullptr;
    HWND window = reinterpret_cast<HWND>(value & ~uintptr_t(1));
    if (!IsWindow(window) || Imm().withoutContext.count(window))
        return nullptr;
    return &Imm().contexts[window];
}

// Sizes are in bytes, with no terminator counted or written. For two characters (4 bytes), a
// buffer size of 0 returns 4 and copies nothing, 3 returns -1, and 8 copies 4 bytes and returns 4.
LONG CopyOut(const void* data, size_t bytes, void* buffer, DWORD bufferBytes)
{
    if (bufferBytes == 0)
        return LONG(bytes);
    if (!buffer || bufferBytes < bytes)
        return -1;
    std::memcpy(buffer, data, bytes);
    return LONG(bytes);
}

// Lays the list out as one block: the fixed fields, the offset table, then each text with its
// terminator. Offsets count bytes from the start of the block. With the texts "ab" and "c" and a
// table that ends at byte H, they are H and H + 6, and the block is H + 10 bytes long.
std::vector<uint8_t> BuildCandidateList(const Win32Layer::ImeCandidates& candidates)
{
    const DWORD count = DWORD(candidates.texts.size());
    const size_t header = offsetof(CANDIDATELIST, dwOffset) + sizeof(DWORD) * (count ? count : 1);
    std::vector<uint8_t> bytes(header);
    std::vector<DWORD> offsets(count);
    bool code = candidates.style == IME_CAND_CODE && count == 1;
    for (DWORD i = 0; i < count; ++i) {
        if (code) {
            // A lone candidate in the code style has its character in the offset slot and adds no
            // text: "A" is stored as 0x41.
            offsets[i] = candidates.texts[i].empty() ? 0 : candidates.texts[i][0];
            continue;
        }
        offsets[i] = DWORD(bytes.size());
        const std::u16string& text = candidates.texts[i];
        size_t at = bytes.size();
        bytes.resize(at + (text.size() + 1) * sizeof(char16_t), 0);
        std::memcpy(bytes.data() + at, text.data(), text.size() * sizeof(char16_t));
    }
    // Filled in last, because the total size is known only after the texts, and growing the vector
    // may have moved its bytes. The copy stops short of dwOffset, which the table fills.
    CANDIDATELIST head{};
    head.dwSize = DWORD(bytes.size());
    head.dwStyle = candidates.style;
    head.dwCount = count;
    head.dwSelection = candidates.selection;
    head.dwPageSize = count;
    std::memcpy(bytes.data(), &head, offsetof(CANDIDATELIST, dwOffset));
    if (count)
        std::memcpy(bytes.data() + offsetof(CANDIDATELIST, dwOffset), offsets.data(), sizeof(DWORD) * count);
    return bytes;
}

} // namespace

HIMC ImmGetContext(HWND window)
{
    Guard guard(Imm().lock);
    if (!IsWindow(window) || Imm().withoutContext.count(window))
        return nullptr;
    ++Imm().held;
    return ContextOf(window);
}

BOOL ImmReleaseContext(HWND, HIMC context)
{
    Guard guard(Imm().lock);
    if (!context)
        return 0;
    --Imm().held;
    return 1;
}

BOOL ImmGetOpenStatus(HIMC context)
{
    Guard guard(Imm().lock);
    InputContext* found = Find(context);
    return found && found->open;
}

BOOL ImmSetOpenStatus(HIMC context, BOOL open)
{
    Guard guard(Imm().lock);
    InputContext* found = Find(context);
    if (!found)
        return 0;
    // Logged only for a context that was found; SetImeOpen changes the same flag without an entry.
    Win32Layer::Internal::Log(open ? "ImmSetOpenStatus(1)" : "ImmSetOpenStatus(0)");
    found->open = open != 0;
    return 1;
}

BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value)
{
    Guard guard(Imm().lock);
    if (!Find(context))
        return 0;
    Imm().notifications.push_back(Win32Layer::ImeNotification{action, index, value});
    return 1;
}

BOOL ImmSetCompositionStringW(HIMC context, DWORD index, const void* composition, DWORD compositionBytes,
                              const void*, DWORD)
{
    Guard guard(Imm().lock);
    InputContext* found = Find(context);
    if (!found || index != SCS_SETSTR || Imm().failSetString) {
        Imm().failSetString = false;
        return 0;
    }
    // Whole characters only: 5 bytes make two. A null composition with a size gives that many zero
    // characters.
    std::u16string text(compositionBytes / sizeof(char16_t), u'\0');
    if (composition && !text.empty())
        std::memcpy(text.data(), composition, text.size() * sizeof(char16_t));
    found->setString = text;
    return 1;
}

LONG ImmGetCompositionStringW(HIMC context, DWORD index, void* buffer, DWORD bufferBytes)
{
    Guard guard(Imm().lock);
    InputContext* found = Find(context);
    if (!found)
        return -1;
    // The index is matched whole, so two GCS_* flags joined in one call end in the default and
    // return -1. The cursor is the return value itself, and the buffer is left alone.
    switch (index) {
    case GCS_COMPSTR:
        return CopyOut(found->composition.data(), found->composition.size() * sizeof(char16_t), buffer, bufferBytes);
    case GCS_RESULTSTR:
        return CopyOut(found->result.data(), found->result.size() * sizeof(char16_t), buffer, bufferBytes);
    case GCS_COMPATTR:
        return CopyOut(found->attributes.data(), found->attributes.size(), buffer, bufferBytes);
    case GCS_CURSORPOS:
        return found->cursor;
    default:
        return -1;
    }
}

DWORD ImmGetCandidateListW(HIMC context, DWORD index, CANDIDATELIST* list, DWORD bufferBytes)
{
    Guard guard(Imm().lock);
    InputContext* found = Find(context);
    if (!found)
        return 0;
    auto candidates = found->candidates.find(index);
    if (candidates == found->candidates.end())
        return 0;
    std::vector<uint8_t> bytes = BuildCandidateList(candidates->second);
    if (bufferBytes == 0)
        return DWORD(bytes.size());
    // A buffer that is too small returns 0, the same as a missing list, where CopyOut would return
    // -1.
    if (!list || bufferBytes < bytes.size())
        return 0;
    std::memcpy(list, bytes.data(), bytes.size());
    return DWORD(bytes.size());
}

namespace Win32Layer {

namespace Internal {

// Handles given out earlier keep working while their window exists: they are computed from the
// window, so Find just makes a fresh record for them.
void ResetImm()
{
    Guard guard(Imm().lock);
    Imm().contexts.clear();
    Imm().withoutContext.clear();
    Imm().notifications.clear();
    Imm().held = 0;
    Imm().failSetString = false;
}

} // namespace Internal

void SetImeContextAvailable(HWND window, bool available)
{
    Guard guard(Imm().lock);
    if (available)
        Imm().withoutContext.erase(window);
    else
        Imm().withoutContext.insert(window);
}

void SetImeComposition(HWND window, const std::u16string& text, const std::vector<uint8_t>& attributes, int32_t cursor)
{
    Guard guard(Imm().lock);
    // These three are replaced together; the result text, the candidates and the open flag stay as
    // they were.
    InputContext& context = Imm().contexts[window];
    context.composition = text;
    context.attributes = attributes;
    context.cursor = cursor;
}

void SetImeResult(HWND window, const std::u16string& text)
{
    Guard guard(Imm().lock);
    Imm().contexts[window].result = text;
}

void SetImeCandidates(HWND window, DWORD index, const ImeCandidates& candidates)
{
    Guard guard(Imm().lock);
    Imm().contexts[window].candidates[index] = candidates;
}

bool GetImeOpen(HWND window)
{
    Guard guard(Imm().lock);
    // No IsWindow check here, unlike in Find: asking about an unknown window adds an empty record
    // and answers false.
    return Imm().contexts[window].open;
}

void SetImeOpen(HWND window, bool open)
{
    Guard guard(Imm().lock);
    Imm().contexts[window].open = open;
}

std::u16string GetImeSetString(HWND window)
{
    Guard guard(Imm().lock);
    return Imm().contexts[window].setString;
}

void FailNextImeSetString()
{
    Guard guard(Imm().lock);
    Imm().failSetString = true;
}

std::vector<ImeNotification> ImeNotifications()
{
    Guard guard(Imm().lock);
    // A copy, and the list is not emptied, so a later call returns the same entries again with the
    // newer ones after them.
    return Imm().notifications;
}

int32_t ImeContextsHeld()
{
    Guard guard(Imm().lock);
    return Imm().held;
}

} // namespace Win32Layer
