/*
 * Implements a push, toggle or radio button that turns mouse, key and focus events into state bits
 * and sends notifications when it is activated. Input handlers change the state through
 * SetButtonState; that and the layout setters mark the button pending, and the next OnUpdate runs
 * ApplyPendingChanges once to redo the layout, the caption colour and the radio group. The enabled
 * condition lives twice, as a window flag and as a state bit, and SetButtonState and SetFlags
 * carry a change of one over to the other. Painting and sizing share mCaption and mLayout, so the
 * rectangles must be current before text is measured against them.
 */
#include "ui/controls/button/WinButton.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "text/layout/TextStyle.h"
#include "text/layout/Typesetter.h"
#include "ui/controls/button/ButtonDrawables.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"

namespace Zo::AxlWin {

namespace {

constexpr float kMinimumSide = 14.0f;
// The parts Paint hands to the draw call; measuring goes through LayOut, which asks for all parts.
constexpr uint32_t kCaptionParts = ZoText::LineLayout::kAppendGlyphIds | ZoText::LineLayout::kAppendPositions;

// Property accessors receive the address of the field block, not of the window. mpOwner, set in
// the constructor, leads back to the button.
WinButton* OwnerOf(const ValueRef& object)
{
    return object.mpAddress ? static_cast<WinButtonFields*>(object.mpAddress)->mpOwner : nullptr;
}

bool LocateWindowBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinButton* button = OwnerOf(object);
    if (!button)
        return false;
    ClassValueRef base;
    // The qualified call matters: the virtual one would return the button's own record, and the
    // base link would point back at itself.
    button->Window::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

// The button state word is the window's visual state.
bool LocateState(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinButton* button = OwnerOf(object);
    if (!button)
        return false;
    // A value loaded through this address lands in the state word directly, without
    // SetButtonState, so OnLoaded has to bring the enabled bit back in line afterwards.
    ClassValueRef base;
    button->Window::GetClassDescriptor(base);
    out = {BuiltInTypeRecord(kTypeInt32), static_cast<char*>(base.mpAddress) + offsetof(WindowFields, mVisualState),
           1};
    return true;
}

void PostLoad(ISerializable* object)
{
    if (auto* button = static_cast<WinButton*>(object->AsInterface(kIID_IWinButton)))
        button->OnLoaded();
}

const PropertyAccessor kBaseAccessor{nullptr, nullptr, &LocateWindowBase};
const PropertyAccessor kStateAccessor{nullptr, nullptr, &LocateState};

// The base link and ButtonState carry offset 0 because their accessors compute the address; the
// other offsets count from the start of WinButtonFields. mpOwner has no entry and so keeps the
// constructor's value.
const PropertyDescriptor kWinButtonProperties[] = {
    {nullptr, &kBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"ButtonState", &kStateAccessor, 0xEEC1D001u, kTypeInt32, 0, 1},
    {"ButtonFlags", nullptr, 0xEEC1D002u, kTypeUInt32, offsetof(WinButtonFields, mButtonFlags), 1},
    {"ButtonType", nullptr, 0xEEC1D003u, kTypeUInt32, offsetof(WinButtonFields, mButtonType), 1},
    {"ImagePlacement", nullptr, 0xEEC1D004u, kTypeUInt32, offsetof(WinButtonFields, mImagePlacement), 1},
    {"Group", nullptr, 0xEEC1D005u, kTypeUInt32, offsetof(WinButtonFields, mGroup), 1},
    {"CaptionMargins", &MarginsAccessor().mAccessor, 0xEEC1D006u, kTypeStruct,
     offsetof(WinButtonFields, mCaptionMargins), 1},
    {"CaptionOffset", nullptr, 0xEEC1D00Au, kTypePointF, offsetof(WinButtonFields, mCaptionOffset), 1},
    {"CaptionColors", nullptr, 0xEEC1D00Bu, kTypeUInt32, offsetof(WinButtonFields, mCaptionColors), 8},
    {"CaptionShadow", &ShadowParamsAccessor().mAccessor, kPropShadow, kTypeStruct, offsetof(WinButtonFields, mShadow),
     1},
};

const TypeRecord kWinButtonRecord{kRecordClass, kCID_WinButton, sizeof(WinButtonFields), kWinButtonProperties,
                                  uint32_t(std::size(kWinButtonProperties)), nullptr, nullptr, &PostLoad};

IClassObject* CreateWinButtonObject(ICoreAllocator* allocator)
{
    WinButton* button = NewAllocated<WinButton>("AxlWin/Zo::AxlWinControls::WinButton", allocator);
    return button ? static_cast<IWindow*>(button) : nullptr;
}

cWinClassFactory gWinButtonFactory(kCID_WinButton, "WinButton", &CreateWinButtonObject);

} // namespace

bool RegisterWinButton()
{
    return RegisterWinFactory(gWinButtonFactory);
}

const TypeRecord& WinButton::Record()
{
    return kWinButtonRecord;
}

// Returns null when either allocation fails. On success no reference has been taken on the
// caller's behalf.
WinButton* WinButton::CreateButton(uint32_t type, uint32_t flags, uint32_t group)
{
    WinButton* button = NewAllocated<WinButton>("AxlWin/WinButton", GetAllocator());
    if (!button)
        return nullptr;
    button->SetButtonType(type);
    button->SetButtonFlags(flags);
    button->SetGroup(group);
    auto* face = NewAllocated<ButtonDrawableStandard>("AxlWin/ButtonDrawableStandard", GetAllocator());
    if (!face)
    {
        // Nothing holds the new button yet, so taking and dropping one reference destroys it by
        // way of its normal count.
        button->AddRef();
        button->Release();
        return nullptr;
    }
    // The local reference keeps the face alive while the button takes it over, and is dropped once
    // the button holds it.
    face->AddRef();
    button->SetButtonDrawable(face);
    face->Release();
    // UpdateCaptionColor uses entry 0 for a plain enabled button and entry 3 for a highlighted
    // one.
    button->SetCaptionColor(0, 0xFF00044Au);
    button->SetCaptionColor(3, 0xFF0055E6u);
    return button;
}

WinButton::WinButton()
{
    mB.mpOwner = this;
    // The state bit has to start equal to the window flag, because SetFlags acts only when it
    // finds the two different.
    if (GetFlags() & kWinEnabled)
        Window::SetState(GetState() | kButtonEnabled);
    // Pending from the start: the first Update lays the caption out.
    Window::SetFlags(kWinUpdates, true);
}

WinButton::~WinButton() = default;

void* WinButton::AsInterface(uint32_t id)
{
    if (id == kIID_IWinButton)
        return this;
    return Window::AsInterface(id);
}

void WinButton::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mB;
    out.mCount = 1;
    out.mClassId = kCID_WinButton;
}

// Several setters in a row cost one pass: the first call raises kWinUpdates, and later ones return
// at once until ApplyPendingChanges has lowered both marks.
void WinButton::MarkPending()
{
    if (mbPending)
        return;
    mbPending = true;
    Window::SetFlags(kWinUpdates, true);
}

void WinButton::SetStateBit(uint32_t mask, bool on)
{
    SetButtonState(on ? GetState() | mask : GetState() & ~mask);
}

// Replays the current holder of focus 1, the mouse, through OnFocusChanged so that highlighted and
// pressed are derived afresh. Without a host the holder counts as null, which clears both bits.
void WinButton::RefreshMouseFocus()
{
    IWindowHost* host = GetWindowManager();
    OnFocusChanged(1, host ? host->GetFocus(1) : nullptr);
}

// ---- state -------------------------------------------------------------------------------

void WinButton::SetButtonState(uint32_t state)
{
    const uint32_t old = GetState();
    // Besides saving work, this return ends the recursion: RefreshMouseFocus comes back here
    // through OnFocusChanged.
    if (state == old)
        return;
    Window::SetState(state);
    MarkPending();
    const bool enabled = (GetFlags() & kWinEnabled) != 0;
    // The flag is written only if the enabled bit changed and the flag disagrees with it. When the
    // change started in SetFlags, the flag already matches, so this block is skipped and SetFlags
    // refreshes the focus itself.
    if (((old ^ state) & kButtonEnabled) && ((state & kButtonEnabled) != 0) != enabled)
    {
        Window::SetFlags(kWinEnabled, (state & kButtonEnabled) != 0);
        RefreshMouseFocus();
    }
}

void WinButton::SetButtonStateFlag(uint32_t mask, bool on)
{
    SetStateBit(mask, on);
}

void WinButton::SetFlags(uint32_t mask, bool on)
{
    Window::SetFlags(mask, on);
    if (!(mask & kWinEnabled))
        return;
    const bool enabled = (GetFlags() & kWinEnabled) != 0;
    if (enabled == HasBit(kButtonEnabled))
        return;
    SetButtonStateFlag(kButtonEnabled, enabled);
    MarkPending();
    RefreshMouseFocus();
}

void WinButton::RecalcArea()
{
    // mFace and mCaption are derived from the real area, so a new area makes them stale.
    MarkPending();
    Window::RecalcArea();
}

bool WinButton::HitTest(float x, float y)
{
    const WinTransform& toLocal = GetScreenToLocal();
    const float sx = toLocal.At(0, 0), sy = toLocal.At(1, 1);
    // A screen-to-local scale above 1 means the button is shown smaller than its layout size. The
    // point is then pulled towards the centre, which enlarges the target: with width 40 and sx =
    // 2, x = 60 becomes (60 - 20) / 2.2 + 20 = 38.2 and falls inside. One axis above 1 brings in
    // both, so an axis at scale 1 still gains a tenth.
    if (sx > 1.0f || sy > 1.0f)
    {
        const float cx = GetRealArea().Width() / 2.0f, cy = GetRealArea().Height() / 2.0f;
        x = (x - cx) / (sx * 1.1f) + cx;
        y = (y - cy) / (sy * 1.1f) + cy;
    }
    return Window::HitTest(x, y);
}

// ---- setters -----------------------------------------------------------------------------

void WinButton::SetButtonType(uint32_t type)
{
    mB.mButtonType = type;
    MarkPending();
}

void WinButton::SetButtonFlags(uint32_t flags)
{
    mB.mButtonFlags = flags;
    MarkPending();
}

void WinButton::SetButtonFlag(uint32_t mask, bool on)
{
    SetButtonFlags(on ? mB.mButtonFlags | mask : mB.mButtonFlags & ~mask);
}

void WinButton::SetImagePlacement(uint32_t placement)
{
    mB.mImagePlacement = placement;
    MarkPending();
}

void WinButton::SetGroup(uint32_t group)
{
    mB.mGroup = group;
    MarkPending();
}

void WinButton::SetCaptionColor(uint32_t index, uint32_t argb)
{
    // Indexes past 7 are ignored. A colour does not affect the layout, so it is resolved at once
    // and the button is not marked pending.
    if (index > 7 || mB.mCaptionColors[index] == argb)
        return;
    mB.mCaptionColors[index] = argb;
    UpdateCaptionColor();
}

void WinButton::GetCaptionMargins(float& left, float& top, float& right, float& bottom) const
{
    left = mB.mCaptionMargins.mLeft;
    top = mB.mCaptionMargins.mTop;
    right = mB.mCaptionMargins.mRight;
    bottom = mB.mCaptionMargins.mBottom;
}

void WinButton::SetCaptionMargins(float left, float top, float right, float bottom)
{
    mB.mCaptionMargins = {left, top, right, bottom};
    MarkPending();
}

void WinButton::GetCaptionOffset(float& x, float& y) const
{
    x = mB.mCaptionOffset[0];
    y = mB.mCaptionOffset[1];
}

void WinButton::SetCaptionOffset(float x, float y)
{
    mB.mCaptionOffset[0] = x;
    mB.mCaptionOffset[1] = y;
    MarkPending();
}

void WinButton::SetButtonDrawable(ButtonDrawable* drawable)
{
    // The image size feeds LayoutCaption, so a new face needs a new layout as well. Null removes
    // the face, and Paint then falls back to the window's own painting.
    SetDrawable(drawable ? drawable->GetDrawable() : nullptr);
    MarkPending();
}

ButtonDrawable* WinButton::GetButtonDrawable() const
{
    IDrawable* drawable = GetDrawable();
    // ButtonDrawable::AsInterface adds no reference, so the pointer is borrowed from the button
    // and must not be released by the caller.
    return drawable ? static_cast<ButtonDrawable*>(drawable->AsInterface(kIID_IButtonDrawable)) : nullptr;
}

void WinButton::SetCaptionShadow(const ShadowParams& shadow)
{
    mB.mShadow = shadow;
    MarkPending();
}

void WinButton::AutoSize(bool wrap)
{
    // Pending changes go first because SizeToCaption measures against mCaption, which could
    // otherwise still describe old margins, placement or size.
    ApplyPendingChanges();
    SizeToCaption(wrap);
    Invalidate();
}

// ---- input -------------------------------------------------------------------------------

bool WinButton::Activate(uint32_t modifiers)
{
    // A disabled button reports the activation as handled, but changes nothing and sends nothing.
    if (!(GetFlags() & kWinEnabled))
        return true;
    // The state changes before the messages are built, so they carry the new checked value. A
    // radio button is only ever set here, not cleared; kButtonJustChecked shields it from a
    // sibling's pass until its own ApplyPendingChanges has run.
    if (mB.mButtonType == kButtonToggle)
        SetStateBit(kButtonChecked, !HasBit(kButtonChecked));
    else if (mB.mButtonType == kButtonRadio)
        SetButtonState(GetState() | kButtonChecked | kButtonJustChecked);
    const uint32_t command = GetCommandID();
    const uint32_t checked = HasBit(kButtonChecked) ? 1u : 0u;
    WinMessage click = MakeMessage(kMsgButtonClick, nullptr, this);
    // Slot 0 falls back to the control id when there is no command: command 0 with control id 12
    // sends 12 in slot 0 and 0 in slot 1.
    click.SetUInt(0, command ? command : GetControlID()).SetUInt(1, command).SetUInt(2, checked).SetUInt(3, modifiers);
    SendNotification(click);
    if (mB.mButtonType == kButtonPush)
    {
        WinMessage message = MakeMessage(kMsgCommand, nullptr, this);
        message.SetUInt(0, command);
        SendNotification(message);
    }
    else
    {
        WinMessage message = MakeMessage(kMsgToggleCommand, nullptr, this);
        message.SetUInt(0, command).SetUInt(1, 0).SetUInt(2, checked);
        SendNotification(message);
    }
    return true;
}

bool WinButton::OnMouseDown(float, float, uint32_t, uint32_t held)
{
    // Only the primary button held on its own starts a press; with the middle or secondary button
    // also down the event is left to others.
    if (!(held & kHeldPrimary) || (held & (kHeldMiddle | kHeldSecondary)))
        return false;
    IWindowHost* host = GetWindowManager();
    // Capture lets the release reach this button even after the pointer has left it; OnMouseUp
    // gives it back.
    if (host && !HasCapture(1))
        host->SetCapture(1, this);
    if (!HasBit(kButtonPressed) && HasBit(kButtonHighlighted))
    {
        SetStateBit(kButtonPressed, true);
        if (mB.mButtonFlags & kButtonActOnPress)
            Activate(held);
    }
    return true;
}

bool WinButton::OnMouseUp(float, float, uint32_t, uint32_t held)
{
    // The primary button still being down means that another one was released, so the press goes
    // on.
    if (held & kHeldPrimary)
        return false;
    if (IWindowHost* host = GetWindowManager(); host && HasCapture(1))
        host->ReleaseCapture(1, this);
    // OnFocusChanged clears kButtonPressed when the mouse focus leaves, so a release outside the
    // button does not activate it. The bit is cleared before Activate, so the messages go out with
    // the button already up.
    if (HasBit(kButtonPressed))
    {
        SetStateBit(kButtonPressed, false);
        if (!(mB.mButtonFlags & kButtonActOnPress))
            Activate(held);
    }
    return true;
}

namespace {

// Key messages a button takes: p0 1, or the controller button 0x7D8.
bool TakesKey(uint32_t source, uint32_t code)
{
    // Source 0 is refused even with code 0x7D8, while source 1 is taken with whatever code it
    // carries.
    if (source == 0)
        return false;
    return source == 1 || code == 0x7D8u;
}

} // namespace

bool WinButton::OnKeyDown(uint32_t source, uint32_t code, uint32_t modifiers)
{
    if (!TakesKey(source, code))
        return false;
    // Repeated key-down messages for a held key find the bit already set, so an act-on-press
    // button is activated once per press.
    if (!HasBit(kButtonPressed))
    {
        SetStateBit(kButtonPressed, true);
        if (mB.mButtonFlags & kButtonActOnPress)
            Activate(modifiers);
    }
    return true;
}

bool WinButton::OnKeyUp(uint32_t source, uint32_t code, uint32_t modifiers)
{
    // Capture together with pressed means that the mouse owns the current press, so a key release
    // must neither end it nor activate the button.
    if (HasCapture(1) && HasBit(kButtonPressed))
        return false;
    if (!TakesKey(source, code))
        return false;
    if (HasBit(kButtonPressed))
    {
        SetStateBit(kButtonPressed, false);
        if (!(mB.mButtonFlags & kButtonActOnPress))
            Activate(modifiers);
    }
    return true;
}

bool WinButton::OnFocusChanged(uint32_t index, IWindow* owner)
{
    if (!(GetFlags() & kWinEnabled))
    {
        // A disabled button keeps at most kButtonJustChecked: highlighted, pressed and focused are
        // dropped, and so is checked.
        SetButtonState(GetState() & kButtonJustChecked);
        return false;
    }
    const bool mine = owner == static_cast<IWindow*>(this);
    uint32_t state = GetState();
    if (index == 1)
    {
        if (mine)
        {
            state |= kButtonHighlighted;
            // With the mouse captured, moving back onto the button presses it again. Without
            // capture, arriving highlights it and ends any press.
            state = HasCapture(1) ? state | kButtonPressed : state & ~kButtonPressed;
        }
        else
            state &= ~(kButtonHighlighted | kButtonPressed);
    }
    else
    {
        // Losing the focus also drops a press begun by key, so a later key-up finds nothing to
        // activate.
        state = mine ? state | kButtonFocused : state & ~(kButtonFocused | kButtonPressed);
    }
    SetButtonState(state);
    return true;
}

bool WinButton::OnUpdate()
{
    ApplyPendingChanges();
    return true;
}

// ---- pending changes, caption ------------------------------------------------------------

void WinButton::ApplyPendingChanges()
{
    if (!mbPending)
        return;
    // Both marks are lowered before the work starts, so a change made during this pass can mark
    // the button pending again instead of being lost.
    mbPending = false;
    Window::SetFlags(kWinUpdates, false);
    LayoutCaption();
    UpdateCaptionColor();
    // Group 0 means no grouping, and siblings are matched by parent and group, not by button type.
    // Say A is checked and B was just clicked: B's pass clears A, and if A's pass runs first it
    // skips B because of kButtonJustChecked. B ends up as the checked one in either order.
    if (mB.mButtonType == kButtonRadio && HasBit(kButtonChecked) && mB.mGroup != 0)
        if (Window* parent = GetParent())
            for (Window* child : parent->GetChildren())
            {
                if (child == this)
                    continue;
                auto* sibling = static_cast<WinButton*>(child->AsInterface(kIID_IWinButton));
                if (sibling && sibling->GetGroup() == mB.mGroup && !(sibling->GetState() & kButtonJustChecked))
                    sibling->SetButtonStateFlag(kButtonChecked, false);
            }
    if (HasBit(kButtonJustChecked))
    {
        // Cleared without marking the button pending again.
        Window::SetState(GetState() & ~kButtonJustChecked);
    }
    Invalidate();
}

void WinButton::UpdateCaptionColor()
{
    const uint32_t* c = mB.mCaptionColors;
    const uint32_t s = GetState();
    const bool enabled = (GetFlags() & kWinEnabled) != 0;
    // A zero entry counts as unset, and the search moves on down the chain below, whose order is
    // the priority. With entry 2 zero and entry 3 set, a button both pressed and highlighted takes
    // entry 3. When nothing matches, as for a disabled button with entry 1 zero and no other state
    // bits, mCurrentColor keeps its last value.
    auto pick = [&](bool applies, uint32_t index) {
        if (applies && c[index] != 0)
        {
            mCurrentColor = c[index];
            return true;
        }
        return false;
    };
    const bool checked = (s & kButtonChecked) != 0;
    const bool pressed = (s & kButtonPressed) != 0;
    const bool highlighted = (s & kButtonHighlighted) != 0;
    (void)(pick(!enabled, 1) || pick(checked && pressed, 6) || pick(checked && highlighted, 5) || pick(checked, 4) ||
           pick(pressed, 2) || pick(highlighted, 3) || pick((s & kButtonFocused) != 0, 7) || pick(enabled, 0));
    Invalidate();
}

uint32_t WinButton::GetCurrentCaptionColor()
{
    // Resolves the colour early but leaves the pending mark standing, because the layout and the
    // radio group are still due.
    if (mbPending)
        UpdateCaptionColor();
    return mCurrentColor;
}

void WinButton::LayoutCaption()
{
    const float w = GetRealArea().Width(), h = GetRealArea().Height();
    mFace = mCaption = {0.0f, 0.0f, w, h};
    const uint32_t flags = mB.mButtonFlags;
    float image[2] = {0.0f, 0.0f};
    if ((flags & (kButtonImageBeside | kButtonImageCentredV)) && GetDrawable())
        if (!GetDrawable()->GetDimensions(image, 0, 0))
            image[0] = image[1] = 0.0f;
    const float iw = image[0], ih = image[1];
    // The width is split only if the image leaves room. With w = 100 and iw = 20, placement 1
    // gives the face 0 to 20 and the caption 20 to 100, placement 2 gives the face 80 to 100 and
    // the caption 0 to 80, and placement 3 puts both at 40 to 60. Other values leave both at full
    // width.
    if ((flags & kButtonImageBeside) && w > iw)
    {
        switch (mB.mImagePlacement)
        {
        case 1:
            mFace.mLeft = 0.0f;
            mFace.mRight = iw;
            mCaption.mLeft = iw;
            mCaption.mRight = w;
            break;
        case 2:
            mFace.mLeft = w - iw;
            mFace.mRight = w;
            mCaption.mLeft = 0.0f;
            mCaption.mRight = w - iw;
            break;
        case 3:
            mFace.mLeft = mCaption.mLeft = (w - iw) / 2.0f;
            mFace.mRight = mCaption.mRight = mFace.mLeft + iw;
            break;
        default:
            break;
        }
    }
    if ((flags & kButtonImageCentredV) && h > ih)
    {
        // With h = 30 and ih = 10 the face runs from 10 to 20. The caption keeps the full height.
        mFace.mTop = (h - ih) / 2.0f;
        mFace.mBottom = mFace.mTop + ih;
    }
    // Margins come last because they apply to whatever part the caption was given above. Large
    // ones can take the width below zero, a case GetPreferredSize covers by measuring with a width
    // of 100.
    mCaption.mLeft += mB.mCaptionMargins.mLeft;
    mCaption.mTop += mB.mCaptionMargins.mTop;
    mCaption.mRight -= mB.mCaptionMargins.mRight;
    mCaption.mBottom -= mB.mCaptionMargins.mBottom;
}

bool WinButton::GetStyle(ZoText::TextStyle& out) const
{
    ZoText::StyleManager* styles = ZoText::GetStyleManager(true);
    return styles && styles->GetStyle(GetTextStyleID(), &out) != nullptr;
}

ZoText::Typesetter& WinButton::Layout()
{
    return ManagerOrOwnTextLayout(mpOwnLayout);
}

void WinButton::LayOut(const ZoText::TextStyle& style, float left, float top, float right, float bottom)
{
    // The typesetter appends to mLayout, so it is emptied first. Whatever an earlier paint or
    // measurement left there is gone afterwards.
    mLayout.Reset();
    const std::u16string_view caption = GetCaption();
    Layout().LayoutInRect(caption.data(), uint32_t(caption.size()), left, top, right, bottom, &style, &mLayout,
                          ZoText::LineLayout::kAppendAll);
}

bool WinButton::Paint(PaintContext* context)
{
    // This runs before the null check, so Paint(nullptr) still refreshes mFace and mCaption.
    LayoutCaption();
    if (!context)
        return true;
    if (IDrawable* drawable = GetDrawable())
    {
        const uint32_t s = GetState();
        uint32_t look = (GetFlags() & kWinEnabled) ? 0u : 1u;
        // For toggle and radio the bits build up: highlighted, checked and pressed give 2, then
        // 0xA, then 0xB, which a radio face maps to cell 5. Or-ing in 3 turns low values 0, 1 and
        // 2 alike into 3. For a push button capture alone is enough for look 3, so it still looks
        // pressed while the pointer is dragged off it, although its pressed bit is clear.
        if (mB.mButtonType == kButtonToggle || mB.mButtonType == kButtonRadio)
        {
            if (s & kButtonHighlighted)
                look = 2;
            if (s & kButtonChecked)
                look |= 0x8;
            if (s & kButtonPressed)
                look |= 3;
        }
        else if ((s & kButtonPressed) || HasCapture(1))
            look = 3;
        else if (s & kButtonHighlighted)
            look = 2;
        drawable->Paint(context, mFace, DrawState{look, 0, GetFillColor(), GetShadeColor()});
    }
    else
        Window::Paint(context);
    const std::u16string_view caption = GetCaption();
    ZoText::TextStyle style;
    if (caption.empty() || !GetStyle(style))
        return true;
    // The caption's colour replaces the style's for this layout only (the style is a copy).
    style.mColor = mCurrentColor;
    // The offset is added to both edges on each axis, so the caption box moves without changing
    // its size or wrapping width.
    const float dx = mB.mCaptionOffset[0], dy = mB.mCaptionOffset[1];
    mLayout.Reset();
    Layout().LayoutInRect(caption.data(), uint32_t(caption.size()), mCaption.mLeft + dx, mCaption.mTop + dy,
                          mCaption.mRight + dx, mCaption.mBottom + dy, &style, &mLayout, kCaptionParts);
    IDrawContext2D* draw = context->GetDrawContext(nullptr);
    DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr;
    if (!dc)
        return true;
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    // Reading caption[0] relies on the return for an empty caption above.
    DrawTextRunWithShadow(mB.mShadow, *dc, mLayout.mGlyphIds.data(), mLayout.mPositions.data(), mLayout.GlyphCount(),
                          mCurrentColor, caption[0], manager ? manager->GetDebugByte() : 0u);
    return true;
}

bool WinButton::GetPreferredSize(uint32_t what, float* size)
{
    if (what != 0 || !size)
        return false;
    const float w = GetRealArea().Width(), h = GetRealArea().Height();
    // Filled in before the return for a button with neither image nor caption, so that caller gets
    // the current size, raised to the minimum side, along with false.
    size[0] = std::max(w, kMinimumSide);
    size[1] = std::max(h, kMinimumSide);
    float image[2] = {0.0f, 0.0f};
    const bool hasImage = GetDrawable() && GetDrawable()->GetDimensions(image, 0, 0);
    if (!hasImage)
        image[0] = image[1] = 0.0f;
    const float iw = image[0], ih = image[1];
    const std::u16string_view caption = GetCaption();
    if (!hasImage && caption.empty())
        return false;
    float tw = 0.0f, th = 0.0f;
    ZoText::TextStyle style;
    if (!caption.empty() && GetStyle(style))
    {
        const float boxWidth = mCaption.Width() < 1.0f ? 100.0f : mCaption.Width();
        LayOut(style, 0.0f, 0.0f, boxWidth, 10000.0f);
        // A caption that fits on one line is measured again with practically no width limit, so
        // the result is its natural width and does not depend on the current box. Wrapped captions
        // keep the box's line breaks.
        if (mLayout.mLineCount < 2)
            LayOut(style, 0.0f, 0.0f, 100000.0f, 10000.0f);
        const Margins& m = mB.mCaptionMargins;
        tw = mLayout.mWidth + m.mLeft + m.mRight;
        // A line height of 12, two lines and margins of 3 and 3 give 30.
        th = mLayout.LineHeight() * float(mLayout.mLineCount) + m.mTop + m.mBottom;
    }
    float width = std::max(iw, tw);
    // With iw = 16 and tw = 50, beside gives 66, placement 3 gives 16 because the caption lies
    // over the image, and without the flag the larger value, 50, counts.
    if (mB.mButtonFlags & kButtonImageBeside)
        width = mB.mImagePlacement == 3 ? iw : iw + tw;
    size[0] = std::max(width, kMinimumSide);
    size[1] = std::max(std::max(ih, th), kMinimumSide);
    return true;
}

void WinButton::SizeToCaption(bool wrap)
{
    const std::u16string_view caption = GetCaption();
    ZoText::TextStyle style;
    if (caption.empty() || !GetStyle(style))
        return;
    float textWidth = 0.0f, textHeight = 0.0f;
    if (wrap)
    {
        // Wrapping keeps the present caption width as its limit and counts every line; the other
        // branch lays out without a practical limit and takes the height of one line.
        LayOut(style, 0.0f, 0.0f, mCaption.Width(), 100000.0f);
        textWidth = mLayout.mWidth;
        textHeight = mLayout.LineHeight() * float(mLayout.mLineCount);
    }
    else
    {
        LayOut(style, 0.0f, 0.0f, 100000.0f, 100000.0f);
        textWidth = mLayout.mWidth;
        textHeight = mLayout.LineHeight();
    }
    const WinRect& area = GetArea();
    const float w = GetRealArea().Width(), h = GetRealArea().Height();
    // What lies outside the caption box, such as margins and room for the image, is preserved: a
    // real width of 100 with a caption box of 80 and text of 50 gives 70. The top left corner
    // stays where it is.
    SetLayoutArea({area.mLeft, area.mTop, area.mLeft + w - mCaption.Width() + textWidth,
                   area.mTop + h - mCaption.Height() + textHeight});
}

void WinButton::OnLoaded()
{
    // Loading writes the fields directly and bypasses the setters, so the pending mark they would
    // have raised is raised here.
    MarkPending();
    Refresh();
    // The loaded levels are fed back through their own setters for the same reason.
    mB.mShadow.SetSpreadLevel(mB.mShadow.mSpreadLevel);
    mB.mShadow.SetStrengthLevel(mB.mShadow.mStrengthLevel);
    const bool enabled = (GetFlags() & kWinEnabled) != 0;
    // The window flag wins over the loaded ButtonState. Going to Window::SetState directly keeps
    // this correction from writing the flag or replaying the mouse focus, as SetButtonState could.
    Window::SetState(enabled ? GetState() | kButtonEnabled : GetState() & ~kButtonEnabled);
}

} // namespace Zo::AxlWin
