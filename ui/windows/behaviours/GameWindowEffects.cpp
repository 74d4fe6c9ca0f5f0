#include "ui/windows/behaviours/GameWindowEffects.h"

#include "ui/controls/framework/TransformEffects.h"
#include "ui/controls/framework/WinTransform.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/windows/core/GameWindowClasses.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/windows/render/UIWindowImages.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace OV::UI {

namespace {

using namespace Zo::AxlWin;

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kAxisEpsilon = 1.0f / 65536.0f;     // 2^-16
constexpr float kNegligible = 1.1920929e-7f;        // 2^-23
constexpr float kSmallestScale = 0.001f;

bool Matters(float value)
{
    return std::fabs(value) > kNegligible;
}

// The base link of a block whose first member is its owner: the effect base's fields.
template <typename Fields>
bool LocateEffectBlock(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    auto* fields = static_cast<Fields*>(object.mpAddress);
    if (!fields || !fields->mpOwner)
        return false;
    out = {&EffectBase::Record(), &fields->mpOwner->EffectBlock(), 1};
    return true;
}

template <typename Fields>
void Describe(ClassValueRef& out, const TypeRecord& record, Fields& fields)
{
    out.mpType = &record;
    out.mpAddress = &fields;
    out.mCount = 1;
    out.mClassId = record.mClassId;
}

// The one coordinate axis the vector names (0-2), -1 for none, 3 for two or three.
int AxisOf(const float axis[3], float epsilon)
{
    int count = 0, which = -1;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(axis[i]) > epsilon) {
            ++count;
            which = i;
        }
    return count > 1 ? 3 : which;
}

void Rotate(WinTransform& transform, const float axis[3], int which, float radians)
{
    switch (which) {
    case 0: transform.RotateX(radians); break;
    case 1: transform.RotateY(radians); break;
    case 2: transform.RotateZ(radians); break;
    case 3: transform.RotateAxis(axis, radians); break;
    default: break;
    }
}

using RotateFields = cOVUIRotateEffect::Fields;
const PropertyAccessor kRotateBase{nullptr, nullptr, &LocateEffectBlock<RotateFields>};
const PropertyDescriptor kRotateProperties[] = {
    {nullptr, &kRotateBase, 0, kTypeBaseLink, 0, 0},
    {"Rotation", nullptr, kPropRotateRotation, kTypeFloat, offsetof(RotateFields, mRange), 1},
    {"AxisX", nullptr, kPropRotateAxisX, kTypeFloat, offsetof(RotateFields, mAxis), 1},
    {"AxisY", nullptr, kPropRotateAxisY, kTypeFloat, offsetof(RotateFields, mAxis) + sizeof(float), 1},
    {"AxisZ", nullptr, kPropRotateAxisZ, kTypeFloat, offsetof(RotateFields, mAxis) + 2 * sizeof(float), 1},
    {"RotationOffset", nullptr, kPropRotateOffset, kTypeFloat, offsetof(RotateFields, mOffset), 1},
};
const TypeRecord kRotateRecord{kRecordClass, kCID_UIRotateEffect, sizeof(RotateFields), kRotateProperties,
                               uint32_t(std::size(kRotateProperties)), nullptr, nullptr, nullptr};

void TransformPostLoad(ISerializable* object)
{
    if (auto* effect = dynamic_cast<cOVUITransformEffect*>(object))
        effect->Recompute();
}

using TransformFields = cOVUITransformEffect::Fields;
const PropertyAccessor kTransformBase{nullptr, nullptr, &LocateEffectBlock<TransformFields>};
#define QM_TRANSFORM_FLOAT(name, id, member, index)                                                                \
    {name, nullptr, id, kTypeFloat, uint32_t(offsetof(TransformFields, member) + (index) * sizeof(float)), 1}
const PropertyDescriptor kTransformProperties[] = {
    {nullptr, &kTransformBase, 0, kTypeBaseLink, 0, 0},
    QM_TRANSFORM_FLOAT("TranslateX", kPropTransformTranslateX, mTranslate, 0),
    QM_TRANSFORM_FLOAT("TranslateY", kPropTransformTranslateY, mTranslate, 1),
    QM_TRANSFORM_FLOAT("TranslateZ", kPropTransformTranslateZ, mTranslate, 2),
    QM_TRANSFORM_FLOAT("AxisX", kPropTransformAxisX, mAxis, 0),
    QM_TRANSFORM_FLOAT("AxisY", kPropTransformAxisY, mAxis, 1),
    QM_TRANSFORM_FLOAT("AxisZ", kPropTransformAxisZ, mAxis, 2),
    QM_TRANSFORM_FLOAT("RotationRange", kPropTransformRotationRange, mRotationRange, 0),
    QM_TRANSFORM_FLOAT("RotationOffset", kPropTransformRotationOffset, mRotationOffset, 0),
    QM_TRANSFORM_FLOAT("PivotOffsetX", kPropTransformPivotOffsetX, mPivotOffset, 0),
    QM_TRANSFORM_FLOAT("PivotOffsetY", kPropTransformPivotOffsetY, mPivotOffset, 1),
    QM_TRANSFORM_FLOAT("PivotX", kPropTransformPivotX, mPivot, 0),
    QM_TRANSFORM_FLOAT("PivotY", kPropTransformPivotY, mPivot, 1),
    QM_TRANSFORM_FLOAT("SpareA", kPropTransformSpareA, mSpare, 0),
    QM_TRANSFORM_FLOAT("SpareB", kPropTransformSpareB, mSpare, 1),
    QM_TRANSFORM_FLOAT("ScaleRange", kPropTransformScaleRange, mScaleRange, 0),
    QM_TRANSFORM_FLOAT("ScaleOffset", kPropTransformScaleOffset, mScaleOffset, 0),
    QM_TRANSFORM_FLOAT("PerspectiveRange", kPropTransformPerspectiveRange, mPerspectiveRange, 0),
    QM_TRANSFORM_FLOAT("PerspectiveOffset", kPropTransformPerspectiveOffset, mPerspectiveOffset, 0),
    {"Fade", nullptr, kPropTransformFade, kTypeBool, offsetof(TransformFields, mFade), 1},
};
#undef QM_TRANSFORM_FLOAT
const TypeRecord kTransformRecord{kRecordClass, kCID_UITransformEffect, sizeof(TransformFields),
                                  kTransformProperties, uint32_t(std::size(kTransformProperties)), nullptr, nullptr,
                                  &TransformPostLoad};

using MaterialFields = cOVUIMaterialEffect::Fields;
const PropertyAccessor kMaterialBase{nullptr, nullptr, &LocateEffectBlock<MaterialFields>};
const PropertyDescriptor kMaterialProperties[] = {
    {nullptr, &kMaterialBase, 0, kTypeBaseLink, 0, 0},
    {"MaterialOff", nullptr, kPropMaterialOff, kTypeString, offsetof(MaterialFields, mOff), 1},
    {"MaterialOn", nullptr, kPropMaterialOn, kTypeString, offsetof(MaterialFields, mOn), 1},
    {"MaterialFlag", nullptr, kPropMaterialFlag, kTypeBool, offsetof(MaterialFields, mFlag), 1},
};
const TypeRecord kMaterialRecord{kRecordClass, kCID_UIMaterialEffect, sizeof(MaterialFields), kMaterialProperties,
                                 uint32_t(std::size(kMaterialProperties)), nullptr, nullptr, nullptr};

tGameWindowClassFactory<cOVUIRotateEffect> gRotateFactory(kCID_UIRotateEffect, "cOVUIRotateEffect",
                                                          "AxlWin/cOVUIRotateEffect", 8, kIID_IWinProc);
tGameWindowClassFactory<cOVUITransformEffect> gTransformFactory(kCID_UITransformEffect, "cOVUITransformEffect",
                                                                "AxlWin/cOVUITransformEffect", 8, kIID_IWinProc);
tGameWindowClassFactory<cOVUIMaterialEffect> gMaterialFactory(kCID_UIMaterialEffect, "cOVUIMaterialEffect",
                                                              "AxlWin/cOVUIMaterialEffect", 8, kIID_IWinProc);

void RunPendingMaterial(Zo::IClassObject* object, WindowManager*)
{
    auto* proc = object ? static_cast<IWinProc*>(object->AsInterface(kIID_IWinProc)) : nullptr;
    if (auto* effect = dynamic_cast<cOVUIMaterialEffect*>(proc))
        effect->ApplyPending();
}

} // namespace

Zo::IClassFactory* UIRotateEffectFactory()
{
    return &gRotateFactory;
}

Zo::IClassFactory* UITransformEffectFactory()
{
    return &gTransformFactory;
}

Zo::IClassFactory* UIMaterialEffectFactory()
{
    return &gMaterialFactory;
}

// ---- rotate ---------------------------------------------------------------------------------

const TypeRecord& cOVUIRotateEffect::Record()
{
    return kRotateRecord;
}

void cOVUIRotateEffect::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kRotateRecord, mR);
}

void cOVUIRotateEffect::ApplyTransform(IWindow*, WinTransform& transform, float x)
{
    const int which = AxisOf(mR.mAxis, kAxisEpsilon);
    if (which < 0)
        return;
    Rotate(transform, mR.mAxis, which, (mR.mRange * x + mR.mOffset) * kDegreesToRadians);
}

// ---- transform ------------------------------------------------------------------------------

const TypeRecord& cOVUITransformEffect::Record()
{
    return kTransformRecord;
}

cOVUITransformEffect::cOVUITransformEffect()
{
    mT.mpOwner = this;
    Recompute();
}

void cOVUITransformEffect::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kTransformRecord, mT);
}

void cOVUITransformEffect::Recompute()
{
    mFlags = 0;
    mAxisCount = 0;
    if (Matters(mT.mRotationRange) || Matters(mT.mRotationOffset)) {
        static constexpr uint32_t kAxisBits[3] = {kTransformRotatesX, kTransformRotatesY, kTransformRotatesZ};
        for (int i = 0; i < 3; ++i)
            if (Matters(mT.mAxis[i])) {
                mFlags |= kAxisBits[i];
                ++mAxisCount;
            }
    }
    if (Matters(mT.mTranslate[0]) || Matters(mT.mTranslate[1]))
        mFlags |= kTransformTranslates;
    if (Matters(mT.mPerspectiveRange) || Matters(mT.mPerspectiveOffset))
        mFlags |= kTransformPerspective;
    if (Matters(mT.mScaleRange) || Matters(mT.mScaleOffset))
        mFlags |= kTransformScales;
}

void cOVUITransformEffect::ApplyTransform(IWindow* window, WinTransform& transform, float x)
{
    if (mFlags & kTransformScales) {
        const float full = mT.mScaleRange + mT.mScaleOffset;
        float s = mT.mScaleRange * x + mT.mScaleOffset;
        if (std::fabs(s) < kSmallestScale)
            s = kSmallestScale;
        else if (std::fabs(s - full) < kSmallestScale)
            s = full;
        const float scale[3] = {s, s, 1.0f};
        transform.Scale(scale);
    }
    if (mFlags & (kTransformRotatesX | kTransformRotatesY | kTransformRotatesZ)) {
        const float angle = (mT.mRotationRange * x + mT.mRotationOffset) * kDegreesToRadians;
        const int which = mAxisCount >= 2 ? 3 : (mFlags & kTransformRotatesX) ? 0 : (mFlags & kTransformRotatesY) ? 1 : 2;
        Rotate(transform, mT.mAxis, which, angle);
        if (window) {
            const WinRect& area = window->GetRealArea();
            const float w = area.mRight - area.mLeft, h = area.mBottom - area.mTop;
            const float pivot[3] = {mT.mPivot[0] * w + mT.mPivotOffset[0] - w / 2,
                                    mT.mPivot[1] * h + mT.mPivotOffset[1] - h / 2, 0.0f};
            if (Matters(pivot[0]) || Matters(pivot[1])) {
                float moved[3] = {};
                transform.TransformPoint(moved, pivot);
                const float back[3] = {pivot[0] - moved[0], pivot[1] - moved[1], pivot[2] - moved[2]};
                transform.Translate(back);
            }
        }
    }
    if (mFlags & kTransformTranslates) {
        const float by[3] = {mT.mTranslate[0] * x, mT.mTranslate[1] * x, 0.0f};
        transform.Translate(by);
    }
    if (mFlags & kTransformPerspective) {
        // A distance of 0 would divide by 0: it adds no term.
        const float d = mT.mPerspectiveRange * x + mT.mPerspectiveOffset;
        if (d != 0.0f)
            transform.Perspective(d);
    }
}

void cOVUITransformEffect::Apply(IWindow* window, float x)
{
    if (!mT.mFade || !window)
        return;
    const float alpha = (1.0f - x) * 255.0f;
    const uint32_t a = alpha <= 0.0f ? 0u : alpha >= 255.0f ? 255u : uint32_t(alpha);
    window->SetShadeColor(0x00FFFFFFu + (a << 24));
}

// ---- material -------------------------------------------------------------------------------

const TypeRecord& cOVUIMaterialEffect::Record()
{
    return kMaterialRecord;
}

void cOVUIMaterialEffect::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kMaterialRecord, mM);
}

cOVUIMaterialEffect::~cOVUIMaterialEffect()
{
    if (mpPending)
        mpPending->Release();
}

void cOVUIMaterialEffect::Apply(IWindow* window, float x)
{
    const float last = mLast;
    mLast = x;
    bool on = false;
    if (x > 0.5f && last <= 0.5f)
        on = true;
    else if (x < 0.5f && last >= 0.5f)
        on = false;
    else
        return;
    ++mSwitches;
    mChoseOn = on;
    if (!window)
        return;
    window->AddRef();
    if (mpPending)
        mpPending->Release();
    mpPending = window;
    // The material changes outside the drawing.
    if (WindowManager* manager = GetWindowManager())
        manager->PostCallback(&RunPendingMaterial, static_cast<IWinProc*>(this));
    else
        ApplyPending();
}

void cOVUIMaterialEffect::ApplyPending()
{
    IWindow* window = mpPending;
    if (!window)
        return;
    mpPending = nullptr;
    const std::u16string_view text = (mChoseOn ? mM.mOn : mM.mOff).View();
    SetWindowMaterial(window, std::u16string(text));
    window->Release();
}

} // namespace OV::UI
