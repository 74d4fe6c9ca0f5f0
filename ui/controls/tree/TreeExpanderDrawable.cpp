/*
 * Paints the small box that opens and closes a tree node, and provides the factory through which
 * the class is registered and created. Paint unwraps the drawing context and hands over to
 * PaintInto, which draws from back to front, so the order of its calls decides what stays visible.
 */
#include "ui/controls/tree/TreeExpanderDrawable.h"

#include <cmath>

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

const TypeRecord kTreeExpanderRecord{kRecordClass, kCID_TreeExpanderDrawable, 0, nullptr, 0, nullptr, nullptr, nullptr};

IClassObject* CreateTreeExpanderObject(ICoreAllocator* allocator)
{
    // The class has two interface bases, so the cast states that the object is handed out through
    // IDrawable.
    return static_cast<IDrawable*>(
        NewAllocated<TreeExpanderDrawable>("AxlWin/Zo::AxlWinControls::TreeExpanderDrawable", allocator));
}

cWinClassFactory gTreeExpanderFactory(kCID_TreeExpanderDrawable, "TreeExpanderDrawable", &CreateTreeExpanderObject);

// The target keeps the colour's own alpha, so the shade gets darker without becoming more opaque.
uint32_t TowardBlack(uint32_t colour, float t)
{
    return MixColor(colour, colour & 0xFF000000u, t);
}

} // namespace

bool RegisterTreeExpanderDrawable()
{
    return RegisterWinFactory(gTreeExpanderFactory);
}

const TypeRecord& TreeExpanderDrawable::Record()
{
    return kTreeExpanderRecord;
}

int32_t TreeExpanderDrawable::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

// The bases sit at different addresses, so the cast must come before the conversion to void*, and
// the caller must cast back to the interface it asked for.
void* TreeExpanderDrawable::AsInterface(uint32_t id)
{
    if (id == kIID_IDrawable)
        return static_cast<IDrawable*>(this);
    if (id == kIID_ISerializable || id == kIID_RefCounted)
        return static_cast<ISerializable*>(this);
    return nullptr;
}

void TreeExpanderDrawable::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = this;
    out.mCount = 1;
    out.mClassId = kCID_TreeExpanderDrawable;
}

// A missing context, or one that is not a DrawContext2D, draws nothing.
void TreeExpanderDrawable::Paint(PaintContext* context, const WinRect& area, const DrawState& state)
{
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    if (DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr)
        PaintInto(*dc, area, state);
}

void TreeExpanderDrawable::PaintInto(DrawContext2D& dc, const WinRect& a, const DrawState& state)
{
    const float l = a.mLeft, t = a.mTop, r = a.mRight, b = a.mBottom;
    dc.SetColor(0x20000000u);
    // Shifted by one unit and drawn first, so the face covers all but a strip at the right and
    // bottom.
    dc.FillRect(l + 1, t + 1, r + 1, b + 1);
    const uint32_t look = state.mVisualState & 7;
    const uint32_t face = look == 2 ? 0xFFBEDDFFu : look == 3 ? 0xFF7F94FFu : 0xFFFFFFFFu;
    const uint32_t side = TowardBlack(face, 0.15f), corner = TowardBlack(face, 0.3f);
    dc.SetColor(0xFFFFFFFFu);
    dc.FillQuadColours({l, t}, face, {r, t}, side, {r, b}, corner, {l, b}, side);
    const uint32_t ink = look == 1 ? 0xFFA9BDBDu : 0xFF000000u;
    dc.SetColor(MixColor(ink, ink | 0x00FFFFFFu, 0.6f));
    dc.DrawFrame(l, t, r, b, 1.0f);
    dc.SetColor(ink);
    // For a box from 0 to 9 this is floor(4.5) = 4, so the stroke fills 4 to 5, the exact middle.
    const float my = std::floor((t + b) / 2.0f);
    dc.DrawFrame(l + 2, my, r - 2, my + 1, 1.0f);
    if (!(state.mVisualState & 0x8))
    {
        const float mx = std::floor((l + r) / 2.0f);
        dc.DrawFrame(mx, t + 2, mx + 1, b - 2, 1.0f);
    }
}

} // namespace Zo::AxlWin
