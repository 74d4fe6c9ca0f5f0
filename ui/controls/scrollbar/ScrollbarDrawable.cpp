/*
 * Paints and measures the parts of a scrollbar, using one optional image per part. Paint obtains a
 * DrawContext2D and hands over to PaintInto, which picks between the part's image and a fallback
 * built from plain coloured quads. Arrow and thumb images are strips of four equal columns, one
 * per visual state, so measuring and painting must agree on the quarter width. The type record
 * describes the same image slots by offset, for code that reaches them as properties.
 */
#include "ui/controls/scrollbar/ScrollbarDrawable.h"

#include <cstddef>
#include <iterator>

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/DrawingHelpers.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/PaintContext.h"

namespace Zo::AxlWin {

namespace {

// The offset is relative to ScrollbarDrawableFields, not to the drawable, so it only works with
// the address of mF that GetClassDescriptor hands out.
const PropertyDescriptor kScrollbarDrawableProperties[] = {
    {"Images", &kImagePropertyAccessor, 0xAF42D91Cu, kTypeObject, offsetof(ScrollbarDrawableFields, mpImages),
     kPartCount},
};
const TypeRecord kScrollbarDrawableRecord{kRecordClass,
                                          kCID_ScrollbarDrawable,
                                          sizeof(ScrollbarDrawableFields),
                                          kScrollbarDrawableProperties,
                                          uint32_t(std::size(kScrollbarDrawableProperties)),
                                          nullptr,
                                          nullptr,
                                          nullptr};

void Fill(DrawContext2D& dc, uint32_t colour, float l, float t, float r, float b)
{
    dc.SetColor(colour);
    dc.FillQuad({l, t}, {r, t}, {r, b}, {l, b});
}

// Insets are 2/7 of the area's size. For a 14x14 area at the origin, the vertical line-up arrow
// has its base from (4,10) to (10,10) and its apex at (7,4); pressed moves each point by one unit
// right and down. Any part other than kPartLineUp gets the opposite arrow, so callers must keep
// the thumb out.
void Triangle(DrawContext2D& dc, const WinRect& a, uint32_t part, bool vertical, bool pressed)
{
    const float s = pressed ? 1.0f : 0.0f;
    const float L = a.mLeft + s, T = a.mTop + s, R = a.mRight + s, B = a.mBottom + s;
    const float ta = a.Width() * 0.2857143f, tb = a.Height() * 0.2857143f;
    const float cx = (L + R) / 2.0f, cy = (T + B) / 2.0f;
    WinPoint p1, p2, apex;
    if (vertical && part == kPartLineUp)
        p1 = {L + ta, B - tb}, p2 = {R - ta, B - tb}, apex = {cx, T + tb};
    else if (vertical)
        p1 = {R - ta, T + tb}, p2 = {L + ta, T + tb}, apex = {cx, B - tb};
    else if (part == kPartLineUp)
        p1 = {R - ta, T + tb}, p2 = {R - ta, B - tb}, apex = {L + ta, cy};
    else
        p1 = {L + ta, B - tb}, p2 = {L + ta, T + tb}, apex = {R - ta, cy};
    dc.SetColor(0xFF000000u);
    // Repeating the apex collapses the quad's fourth corner, which leaves a triangle.
    dc.FillQuad(p1, p2, apex, apex);
}

} // namespace

// Returns a rectangle one pixel wide and high around the image centre, in 0..1 coordinates: a
// width of 5 gives 0.4 to 0.6, exactly the middle pixel. Both dimensions must be nonzero because
// they are divisors.
WinRect CentrePixelInner(const Image& image)
{
    const float w = float(image.Fields().mWidth), h = float(image.Fields().mHeight);
    return {0.5f - 0.5f / w, 0.5f - 0.5f / h, 0.5f + 0.5f / w, 0.5f + 0.5f / h};
}

// Look 3 draws a flat face with a one-unit border; other looks draw a two-unit raised edge, and
// look 2 only changes the face colour. The strips meet at the corners without overlapping, so
// changing one end means adjusting its neighbour. A raised 17x17 button keeps a 13x13 face.
void DrawArrowButtonBevel(DrawContext2D& dc, const WinRect& a, uint32_t look)
{
    const float L = a.mLeft, T = a.mTop, R = a.mRight, B = a.mBottom;
    if (look == 3)
    {
        Fill(dc, 0xFFECE9D8u, L + 1, T + 1, R - 1, B - 1);
        Fill(dc, 0xFF716F64u, L, T, R, T + 1);
        Fill(dc, 0xFF716F64u, L, T + 1, L + 1, B);
        Fill(dc, 0xFF716F64u, R - 1, T + 1, R, B);
        Fill(dc, 0xFF716F64u, L + 1, B - 1, R - 1, B);
        return;
    }
    Fill(dc, look == 2 ? 0xFFFBFBF9u : 0xFFECE9D8u, L + 2, T + 2, R - 2, B - 2);
    Fill(dc, 0xFFF1EFE2u, L, T, R, T + 1);
    Fill(dc, 0xFFF1EFE2u, L, T + 1, L + 1, B);
    Fill(dc, 0xFFFFFFFFu, L + 1, T + 1, R - 1, T + 2);
    Fill(dc, 0xFFFFFFFFu, L + 1, T + 2, L + 2, B - 1);
    Fill(dc, 0xFF716F64u, L + 1, B - 1, R, B);
    Fill(dc, 0xFF716F64u, R - 1, T + 1, R, B - 1);
    Fill(dc, 0xFFACA899u, L + 2, B - 2, R - 1, B - 1);
    Fill(dc, 0xFFACA899u, R - 2, T + 2, R - 1, B - 2);
}

// Maps state bits to a strip column. Bit 0x4 wins over everything and gives column 0, so the
// switch only sees 0 to 3. Bit 0x8 counts only when the low three bits are clear: 0x8 gives column
// 3, while 0xA gives column 2.
uint32_t StateColumn(uint32_t state)
{
    if (state & 0x4)
        return 0;
    switch (state & 7)
    {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return 3;
    default:
        return (state & 0x8) ? 3 : 1;
    }
}

const TypeRecord& ScrollbarDrawable::Record()
{
    return kScrollbarDrawableRecord;
}

ScrollbarDrawable::~ScrollbarDrawable()
{
    for (uint32_t i = 0; i < kPartCount; ++i)
        SetImage(i, nullptr);
}

int32_t ScrollbarDrawable::Release()
{
    // The object may be destroyed inside this call, so no member may be touched after it.
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

// The result is a void pointer, so each cast must select the right base first, and the caller must
// convert back to that same type. No reference is added here.
void* ScrollbarDrawable::AsInterface(uint32_t id)
{
    if (id == kIID_IDrawable)
        return static_cast<IDrawable*>(this);
    if (id == kIID_ISerializable || id == kIID_RefCounted)
        return static_cast<ISerializable*>(this);
    if (id == kIID_IScrollbarDrawable)
        return this;
    return nullptr;
}

void ScrollbarDrawable::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_ScrollbarDrawable;
}

void ScrollbarDrawable::SetImage(uint32_t part, Image* image)
{
    if (part >= kPartCount)
        return;
    zostl::IntrusivePtrAssign(mF.mpImages[part], image);
}

// Returns false and leaves size untouched when the part has no image. Strip parts report one
// column: a 64x16 arrow image measures 16x16, while a track image reports its full width.
bool ScrollbarDrawable::GetDimensions(float size[2], uint32_t, uint32_t part)
{
    Image* image = GetImage(part);
    if (!image)
        return false;
    const bool strip = part == kPartLineUp || part == kPartThumb || part == kPartLineDown;
    size[0] = float(image->Fields().mWidth) * (strip ? 0.25f : 1.0f);
    size[1] = float(image->Fields().mHeight);
    return true;
}

void ScrollbarDrawable::Paint(PaintContext* context, const WinRect& area, const DrawState& state)
{
    // A null at any step of this chain means nothing is painted.
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    if (DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr)
        PaintInto(*dc, area, state);
}

void ScrollbarDrawable::PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state)
{
    const uint32_t part = state.mPart;
    const uint32_t look = state.mVisualState & 7;
    Image* image = GetImage(part);
    switch (part)
    {
    case kPartLineUp:
    case kPartThumb:
    case kPartLineDown:
        if (image)
        {
            // Column 2, for example, covers u from 0.5 to 0.75.
            const float u = float(StateColumn(state.mVisualState)) * 0.25f;
            const WinRect column{u, 0.0f, u + 0.25f, 1.0f};
            // Each drawing path sets its own colour first, so none relies on the colour left by
            // earlier drawing.
            dc.SetColor(0xFFFFFFFFu);
            if (part == kPartThumb)
                DrawImageNineSliceStretched(dc, area, column, image, CentrePixelInner(*image), 1.0f, 1.0f);
            else
                dc.DrawImage(area, image, column);
            return;
        }
        DrawArrowButtonBevel(dc, area, look);
        // The thumb shares the bevel but carries no arrow. Bit 0x80 of the state selects vertical
        // arrows, and look 3 shifts the arrow along with the pressed face.
        if (part != kPartThumb)
            Triangle(dc, area, part, (state.mVisualState & 0x80) != 0, look == 3);
        return;
    case kPartTrack:
        // The track image has no state columns, so the whole image is used whatever the visual
        // state.
        if (image)
        {
            dc.SetColor(0xFFFFFFFFu);
            DrawImageNineSliceStretched(dc, area, WinRect{0.0f, 0.0f, 1.0f, 1.0f}, image, CentrePixelInner(*image), 1.0f,
                                        1.0f);
            return;
        }
        dc.SetColor(0xFFACA899u);
        dc.FillRect(area.mLeft, area.mTop, area.mRight, area.mBottom);
        return;
    default:
        return;
    }
}

} // namespace Zo::AxlWin
