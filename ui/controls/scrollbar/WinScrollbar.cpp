/*
 * Keeps an integer value inside its bounds and turns it into part rectangles, painting and mouse
 * handling for a scroll bar window. Setters mark the layout stale, which switches window updates
 * on; UpdateLayout then measures the drawable's parts and fills mParts, which painting and hit
 * testing read. Clicks, held buttons and thumb drags change the value through SetValue, so they
 * share its clamping and notification. A property table and two class factories let bars be loaded
 * from serialized fields and created by class.
 */
#include "ui/controls/scrollbar/WinScrollbar.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "Core/AxlKernel/time/TimerCalibration.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

// Property code is handed the address of the bar's field block, not of the bar, so the way back is
// the owner pointer that the constructor stores in the block.
WinScrollbar* OwnerOf(const ValueRef& object)
{
    return object.mpAddress ? static_cast<WinScrollbarFields*>(object.mpAddress)->mpOwner : nullptr;
}

// The qualified call skips the override, which would answer with the scroll bar's own record again
// instead of the Window's.
bool LocateWindowBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinScrollbar* bar = OwnerOf(object);
    if (!bar)
        return false;
    ClassValueRef base;
    bar->Window::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

// The cast from the untyped pointer holds because AsInterface returns this as a WinScrollbar for
// that id; an object that answers null is left alone.
void PostLoad(ISerializable* object)
{
    if (auto* bar = static_cast<WinScrollbar*>(object->AsInterface(kIID_IWinScrollbar)))
        bar->OnLoaded();
}

const PropertyAccessor kBaseAccessor{nullptr, nullptr, &LocateWindowBase};

// The first entry has no name and reaches the Window's properties through the accessor. The others
// are plain offsets into WinScrollbarFields that name no setter, which is why UpdateLayout clamps
// the value and works out the page step again.
const PropertyDescriptor kWinScrollbarProperties[] = {
    {nullptr, &kBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"Value", nullptr, 0xEEC1C001u, kTypeInt32, offsetof(WinScrollbarFields, mValue), 1},
    {"Minimum", nullptr, 0xEEC1C002u, kTypeInt32, offsetof(WinScrollbarFields, mMinimum), 1},
    {"Maximum", nullptr, 0xEEC1C003u, kTypeInt32, offsetof(WinScrollbarFields, mMaximum), 1},
    {"PageSize", nullptr, 0xEEC1C004u, kTypeInt32, offsetof(WinScrollbarFields, mPageSize), 1},
    {"PageOverlap", nullptr, 0xEEC1C005u, kTypeInt32, offsetof(WinScrollbarFields, mPageOverlap), 1},
    {"LineStep", nullptr, 0xEEC1C006u, kTypeInt32, offsetof(WinScrollbarFields, mLineStep), 1},
    {"Orientation", nullptr, 0xEEC1C007u, kTypeUInt32, offsetof(WinScrollbarFields, mOrientation), 1},
    {"MinThumbLength", nullptr, 0xEEC1C008u, kTypeInt32, offsetof(WinScrollbarFields, mMinThumbLength), 1},
};

const TypeRecord kWinScrollbarRecord{kRecordClass, kCID_WinScrollbar, sizeof(WinScrollbarFields),
                                     kWinScrollbarProperties, uint32_t(std::size(kWinScrollbarProperties)),
                                     nullptr, nullptr, &PostLoad};

IClassObject* CreateWinScrollbarObject(ICoreAllocator* allocator)
{
    WinScrollbar* bar = NewAllocated<WinScrollbar>("AxlWin/Zo::AxlWinControls::WinScrollbar", allocator);
    return bar ? static_cast<IWindow*>(bar) : nullptr;
}

IClassObject* CreateScrollbarDrawableObject(ICoreAllocator* allocator)
{
    return static_cast<IDrawable*>(
        NewAllocated<ScrollbarDrawable>("AxlWin/Zo::AxlWinControls::ScrollbarDrawable", allocator));
}

cWinClassFactory gWinScrollbarFactory(kCID_WinScrollbar, "WinScrollbar", &CreateWinScrollbarObject);
cWinClassFactory gScrollbarDrawableFactory(kCID_ScrollbarDrawable, "ScrollbarDrawable",
                                           &CreateScrollbarDrawableObject);

// Left and top edges are inside, right and bottom edges outside, so two parts that share an edge
// never both claim it, and an empty rectangle contains nothing.
bool Contains(const WinRect& r, float x, float y)
{
    return r.mLeft <= x && x < r.mRight && r.mTop <= y && y < r.mBottom;
}

} // namespace

bool RegisterWinScrollbar()
{
    return RegisterWinFactory(gWinScrollbarFactory);
}

bool RegisterScrollbarDrawable()
{
    return RegisterWinFactory(gScrollbarDrawableFactory);
}

const TypeRecord& WinScrollbar::Record()
{
    return kWinScrollbarRecord;
}

// The bar is returned without a reference, so the caller takes its own. If only the drawable can't
// be allocated the bar is still returned, and Paint then leaves the drawing to Window.
WinScrollbar* WinScrollbar::CreateScrollbar(uint32_t orientation, int32_t minimum, int32_t maximum, int32_t pageSize)
{
    WinScrollbar* bar = NewAllocated<WinScrollbar>("AxlWin/WinScrollbar", GetAllocator());
    if (!bar)
        return nullptr;
    bar->SetOrientation(orientation);
    bar->SetMinimum(minimum, true);
    bar->SetMaximum(maximum, true);
    bar->SetPageSize(pageSize, true);
    // Needed for a minimum below the default value of 0: with -50 the earlier calls leave the
    // value at 0, since 0 is within the bounds.
    bar->SetValue(minimum, false);
    if (auto* drawable = NewAllocated<ScrollbarDrawable>("AxlWin/ScrollbarDrawable", GetAllocator()))
    {
        // A local reference held across the handover and given back after it, so this function
        // leaves none behind.
        drawable->AddRef();
        bar->SetScrollbarDrawable(drawable);
        drawable->Release();
    }
    return bar;
}

// The layout starts out stale, so this turns updates on from the beginning.
WinScrollbar::WinScrollbar()
{
    mS.mpOwner = this;
    RefreshTicks();
}

WinScrollbar::~WinScrollbar() = default;

void* WinScrollbar::AsInterface(uint32_t id)
{
    if (id == kIID_IWinScrollbar)
        return this;
    return Window::AsInterface(id);
}

// The address is that of mS because the offsets in the property table are counted from
// WinScrollbarFields.
void WinScrollbar::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mS;
    out.mCount = 1;
    out.mClassId = kCID_WinScrollbar;
}

void WinScrollbar::OnLoaded()
{
    Refresh();
    SetNeedsLayout(true);
}

void WinScrollbar::RecalcArea()
{
    Window::RecalcArea();
    SetNeedsLayout(true);
}

// Has to run after a change to mbNeedsLayout or mRepeat: without it a held button would get no
// updates to repeat on, or an idle bar would go on receiving them.
void WinScrollbar::RefreshTicks()
{
    Window::SetFlags(kWinUpdates, NeedsTicks());
}

void WinScrollbar::SetNeedsLayout(bool on)
{
    mbNeedsLayout = on;
    RefreshTicks();
}

void WinScrollbar::SetRepeating(bool on)
{
    if (on)
        mRepeat.Restart();
    else
        mRepeat.Stop();
    RefreshTicks();
}

// ---- values ------------------------------------------------------------------------------

int32_t WinScrollbar::ClampValue(int32_t value) const
{
    // The difference is taken in 64 bits because it can fall below the 32-bit range. The minimum
    // is applied last and so wins when the page exceeds the range: minimum 10, maximum 256 and
    // page 400 give a top of -144 and a result of 10.
    const int64_t top = int64_t(mS.mMaximum) - mS.mPageSize;
    int64_t v = std::min<int64_t>(value, top);
    v = std::max<int64_t>(v, mS.mMinimum);
    return int32_t(v);
}

// The comparison comes after clamping, so asking for 300 when the value already stands at its top
// of 240 changes nothing and sends nothing.
void WinScrollbar::SetValue(int32_t value, bool notify)
{
    const int32_t v = ClampValue(value);
    if (v == mS.mValue)
        return;
    const int32_t old = mS.mValue;
    // Stored before the message goes out, so a receiver that calls GetValue reads the new value.
    mS.mValue = v;
    if (notify)
    {
        const uint32_t id = GetCommandID() ? GetCommandID() : GetControlID();
        WinMessage message = MakeMessage(kMsgScrollbarValue, nullptr, this);
        message.SetUInt(0, id).SetInt(1, old).SetInt(2, v);
        SendNotification(message);
    }
    SetNeedsLayout(true);
}

void WinScrollbar::SetMinimum(int32_t value, bool notify)
{
    if (value == mS.mMinimum)
        return;
    mS.mMinimum = value;
    // Passes the current value through the new bounds; a message goes out only if that moves it.
    SetValue(mS.mValue, notify);
    // SetValue returns early when the value still fits, yet the thumb depends on the range too:
    // with a page of 64 on a 100 pixel track, going from a range of 256 to 512 shrinks it from 25
    // to 12.5.
    SetNeedsLayout(true);
}

void WinScrollbar::SetMaximum(int32_t value, bool notify)
{
    if (value == mS.mMaximum)
        return;
    mS.mMaximum = value;
    SetValue(mS.mValue, notify);
    SetNeedsLayout(true);
}

void WinScrollbar::SetPageSize(int32_t value, bool notify)
{
    if (value == mS.mPageSize)
        return;
    mS.mPageSize = value;
    // A page of 16 with an overlap of 1 steps by 15. The floor of 1 keeps the page areas moving
    // the right way when the overlap reaches or passes the page size.
    mPageStep = std::max<int32_t>(1, int32_t(int64_t(value) - mS.mPageOverlap));
    SetValue(mS.mValue, notify);
    SetNeedsLayout(true);
}

// The overlap changes only the distance of a page step and no rectangle, so the layout stays
// valid.
void WinScrollbar::SetPageOverlap(int32_t value)
{
    mS.mPageOverlap = value;
    mPageStep = std::max<int32_t>(1, int32_t(int64_t(mS.mPageSize) - value));
}

void WinScrollbar::SetOrientation(uint32_t orientation)
{
    if (orientation == mS.mOrientation)
        return;
    mS.mOrientation = orientation;
    SetNeedsLayout(true);
}

void WinScrollbar::SetScrollbarDrawable(IDrawable* drawable)
{
    SetDrawable(drawable);
    SetNeedsLayout(true);
}

// ---- layout ------------------------------------------------------------------------------

void WinScrollbar::UpdateLayout()
{
    IDrawable* drawable = GetDrawable();
    // Without a drawable that has the scroll bar view, the layout stays marked stale and updates
    // keep coming until a suitable one is set.
    if (!mbNeedsLayout || !drawable || !drawable->AsInterface(kIID_IScrollbarDrawable))
        return;
    // Written directly, so the updates flag keeps its state until RefreshTicks next runs, as it
    // does at the end of OnUpdate.
    mbNeedsLayout = false;
    // Corrects a value outside the bounds without a message, unlike the setters.
    mS.mValue = ClampValue(mS.mValue);
    mPageStep = std::max<int32_t>(1, int32_t(int64_t(mS.mPageSize) - mS.mPageOverlap));
    const bool vertical = Vertical();
    const float w = GetRealArea().Width(), h = GetRealArea().Height();
    const float length = vertical ? h : w, across = vertical ? w : h;
    float along[kPartCount], cross[kPartCount];
    for (uint32_t part = 0; part < kPartCount; ++part)
    {
        float size[2] = {0.0f, 0.0f};
        if (drawable->GetDimensions(size, vertical ? 0x80u : 0u, part))
        {
            along[part] = vertical ? size[1] : size[0];
            cross[part] = vertical ? size[0] : size[1];
        }
        else
        {
            // Of the lengths only the two arrows' are read below; the other parts get theirs from
            // their neighbours. An arrow without an image is square but at most a third of the
            // bar: 14 across and 30 long gives 10.
            along[part] = length;
            cross[part] = across;
            if (part == kPartLineUp || part == kPartLineDown)
                along[part] = std::min(across, 0.33333334f * length);
        }
    }
    // Centres the part across the bar: an image 10 across in a bar of 14 runs from 2 to 12.
    auto place = [&](uint32_t part, float start, float end) {
        const float c0 = (across - cross[part]) / 2.0f, c1 = c0 + cross[part];
        mParts[part] = vertical ? WinRect{c0, start, c1, end} : WinRect{start, c0, end, c1};
    };
    const float a1 = along[kPartLineUp], a6 = along[kPartLineDown];
    place(kPartBackground, 0.0f, length);
    place(kPartLineUp, 0.0f, a1);
    place(kPartLineDown, length - a6, length);
    const float trackStart = a1, trackEnd = length - a6, track = trackEnd - trackStart;
    place(kPartTrack, trackStart, trackEnd);
    const int64_t range = int64_t(mS.mMaximum) - mS.mMinimum;
    float thumbStart = trackStart, thumbEnd = trackEnd;
    // A page that covers the whole range leaves nothing to scroll, so the thumb keeps the full
    // track set above.
    if (mS.mPageSize < range && range > 0)
    {
        const float thumb =
            std::max(float(mS.mMinThumbLength), track * float(mS.mPageSize) / float(range));
        // At least 1 here, because the page is smaller than the range, so the division below is
        // defined. Adding half of it shifts the thumb by up to half a pixel: value 0 of 240 on a
        // track from 14 starts at 14.5.
        const int64_t travel = range - mS.mPageSize;
        thumbStart = trackStart + ((track - thumb) * float(int64_t(mS.mValue) - mS.mMinimum) + float(travel / 2)) /
                                      float(travel);
        thumbEnd = thumbStart + thumb;
    }
    place(kPartThumb, thumbStart, thumbEnd);
    // The page areas are what the thumb leaves of the track, so they come after it. When it fills
    // the track both are empty and can't be hit.
    place(kPartPageUp, trackStart, thumbStart);
    place(kPartPageDown, thumbEnd, trackEnd);
    Invalidate();
}

int32_t WinScrollbar::HitTestPart(float x, float y) const
{
    // The thumb, page areas and arrows come before the track and background that lie beneath them;
    // in the other order those two would take their hits.
    for (uint32_t part : {kPartThumb, kPartPageDown, kPartPageUp, kPartLineDown, kPartLineUp, kPartTrack,
                          kPartBackground})
        if (Contains(mParts[part], x, y))
            return int32_t(part);
    return -1;
}

bool WinScrollbar::GetPreferredSize(uint32_t what, float* size)
{
    if (what != 0 || !size)
        return false;
    UpdateLayout();
    IDrawable* drawable = GetDrawable();
    if (!drawable)
        return false;
    const bool vertical = Vertical();
    float arrows = 0.0f, middle = 0.0f, cross = 0.0f;
    bool any = false;
    // Starts after the background, which has no say in the size. The arrows' lengths add up, while
    // thumb and track overlap, so the longer counts; page areas affect only the size across the
    // bar.
    for (uint32_t part = kPartLineUp; part < kPartCount; ++part)
    {
        float s[2] = {0.0f, 0.0f};
        if (!drawable->GetDimensions(s, vertical ? 0x80u : 0u, part))
            continue;
        any = true;
        const float along = vertical ? s[1] : s[0];
        cross = std::max(cross, vertical ? s[0] : s[1]);
        if (part == kPartLineUp || part == kPartLineDown)
            arrows += along;
        else if (part == kPartThumb || part == kPartTrack)
            middle = std::max(middle, along);
    }
    if (!any)
        return false;
    const float length = arrows + middle;
    size[0] = std::max(vertical ? cross : length, 14.0f);
    size[1] = std::max(vertical ? length : cross, 14.0f);
    return true;
}

// ---- input -------------------------------------------------------------------------------

void WinScrollbar::StepFor(uint8_t part)
{
    // SetValue cuts a step that overshoots: from 235 a page step of 15 asks for 250 and lands on
    // 240. Thumb, track and background don't step.
    switch (part)
    {
    case kPartLineUp:
        SetValue(int32_t(int64_t(mS.mValue) - mS.mLineStep), true);
        break;
    case kPartPageUp:
        SetValue(int32_t(int64_t(mS.mValue) - mPageStep), true);
        break;
    case kPartPageDown:
        SetValue(int32_t(int64_t(mS.mValue) + mPageStep), true);
        break;
    case kPartLineDown:
        SetValue(int32_t(int64_t(mS.mValue) + mS.mLineStep), true);
        break;
    default:
        break;
    }
}

bool WinScrollbar::OnMouseDown(float x, float y, uint32_t, uint32_t held)
{
    // An exact match, so a press while another button is held too is declined.
    if (held != kHeldPrimary)
        return false;
    SetRepeating(false);
    // Rectangles may be stale after a value or size change, and the hit test must use current
    // ones.
    UpdateLayout();
    const int32_t part = HitTestPart(x, y);
    mPressed = part < 0 ? kNoPart : uint8_t(part);
    if (mPressed == kNoPart)
        return true;
    // Capture keeps moves and the release coming when the pointer leaves the bar, which dragging
    // and the pause in repeating rely on.
    if (IWindowHost* host = GetWindowManager(); host && !HasCapture(1))
        host->SetCapture(1, this);
    switch (mPressed)
    {
    case kPartLineUp:
    case kPartLineDown:
        if (!GetStyleFlag(kScrollSmooth))
            StepFor(mPressed);
        SetRepeating(true);
        break;
    case kPartPageUp:
    case kPartPageDown:
        StepFor(mPressed);
        SetRepeating(true);
        break;
    case kPartThumb:
    {
        const WinRect& thumb = mParts[kPartThumb];
        const WinRect& track = mParts[kPartTrack];
        // Chosen so that the pointer less this offset is the thumb's distance from the track's
        // start: pressing at 64 on a thumb at 60.5 in a track from 14 stores 17.5, and 64 - 17.5 =
        // 46.5 = 60.5 - 14.
        mDragOffset = Vertical() ? y - thumb.mTop + track.mTop : x - thumb.mLeft + track.mLeft;
        break;
    }
    default:
        break;
    }
    Invalidate();
    return true;
}

bool WinScrollbar::OnMouseUp(float x, float y, uint32_t, uint32_t held)
{
    if (held & kHeldPrimary)
        return false;
    if (IWindowHost* host = GetWindowManager(); host && HasCapture(1))
        host->ReleaseCapture(1, this);
    mPressed = kNoPart;
    // Hover isn't followed while the thumb, track or background is held, so it is read afresh from
    // the release point.
    const int32_t part = HitTestPart(x, y);
    mHover = part < 0 ? kNoPart : uint8_t(part);
    SetRepeating(false);
    Invalidate();
    return true;
}

bool WinScrollbar::OnMouseMove(float x, float y, uint32_t)
{
    const bool captured = HasCapture(1);
    if (captured && mPressed == kPartThumb)
    {
        UpdateLayout();
        const float p = Vertical() ? y : x;
        const WinRect& thumb = mParts[kPartThumb];
        const WinRect& track = mParts[kPartTrack];
        const float span = Vertical() ? track.Height() - thumb.Height() : track.Width() - thumb.Width();
        int32_t value = mS.mMinimum;
        // A thumb as long as the track or longer has no room to move; the value then stays at the
        // minimum and the division is skipped.
        if (span > 0.0f)
        {
            const double travel = double(int64_t(mS.mMaximum) - mS.mPageSize - mS.mMinimum);
            // 10 pixels over a span of 92 with a travel of 240 is 26.08, cut to 26. The result is
            // brought into the 32-bit range before the cast, since converting a double outside it
            // is undefined; SetValue then applies the bar's own bounds.
            const double moved = std::trunc(travel * double(p - mDragOffset) / double(span));
            value = int32_t(std::clamp(double(mS.mMinimum) + moved, -2147483648.0, 2147483647.0));
        }
        SetValue(value, true);
        return true;
    }
    // Other parts don't light up under a press that began on the track or background. Held arrows
    // and page areas go on to the hover code, which OnUpdate compares with the pressed part.
    if (captured && (mPressed == kPartBackground || mPressed == kPartTrack || mPressed == kNoPart))
        return true;
    const int32_t part = HitTestPart(x, y);
    const uint8_t hover = part < 0 ? kNoPart : uint8_t(part);
    if (hover != mHover)
    {
        mHover = hover;
        Invalidate();
    }
    return true;
}

bool WinScrollbar::OnFocusChanged(uint32_t index, IWindow* owner)
{
    if (index == 1 && owner != static_cast<IWindow*>(this) && mHover != kNoPart)
    {
        mHover = kNoPart;
        Invalidate();
    }
    return false;
}

bool WinScrollbar::OnUpdate()
{
    UpdateLayout();
    if (mRepeat.IsRunning())
    {
        const bool arrow = mPressed == kPartLineUp || mPressed == kPartLineDown;
        if (GetStyleFlag(kScrollSmooth) && arrow)
        {
            // The stopwatch counts milliseconds; smooth scrolling reads it unrounded, in seconds.
            const double seconds =
                double(mRepeat.GetElapsedTicks()) / double(std::max<uint64_t>(1, Zo::StdC::GetPerformanceFrequency()));
            // Units earned since the last restart. At 40 units a second, 20 ms earn 0.8 and the
            // watch runs on; at 30 ms the 1.2 move the value by 1.
            const double e = double(mS.mLineStep) * seconds;
            if (e >= 1.0)
            {
                if (mHover == mPressed)
                {
                    const int64_t step = int64_t(e);
                    SetValue(int32_t(mPressed == kPartLineUp ? mS.mValue - step : mS.mValue + step), true);
                }
                // Restarts off the part too, so time spent away doesn't build up into a jump when
                // the pointer returns.
                mRepeat.Restart();
            }
        }
        else if (mRepeat.GetElapsedTime() > kScrollRepeatMs)
        {
            // One step per elapsed period check, however late the update comes.
            if (mHover == mPressed)
                StepFor(mPressed);
            mRepeat.Restart();
        }
    }
    // The layout may have become valid above, or stale again through a step, so the flag is
    // settled last.
    RefreshTicks();
    return false;
}

// ---- painting ----------------------------------------------------------------------------

void WinScrollbar::PaintPart(PaintContext* context, uint32_t part)
{
    IDrawable* drawable = GetDrawable();
    if (!drawable || part >= kPartCount)
        return;
    uint32_t state = 0;
    // A held part looks pressed only while the pointer is over it. Disabled replaces either look,
    // and the vertical mark is added last because that assignment would wipe it out.
    if (mHover == part)
        state = mPressed == part ? 3u : 2u;
    if (!(GetFlags() & kWinEnabled))
        state = 1;
    if (Vertical())
        state |= 0x80;
    drawable->Paint(context, mParts[part], DrawState{state, part, GetFillColor(), GetShadeColor()});
}

bool WinScrollbar::Paint(PaintContext* context)
{
    if (!GetDrawable())
        return Window::Paint(context);
    UpdateLayout();
    // Back to front: the background and track would cover the thumb and arrows if drawn later.
    for (uint32_t part : {kPartBackground, kPartTrack, kPartThumb, kPartLineUp, kPartLineDown, kPartPageUp,
                          kPartPageDown})
        PaintPart(context, part);
    return true;
}

} // namespace Zo::AxlWin
