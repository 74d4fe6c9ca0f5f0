/*
 * Draws button faces, either as one cell cut from an image strip or as a bevel built from solid
 * quads, and hooks the two face classes into the window class factories. Paint unwraps the 2D
 * context and hands it to PaintInto, which asks GetImageRect for the cell of the current look and
 * falls back to DrawButtonBevel when no image is set. A flag fixed at construction, mbRadio,
 * separates the two kinds: it selects the cell count of the strip and the mapping from look to
 * cell. The image is a counted reference kept inside the serialized field block and exchanged
 * through SetImage.
 */
#include "ui/controls/button/ButtonDrawables.h"

#include <cstddef>
#include <iterator>

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/DrawingHelpers.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

// Offsets are relative to ButtonDrawableFields, so they hold only with &mF as the base address,
// which GetClassDescriptor supplies.
const PropertyDescriptor kButtonDrawableProperties[] = {
    {"NineSlice", nullptr, 0xEF3C000Au, kTypeBool, offsetof(ButtonDrawableFields, mNineSlice), 1},
    {"Image", &kImagePropertyAccessor, 0x0F3AC75Eu, kTypeObject, offsetof(ButtonDrawableFields, mpImage), 1},
};
const TypeRecord kButtonDrawableRecord{kRecordClass, kCID_ButtonDrawable, sizeof(ButtonDrawableFields),
                                       kButtonDrawableProperties, uint32_t(std::size(kButtonDrawableProperties)),
                                       nullptr, nullptr, nullptr};

IClassObject* CreateStandard(ICoreAllocator* allocator)
{
    // The cast names IDrawable because the drawable has two interface bases and the returned
    // pointer must come from a definite one. A null pointer stays null through the cast.
    return static_cast<IDrawable*>(
        NewAllocated<ButtonDrawableStandard>("AxlWin/Zo::AxlWinControls::ButtonDrawableStandard", allocator));
}

IClassObject* CreateRadio(ICoreAllocator* allocator)
{
    return static_cast<IDrawable*>(
        NewAllocated<ButtonDrawableRadio>("AxlWin/Zo::AxlWinControls::ButtonDrawableRadio", allocator));
}

cWinClassFactory gStandardFactory(kCID_ButtonDrawableStandard, "ButtonDrawableStandard", &CreateStandard);
cWinClassFactory gRadioFactory(kCID_ButtonDrawableRadio, "ButtonDrawableRadio", &CreateRadio);

void Fill(DrawContext2D& dc, uint32_t colour, float l, float t, float r, float b)
{
    dc.SetColor(colour);
    dc.FillQuad({l, t}, {r, t}, {r, b}, {l, b});
}

// The raised bevel of the normal look, d units inwards.
void RaisedBevel(DrawContext2D& dc, const WinRect& a, float d)
{
    // Both rings are one unit thick and their strips are cut so that they do not overlap: with L =
    // 0 and R = 20 the top strip spans 0 to 19, and the dark right strip owns 19 to 20 including
    // the top corner. d moves both rings inwards to leave room for an outer frame.
    const float L = a.mLeft + d, T = a.mTop + d, R = a.mRight - d, B = a.mBottom - d;
    Fill(dc, 0xFFFFFFFFu, L, T, R - 1, T + 1);
    Fill(dc, 0xFFFFFFFFu, L, T + 1, L + 1, B - 1);
    Fill(dc, 0xFFF1EFE2u, L + 1, T + 1, R - 2, T + 2);
    Fill(dc, 0xFFF1EFE2u, L + 1, T + 2, L + 2, B - 2);
    Fill(dc, 0xFF716F64u, R - 1, T, R, B - 1);
    Fill(dc, 0xFF716F64u, L, B - 1, R, B);
    Fill(dc, 0xFFACA899u, R - 2, T + 1, R - 1, B - 2);
    Fill(dc, 0xFFACA899u, L + 1, B - 2, R - 1, B - 1);
}

void BlackFrame(DrawContext2D& dc, const WinRect& a)
{
    const float L = a.mLeft, T = a.mTop, R = a.mRight, B = a.mBottom;
    Fill(dc, 0xFF000000u, L, T, R - 1, T + 1);
    Fill(dc, 0xFF000000u, L, T + 1, L + 1, B - 1);
    Fill(dc, 0xFF000000u, R - 1, T, R, B - 1);
    Fill(dc, 0xFF000000u, L, B - 1, R, B);
}

} // namespace

bool RegisterButtonDrawableStandard()
{
    return RegisterWinFactory(gStandardFactory);
}

bool RegisterButtonDrawableRadio()
{
    return RegisterWinFactory(gRadioFactory);
}

const TypeRecord& ButtonDrawable::Record()
{
    return kButtonDrawableRecord;
}

ButtonDrawable::~ButtonDrawable()
{
    // mpImage is a raw pointer and would not give up its reference by itself; assigning null does.
    SetImage(nullptr, false);
}

int32_t ButtonDrawable::Release()
{
    // The object came from NewAllocated, so its end has to go through DestroyAllocated and not a
    // plain delete.
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

// The result is untyped and the two bases lie at different addresses, so a caller must cast back
// to exactly the type its id stands for. No reference is added here.
void* ButtonDrawable::AsInterface(uint32_t id)
{
    if (id == kIID_IDrawable)
        return static_cast<IDrawable*>(this);
    if (id == kIID_ISerializable || id == kIID_RefCounted)
        return static_cast<ISerializable*>(this);
    if (id == kIID_IButtonDrawable)
        return this;
    return nullptr;
}

void ButtonDrawable::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_ButtonDrawable;
}

void ButtonDrawable::SetImage(Image* image, bool nineSlice)
{
    mF.mNineSlice = nineSlice;
    zostl::IntrusivePtrAssign(mF.mpImage, image);
}

bool ButtonDrawable::GetImageRect(uint32_t look, WinRect& source) const
{
    if (!mF.mpImage)
        return false;
    // Standard faces have no checked cells: checked borrows the pressed cell 3 in look 0 and
    // changes nothing in looks 1 to 3. Radio faces move on by 3 cells instead, and look 1 uses
    // their normal cells because the strip has no disabled ones. Look 0xA (highlighted and
    // checked) gives cell 2 of 4 for standard and cell 4 of 6 for radio.
    const bool checked = (look & 0x8) != 0;
    uint32_t cell = 0;
    switch (look & 7)
    {
    case 0:
        cell = mbRadio ? (checked ? 3 : 0) : (checked ? 3 : 1);
        break;
    case 1:
        cell = mbRadio ? (checked ? 3 : 0) : 0;
        break;
    case 2:
        cell = mbRadio ? (checked ? 4 : 1) : 2;
        break;
    case 3:
        cell = mbRadio ? (checked ? 5 : 2) : 3;
        break;
    default:
        cell = 0;
        break;
    }
    const float c = mbRadio ? 1.0f / 6.0f : 0.25f;
    // Cells are fractions of the strip: radio cell 4 runs from 4/6 to 5/6 across, at full height.
    source = {float(cell) * c, 0.0f, float(cell + 1) * c, 1.0f};
    return true;
}

bool ButtonDrawable::GetDimensions(float size[2], uint32_t, uint32_t)
{
    if (!mF.mpImage)
        return false;
    // This fraction must match the one in GetImageRect. A strip 96 wide and 20 high gives 16 by 20
    // for radio and 24 by 20 for standard. Without an image, size is left untouched.
    const float c = mbRadio ? 1.0f / 6.0f : 0.25f;
    size[0] = float(mF.mpImage->Fields().mWidth) * c;
    size[1] = float(mF.mpImage->Fields().mHeight);
    return true;
}

void ButtonDrawable::Paint(PaintContext* context, const WinRect& area, const DrawState& state)
{
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    if (DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr)
        PaintInto(*dc, area, state);
}

void ButtonDrawable::PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state)
{
    WinRect cell;
    // DrawImage takes no colour argument, so the current colour is set to opaque white first
    // instead of staying at what an earlier fill left.
    dc.SetColor(0xFFFFFFFFu);
    if (GetImageRect(state.mVisualState, cell))
    {
        if (mF.mNineSlice)
            DrawImageNineSliceStretched(dc, area, cell, mF.mpImage, WinRect{1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3},
                                        1.0f, 1.0f);
        else
            dc.DrawImage(area, mF.mpImage, cell);
        return;
    }
    DrawButtonBevel(dc, area, state.mVisualState);
}

void DrawButtonBevel(DrawContext2D& dc, const WinRect& a, uint32_t state)
{
    // Checked forces the pressed look whatever the low bits say, so 0xA draws as 3 here, while the
    // image path gives a standard face its highlighted cell.
    uint32_t look = state & 7;
    if (state & 0x8)
        look = 3;
    const float L = a.mLeft, T = a.mTop, R = a.mRight, B = a.mBottom;
    switch (look)
    {
    case 0:
        Fill(dc, 0xFFECE9D8u, L + 2, T + 2, R - 2, B - 2);
        RaisedBevel(dc, a, 0.0f);
        break;
    case 1:
    case 3:
        Fill(dc, 0xFFECE9D8u, L + 2, T + 2, R - 2, B - 2);
        Fill(dc, 0xFFACA899u, R - 2, T + 1, R - 1, B - 2);
        Fill(dc, 0xFFACA899u, L + 1, B - 2, R - 1, B - 1);
        Fill(dc, 0xFFACA899u, L + 1, T + 1, R - 2, T + 2);
        Fill(dc, 0xFFACA899u, L + 1, T + 2, L + 2, B - 2);
        BlackFrame(dc, a);
        break;
    case 2:
        // Black takes the outermost ring and the bevel, shifted by 1, the next two, so the body
        // starts 3 units in instead of 2.
        Fill(dc, 0xFFECE9D8u, L + 3, T + 3, R - 3, B - 3);
        RaisedBevel(dc, a, 1.0f);
        BlackFrame(dc, a);
        break;
    default:
        break;
    }
}

} // namespace Zo::AxlWin
