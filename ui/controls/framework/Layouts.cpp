#include "ui/controls/framework/Layouts.h"

#include <cstddef>
#include <iterator>

#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

const PropertyDescriptor kSimpleProperties[] = {
    {"Anchors", nullptr, kPropLayoutParameters, kTypeUInt8, offsetof(SimpleLayoutFields, mAnchors), 1},
};
const TypeRecord kSimpleRecord{kRecordClass, kCID_SimpleLayout, sizeof(SimpleLayoutFields), kSimpleProperties,
                               uint32_t(std::size(kSimpleProperties)), nullptr, nullptr, nullptr};

const PropertyDescriptor kProportionalProperties[] = {
    {"Proportions", nullptr, kPropLayoutParameters, kTypeFloat, offsetof(ProportionalLayoutFields, mProportions), 4},
};
const TypeRecord kProportionalRecord{kRecordClass, kCID_ProportionalLayout, sizeof(ProportionalLayoutFields),
                                     kProportionalProperties, uint32_t(std::size(kProportionalProperties)), nullptr,
                                     nullptr, nullptr};

IClassObject* CreateSimple(ICoreAllocator* allocator)
{
    auto* layout = NewAllocated<SimpleLayout>("AxlWin/Zo::AxlWinControls::SimpleLayout", allocator);
    return layout ? static_cast<IWinProc*>(layout) : nullptr;
}

IClassObject* CreateProportional(ICoreAllocator* allocator)
{
    auto* layout = NewAllocated<ProportionalLayout>("AxlWin/Zo::AxlWinControls::ProportionalLayout", allocator);
    return layout ? static_cast<IWinProc*>(layout) : nullptr;
}

cWinClassFactory gSimpleFactory(kCID_SimpleLayout, "SimpleLayout", &CreateSimple);
cWinClassFactory gProportionalFactory(kCID_ProportionalLayout, "ProportionalLayout", &CreateProportional);

// The horizontal and vertical amounts an anchor set moves each edge by.
struct Shift
{
    float mLeft = 0.0f, mTop = 0.0f, mRight = 0.0f, mBottom = 0.0f;
};

Shift AnchorShift(uint8_t anchors, const WinRect& parentArea)
{
    const float w = parentArea.mRight - parentArea.mLeft;
    const float h = parentArea.mBottom - parentArea.mTop;
    Shift shift;
    if (anchors & kAnchorRight)
    {
        shift.mRight = w;
        if (!(anchors & kAnchorLeft))
            shift.mLeft = w;
    }
    if (anchors & kAnchorBottom)
    {
        shift.mBottom = h;
        if (!(anchors & kAnchorTop))
            shift.mTop = h;
    }
    return shift;
}

} // namespace

bool RegisterSimpleLayout()
{
    return RegisterWinFactory(gSimpleFactory);
}

bool RegisterProportionalLayout()
{
    return RegisterWinFactory(gProportionalFactory);
}

// ---- base ------------------------------------------------------------------------------

void* LayoutBase::AsInterface(uint32_t id)
{
    if (id == kIID_Layout)
        return static_cast<ILayout*>(this);
    return WinProcBase::AsInterface(id);
}

bool LayoutBase::OnComputeArea(IWindow* window, WinRect* area)
{
    IWindow* parent = window ? window->GetParent() : nullptr;
    if (!parent || !area)
        return false;
    ApplyLayout(parent->GetRealArea(), *area);
    if (area->mRight < area->mLeft)
        area->mRight = area->mLeft;
    if (area->mBottom < area->mTop)
        area->mBottom = area->mTop;
    return false;
}

// ---- simple ----------------------------------------------------------------------------

const TypeRecord& SimpleLayout::Record()
{
    return kSimpleRecord;
}

void SimpleLayout::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_SimpleLayout;
}

void SimpleLayout::ApplyLayout(const WinRect& parentArea, WinRect& area)
{
    const Shift shift = AnchorShift(mF.mAnchors, parentArea);
    area.mLeft += shift.mLeft;
    area.mTop += shift.mTop;
    area.mRight += shift.mRight;
    area.mBottom += shift.mBottom;
}

bool SimpleLayout::RemoveLayout(const WinRect& parentArea, WinRect& area)
{
    const Shift shift = AnchorShift(mF.mAnchors, parentArea);
    area.mLeft -= shift.mLeft;
    area.mTop -= shift.mTop;
    area.mRight -= shift.mRight;
    area.mBottom -= shift.mBottom;
    return true;
}

// ---- proportional ----------------------------------------------------------------------

const TypeRecord& ProportionalLayout::Record()
{
    return kProportionalRecord;
}

void ProportionalLayout::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_ProportionalLayout;
}

void ProportionalLayout::GetParameters(float out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = mF.mProportions[i];
}

void ProportionalLayout::SetParameters(const float proportions[4])
{
    for (int i = 0; i < 4; ++i)
        mF.mProportions[i] = proportions[i];
}

void ProportionalLayout::ApplyLayout(const WinRect& parentArea, WinRect& area)
{
    const float w = parentArea.mRight - parentArea.mLeft;
    const float h = parentArea.mBottom - parentArea.mTop;
    area.mLeft += w * mF.mProportions[0];
    area.mTop += h * mF.mProportions[1];
    area.mRight += w * mF.mProportions[2];
    area.mBottom += h * mF.mProportions[3];
}

bool ProportionalLayout::RemoveLayout(const WinRect& parentArea, WinRect& area)
{
    const float w = parentArea.mRight - parentArea.mLeft;
    const float h = parentArea.mBottom - parentArea.mTop;
    area.mLeft -= w * mF.mProportions[0];
    area.mTop -= h * mF.mProportions[1];
    area.mRight -= w * mF.mProportions[2];
    area.mBottom -= h * mF.mProportions[3];
    return true;
}

} // namespace Zo::AxlWin
