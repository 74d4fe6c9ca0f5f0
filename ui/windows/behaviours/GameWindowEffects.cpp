/*
 * Implements five effects that act on a window as a progress value x changes: two that alter its
 * transform, one that swaps its material, one that drives the sound system and one that runs an
 * effect instance placed by the window's screen position. The settings of each sit in a Fields
 * block, which a property table describes by offset and whose first row links to the EffectBase
 * fields. Values derived from loaded settings are rebuilt by post-load hooks. The transform
 * effects work in ApplyTransform, the others in Apply or HandleMessage, and the message handlers
 * here end by passing the message to EffectBase. The sound system and the placement function are
 * shared by all effects through file-level pointers.
 */
#include "ui/windows/behaviours/GameWindowEffects.h"

#include "ui/controls/framework/TransformEffects.h"
#include "ui/controls/framework/WinTransform.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/windows/core/GameWindowClasses.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/windows/render/UIWindowImages.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/effects/EffectsManager.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"
#include "effects/IEffectsWorld.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/Viewer.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/slider/WinSlider.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace OV::UI {

namespace {

using namespace Zo::AxlWin;

constexpr float kDegreesToRadians = 0.017453292f;
// Cut-off for the rotate effect's axis parts; the transform effect uses the much smaller
// kNegligible instead.
constexpr float kAxisEpsilon = 1.0f / 65536.0f;     // 2^-16
constexpr float kNegligible = 1.1920929e-7f;        // 2^-23
// Keeps a shrinking window from reaching scale 0, and is also the distance at which a scale snaps
// to its end value.
constexpr float kSmallestScale = 0.001f;

bool Matters(float value)
{
    return std::fabs(value) > kNegligible;
}

// The base link of a block whose first member is its owner: the effect base's fields.
template <typename Fields>
bool LocateEffectBlock(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    // The object's address is the start of the Fields block. The result refers to the owner's own
    // EffectBlock, not to a copy, and a block without an owner has no base properties to offer.
    auto* fields = static_cast<Fields*>(object.mpAddress);
    if (!fields || !fields->mpOwner)
        return false;
    out = {&EffectBase::Record(), &fields->mpOwner->EffectBlock(), 1};
    return true;
}

// The reference points into the live effect, so it holds only as long as the effect does.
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
    // which holds the last axis found, so it counts only when there was a single hit: {0, 0, 1}
    // gives 2 and {1, 1, 0} gives 3.
    return count > 1 ? 3 : which;
}

// For a single axis only its index is used, so the sign and length of the axis vector do not
// change the turn: {0, 0, -2} rotates just as {0, 0, 1} does. Only case 3 passes the vector on,
// and -1 leaves the transform alone.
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
// The offsets count from the start of the Fields block, the address that Describe hands out. The
// three axis rows address single floats of the mAxis array.
const PropertyDescriptor kRotateProperties[] = {
    {nullptr, &kRotateBase, 0, kTypeBaseLink, 0, 0},
    {"Rotation", nullptr, kPropRotateRotation, kTypeFloat, offsetof(RotateFields, mRange), 1},
    {"AxisX", nullptr, kPropRotateAxisX, kTypeFloat, offsetof(RotateFields, mAxis), 1},
    {"AxisY", nullptr, kPropRotateAxisY, kTypeFloat, offsetof(RotateFields, mAxis) + sizeof(float), 1},
    {"AxisZ", nullptr, kPropRotateAxisZ, kTypeFloat, offsetof(RotateFields, mAxis) + 2 * sizeof(float), 1},
    {"RotationOffset", nullptr, kPropRotateOffset, kTypeFloat, offsetof(RotateFields, mOffset), 1},
};
// Needs no post-load hook, because ApplyTransform reads the fields afresh at each call.
const TypeRecord kRotateRecord{kRecordClass, kCID_UIRotateEffect, sizeof(RotateFields), kRotateProperties,
                               uint32_t(std::size(kRotateProperties)), nullptr, nullptr, nullptr};

// Loading writes the fields directly, while ApplyTransform trusts the cached mFlags. Without this
// call a loaded effect would go on with the flags computed in the constructor.
void TransformPostLoad(ISerializable* object)
{
    if (auto* effect = dynamic_cast<cOVUITransformEffect*>(object))
        effect->Recompute();
}

using TransformFields = cOVUITransformEffect::Fields;
const PropertyAccessor kTransformBase{nullptr, nullptr, &LocateEffectBlock<TransformFields>};
// The index selects one float of an array member, so mTranslate with index 2 lies 8 bytes after
// the start of mTranslate; plain floats use index 0.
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
// The hook at the end of this record is what rebuilds the cached flags after a load.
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

// Takes precedence over the neighbour services' sound system while it is set; null falls back to
// that one.
ISoundSystem* gSoundSystem = nullptr;
// Turns a screen point into a transform. While it is null, running effect instances are not moved.
UIEffectPlacement gPlacement = nullptr;

constexpr uint32_t kMsgOwnTrigger = kMsgEffectStarted; // 0x07E1A520, addressed to the effect
constexpr uint32_t kMsgMouseDownNote = kMsgMouseDown;
constexpr uint32_t kMsgMouseUpNote = kMsgMouseUp;
// Stands in for a slider range of 0, so that the division in Perform has a non-zero divisor.
constexpr float kSmallestSpan = 1.0f / 65536.0f;

// Loading fills in the name without going through SetSoundName, so the sound id has to be hashed
// here.
void SoundPostLoad(ISerializable* object)
{
    if (auto* effect = dynamic_cast<cOVUISoundEffect*>(object))
        effect->NameChanged();
}

using SoundFields = cOVUISoundEffect::Fields;
const PropertyAccessor kSoundBase{nullptr, nullptr, &LocateEffectBlock<SoundFields>};
const PropertyDescriptor kSoundProperties[] = {
    {nullptr, &kSoundBase, 0, kTypeBaseLink, 0, 0},
    {"SoundName", nullptr, kPropSoundName, kTypeString, offsetof(SoundFields, mName), 1},
    {"Value", nullptr, kPropSoundValue, kTypeFloat, offsetof(SoundFields, mValue), 1},
    {"Mode", nullptr, kPropSoundMode, kTypeInt32, offsetof(SoundFields, mMode), 1},
};
const TypeRecord kSoundRecord{kRecordClass, kCID_UISoundEffect, sizeof(SoundFields), kSoundProperties,
                              uint32_t(std::size(kSoundProperties)), nullptr, nullptr, &SoundPostLoad};

using PlexaFields = cOVUIPlexaEffect::Fields;
const PropertyAccessor kPlexaBase{nullptr, nullptr, &LocateEffectBlock<PlexaFields>};
const PropertyDescriptor kPlexaProperties[] = {
    {nullptr, &kPlexaBase, 0, kTypeBaseLink, 0, 0},
    {"EffectName", nullptr, kPropPlexaName, kTypeString, offsetof(PlexaFields, mName), 1},
};
const TypeRecord kPlexaRecord{kRecordClass, kCID_UIPlexaEffect, sizeof(PlexaFields), kPlexaProperties,
                              uint32_t(std::size(kPlexaProperties)), nullptr, nullptr, nullptr};

tGameWindowClassFactory<cOVUIPlexaEffect> gPlexaFactory(kCID_UIPlexaEffect, "cOVUIPlexaEffect",
                                                        "AxlWin/cOVUIPlexaEffect", 8, kIID_IWinProc);
tGameWindowClassFactory<cOVUISoundEffect> gSoundFactory(kCID_UISoundEffect, "cOVUISoundEffect",
                                                        "AxlWin/cOVUISoundEffect", 8, kIID_IWinProc);

tGameWindowClassFactory<cOVUIRotateEffect> gRotateFactory(kCID_UIRotateEffect, "cOVUIRotateEffect",
                                                          "AxlWin/cOVUIRotateEffect", 8, kIID_IWinProc);
tGameWindowClassFactory<cOVUITransformEffect> gTransformFactory(kCID_UITransformEffect, "cOVUITransformEffect",
                                                                "AxlWin/cOVUITransformEffect", 8, kIID_IWinProc);
tGameWindowClassFactory<cOVUIMaterialEffect> gMaterialFactory(kCID_UIMaterialEffect, "cOVUIMaterialEffect",
                                                              "AxlWin/cOVUIMaterialEffect", 8, kIID_IWinProc);

// Runs from the window manager's callback queue. The object arrives under its base interface, so
// it is asked for IWinProc first and then cast; anything that is not a material effect is ignored.
void RunPendingMaterial(Zo::IClassObject* object, WindowManager*)
{
    auto* proc = object ? static_cast<IWinProc*>(object->AsInterface(kIID_IWinProc)) : nullptr;
    if (auto* effect = dynamic_cast<cOVUIMaterialEffect*>(proc))
        effect->ApplyPending();
}

} // namespace

void SetUISoundSystem(ISoundSystem* sound)
{
    gSoundSystem = sound;
}

ISoundSystem* GetUISoundSystem()
{
    // Looked up at each call, so a system set or cleared later takes effect at the next use.
    return gSoundSystem ? gSoundSystem : gNeighbourServices.mSoundSystem;
}

void SetUIEffectPlacement(UIEffectPlacement placement)
{
    gPlacement = placement;
}

void PlaceOnCameraRay(const float origin[3], const float direction[3], float nearPlane, Transform& out)
{
    // The distance is measured along the ray, which holds in world units only for a direction of
    // length 1. From origin (0, 0, 0) along (0, 0, 1) the point has z equal to distance.
    const float distance = nearPlane + kUIEffectDepthPastNearPlane;
    const float point[3] = {origin[0] + direction[0] * distance, origin[1] + direction[1] * distance,
                            origin[2] + direction[2] * distance};
    // Drops whatever the caller had in out, so that only the position differs from a default
    // Transform.
    out = Transform();
    out.SetPosition(point);
}

bool PlaceOnViewerRay(const cViewer* viewer, float screenX, float screenY, Transform& out)
{
    // Both arrays are filled by ScreenPointToRay and read only after it succeeds. On failure out
    // is left untouched, so a caller can keep its previous placement.
    float origin[3], direction[3];
    if (!viewer || !viewer->ScreenPointToRay(screenX, screenY, origin, direction))
        return false;
    PlaceOnCameraRay(origin, direction, viewer->GetNearClip(), out);
    return true;
}

Zo::IClassFactory* UIPlexaEffectFactory()
{
    return &gPlexaFactory;
}

Zo::IClassFactory* UISoundEffectFactory()
{
    return &gSoundFactory;
}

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
    // An axis with no part above the epsilon names no direction, and the window then stays
    // unrotated, offset included.
    const int which = AxisOf(mR.mAxis, kAxisEpsilon);
    if (which < 0)
        return;
    // The settings are in degrees. A range of 90 and an offset of 10 at x = 0.5 give 55 degrees,
    // about 0.96 radians.
    Rotate(transform, mR.mAxis, which, (mR.mRange * x + mR.mOffset) * kDegreesToRadians);
}

// ---- transform ------------------------------------------------------------------------------

const TypeRecord& cOVUITransformEffect::Record()
{
    return kTransformRecord;
}

cOVUITransformEffect::cOVUITransformEffect()
{
    // The property table's base link goes through this pointer, so it has to be set before the
    // effect's properties are read or loaded.
    mT.mpOwner = this;
    Recompute();
}

void cOVUITransformEffect::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kTransformRecord, mT);
}

// Caches which parts of the transform do anything, so that ApplyTransform can skip the rest. It
// has to run again after a change to the fields, or a newly set scale or rotation stays without
// effect.
void cOVUITransformEffect::Recompute()
{
    mFlags = 0;
    mAxisCount = 0;
    // Axes are counted only when there is an angle to apply. An offset alone is enough, since it
    // turns the window even at x = 0.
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

// Steps run in a fixed order: scale, rotation about the pivot, translation, perspective. The pivot
// correction reads the transform as built so far, so moving a step across it changes the result.
void cOVUITransformEffect::ApplyTransform(IWindow* window, WinTransform& transform, float x)
{
    if (mFlags & kTransformScales) {
        // The scale reached at x = 1, used below to land on that value exactly.
        const float full = mT.mScaleRange + mT.mScaleOffset;
        float s = mT.mScaleRange * x + mT.mScaleOffset;
        // The test against 0 comes first, so an effect that ends at scale 0 stops at 0.001. With
        // range 1 and offset 0, x = 0.9995 is within 0.001 of the end and becomes exactly 1.
        if (std::fabs(s) < kSmallestScale)
            s = kSmallestScale;
        else if (std::fabs(s - full) < kSmallestScale)
            s = full;
        const float scale[3] = {s, s, 1.0f};
        transform.Scale(scale);
    }
    if (mFlags & (kTransformRotatesX | kTransformRotatesY | kTransformRotatesZ)) {
        const float angle = (mT.mRotationRange * x + mT.mRotationOffset) * kDegreesToRadians;
        // Two or more axes need the general rotation about the vector. Otherwise exactly one bit
        // is set, and Z is what remains after X and Y.
        const int which = mAxisCount >= 2 ? 3 : (mFlags & kTransformRotatesX) ? 0 : (mFlags & kTransformRotatesY) ? 1 : 2;
        Rotate(transform, mT.mAxis, which, angle);
        if (window) {
            const WinRect& area = window->GetRealArea();
            const float w = area.mRight - area.mLeft, h = area.mBottom - area.mTop;
            // The pivot is a fraction of the area plus an offset, taken relative to the centre.
            // For a width of 200, a fraction of 0.25 and an offset of 10 it is 50 + 10 - 100 =
            // -40.
            const float pivot[3] = {mT.mPivot[0] * w + mT.mPivotOffset[0] - w / 2,
                                    mT.mPivot[1] * h + mT.mPivotOffset[1] - h / 2, 0.0f};
            // A pivot at the centre needs no correction. For any other, the transform is applied
            // to the pivot and the shift it suffered is taken back, so that this point stays in
            // place while the window scales and turns around it.
            if (Matters(pivot[0]) || Matters(pivot[1])) {
                float moved[3] = {};
                transform.TransformPoint(moved, pivot);
                const float back[3] = {pivot[0] - moved[0], pivot[1] - moved[1], pivot[2] - moved[2]};
                transform.Translate(back);
            }
        }
    }
    if (mFlags & kTransformTranslates) {
        // Grows from nothing at x = 0 to the full distance at x = 1, with no offset of its own.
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
    // Fades out as x rises: x = 0 is opaque and x = 1 is fully transparent.
    const float alpha = (1.0f - x) * 255.0f;
    // An x outside 0 to 1 is clamped before the conversion, since turning a negative float into an
    // unsigned integer is undefined. At x = 0.25 the value 191.25 becomes 191, or 0xBF, and the
    // colour 0xBFFFFFFF.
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
    // A switch that was posted but has not run yet still holds a reference to its window.
    if (mpPending)
        mpPending->Release();
}

void cOVUIMaterialEffect::Apply(IWindow* window, float x)
{
    const float last = mLast;
    // Stored before the early return, so the next call compares with this x even when nothing
    // switches now.
    mLast = x;
    bool on = false;
    // Acts on crossing the middle, not on being past it: 0.4 to 0.6 switches on, 0.6 to 0.8 does
    // nothing. An x of exactly 0.5 never switches, but the next step away from it does, in
    // whichever direction it goes.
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
    // Referenced before the old one is released, because both may be the same window and the
    // release could otherwise drop its last reference.
    window->AddRef();
    if (mpPending)
        mpPending->Release();
    // A second switch before the callback runs replaces the window and the choice. The first
    // callback then applies the latest state, and the second finds nothing pending.
    mpPending = window;
    // The material changes outside the drawing.
    if (WindowManager* manager = Zo::AxlWin::GetWindowManager())
        manager->PostCallback(&RunPendingMaterial, static_cast<IWinProc*>(this));
    else
        ApplyPending();
}

void cOVUIMaterialEffect::ApplyPending()
{
    IWindow* window = mpPending;
    if (!window)
        return;
    // Takes over the reference and clears the member before the material is set, so an Apply made
    // from inside that call can store a new window without releasing this one.
    mpPending = nullptr;
    const std::u16string_view text = (mChoseOn ? mM.mOn : mM.mOff).View();
    SetWindowMaterial(window, std::u16string(text), mM.mFlag);
    window->Release();
}

// ---- sound ----------------------------------------------------------------------------------

const TypeRecord& cOVUISoundEffect::Record()
{
    return kSoundRecord;
}

cOVUISoundEffect::cOVUISoundEffect()
{
    mS.mpOwner = this;
    // Matches the button click trigger in HandleMessage, so an effect without a stored trigger
    // answers to clicks.
    SetTriggerType(1000);
}

cOVUISoundEffect::~cOVUISoundEffect()
{
    // A voice of 0 means that none is held, and the sound system is then not asked for at all.
    if (ISoundSystem* sound = mVoice ? GetUISoundSystem() : nullptr) {
        sound->StopVoice(mVoice, 0);
        sound->ReleaseVoice(mVoice);
    }
}

void cOVUISoundEffect::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kSoundRecord, mS);
}

void cOVUISoundEffect::SetSoundName(std::u16string_view name)
{
    mS.mName.Assign(name);
    NameChanged();
}

// Keeps mSoundId in step with the name; an empty name is not hashed. HandleMessage performs
// nothing while the id is 0.
void cOVUISoundEffect::NameChanged()
{
    const std::u16string name(mS.mName.View());
    if (!name.empty())
        mSoundId = Zo::StdC::FNV1HashString16(name.c_str());
}

// Answers the triggers 0 to 11, which ask about the window's present state instead of a message.
// The window must not be null; HandleMessage checks that before calling.
bool cOVUISoundEffect::Condition(IWindow* window, int32_t trigger) const
{
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    // Without a window manager no window holds the focus, so the negative triggers 7, 8 and 9 are
    // then true.
    const auto holds = [&](uint32_t slot) {
        return manager && static_cast<IWindow*>(manager->GetFocus(slot)) == window;
    };
    const bool any = manager && manager->GetFocusMask(static_cast<const Window*>(window)) != 0;
    switch (trigger) {
    case 0: return (window->GetFlags() & kWinVisible) != 0;
    case 1: return (window->GetFlags() & kWinVisible) == 0;
    case 2: return (window->GetFlags() & kWinEnabled) != 0;
    case 3: return (window->GetFlags() & kWinEnabled) == 0;
    case 4: return holds(1);
    case 5: return holds(0);
    case 6: return any;
    case 7: return !holds(1);
    case 8: return !holds(0);
    case 9: return !any;
    case 10: return (window->GetState() & 0x4) != 0;
    case 11: return (window->GetState() & 0x4) == 0;
    default: return false;
    }
}

void cOVUISoundEffect::StopVoice(IWindow* window, bool immediate)
{
    // This effect first, then the window's other sound effects of the same sound.
    cOVUISoundEffect* holder = mVoice ? this : nullptr;
    // An effect set up only to stop a sound has no voice of its own, as voices are made in mode 1.
    // The window's effects are therefore searched for the first other one that holds a voice for
    // the same sound id.
    if (!holder && window)
        for (IWinProc* proc = window->GetNextWinProc(nullptr); proc && !holder; proc = window->GetNextWinProc(proc)) {
            auto* other = dynamic_cast<cOVUISoundEffect*>(proc);
            if (other && other != this && other->mSoundId == mSoundId && other->mVoice)
                holder = other;
        }
    if (!holder)
        return;
    if (ISoundSystem* sound = GetUISoundSystem()) {
        sound->StopVoice(holder->mVoice, immediate ? 1u : 0u);
        sound->ReleaseVoice(holder->mVoice);
    }
    // Cleared on the effect that owned the voice, which may not be this one, so that its
    // destructor does not stop and release it again.
    holder->mVoice = 0;
}

void cOVUISoundEffect::Perform(IWindow* window, int32_t mode)
{
    ISoundSystem* sound = GetUISoundSystem();
    // Mode 0 plays on the shared default voice, which this effect cannot stop later. Mode 1 plays
    // on a voice of its own, which modes 2 and 3 can end. Modes 4 to 6 start nothing and only set
    // the global property for the sound id.
    switch (mode) {
    case 0:
        if (sound)
            sound->StartSoundOnVoice(mSoundId, sound->GetDefaultVoice());
        break;
    case 1:
        // The old voice has to go first, since its id would be lost once mVoice is overwritten.
        if (mVoice)
            StopVoice(window, false);
        if (sound) {
            mVoice = sound->NewVoice();
            sound->StartSoundOnVoice(mSoundId, mVoice);
        }
        break;
    case 2:
    case 3: StopVoice(window, mode == 3); break;
    case 4:
        if (sound)
            sound->SetGlobalProperty(mSoundId, mS.mValue);
        break;
    case 5: {
        auto* slider = window ? static_cast<WinSlider*>(window->AsInterface(kIID_IWinSlider)) : nullptr;
        if (!slider || !sound)
            break;
        // On a slider from 0 to 200 a value of 50 gives 0.25. When both limits are equal, a value
        // of 0 gives 0 and any positive value is clamped to 1.
        float span = float(slider->GetMaximum() - slider->GetMinimum());
        if (span == 0.0f)
            span = kSmallestSpan;
        sound->SetGlobalProperty(mSoundId, std::clamp(float(slider->GetValue()) / span, 0.0f, 1.0f));
        break;
    }
    case 6:
        if (sound && window)
            sound->SetGlobalProperty(mSoundId, (window->GetState() & 0x4) ? 1.0f : 0.0f);
        break;
    default: break;
    }
}

bool cOVUISoundEffect::HandleMessage(WinMessage& message)
{
    IWindow* window = WindowOf(message);
    if (mSoundId != 0 && window) {
        const int32_t trigger = GetTriggerType();
        const int32_t mode = mS.mMode;
        // Modes 0 to 4 work on any window. Mode 5 needs a slider and mode 6 reads the window's
        // state, so the message triggers below admit those two only where they fit.
        const bool plain = mode >= 0 && mode <= 4;
        // Other effects on the same window receive this message type too, so the effect named in
        // the message has to be this one.
        const bool ownTrigger =
            message.mType == kMsgOwnTrigger && message.Get<IWinProc>(0) == static_cast<IWinProc*>(this);
        bool fire = false;
        if (ownTrigger) {
            // Triggers from 1000 on are false in Condition, so an effect that waits for a message
            // does not also fire when it is started.
            fire = Condition(window, trigger);
        } else {
            const uint32_t type = message.mType;
            const bool control = window->AsInterface(0x8ED27E7Au) != nullptr;
            const bool slider = window->AsInterface(kIID_IWinSlider) != nullptr;
            // The trigger names the one message type that fires. With trigger 1003 and mode 5,
            // each slider value message on a slider sets the property; the same mode with trigger
            // 1000 never fires.
            switch (trigger) {
            case 1000: fire = type == kMsgButtonClick && (plain || (mode == 6 && control)); break;
            case 1001: fire = type == kMsgSliderPressBegan && slider && (plain || mode == 5); break;
            case 1002: fire = type == kMsgSliderPressEnded && slider && (plain || mode == 5); break;
            case 1003: fire = type == kMsgSliderValue && slider && (plain || mode == 5); break;
            case 1004: fire = type == kMsgMouseDownNote && plain; break;
            case 1005: fire = type == kMsgMouseUpNote && plain; break;
            case 1006: fire = type == kMsgGainedFocus && message.GetUInt(0) == 1 && plain; break;
            case 1007: fire = type == kMsgLostFocus && message.GetUInt(0) == 1 && plain; break;
            default: break;
            }
        }
        if (fire)
            Perform(window, mode);
    }
    // Reached whether or not the sound fired, so the base class sees each message, after the sound
    // has been dealt with.
    return EffectBase::HandleMessage(message);
}

// ---- visual effect --------------------------------------------------------------------------

const TypeRecord& cOVUIPlexaEffect::Record()
{
    return kPlexaRecord;
}

cOVUIPlexaEffect::~cOVUIPlexaEffect()
{
    // Ends an instance that is still running, so its reference does not outlive the effect.
    StopInstance();
}

void cOVUIPlexaEffect::GetClassDescriptor(ClassValueRef& out)
{
    Describe(out, kPlexaRecord, mP);
}

void cOVUIPlexaEffect::StopInstance()
{
    // Lets Apply, a detach message and the destructor each call this without knowing whether
    // another has already stopped the instance.
    if (!mpInstance)
        return;
    mpInstance->StopEffect(0);
    mpInstance->Release();
    mpInstance = nullptr;
}

void cOVUIPlexaEffect::Place(IWindow* window)
{
    if (!mpInstance || !window || !gPlacement)
        return;
    const WinRect& area = window->GetRealArea();
    float screen[2] = {};
    // Half the width and height is the area's centre in the window's own coordinates, which the
    // call turns into a screen point.
    window->LocalToScreen(area.Width() / 2, area.Height() / 2, screen);
    Transform transform;
    // When no placement can be found the instance keeps the transform it had.
    if (gPlacement(screen[0], screen[1], transform))
        mpInstance->SetTransform(transform);
}

void cOVUIPlexaEffect::Apply(IWindow* window, float x)
{
    // The check for an instance keeps the effect from restarting at each call above 0.5. If
    // creation fails the member stays null, and the next such call tries again. At exactly 0.5
    // nothing starts or stops.
    if (x > 0.5f && !mpInstance && !mP.mName.Empty()) {
        EffectsManager* effects = GetEffectsManager();
        const std::u16string name(mP.mName.View());
        IEffectInstance* instance = nullptr;
        if (effects && effects->CreateEffect(Zo::StdC::FNV1HashString16(name.c_str(), Zo::StdC::kFNV1OffsetBasis,
                                                                        Zo::StdC::kFNV1CaseLower),
                                             instance) &&
            instance) {
            mpInstance = instance;
            // Placed before the start, so that the effect does not begin at the instance's initial
            // transform.
            Place(window);
            mpInstance->StartEffect(0);
        }
    } else if (x < 0.5f && mpInstance) {
        StopInstance();
    }
}

bool cOVUIPlexaEffect::HandleMessage(WinMessage& message)
{
    switch (message.mType) {
    case kMsgComputeArea:
    case kMsgApplyTransform:
    // The instance does not follow the window by itself, so it is placed again with each of these
    // messages.
    case 65538: Place(WindowOf(message)); break;
    // A detached window gives no more positions to follow, so the instance ends here instead of
    // playing on at its last place.
    case kMsgDetached: StopInstance(); break;
    default: break;
    }
    return EffectBase::HandleMessage(message);
}

} // namespace OV::UI
