/*
 * Shows the text the input method is composing in a small edit window over the caret of the text
 * control that had the focus. Attach picks that control as the target, takes the focus and starts
 * listening; from then on HandleMessage updates text, attributes and caret. Layout measures the
 * text and places the window again when the text changes or a result or character arrives, ending
 * in KeepInsideParent. Detach undoes Attach, and Dispose runs it first.
 */
#include "ui/windows/ime/WinComposition.h"

#include "app/shell/window/ime/ImeComposition.h"
#include "app/shell/window/ime/ImeMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/windows/ime/IMEProxy.h"

#include <algorithm>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

// Measured in place of an empty text, so that the window keeps the width and height of one
// character.
constexpr char16_t kEmptyMeasure[] = {char16_t(0x5757)};

Zo::Messaging::MessageServer* Messages()
{
    return Zo::Messaging::GetMessageServer();
}

} // namespace

// Both edges on an axis shift by the same amount, so the size stays. With a parent 800 wide, a
// window from -5 to 95 goes to 1 to 101, and one from 750 to 850 goes to 699 to 799. The far edge
// is checked last and wins when the window is wider than its parent. Without a window or parent
// nothing happens and the result is false.
bool KeepInsideParent(IWindow* window, bool applyOnlyWhenMoved)
{
    IWindow* parent = window ? window->GetParent() : nullptr;
    if (!parent)
        return false;
    const float width = parent->GetRealArea().Width(), height = parent->GetRealArea().Height();
    WinRect r = window->GetRealArea();
    const WinRect before = r;
    auto shift = [](float& low, float& high, float limit) {
        if (low <= 0.0f) {
            high += 1.0f - low;
            low = 1.0f;
        }
        if (high >= limit) {
            low -= high - (limit - 1.0f);
            high = limit - 1.0f;
        }
    };
    shift(r.mLeft, r.mRight, width);
    shift(r.mTop, r.mBottom, height);
    const bool moved = r.mLeft != before.mLeft || r.mTop != before.mTop;
    if (moved || !applyOnlyWhenMoved)
        window->SetLayoutArea(r);
    window->Invalidate();
    return moved;
}

WinComposition::WinComposition(uint32_t styleId) : mStyleId(styleId)
{
    SetControlID(kCompositionWindowId);
}

void* WinComposition::AsInterface(uint32_t id)
{
    if (id == kCastWinComposition)
        return this;
    return WinTextEdit::AsInterface(id);
}

bool WinComposition::Dispose()
{
    Detach();
    return WinTextEdit::Dispose();
}

bool WinComposition::Attach()
{
    if (mAttached)
        return true;
    mAttached = true;
    // The edit control gets the style id only here, so SetStyleId has to come before Attach.
    SetTextStyleID(mStyleId);
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    IWindow* focus = manager ? manager->GetFocus(0) : nullptr;
    if (focus && focus != manager->GetMainWindow()) { // the root holding it is no control's focus
        auto* control = static_cast<WinTextEdit*>(focus->AsInterface(kCastTextControl));
        if (!control) {
            mAttached = false;
            return false;
        }
        // This reference keeps the target alive until Detach; mpTarget is borrowed from the same
        // window and holds none of its own.
        focus->AddRef();
        mpTargetWindow = focus;
        mpTarget = control;
    }
    const bool own = mpTarget && mpTarget->TestFlags(kTextOptionOwnComposition);
    SetEditFlags(kTextOptionOwnComposition, own);
    if (own)
        SetShadeColor(0);
    SetColor(0, 0xFF000000u);
    SetColor(1, 0xFFEFEFEFu);
    SetFillColor(0xFFFFFFFFu);
    Layout();
    if (manager)
        manager->SetFocus(0, this);
    if (Zo::Messaging::MessageServer* messages = Messages())
        for (uint32_t id : {kImeMsgCompositionChanged, kImeMsgCursorMoved, kImeMsgResult})
            messages->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
    return true;
}

void WinComposition::Detach()
{
    if (!mAttached)
        return;
    // Cleared first, so that a nested call during the focus change returns at once.
    mAttached = false;
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    if (manager && mpTargetWindow) {
        // The focus goes back while the reference is still held. If it has moved on to another
        // ordinary window, it stays there.
        Window* focus = manager->GetFocus(0);
        if (focus == this || (focus && manager->IsModal(focus)))
            manager->SetFocus(0, ToWindow(mpTargetWindow));
    }
    if (mpTargetWindow)
        mpTargetWindow->Release();
    mpTargetWindow = nullptr;
    mpTarget = nullptr;
    if (Zo::Messaging::MessageServer* messages = Messages())
        for (uint32_t id : {kImeMsgCompositionChanged, kImeMsgCursorMoved, kImeMsgResult})
            messages->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, Zo::Messaging::kPriorityAny);
}

bool WinComposition::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    const auto* ime = static_cast<const ImeMessage*>(message);
    const ImeComposition* record = ime ? ime->Data<ImeComposition>() : nullptr;
    switch (messageId) {
    case kImeMsgCompositionChanged:
        if (record)
            SetComposition(*record);
        return true;
    case kImeMsgCursorMoved:
        if (record) {
            // A cursor outside the text is pulled to its ends: with 5 characters, -1 becomes 0 and
            // 9 becomes 5.
            SetCaret(uint32_t(std::clamp<int32_t>(record->mCursor, 0, int32_t(GetText().size()))), false);
            EnsureCaretVisible();
        }
        return true;
    case kImeMsgResult:
        Layout();
        return true;
    default:
        return false;
    }
}

void WinComposition::SetComposition(const ImeComposition& record)
{
    const std::u16string_view text =
        record.mpText ? std::u16string_view(record.mpText, record.mLength) : std::u16string_view();
    SetText(text, false);
    mAttributes.assign(text.size(), 0);
    // Values above 3 become 0 because there are only four colours; without attribute bytes every
    // character has 0.
    if (record.mpAttributes)
        for (size_t i = 0; i < text.size(); ++i)
            mAttributes[i] = record.mpAttributes[i] > 3 ? 0 : record.mpAttributes[i];
    Layout();
    SetCaret(uint32_t(std::clamp<int32_t>(record.mCursor, 0, int32_t(text.size()))), false);
    Invalidate();
}

void WinComposition::Layout()
{
    if (mpTargetWindow && mpTargetWindow->GetParent()) {
        float local[2] = {0.0f, 0.0f}, root[2] = {0.0f, 0.0f};
        mpTarget->GetCharacterPosition(local, mpTarget->GetCaret());
        mpTargetWindow->LocalToScreen(local[0], local[1], root);
        SetMargins(kTextMargin, kTextMargin, kTextMargin, kTextMargin);
        const std::u16string_view text = GetText();
        float ascent = 0.0f, descent = 0.0f;
        // Descent is subtracted below, so it counts as negative under the baseline: an ascent of
        // 12 and a descent of -3 give 15, with both margins 19.
        const float width = MeasureIMEText(mStyleId, text.empty() ? std::u16string_view(kEmptyMeasure, 1) : text,
                                           &ascent, &descent);
        const float top = root[1] - kTextMargin;
        SetLayoutArea({root[0], top, root[0] + width + 2.0f * kTextMargin,
                       top + ascent - descent + 2.0f * kTextMargin});
    } else {
        const WinRect& r = GetRealArea();
        SetLayoutArea({2.0f, 2.0f, 2.0f + r.Width(), 2.0f + r.Height()});
    }
    KeepInsideParent(this, false);
}

bool WinComposition::OnChar(uint32_t, char16_t character)
{
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    if (manager && mpTargetWindow) {
        // The character is not added to this window's own text; the Layout below then follows the
        // target's caret.
        WinMessage typed = MakeMessage(kMsgChar, mpTargetWindow, this);
        typed.SetUInt(0, 0).SetUInt(1, character);
        manager->SendMessage(typed, false);
    }
    Layout();
    return true;
}

} // namespace OV::UI
