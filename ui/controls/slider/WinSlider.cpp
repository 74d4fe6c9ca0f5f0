/*
 * Keeps an integer within a range and turns it into a thumb position, and pointer positions back
 * into values. Setters change the fields and raise mbNeedsLayout; UpdateLayout later computes the
 * part rectangles that painting, hit testing and ValueFromPoint share. A press records the part
 * and the starting value, captures the pointer and reports its beginning; moves and the release
 * then work from that state. Sizes and drawing are left to the attached drawable, which must
 * answer to the slider drawable's interface id for a layout to happen.
 */
#include "ui/controls/slider/WinSlider.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/slider/SliderDrawable.h"

namespace Zo::AxlWin {

namespace {

// A ValueRef carries just the address of the fields, so the way back to the slider is the mpOwner
// pointer that the constructor stores in them.
WinSlider* OwnerOf(const ValueRef& object)
{
    return object.mpAddress ? static_cast<WinSliderFields*>(object.mpAddress)->mpOwner : nullptr;
}

bool LocateSliderBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinSlider* slider = OwnerOf(object);
    if (!slider)
        return false;
    ClassValueRef base;
    // The qualified call avoids virtual dispatch, which would return the slider's own descriptor
    // again instead of the base window's.
    slider->Window::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

void PostLoad(ISerializable* object)
{
    if (auto* slider = static_cast<WinSlider*>(object->AsInterface(kIID_IWinSlider)))
        slider->OnLoaded();
}

const PropertyAccessor kBaseAccessor{nullptr, nullptr, &LocateSliderBase};

// Offsets count from WinSliderFields, the address that GetClassDescriptor hands out. Values stored
// through them bypass the setters, which is why OnLoaded flags a layout and UpdateLayout clamps
// the value again.
const PropertyDescriptor kWinSliderProperties[] = {
    {nullptr, &kBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"Value", nullptr, 0xEEC1E001u, kTypeInt32, offsetof(WinSliderFields, mValue), 1},
    {"Minimum", nullptr, 0xEEC1E002u, kTypeInt32, offsetof(WinSliderFields, mMinimum), 1},
    {"Maximum", nullptr, 0xEEC1E003u, kTypeInt32, offsetof(WinSliderFields, mMaximum), 1},
    {"Orientation", nullptr, 0xEEC1E004u, kTypeUInt32, offsetof(WinSliderFields, mOrientation), 1},
};

const TypeRecord kWinSliderRecord{kRecordClass, kCID_WinSlider, sizeof(WinSliderFields), kWinSliderProperties,
                                  uint32_t(std::size(kWinSliderProperties)), nullptr, nullptr, &PostLoad};

IClassObject* CreateWinSliderObject(ICoreAllocator* allocator)
{
    WinSlider* slider = NewAllocated<WinSlider>("AxlWin/Zo::AxlWinControls::WinSlider", allocator);
    return slider ? static_cast<IWindow*>(slider) : nullptr;
}

cWinClassFactory gWinSliderFactory(kCID_WinSlider, "WinSlider", &CreateWinSliderObject);

int32_t Clamp(int32_t value, int32_t minimum, int32_t maximum)
{
    // The minimum is applied last, so it wins when the limits are crossed: value 5 with minimum 10
    // and maximum 3 gives 10. std::clamp is undefined for such limits.
    return std::max(std::min(value, maximum), minimum);
}

} // namespace

bool RegisterWinSlider()
{
    return RegisterWinFactory(gWinSliderFactory);
}

const TypeRecord& WinSlider::Record()
{
    return kWinSliderRecord;
}

WinSlider::WinSlider()
{
    mS.mpOwner = this;
    Window::SetFlags(kWinUpdates, true);
}

WinSlider::~WinSlider() = default;

void* WinSlider::AsInterface(uint32_t id)
{
    if (id == kIID_IWinSlider)
        return this;
    return Window::AsInterface(id);
}

void WinSlider::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mS;
    out.mCount = 1;
    out.mClassId = kCID_WinSlider;
}

void WinSlider::OnLoaded()
{
    mbNeedsLayout = true;
    Refresh();
}

void WinSlider::RecalcArea()
{
    mbNeedsLayout = true;
    Window::RecalcArea();
}

void WinSlider::Notify(uint32_t type, int32_t p1, int32_t p2)
{
    WinMessage message = MakeMessage(type);
    // A non-zero command id takes precedence over the control id as the sender's id.
    message.SetUInt(0, GetCommandID() ? GetCommandID() : GetControlID()).SetInt(1, p1).SetInt(2, p2);
    SendNotification(message);
}

// ---- values ---------------------------------------------------------------------------------

void WinSlider::SetValue(int32_t value, bool notify)
{
    // Stores the clamped value before notifying, so a listener that reads GetValue already sees
    // the new one. A value that clamps to the current one sends nothing: 300 on a slider already
    // at its maximum of 256 is silent.
    const int32_t v = Clamp(value, mS.mMinimum, mS.mMaximum);
    if (v != mS.mValue)
    {
        const int32_t old = mS.mValue;
        mS.mValue = v;
        if (notify)
            Notify(kMsgSliderValue, old, v);
    }
    mbNeedsLayout = true;
}

void WinSlider::SetMinimum(int32_t value, bool notify)
{
    if (value == mS.mMinimum)
        return;
    mS.mMinimum = value;
    // Fits the current value to the new limit: with a value of 0, raising the minimum to 50 moves
    // it to 50 and reports the change if notify is set. The maximum is left as it is.
    SetValue(mS.mValue, notify);
    mbNeedsLayout = true;
}

void WinSlider::SetMaximum(int32_t value, bool notify)
{
    if (value == mS.mMaximum)
        return;
    mS.mMaximum = value;
    SetValue(mS.mValue, notify);
    mbNeedsLayout = true;
}

void WinSlider::SetOrientation(uint32_t orientation)
{
    if (orientation == mS.mOrientation)
        return;
    mS.mOrientation = orientation;
    mbNeedsLayout = true;
}

void WinSlider::SetSliderDrawable(SliderDrawable* drawable)
{
    SetDrawable(drawable ? drawable->GetDrawable() : nullptr);
    mbNeedsLayout = true;
}

SliderDrawable* WinSlider::GetSliderDrawable() const
{
    IDrawable* drawable = GetDrawable();
    // Null when there is no drawable or it does not answer to this interface id.
    return drawable ? static_cast<SliderDrawable*>(drawable->AsInterface(kIID_ISliderDrawable)) : nullptr;
}

// ---- layout ---------------------------------------------------------------------------------

void WinSlider::UpdateLayout()
{
    IDrawable* drawable = GetDrawable();
    // The flag stays raised while no suitable drawable is attached, so the layout is still due
    // when one arrives.
    if (!mbNeedsLayout || !drawable || !drawable->AsInterface(kIID_ISliderDrawable))
        return;
    mbNeedsLayout = false;
    // Catches values written straight into the fields. No notification is sent for this
    // correction.
    mS.mValue = Clamp(mS.mValue, mS.mMinimum, mS.mMaximum);
    const float W = GetRealArea().Width(), H = GetRealArea().Height();
    const bool vertical = mS.mOrientation != kValueHorizontal;
    float sizes[3][2];
    for (uint32_t part = 0; part < 3; ++part)
        if (!drawable->GetDimensions(sizes[part], vertical ? 0x80u : 0u, part))
            DefaultValuePartSize(mS.mOrientation, W, H, sizes[part]);
    // Widened first because the difference can exceed 32 bits: the full int32 range spans
    // 4294967295.
    const int64_t range = int64_t(mS.mMaximum) - mS.mMinimum;
    // An empty range leaves the thumb at the minimum's end.
    const float fraction = range > 0 ? float(int64_t(mS.mValue) - mS.mMinimum) / float(range) : 0.0f;
    if (!vertical)
    {
        auto top = [&](uint32_t part) { return (H - sizes[part][1]) / 2.0f; };
        mParts[0].mTop = top(0);
        mParts[0].mBottom = top(0) + sizes[0][1];
        mParts[2] = {0.0f, top(2), W, top(2) + sizes[2][1]};
        // The thumb travels the width less its own: 128 of 0 to 256 with a thumb of 20 in a width
        // of 100 gives 0.5 * 80, a left edge at 40.
        const float left = fraction * (W - sizes[1][0]) + mParts[2].mLeft;
        mParts[1] = {left, top(1), left + sizes[1][0], top(1) + sizes[1][1]};
    }
    else
    {
        auto left = [&](uint32_t part) { return (W - sizes[part][0]) / 2.0f; };
        mParts[0].mLeft = left(0);
        mParts[0].mRight = left(0) + sizes[0][0];
        mParts[2] = {left(2), 0.0f, left(2) + sizes[2][0], H};
        const float travel = H - sizes[1][1];
        // Runs backwards because the maximum is at the top: 192 of 256 with a travel of 80 gives
        // 80 - 60 = 20.
        const float top = travel - fraction * travel + mParts[2].mTop;
        mParts[1] = {left(1), top, left(1) + sizes[1][0], top + sizes[1][1]};
    }
    Invalidate();
}

int32_t WinSlider::ValueFromPoint(float x, float y)
{
    // The rectangles below may be out of date after a setter, so a pending layout runs first.
    UpdateLayout();
    const bool vertical = mS.mOrientation != kValueHorizontal;
    const WinRect &thumb = mParts[1], &track = mParts[2];
    const float along = vertical ? thumb.Height() : thumb.Width();
    const float length = (vertical ? track.Height() : track.Width()) - along;
    const int64_t range = int64_t(mS.mMaximum) - mS.mMinimum;
    // No room to move: every point picks the minimum.
    if (!(length > 0.0f) || range == 0)
        return mS.mMinimum;
    // Half the thumb is taken off so that its centre follows the pointer. With a thumb of 20 on a
    // track of 100, x = 50 gives 40 of 80, which is 128 of 256; positions beyond the ends stop at
    // 0 or 80.
    const float pos = std::clamp((vertical ? y : x) - along / 2.0f, 0.0f, length);
    const float k = std::nearbyint(float(range) * (pos / length));
    const double value = vertical ? double(mS.mMaximum) - double(k) : double(mS.mMinimum) + double(k);
    // Rounding to float can push the result just past int32, where the cast would be undefined:
    // the full range becomes 4294967296, and added to -2147483648 that makes 2147483648.
    return int32_t(std::clamp(value, -2147483648.0, 2147483647.0));
}

int32_t WinSlider::HitTestPart(float x, float y) const
{
    // The thumb lies over the track, so it is tried first, the reverse of the paint order. The
    // rectangles are those of the last layout.
    for (uint32_t part : {1u, 2u, 0u})
        if (PartContains(mParts[part], x, y))
            return int32_t(part);
    return -1;
}

bool WinSlider::GetPreferredSize(uint32_t what, float* size)
{
    UpdateLayout();
    if (what != 0 || !size)
        return false;
    size[0] = GetRealArea().Width();
    size[1] = GetRealArea().Height();
    if (!GetDrawable())
        return false;
    // Along the track the current length is kept; across it the larger of thumb and track decides.
    // Both sides are at least 14.
    if (mS.mOrientation == kValueHorizontal)
        size[1] = std::max({0.0f, mParts[1].Height(), mParts[2].Height()});
    else
        size[0] = std::max({0.0f, mParts[1].Width(), mParts[2].Width()});
    size[0] = std::max(size[0], 14.0f);
    size[1] = std::max(size[1], 14.0f);
    return true;
}

// ---- input ----------------------------------------------------------------------------------

bool WinSlider::OnMouseDown(float x, float y, uint32_t, uint32_t held)
{
    // An exact comparison: a press while another button is held too is refused.
    if (held != kHeldPrimary)
        return false;
    const int32_t part = HitTestPart(x, y);
    mPressed = part < 0 ? kNoValuePart : uint8_t(part);
    if (mPressed == kNoValuePart)
        return true;
    // Kept for the message that ends the press, which reports this value beside the final one.
    mPressStart = mS.mValue;
    // Sent before the track click changes the value, so listeners hear the beginning, then the
    // change, then the end.
    Notify(kMsgSliderPressBegan, mS.mValue, mS.mValue);
    if (IWindowHost* host = GetWindowManager(); host && !HasCapture(1))
        host->SetCapture(1, this);
    // A press on the thumb leaves the value alone until the pointer moves. A press on the track
    // jumps once, and later moves do not drag, since OnMouseMove requires part 1.
    if (mPressed == 2)
        SetValue(ValueFromPoint(x, y), true);
    Invalidate();
    return true;
}

bool WinSlider::OnMouseMove(float x, float y, uint32_t)
{
    // While captured, the hover part is frozen; OnMouseUp works it out afresh.
    if (HasCapture(1))
    {
        if (mPressed == 1)
            SetValue(ValueFromPoint(x, y), true);
        return true;
    }
    const int32_t part = HitTestPart(x, y);
    const uint8_t hover = part < 0 ? kNoValuePart : uint8_t(part);
    if (hover != mHover)
    {
        mHover = hover;
        Invalidate();
    }
    return true;
}

bool WinSlider::OnMouseUp(float x, float y, uint32_t, uint32_t held)
{
    // Refused while the primary button is still down, as when another button is released, or when
    // no part was pressed.
    if ((held & kHeldPrimary) || mPressed == kNoValuePart)
        return false;
    if (IWindowHost* host = GetWindowManager(); host && HasCapture(1))
        host->ReleaseCapture(1, this);
    mPressed = kNoValuePart;
    const int32_t part = HitTestPart(x, y);
    mHover = part < 0 ? kNoValuePart : uint8_t(part);
    Invalidate();
    // Sent last, with the press already cleared, and also when the value did not change.
    Notify(kMsgSliderPressEnded, mPressStart, mS.mValue);
    return true;
}

bool WinSlider::OnFocusChanged(uint32_t index, IWindow* owner)
{
    // Another window taking index 1, the index used for the capture, ends the highlight.
    if (index == 1 && owner != static_cast<IWindow*>(this) && mHover != kNoValuePart)
    {
        mHover = kNoValuePart;
        Invalidate();
    }
    return true;
}

bool WinSlider::OnUpdate()
{
    // Setters just raise the flag, so several changes between two updates cost one layout.
    UpdateLayout();
    return true;
}

// ---- painting -------------------------------------------------------------------------------

uint32_t WinSlider::PartState(uint32_t part) const
{
    uint32_t state = 0;
    if (mHover == part)
        state = mPressed == part ? 3u : 2u;
    if (!(GetFlags() & kWinEnabled))
        state = 1;
    if (mS.mOrientation == kValueVertical)
        state |= 0x80;
    // Applied after the disabled state has replaced the rest, so a hovered disabled part gets 1 |
    // 2 = 3, the same number as a hovered pressed one. Without hover it stays 1, or 0x81 when
    // vertical.
    if (mHover == part)
        state |= 0x2;
    return state;
}

void WinSlider::PaintPart(PaintContext* context, uint32_t part)
{
    IDrawable* drawable = GetDrawable();
    if (!drawable || part > 2)
        return;
    drawable->Paint(context, mParts[part], DrawState{PartState(part), part, GetFillColor(), GetShadeColor()});
}

bool WinSlider::Paint(PaintContext* context)
{
    if (!GetDrawable())
        return Window::Paint(context);
    // Back to front: the thumb comes last so that it covers the track.
    for (uint32_t part : {0u, 2u, 1u})
        PaintPart(context, part);
    return true;
}

} // namespace Zo::AxlWin
