// Fuzz target: the input method's records as the system hands them over (composition texts
// with attribute bytes and cursors, candidate lists with selections) and the order of its
// messages, reaching the UI's composition window and candidate list through the proxy, with a
// text control, a plain window or nothing focused. Each step: an operation byte, then its data.
#include "ui/windows/ime/IMEProxy.h"

#include "app/shell/window/ime/ImeCandidateList.h"
#include "app/shell/window/ime/ImeComposition.h"
#include "app/shell/window/ime/ImeMessage.h"
#include "app/shell/window/ime/InputMethod.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "text/engine/FontEngineHooks.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/textedit/WinTextEdit.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Drives the input method proxy through a message server, with the input choosing the order of
// focus, composition, candidate and update steps. One composition record and one candidate list
// live through the whole run, so a message can carry what an earlier step left in them, or an
// empty record when nothing filled it. The message server and window manager are locals installed
// for the run, and the former ones are put back at the end.
class cOpenState final : public InputMethod
{
public:
    bool IsOpen() override { return mOpen; }
    bool SetOpen(bool open) override
    {
        mOpen = open;
        return true;
    }
    void SetEnabled(bool) override {}
    bool mOpen = false;
};

// Reads past the end give 0, so a step cut short by the end of the input still runs to its end
// with zeros, and the main loop stops after it.
struct Reader
{
    const uint8_t* mpData;
    size_t mSize;
    size_t mAt = 0;
    bool More() const { return mAt < mSize; }
    uint8_t Byte() { return mAt < mSize ? mpData[mAt++] : 0; }
    char16_t Char() { return char16_t(Byte() | (Byte() << 8)); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zo::AxlWin;
    // Each step takes at least its operation byte, so this also bounds the run to 4096 steps.
    if (size > 4096)
        return 0;
    ZoText::SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    Zo::Messaging::MessageServer messages;
    messages.Init();
    // The former server is kept because this one is on the stack and its address must not stay
    // installed after the return.
    Zo::Messaging::MessageServer* beforeMessages = Zo::Messaging::SetMessageServer(&messages);
    WindowManager manager;
    WindowManager* beforeManager = SetWindowManager(&manager);
    manager.PostScreenSize(640, 480);
    manager.ProcessMessages();
    auto* main = NewAllocated<Window>("fuzz", nullptr);
    // This reference is the function's own, as for the two children, and keeps the pointers usable
    // until the releases at the end.
    main->AddRef();
    main->SetArea({0, 0, 640, 480});
    manager.SetMainWindow(main, false);
    auto* edit = NewAllocated<WinTextEdit>("fuzz", nullptr);
    edit->AddRef();
    // The control fills the bottom right corner of the 640 by 480 main window, so nothing fits
    // below it or to its right.
    edit->SetArea({500, 440, 640, 480});
    main->AddChild(edit);
    auto* plain = NewAllocated<Window>("fuzz", nullptr);
    plain->AddRef();
    plain->SetArea({10, 10, 60, 60});
    main->AddChild(plain);

    cOpenState server;
    auto* proxy = new OV::UI::IMEProxy;
    proxy->AddRef();
    proxy->Start(&server, &messages);

    ImeComposition composition;
    ImeCandidateList candidates;
    Reader in{data, size};
    while (in.More()) {
        const uint8_t op = in.Byte();
        // Operation 27 runs case 7; a remainder of 9 runs the default.
        switch (op % 10) {
        case 0: {
            IWindow* focus[] = {edit, plain, nullptr};
            manager.SetFocus(0, ToWindow(focus[in.Byte() % 3]));
            // The flag changes whichever window was just focused, so it can flip while the control
            // has no focus.
            edit->SetEditFlags(OV::UI::kTextOptionOwnComposition, (in.Byte() & 1) != 0);
            break;
        }
        case 1: {
            // The reply's address travels in the message as an integer; its value is not read back
            // here.
            int32_t reply = 1;
            ImeMessage start(kImeMsgCompositionStart, &composition, reinterpret_cast<uintptr_t>(&reply));
            messages.Send(kImeMsgCompositionStart, &start);
            break;
        }
        case 2: {
            const size_t length = in.Byte() % 24;
            composition.mText.clear();
            composition.mAttributes.clear();
            // Text and attributes grow together, so mLength holds for both arrays.
            for (size_t i = 0; i < length; ++i) {
                composition.mText.push_back(in.Char());
                composition.mAttributes.push_back(in.Byte());
            }
            // The signed byte gives -128 to 127 and is not clamped to the text: 0xFF becomes -1,
            // and 100 lies far past the longest text of 23 characters.
            composition.mCursor = int32_t(int8_t(in.Byte()));
            // Taken only after the loop, since push_back can move the storage. They hold until
            // this case runs again, as no other step changes the vectors.
            composition.mpText = composition.mText.empty() ? nullptr : composition.mText.data();
            composition.mpAttributes = composition.mAttributes.empty() ? nullptr : composition.mAttributes.data();
            composition.mLength = uint32_t(composition.mText.size());
            ImeMessage changed(kImeMsgCompositionChanged, &composition, 0);
            messages.Send(kImeMsgCompositionChanged, &changed);
            break;
        }
        case 3: {
            // Text and length stay as they were, so a text of 3 characters can get a cursor of 50.
            composition.mCursor = int32_t(int8_t(in.Byte()));
            ImeMessage moved(kImeMsgCursorMoved, &composition, 0);
            messages.Send(kImeMsgCursorMoved, &moved);
            break;
        }
        case 4: {
            WinMessage typed = MakeMessage(kMsgChar);
            typed.SetUInt(0, 0).SetUInt(1, in.Char());
            manager.PostInput(typed);
            // Handles the posted character before the result message is sent.
            manager.ProcessMessages();
            ImeMessage result(kImeMsgResult, &composition, 0);
            messages.Send(kImeMsgResult, &result);
            break;
        }
        case 5: {
            // Nothing ties this to an earlier start, so an end can come first or twice.
            ImeMessage end(kImeMsgCompositionEnd, &composition, 0);
            messages.Send(kImeMsgCompositionEnd, &end);
            break;
        }
        case 6: {
            // Opening carries no list, unlike the change and close messages.
            ImeMessage open(kImeMsgCandidateOpen, nullptr, 0);
            messages.Send(kImeMsgCandidateOpen, &open);
            break;
        }
        case 7: {
            const size_t count = in.Byte() % 40;
            candidates.mTexts.assign(count, std::u16string());
            for (std::u16string& text : candidates.mTexts) {
                const size_t length = in.Byte() % 8;
                for (size_t i = 0; i < length; ++i)
                    text.push_back(in.Char());
            }
            // A second pass, once every string is complete: adding characters could move a
            // string's buffer and leave an earlier pointer dangling.
            candidates.mPointers.clear();
            for (const std::u16string& text : candidates.mTexts)
                candidates.mPointers.push_back(text.c_str());
            candidates.mppTexts = candidates.mPointers.empty() ? nullptr : candidates.mPointers.data();
            candidates.mCount = uint32_t(count);
            // Steps of 7 up to 1785 against at most 39 candidates: with 10 of them, byte 1 selects
            // 7 and byte 2 gives 14, past the end.
            candidates.mSelection = uint32_t(in.Byte()) * 7u;
            const uint32_t id = (in.Byte() & 1) ? kImeMsgCandidateChanged : OV::UI::kMsgIMECandidateSelection;
            ImeMessage changed(id, &candidates, 0);
            messages.Send(id, &changed);
            break;
        }
        case 8: {
            ImeMessage close(kImeMsgCandidateClose, &candidates, 0);
            messages.Send(kImeMsgCandidateClose, &close);
            break;
        }
        default:
            // Zero to eight proxy updates run before a single frame of the manager.
            for (int i = in.Byte() % 9; i > 0; --i)
                proxy->Update();
            manager.Update();
            break;
        }
    }
    // The proxy was started with pointers to the local server and message server, so it is stopped
    // and released while both still exist.
    proxy->Stop();
    proxy->Release();
    edit->Release();
    plain->Release();
    manager.Shutdown();
    main->Release();
    SetWindowManager(beforeManager);
    Zo::Messaging::SetMessageServer(beforeMessages);
    return 0;
}
