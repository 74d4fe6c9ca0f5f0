/*
 * Turns a running clock into a curve value and puts that value on a window as a colour or a scale.
 * Setting a parameter only marks a time function stale; the next read goes through Fresh, which
 * brings the values into range, derives T0 and T1 and sets the clock to 0. Parameters therefore
 * belong before the clock is advanced. Value then runs the class's Evaluate at the current time
 * and mirrors the result when reversed. Interpolators are called in two ways: a tick without a
 * transform works out the new state, and a draw call with one applies the scale.
 */
#include "ui/windows/behaviours/BehaviorTimeFunctions.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/controls/framework/WinTransform.h"
#include "ui/windows/core/GameWindowClasses.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace OV::UI {

namespace {

// The shortest duration a ramp may have. With a duration of 0 and no fractions the ramp would be a
// step that already gives 1 at time 0; with this one it still starts at 0 and ends at 1.
constexpr float kMinimumRamp = 1.0f / 65536.0f;
const float kEnvelopeEnd = std::log(0.001f); // the envelope's end: about -6.9078

using namespace Zo::AxlWin;

const PropertyDescriptor kTimeProperties[] = {
    {"Duration", &kBehaviorFieldAccessor, kPropTimeDuration, kTypeFloat, 0, 1},
    {"StartFraction", &kBehaviorFieldAccessor, kPropTimeStart, kTypeFloat, 0, 1},
    {"EndFraction", &kBehaviorFieldAccessor, kPropTimeEnd, kTypeFloat, 0, 1},
    {"Reversed", &kBehaviorFieldAccessor, kPropTimeReversed, kTypeBool, 0, 1},
};
const TypeRecord kTimeRecord{kRecordClass, kCID_TimeFunctionBase, 0, kTimeProperties,
                             uint32_t(std::size(kTimeProperties)), nullptr, nullptr, &BehaviorPostLoad};
// Shared by the ramp and the damped table. The smooth ramp reaches these rows in two steps,
// through the ramp's own link.
const StructAccessor kTimeLink = MakeStructAccessor(&kTimeRecord);

const PropertyDescriptor kRampProperties[] = {
    {nullptr, &kTimeLink.mAccessor, 0, kTypeBaseLink, 0, 1},
};
const TypeRecord kRampRecord{kRecordClass, kCID_TimeFunctionRamp, 0, kRampProperties,
                             uint32_t(std::size(kRampProperties)), nullptr, nullptr, &BehaviorPostLoad};
const StructAccessor kRampLink = MakeStructAccessor(&kRampRecord);

const PropertyDescriptor kSmoothProperties[] = {
    {nullptr, &kRampLink.mAccessor, 0, kTypeBaseLink, 0, 1},
    {"EaseIn", &kBehaviorFieldAccessor, kPropSmoothEaseIn, kTypeFloat, 0, 1},
    {"EaseOut", &kBehaviorFieldAccessor, kPropSmoothEaseOut, kTypeFloat, 0, 1},
};
const TypeRecord kSmoothRecord{kRecordClass, kCID_TimeFunctionSmoothRamp, 0, kSmoothProperties,
                               uint32_t(std::size(kSmoothProperties)), nullptr, nullptr, &BehaviorPostLoad};

// Duration can arrive under two ids, the one from the base table and the one here. Both lead to
// mDuration, so the one written last stands.
const PropertyDescriptor kDampedProperties[] = {
    {nullptr, &kTimeLink.mAccessor, 0, kTypeBaseLink, 0, 1},
    {"Duration", &kBehaviorFieldAccessor, kPropDampedDuration, kTypeFloat, 0, 1},
    {"Frequency", &kBehaviorFieldAccessor, kPropDampedFrequency, kTypeFloat, 0, 1},
    {"Damping", &kBehaviorFieldAccessor, kPropDampedDamping, kTypeFloat, 0, 1},
    {"HalfRange", &kBehaviorFieldAccessor, kPropDampedHalfRange, kTypeBool, 0, 1},
    {"Waveform", &kBehaviorFieldAccessor, kPropDampedWaveform, kTypeUInt32, 0, 1},
};
const TypeRecord kDampedRecord{kRecordClass, kCID_TimeFunctionDampedPeriodic, 0, kDampedProperties,
                               uint32_t(std::size(kDampedProperties)), nullptr, nullptr, &BehaviorPostLoad};

// No base link here: the interpolator base has no record or properties of its own.
const PropertyDescriptor kShadeProperties[] = {
    {"EndColor", &kBehaviorFieldAccessor, kPropInterpolatorEnd, kTypeUInt32, 0, 1},
    {"StartColor", &kBehaviorFieldAccessor, kPropInterpolatorStart, kTypeUInt32, 0, 1},
};
const TypeRecord kShadeRecord{kRecordClass, kCID_InterpolatorShadeColor, 0, kShadeProperties,
                              uint32_t(std::size(kShadeProperties)), nullptr, nullptr, &BehaviorPostLoad};

// Uses the same two ids as the shade table but with float values, so an id means something only
// together with the class it is read for.
const PropertyDescriptor kScaleProperties[] = {
    {"EndScale", &kBehaviorFieldAccessor, kPropInterpolatorEnd, kTypeFloat, 0, 1},
    {"StartScale", &kBehaviorFieldAccessor, kPropInterpolatorStart, kTypeFloat, 0, 1},
};
const TypeRecord kScaleRecord{kRecordClass, kCID_InterpolatorScale, 0, kScaleProperties,
                              uint32_t(std::size(kScaleProperties)), nullptr, nullptr, &BehaviorPostLoad};

tGameWindowClassFactory<cOVUIBehaviorTimeFunctionRamp> gRampFactory(kCID_TimeFunctionRamp,
                                                                    "cOVUIBehaviorTimeFunctionRamp",
                                                                    "AxlWin/cOVUIBehaviorTimeFunctionRamp", 8,
                                                                    kIID_RefCounted);
tGameWindowClassFactory<cOVUIBehaviorTimeFunctionSmoothRamp> gSmoothFactory(
    kCID_TimeFunctionSmoothRamp, "cOVUIBehaviorTimeFunctionSmoothRamp", "AxlWin/cOVUIBehaviorTimeFunctionSmoothRamp",
    8, kIID_RefCounted);
tGameWindowClassFactory<cOVUIBehaviorTimeFunctionDampedPeriodic> gDampedFactory(
    kCID_TimeFunctionDampedPeriodic, "cOVUIBehaviorTimeFunctionDampedPeriodic",
    "AxlWin/cOVUIBehaviorTimeFunctionDampedPeriodic", 8, kIID_RefCounted);
tGameWindowClassFactory<cOVUIBehaviorWinInterpolatorShadeColor> gShadeFactory(
    kCID_InterpolatorShadeColor, "cOVUIBehaviorWinInterpolatorShadeColor",
    "AxlWin/cOVUIBehaviorWinInterpolatorShadeColor", 8, kIID_RefCounted);
tGameWindowClassFactory<cOVUIBehaviorWinInterpolatorScale> gScaleFactory(kCID_InterpolatorScale,
                                                                         "cOVUIBehaviorWinInterpolatorScale",
                                                                         "AxlWin/cOVUIBehaviorWinInterpolatorScale",
                                                                         8, kIID_RefCounted);

} // namespace

// This and the four functions below hand out objects of static storage, which the caller must not
// delete.
Zo::IClassFactory* TimeFunctionRampFactory()
{
    return &gRampFactory;
}

Zo::IClassFactory* TimeFunctionSmoothRampFactory()
{
    return &gSmoothFactory;
}

Zo::IClassFactory* TimeFunctionDampedPeriodicFactory()
{
    return &gDampedFactory;
}

Zo::IClassFactory* InterpolatorShadeColorFactory()
{
    return &gShadeFactory;
}

Zo::IClassFactory* InterpolatorScaleFactory()
{
    return &gScaleFactory;
}

const TypeRecord& cOVUIBehaviorTimeFunctionBase::Record()
{
    return kTimeRecord;
}

const TypeRecord& cOVUIBehaviorTimeFunctionRamp::Record()
{
    return kRampRecord;
}

const TypeRecord& cOVUIBehaviorTimeFunctionSmoothRamp::Record()
{
    return kSmoothRecord;
}

const TypeRecord& cOVUIBehaviorTimeFunctionDampedPeriodic::Record()
{
    return kDampedRecord;
}

const TypeRecord& cOVUIBehaviorWinInterpolatorShadeColor::Record()
{
    return kShadeRecord;
}

const TypeRecord& cOVUIBehaviorWinInterpolatorScale::Record()
{
    return kScaleRecord;
}

void* cOVUIBehaviorTimeFunctionBase::OwnInterface(uint32_t id)
{
    if (id == kIID_TimeFunction || id == kCID_TimeFunctionBase)
        return static_cast<cOVUIBehaviorTimeFunctionBase*>(this);
    return nullptr;
}

void* cOVUIBehaviorTimeFunctionBase::FieldAddress(uint32_t id)
{
    switch (id) {
    case kPropTimeDuration: return &mDuration;
    case kPropTimeStart: return &mStart;
    case kPropTimeEnd: return &mEnd;
    case kPropTimeReversed: return &mReversed;
    default: return nullptr;
    }
}

void* cOVUIBehaviorTimeFunctionRamp::OwnInterface(uint32_t id)
{
    if (id == kCID_TimeFunctionRamp)
        return this;
    return cOVUIBehaviorTimeFunctionBase::OwnInterface(id);
}

// Ids not known here pass through the ramp to the base, so a smooth ramp can also be asked for as
// a plain ramp.
void* cOVUIBehaviorTimeFunctionSmoothRamp::OwnInterface(uint32_t id)
{
    if (id == kCID_TimeFunctionSmoothRamp)
        return this;
    return cOVUIBehaviorTimeFunctionRamp::OwnInterface(id);
}

void* cOVUIBehaviorTimeFunctionSmoothRamp::FieldAddress(uint32_t id)
{
    if (id == kPropSmoothEaseIn)
        return &mEaseIn;
    if (id == kPropSmoothEaseOut)
        return &mEaseOut;
    // The ramp has no FieldAddress of its own, so this reaches the base's version.
    return cOVUIBehaviorTimeFunctionRamp::FieldAddress(id);
}

void* cOVUIBehaviorTimeFunctionDampedPeriodic::OwnInterface(uint32_t id)
{
    if (id == kCID_TimeFunctionDampedPeriodic)
        return this;
    return cOVUIBehaviorTimeFunctionBase::OwnInterface(id);
}

void* cOVUIBehaviorTimeFunctionDampedPeriodic::FieldAddress(uint32_t id)
{
    switch (id) {
    case kPropDampedDuration: return &mDuration;
    case kPropDampedFrequency: return &mFrequency;
    case kPropDampedDamping: return &mDamping;
    case kPropDampedHalfRange: return &mHalfRange;
    case kPropDampedWaveform: return &mWaveform;
    default: return cOVUIBehaviorTimeFunctionBase::FieldAddress(id);
    }
}

void* cOVUIBehaviorWinInterpolatorBase::OwnInterface(uint32_t id)
{
    // Both ids give the same base pointer. The caller gets a void* and must cast it back to
    // exactly this class.
    if (id == kIID_Interpolator || id == kIID_InterpolatorWindowTarget)
        return static_cast<cOVUIBehaviorWinInterpolatorBase*>(this);
    return nullptr;
}

void* cOVUIBehaviorWinInterpolatorShadeColor::OwnInterface(uint32_t id)
{
    if (id == kIID_InterpolatorShadeColor || id == kCID_InterpolatorShadeColor)
        return this;
    return cOVUIBehaviorWinInterpolatorBase::OwnInterface(id);
}

void* cOVUIBehaviorWinInterpolatorShadeColor::FieldAddress(uint32_t id)
{
    if (id == kPropInterpolatorEnd)
        return &mEnd;
    if (id == kPropInterpolatorStart)
        return &mStart;
    return nullptr;
}

void* cOVUIBehaviorWinInterpolatorScale::OwnInterface(uint32_t id)
{
    if (id == kCID_InterpolatorScale)
        return this;
    return cOVUIBehaviorWinInterpolatorBase::OwnInterface(id);
}

void* cOVUIBehaviorWinInterpolatorScale::FieldAddress(uint32_t id)
{
    if (id == kPropInterpolatorEnd)
        return &mEnd;
    if (id == kPropInterpolatorStart)
        return &mStart;
    return nullptr;
}

// Forwards to the const overload so the kinds are listed once. The cast of this picks that
// overload; without it the function would call itself without end.
float* cOVUIBehaviorTimeFunctionBase::ParameterAddress(uint32_t kind)
{
    return const_cast<float*>(static_cast<const cOVUIBehaviorTimeFunctionBase*>(this)->ParameterAddress(kind));
}

const float* cOVUIBehaviorTimeFunctionBase::ParameterAddress(uint32_t kind) const
{
    switch (kind) {
    case kTimeDuration: return &mDuration;
    case kTimeFrequency: return &mFrequency;
    case kTimeEaseIn: return &mEaseIn;
    case kTimeEaseOut: return &mEaseOut;
    case kTimeDamping: return &mDamping;
    case kTimeStart: return &mStart;
    case kTimeEnd: return &mEnd;
    case 10:
    case 11:
    case 12:
    // Kinds 10 to 13 are the four spare slots, so kind 12 is mSpare[2].
    case 13: return &mSpare[kind - 10];
    default: return nullptr;
    }
}

// Stores the value as given; limits are applied at the next recompute. That recompute also sets
// the clock to 0, so changing a parameter of a running function restarts it.
bool cOVUIBehaviorTimeFunctionBase::SetParameter(uint32_t kind, float value)
{
    float* place = ParameterAddress(kind);
    if (!place)
        return false;
    *place = value;
    mStale = true;
    return true;
}

// Doesn't refresh, so it can return a value not yet limited: after setting kTimeStart to 1.5 it
// gives 1.5, and after a call to Value it gives 1.
bool cOVUIBehaviorTimeFunctionBase::GetParameter(uint32_t kind, float& out)
{
    const float* place = ParameterAddress(kind);
    if (!place)
        return false;
    out = *place;
    return true;
}

// Brings the parameters into range in place and derives T0 and T1 from them. Running it again
// changes nothing further except the clock, so the damped function can call it several times in
// one recompute.
void cOVUIBehaviorTimeFunctionBase::CommonRecompute()
{
    mStale = false;
    mTime = 0.0f;
    mStart = std::clamp(mStart, 0.0f, 1.0f);
    mEnd = std::max(mEnd, 0.0f);
    // The start fraction wins: 0.75 and 0.5 become 0.75 and 0.25. Their sum stays at most 1, which
    // keeps T0 from passing T1. The ease pair follows the same rule.
    if (mStart + mEnd > 1.0f)
        mEnd = 1.0f - mStart;
    mEaseIn = std::clamp(mEaseIn, 0.0f, 1.0f);
    mEaseOut = std::max(mEaseOut, 0.0f);
    if (mEaseIn + mEaseOut > 1.0f)
        mEaseOut = 1.0f - mEaseIn;
    // A negative duration asks for an endless function. This must come before T0 and T1, which are
    // multiples of the duration.
    if (mDuration < 0.0f)
        mDuration = kEndlessDuration;
    // With D = 2 and both fractions 0.25, the curve runs from 0.5 to 1.5.
    mT0 = mDuration * mStart;
    mT1 = (1.0f - mEnd) * mDuration;
    if (mFrequency < 0.0f)
        mFrequency = 0.0f;
}

// The fixed entry point for Fresh and for loading; classes change the work by overriding
// OwnRecompute, which must end up in CommonRecompute or the stale mark stays set.
void cOVUIBehaviorTimeFunctionBase::Recompute()
{
    OwnRecompute();
}

float cOVUIBehaviorTimeFunctionBase::ValueAt(float x)
{
    const float curve = Evaluate(x);
    return mReversed ? 1.0f - curve : curve;
}

float cOVUIBehaviorTimeFunctionBase::Value()
{
    // Must come before mTime is read: a recompute sets it to 0, and a time passed on earlier would
    // be the old one.
    Fresh();
    return ValueAt(mTime);
}

float cOVUIBehaviorTimeFunctionBase::FinalValue()
{
    // The recompute may change mDuration itself, for example from negative to endless, so it has
    // to happen before the duration is used.
    Fresh();
    return ValueAt(mDuration);
}

float cOVUIBehaviorTimeFunctionBase::InitialValue()
{
    Fresh();
    return ValueAt(0.0f);
}

bool cOVUIBehaviorTimeFunctionBase::IsFinite()
{
    Fresh();
    return mDuration < kEndlessDuration;
}

bool cOVUIBehaviorTimeFunctionBase::IsFinished()
{
    Fresh();
    // Strictly greater, so a clock standing exactly at the duration still counts as running.
    return mTime > mDuration;
}

// Finds the matching time by stepping rather than by inverting the curve, so it works with any
// Evaluate. For a ramp with D = 3 at time 0.9 the value is 0.3; the reversed curve 1 - t / 3 gives
// that at 2.1, about 210 steps of 0.01 from the start.
void cOVUIBehaviorTimeFunctionBase::SetReversed(bool reversed)
{
    if (reversed == mReversed)
        return;
    // Read before the direction changes. It also refreshes the function, so the ValueAt calls
    // below don't trigger a recompute.
    const float value = Value();
    mReversed = reversed;
    float time = mT0;
    float step = mDuration / 300.0f;
    float current = ValueAt(time);
    float before = current - value;
    // 300 steps cover the whole duration and the remaining 33 leave room to close in on a late
    // match. If none is found, the time stays where the search stopped.
    for (int round = 0; round < 333; ++round) {
        if (std::fabs(value - current) <= 0.001f)
            break;
        time += step;
        current = ValueAt(time);
        const float difference = current - value;
        // The wanted value was passed, so the search turns back with a step a little under half as
        // long. On a full linear ramp a single step changes the value by about 0.0033, more than
        // the 0.001 allowed, so the first pass can miss it.
        if ((difference > 0.0f) != (before > 0.0f))
            step *= -0.47f;
        before = difference;
    }
    mTime = time;
}

void cOVUIBehaviorTimeFunctionRamp::OwnRecompute()
{
    // Negative durations are left alone here, so that CommonRecompute can turn them into endless
    // ones.
    if (mDuration >= 0.0f && mDuration < kMinimumRamp)
        mDuration = kMinimumRamp;
    CommonRecompute();
}

float cOVUIBehaviorTimeFunctionRamp::Evaluate(float x)
{
    Fresh();
    if (x < mT0)
        return 0.0f;
    // A ramp of no length is a step at T0.
    if (!(mT1 > mT0))
        return 1.0f;
    if (x > mT1)
        return 1.0f;
    // T1 > T0 is certain here, so the division is defined. With T0 = 0.5 and T1 = 1.5, time 1
    // gives 0.5.
    return (x - mT0) / (mT1 - mT0);
}

float cOVUIBehaviorTimeFunctionSmoothRamp::Ease(float u) const
{
    // The ramp's u lies in [0, 1] and the ease values are kept non-negative, where the shared
    // curve's end and no-ease cases are these.
    return Zo::AxlWin::EaseCurve(u, mEaseIn, mEaseOut);
}

float cOVUIBehaviorTimeFunctionSmoothRamp::Evaluate(float x)
{
    // The ramp's Evaluate runs first and refreshes the function, so Ease reads ease values already
    // in range. Ease called on its own doesn't refresh.
    return Ease(cOVUIBehaviorTimeFunctionRamp::Evaluate(x));
}

// Keeps damping and duration in step, so that a decaying envelope falls to 0.001 exactly at T1. A
// positive damping decides the duration whatever was set; a damping of 0 is derived from the
// duration; a negative one leaves the duration as it is and means no decay.
void cOVUIBehaviorTimeFunctionDampedPeriodic::OwnRecompute()
{
    if (mFrequency < 0.0f)
        mFrequency = 0.0f;
    CommonRecompute();
    // Needs T0 and T1 from the call above. With D = 2 and no fractions the damping becomes 6.9078
    // / 2, about 3.454. An endless function or one of no length keeps damping 0 and doesn't decay.
    if (mDamping == 0.0f && mT1 - mT0 > 0.0f && mDuration < kEndlessDuration) {
        mDamping = -kEnvelopeEnd / (mT1 - mT0);
        CommonRecompute();
    }
    if (mDamping > 0.0f) {
        // The curve takes up only the share 1 - s - e of the duration, so the duration is
        // stretched to fit. Damping 6.9078 gives D = 1 without fractions and D = 2 with both at
        // 0.25.
        const float span = mDamping * (1.0f - mStart - mEnd);
        // Fractions that leave no length make the function endless, never infinite.
        mDuration = span > 0.0f ? -kEnvelopeEnd / span : kEndlessDuration;
        // T0 and T1 still belong to the old duration and must be derived again.
        CommonRecompute();
    }
}

float cOVUIBehaviorTimeFunctionDampedPeriodic::Evaluate(float x)
{
    Fresh();
    // Time counts from T0, where the cosine and the envelope are both 1. The formula gives 0 there
    // too, so the curve starts without a jump.
    float u = x - mT0;
    if (u <= 0.0f)
        return 0.0f;
    float envelope = 1.0f;
    if (mDamping > 0.0f)
        envelope = std::exp(-mDamping * u);
    else if (mDamping < 0.0f && x > mT1)
        u = mT1 - mT0;
    // With a waveform other than 1 there is no oscillation, and the curve becomes 1 - envelope, a
    // plain approach to 1.
    float periodic = mWaveform == 1 ? std::cos(6.2831853f * mFrequency * u) : 1.0f;
    // Moves the cosine from -1..1 to 0..1, so the curve touches 1 but doesn't pass it. At
    // frequency 1, damping 3.454 and u = 0.5 the result is 1 with half range and about 1.18
    // without.
    if (mHalfRange)
        periodic = (periodic + 1.0f) * 0.5f;
    return 1.0f - periodic * envelope;
}

// With damping 0 the envelope stays at 1, so the function never finishes. With negative damping
// the clock alone decides.
bool cOVUIBehaviorTimeFunctionDampedPeriodic::IsFinished()
{
    Fresh();
    if (mDamping < 0.0f)
        return mTime > mDuration;
    return mTime > mT0 && std::exp(-mDamping * (mTime - mT0)) < 0.001f && mTime > mDuration;
}

// An endless function without decay ignores the call and keeps its direction. Otherwise the clock
// goes to 0 afterwards, so unlike a ramp it starts the new direction from the beginning, even when
// the direction was already the one asked for.
void cOVUIBehaviorTimeFunctionDampedPeriodic::SetReversed(bool reversed)
{
    Fresh();
    if (mDamping <= 0.0f && mDuration >= kEndlessDuration)
        return;
    cOVUIBehaviorTimeFunctionBase::SetReversed(reversed);
    mTime = 0.0f;
}

cOVUIBehaviorWinInterpolatorBase::~cOVUIBehaviorWinInterpolatorBase()
{
    SetWindow(nullptr);
}

// The destructor lets go of the window through here as well, so how the pointer is held is settled
// in one place.
void cOVUIBehaviorWinInterpolatorBase::SetWindow(Zo::AxlWin::IWindow* window)
{
    zostl::IntrusivePtrAssign(mpWindow, window);
}

void cOVUIBehaviorWinInterpolatorShadeColor::CaptureStart()
{
    if (mpWindow)
        mStart = mpWindow->GetShadeColor();
}

void cOVUIBehaviorWinInterpolatorShadeColor::Apply(float value, Zo::AxlWin::WinTransform* transform)
{
    // The colour is set on the tick, so draw calls have nothing to do.
    if (!mpWindow || transform)
        return;
    // The start is captured once. Capturing on each tick would take the colour the previous tick
    // had set, and the blend would build on itself. SetRange clears mFromCurrent so that its given
    // start stands.
    if (mFromCurrent && !mStarted) {
        CaptureStart();
        mStarted = true;
    }
    uint32_t colour = 0;
    // Blends the four bytes separately so that none carries into its neighbour. From 0xFF000000 to
    // 0xFFFFFFFF at 0.5 the lower bytes become 127.5, cut to 0x7F, which gives 0xFF7F7F7F.
    for (int shift = 0; shift < 32; shift += 8) {
        const float start = float((mStart >> shift) & 0xFF), end = float((mEnd >> shift) & 0xFF);
        const int32_t channel = int32_t((end - start) * value + start);
        // The value can exceed 1, as a damped function without half range does: from 0 to 200 at
        // 1.5 gives 300, held at 255. Without the clamp the extra bit would spill into the next
        // byte.
        colour |= uint32_t(std::clamp(channel, 0, 255)) << shift;
    }
    mpWindow->SetShadeColor(colour);
}

// The tick stores the scale and the draw call multiplies it into the transform it is given. The
// two must stay apart, as the tick has no transform to change.
void cOVUIBehaviorWinInterpolatorScale::Apply(float value, Zo::AxlWin::WinTransform* transform)
{
    if (!mpWindow)
        return;
    if (!transform) {
        mApplied = true;
        // The captured start is a fixed 1, not a scale read from the window, so SetTarget animates
        // from normal size.
        if (mFromCurrent && !mStarted) {
            CaptureStart();
            mStarted = true;
        }
        mpWindow->InvalidateTransform();
        float s = (1.0f - value) * mStart + mEnd * value;
        // Keeps the window from shrinking to nothing; small negative scales also become 0.03. Near
        // 1 the scale snaps to exactly 1, so both 0.98 and 1.02 give normal size.
        if (std::fabs(s) < 0.03f)
            s = 0.03f;
        else if (std::fabs(1.0f - s) < 0.03f)
            s = 1.0f;
        mScale = s;
        return;
    }
    // Before the first tick there is no scale to show, so the transform is left alone. The third
    // factor of 1 leaves depth unchanged.
    if (mApplied) {
        const float scale[3] = {mScale, mScale, 1.0f};
        transform->Scale(scale);
    }
}

} // namespace OV::UI
