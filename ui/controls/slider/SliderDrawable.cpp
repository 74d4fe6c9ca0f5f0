/*
 * Draws a slider's thumb and track, from images where they are set and otherwise from plain
 * rectangles or a button bevel. Paint finds the 2D context and hands over to PaintInto, which
 * chooses by part number and visual state. The image pointers sit in a plain fields struct that
 * the type record describes by offset and SetImage keeps counted. WinSlider asks GetDimensions for
 * part sizes during its layout and uses default sizes where the answer is false.
 */
#include "ui/controls/slider/SliderDrawable.h"

#include <cstddef>
#include <iterator>

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/DrawingHelpers.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/scrollbar/ScrollbarDrawable.h"

namespace Zo::AxlWin {

namespace {

const PropertyDescriptor kSliderDrawableProperties[] = {
    {"Images", &kImagePropertyAccessor, 0x6F42D5CDu, kTypeObject, offsetof(SliderDrawableFields, mpImages), 3},
};
const TypeRecord kSliderDrawableRecord{kRecordClass, kCID_SliderDrawable, sizeof(SliderDrawableFields),
                                       kSliderDrawableProperties, uint32_t(std::size(kSliderDrawableProperties)),
                                       nullptr, nullptr, nullptr};

IClassObject* CreateSliderDrawableObject(ICoreAllocator* allocator)
{
    return static_cast<IDrawable*>(
        NewAllocated<SliderDrawable>("AxlWin/Zo::AxlWinControls::SliderDrawable", allocator));
}

cWinClassFactory gSliderDrawableFactory(kCID_SliderDrawable, "SliderDrawable", &CreateSliderDrawableObject);

void Bar(DrawContext2D& dc, uint32_t colour, float l, float t, float r, float b)
{
    dc.SetColor(colour);
    dc.FillRect(l, t, r, b);
}

// A sunken groove: dark edges top and left, light ones right and bottom.
void Groove(DrawContext2D& dc, const WinRect& a)
{
    // The bars tile the rectangle without overlapping: the left edge owns the bottom-left corner
    // and the top edge the top-right one. For 0, 10 to 100, 20 the face covers 2 to 98 by 12 to
    // 18, inside two rings one unit wide.
    const float L = a.mLeft, T = a.mTop, R = a.mRight, B = a.mBottom;
    Bar(dc, 0xFFECE9D8u, L + 2, T + 2, R - 2, B - 2);
    Bar(dc, 0xFF716F64u, L, T, R, T + 1);
    Bar(dc, 0xFF716F64u, L, T + 1, L + 1, B);
    Bar(dc, 0xFFACA899u, L + 1, T + 1, R - 1, T + 2);
    Bar(dc, 0xFFACA899u, L + 1, T + 2, L + 2, B - 1);
    Bar(dc, 0xFFF1EFE2u, L + 1, B - 1, R, B);
    Bar(dc, 0xFFF1EFE2u, R - 1, T + 1, R, B - 1);
    Bar(dc, 0xFFFFFFFFu, L + 2, B - 2, R - 1, B - 1);
    Bar(dc, 0xFFFFFFFFu, R - 2, T + 2, R - 1, B - 2);
}

} // namespace

bool RegisterSliderDrawable()
{
    return RegisterWinFactory(gSliderDrawableFactory);
}

const TypeRecord& SliderDrawable::Record()
{
    return kSliderDrawableRecord;
}

SliderDrawable::~SliderDrawable()
{
    // The fields hold raw pointers, so the counts taken by SetImage must be given back here.
    for (uint32_t i = 0; i < 3; ++i)
        SetImage(i, nullptr);
}

int32_t SliderDrawable::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* SliderDrawable::AsInterface(uint32_t id)
{
    if (id == kIID_IDrawable)
        return static_cast<IDrawable*>(this);
    if (id == kIID_ISerializable || id == kIID_RefCounted)
        return static_cast<ISerializable*>(this);
    // The caller must cast the result back to SliderDrawable*, as WinSlider does; with two base
    // classes, a cast to either of them from void* could give a wrong address.
    if (id == kIID_ISliderDrawable)
        return this;
    return nullptr;
}

void SliderDrawable::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    // Points at the fields, not the object, because the offsets in the property table are relative
    // to SliderDrawableFields.
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_SliderDrawable;
}

void SliderDrawable::SetImage(uint32_t index, Image* image)
{
    if (index > 2)
        return;
    zostl::IntrusivePtrAssign(mF.mpImages[index], image);
}

bool SliderDrawable::GetDimensions(float size[2], uint32_t, uint32_t part)
{
    Image* image = GetImage(part);
    if (!image)
        return false;
    // The thumb's strip holds four cells side by side, so an image 120 wide gives a thumb 30 wide.
    size[0] = float(image->Fields().mWidth) * (part == 1 ? 0.25f : 1.0f);
    size[1] = float(image->Fields().mHeight);
    return true;
}

void SliderDrawable::Paint(PaintContext* context, const WinRect& area, const DrawState& state)
{
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    if (DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr)
        PaintInto(*dc, area, state);
}

void SliderDrawable::PaintInto(DrawContext2D& dc, const WinRect& a, const DrawState& state)
{
    // Replaces whatever colour an earlier Bar left in the context before an image is drawn.
    dc.SetColor(0xFFFFFFFFu);
    Image* image = GetImage(state.mPart);
    if (state.mPart == 1)
    {
        if (image)
        {
            const float u = float(StateColumn(state.mVisualState)) * 0.25f;
            dc.DrawImage(a, image, {u, 0.0f, u + 0.25f, 1.0f});
            return;
        }
        // The mask drops the 0x80 orientation bit: 0x83 becomes 3.
        DrawArrowButtonBevel(dc, a, state.mVisualState & 7);
        return;
    }
    if (state.mPart != 2)
        return;
    if (image)
    {
        DrawImageNineSliceStretched(dc, a, {0.0f, 0.0f, 1.0f, 1.0f}, image, CentrePixelInner(*image), 1.0f, 1.0f);
        return;
    }
    if (state.mVisualState & 0x80)
    {
        // Centres the groove across the width: 30 wide gives a third of 10 and a left edge at 10,
        // so it spans 10 to 20.
        const float third = a.Width() / 3.0f, left = a.mLeft + (a.Width() - third) / 2.0f;
        Groove(dc, {left, a.mTop, left + third, a.mBottom});
    }
    else
    {
        const float third = a.Height() / 3.0f, top = a.mTop + (a.Height() - third) / 2.0f;
        Groove(dc, {a.mLeft, top, a.mRight, top + third});
    }
}

} // namespace Zo::AxlWin
