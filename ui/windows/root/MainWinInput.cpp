// MainWin's input and messages: the main window's raw input into framework messages, the
// program-wide messages the root answers, and the input that reaches the root (no window took
// it) handed on to the application modes.

#include "ui/windows/root/MainWin.h"

#include "ui/windows/layouts/UILayout.h"

#include "ui/windows/IUIDevTools.h"
#include "ui/windows/widgets/ModalWindows.h"

#include "app/kernel/AppLog.h"
#include "ui/windows/root/TextInputFilter.h"
#include "ui/windows/root/WindowKeys.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IMainWindow.h"
#include "app/kernel/NamedMessages.h"
#include "app/script/modes/AppModeManager.h"
#include "app/shell/window/CanvasMessage.h"
#include "compat/win32/windows.h"
#include "sharing/IMovieManager.h"
#include "ui/windows/IUILayouts.h"
#include "ui/controls/framework/WindowManager.h"

#include "Core/AxlKernel/input/InputSystem.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace Zo::AxlWin;

// Of the messages in this group, HandleMessage reads a CanvasMessage payload only for kMsgRawInput
// and kMsgRectChanged; it acts on the others by their id alone.
constexpr uint32_t kMsgRawInput = 0x1EE1001;
constexpr uint32_t kMsgMouseLeft = 0x1EE1002;
constexpr uint32_t kMsgRectChanged = 0x1EE1003;
constexpr uint32_t kMsgDisplayChanged = 0x1EE100D;
constexpr uint32_t kMsgAppActivated = 0x1EE1006;
constexpr uint32_t kMsgAppDeactivated = 0x1EE1007;
constexpr uint32_t kMsgFrameActivated = 0x1EE1010;
constexpr uint32_t kMsgFrameDeactivated = 0x1EE1011;

// The device event under which the root takes the input devices' events.
constexpr uint32_t kInputDeviceEventRaw = 7;

constexpr uint32_t kKeyHome = 0x24;
constexpr uint32_t kKeyC = 67;
constexpr uint32_t kKeyV = 0x56;
constexpr uint32_t kKeyF1 = 112;
// Shift and Ctrl have the same bit values in raw and framework form, so ConvertModifiers copies
// them as they are and only folds Alt.
constexpr uint32_t kModShift = 1;
constexpr uint32_t kModCtrl = 2;
constexpr uint32_t kModAlt = 4;

// Raw modifiers: Shift and Ctrl kept, Alt for any of the raw bits 4, 8 and 0x10.
uint32_t ConvertModifiers(uint32_t raw)
{
    // Raw 0x12 gives 2 for Ctrl plus 4, because bit 0x10 counts as Alt, so 6. Raw bits above 0x10
    // are dropped.
    return (raw & (kModShift | kModCtrl)) | ((raw & 0x1C) ? kModAlt : 0u);
}

// The capture byte of a button code; -1 for codes without one.
int32_t CaptureIndex(uint32_t button)
{
    // The result indexes mButtonCaptured, so 1002 gives 2 while 1005 gives -1. Callers must test
    // the sign before they index.
    return button >= 1000 && button <= 1004 ? int32_t(button - 1000) : -1;
}

// An unsigned number: decimal, hexadecimal with "0x", octal with a leading 0; false when the
// text is not all number.
bool ParseControlId(const std::string& text, uint32_t& out)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an error left from an
    // earlier call would make a good number fail.
    errno = 0;
    const unsigned long long value = std::strtoull(begin, &end, 0);
    // "0x10" gives 16 and "010" gives 8; "12a" fails because parsing stops at the 'a'. The minus
    // sign needs its own test, as strtoull accepts it and wraps the value. The range test refuses
    // 0x100000000, which the cast below would turn into 0.
    if (errno != 0 || end == begin || *end != 0 || text[0] == '-' || value > 0xFFFFFFFFull)
        return false;
    out = uint32_t(value);
    return true;
}

// The first window under the window (depth first, in child order) with the control id that
// answers the control view.
Window* FindControl(Window& window, uint32_t id)
{
    // The window passed in is not tested itself, only what lies under it. The pointer returned
    // carries no added reference.
    for (Window* child : window.GetChildren()) {
        // A child with the right id but without the control view is passed over, yet its own
        // children are still searched.
        if (child->GetControlID() == id && child->AsInterface(kWindowControlInterface))
            return child;
        if (Window* found = FindControl(*child, id))
            return found;
    }
    return nullptr;
}

// The main window's raw event of an input-device event: the same record, read field by field.
CanvasInputEvent CanvasEventOf(const Zo::Input::InputEvent& event)
{
    CanvasInputEvent out;
    out.device = event.mDeviceKind;
    out.index = event.mDeviceIndex;
    // The kind is copied without conversion, and Translate later switches on it, so both event
    // types must number their kinds alike.
    out.kind = event.mInputType;
    if (event.mInputType == Zo::Input::kInputTypeKey) {
        out.key.virtualKey = event.mInputId;
        out.key.modifiers = event.mKey.mModifiers;
        out.key.pressed = event.mKey.mPressed;
        out.key.repeat = event.mKey.mRepeatCount;
    } else {
        // Whatever is not a key is read through the controller fields; mInputId then means a
        // button and not a virtual key.
        out.controller.button = event.mInputId;
        out.controller.value = event.mController.mValue;
        out.controller.counter = event.mController.mCounter;
    }
    return out;
}

int32_t ForwardInputDeviceEvent(const Zo::Input::InputEvent& event, void*)
{
    // The hook passes no context pointer, so the window and the server are looked up again for
    // each event, and the event is dropped when either is absent.
    auto* window = static_cast<CanvasWindow*>(GetMainWindow());
    Zo::Messaging::MessageServer* server = MainWin::Server();
    if (!window || !server)
        return 0;
    // The event copy and the message that points to it both live on this stack frame. They must go
    // out with Send; a posted message would be read after they are gone.
    CanvasInputEvent copy = CanvasEventOf(event);
    CanvasMessage message(kCanvasMsgInput, window, &copy);
    server->Send(kCanvasMsgInput, &message, nullptr);
    return 0;
}

} // namespace

void MainWin::HookInputDevices(bool hook)
{
    auto* devices = static_cast<Zo::Input::InputSystem*>(GetInputDeviceManager());
    if (hook) {
        if (!devices) {
            AppLog("UI root: input devices absent, skipped (no input-device manager)");
            return;
        }
        devices->SetEventCallback(&ForwardInputDeviceEvent, nullptr, kInputDeviceEventRaw);
        mInputDevicesHooked = true;
        return;
    }
    // The callback is cleared only if this object set it, so an unhook without an earlier hook
    // leaves the device manager's callback alone.
    if (mInputDevicesHooked && devices)
        devices->SetEventCallback(nullptr, nullptr, kInputDeviceEventRaw);
    mInputDevicesHooked = false;
}

bool MainWin::IsButtonCaptured(uint32_t button) const
{
    const int32_t index = CaptureIndex(button);
    return index >= 0 && mButtonCaptured[index];
}

bool MainWin::IsButtonDown(uint32_t button) const
{
    // Only these three buttons have a tracked state, kept by FeedRawInput. Codes 1003 and 1004 can
    // be captured but answer false here.
    switch (button) {
    case 1000:
        return mLeftDown;
    case 1001:
        return mMiddleDown;
    case 1002:
        return mRightDown;
    default:
        return false;
    }
}

bool MainWin::Translate(const CanvasInputEvent& event, WinMessage& out)
{
    // The output is reset even when the answer is false. FeedRawInput relies on that: it fills the
    // same message with the mouse forms afterwards.
    out = WinMessage{};
    switch (event.kind) {
    case CanvasInputEvent::kKindKey:
        out.mType = event.key.pressed ? kMsgKeyDown : kMsgKeyUp;
        // Value 0 names the device, with 0 for the keyboard, value 1 the key and value 2 the
        // modifiers; controller buttons use the same layout.
        out.SetUInt(0, 0).SetUInt(1, event.key.virtualKey);
        // A repeat count of 0 or 1 is a plain press; from 2 on the message also carries
        // kKeyRepeat.
        out.SetUInt(2, ConvertModifiers(event.key.modifiers) | (event.key.repeat > 1 ? kKeyRepeat : 0u));
        return true;
    case CanvasInputEvent::kKindCharacter:
        out.mType = kMsgChar;
        out.SetUInt(0, 0).SetUInt(1, event.character.unit).SetUInt(2, ConvertModifiers(event.character.modifiers));
        return true;
    // The analog value becomes a key state at 0.5: 0.51 is down, exactly 0.5 is up. No earlier
    // state is kept, so every event yields a message, and modifiers are sent as 0.
    case CanvasInputEvent::kKindControllerButton:
        // A controller's keys are told apart from the keyboard's by the device: index + 2.
        out.mType = event.controller.value > 0.5f ? kMsgKeyDown : kMsgKeyUp;
        out.SetUInt(0, event.index + 2).SetUInt(1, event.controller.button).SetUInt(2, 0);
        return true;
    default:
        break;
    }
    return false;
}

bool MainWin::FeedRawInput(const CanvasInputEvent& event)
{
    // The states change before the message is built, so a left press already carries kHeldPrimary
    // and its release no longer does. They are also kept up to date when there is no window
    // manager to post to.
    if (event.kind == CanvasInputEvent::kKindMouseButton) {
        const bool pressed = event.button.pressed != 0;
        if (event.button.button == 1000)
            mLeftDown = pressed;
        else if (event.button.button == 1001)
            mMiddleDown = pressed;
        else if (event.button.button == 1002)
            mRightDown = pressed;
    }
    WinMessage message;
    if (Translate(event, message)) {
        // Typed characters pass the text-input filter (the locale's characters the UI cannot show).
        if (message.mType == kMsgChar) {
            // The filter works on one 16-bit unit in place, and whatever it leaves in the variable
            // is what gets posted.
            char16_t character = char16_t(message.GetUInt(1));
            FilterTextInputChar(character);
            message.SetUInt(1, character);
        }
    } else {
        // The mouse forms need the button states and the scale.
        const uint32_t held = (mLeftDown ? kHeldPrimary : 0u) | (mMiddleDown ? kHeldMiddle : 0u) |
                              (mRightDown ? kHeldSecondary : 0u);
        switch (event.kind) {
        case CanvasInputEvent::kKindMouseButton:
            message.mType = event.button.pressed ? kMsgMouseDown : kMsgMouseUp;
            // Client coordinates become UI units here. With an area 1600 wide over a client width
            // of 800 the scale is 2, so x = 100 is posted as 200.
            message.SetFloat(0, float(event.button.x) * UIScaleX).SetFloat(1, float(event.button.y) * UIScaleY);
            message.SetUInt(2, ConvertModifiers(event.button.modifiers) | held).SetUInt(3, event.button.button);
            break;
        case CanvasInputEvent::kKindWheel:
            message.mType = kMsgMouseWheel;
            message.SetFloat(0, float(event.wheel.x) * UIScaleX).SetFloat(1, float(event.wheel.y) * UIScaleY);
            message.SetUInt(2, ConvertModifiers(event.wheel.modifiers) | held).SetInt(3, event.wheel.delta);
            break;
        case CanvasInputEvent::kKindMouseMove:
            message.mType = kMsgMouseMove;
            message.SetFloat(0, float(event.move.x) * UIScaleX).SetFloat(1, float(event.move.y) * UIScaleY);
            message.SetUInt(2, ConvertModifiers(event.move.modifiers) | held);
            break;
        default:
            return false;
        }
    }
    if (!mpWindowManager)
        return false;
    mpWindowManager->PostInput(message);
    return true;
}

// ---- program-wide messages ---------------------------------------------------------------

bool MainWin::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    // The cast gives null for a null message and for one of another type, so the cases with a
    // payload test it before reading.
    auto* canvas = dynamic_cast<CanvasMessage*>(message);
    switch (messageId) {
    case kMsgAppPropertiesChanged:
        HandlePropertiesChanged();
        return false;
    case kMsgRawInput:
        if (canvas && canvas->GetPayload())
            FeedRawInput(*canvas->Payload<CanvasInputEvent>());
        return false;
    case kMsgMouseLeft:
        // Index 1 is the focus whose changes OnWindowMessage announces with kMsgRootHover; index
        // 0, which feeds mRootHasFocus, is left as it is.
        if (mpWindowManager)
            mpWindowManager->SetFocus(1, nullptr);
        return false;
    case kMsgRectChanged:
        if (canvas && canvas->GetPayload()) {
            const uint32_t flags = canvas->Payload<CanvasRectChange>()->flags;
            // The scale is recomputed when a drag ends, on maximizing, or on a size change outside
            // a drag. The sizes passed through during a drag are skipped, as the end of the drag
            // brings its own message.
            if ((flags & (CanvasRectChange::kSizeMoveEnd | CanvasRectChange::kMaximized)) ||
                ((flags & CanvasRectChange::kSized) && !(flags & CanvasRectChange::kInSizeMove)))
                ComputeUIScale();
        }
        return false;
    case kMsgDisplayChanged:
        ComputeUIScale();
        return false;
    case kMsgAppActivated:
        mAppActive = true;
        // mRootHasFocus is kept current while the application is inactive, so the modes get the
        // focus state as it is now and not as it was at deactivation.
        ForwardFocus(mRootHasFocus);
        return false;
    case kMsgAppDeactivated:
        mAppActive = false;
        ForwardFocus(false);
        return false;
    case kMsgFrameActivated:
    case kMsgFrameDeactivated:
        if (mAppActive) {
            // The modes first see a loss and then, if the root has the focus, a gain, so a frame
            // change restarts their focus state even when the focus itself did not move.
            ForwardFocus(false);
            if (mRootHasFocus)
                ForwardFocus(true);
        }
        return false;
    case kMsgPause:
        // A message with data shows the pause layout, one without hides it.
        ShowPauseLayout(message != nullptr);
        return false;
    case kMsgHideTitleScreen:
        // The layout pointer stays set until the later unload, so the pending flag is what makes a
        // repeated message do nothing.
        if (mpTitleScreen && !mTitleScreenHidePending) {
            AppLog("UI root: title screen hidden at the second UI render");
            mpTitleScreen->SetVisible(false);
            mTitleScreenHidePending = true;
        }
        return true;
    case kMsgRefreshMouseOver:
        if (mRefreshPending) {
            // The flag is cleared before the refresh: a new request made while the mouse move is
            // being handled then posts its own message instead of being taken for this one.
            mRefreshPending = false;
            RefreshMouseOver(false);
        }
        return false;
    default:
        if (messageId == kNamedMessageButtonClick.mId)
            return HandleButtonClick(message);
        return false;
    }
}

void MainWin::HandlePropertiesChanged()
{
    std::vector<uint32_t> ids;
    AppPropertyList().GetPropertyIds(ids);
    // The number of ids decides whether there is work. A change that leaves the count the same,
    // such as a new value for an existing property, ends here.
    if (ids.size() == mPropertyCount)
        return;
    mPropertyCount = ids.size();
    ReadFrameworkLevels();
    struct Walk
    {
        static void Refresh(Window& window)
        {
            // A window that answers at least one of these interfaces is redrawn and laid out
            // again. The break keeps one that answers several from being refreshed more than once.
            for (uint32_t id : {0x0F15F4BDu, 0xCF428691u, 0x8ED27E7Au, 0xAF1EE902u, 0x2F5528D9u})
                if (window.AsInterface(id)) {
                    window.Invalidate();
                    window.RecalcArea();
                    break;
                }
            // The walk goes down whether or not this window matched, so a matching window inside a
            // plain container is still reached.
            for (Window* child : window.GetChildren())
                Refresh(*child);
        }
    };
    for (Window* child : GetChildren())
        Walk::Refresh(*child);
}

bool MainWin::HandleButtonClick(Zo::Messaging::IMessageRC* message)
{
    auto* call = dynamic_cast<cNamedMessageCall*>(message);
    if (!call)
        return false;
    uint32_t id = 0;
    Window* main = mpWindowManager ? mpWindowManager->GetMainWindow() : nullptr;
    Window* found = nullptr;
    // The call needs exactly one argument that parses as a control id, and a main window to
    // search. If any of these fails, the reply is 2, and the message still counts as handled.
    if (call->GetArguments().size() == 1 && ParseControlId(call->GetArguments()[0], id) && main)
        found = FindControl(*main, id);
    if (!found) {
        call->SetReply(2);
        return true;
    }
    const uint32_t command = found->GetCommandID();
    // The notification goes up from the window as its own would, so that its layout's
    // procedures and, at the top, the root see it.
    WinMessage notification = MakeMessage(kMsgWindowCommand, found, found);
    // Value 0 falls back to the control id, so a window with command 0 still sends a nonzero value
    // if its control id is nonzero; value 1 keeps the bare command, 0 included.
    notification.SetUInt(0, command != 0 ? command : found->GetControlID());
    notification.SetUInt(1, command);
    // Bit 2 of the state, as 0 or 1: state 6 gives 1, state 3 gives 0.
    notification.SetUInt(2, (found->GetState() >> 2) & 1u);
    // Handlers of the notification may drop the last other reference to the window, so one is held
    // until the sending returns.
    found->AddRef();
    found->SendNotification(notification);
    found->Release();
    call->SetReply(0);
    return true;
}

void MainWin::ForwardFocus(bool focus)
{
    if (!mpModes)
        return;
    // The default handler and the current mode's handler are both told, 1 for gain and 0 for loss.
    // The handlers OfferToModes walks by index are not notified here.
    if (IModeInputHandler* handler = mpModes->GetDefaultInputHandler())
        handler->OnInputNotify(focus ? 1u : 0u);
    if (IModeInputHandler* mode = mpModes->GetCurrentInputHandler())
        mode->OnInputNotify(focus ? 1u : 0u);
}

void MainWin::RefreshMouseOver(bool post)
{
    if (post) {
        // Any number of requests before the message is handled share one posted message.
        if (mRefreshPending)
            return;
        mRefreshPending = true;
        if (Zo::Messaging::MessageServer* server = Server())
            server->Post(kMsgRefreshMouseOver, nullptr, 0);
        return;
    }
    if (!mpWindowManager)
        return;
    // Handling the mouse move can run code that releases the root, so it holds a reference to
    // itself across the call.
    AddRef();
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // The cursor comes in screen coordinates and must be made relative to the client area before
    // scaling, to match the moves FeedRawInput posts.
    if (IMainWindow* main = MainWindowInterface(); main && main->GetHandle())
        ::ScreenToClient(main->GetHandle(), &cursor);
    WinMessage move = MakeMessage(kMsgMouseMove);
    // This made-up move carries no modifiers and no held buttons.
    move.SetFloat(0, float(cursor.x) * UIScaleX).SetFloat(1, float(cursor.y) * UIScaleY).SetUInt(2, 0);
    mpWindowManager->PostInput(move);
    Release();
}

// ---- window messages that reach the root ---------------------------------------------------

void MainWin::OnWindowMessage(const WinMessage& message)
{
    // The clock is cut to whole seconds, but no time is lost over many messages, since each gap is
    // the difference of two totals: 10.9 then 11.2 counts as 11 - 10 = 1.
    const uint64_t seconds = uint64_t(double(mClock.GetElapsedTicks()) * double(mClock.GetMultiplier()));
    const uint64_t gap = seconds - mLastSeconds;
    mLastSeconds = seconds;
    // The whole gap goes to one side. Messages at 100, 114 and 129 seconds add 14 to the active
    // time and then 15 to the idle time.
    if (gap < kIdleGapSeconds)
        mActiveSeconds += gap;
    else
        mIdleSeconds += gap;

    switch (message.mType) {
    case kMsgWindowCommand:
        if (message.GetUInt(0) != 0 && message.mpSource) {
            if (Zo::Messaging::MessageServer* server = Server()) {
                // The window's command id becomes the id of the program-wide message, with the
                // control id in value 0 and the state in value 2. The reference taken here covers
                // the Post call and is given back after it.
                auto* program = new OV::MessageBasicRC(message.mpSource->GetCommandID(), 3);
                program->AddRef();
                program->SetUInt32(0, message.mpSource->GetControlID());
                program->SetUInt32(2, message.mpSource->GetState());
                server->Post(message.mpSource->GetCommandID(), program, 0);
                program->Release();
            }
        }
        break;
    case kMsgFocusChanged: {
        // The root has several base classes, so it is cast to IWindow for the comparison to be
        // between pointers of one type.
        const bool root = WindowParam(message, 3) == static_cast<IWindow*>(this);
        if (message.GetUInt(0) == 1) {
            if (Zo::Messaging::MessageServer* server = Server()) {
                auto* hover = new OV::MessageBasicRC(kMsgRootHover, 3);
                hover->AddRef();
                hover->SetUInt32(0, root ? 1u : 0u);
                server->Send(kMsgRootHover, hover);
                hover->Release();
            }
        } else if (message.GetUInt(0) == 0) {
            // Modes hear only real changes, and only while the application is active. The state is
            // recorded in either case, because kMsgAppActivated forwards it later.
            if (mAppActive && root != mRootHasFocus)
                ForwardFocus(root);
            mRootHasFocus = root;
        }
        break;
    }
    case kMsgCaptureChanged:
        // Once another window holds the mouse capture, the root's marks are void. Left set, they
        // would make a later OnMouseUp release a capture the root no longer has.
        if (message.GetUInt(0) == 1 && WindowParam(message, 3) != static_cast<IWindow*>(this))
            for (bool& captured : mButtonCaptured)
                captured = false;
        break;
    default:
        break;
    }
}

bool MainWin::HandleMessage(WinMessage& message)
{
    // This runs ahead of the handlers so that the time counts, focus and capture marks are up to
    // date when they run.
    OnWindowMessage(message);
    bool handled = false;
    switch (message.mType) {
    case kMsgKeyDown:
        handled = AcceptsKey(message.GetUInt(1), message.GetUInt(2)) && OnKeyDown(message.GetUInt(1), message.GetUInt(2));
        break;
    case kMsgKeyUp:
        handled = AcceptsKey(message.GetUInt(1), message.GetUInt(2)) && OnKeyUp(message.GetUInt(1), message.GetUInt(2));
        break;
    case kMsgChar:
        handled = OnChar(message.GetUInt(1));
        break;
    case kMsgMouseDown:
        handled = OnMouseDown(message.GetFloat(0), message.GetFloat(1), message.GetUInt(3), message.GetUInt(2));
        break;
    case kMsgMouseUp:
        handled = OnMouseUp(message.GetFloat(0), message.GetFloat(1), message.GetUInt(3), message.GetUInt(2));
        break;
    case kMsgMouseMove:
        handled = OnMouseMove(message.GetFloat(0), message.GetFloat(1), message.GetUInt(2));
        break;
    case kMsgMouseWheel:
        handled = OnMouseWheel(message.GetFloat(0), message.GetFloat(1), message.GetUInt(2), message.GetInt(3));
        break;
    default:
        break;
    }
    // The base class comes first in the expression so that it runs for handled messages too; with
    // the operands swapped, a true value would skip it.
    return Window::HandleMessage(message) || handled;
}

template <typename F>
bool MainWin::OfferToModes(F&& offer)
{
    if (!mpModes)
        return false;
    // A handler may replace the mode manager through SetModeManager, which releases it; this
    // reference keeps it alive until the walk ends.
    mpModes->AddRef();
    bool handled = false;
    // The highest index is asked first, and the first handler to answer true ends the search. Only
    // if none does are the default handler and then the current mode's handler asked.
    for (int32_t i = mpModes->GetInputHandlerCount() - 1; i >= 0 && !handled; --i)
        if (IModeInputHandler* handler = mpModes->GetInputHandler(i))
            handled = offer(*handler);
    if (!handled)
        if (IModeInputHandler* handler = mpModes->GetDefaultInputHandler())
            handled = offer(*handler);
    if (!handled)
        if (IModeInputHandler* mode = mpModes->GetCurrentInputHandler())
            handled = offer(*mode);
    mpModes->Release();
    return handled;
}

bool MainWin::AcceptsKey(uint32_t key, uint32_t) const
{
    // HandleMessage tests this before OnKeyDown and OnKeyUp, so F1 reaches neither the modes nor
    // the shortcuts and is left to the base window.
    return key != kKeyF1;
}

bool MainWin::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // Locked input is reported as handled, so it is swallowed. The test stands first and so holds
    // back the modal window's keys as well.
    if (mInputLocked)
        return true;
    // Esc and Enter without modifiers press the modal window's button first.
    if ((key == OV::UI::kKeyEscape || key == OV::UI::kKeyEnter) && !(modifiers & (kModShift | kModCtrl | kModAlt)) &&
        OV::UI::PressModalButtonForKey(key))
        return true;
    // This comes after the modal test, so Esc and Enter can still press a modal button while the
    // application is inactive.
    if (!mAppActive)
        return false;
    if (OfferToModes([&](IModeInputHandler& h) { return h.OnKeyDown(key, modifiers); }))
        return true;
    // Other bits, such as kKeyRepeat, are masked off so that the comparisons below ask for an
    // exact combination: Ctrl+Alt+V is 6 and matches, while adding Shift makes 7 and does not.
    const uint32_t mods = modifiers & (kModShift | kModCtrl | kModAlt);
    if (key == kKeyV && mods == (kModCtrl | kModAlt)) {
        ToggleMovieCapture();
        return true;
    }
    // Shift and Ctrl together give 3, which matches neither mode, so that press goes on to
    // HandleWindowKey.
    if (key == kKeyHome && mpModes && (mods == kModShift || mods == kModCtrl)) {
        mpModes->SetModeById(mods == kModShift ? kModeShiftHome : kModeCtrlHome);
        return true;
    }
    return WindowKeys::HandleWindowKey(key, modifiers);
}

bool MainWin::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    if (mInputLocked)
        return true;
    if (!mAppActive)
        return false;
    if (OfferToModes([&](IModeInputHandler& h) { return h.OnKeyUp(key, modifiers); }))
        return true;
    // The release of a plain C or V counts as handled even when no mode took it; with a modifier
    // it does not.
    return (key == kKeyC || key == kKeyV) && (modifiers & (kModShift | kModCtrl | kModAlt)) == 0;
}

bool MainWin::OnChar(uint32_t character)
{
    // Text goes through the manager's own dispatch and not OfferToModes. Its outcome is not used,
    // so the base window alone decides whether a character was handled.
    if (mpModes)
        mpModes->DispatchTextInput(character);
    return false;
}

bool MainWin::OnMouseDown(float x, float y, uint32_t button, uint32_t modifiers)
{
    if (mInputLocked)
        return true;
    // A press on the root takes both focuses before the modes are asked, so windows lose them even
    // when no mode wants the click.
    if (mpWindowManager) {
        mpWindowManager->SetFocus(1, this);
        mpWindowManager->SetFocus(0, this);
    }
    if (!OfferToModes([&](IModeInputHandler& h) { return h.OnMouseDown(button, WholeUnits(x), WholeUnits(y), modifiers); }))
        return false;
    const int32_t index = CaptureIndex(button);
    if (mpWindowManager && index >= 0) {
        Window* holder = mpWindowManager->GetCapture(1);
        // The root captures only when the capture is free or already its own, and only for a press
        // a mode took. Each button gets its own mark, though all share the one capture.
        if (!holder || holder == this) {
            mpWindowManager->SetCapture(1, this);
            mButtonCaptured[index] = true;
        }
    }
    return true;
}

bool MainWin::OnMouseUp(float x, float y, uint32_t button, uint32_t modifiers)
{
    if (mInputLocked)
        return true;
    const int32_t index = CaptureIndex(button);
    if (index >= 0 && mButtonCaptured[index]) {
        mButtonCaptured[index] = false;
        bool any = false;
        for (bool captured : mButtonCaptured)
            any = any || captured;
        // The capture ends with the last marked button. With left and right held, releasing left
        // keeps it and releasing right gives it up.
        if (!any && mpWindowManager)
            mpWindowManager->ReleaseCapture(1, this);
    }
    // The modes are offered the release whether or not the root held the capture for that button,
    // and after the capture was given up.
    return OfferToModes([&](IModeInputHandler& h) { return h.OnMouseUp(button, WholeUnits(x), WholeUnits(y), modifiers); });
}

bool MainWin::OnMouseMove(float x, float y, uint32_t modifiers)
{
    if (mInputLocked)
        return true;
    return OfferToModes([&](IModeInputHandler& h) { return h.OnMouseMove(WholeUnits(x), WholeUnits(y), modifiers); });
}

bool MainWin::OnMouseWheel(float x, float y, uint32_t modifiers, int32_t delta)
{
    if (mInputLocked)
        return true;
    return OfferToModes(
        [&](IModeInputHandler& h) { return h.OnMouseWheel(delta, WholeUnits(x), WholeUnits(y), modifiers); });
}

void MainWin::ToggleMovieCapture()
{
    // The property is tested before the recording state, so while it is set this shortcut neither
    // starts nor stops a movie.
    if (AppPropertyList().GetBool(kPropertyNoMovieCapture))
        return;
    auto* movies = static_cast<IMovieManager*>(GetMovieManager());
    if (!movies)
        return;
    if (movies->IsRecording()) {
        movies->StopRecording();
        return;
    }
    cMovieCaptureSettings settings;
    settings.mWidth = 320;
    settings.mHeight = 240;
    settings.mFrameRate = 15.0f;
    settings.mMaxSeconds = 60.0f;
    settings.mQuality = 0.8f;
    settings.mFlags[0] = 1;
    settings.mFlags[1] = 0;
    settings.mFlags[2] = 1;
    // The movie record UI names the movie when it exists; without it the name is "Movie" with
    // the date appended.
    std::u16string name;
    // NameMovie is called only when the record UI was started, and a false answer from it leads to
    // the default name below.
    if (mpDevTools && mMovieRecordUIStarted && mpDevTools->NameMovie(name)) {
        // This flag goes with the source of the name: 0 for one from the record UI, 1 for the
        // default name. It is set before ConfigureRecording because both calls below take the
        // settings.
        settings.mFlags[3] = 0;
        movies->ConfigureRecording(&AppPropertyList(), settings);
        movies->StartRecording(name.c_str(), settings);
        return;
    }
    settings.mFlags[3] = 1;
    movies->ConfigureRecording(&AppPropertyList(), settings);
    movies->StartRecording(u"Movie", settings);
}
