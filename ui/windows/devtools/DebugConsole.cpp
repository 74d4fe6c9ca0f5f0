/*
 * Runs an in-game console: typed lines go to the cheat manager, and text posted to it appears in
 * an output pane. Initialize loads the layout, puts the pane in its area and binds one callback to
 * the windows involved, so their messages meet in HandleUIMessage, which chooses by control id and
 * message type. Post and Clear leave the pane alone and queue a message that comes back through
 * that handler. Shutdown unbinds the callbacks before the layout unloads, since the bindings keep
 * plain window pointers.
 */
#include "ui/windows/devtools/DebugConsole.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/console/CheatManager.h"
#include "ui/controls/console/ConsoleWindow.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/controls/textedit/WinTextEdit.h"
#include "ui/windows/core/CallbackWinProc.h"

#include "Core/AxlKernel/system/IClassFactory.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

bool OnConsoleMessage(IWindow* window, WinMessage& message, void* console)
{
    return static_cast<DebugConsole*>(console)->HandleUIMessage(window, message);
}

WinTextEdit* AsEdit(IWindow* window)
{
    return window ? static_cast<WinTextEdit*>(window->AsInterface(kIID_IWinTextEdit)) : nullptr;
}

// A show or hide asked from outside the UI (the console key), run in the window manager's
// queue: input posted before it (a click that moves the focus) is handled first, so the
// console's line keeps the focus it takes.
class cQueuedShow final : public Zo::tCounted<Zo::IClassObject, int32_t>
{
public:
    // The action is 1 to show, 0 to hide and -1 to toggle. The reference keeps the console alive
    // until the queued call is destroyed.
    cQueuedShow(DebugConsole* console, int32_t which, int32_t action) : mConsole(console), mWhich(which), mAction(action)
    {
        mConsole->AddRef();
    }
    void* AsInterface(uint32_t) override { return nullptr; }
    static void Run(Zo::IClassObject* object, WindowManager*)
    {
        auto* call = static_cast<cQueuedShow*>(object);
        // A toggle is decided when it runs, so two queued together show a hidden console and hide
        // it again. Passing false for queued makes the call act now instead of posting itself once
        // more.
        if (call->mAction < 0)
            call->mConsole->ToggleIf(call->mWhich, false);
        else
            call->mConsole->ShowIf(call->mAction != 0, call->mWhich, false);
    }

private:
    ~cQueuedShow() override { mConsole->Release(); }
    DebugConsole* mConsole;
    int32_t mWhich, mAction;
};

} // namespace

DebugConsole::DebugConsole()
{
    // Failure is tolerated: without the buffer mpHeap stays null, and Post and HandleUIMessage use
    // the global operator new and delete. The choice holds until destruction, so a text is freed
    // by the same means that allocated it.
    mpBuffer.reset(new (std::nothrow) unsigned char[kOutputBufferBytes]);
    if (mpBuffer)
        mpHeap = std::make_unique<Zo::FixedBufferHeap>(mpBuffer.get(), kOutputBufferBytes);
}

DebugConsole::~DebugConsole()
{
    UnbindAll();
    // The heap works inside mpBuffer, so it has to go before the buffer does.
    if (mpHeap)
        mpHeap->Reset();
    mpHeap.reset();
    mpBuffer.reset();
    if (mpArea)
        mpArea->Release();
    if (mpPane)
        mpPane->Release();
}

int32_t DebugConsole::Release()
{
    // The count starts at 0, so an owner must hold a reference before a show is queued. Otherwise
    // the AddRef and Release of cQueuedShow would bring the count back to 0 and delete the
    // console.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

IWindow* DebugConsole::GetFrame() const
{
    for (IWindow* window : mLayout.GetWindows())
        if (window && window->GetControlID() == kFrame)
            return window;
    return nullptr;
}

IWindow* DebugConsole::GetInput() const
{
    IWindow* frame = GetFrame();
    return frame ? frame->FindChildByControlID(kInput, true) : nullptr;
}

void DebugConsole::Bind(IWindow* window)
{
    if (!window)
        return;
    auto* procedure = NewAllocated<cCallbackWinProc>("OV_UI/DebugConsole", GetAllocator(), &OnConsoleMessage,
                                                     kEventMask, kPriority, this);
    if (!procedure)
        return;
    // This reference belongs to mBindings, so the pointer is still valid when UnbindAll hands it
    // to RemoveWinProc.
    procedure->AddRef();
    window->AddWinProc(procedure);
    mBindings.emplace_back(window, procedure);
}

void DebugConsole::UnbindAll()
{
    for (auto& [window, procedure] : mBindings) {
        window->RemoveWinProc(procedure);
        procedure->Release();
    }
    mBindings.clear();
}

bool DebugConsole::Initialize()
{
    // A second call finds mpPane set and leaves at once. A layout that fails to load also reports
    // success and leaves mpPane null, which the output methods test for.
    if (mpPane || !mLayout.LoadByName(u"DebugConsole", 0x40464100, true, kLayerTooltips))
        return true;
    IWindow* frame = GetFrame();
    mpArea = frame ? frame->FindChildByControlID(kArea, true) : nullptr;
    if (!mpArea)
        return true;
    mpArea->AddRef();
    Bind(mpArea);
    mpPane = NewAllocated<ConsoleWindow>("OV_UI/DebugConsole", GetAllocator(), true);
    if (!mpPane)
        return true;
    mpPane->AddRef();
    mpArea->AddChild(mpPane);
    const WinRect& area = mpArea->GetRealArea();
    mpPane->SetArea({0, 0, area.Width(), area.Height()});
    Bind(mpPane);
    // The pane's first scrollbar child gets kPaneBar as its id so that HandleUIMessage can tell it
    // apart: a click on it moves the focus to the input line but is not forwarded to the pane.
    for (auto it = mpPane->ChildrenBegin(); it != mpPane->ChildrenEnd(); ++it)
        if ((*it)->AsInterface(kIID_IWinScrollbar)) {
            (*it)->SetControlID(kPaneBar);
            Bind(*it);
            break;
        }
    LayOutForScreen();
    Bind(frame);
    Bind(GetInput());
    MakeOpaque();
    return true;
}

WinRect DebugConsole::ScreenArea()
{
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    Window* main = manager ? manager->GetMainWindow() : nullptr;
    return main ? main->GetRealArea() : WinRect{};
}

// The children's areas are recorded once, before the first stretch, and later calls start from
// that record. Stretching the current areas instead would pile up scale and rounding with every
// call.
void DebugConsole::LayOutForScreen()
{
    IWindow* frame = GetFrame();
    if (!frame)
        return;
    // The layout is drawn for an 800 x 600 screen, where the frame's own area puts it along
    // the bottom. On any other screen it goes along the bottom of that one, as wide as the
    // screen, its children stretched across it from their areas in the layout: at 638 x 458 the
    // layout's area would leave the input line and the newest lines of the pane below the screen.
    if (mLayoutAreas.empty())
        for (auto it = frame->ChildrenBegin(); it != frame->ChildrenEnd(); ++it)
            if (IWindow* child = *it)
                mLayoutAreas.emplace_back(child, child->GetArea());
    const WinRect screen = ScreenArea();
    const float width = screen.Width(), height = screen.Height();
    if (width <= 0.0f || height <= 0.0f) {
        frame->SetArea({0, 400, kLayoutWidth, 600});
        return;
    }
    // At 638 x 458 the frame covers 258 to 458 and stretch is 0.7975, so a child from 10 to 790
    // spans 8 to 630. Tops and bottoms stay, because the frame is 200 high on any screen; on a
    // screen lower than that its top is 0.
    const float top = std::max(0.0f, height - kFrameHeight);
    const float stretch = width / kLayoutWidth;
    frame->SetArea({0.0f, top, width, top + kFrameHeight});
    for (const auto& [child, a] : mLayoutAreas)
        child->SetArea({std::round(a.mLeft * stretch), a.mTop, std::round(a.mRight * stretch), a.mBottom});
    if (mpPane && mpArea) {
        const WinRect& area = mpArea->GetRealArea();
        mpPane->SetArea({0, 0, area.Width(), area.Height()});
    }
}

void DebugConsole::MakeOpaque()
{
    // An opacity of 1 means there is nothing to do. Otherwise the fill keeps its colour and gets
    // full alpha: 0x80102030 becomes 0xFF102030. kFrontWindow is raised after the frame and so
    // ends above it where they share a parent. mpArea must be set, which Initialize has checked.
    if (GetConsoleOpacity() == 1.0f)
        return;
    mpArea->SetFillColor(0xFF000000u | (mpArea->GetFillColor() & 0x00FFFFFFu));
    mpArea->Invalidate();
    if (WindowManager* manager = Zo::AxlWin::GetWindowManager())
        if (Window* main = manager->GetMainWindow())
            for (uint32_t id : {kFrame, kFrontWindow})
                if (IWindow* found = main->FindChildByControlID(id, true); found && found->GetParent())
                    found->GetParent()->BringToFront(found);
    SetConsoleOpacity(1.0f);
}

void DebugConsole::SetTextStoreSize(uint32_t bytes)
{
    if (!mpPane)
        return;
    mpPane->ClearLines();
    mpPane->SetBufferSize(bytes);
}

bool DebugConsole::IsShown() const
{
    IWindow* frame = GetFrame();
    return frame && (frame->GetFlags() & kWinVisible);
}

void DebugConsole::Show(bool visible)
{
    IWindow* frame = GetFrame();
    if (!frame)
        return;
    IWindow* input = GetInput();
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    // Asked before the frame hides: hiding moves the focus out of it.
    const bool inputFocused = input && manager && manager->GetFocus(0) == ToWindow(input);
    // Fitted again on every show, so a screen size that changed while the console was hidden is
    // taken up.
    if (visible)
        LayOutForScreen();
    frame->SetFlags(kWinVisible, visible);
    if (!input || !manager)
        return;
    if (visible) {
        manager->SetFocus(0, ToWindow(input));
    } else if (inputFocused) {
        // The keys go back to the top modal window or, with none open, to the main window,
        // whose key handler hands them on to the application modes.
        Window* modal = manager->GetModalWindow();
        manager->SetFocus(0, modal ? modal : manager->GetMainWindow());
    }
}

void DebugConsole::ShowIf(bool visible, int32_t which, bool queued)
{
    if (which != 1)
        return;
    WindowManager* manager = queued ? Zo::AxlWin::GetWindowManager() : nullptr;
    if (!manager)
        Show(visible);
    else
        manager->PostCallback(&cQueuedShow::Run, new cQueuedShow(this, which, visible ? 1 : 0));
}

void DebugConsole::ToggleIf(int32_t which, bool queued)
{
    if (which != 1)
        return;
    WindowManager* manager = queued ? Zo::AxlWin::GetWindowManager() : nullptr;
    if (!manager)
        Show(!IsShown());
    else
        manager->PostCallback(&cQueuedShow::Run, new cQueuedShow(this, which, -1));
}

void DebugConsole::Post(const char* text, const char* channel)
{
    WindowManager* manager = mpPane ? Zo::AxlWin::GetWindowManager() : nullptr;
    if (!manager || !text || !channel)
        return;
    // One block holds both strings, text first: "> help" and "Info" take 7 + 5 = 12 bytes, and the
    // 7 sent as value 1 tells the handler where the channel starts. Once posted, the block belongs
    // to the message and HandleUIMessage frees it. A failed allocation drops the line.
    const size_t length = std::strlen(text);
    const size_t channelLength = std::strlen(channel);
    const size_t bytes = length + channelLength + 2;
    char* buffer = static_cast<char*>(mpHeap ? mpHeap->Allocate(bytes, 4) : ::operator new(bytes, std::nothrow));
    if (!buffer)
        return;
    std::memcpy(buffer, text, length + 1);
    std::memcpy(buffer + length + 1, channel, channelLength + 1);
    WinMessage message = MakeMessage(kMsgOutput, mpPane);
    message.SetUInt(0, kOutputText8).SetUInt(1, uint32_t(length + 1)).SetPointer(2, buffer);
    manager->PostMessage(message);
}

void DebugConsole::Clear()
{
    WindowManager* manager = mpPane ? Zo::AxlWin::GetWindowManager() : nullptr;
    if (!manager)
        return;
    // Queued like the output, so text posted before the clear is removed and text posted after it
    // stays.
    WinMessage message = MakeMessage(kMsgOutput, mpPane);
    message.SetUInt(0, kOutputClear);
    manager->PostMessage(message);
}

void DebugConsole::SetInputText(const std::u16string& text)
{
    if (WinTextEdit* edit = AsEdit(GetInput()))
        edit->SetText(text, false);
}

bool DebugConsole::HandleInputKey(IWindow* input, uint32_t key, uint32_t modifiers)
{
    WinTextEdit* edit = AsEdit(input);
    const std::u16string line(edit->GetText());
    // The keys are Windows virtual key codes: 13 is Enter, 38 Up, 40 Down and 27 Escape.
    switch (key) {
    case 13: {
        if (modifiers != 0)
            return true;
        const std::string text = ConvertToString8FromString16(line);
        if (text.empty()) {
            Show(false);
        } else {
            // Echoed before the command runs, so the line stands above the output it causes.
            Post(("> " + text).c_str(), "Info");
            AppLog("console: %s", text.c_str());
            if (CheatManager* cheats = GetCheatManager())
                cheats->ExecuteLine(text.c_str());
            mHistory.push_back(line);
            mHistoryIndex = uint32_t(mHistory.size() - 1);
        }
        edit->SetText(u"", false);
        return true;
    }
    // After the lines a, b and c the index is 2. Up on an empty line shows c without moving the
    // index, further presses show b and a, and at index 0 the text stays. Down walks the other way
    // and stops at c.
    case 38:
        if (mHistory.empty())
            return false;
        if (line.empty()) {
            SetInputText(mHistory[mHistoryIndex]);
        } else if (mHistoryIndex > 0) {
            --mHistoryIndex;
            SetInputText(mHistory[mHistoryIndex]);
        }
        return true;
    case 40:
        if (mHistory.empty() || mHistoryIndex >= mHistory.size())
            return false;
        if (line.empty()) {
            SetInputText(mHistory[mHistoryIndex]);
        } else if (mHistoryIndex + 1 < mHistory.size()) {
            ++mHistoryIndex;
            SetInputText(mHistory[mHistoryIndex]);
        }
        return true;
    // Escape returns false even after hiding the console, so the key is still passed on.
    case 27:
        if (modifiers == 0)
            Show(false);
        return false;
    default:
        return false;
    }
}

bool DebugConsole::HandleUIMessage(IWindow* window, WinMessage& message)
{
    if (!window)
        return false;
    const uint32_t id = window->GetControlID();
    if (id == kInput && message.mType == kMsgKeyDown && AsEdit(window))
        return HandleInputKey(window, message.GetUInt(1), message.GetUInt(2));
    const bool paneSide = id == kStrip || id == kArea || id == kPaneBar;
    if (!paneSide) {
        if (message.mType == kMsgOutput) {
            char* buffer = message.Get<char>(2);
            const uint32_t kind = message.GetUInt(0);
            if (mpPane && buffer && (kind == kOutputText8 || kind == kOutputText16)) {
                const char* channel = buffer + message.GetUInt(1);
                if (kind == kOutputText8)
                    mpPane->AddLineUtf8(buffer, channel);
                else
                    mpPane->AddLine(reinterpret_cast<const char16_t*>(buffer), channel);
            } else if (mpPane && kind == kOutputClear) {
                mpPane->ClearLines();
            }
            // Freed even when the pane is gone or the kind is unknown, because nothing else
            // releases the block.
            if (buffer) {
                if (mpHeap)
                    mpHeap->Free(buffer);
                else
                    ::operator delete(buffer);
            }
            return true;
        }
        if (message.mType == 0x287259F6)
            Show(false);
        return false;
    }
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    switch (message.mType) {
    case kMsgMouseDown:
    case kMsgMouseUp:
    case kMsgMouseMove:
        if (id != kPaneBar && mpPane && manager) {
            // The point goes from this window's space to the screen's and then to the pane's, so
            // the pane sees the mouse at its true place. Only the copy is changed; the original
            // message carries on unaltered.
            WinMessage copy = message;
            float root[2] = {};
            window->LocalToScreen(copy.GetFloat(0), copy.GetFloat(1), root);
            float local[2] = {};
            mpPane->ScreenToLocal(root[0], root[1], local);
            copy.SetFloat(0, local[0]).SetFloat(1, local[1]);
            copy.mpTarget = mpPane;
            manager->SendMessage(copy, false);
        }
        // Done after the pane has handled its copy, so the input line ends up with the focus
        // whatever the pane did with the click.
        if (message.mType == kMsgMouseDown && manager)
            if (IWindow* input = GetInput())
                manager->SetFocus(0, ToWindow(input));
        return false;
    case kMsgMouseWheel:
        if (mpPane && manager) {
            WinMessage copy = message;
            copy.mpTarget = mpPane;
            manager->PostMessage(copy);
        }
        return false;
    case kMsgComputeArea:
        if (id == kArea && mpPane) {
            const WinRect& area = mpArea->GetRealArea();
            mpPane->SetArea({0, 0, area.Width(), area.Height()});
        }
        return false;
    default:
        return false;
    }
}

bool DebugConsole::Shutdown()
{
    if (mpPane) {
        UnbindAll();
        // These are plain pointers to the layout's windows and must not outlive them. Once
        // emptied, the list is recorded afresh after the next Initialize.
        mLayoutAreas.clear();
        mLayout.Unload(true);
        mpPane->Release();
        mpPane = nullptr;
        if (mpArea) {
            mpArea->Release();
            mpArea = nullptr;
        }
    }
    return true;
}

} // namespace OV::UI
