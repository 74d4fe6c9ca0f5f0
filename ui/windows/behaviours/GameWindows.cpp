/*
 * Describes, creates and paints the progress bars, the text window and the stretching drawable.
 * Each class keeps its own layout values in a Fields block, and GetClassDescriptor pairs that
 * block with a static TypeRecord. The window records begin with a base link that leads from the
 * derived block to the base class's block. Painting runs from Paint through DrawContextOf to
 * PaintBar or PaintInto, which are not reached without a 2D draw context. The image pointers in
 * the blocks are raw but counted: SetImage swaps the reference and the destructors give it back.
 */
#include "ui/windows/behaviours/GameWindows.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/IDrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/windows/core/GameWindowClasses.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace OV::UI {

namespace {

using namespace Zo::AxlWin;

// The base link of a window class whose block starts with its owner: the base class's block.
template <typename Fields, typename Base>
bool LocateWindowBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    auto* fields = static_cast<Fields*>(object.mpAddress);
    if (!fields || !fields->mpOwner)
        return false;
    ClassValueRef base;
    // The call is qualified with Base to bypass virtual dispatch. A plain virtual call would land
    // in the derived override and describe the same block again, so the link would lead back to
    // itself. For the gradient bar this yields the plain bar's block, whose own link then leads to
    // Window's.
    fields->mpOwner->Base::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

// The address given out is that of the Fields block, not of the object, so the offsets in the
// property tables are counted from the start of Fields. A value can only be loaded through a table
// if it lives in that block.
template <typename Fields>
void Describe(ClassValueRef& out, const TypeRecord& record, Fields& fields)
{
    out.mpType = &record;
    out.mpAddress = &fields;
    out.mCount = 1;
    out.mClassId = record.mClassId;
}

using BarFields = cOVUIProgressBarWin::Fields;
const PropertyAccessor kBarBase{nullptr, nullptr, &LocateWindowBase<BarFields, Window>};
const PropertyDescriptor kBarProperties[] = {
    {nullptr, &kBarBase, 0, kTypeBaseLink, 0, 0},
};
const TypeRecord kBarRecord{kRecordClass, kCID_ProgressBarWin, sizeof(BarFields), kBarProperties,
                            uint32_t(std::size(kBarProperties)), nullptr, nullptr, nullptr};

using GradientFields = cOVUIProgressBarGradientWin::Fields;
const PropertyAccessor kGradientBase{nullptr, nullptr, &LocateWindowBase<GradientFields, cOVUIProgressBarWin>};
const PropertyDescriptor kGradientProperties[] = {
    {nullptr, &kGradientBase, 0, kTypeBaseLink, 0, 0},
    {"StartColor", nullptr, kPropGradientStartColor, kTypeUInt32, offsetof(GradientFields, mStartColor), 1},
    {"EndColor", nullptr, kPropGradientEndColor, kTypeUInt32, offsetof(GradientFields, mEndColor), 1},
    {"MarkerColor", nullptr, kPropGradientMarkerColor, kTypeUInt32, offsetof(GradientFields, mMarkerColor), 1},
    {"GradientImage", &kImagePropertyAccessor, kPropGradientImage, kTypeObject, offsetof(GradientFields, mpImage),
     1},
    {"Mode", nullptr, kPropGradientMode, kTypeUInt32, offsetof(GradientFields, mMode), 1},
};
const TypeRecord kGradientRecord{kRecordClass, kCID_ProgressBarGradientWin, sizeof(GradientFields),
                                 kGradientProperties, uint32_t(std::size(kGradientProperties)), nullptr, nullptr,
                                 nullptr};

using VariableFields = cOVUIVariableWidthDrawable::Fields;
const PropertyDescriptor kVariableProperties[] = {
    {"Image", &kImagePropertyAccessor, kPropVariableImage, kTypeObject, offsetof(VariableFields, mpImage), 1},
    {"Color", nullptr, kPropVariableColor, kTypeUInt32, offsetof(VariableFields, mColor), 1},
};
const TypeRecord kVariableRecord{kRecordClass, kCID_VariableWidthDrawable, sizeof(VariableFields),
                                 kVariableProperties, uint32_t(std::size(kVariableProperties)), nullptr, nullptr,
                                 nullptr};

bool LocateTextBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    auto* fields = static_cast<cOVUITextWin::Fields*>(object.mpAddress);
    if (!fields || !fields->mpOwner)
        return false;
    ClassValueRef base;
    // DescribeBase makes the WinText-qualified call from inside the class; going through
    // GetClassDescriptor would return the text window's own block again.
    fields->mpOwner->DescribeBase(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}
const PropertyAccessor kTextBase{nullptr, nullptr, &LocateTextBase};
const PropertyDescriptor kTextProperties[] = {
    {nullptr, &kTextBase, 0, kTypeBaseLink, 0, 0},
};
void TextPostLoad(ISerializable* object)
{
    // The cast from the serialization interface is checked, so a null object or one of another
    // class is passed over without a call to OnLoaded.
    if (auto* text = dynamic_cast<cOVUITextWin*>(object))
        text->OnLoaded();
}
const TypeRecord kTextRecord{kRecordClass, kCID_UITextWin, sizeof(cOVUITextWin::Fields), kTextProperties,
                             uint32_t(std::size(kTextProperties)), nullptr, nullptr, &TextPostLoad};

tGameWindowClassFactory<cOVUIProgressBarWin> gBarFactory(kCID_ProgressBarWin, "cOVUIProgressBarWin",
                                                         "AxlWin/cOVUIProgressBarWin", 8, kIID_IWindow);
tGameWindowClassFactory<cOVUIProgressBarGradientWin> gGradientFactory(kCID_ProgressBarGradientWin,
                                                                      "cOVUIProgressBarGradientWin",
                                                                      "AxlWin/cOVUIProgressBarGradientWin", 8,
                                                                      kIID_IWindow);
tGameWindowClassFactory<cOVUIVariableWidthDrawable> gVariableFactory(kCID_VariableWidthDrawable,
                                                                     "cOVUIVariableWidthDrawable",
                                                                     "AxlWin/cOVUIVariableWidthDrawable", 8,
                                                                     kIID_IDrawable);
// The last argument is the interface CreateObject asks the new object for. The drawable must name
// kIID_IDrawable, since its AsInterface returns null for the window id and the factory would then
// drop the object.
tGameWindowClassFactory<cOVUITextWin> gTextFactory(kCID_UITextWin, "cOVUITextWin", "AxlWin/cOVUITextWin", 8,
                                                   kIID_IWindow);

DrawContext2D* DrawContextOf(PaintContext* context)
{
    IDrawContext2D* dc = context ? context->GetDrawContext(nullptr) : nullptr;
    return dc ? dc->AsDrawContext2D() : nullptr;
}

} // namespace

Zo::IClassFactory* ProgressBarWinFactory()
{
    return &gBarFactory;
}

Zo::IClassFactory* ProgressBarGradientWinFactory()
{
    return &gGradientFactory;
}

Zo::IClassFactory* VariableWidthDrawableFactory()
{
    return &gVariableFactory;
}

Zo::IClassFactory* UITextWinFactory()
{
    return &gTextFactory;
}

// Works on the four bytes separately. Blending 0xFFFF0000 and 0xFF00FF00 at 0.5 gives 127.5 for
// red and green, cut to 127, so the result is 0xFF7F7F00.
uint32_t BlendColor(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float from = float((a >> shift) & 0xFF), to = float((b >> shift) & 0xFF);
        const int32_t channel = int32_t((to - from) * t + from);
        // With t outside 0 to 1 a channel can leave the byte range; the clamp keeps it from
        // spilling into the neighbouring channels.
        out |= uint32_t(std::clamp(channel, 0, 255)) << shift;
    }
    return out;
}

// ---- progress bar ---------------------------------------------------------------------------

const TypeRecord& cOVUIProgressBarWin::Record()
{
    return kBarRecord;
}

void* cOVUIProgressBarWin::AsInterface(uint32_t id)
{
    // IUIProgress is a second base with its own address inside the object, so the cast has to
    // happen before the pointer becomes void. The caller must cast the result back to IUIProgress
    // and nothing else.
    if (id == kIID_UIProgress)
        return static_cast<IUIProgress*>(this);
    return Window::AsInterface(id);
}

void cOVUIProgressBarWin::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kBarRecord, mP);
}

void cOVUIProgressBarWin::SetProgress(float percent)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    // An equal value returns early and causes no repaint.
    if (!(percent >= 0.0f && percent <= 100.0f) || percent == mPercent)
        return;
    mPercent = percent;
    Invalidate();
}

bool cOVUIProgressBarWin::Paint(PaintContext* context)
{
    // Only the bar itself is virtual: derived bars override PaintBar and share this context check.
    // The result is true even when nothing could be drawn.
    if (DrawContext2D* dc = DrawContextOf(context))
        PaintBar(*dc, context);
    return true;
}

void cOVUIProgressBarWin::PaintBar(DrawContext2D& dc, PaintContext* context)
{
    const WinRect& area = GetRealArea();
    const float w = area.Width(), h = area.Height(), p = mPercent / 100.0f;
    if (IDrawable* drawable = GetDrawable()) {
        if (context)
            drawable->Paint(context, {0.0f, 0.0f, w * p, h},
                            DrawState{GetState(), 0, GetFillColor(), GetShadeColor()});
        return;
    }
    // A fill colour of 0 means unset here and falls back to opaque white, whereas the gradient bar
    // takes 0 as no background.
    dc.SetColor(GetFillColor() ? GetFillColor() : 0xFFFFFFFFu);
    dc.FillRect(0.0f, 0.0f, w, h);
}

// ---- gradient progress bar ------------------------------------------------------------------

const TypeRecord& cOVUIProgressBarGradientWin::Record()
{
    return kGradientRecord;
}

cOVUIProgressBarGradientWin::~cOVUIProgressBarGradientWin()
{
    // The block holds a plain pointer, so the reference is not given back by itself when the block
    // goes away.
    zostl::IntrusivePtrReset(mG.mpImage);
}

void cOVUIProgressBarGradientWin::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kGradientRecord, mG);
}

void cOVUIProgressBarGradientWin::SetImage(Image* image)
{
    zostl::IntrusivePtrAssign(mG.mpImage, image);
}

// An image takes precedence: with one set, the fill colour, the start and end colours and the mode
// have no effect. The marker is drawn last on both paths that use it, so it stays on top of the
// bar.
void cOVUIProgressBarGradientWin::PaintBar(DrawContext2D& dc, PaintContext*)
{
    const WinRect& area = GetRealArea();
    const float w = area.Width(), h = area.Height();
    float p = mPercent / 100.0f;
    const auto marker = [&] {
        dc.SetColor(mG.mMarkerColor);
        dc.FillRect(w / 2 - 0.5f, 0.0f, w / 2 + 0.5f, h);
    };
    if (mG.mpImage) {
        // The source rectangle has the same top and bottom, so a single row of the image, chosen
        // by the progress, is spread over the whole bar. At 50 percent that is the row at 0.5; the
        // clamp keeps 0 and 100 percent just inside the image's edges.
        p = std::clamp(p, 0.01f, 0.99f);
        dc.SetColor(0xFFFFFFFFu);
        dc.DrawImage({0.0f, 0.0f, w, h}, mG.mpImage, {0.0f, p, 1.0f, p});
        marker();
        return;
    }
    if (GetFillColor() != 0) {
        dc.SetColor(GetFillColor());
        dc.FillRect(0.0f, 0.0f, w, h);
    }
    dc.SetColor(BlendColor(mG.mStartColor, mG.mEndColor, p));
    // For a bar 200 wide at 25 percent, mode 1 fills 0 to 50 from the left and mode 2 fills 150 to
    // 200 from the right. Any other value than 1, 2 or 3 leaves just the background.
    switch (mG.mMode) {
    case 1: dc.FillRect(0.0f, 0.0f, p * w, h); break;
    case 2: dc.FillRect((1.0f - p) * w, 0.0f, w, h); break;
    case 3:
        // Mode 3 grows from the middle: 75 percent of 200 fills 100 to 150, 25 percent fills 50 to
        // 100. The branches keep the left edge below the right one, and exactly half still shows a
        // sliver 0.2 wide.
        if (p > 0.5f)
            dc.FillRect(w / 2, 0.0f, p * w, h);
        else if (p < 0.5f)
            dc.FillRect(p * w, 0.0f, w / 2, h);
        else
            dc.FillRect(w / 2 - 0.1f, 0.0f, w / 2 + 0.1f, h);
        marker();
        break;
    default: break;
    }
}

// ---- variable-width drawable ----------------------------------------------------------------

const TypeRecord& cOVUIVariableWidthDrawable::Record()
{
    return kVariableRecord;
}

cOVUIVariableWidthDrawable::~cOVUIVariableWidthDrawable()
{
    zostl::IntrusivePtrReset(mF.mpImage);
}

int32_t cOVUIVariableWidthDrawable::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* cOVUIVariableWidthDrawable::AsInterface(uint32_t id)
{
    if (id == kIID_IDrawable)
        return static_cast<IDrawable*>(this);
    // These ids, the class id included, are answered with the ISerializable base, so a caller
    // asking by class id must cast back from that type.
    if (id == kIID_ISerializable || id == kIID_RefCounted || id == kCID_VariableWidthDrawable)
        return static_cast<ISerializable*>(this);
    return nullptr;
}

void cOVUIVariableWidthDrawable::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kVariableRecord, mF);
}

void cOVUIVariableWidthDrawable::SetImage(Image* image)
{
    zostl::IntrusivePtrAssign(mF.mpImage, image);
}

bool cOVUIVariableWidthDrawable::GetDimensions(float size[2], uint32_t, uint32_t)
{
    // On false the caller's size array is left untouched.
    if (!mF.mpImage)
        return false;
    int32_t w = 0, h = 0;
    mF.mpImage->GetPixelSize(w, h);
    size[0] = float(w);
    size[1] = float(h);
    return true;
}

void cOVUIVariableWidthDrawable::Paint(PaintContext* context, const WinRect& area, const DrawState&)
{
    if (DrawContext2D* dc = DrawContextOf(context))
        PaintInto(*dc, area);
}

void cOVUIVariableWidthDrawable::PaintInto(DrawContext2D& dc, const WinRect& area)
{
    const float l = area.mLeft, t = area.mTop, r = area.mRight, b = area.mBottom;
    // The colour is set before the images are drawn; 0 leaves whatever colour the draw context
    // already has.
    if (mF.mColor != 0)
        dc.SetColor(mF.mColor);
    int32_t pixels = 0, rows = 0;
    if (mF.mpImage)
        mF.mpImage->GetPixelSize(pixels, rows);
    // Without an image, or one of no width (which would divide by 0), only the colour shows.
    if (!mF.mpImage || pixels <= 0) {
        if (mF.mColor != 0)
            dc.FillRect(l, t, r, b);
        return;
    }
    Image* image = mF.mpImage;
    const float d = float(pixels), w = r - l;
    // Too narrow for the whole image: the middle is left out and both ends keep their scale. With
    // an image 100 wide and an area of 60, cut is 20, so the halves take 0 to 0.3 and 0.7 to 1 of
    // the image, each drawn 30 wide.
    if (d > w) {
        const float cut = (d - w) / 2;
        dc.DrawImage({l, t, l + w / 2, b}, image, {0.0f, 0.0f, (d / 2 - cut) / d, 1.0f});
        dc.DrawImage({l + w / 2, t, r, b}, image, {(d / 2 + cut) / d, 0.0f, 1.0f, 1.0f});
        return;
    }
    if (d == w) {
        dc.DrawImage({l, t, r, b}, image, {0.0f, 0.0f, 1.0f, 1.0f});
        return;
    }
    dc.DrawImage({l, t, l + d / 2, b}, image, {0.0f, 0.0f, 0.5f, 1.0f});
    dc.DrawImage({r - d / 2, t, r, b}, image, {0.5f, 0.0f, 1.0f, 1.0f});
    // The gap between the ends is tiled with the image's central quarter, 0.375 to 0.625. An image
    // 40 wide in an area of 105 has ends of 20 and a gap of 65: six tiles of 10, then one of 5
    // whose source stops at 0.5, so the last tile is cut rather than squeezed.
    const float piece = d / 4;
    for (float x = l + d / 2; x < r - d / 2; x += piece) {
        const float remaining = std::min(piece, r - d / 2 - x);
        dc.DrawImage({x, t, x + remaining, b}, image, {0.375f, 0.0f, 0.375f + remaining / d, 1.0f});
    }
}

// ---- text window ----------------------------------------------------------------------------

const TypeRecord& cOVUITextWin::Record()
{
    return kTextRecord;
}

void cOVUITextWin::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kTextRecord, mT);
}

} // namespace OV::UI
