/*
 * Runs a modal dialog with two groups of three buttons and records which button of each group was
 * checked. Show loads the layout, hooks this object into the dialog window as a window procedure
 * and sets up the optional parts; Run then presets the buttons and starts the modal state.
 * HandleMessage turns keys and button clicks into Accept or Cancel, and both end in Close, which
 * unloads the layout. Show is therefore needed again before another Run.
 */
#include "ui/windows/editor/EditorChoiceDialog.h"

#include "ui/windows/layouts/UILayout.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/render/UIWindowImages.h"
#include "ui/windows/widgets/ModalWindows.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

namespace OV::Editor {

using namespace Zo::AxlWin;

namespace {

constexpr uint32_t kCentred = 0x300;

// Asks the window for its button interface, so a null window or one of another kind gives null and
// not a bad cast.
WinButton* AsButton(IWindow* window)
{
    return window ? static_cast<WinButton*>(window->AsInterface(kIID_IWinButton)) : nullptr;
}

IWindow* MessageBoxLayer()
{
    UILayoutManager* layouts = GetLayoutManager();
    return layouts ? layouts->GetLayerWindow(cEditorChoiceDialog::kLayerMessageBoxes) : nullptr;
}

// The image a window shows: its image drawable's, else its standard drawable's first.
Image* WindowImage(IWindow* window)
{
    IDrawable* drawable = window ? window->GetDrawable() : nullptr;
    if (!drawable)
        return nullptr;
    if (auto* image = static_cast<ImageDrawable*>(drawable->AsInterface(kIID_IImageDrawable)))
        return image->GetImage();
    if (auto* standard = static_cast<StdDrawable*>(drawable->AsInterface(kIID_IStdDrawable)))
        return standard->GetImage(0);
    return nullptr;
}

} // namespace

cEditorChoiceDialog::cEditorChoiceDialog(IModalCallback* callback) : mpCallback(callback) {}

cEditorChoiceDialog::~cEditorChoiceDialog()
{
    if (mpLayout) {
        // The callback is cleared first so that unloading cannot call OnLayout on an object being
        // destroyed.
        mpLayout->SetCallback(nullptr, nullptr);
        if (IWindow* dialog = GetDialogWindow())
            dialog->RemoveWinProc(this);
        mpLayout->Unload(true);
        mpLayout->Release();
    }
}

void* cEditorChoiceDialog::AsInterface(uint32_t id)
{
    if (id == kIID_RefCounted || id == kIID_IWinProc)
        return static_cast<IWinProc*>(this);
    return nullptr;
}

// Looks the window up on each call, so a reloaded layout's new window is found and no stale
// pointer is kept.
IWindow* cEditorChoiceDialog::GetDialogWindow() const
{
    return mpLayout ? mpLayout->FindWindowByID(kDialogWindow, true) : nullptr;
}

// Shared by Show and by OnLayout after a reload, so it must bear being called repeatedly. Without
// a message box layer the window procedure is still added, but the dialog is neither attached nor
// centred.
void cEditorChoiceDialog::AttachDialog()
{
    IWindow* layer = MessageBoxLayer();
    if (layer)
        mpLayout->AttachToParent(layer, false, 0);
    if (IWindow* dialog = GetDialogWindow()) {
        dialog->RemoveWinProc(this); // once, whether or not a reload added it before
        dialog->AddWinProc(this);
        if (layer)
            AlignWindowToWindow(layer, dialog, kCentred, nullptr);
    }
}

void cEditorChoiceDialog::OnLayout(void* userData, UILayout* holder, int32_t loaded)
{
    auto* self = static_cast<cEditorChoiceDialog*>(userData);
    // Ignores calls from a layout this dialog no longer holds, such as one dropped in Close.
    if (!self || holder != self->mpLayout)
        return;
    if (loaded) {
        self->AttachDialog();
    } else if (IWindow* dialog = self->GetDialogWindow()) {
        dialog->RemoveWinProc(self);
    }
}

// Returns false if the layout does not load or lacks the dialog window. The layout object is kept
// in that case, so a later Show can use it again and the destructor releases it.
bool cEditorChoiceDialog::Show(uint32_t iconSourceId, bool showOptional)
{
    if (!mpLayout) {
        mpLayout = new UILayout;
        mpLayout->AddRef();
    }
    if (!mpLayout->Load(Zo::ResourceKey{kLayoutInstance, kLayoutType, kLayoutGroup}, true, kLayerGeneric))
        return false;
    // The callback is set only after the load, so this first attachment is made directly on the
    // next line.
    mpLayout->SetCallback(&cEditorChoiceDialog::OnLayout, this);
    AttachDialog();
    if (!GetDialogWindow())
        return false;
    if (IWindow* optional = mpLayout->FindWindowByID(kOptionalWindow, true))
        optional->SetFlags(kWinVisible, showOptional);
    // Id 0 leaves the icon as the layout has it. Otherwise the image of the named window is copied
    // to states 0 to 7 of the icon, so it looks the same in each of them.
    if (iconSourceId != 0) {
        Image* image = WindowImage(mpLayout->FindWindowByID(iconSourceId, true));
        if (IWindow* icon = mpLayout->FindWindowByID(kIconWindow, true); icon && image)
            for (uint32_t state = 0; state < 8; ++state)
                OV::UI::SetWindowImage(icon, image, state);
    }
    return true;
}

bool cEditorChoiceDialog::Run()
{
    mOpen = true;
    mCancelled = false;
    // -1 means that no choice was made, and it remains after a cancel.
    mFirstChoice = mSecondChoice = -1;
    IWindow* dialog = GetDialogWindow();
    if (!dialog)
        return false;
    // Presets the middle button of the first group and the first of the second. Accepting without
    // a change then gives first choice 1 and second choice kSecondGroupIndex[0].
    for (uint32_t id : {kFirstGroup[1], kSecondGroup[0]})
        if (WinButton* button = AsButton(mpLayout->FindWindowByID(id, true)))
            button->SetButtonStateFlag(kButtonChecked, true);
    return OV::UI::DoModal(dialog, mpCallback, false);
}

// A missing layout, a missing control or one that is not a button counts as unchecked.
bool cEditorChoiceDialog::IsChecked(uint32_t controlId) const
{
    WinButton* button = AsButton(mpLayout ? mpLayout->FindWindowByID(controlId, true) : nullptr);
    return button && (button->GetButtonState() & kButtonChecked);
}

void cEditorChoiceDialog::Accept()
{
    mOpen = mCancelled = false;
    // The buttons must be read before Close, which unloads the layout and would make IsChecked
    // answer false for each of them. The lowest checked index wins.
    for (int32_t i = 0; i < 3; ++i)
        if (IsChecked(kFirstGroup[i])) {
            mFirstChoice = i;
            break;
        }
    for (int32_t i = 0; i < 3; ++i)
        if (IsChecked(kSecondGroup[i])) {
            // The second group's result is looked up in a table, so it need not equal the button's
            // position.
            mSecondChoice = kSecondGroupIndex[i];
            break;
        }
    Close();
}

void cEditorChoiceDialog::Cancel()
{
    mOpen = false;
    mCancelled = true;
    Close();
}

// Ends the modal state while the window still exists, then unhooks this object and unloads the
// layout. A second call finds no layout and leaves the window alone.
void cEditorChoiceDialog::Close()
{
    AddRef(); // the dialog window's procedures may hold the last reference
    if (IWindow* dialog = GetDialogWindow()) {
        WindowManager* manager = Zo::AxlWin::GetWindowManager();
        if (manager && manager->IsModal(static_cast<Window*>(dialog))) {
            dialog->SetFlags(kWinVisible, false);
            OV::UI::EndModal(dialog, 0, false);
        }
    }
    if (mpLayout) {
        if (IWindow* dialog = GetDialogWindow())
            dialog->RemoveWinProc(this);
        mpLayout->SetCallback(nullptr, nullptr);
        mpLayout->Unload(false);
        mpLayout->Release();
        mpLayout = nullptr;
    }
    mOpen = false;
    // May delete this object, so Accept, Cancel and HandleMessage use no member after Close
    // returns.
    Release();
}

bool cEditorChoiceDialog::HandleMessage(WinMessage& message)
{
    // These two arrive when AttachDialog or Close adds or removes the procedure, so they go to the
    // base class before the layout is looked at.
    if (message.mType == kMsgWinProcAdded || message.mType == kMsgWinProcRemoved)
        return WinProcBase::HandleMessage(message);
    if (!mpLayout || !mpLayout->GetLayout())
        return false;
    switch (message.mType) {
    case kMsgKeyDown: {
        // Keys pressed with one of these modifiers are consumed without accepting or cancelling.
        if (message.GetUInt(2) & kIgnoredModifiers)
            return true;
        const uint32_t key = message.GetUInt(1);
        if (key == kKeyEnter)
            Accept();
        else if (key == kKeyEscape)
            Cancel();
        return true;
    }
    case kMsgKeyUp:
    // Consumed like key presses, so typing is not passed on while the dialog handles messages.
    case kMsgChar:
        return true;
    case kMsgButtonClick: {
        const uint32_t command = message.GetUInt(0);
        if (command == kCancelCommand)
            Cancel();
        else if (command == kOkCommand)
            Accept();
        // Clicks on other buttons, such as the choices themselves, are reported as handled but do
        // not close the dialog.
        return true;
    }
    default:
        return false;
    }
}

} // namespace OV::Editor
