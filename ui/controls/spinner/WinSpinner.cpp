#include "ui/controls/spinner/WinSpinner.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/text/Sprintf.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/spinner/SpinnerDrawable.h"

namespace Zo::AxlWin {

namespace {

WinSpinner* OwnerOf(const ValueRef& object)
{
    return object.mpAddress ? static_cast<WinSpinnerFields*>(object.mpAddress)->mpOwner : nullptr;
}

bool LocateSpinnerBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinSpinner* spinner = OwnerOf(object);
    if (!spinner)
        return false;
    ClassValueRef base;
    spinner->Window::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

void PostLoad(ISerializable* object)
{
    if (auto* spinner = static_cast<WinSpinner*>(object->AsInterface(kIID_IWinSpinner)))
        spinner->OnLoaded();
}

const PropertyAccessor kBaseAccessor{nullptr, nullptr, &LocateSpinnerBase};

const PropertyDescriptor kWinSpinnerProperties[] = {
    {nullptr, &kBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"Value", nullptr, 0xEEC1F001u, kTypeInt32, offsetof(WinSpinnerFields, mValue), 1},
    {"Step", nullptr, 0xEEC1F002u, kTypeInt32, offsetof(WinSpinnerFields, mStep), 1},
    {"RepeatInterval", nullptr, 0xEEC1F003u, kTypeUInt32, offsetof(WinSpinnerFields, mRepeatInterval), 1},
    {"Minimum", nullptr, 0xEEC1F004u, kTypeInt32, offsetof(WinSpinnerFields, mMinimum), 1},
    {"Maximum", nullptr, 0xEEC1F005u, kTypeInt32, offsetof(WinSpinnerFields, mMaximum), 1},
    {"Orientation", nullptr, 0xEEC1F006u, kTypeUInt32, offsetof(WinSpinnerFields, mOrientation), 1},
};

const TypeRecord kWinSpinnerRecord{kRecordClass, kCID_WinSpinner, sizeof(WinSpinnerFields), kWinSpinnerProperties,
                                   uint32_t(std::size(kWinSpinnerProperties)), nullptr, nullptr, &PostLoad};

IClassObject* CreateWinSpinnerObject(ICoreAllocator* allocator)
{
    WinSpinner* spinner = NewAllocated<WinSpinner>("AxlWin/Zo::AxlWinControls::WinSpinner", allocator);
    return spinner ? static_cast<IWindow*>(spinner) : nullptr;
}

cWinClassFactory gWinSpinnerFactory(kCID_WinSpinner, "WinSpinner", &CreateWinSpinnerObject);

} // namespace

void DefaultValuePartSize(uint32_t orientation, float w, float h, float out[2])
{
    if (orientation == kValueHorizontal)
    {
        out[0] = std::min(w / 2.0f, h);
        out[1] = h;
    }
    else
    {
        out[0] = w;
        out[1] = std::min(h / 2.0f, w);
    }
}

bool PartContains(const WinRect& r, float x, float y)
{
    return r.mLeft <= x && x < r.mRight && r.mTop <= y && y < r.mBottom;
}

bool RegisterWinSpinner()
{
    return RegisterWinFactory(gWinSpinnerFactory);
}

const TypeRecord& WinSpinner::Record()
{
    return kWinSpinnerRecord;
}

WinSpinner::WinSpinner()
{
    mS.mpOwner = this;
    Window::SetFlags(kWinUpdates, true);
}

WinSpinner::~WinSpinner()
{
    SetValueWindow(nullptr);
}

void* WinSpinner::AsInterface(uint32_t id)
{
    if (id == kIID_IWinSpinner)
        return this;
    return Window::AsInterface(id);
}

void WinSpinner::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mS;
    out.mCount = 1;
    out.mClassId = kCID_WinSpinner;
}

void WinSpinner::OnLoaded()
{
    mbNeedsLayout = true;
    Refresh();
}

void WinSpinner::RecalcArea()
{
    mbNeedsLayout = true;
    Window::RecalcArea();
}

// ---- values ---------------------------------------------------------------------------------

void WinSpinner::SetValue(int32_t value, bool notify)
{
    int32_t v = value;
    if (v > mS.mMaximum)
        v = mS.mMaximum;
    if (v < mS.mMinimum)
        v = mS.mMinimum;
    if (v == mS.mValue)
        return;
    const int32_t old = mS.mValue;
    mS.mValue = v;
    if (notify)
    {
        WinMessage message = MakeMessage(kMsgSpinnerValue);
        message.SetUInt(0, GetCommandID() ? GetCommandID() : GetControlID()).SetInt(1, old).SetInt(2, v);
        SendNotification(message);
    }
    mbNeedsLayout = true;
}

void WinSpinner::SetMinimum(int32_t value, bool notify)
{
    if (value == mS.mMinimum)
        return;
    mS.mMinimum = value;
    SetValue(mS.mValue, notify);
    mbNeedsLayout = true;
}

void WinSpinner::SetMaximum(int32_t value, bool notify)
{
    if (value == mS.mMaximum)
        return;
    mS.mMaximum = value;
    SetValue(mS.mValue, notify);
    mbNeedsLayout = true;
}

void WinSpinner::SetOrientation(uint32_t orientation)
{
    if (orientation == mS.mOrientation)
        return;
    mS.mOrientation = orientation;
    mbNeedsLayout = true;
}

void WinSpinner::SetValueWindow(IWindow* window)
{
    zostl::IntrusivePtrAssign(mpValueWindow, window);
    mbNeedsLayout = true;
}

void WinSpinner::SetSpinnerDrawable(SpinnerDrawable* drawable)
{
    SetDrawable(drawable ? drawable->GetDrawable() : nullptr);
    mbNeedsLayout = true;
}

SpinnerDrawable* WinSpinner::GetSpinnerDrawable() const
{
    IDrawable* drawable = GetDrawable();
    return drawable ? static_cast<SpinnerDrawable*>(drawable->AsInterface(kIID_ISpinnerDrawable)) : nullptr;
}

// ---- layout ---------------------------------------------------------------------------------

void WinSpinner::UpdateLayout()
{
    IDrawable* drawable = GetDrawable();
    if (!mbNeedsLayout || !drawable)
        return;
    mbNeedsLayout = false;
    const float W = GetRealArea().Width(), H = GetRealArea().Height();
    const bool vertical = mS.mOrientation == kValueVertical;
    float sizes[3][2];
    for (uint32_t part = 0; part < 3; ++part)
    {
        if (!drawable->GetDimensions(sizes[part], vertical ? 0x80u : 0u, part))
            DefaultValuePartSize(mS.mOrientation, W, H, sizes[part]);
        mParts[part] = {0.0f, 0.0f, sizes[part][0], sizes[part][1]};
    }
    auto place = [&](uint32_t part, float left, float top) {
        mParts[part] = {left, top, left + sizes[part][0], top + sizes[part][1]};
    };
    if (mS.mOrientation == kValueHorizontal)
    {
        place(2, 0.0f, (H - sizes[2][1]) / 2.0f);
        place(1, W - sizes[1][0], (H - sizes[1][1]) / 2.0f);
    }
    else
    {
        place(1, (W - sizes[1][0]) / 2.0f, 0.0f);
        place(2, (W - sizes[2][0]) / 2.0f, H - sizes[2][1]);
    }
    if (mpValueWindow)
    {
        char16_t text[16];
        Zo::StdC::Snprintf16(text, 16, u"%d", int(mS.mValue));
        mpValueWindow->SetCaption(text);
        mpValueWindow->Invalidate();
    }
    Invalidate();
}

int32_t WinSpinner::HitTestPart(float x, float y) const
{
    for (uint32_t part : {1u, 2u, 0u})
        if (PartContains(mParts[part], x, y))
            return int32_t(part);
    return -1;
}

bool WinSpinner::GetPreferredSize(uint32_t, float* size)
{
    UpdateLayout();
    if (!GetDrawable() || !size)
        return false;
    const WinRect &a = mParts[1], &b = mParts[2];
    if (mS.mOrientation == kValueHorizontal)
    {
        size[0] = a.Width() + b.Width();
        size[1] = std::max(a.Height(), b.Height());
    }
    else
    {
        size[0] = std::max(a.Width(), b.Width());
        size[1] = a.Height() + b.Height();
    }
    size[0] = std::max(size[0], 14.0f);
    size[1] = std::max(size[1], 14.0f);
    return true;
}

// ---- input ----------------------------------------------------------------------------------

void WinSpinner::Step(uint8_t part)
{
    if (part == 1)
        SetValue(int32_t(int64_t(mS.mValue) + mS.mStep), true);
    else if (part == 2)
        SetValue(int32_t(int64_t(mS.mValue) - mS.mStep), true);
}

bool WinSpinner::OnMouseDown(float x, float y, uint32_t, uint32_t held)
{
    if (held != kHeldPrimary)
        return false;
    mRepeat.Stop();
    const int32_t part = HitTestPart(x, y);
    mPressed = part < 0 ? kNoValuePart : uint8_t(part);
    if (mPressed == kNoValuePart)
        return true;
    if (IWindowHost* host = GetWindowManager(); host && !HasCapture(1))
        host->SetCapture(1, this);
    if (mPressed == 1 || mPressed == 2)
    {
        Step(mPressed);
        mRepeat.Restart();
    }
    Invalidate();
    return true;
}

bool WinSpinner::OnMouseUp(float x, float y, uint32_t, uint32_t held)
{
    if (held & kHeldPrimary)
        return false;
    if (IWindowHost* host = GetWindowManager(); host && HasCapture(1))
        host->ReleaseCapture(1, this);
    mPressed = kNoValuePart;
    const int32_t part = HitTestPart(x, y);
    mHover = part < 0 ? kNoValuePart : uint8_t(part);
    mRepeat.Stop();
    Invalidate();
    return true;
}

bool WinSpinner::OnMouseMove(float x, float y, uint32_t)
{
    const int32_t part = HitTestPart(x, y);
    const uint8_t hover = part < 0 ? kNoValuePart : uint8_t(part);
    if (hover != mHover)
    {
        mHover = hover;
        Invalidate();
    }
    return true;
}

bool WinSpinner::OnFocusChanged(uint32_t index, IWindow* owner)
{
    if (index == 1 && owner != static_cast<IWindow*>(this) && mHover != kNoValuePart)
    {
        mHover = kNoValuePart;
        Invalidate();
    }
    return true;
}

bool WinSpinner::OnUpdate()
{
    UpdateLayout();
    if (mRepeat.IsRunning() && mRepeat.GetElapsedTime() > uint64_t(mS.mRepeatInterval))
    {
        if (mHover == mPressed)
            Step(mPressed);
        mRepeat.Restart();
    }
    return true;
}

// ---- painting -------------------------------------------------------------------------------

uint32_t WinSpinner::PartState(uint32_t part) const
{
    uint32_t state = 0;
    if (mHover == part)
        state = mPressed == part ? 3u : 2u;
    if (!(GetFlags() & kWinEnabled) || (part == 1 && mS.mValue == mS.mMaximum) ||
        (part == 2 && mS.mValue == mS.mMinimum))
        state = 1;
    if (mS.mOrientation == kValueVertical)
        state |= 0x80;
    return state;
}

void WinSpinner::PaintPart(PaintContext* context, uint32_t part)
{
    IDrawable* drawable = GetDrawable();
    if (!drawable || !drawable->AsInterface(kIID_ISpinnerDrawable) || part > 2)
        return;
    drawable->Paint(context, mParts[part], DrawState{PartState(part), part, GetFillColor(), GetShadeColor()});
}

bool WinSpinner::Paint(PaintContext* context)
{
    if (!GetDrawable())
        return Window::Paint(context);
    for (uint32_t part = 0; part < 3; ++part)
        PaintPart(context, part);
    return true;
}

} // namespace Zo::AxlWin
