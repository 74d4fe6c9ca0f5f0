/*
 * Implements four window effects: three scale a rotation, an offset or a colour mix by the value v
 * they are handed, and the fourth sets a perspective without one. Each keeps its settings in one
 * block of fields, described by a static table of names and offsets. GetClassDescriptor hands out
 * the table's record and the block together, so properties can be reached without knowing the
 * class, and the first table entry links on to the base's properties. The setters just store; the
 * values are read when the effect is next applied.
 */
#include "ui/controls/framework/TransformEffects.h"

#include <cmath>
#include <cstddef>
#include <iterator>

#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinTransform.h"

namespace Zo::AxlWin {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kAxisEpsilon = 1.1920929e-7f;

// The base link of a block whose first member is its owner.
template <typename Fields>
bool LocateEffectBlock(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    // The cast is unchecked, so the address must be the start of a Fields block. The owner leads
    // from there to the effect and its base block; without an owner the link fails and out stays
    // as it was.
    auto* fields = static_cast<Fields*>(object.mpAddress);
    if (!fields || !fields->mpOwner)
        return false;
    out = {&EffectBase::Record(), &fields->mpOwner->EffectBlock(), 1};
    return true;
}

const PropertyAccessor kRotateBase{nullptr, nullptr, &LocateEffectBlock<RotateFields>};
// The offsets count from the start of RotateFields, so table and struct must change together. The
// three axis entries address single floats of one array, 0, 4 and 8 bytes into mAxis.
const PropertyDescriptor kRotateProperties[] = {
    {nullptr, &kRotateBase, 0, kTypeBaseLink, 0, 0},
    {"Rotation", nullptr, kPropRotateRotation, kTypeFloat, offsetof(RotateFields, mRotation), 1},
    {"AxisX", nullptr, kPropRotateAxisX, kTypeFloat, offsetof(RotateFields, mAxis), 1},
    {"AxisY", nullptr, kPropRotateAxisY, kTypeFloat, offsetof(RotateFields, mAxis) + sizeof(float), 1},
    {"AxisZ", nullptr, kPropRotateAxisZ, kTypeFloat, offsetof(RotateFields, mAxis) + 2 * sizeof(float), 1},
};
const TypeRecord kRotateRecord{kRecordClass, kCID_RotateEffect, sizeof(RotateFields), kRotateProperties,
                               uint32_t(std::size(kRotateProperties)), nullptr, nullptr, nullptr};

const PropertyAccessor kGlideBase{nullptr, nullptr, &LocateEffectBlock<GlideFields>};
const PropertyDescriptor kGlideProperties[] = {
    {nullptr, &kGlideBase, 0, kTypeBaseLink, 0, 0},
    {"Offset", nullptr, kPropGlideOffset, kTypePointF, offsetof(GlideFields, mOffset), 1},
};
const TypeRecord kGlideRecord{kRecordClass, kCID_GlideEffect, sizeof(GlideFields), kGlideProperties,
                              uint32_t(std::size(kGlideProperties)), nullptr, nullptr, nullptr};

const PropertyAccessor kModulateBase{nullptr, nullptr, &LocateEffectBlock<ModulateFields>};
const PropertyDescriptor kModulateProperties[] = {
    {nullptr, &kModulateBase, 0, kTypeBaseLink, 0, 0},
    {"RestColor", nullptr, kPropModulateRest, kTypeUInt32, offsetof(ModulateFields, mRest), 1},
    {"AppliedColor", nullptr, kPropModulateApplied, kTypeUInt32, offsetof(ModulateFields, mApplied), 1},
};
const TypeRecord kModulateRecord{kRecordClass, kCID_ModulateEffect, sizeof(ModulateFields), kModulateProperties,
                                 uint32_t(std::size(kModulateProperties)), nullptr, nullptr, nullptr};

// The base link goes straight to the window procedure's properties and not to an effect block,
// since PerspectiveEffect builds on WinProcBase and not on EffectBase.
const PropertyDescriptor kPerspectiveProperties[] = {
    {nullptr, &kWinProcBaseLink, 0, kTypeBaseLink, 0, 0},
    {"Distance", nullptr, kPropPerspectiveDistance, kTypeFloat, offsetof(PerspectiveFields, mDistance), 1},
};
const TypeRecord kPerspectiveRecord{kRecordClass, kCID_PerspectiveEffect, sizeof(PerspectiveFields),
                                    kPerspectiveProperties, uint32_t(std::size(kPerspectiveProperties)), nullptr,
                                    nullptr, nullptr};

template <typename T>
IClassObject* CreateProcedure(ICoreAllocator* allocator, const char* tag)
{
    T* object = NewAllocated<T>(tag, allocator);
    // Going through IWinProc settles which interface's IClassObject the caller receives. A failed
    // allocation is passed on as null.
    return object ? static_cast<IWinProc*>(object) : nullptr;
}

IClassObject* CreateRotate(ICoreAllocator* a)
{
    return CreateProcedure<RotateEffect>(a, "AxlWin/Zo::AxlWinControls::RotateEffect");
}
IClassObject* CreateGlide(ICoreAllocator* a)
{
    return CreateProcedure<GlideEffect>(a, "AxlWin/Zo::AxlWinControls::GlideEffect");
}
IClassObject* CreateModulate(ICoreAllocator* a)
{
    return CreateProcedure<ModulateEffect>(a, "AxlWin/Zo::AxlWinControls::ModulateEffect");
}
IClassObject* CreatePerspective(ICoreAllocator* a)
{
    return CreateProcedure<PerspectiveEffect>(a, "AxlWin/Zo::AxlWinControls::PerspectiveEffect");
}

// These live at file scope because registration takes them by reference; registering again passes
// the same object.
cWinClassFactory gRotateFactory(kCID_RotateEffect, "RotateEffect", &CreateRotate);
cWinClassFactory gGlideFactory(kCID_GlideEffect, "GlideEffect", &CreateGlide);
cWinClassFactory gModulateFactory(kCID_ModulateEffect, "ModulateEffect", &CreateModulate);
cWinClassFactory gPerspectiveFactory(kCID_PerspectiveEffect, "PerspectiveEffect", &CreatePerspective);

// Points out at the effect's live fields, not at a copy, so the result is usable only while the
// effect exists. The record must be the one written for this Fields type, as its offsets are
// applied to this address.
template <typename Fields>
void Describe(ClassValueRef& out, const TypeRecord& record, Fields& fields)
{
    out.mpType = &record;
    out.mpAddress = &fields;
    out.mCount = 1;
    out.mClassId = record.mClassId;
}

} // namespace

bool RegisterRotateEffect()
{
    return RegisterWinFactory(gRotateFactory);
}
bool RegisterGlideEffect()
{
    return RegisterWinFactory(gGlideFactory);
}
bool RegisterModulateEffect()
{
    return RegisterWinFactory(gModulateFactory);
}
bool RegisterPerspectiveEffect()
{
    return RegisterWinFactory(gPerspectiveFactory);
}

// ---- rotate ----------------------------------------------------------------------------

const TypeRecord& RotateEffect::Record()
{
    return kRotateRecord;
}

void* RotateEffect::AsInterface(uint32_t id)
{
    // Rotate, glide and perspective answer this one id with different interfaces, so a caller must
    // know which class it holds before it casts the result.
    if (id == kIID_TransformEffectParameters)
        return static_cast<IRotateEffect*>(this);
    return EffectBase::AsInterface(id);
}

void RotateEffect::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kRotateRecord, mR);
}

void RotateEffect::GetAxis(float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = mR.mAxis[i];
}

// The axis is stored as given, without scaling it to unit length, and no window is told of the
// change.
void RotateEffect::SetAxis(float x, float y, float z)
{
    mR.mAxis[0] = x;
    mR.mAxis[1] = y;
    mR.mAxis[2] = z;
}

void RotateEffect::ApplyTransform(IWindow*, WinTransform& transform, float v)
{
    // The angle grows linearly with v: a rotation of 90 at v 0.5 gives 45 degrees, about 0.785
    // radians.
    const float angle = mR.mRotation * v * kDegreesToRadians;
    int count = 0;
    int which = 0;
    // Counts the components that differ from zero and remembers the last one. An axis of (0, 0, 1)
    // gives count 1 and which 2, so RotateZ is used; (1, 1, 0) gives count 2 and takes the general
    // path. The value of which matters only when count is 1.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(mR.mAxis[i]) > kAxisEpsilon)
        {
            ++count;
            which = i;
        }
    // An axis of zeros has no direction, so the transform is left alone.
    if (count == 0)
        return;
    if (count > 1)
    {
        transform.RotateAxis(mR.mAxis, angle);
        return;
    }
    switch (which)
    {
    case 0: transform.RotateX(angle); break;
    case 1: transform.RotateY(angle); break;
    default: transform.RotateZ(angle); break;
    }
}

// ---- glide -----------------------------------------------------------------------------

const TypeRecord& GlideEffect::Record()
{
    return kGlideRecord;
}

void* GlideEffect::AsInterface(uint32_t id)
{
    if (id == kIID_TransformEffectParameters)
        return static_cast<IGlideEffect*>(this);
    return EffectBase::AsInterface(id);
}

void GlideEffect::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kGlideRecord, mG);
}

void GlideEffect::GetOffset(float out[2])
{
    out[0] = mG.mOffset[0];
    out[1] = mG.mOffset[1];
}

void GlideEffect::SetOffset(float x, float y)
{
    mG.mOffset[0] = x;
    mG.mOffset[1] = y;
}

void GlideEffect::ApplyTransform(IWindow*, WinTransform& transform, float v)
{
    // An offset of (100, -40) at v 0.25 moves by (25, -10). Depth is not touched.
    const float t[3] = {mG.mOffset[0] * v, mG.mOffset[1] * v, 0.0f};
    transform.Translate(t);
}

// ---- modulate --------------------------------------------------------------------------

const TypeRecord& ModulateEffect::Record()
{
    return kModulateRecord;
}

void* ModulateEffect::AsInterface(uint32_t id)
{
    // Modulate has a parameter id of its own; the transform id that the other three effects answer
    // goes on to the base here.
    if (id == kIID_ModulateParameters)
        return static_cast<IModulateEffect*>(this);
    return EffectBase::AsInterface(id);
}

void ModulateEffect::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kModulateRecord, mM);
}

void ModulateEffect::GetColors(uint32_t& rest, uint32_t& applied)
{
    rest = mM.mRest;
    applied = mM.mApplied;
}

void ModulateEffect::SetColors(uint32_t rest, uint32_t applied)
{
    mM.mRest = rest;
    mM.mApplied = applied;
}

// Overrides Apply where rotate and glide override ApplyTransform, because the outcome is a colour
// set on the window and not a change to a transform. Without a window there is nothing to do.
void ModulateEffect::Apply(IWindow* window, float v)
{
    if (window)
        window->SetShadeColor(MixColor(mM.mRest, mM.mApplied, v));
}

// ---- perspective -----------------------------------------------------------------------

const TypeRecord& PerspectiveEffect::Record()
{
    return kPerspectiveRecord;
}

void* PerspectiveEffect::AsInterface(uint32_t id)
{
    if (id == kIID_TransformEffectParameters)
        return static_cast<IPerspectiveEffect*>(this);
    return WinProcBase::AsInterface(id);
}

void PerspectiveEffect::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kPerspectiveRecord, mP);
}

bool PerspectiveEffect::OnUpdate(IWindow* window)
{
    // Asks for a new transform only while the event mask holds the transform bit. The result is
    // false whether or not anything was invalidated.
    if (window && (GetEventMask() & kMaskTransform))
        window->InvalidateTransform();
    return false;
}

// No v takes part, so the full distance applies on each call. The finite test is needed beside the
// one for 0 because NaN compares unequal to 0 and would pass it. The result is false even when a
// perspective was set.
bool PerspectiveEffect::OnApplyTransform(IWindow*, WinTransform* transform)
{
    // A distance of 0 would divide by zero: no perspective then.
    if (transform && mP.mDistance != 0.0f && std::isfinite(mP.mDistance))
        transform->Perspective(mP.mDistance);
    return false;
}

} // namespace Zo::AxlWin
