/*
 * Draws a combo box one part at a time, from an image if the part has one and otherwise as a
 * bevelled panel, and registers the class with its Images property. Paint finds the 2D context and
 * passes it to PaintInto, which switches on the part number. Only the text area and the button
 * draw anything; the background part falls through to the default case. SetImage is the one place
 * where the class changes an image pointer itself, also on destruction.
 */
#include "ui/controls/combobox/ComboBoxDrawable.h"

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

// One property covers the whole array, an entry per part, so the order of images in a layout is
// the order of the part numbers.
const PropertyDescriptor kComboBoxDrawableProperties[] = {
    {"Images", &kImagePropertyAccessor, kPropComboBoxImages, kTypeObject, offsetof(ComboBoxDrawableFields, mpImages),
     kComboPartCount},
};
const TypeRecord kComboBoxDrawableRecord{kRecordClass,
                                         kCID_ComboBoxDrawable,
                                         sizeof(ComboBoxDrawableFields),
                                         kComboBoxDrawableProperties,
                                         uint32_t(std::size(kComboBoxDrawableProperties)),
                                         nullptr,
                                         nullptr,
                                         nullptr};

IClassObject* CreateComboBoxDrawableObject(ICoreAllocator* allocator)
{
    return static_cast<IDrawable*>(
        NewAllocated<ComboBoxDrawable>("AxlWin/Zo::AxlWinControls::ComboBoxDrawable", allocator));
}

cWinClassFactory gComboBoxDrawableFactory(kCID_ComboBoxDrawable, "ComboBoxDrawable", &CreateComboBoxDrawableObject);

} // namespace

bool RegisterComboBoxDrawable()
{
    return RegisterWinFactory(gComboBoxDrawableFactory);
}

const TypeRecord& ComboBoxDrawable::Record()
{
    return kComboBoxDrawableRecord;
}

ComboBoxDrawable::~ComboBoxDrawable()
{
    // Assigning null gives back the count held on each image.
    for (uint32_t i = 0; i < kComboPartCount; ++i)
        SetImage(i, nullptr);
}

int32_t ComboBoxDrawable::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* ComboBoxDrawable::AsInterface(uint32_t id)
{
    if (id == kIID_IDrawable)
        return static_cast<IDrawable*>(this);
    if (id == kIID_ISerializable || id == kIID_RefCounted)
        return static_cast<ISerializable*>(this);
    // Returned as a ComboBoxDrawable pointer, so a caller must cast the void pointer back to
    // exactly that type and not to one of the bases.
    if (id == kIID_IComboBoxDrawable)
        return this;
    return nullptr;
}

void ComboBoxDrawable::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_ComboBoxDrawable;
}

void ComboBoxDrawable::SetImage(uint32_t part, Image* image)
{
    if (part >= kComboPartCount)
        return;
    zostl::IntrusivePtrAssign(mF.mpImages[part], image);
}

bool ComboBoxDrawable::GetDimensions(float size[2], uint32_t, uint32_t part)
{
    // The other parts report no size of their own, and the combo box then derives one from its
    // area.
    Image* image = part == kComboPartButton ? GetImage(part) : nullptr;
    if (!image)
        return false;
    // The strip holds four columns side by side: an image of 120 by 20 gives a button of 30 by 20.
    size[0] = float(image->Fields().mWidth) * 0.25f;
    size[1] = float(image->Fields().mHeight);
    return true;
}

void ComboBoxDrawable::Paint(PaintContext* context, const WinRect& area, const DrawState& state)
{
    // A missing context, or one that is not a 2D context, means that nothing is painted.
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    if (DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr)
        PaintInto(*dc, area, state);
}

void ComboBoxDrawable::PaintInto(DrawContext2D& dc, const WinRect& area, const DrawState& state)
{
    Image* image = GetImage(state.mPart);
    switch (state.mPart)
    {
    case kComboPartText:
        if (image)
        {
            dc.SetColor(0xFFFFFFFFu);
            // Gets only the top left corner, whereas the button image below is given the whole
            // area.
            dc.DrawImageWhole(area.mLeft, area.mTop, image);
        }
        else
            DrawBevelPanel(dc, area, state.mFillColor, state.mVisualState & 0xF);
        return;
    case kComboPartButton:
    {
        if (image)
        {
            // Column 2, for example, gives u = 0.5, so the cell runs from 0.5 to 0.75 over the
            // full height.
            const float u = float(StateColumn(state.mVisualState)) * 0.25f;
            dc.SetColor(0xFFFFFFFFu);
            dc.DrawImage(area, image, WinRect{u, 0.0f, u + 0.25f, 1.0f});
            return;
        }
        DrawBevelPanel(dc, area, state.mFillColor, state.mVisualState & 0xF);
        // 0.2857143 is two sevenths. An area of 21 by 21 at the origin gives insets of 6 and a
        // triangle with corners (6, 6), (10.5, 15) and (15, 6).
        const float a = area.Width() * 0.2857143f, b = area.Height() * 0.2857143f;
        // State 3, pressed, moves the triangle by one unit right and down. All four edges shift
        // together, so its size stays the same.
        const float s = (state.mVisualState & 7) == 3 ? 1.0f : 0.0f;
        const float L = area.mLeft + s, T = area.mTop + s, R = area.mRight + s, B = area.mBottom + s;
        dc.SetColor((state.mVisualState & 7) == 1 ? 0xFFC0C0C0u : 0xFF000000u);
        const WinPoint p1{L + a, T + b}, apex{L + area.Width() / 2.0f, B - b}, p3{R - a, T + b};
        // Repeating the last corner collapses the quad into a triangle.
        dc.FillQuad(p1, apex, p3, p3);
        return;
    }
    default:
        return;
    }
}

} // namespace Zo::AxlWin
