/*
 * Draws a filled rectangle with a coded frame around it and offers the class to the factory and
 * the serializer. Paint fetches the 2D context and passes it to PaintInto, which asks SelectEntry
 * for the style and colour of the visual state, trims the edge thicknesses to the area, fills the
 * inside and then draws the frame. The property tables describe the memory of mF, so
 * FrameDrawableFields and the tables have to change together.
 */
#include "ui/controls/dialog/FrameDrawable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/DrawingHelpers.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

const PropertyDescriptor kFrameEntryProperties[] = {
    {"Style", nullptr, 1, kTypeInt32, offsetof(FrameStyleEntry, mStyle), 1},
    {"Color", nullptr, 2, kTypeUInt32, offsetof(FrameStyleEntry, mColor), 1},
};
const TypeRecord kFrameEntryRecord{kRecordStruct, 0x030D5FC6u, sizeof(FrameStyleEntry), kFrameEntryProperties,
                                   uint32_t(std::size(kFrameEntryProperties)), nullptr, nullptr, nullptr};
const StructAccessor kFrameEntryAccessor = MakeStructAccessor(&kFrameEntryRecord);

// Offsets count from the start of FrameDrawableFields, the address GetClassDescriptor hands out.
// The outline colour lies outside that structure and so is not among the properties.
const PropertyDescriptor kFrameDrawableProperties[] = {
    {"Thickness", &MarginsAccessor().mAccessor, 0x030D0000u, kTypeStruct, offsetof(FrameDrawableFields, mThickness),
     1},
    {"Entries", &kFrameEntryAccessor.mAccessor, 0x030D0001u, kTypeStruct, offsetof(FrameDrawableFields, mEntries), 8},
};
const TypeRecord kFrameDrawableRecord{kRecordClass, kCID_FrameDrawable, sizeof(FrameDrawableFields),
                                      kFrameDrawableProperties, uint32_t(std::size(kFrameDrawableProperties)),
                                      nullptr, nullptr, nullptr};

IClassObject* CreateFrameDrawableObject(ICoreAllocator* allocator)
{
    // The class has two interface bases, so the cast settles which one the returned pointer goes
    // through.
    return static_cast<IDrawable*>(
        NewAllocated<FrameDrawable>("AxlWin/Zo::AxlWinControls::FrameDrawable", allocator));
}

cWinClassFactory gFrameDrawableFactory(kCID_FrameDrawable, "FrameDrawable", &CreateFrameDrawableObject);

// Dashes of one band: along runs from start while it is at most end; the last dash reaches
// end when the next one would not start before it. A band without thickness has no dash
// length and draws nothing.
template <typename Fill>
void Dashes(float start, float end, float length, Fill&& fill)
{
    // The negated test turns away NaN along with zero and negative lengths; a zero step would keep
    // the loop from getting past end.
    if (!(length > 0.0f))
        return;
    for (float x = start; x <= end; x += 2.0f * length)
    {
        // From 0 to 10 with length 3 the first dash is 0 to 3; at 6 the next start would be 12, so
        // that dash is drawn out to 10. From 0 to 12 the dashes are 0 to 3 and 6 to 9, and the
        // start at 12 gives an empty one that the next test drops.
        const float e = x + 2.0f * length > end ? end : x + length;
        if (e > x)
            fill(x, e);
    }
}

} // namespace

bool RegisterFrameDrawable()
{
    return RegisterWinFactory(gFrameDrawableFactory);
}

const TypeRecord& FrameDrawable::Record()
{
    return kFrameDrawableRecord;
}

int32_t FrameDrawable::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* FrameDrawable::AsInterface(uint32_t id)
{
    // The result is a bare pointer, so the caller must read it back as the very type cast to here;
    // kIID_FrameDrawable too yields an IDrawable. No reference is added.
    if (id == kIID_IDrawable || id == kIID_FrameDrawable)
        return static_cast<IDrawable*>(this);
    if (id == kIID_ISerializable || id == kIID_RefCounted)
        return static_cast<ISerializable*>(this);
    return nullptr;
}

void FrameDrawable::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_FrameDrawable;
}

uint32_t FrameDrawable::SelectEntry(uint32_t state) const
{
    // Bit 0x4 overrides the rest and gives the normal entry, so look below can only be 0 to 3.
    if (state & 0x4)
        return 0;
    // Style 0 marks an entry as unset, so a solid frame in entries 1 to 7 has to be stored as
    // kFrameSolid2, which paints the same.
    auto set = [this](uint32_t i) { return mF.mEntries[i].mStyle != 0; };
    auto first = [&](std::initializer_list<uint32_t> order) {
        for (uint32_t i : order)
            if (set(i))
                return i;
        return 0u;
    };
    const uint32_t look = state & 7;
    // State 0x2 uses entry 2 if it is set, else 0. State 0xA has the same look with bit 0x8 and
    // tries 6, 4 and 2 before 0.
    if (!(state & 0x8))
        return look >= 1 && look <= 3 ? first({look}) : 0u;
    switch (look)
    {
    case 0:
        return first({4});
    case 1:
        return first({5, 1});
    case 2:
        return first({6, 4, 2});
    case 3:
        return first({7, 4, 3});
    default:
        return 0;
    }
}

void FrameDrawable::Paint(PaintContext* context, const WinRect& area, const DrawState& state)
{
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    if (DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr)
        PaintInto(*dc, area, state);
}

void FrameDrawable::PaintInto(DrawContext2D& dc, const WinRect& R, const DrawState& state)
{
    dc.SetColor(0xFFFFFFFFu);
    const FrameStyleEntry& e = mF.mEntries[SelectEntry(state.mVisualState)];
    float l = mF.mThickness.mLeft, t = mF.mThickness.mTop, r = mF.mThickness.mRight, b = mF.mThickness.mBottom;
    const float w = R.Width(), h = R.Height();
    // An area too narrow for both edges is shared out between them: width 5 with edges of 4 and 4
    // gives l 2 and r 3, which add up to the width again. Height works the same way.
    if (w < l + r)
    {
        l = std::min(std::floor(w * 0.5f), l);
        r = w - l;
    }
    if (h < t + b)
    {
        t = std::min(std::floor(h * 0.5f), t);
        b = h - t;
    }
    // The outlined raised style gives up one unit on each side to a line along the outer rim. The
    // lined sunken style has its line inside the bevel, so there the fill shrinks by one instead.
    const float outerInset = e.mStyle == kFrameRaisedOutlined ? 1.0f : 0.0f;
    const WinRect O{R.mLeft + outerInset, R.mTop + outerInset, R.mRight - outerInset, R.mBottom - outerInset};
    const WinRect I{O.mLeft + l, O.mTop + t, O.mRight - r, O.mBottom - b};
    const float fillInset = e.mStyle == kFrameSunkenLined ? 1.0f : 0.0f;
    if (state.mFillColor != 0)
    {
        dc.SetColor(state.mFillColor);
        dc.FillRect(I.mLeft + fillInset, I.mTop + fillInset, I.mRight - fillInset, I.mBottom - fillInset);
    }
    const uint32_t k = e.mColor;
    // Both ends of the mix keep the alpha of k: 0x80102030 gives 0x80000000 and 0x80FFFFFF, so
    // shading leaves a translucent frame translucent.
    const uint32_t black = k & 0xFF000000u, white = k | 0x00FFFFFFu;
    const uint32_t dark1 = MixColor(k, black, 0.2f), dark2 = MixColor(k, black, 0.6f);
    const uint32_t light1 = MixColor(k, white, 0.2f), light2 = MixColor(k, white, 0.6f);
    const uint32_t sunkenOuter[4] = {dark1, dark1, light2, light2}, sunkenInner[4] = {dark2, dark2, light1, light1};
    const uint32_t raisedOuter[4] = {light1, light1, dark2, dark2}, raisedInner[4] = {light2, light2, dark1, dark1};
    const uint32_t x[4] = {dark1, dark1, light2, light2}, y[4] = {light2, light2, dark1, dark1};
    // M runs halfway through the frame thickness; the etched and ridge styles draw two bevels that
    // meet there.
    const WinRect M{(O.mLeft + I.mLeft) / 2.0f, (O.mTop + I.mTop) / 2.0f, (O.mRight + I.mRight) / 2.0f,
                    (O.mBottom + I.mBottom) / 2.0f};
    switch (e.mStyle)
    {
    case kFrameSolid:
    case kFrameSolid2:
        dc.SetColor(k);
        // Top and bottom take the full width and the sides just the stretch between them, so no
        // corner is painted twice, which would show with a translucent colour.
        dc.FillRect(O.mLeft, O.mTop, O.mRight, I.mTop);
        dc.FillRect(O.mLeft, I.mBottom, O.mRight, O.mBottom);
        dc.FillRect(O.mLeft, I.mTop, I.mLeft, I.mBottom);
        dc.FillRect(I.mRight, I.mTop, O.mRight, I.mBottom);
        break;
    case kFrameDotted:
    case kFrameDashed:
    {
        dc.SetColor(k);
        const float n = e.mStyle == kFrameDotted ? 1.0f : 3.0f;
        Dashes(O.mLeft, O.mRight, n * t, [&](float a, float z) { dc.FillRect(a, O.mTop, z, I.mTop); });
        Dashes(O.mLeft, O.mRight, n * b, [&](float a, float z) { dc.FillRect(a, I.mBottom, z, O.mBottom); });
        // The side dashes begin one dash length below the top band, leaving a gap after the corner
        // that the top dashes start from.
        Dashes(I.mTop + n * l, I.mBottom, n * l, [&](float a, float z) { dc.FillRect(O.mLeft, a, I.mLeft, z); });
        Dashes(I.mTop + n * r, I.mBottom, n * r, [&](float a, float z) { dc.FillRect(I.mRight, a, O.mRight, z); });
        break;
    }
    case kFrameSunken:
    case kFrameSunkenLined:
        DrawBevelQuads(dc, O, I, sunkenOuter, sunkenInner);
        if (e.mStyle == kFrameSunkenLined)
        {
            dc.SetColor(mOutline);
            dc.DrawFrame(I.mLeft, I.mTop, I.mRight, I.mBottom, 1.0f);
        }
        break;
    case kFrameRaised:
    case kFrameRaisedOutlined:
        DrawBevelQuads(dc, O, I, raisedOuter, raisedInner);
        if (e.mStyle == kFrameRaisedOutlined)
        {
            dc.SetColor(mOutline);
            dc.DrawFrame(R.mLeft, R.mTop, R.mRight, R.mBottom, 1.0f);
        }
        break;
    case kFrameEtched:
        DrawBevelQuads(dc, O, M, x, x);
        DrawBevelQuads(dc, M, I, y, y);
        break;
    case kFrameRidge:
        DrawBevelQuads(dc, O, M, y, y);
        DrawBevelQuads(dc, M, I, x, x);
        break;
    // kFrameNone and unknown style values get the fill and no frame.
    default:
        break;
    }
}

} // namespace Zo::AxlWin
