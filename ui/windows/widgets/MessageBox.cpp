/*
 * Builds message boxes with up to four buttons from a property list or a ready description and
 * reports how they were closed. ShowMessageBox creates a box, Setup loads the layout and fills it
 * in, and Show starts the time limit and makes the window modal. From then on the window's
 * messages reach HandleMessage, which stores a result and calls Close, and Close passes that
 * result on through EndModal. An open box is kept alive by one reference held for the shared list,
 * so methods that may close it take a further reference while they run.
 */
#include "ui/windows/widgets/MessageBox.h"

#include "ui/windows/widgets/ModalWindows.h"

#include "ui/windows/IUILayouts.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "app/script/config/ConfigManager.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/core/WindowCreation.h"

#include <algorithm>
#include <new>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

constexpr uint32_t kModifiersIgnored = 0x47; // Shift, Ctrl, Alt, repeat

// Each entry stands for one reference, taken in Setup and given back when the entry is removed.
// Adding or erasing without the matching AddRef or Release breaks the lifetime of the box.
std::vector<cOVUIMessageBox*>& OpenBoxes()
{
    static std::vector<cOVUIMessageBox*> boxes;
    return boxes;
}

// False means the property is missing, and the output is left alone. A property that is present
// but has no text gives true and an empty string, so such a button still counts as having a label.
bool ReadText(const cPropertyList* list, uint32_t id, std::u16string& out)
{
    cLocalizedAssetString text;
    if (!cPropertyList::GetText(list, id, text))
        return false;
    const char16_t* shown = text.GetText();
    out = shown ? shown : u"";
    return true;
}

WinButton* AsButton(IWindow* window)
{
    return window ? static_cast<WinButton*>(window->AsInterface(kIID_IWinButton)) : nullptr;
}

// Clears what a press or highlight left on the button; it stays clickable.
void ClearButtonState(IWindow* window)
{
    if (WinButton* button = AsButton(window))
        button->SetButtonState(button->GetState() & kButtonEnabled);
}

bool IsShownFlag(IWindow* window) { return window && (window->GetFlags() & kWinVisible); }

} // namespace

MessageBoxDescription MessageBoxDescription::FromPropertyList(const cPropertyList* list)
{
    MessageBoxDescription d;
    cPropertyList::GetBool(list, kPropertyMessageBoxGated, d.mGated);
    cPropertyList::GetBool(list, kPropertyMessageBoxCloseOnly, d.mCloseOnly);
    cPropertyList::GetInt32(list, kPropertyMessageBoxTimeout, d.mTimeoutMs);
    d.mHasTitle = ReadText(list, kPropertyMessageBoxTitle, d.mTitle);
    ReadText(list, kPropertyMessageBoxBody, d.mBody);
    cPropertyList::GetUInt32(list, kPropertyMessageBoxExtra, d.mExtra);
    cPropertyList::GetKeyInstance(list, kPropertyMessageBoxLayout, d.mLayoutInstance);
    // kMessageBoxButton1 + i serves three purposes: property id of the label, control id of the
    // button in the layout, and result when it is pressed. The four ids therefore have to stay
    // consecutive.
    for (uint32_t i = 0; i < 4; ++i)
        d.mHasButtonText[i] = ReadText(list, uint32_t(kMessageBoxButton1) + i, d.mButtonText[i]);
    cPropertyList::GetInt32(list, kPropertyMessageBoxDefaultButton, d.mDefaultButton);
    cPropertyList::GetInt32(list, kPropertyMessageBoxEnterButton, d.mEnterButton);
    cPropertyList::GetInt32(list, kPropertyMessageBoxEscButton, d.mEscButton);
    return d;
}

cOVUIMessageBox::cOVUIMessageBox(IModalCallback* callback, bool owned) : mpCallback(callback)
{
    // An owned callback is deleted with the box. One that is not owned has to outlive the box,
    // which keeps the bare pointer.
    if (owned)
        mOwnedCallback.reset(callback);
}

cOVUIMessageBox::~cOVUIMessageBox() = default;

IWindow* cOVUIMessageBox::GetBoxWindow() const { return mLayout.FindWindowByID(kMessageBoxWindow, false); }

void cOVUIMessageBox::Unlist()
{
    auto& boxes = OpenBoxes();
    const auto found = std::find(boxes.begin(), boxes.end(), this);
    // A box that is not listed is left alone, so calling this twice gives the list's reference
    // back once.
    if (found == boxes.end())
        return;
    // Erased before the release, because the release may delete the box.
    boxes.erase(found);
    Release();
}

bool cOVUIMessageBox::Setup(const Zo::ResourceKey& description, bool modal)
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(description.mInstance, description.mGroup, list) || !list) {
        // A box reused with a description that cannot be found does not keep showing its old
        // content; it is closed.
        if (mLayout.GetLayout())
            Close();
        return false;
    }
    const MessageBoxDescription read = MessageBoxDescription::FromPropertyList(list);
    // The description holds its own copies of the values, so the list can go before the box is set
    // up.
    list->Release();
    return Setup(read, modal);
}

bool cOVUIMessageBox::Setup(const MessageBoxDescription& d, bool modal)
{
    AddRef(); // unlisting below may drop the list's reference
    // Gives the reference above back on each way out, including the early returns through fail.
    struct Hold
    {
        cOVUIMessageBox* mpBox;
        ~Hold() { mpBox->Release(); }
    } hold{this};

    // Setting up an open box again closes it first, which ends its modal state and takes it off
    // the list before it is listed anew.
    if (mLayout.GetLayout())
        Close();
    mModal = modal;
    // The list's reference, which keeps the box alive after ShowMessageBox has released its own.
    AddRef();
    OpenBoxes().push_back(this);
    auto fail = [this] {
        // A box that did not set up is not open.
        if (mLayout.GetLayout())
            mLayout.Unload(true);
        Unlist();
        return false;
    };

    mGated = d.mGated;
    // A gated box opens only while its config option is not 0. Otherwise Setup fails before any
    // layout is loaded.
    if (mGated) {
        ConfigManager* config = GetConfigManager();
        if (!config || config->GetOption(kMessageBoxGateOption) == 0)
            return fail();
    }
    mCloseOnly = d.mCloseOnly;
    // A negative limit becomes 0, and Show and the update check both take 0 as no limit.
    mTimeoutMs = std::max(0, d.mTimeoutMs);
    mCountdown.Stop();
    // A fresh stopwatch in milliseconds, the unit of mTimeoutMs. It stands still until Show starts
    // it.
    mCountdown = Zo::StdC::Stopwatch(Zo::StdC::Stopwatch::kUnitsMilliseconds);
    mExtra = d.mExtra;
    mLayoutInstance = d.mLayoutInstance;

    if (!mLayout.Load(Zo::ResourceKey{mLayoutInstance, kMessageBoxLayoutType, kMessageBoxLayoutGroup}, modal,
                      kLayerMessageBoxes))
        return fail();
    IWindow* box = GetBoxWindow();
    if (!box)
        return fail();
    // From here on the box window's messages come to HandleMessage.
    box->AddWinProc(this);

    float extra = 0.0f;
    // A close-only box skips the button layout and leaves the Enter and Esc indices unset;
    // HandleKey tests mCloseOnly before it uses them.
    if (mCloseOnly) {
        if (IWindow* close = box->FindChildByControlID(kMessageBoxCloseWindow, true))
            close->SetFlags(kWinVisible, true);
    } else {
        WinRect before[4] = {};
        for (uint32_t i = 0; i < 4; ++i) {
            IWindow* button = box->FindChildByControlID(uint32_t(kMessageBoxButton1) + i, true);
            if (!button)
                continue;
            // Measured before the caption is set, since a new caption can change the width, and
            // LayOutButtons needs the old width to hold the right edge of button 4.
            before[i] = button->GetArea();
            if (d.mHasButtonText[i]) {
                button->SetFlags(kWinVisible, true);
                button->SetCaption(d.mButtonText[i]);
            }
        }
        extra = LayOutButtons(box, before);
        if (d.mDefaultButton >= 0 && d.mDefaultButton < 4)
            if (WinButton* button =
                    AsButton(box->FindChildByControlID(uint32_t(kMessageBoxButton1 + d.mDefaultButton), true)))
                button->SetButtonStateFlag(kButtonChecked, true);
        // Turns an index outside 0 to 3, or one whose button is not visible, into -1, so that
        // Enter or Esc cannot give the answer of a button the player does not see.
        auto usable = [box](int32_t index) {
            if (index < 0 || index > 3)
                return -1;
            IWindow* button = box->FindChildByControlID(uint32_t(kMessageBoxButton1 + index), true);
            return IsShownFlag(button) ? index : -1;
        };
        mEnterButton = usable(d.mEnterButton);
        mEscButton = usable(d.mEscButton);
    }

    if (IWindow* body = box->FindChildByControlID(kMessageBoxBody, true)) {
        // A copy taken before the text is fitted, because only the new height is wanted from the
        // fit. With left 20, right 420, extra 30 and a fitted height of 90, the body ends at 450
        // and the box becomes 430 x 90.
        const WinRect a = body->GetArea();
        body->SetCaption(d.mBody);
        FitTextWindow(body, false, 1);
        const float height = body->GetArea().Height();
        const WinRect area{a.mLeft, a.mTop, a.mRight + extra, a.mTop + height};
        body->SetArea(area);
        box->SetSize(area.Width(), area.Height());
        box->RecalcArea();
        box->Invalidate();
        AlignWindowToWindow(box, body, kAlignCentreX | kAlignCentreY, nullptr);
    }
    // The title bar is turned on only when the description has a title; otherwise it stays as the
    // layout has it.
    if (d.mHasTitle) {
        if (IWindow* title = box->FindChildByControlID(kMessageBoxTitle, true))
            title->SetCaption(d.mTitle);
        if (IWindow* bar = box->FindChildByControlID(kMessageBoxTitleBar, true))
            bar->SetFlags(kWinVisible, true);
    }
    return true;
}

// Places the visible buttons as a left group (1, 2) and a right group (4, 3), then returns by how
// much the two overlap, which Setup adds to the width of the body and the box.
float cOVUIMessageBox::LayOutButtons(IWindow* box, const WinRect (&before)[4])
{
    IWindow* b[4];
    bool shown[4];
    for (uint32_t i = 0; i < 4; ++i) {
        b[i] = box->FindChildByControlID(uint32_t(kMessageBoxButton1) + i, true);
        shown[i] = IsShownFlag(b[i]);
    }
    // The left group grows to the right from button 1.
    if (shown[0])
        ClearButtonState(b[0]);
    if (shown[0] && shown[1]) {
        ClearButtonState(b[1]);
        // Button 2 starts where button 1 ends, whatever width its caption gave it.
        b[1]->SetPosition(b[0]->GetArea().mRight, b[1]->GetArea().mTop);
    }
    // The right group grows to the left from button 4, whose right edge stays.
    if (shown[3]) {
        ClearButtonState(b[3]);
        const WinRect& now = b[3]->GetArea();
        // Moves left by the growth. A button at 300 that went from 80 to 110 wide moves to 270,
        // and its right edge is at 380 as before.
        b[3]->SetPosition(now.mLeft - (now.Width() - before[3].Width()), now.mTop);
    }
    if (shown[3] && shown[2]) {
        ClearButtonState(b[2]);
        const WinRect& three = b[2]->GetArea();
        // Button 3 ends where button 4 begins: with button 4 at 270 and a width of 60 it starts at
        // 210.
        b[2]->SetPosition(b[3]->GetArea().mLeft - three.Width(), three.mTop);
    }
    // The innermost visible button of each group, as these are the two that can meet. With one
    // group missing there is no overlap to make room for.
    IWindow* left = shown[1] ? b[1] : shown[0] ? b[0] : nullptr;
    IWindow* right = shown[2] ? b[2] : shown[3] ? b[3] : nullptr;
    if (!left || !right)
        return 0.0f;
    // A left group ending at 250 and a right group starting at 210 give 40. A gap between them
    // gives 0, so the box is never narrowed.
    const float overlap = left->GetArea().mRight - right->GetArea().mLeft;
    return overlap > 0.0f ? overlap : 0.0f;
}

void cOVUIMessageBox::Show()
{
    // Showing the box again does not restart a countdown that is already running.
    if (mTimeoutMs > 0 && !mCountdown.IsRunning())
        mCountdown.Start();
    // A box closed from outside, without a key, click or timeout, reports this value.
    mResult = kMessageBoxNoResult;
    IWindow* box = GetBoxWindow();
    if (!box)
        return;
    if (mModal && !box->GetParent())
        if (UILayoutManager* layouts = GetLayoutManager())
            if (IWindow* layer = layouts->GetLayerWindow(kLayerMessageBoxes))
                layer->AddChild(box);
    box->SetFlags(kWinVisible, true);
    if (mModal)
        AlignWindowToRect(GetMainWindowArea(), box, kAlignCentreX | kAlignCentreY, nullptr);
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    // A box that is already modal is not made modal a second time when Show is called again.
    if (manager && !manager->IsModal(static_cast<Window*>(box)))
        DoModal(box, mpCallback, false);
}

void cOVUIMessageBox::Close()
{
    AddRef(); // the open list may hold the last reference
    if (IWindow* box = GetBoxWindow()) {
        WindowManager* manager = Zo::AxlWin::GetWindowManager();
        if (manager && manager->IsModal(static_cast<Window*>(box))) {
            box->SetFlags(kWinVisible, false);
            // Passes mResult to the modal end, so callers have to set it before they call Close.
            // The window has to exist still, hence the unload comes later.
            EndModal(box, mResult, false);
        }
        Unlist();
    }
    mCountdown.Stop();
    mLayout.Unload(false);
    // With the box gone another window may lie under a mouse that has not moved.
    RequestMouseOverRefresh(true);
    // Last, since it may delete the box; no member can be used after it.
    Release();
}

bool cOVUIMessageBox::HandleKey(uint32_t key, uint32_t modifiers)
{
    // A key with one of these bits is taken but does nothing. An Enter still held down from before
    // the box opened arrives as a repeat, 0x40, and so does not answer it.
    if (modifiers & kModifiersIgnored)
        return true;
    if (key == kKeyEnter || key == kKeyEscape) {
        // The index is -1 when the key has no visible button; the key is then swallowed and the
        // box stays open.
        const int32_t index = key == kKeyEnter ? mEnterButton : mEscButton;
        if (mCloseOnly) {
            mResult = kMessageBoxClose;
            Close();
        } else if (index >= 0) {
            mResult = kMessageBoxButton1 + index;
            Close();
        }
    }
    // True for keys without effect as well, so they count as handled while the box has the
    // keyboard.
    return true;
}

bool cOVUIMessageBox::HandleMessage(WinMessage& message)
{
    // Left to the base class, ahead of the reference counting below.
    if (message.mType == kMsgWinProcAdded || message.mType == kMsgWinProcRemoved)
        return WinProcBase::HandleMessage(message);
    AddRef(); // closing may take the box's last reference
    bool handled = false;
    IWindow* box = GetBoxWindow();
    switch (message.mType) {
    case kMsgKeyDown:
        handled = HandleKey(message.GetUInt(1), message.GetUInt(2));
        break;
    case kMsgUpdate:
        // Updates aimed at child windows are passed over. With a limit of 5000 the box closes on
        // the first update at or after 5000 ms, and the message itself stays unhandled.
        if (mTimeoutMs > 0 && box && message.mpTarget == box && mCountdown.IsRunning() &&
            mCountdown.GetElapsedTime() >= uint64_t(mTimeoutMs)) {
            mResult = kMessageBoxTimedOut;
            Close();
        }
        break;
    case kMsgButtonClick: {
        const uint32_t id = message.mpSource ? message.mpSource->GetControlID() : 0;
        const bool button = (id >= uint32_t(kMessageBoxButton1) && id < uint32_t(kMessageBoxButton1) + 4) ||
                            id == kMessageBoxCloseWindow;
        // The four buttons and the close window report their own control id. A click from another
        // control, or one without a source, closes the box too but gives the general result.
        mResult = button ? int32_t(id) : kMessageBoxOtherCommand;
        Close();
        handled = true;
        break;
    }
    default:
        break;
    }
    // May delete the box, which is why the return value is held in a local.
    Release();
    return handled;
}

bool ShowMessageBox(IModalCallback* callback, const Zo::ResourceKey& description, bool ownedCallback)
{
    auto* box = NewAllocated<cOVUIMessageBox>("OV_UI/cOVUIMessageBox", nullptr, callback, ownedCallback);
    if (!box) {
        // No box exists to own the callback, so it is deleted here. The caller of an owned
        // callback thus gives it up whether the result is true or false.
        if (ownedCallback)
            delete callback;
        return false;
    }
    box->AddRef();
    const bool ok = box->Setup(description, true);
    if (ok)
        box->Show();
    // After a successful Setup the list's reference keeps the box open. After a failed one this is
    // the last reference, and the box goes along with an owned callback.
    box->Release();
    return ok;
}

// Same steps and ownership as the overload above, for a description built in code instead of read
// from properties.
bool ShowMessageBox(IModalCallback* callback, const MessageBoxDescription& description, bool ownedCallback)
{
    auto* box = NewAllocated<cOVUIMessageBox>("OV_UI/cOVUIMessageBox", nullptr, callback, ownedCallback);
    if (!box) {
        if (ownedCallback)
            delete callback;
        return false;
    }
    box->AddRef();
    const bool ok = box->Setup(description, true);
    if (ok)
        box->Show();
    box->Release();
    return ok;
}

namespace {

// The front end's handler behind the modal callback.
class cHandlerCallback final : public IModalCallback
{
public:
    // The context is handed back to the handler unchanged. The modal result is not passed on, so
    // the handler learns that the box closed but not by which answer.
    cHandlerCallback(IMessageBoxHandler* handler, void* context) : mpHandler(handler), mpContext(context) {}
    void OnModalBegin(Window*) override
    {
        if (mpHandler)
            mpHandler->OnMessageBoxOpened(mpContext);
    }
    void OnModalEnd(Window*, int32_t) override
    {
        if (mpHandler)
            mpHandler->OnMessageBoxClosed(mpContext);
    }

private:
    IMessageBoxHandler* mpHandler;
    void* mpContext;
};

} // namespace

bool ShowTextMessageBox(IMessageBoxHandler* handler, void* context, uint32_t stringId, uint32_t stringTable)
{
    MessageBoxDescription d;
    cLocalizedAssetString body(stringTable, stringId);
    const char16_t* text = body.GetText();
    d.mBody = text ? text : u"";
    d.mHasButtonText[0] = true;
    d.mButtonText[0] = u"OK";
    // Index 0 is the OK button: it is the default, and both Enter and Esc press it.
    d.mDefaultButton = d.mEnterButton = d.mEscButton = 0;
    auto* callback = new (std::nothrow) cHandlerCallback(handler, context);
    // The box owns the callback. If it could not be allocated, nothing is shown and the result is
    // false.
    return callback && ShowMessageBox(callback, d, true);
}

// This is the live list, which changes as boxes open and close. Copy it before a loop that may
// close one.
const std::vector<cOVUIMessageBox*>& GetOpenMessageBoxes() { return OpenBoxes(); }

void CloseAllMessageBoxes()
{
    // Close erases from the shared list, so the loops run over a copy. The extra references keep
    // each box valid even if a callback closes another one first.
    std::vector<cOVUIMessageBox*> boxes = OpenBoxes();
    for (cOVUIMessageBox* box : boxes)
        box->AddRef();
    for (cOVUIMessageBox* box : boxes)
        box->Close();
    for (cOVUIMessageBox* box : OpenBoxes())
        box->Release();
    OpenBoxes().clear();
    for (cOVUIMessageBox* box : boxes)
        box->Release();
}

} // namespace OV::UI
