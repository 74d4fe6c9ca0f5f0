// Fuzz target: a multi-line text edit with a maximum length and a validation handler that
// refuses some texts, driven by key, character, mouse, wheel and clipboard messages decoded
// from the input (clipboard texts may hold lone surrogates). After every message the caret
// and the anchor lie in the text, and a Backspace never leaves more lone surrogates than
// there were. The whole input is also given to a console as one UTF-8 line.
#include "Core/AxlKernel/system/Clipboard.h"
#include "app/shell/window/clipboard/ClipboardOperations.h"
#include "text/layout/StyleManager.h"
#include "text/fonts/FontServer.h"
#include "ui/controls/console/ConsoleWindow.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/TextTestFonts.h"
#include "ui/controls/framework/testing/WindowFakes.h"
#include "ui/controls/textedit/WinTextEdit.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace Zo::AxlWin;

namespace {

constexpr uint32_t kStyleId = 0x5EED00F0u;

// Built once and kept for the whole process, so every input shares its manager, root window and
// styles; whatever an input attaches to root has to be taken off again before it returns. The
// members are initialised in the order declared, so fonts, manager and root all exist when the
// constructor body links them.
struct Environment
{
    Environment()
    {
        manager.SetTextLayout(&fonts.mTypesetter);
        manager.PostScreenSize(400.0f, 200.0f);
        manager.ProcessMessages();
        root->AddRef();
        manager.SetMainWindow(root, false);
        ZoText::GetStyleManager(true)->AddStyle(kStyleId, fonts.mStyle);
        ZoText::GetStyleManager(true)->AddStyle(kConsoleStyleId, fonts.mStyle);
    }
    Zo::AxlWin::Testing::cTextTestFonts fonts;
    WindowManager manager;
    Window* root = Window::Create(nullptr);
};

// Counts surrogate units without a partner. A high unit followed by a low one is skipped as a
// pair, so D800 DC00 DC00 gives 1, and D800 D800 DC00 also gives 1 because the second unit is
// looked at afresh.
size_t LoneSurrogates(std::u16string_view t)
{
    size_t lone = 0;
    for (size_t i = 0; i < t.size(); ++i)
    {
        const bool high = t[i] >= 0xD800 && t[i] <= 0xDBFF, low = t[i] >= 0xDC00 && t[i] <= 0xDFFF;
        if (high && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF)
            ++i;
        else if (high || low)
            ++lone;
    }
    return lone;
}

const uint32_t kKeys[] = {0x08, 0x0D, 0x1B, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E,
                          'A', 'C', 'V', 'X', 'Y', 'Z', 0x20, 0xBA};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    static Environment* env = new Environment();
    auto* edit = NewAllocated<WinTextEdit>("fuzz/WinTextEdit", nullptr);
    edit->AddRef();
    edit->SetTextStyleID(kStyleId);
    edit->SetArea({0, 0, 120, 60});
    edit->SetLineMode(2);
    edit->SetEditFlags(kEditReturnBreaks | kEditInsertToggles, true);
    // A paste below can carry up to 63 units, so it can exceed this limit in one message.
    edit->SetMaximumLength(48);
    env->root->AddChild(edit);
    edit->SetScrollbarMode(1, 1);
    env->manager.SetFocus(0, edit);
    Testing::cRecordingWinProc refuse{5, kMaskCustom};
    // Vetoes any text containing '#' by clearing mAllow in the validation record the message
    // points to, so edits get refused part way through a sequence.
    refuse.mOnMessage = [](WinMessage& m) {
        if (m.mType == kMsgEditValidate)
        {
            auto* v = m.Get<EditValidation>(3);
            v->mAllow = std::u16string_view(v->mpText, v->mLength).find(u'#') == std::u16string_view::npos;
        }
        return false;
    };
    edit->AddWinProc(&refuse);

    size_t i = 0;
    // Yields 0 once the input is used up, so an operation cut short still decodes; each round
    // takes at least its op byte, so the loop ends.
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    while (i < size)
    {
        const uint8_t op = next();
        WinMessage m = MakeMessage(kMsgKeyDown, edit);
        bool backspace = false;
        switch (op % 8)
        {
        case 0:
        {
            const uint8_t k = next();
            m.SetUInt(1, kKeys[k % (sizeof kKeys / sizeof kKeys[0])]).SetUInt(2, next() & 7);
            backspace = m.GetUInt(1) == 0x08;
            break;
        }
        case 1:
            m.mType = kMsgChar;
            m.SetUInt(1, uint32_t(next()) | uint32_t(next()) << 8);
            break;
        case 2:
        case 3:
        case 4:
            m.mType = op % 8 == 2 ? kMsgMouseDown : op % 8 == 3 ? kMsgMouseMove : kMsgMouseUp;
            // Coordinates run from -20 to 235 while the edit is 120 by 60, so the pointer also
            // lands outside it on every side.
            m.SetFloat(0, float(next()) - 20.0f).SetFloat(1, float(next()) - 20.0f);
            m.SetUInt(2, op % 8 == 4 ? 0u : 0x8u | (next() & 1)).SetInt(3, kMouseButtonPrimary);
            break;
        case 5:
            m.mType = kMsgMouseWheel;
            m.SetInt(3, int32_t(int8_t(next())) * 30);
            break;
        case 6:
        {
            // The clipboard is filled first, then m, still a key-down message, becomes 'V' with
            // modifier bits 0x2 to paste it.
            const uint8_t n = next() % 64;
            std::u16string text;
            for (uint8_t k = 0; k < n && i < size; ++k)
                text += char16_t(uint32_t(next()) | uint32_t(next()) << 8);
            ClipboardSetText(GetClipboard(), text.data(), int32_t(text.size()));
            m.SetUInt(1, 'V').SetUInt(2, 0x2);
            break;
        }
        default:
            env->manager.ProcessMessages();
            // Goes straight to the next operation: m is not delivered and the checks below are
            // skipped.
            continue;
        }
        // Both the count and the selection are taken before delivery, since the message may change
        // them.
        const size_t loneBefore = LoneSurrogates(edit->GetText());
        uint32_t s = 0, e = 0;
        const bool selected = edit->GetSelection(s, e);
        edit->DeliverMessage(m);
        const uint32_t length = edit->GetLength();
        // A caret equal to the length is valid: it stands after the last unit.
        if (edit->GetCaret() > length || edit->GetAnchor() > length)
            std::abort();
        // Only a Backspace without a selection is held to this, because removing a selected range
        // that cuts through a pair can leave half of it behind.
        if (backspace && !selected && LoneSurrogates(edit->GetText()) > loneBefore)
            std::abort();
    }
    env->manager.ProcessMessages();
    // The handler is a local object, so it must be off the edit before this function returns.
    edit->RemoveWinProc(&refuse);
    env->root->DestroyChild(edit);
    edit->Release();
    // The clipboard outlives this call; clearing it keeps one input's text from being pasted by
    // the next.
    GetClipboard().RemoveData(Clipboard::kRemoveAll);

    auto* console = NewAllocated<ConsoleWindow>("fuzz/ConsoleWindow", nullptr, false);
    console->AddRef();
    console->SetArea({0, 0, 100, 50});
    env->root->AddChild(console);
    console->SetBufferSize(512);
    console->AddLineUtf8(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    // Half the bytes may end inside a UTF-8 sequence, which tries a truncated character.
    console->AddLineUtf8(std::string_view(reinterpret_cast<const char*>(data), size / 2), nullptr);
    // Two calls may add at most two lines, even when the bytes contain line breaks.
    if (console->GetLineCount() > 2)
        std::abort();
    env->root->DestroyChild(console);
    console->Release();
    return 0;
}
