/*
 * Switches a name panel between showing a name and editing it, and passes the finished texts to
 * the name source. Window messages start and end editing through SetEditing, which does the
 * commit; the source's own notices come in through HandleMessage and only refresh the windows.
 * Windows are looked up by id in the panel each time, and one that is missing is skipped. Init
 * must come before use, and Shutdown while the panel still exists.
 */
#include "editor/ui/EditorNameBox.h"

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/shell/window/CanvasMessage.h"
#include "editor/parts/NameCharacters.h"
#include "editor/ui/NameSourceMessage.h"
#include "ui/flash/IUISounds.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindowManager.h"
#include "ui/windows/UIWindowIdentity.h"

namespace {

constexpr uint32_t kHandledIds[] = {kMsgNameSourceName, kMsgNameSourceSecondText, cEditorNameBox::kMsgRawInput};

} // namespace

cEditorNameBox::cEditorNameBox() = default;

int32_t cEditorNameBox::Release()
{
    const int32_t left = --mRefCount;
    if (left <= 0)
        delete this;
    return left;
}

void* cEditorNameBox::Cast(uint32_t id)
{
    return id == kCastNameBox || id == kCastBase || id == kCastWinProc ? this : nullptr;
}

void* cEditorNameBox::CharFilter::Cast(uint32_t id)
{
    return id == kCastBase || id == kCastCharFilter || id == kCastWinProc ? this : nullptr;
}

bool cEditorNameBox::CharFilter::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    (void)window;
    // True is answered only for a character that IsAllowedNameChar rejects, which reports it as
    // handled; every other message gets false.
    return message.mType == kMsgCharacter && !IsAllowedNameChar(char16_t(message.mKey));
}

void cEditorNameBox::SetServices(IUIWindowManager* windows, nAudio::IUISounds* sounds)
{
    // Both pointers are kept without a reference, so the services must outlive their use here.
    // Either may be null: focus and name generation, or the sounds, are then left out.
    mpWindows = windows;
    mpSounds = sounds;
}

IUIWindow* cEditorNameBox::Find(uint32_t id) const { return mpPanel ? mpPanel->FindChild(id) : nullptr; }

void cEditorNameBox::Show(uint32_t id, bool show) const
{
    if (IUIWindow* window = Find(id))
        window->SetFlag(kWindowFlagVisible, show);
}

void cEditorNameBox::SetEditingFlag(uint32_t id, bool on) const
{
    IUIWindow* window = Find(id);
    auto* control = window ? static_cast<IWindowControl*>(window->CastInterface(kWindowControlInterface)) : nullptr;
    // Only the editing bit changes; the control's other flags are read back and kept.
    if (control)
        control->SetFlags(on ? control->GetFlags() | kEditingFlag : control->GetFlags() & ~kEditingFlag);
}

void cEditorNameBox::Init(IEditorNameSource* source, IUIWindow* panel, bool editable, uint32_t nameKind)
{
    mpPanel = panel;
    mEditable = editable;
    // A box that is not editable gets kind 0, which keeps the generator frame hidden in
    // SetEditing.
    mNameKind = editable ? nameKind : 0;
    // Set directly and not through SetEditing, so that setting up neither commits a text nor plays
    // the sound.
    mEditing = false;
    SetSource(source);
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
    {
        for (const uint32_t id : kHandledIds)
            server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
        mHandlerAdded = true;
    }
    if (IUIWindow* frame = Find(kFrame))
    {
        frame->SetFlag(kWindowFlagVisible, true);
        frame->AddWindowProcedure(this);
    }
    // A box that only shows its name takes the look of the static frame.
    if (!editable)
    {
        IUIWindow* frame = Find(kFrame);
        IUIWindow* look = Find(kStaticLook);
        uint32_t states[IUIWindow::kDrawableStateCount];
        if (frame && look && look->GetDrawableStates(states))
            frame->SetDrawableStates(states);
    }
    // The result is remembered so that Shutdown removes the filter only if it was attached.
    if (IUIWindow* edit = Find(kTextEdit))
        mFilterAttached = edit->AddWindowProcedure(&mCharFilter);
}

void cEditorNameBox::Shutdown()
{
    // The procedures are removed through the panel's windows, and mpPanel itself is not cleared
    // here.
    if (mFilterAttached)
        if (IUIWindow* edit = Find(kTextEdit))
            edit->RemoveWindowProcedure(&mCharFilter);
    mFilterAttached = false;
    if (IUIWindow* frame = Find(kFrame))
        frame->RemoveWindowProcedure(this);
    if (mHandlerAdded)
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            for (const uint32_t id : kHandledIds)
                server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, Zo::Messaging::kPriorityAny);
    mHandlerAdded = false;
    mpSource = nullptr;
}

void cEditorNameBox::SetSource(IEditorNameSource* source)
{
    mpSource = source;
    // Dropping the source leaves the last texts on show.
    if (!source)
        return;
    SetText(source->GetName());
    if (IUIWindow* second = Find(kSecondText))
        second->SetCaption(source->GetSecondText());
}

void cEditorNameBox::SetText(const std::u16string& text)
{
    // Only the label gets the default text. The edit keeps the real, possibly empty, text, so the
    // default can never be committed as a name.
    if (IUIWindow* label = Find(kLabel))
        label->SetCaption(text.empty() ? mDefaultText : text);
    if (IUIWindow* edit = Find(kTextEdit))
        edit->SetCaption(text);
}

void cEditorNameBox::SetDefaultText(const std::u16string& text)
{
    mDefaultText = text;
    IUIWindow* edit = Find(kTextEdit);
    // The current text is taken from the edit because the label may be showing the old default.
    SetText(edit ? edit->GetCaptionText() : std::u16string());
}

void cEditorNameBox::SetThirdText(const std::u16string& text)
{
    if (IUIWindow* third = Find(kThirdText))
        third->SetCaption(text);
}

std::u16string cEditorNameBox::GetThirdText()
{
    IUIWindow* third = Find(kThirdText);
    return third ? third->GetCaptionText() : std::u16string();
}

void cEditorNameBox::PlaySound(uint32_t id, uint32_t value)
{
    if (mpSounds)
        mpSounds->StartSound(id, value);
}

void cEditorNameBox::SetEditing(bool on)
{
    // A call that changes nothing must not commit again or repeat the sound. The new state is
    // stored before any window is touched, so a nested call with the same value also stops here.
    if (on == mEditing)
        return;
    mEditing = on;
    SetEditingFlag(kFrame, on);
    SetEditingFlag(kSecondFrame, on);
    IUIWindow* edit = Find(kTextEdit);
    IUIWindow* second = Find(kSecondText);
    if (on)
    {
        // A box that is not editable can still come here through kMsgFocus. It keeps its label and
        // leaves the text edit alone, but its second text is enabled.
        if (mEditable && edit)
        {
            edit->SetFlag(kWindowFlagVisible, true);
            if (auto* textEdit = static_cast<IUITextEdit*>(edit->CastInterface(kUITextEditInterface)))
                textEdit->SetSelection(int32_t(edit->GetCaptionText().size()), 0);
            if (mpWindows)
                mpWindows->SetFocus(edit, 0);
        }
        if (mEditable)
            Show(kLabel, false);
        if (second)
            second->SetEnabled(true);
        if (mNameKind != 0)
            Show(kGeneratorFrame, true);
        AppLog("editor: the name box is editing the name");
    }
    else
    {
        if (mEditable && edit)
        {
            edit->SetFlag(kWindowFlagVisible, false);
            // The name is trimmed before it is used, so "  Rex " is committed as "Rex". A text of
            // blanks alone counts as empty: the source keeps its name, which is put back into the
            // windows.
            std::u16string text = edit->GetCaptionText();
            TrimWideString(text);
            if (!text.empty())
            {
                SetText(text);
                if (mpSource)
                    mpSource->SetName(text);
                AppLog("editor: the name box named the creation \"%s\"", ConvertToString8FromString16(text).c_str());
            }
            else if (mpSource)
                SetText(mpSource->GetName());
        }
        Show(kLabel, true);
        if (second)
        {
            // The second text goes to the source as typed, without trimming and even when empty.
            if (mpSource)
                mpSource->SetSecondText(second->GetCaptionText());
            second->SetEnabled(false);
        }
        Show(kGeneratorFrame, false);
    }
    // Reached on both the start and the end of editing, but only when the state really changed.
    PlaySound(kSoundEditing, kSoundEditingValue);
}

bool cEditorNameBox::Focus(uint32_t id)
{
    IUIWindow* window = Find(id);
    if (!window)
        return false;
    if (mpWindows)
        mpWindows->SetFocus(window, 0);
    // True means that the window exists, even when there is no window manager to give it the
    // focus.
    return true;
}

bool cEditorNameBox::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    // The sender tells which control had the key; the window is used only when no sender is given.
    IUIWindow* from = message.mpSender ? message.mpSender : window;
    if (message.mType == kMsgKey && message.mKey == kKeyTab)
    {
        const uint32_t control = from ? from->GetControlID() : 0;
        if (control == kTextEdit)
            return Focus(kSecondText);
        // Tab goes round from the text edit to the second text, then to the third if the panel has
        // one, and back to the text edit.
        if (control == kSecondText)
            return Find(kThirdText) ? Focus(kThirdText) : Focus(kTextEdit);
        if (control == kThirdText)
            return Focus(kTextEdit);
        return false;
    }
    if (message.mType == kMsgKey && (message.mKey == kKeyEnter || message.mKey == kKeyEscape))
    {
        // Enter and Escape end editing alike, and both commit the typed name. With a blocking
        // modifier held, or when not editing, the key is left to others.
        if (!mEditing || (message.mModifiers & kBlockingModifiers) != 0)
            return false;
        SetEditing(false);
        // The text edit has just been hidden, so the focus is moved on to the panel.
        if (mpWindows && mpPanel)
            mpWindows->SetFocus(mpPanel, 0);
        return true;
    }
    // A press of the left button on the frame (the label lets it through) starts editing; the
    // text edit's command, which Enter in it sends, ends it as Enter does.
    if (message.mType == kMsgPointerDown && message.mButton == kLeftButton && !mEditing && mEditable)
    {
        SetEditing(true);
        return true;
    }
    // If the Enter key has already ended editing above, mEditing is false and this command does
    // not commit a second time.
    if (message.mType == kMsgEditCommand && message.mControl == kTextEdit && mEditing)
    {
        SetEditing(false);
        if (mpWindows && mpPanel)
            mpWindows->SetFocus(mpPanel, 0);
        return true;
    }
    if (message.mType == kMsgFocus && message.mValue == 1)
    {
        // A control value of 1 starts editing and any other ends it. Unlike the press on the
        // frame, this does not ask whether the box is editable.
        SetEditing(message.mControl == 1);
        return true;
    }
    if (message.mType == kMsgCommand && message.mControl == kGeneratorButton)
    {
        PlaySound(kSoundGenerate, mpSounds ? mpSounds->GetCurrentValue() : 0);
        // A generated name goes only into the windows; the source learns of it when editing ends.
        // If generation fails, the present text stays.
        std::u16string name;
        if (mpWindows && mpWindows->GenerateName(mNameKind, name))
            SetText(name);
        return true;
    }
    return false;
}

bool cEditorNameBox::HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message)
{
    if (id == kMsgRawInput)
    {
        const auto* canvas = dynamic_cast<const CanvasMessage*>(message);
        const auto* event = canvas ? canvas->Payload<CanvasInputEvent>() : nullptr;
        // Raw input matters only while editing, when a press outside the frame has to end it.
        if (!mEditing || !event || event->kind != CanvasInputEvent::kKindMouseButton || event->button.button != 1000 ||
            event->button.pressed != 1)
            return false;
        float x = 0.0f;
        float y = 0.0f;
        IUIWindow* under = nullptr;
        if (mpWindows)
        {
            mpWindows->ConvertRawPosition(event->button.x, event->button.y, x, y);
            under = mpWindows->FindWindowAt(x, y);
        }
        IUIWindow* frame = Find(kFrame);
        bool inside = false;
        // Climbs from the window under the pointer towards the root, so a press on any descendant
        // of the frame counts as inside. With no window found, or no window manager, the press
        // counts as outside.
        for (IUIWindow* walk = under; walk && !inside; walk = walk->GetParent())
            inside = IsSameUIWindow(walk, frame);
        if (!inside)
            SetEditing(false);
        // The press is answered with true on both paths, inside the frame as well as outside.
        return true;
    }
    const auto* changed = dynamic_cast<const cNameSourceMessage*>(message);
    // Notices about another source are left alone, as is everything while no source is set.
    if (!changed || !mpSource || changed->mpSource != mpSource)
        return false;
    if (id == kMsgNameSourceSecondText)
    {
        if (IUIWindow* second = Find(kSecondText))
            second->SetCaption(changed->mText);
        return true;
    }
    if (id == kMsgNameSourceName)
    {
        // SetText does not call the source's SetName, so showing a notice cannot set off another
        // one.
        SetText(changed->mText);
        return true;
    }
    return false;
}
