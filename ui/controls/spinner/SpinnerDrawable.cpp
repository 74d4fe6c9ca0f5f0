#include "ui/controls/spinner/SpinnerDrawable.h"

#include <cstddef>
#include <iterator>

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/scrollbar/ScrollbarDrawable.h"

namespace Zo::AxlWin {

namespace {

const PropertyDescriptor kSpinnerDrawableProperties[] = {
    {"Images", &kImagePropertyAccessor, 0x4F4134A8u, kTypeObject, offsetof(SpinnerDrawableFields, mpImages), 3},
};
const TypeRecord kSpinnerDrawableRecord{kRecordClass, kCID_SpinnerDrawable, sizeof(SpinnerDrawableFields),
                                        kSpinnerDrawableProperties, uint32_t(std::size(kSpinnerDrawableProperties)),
                                        nullptr, nullptr, nullptr};

IClassObject* CreateSpinnerDrawableObject(ICoreAllocator* allocator)
{
    return static_cast<IDrawable*>(
        NewAllocated<SpinnerDrawable>("AxlWin/Zo::AxlWinControls::SpinnerDrawable", allocator));
}

cWinClassFactory gSpinnerDrawableFactory(kCID_SpinnerDrawable, "SpinnerDrawable", &CreateSpinnerDrawableObject);

} // namespace

bool RegisterSpinnerDrawable()
{
    return RegisterWinFactory(gSpinnerDrawableFactory);
}

const TypeRecord& SpinnerDrawable::Record()
{
    return kSpinnerDrawableRecord;
}

SpinnerDrawable::~SpinnerDrawable()
{
    for (uint32_t i = 0; i < 3; ++i)
        SetImage(i, nullptr);
}

int32_t SpinnerDrawable::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* SpinnerDrawable::AsInterface(uint32_t id)
{
    if (id == kIID_IDrawable)
        return static_cast<IDrawable*>(this);
    if (id == kIID_ISerializable || id == kIID_RefCounted)
        return static_cast<ISerializable*>(this);
    if (id == kIID_ISpinnerDrawable)
        return this;
    return nullptr;
}

void SpinnerDrawable::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_SpinnerDrawable;
}

void SpinnerDrawable::SetImage(uint32_t index, Image* image)
{
    if (index > 2)
        return;
    zostl::IntrusivePtrAssign(mF.mpImages[index], image);
}

bool SpinnerDrawable::GetDimensions(float size[2], uint32_t, uint32_t part)
{
    Image* image = part >= 1 && part <= 2 ? mF.mpImages[part] : nullptr;
    if (!image)
        return false;
    size[0] = float(image->Fields().mWidth) * 0.25f;
    size[1] = float(image->Fields().mHeight);
    return true;
}

void SpinnerDrawable::Paint(PaintContext* context, const WinRect& area, const DrawState& state)
{
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    if (DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr)
        PaintInto(*dc, area, state);
}

void SpinnerDrawable::PaintInto(DrawContext2D& dc, const WinRect& a, const DrawState& state)
{
    dc.SetColor(0xFFFFFFFFu);
    const uint32_t part = state.mPart;
    if (part != 1 && part != 2)
        return;
    if (Image* image = mF.mpImages[part])
    {
        const float u = float(StateColumn(state.mVisualState)) * 0.25f;
        dc.DrawImage(a, image, {u, 0.0f, u + 0.25f, 1.0f});
        return;
    }
    const uint32_t look = state.mVisualState & 7;
    const bool flat = look == 3 || look == 1;
    DrawArrowButtonBevel(dc, a, flat ? 3u : look);
    const float s = flat ? 1.0f : 0.0f;
    const float l = a.mLeft + s, t = a.mTop + s, r = a.mRight + s, b = a.mBottom + s;
    const float dx = a.Width() * 2.0f / 7.0f, dy = a.Height() * 2.0f / 7.0f;
    const float mx = (l + r) / 2.0f, my = (t + b) / 2.0f;
    const bool vertical = (state.mVisualState & 0x80) != 0;
    WinPoint p1, p2, p3;
    if (part == 1 && !vertical)
        p1 = {l + dx, t + dy}, p2 = {r - dx, my}, p3 = {l + dx, b - dy};
    else if (part == 1)
        p1 = {l + dx, b - dy}, p2 = {r - dx, b - dy}, p3 = {mx, t + dy};
    else if (!vertical)
        p1 = {l + dx, my}, p2 = {r - dx, t + dy}, p3 = {r - dx, b - dy};
    else
        p1 = {l + dx, t + dy}, p2 = {r - dx, t + dy}, p3 = {mx, b - dy};
    dc.SetColor(look == 1 ? 0xFFC0C0C0u : 0xFF000000u);
    dc.FillQuad(p1, p2, p3, p3);
}

} // namespace Zo::AxlWin
