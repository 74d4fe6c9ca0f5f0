/*
 * Animates a value towards 0 or 1 in answer to window messages and lets the derived effect show
 * it, as shade alpha for the fade and as a scale transform for the inflate. The trigger number
 * decides which message sets the target. A new target starts frame updates, each update moves the
 * value one step, and settling stops the updates again. The update request is part of the event
 * mask, so each change of it goes back to the window through AddWinProc. The property tables and
 * factories for creating and loading both effects are here too.
 */
#include "ui/controls/framework/EffectBase.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinTransform.h"

namespace Zo::AxlWin {

namespace {

// The event bits requested at all times; GetEventMask adds the update and transform bits on
// demand.
constexpr uint32_t kEffectBaseMask = 0x10459u;
// The limit for the distance to the target plus the last movement, below which a run counts as
// finished.
constexpr float kSettled = 0.001f;

// The offsets count from EffectFields, so a descriptor that uses this table must give the address
// of mE, not of the object.
const PropertyDescriptor kEffectProperties[] = {
    {nullptr, &kWinProcBaseLink, 0, kTypeBaseLink, 0, 0},
    {"Period", nullptr, kPropEffectPeriod, kTypeFloat, offsetof(EffectFields, mPeriod), 1},
    {"Trigger", nullptr, kPropEffectTrigger, kTypeUInt32, offsetof(EffectFields, mTrigger), 1},
    {"Interpolation", nullptr, kPropEffectInterpolation, kTypeUInt32, offsetof(EffectFields, mInterpolation), 1},
    {"EaseIn", nullptr, kPropEffectEaseIn, kTypeFloat, offsetof(EffectFields, mEaseIn), 1},
    {"EaseOut", nullptr, kPropEffectEaseOut, kTypeFloat, offsetof(EffectFields, mEaseOut), 1},
    {"Damping", nullptr, kPropEffectDamping, kTypeFloat, offsetof(EffectFields, mDamping), 1},
};

void EffectPostLoad(ISerializable* object)
{
    // A loaded period or ease goes through the same rules as the setters.
    auto* effect = static_cast<EffectBase*>(static_cast<WinProcBase*>(object));
    effect->SetPeriod(effect->GetPeriod());
    float in = 0.0f;
    float out = 0.0f;
    effect->GetEase(in, out);
    effect->SetEase(in, out);
}

const TypeRecord kEffectRecord{kRecordClass, kCID_EffectBase, sizeof(EffectFields), kEffectProperties,
                               uint32_t(std::size(kEffectProperties)), nullptr, nullptr, &EffectPostLoad};
// The fade has no fields of its own: it shares the base's table and block and differs in its class
// id.
const TypeRecord kFadeRecord{kRecordClass, kCID_FadeEffect, sizeof(EffectFields), kEffectProperties,
                             uint32_t(std::size(kEffectProperties)), nullptr, nullptr, &EffectPostLoad};

// InflateFields is a block apart from EffectFields, so a plain offset cannot reach the base
// properties. This goes from the block to its owner and from there to the owner's effect block,
// and fails when no owner is set.
bool LocateEffectBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    auto* fields = static_cast<InflateFields*>(object.mpAddress);
    if (!fields || !fields->mpOwner)
        return false;
    out = {&EffectBase::Record(), &fields->mpOwner->EffectBlock(), 1};
    return true;
}

const PropertyAccessor kEffectBaseAccessor{nullptr, nullptr, &LocateEffectBase};

const PropertyDescriptor kInflateProperties[] = {
    {nullptr, &kEffectBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"Scale", nullptr, kPropInflateScale, kTypeFloat, offsetof(InflateFields, mScale), 1},
};

void InflatePostLoad(ISerializable* object)
{
    EffectPostLoad(object);
}

const TypeRecord kInflateRecord{kRecordClass, kCID_InflateEffect, sizeof(InflateFields), kInflateProperties,
                                uint32_t(std::size(kInflateProperties)), nullptr, nullptr, &InflatePostLoad};

// The object is handed out as its IWinProc base, or as null when the allocation gives nothing.
IClassObject* CreateFade(ICoreAllocator* allocator)
{
    auto* effect = NewAllocated<FadeEffect>("AxlWin/Zo::AxlWinControls::FadeEffect", allocator);
    return effect ? static_cast<IWinProc*>(effect) : nullptr;
}

IClassObject* CreateInflate(ICoreAllocator* allocator)
{
    auto* effect = NewAllocated<InflateEffect>("AxlWin/Zo::AxlWinControls::InflateEffect", allocator);
    return effect ? static_cast<IWinProc*>(effect) : nullptr;
}

cWinClassFactory gFadeFactory(kCID_FadeEffect, "FadeEffect", &CreateFade);
cWinClassFactory gInflateFactory(kCID_InflateEffect, "InflateEffect", &CreateInflate);

// One bit per focus index held by the window: holding indexes 0 and 1 gives 3. Without a window or
// a host the result is 0, the same as no focus.
uint32_t FocusMask(IWindow* window)
{
    IWindowHost* host = window ? ToWindow(window)->GetHost() : nullptr;
    uint32_t mask = 0;
    if (host)
        for (uint32_t index = 0; index < IWindowHost::kFocusIndexCount; ++index)
            if (host->GetFocus(index) == window)
                mask |= 1u << index;
    return mask;
}

} // namespace

bool RegisterFadeEffect()
{
    return RegisterWinFactory(gFadeFactory);
}

bool RegisterInflateEffect()
{
    return RegisterWinFactory(gInflateFactory);
}

// ---- effect base -----------------------------------------------------------------------

const TypeRecord& EffectBase::Record()
{
    return kEffectRecord;
}

EffectBase::EffectBase()
{
    mE.mpOwner = this;
}

void* EffectBase::AsInterface(uint32_t id)
{
    if (id == kIID_EffectParameters)
        return static_cast<IEffectParameters*>(this);
    return WinProcBase::AsInterface(id);
}

void EffectBase::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mE;
    out.mCount = 1;
    out.mClassId = GetClassID();
}

// mTickRequest is either 0 or the update bit, so an idle effect does not ask for updates through
// it.
uint32_t EffectBase::GetEventMask()
{
    uint32_t mask = static_cast<uint32_t>(mTickRequest) | kEffectBaseMask;
    if (UsesTransform())
        mask |= kMaskTransform;
    return mask;
}

void EffectBase::GetEase(float& easeIn, float& easeOut)
{
    easeIn = mE.mEaseIn;
    easeOut = mE.mEaseOut;
}

void EffectBase::SetEase(float easeIn, float easeOut)
{
    // NaN compares false everywhere: it becomes 0.
    easeIn = easeIn > 0.0f ? std::min(easeIn, 1.0f) : 0.0f;
    easeOut = easeOut > 0.0f ? std::min(easeOut, 1.0f) : 0.0f;
    const float sum = easeIn + easeOut;
    // The two eases share one period, so a sum above 1 is scaled back in proportion: 0.8 and 0.6
    // become about 0.57 and 0.43.
    if (sum > 1.0f)
    {
        easeIn /= sum;
        easeOut /= sum;
    }
    mE.mEaseIn = easeIn;
    mE.mEaseOut = easeOut;
}

// Acts only on a change of the request. mTickRequest is set before AddWinProc, so a mask read
// during that call is already the new one.
void EffectBase::SetTicking(bool want)
{
    if (!mpWindow)
        return;
    if (want && mTickRequest == 0)
    {
        mTickRequest = kMaskUpdate;
        mpWindow->AddWinProc(this);
    }
    else if (!want && mTickRequest != 0)
    {
        mTickRequest = 0;
        mpWindow->AddWinProc(this);
    }
}

void EffectBase::SetTarget(IWindow* window, bool on)
{
    const float t = on ? 1.0f : 0.0f;
    mTarget = t;
    // Already at the target: no run starts and no message goes out. The target was stored first,
    // so a run still in motion heads for it.
    if (t == mCurrent)
        return;
    // With the visibility triggers the window must stay shown while it animates, even when it has
    // just been hidden. Step calls ReleaseVisible once the value settles.
    if (window && (mE.mTrigger == 0 || mE.mTrigger == 1))
        window->KeepVisible();
    // Idle time before the run must not count as part of its first step.
    mStopwatch.Restart();
    if (mpWindow && mTickRequest == 0)
    {
        mTickRequest = kMaskUpdate;
        mpWindow->AddWinProc(this);
    }
    // Only a run that leaves an end of the range is announced; turning round at 0.4 sends nothing.
    if (window && (mCurrent == 0.0f || mCurrent == 1.0f))
    {
        WinMessage started = MakeMessage(kMsgEffectStarted);
        started.SetPointer(0, static_cast<IWinProc*>(this));
        window->SendNotification(started);
    }
}

// Tells whether the trigger holds, for the start value and for flag and state changes. Focus
// triggers 4 to 6 reach the default and start at 0, while 7 to 9 start at 1 whatever the focus is;
// OnFocus moves them later. A null window reads as all flags clear, so triggers 1, 3 and 11 hold.
bool EffectBase::Condition(IWindow* window) const
{
    const uint32_t flags = window ? window->GetFlags() : 0;
    const uint32_t state = window ? window->GetState() : 0;
    switch (mE.mTrigger)
    {
    case 0: return (flags & kWinVisible) != 0;
    case 1: return (flags & kWinVisible) == 0;
    case 2: return (flags & kWinEnabled) != 0;
    case 3: return (flags & kWinEnabled) == 0;
    case 7:
    case 8:
    case 9: return true;
    case 10: return (state & 0x4u) != 0;
    case 11: return (state & 0x4u) == 0;
    default: return false;
    }
}

// Triggers 4, 5, 7 and 8 look only at the focus index that changed and ignores the ones they do
// not follow. Triggers 6 and 9 read all indexes anew, so losing one focus while another is held
// does not count as a loss.
void EffectBase::OnFocus(IWindow* window, uint32_t index, IWindow* focus)
{
    const bool mine = window && focus == window;
    switch (mE.mTrigger)
    {
    case 4:
        if (index == 1)
            SetTarget(window, mine);
        break;
    case 5:
        if (index == 0)
            SetTarget(window, mine);
        break;
    case 6: SetTarget(window, FocusMask(window) != 0); break;
    case 7:
        if (index != 1)
            SetTarget(window, mine);
        break;
    case 8:
        if (index != 0)
            SetTarget(window, mine);
        break;
    case 9: SetTarget(window, FocusMask(window) == 0); break;
    default: break;
    }
}

void EffectBase::Step(IWindow* window, uint64_t now)
{
    // The frame's counter reading ends the step's interval and starts the next, so the time
    // the step itself takes counts towards the next one, and every effect of a frame steps to
    // the same time. A target set during the frame's walk restarted the stopwatch after that
    // reading: the step is then at the restart, an interval of its one tick, and the next
    // interval runs from the restart.
    float dt =
        static_cast<float>(static_cast<double>(mStopwatch.GetElapsedTicksAt(now)) * mStopwatch.GetMultiplier());
    const float old = mCurrent;
    if (mE.mInterpolation == kInterpolateSpring)
    {
        // A period near 0 would make the stiffness below blow up, so the value jumps to its
        // target.
        if (mE.mPeriod < 0.001f)
        {
            mPrevious = mCurrent = mTarget;
        }
        else
        {
            // The lower bound gives at least one full substep, and the upper one keeps a long
            // pause from throwing the spring far off.
            dt = std::clamp(dt, 0.02f, 0.2f);
            // The share of the last movement that carries over, worked out once for the whole
            // interval and never under 0.1. A damping of 10 over 0.05 gives 0.5.
            const float decay = std::max(0.1f, 1.0f - mE.mDamping * dt);
            const float stiffness = -100.0f * (1.0f / mE.mPeriod);
            // The interval is cut into pieces of at most 0.02 to keep the integration stable: 0.05
            // runs as 0.02, 0.02 and 0.01.
            while (dt > 0.0f)
            {
                const float h = std::min(dt, 0.02f);
                dt -= h;
                // The speed is not stored; it is the difference between the last two positions.
                // The negative stiffness pulls towards the target: from rest at 0 with target 1,
                // period 1 and h 0.02, the first move is 0.04.
                const float next = (mCurrent - mTarget) * stiffness * h * h + (mCurrent - mPrevious) * decay + mCurrent;
                mPrevious = mCurrent;
                mCurrent = next;
            }
        }
    }
    else if (mCurrent != mTarget)
    {
        // Written as a negation so that a NaN interval also ends the run. An interval longer than
        // the period completes it at once.
        if (!(dt <= mE.mPeriod) || mE.mPeriod <= 0.0f)
        {
            mCurrent = mTarget;
            mStopwatch.StopAt(now);
        }
        else
        {
            // The period is the time for the full way from 0 to 1, so a turn at 0.4 takes 0.4 of
            // it to get back. With a period of 0.5, an interval of 0.1 moves the value by 0.2, and
            // min and max stop it at the target.
            const float step = dt / mE.mPeriod;
            mCurrent = mCurrent < mTarget ? std::min(mTarget, mCurrent + step) : std::max(mTarget, mCurrent - step);
        }
        mPrevious = mCurrent;
    }
    // A spring must be both near the target and almost still; one that crosses the target at speed
    // goes on. The value is then set to the target exactly, because SetTarget compares it with ==
    // to 0, 1 and the new target.
    const bool finished = std::fabs(mCurrent - mTarget) + std::fabs(mCurrent - mPrevious) < kSettled;
    if (finished)
        mPrevious = mCurrent = mTarget;
    // Compared after the snap above, so the exact end value is applied too.
    if (mCurrent != old && window)
    {
        const float v = Interpolate(mCurrent);
        Apply(window, v);
        if ((GetEventMask() & kMaskTransform) && TransformMoves(v))
            window->InvalidateTransform();
    }
    if (finished)
    {
        if (window && (mE.mTrigger == 0 || mE.mTrigger == 1))
            window->ReleaseVisible();
        mStopwatch.StopAt(now);
    }
    else
    {
        mStopwatch.RestartAt(now);
    }
    // Ticking stops before the finished message goes out. A receiver that sets a new target then
    // finds the request cleared, and the run it starts is not cancelled here.
    SetTicking(!finished);
    if (finished && window)
    {
        WinMessage done = MakeMessage(kMsgEffectFinished);
        done.SetPointer(0, static_cast<IWinProc*>(this));
        window->SendNotification(done);
    }
}

bool EffectBase::HandleMessage(WinMessage& message)
{
    // Changing the tick request calls AddWinProc again, so these two go to the base class alone
    // and leave the animation as it is.
    if (message.mType == kMsgWinProcAdded || message.mType == kMsgWinProcRemoved)
    {
        WinProcBase::HandleMessage(message);
        return false;
    }
    IWindow* window = mpWindow ? mpWindow : WindowOf(message);
    switch (message.mType)
    {
    case kMsgFocusChanged:
        OnFocus(window, message.GetUInt(0), WindowParam(message, 3));
        break;
    case kMsgUpdate:
        Step(window, FrameCounterOf(message));
        break;
    case kMsgPropertyChanged: {
        const int32_t what = message.GetInt(0);
        if (!window || (what != -1 && what != 1))
            break;
        const uint32_t flags = window->GetFlags();
        // Parameter 1 is compared with the current flags to find the changed bits; a kind of -1
        // counts every bit as changed.
        const uint32_t changed = what == -1 ? ~0u : flags ^ message.GetUInt(1);
        const bool visibility = (changed & kWinVisible) != 0;
        const bool enablement = (changed & kWinEnabled) != 0;
        if ((mE.mTrigger == 0 || mE.mTrigger == 1) && visibility)
            SetTarget(window, Condition(window));
        else if ((mE.mTrigger == 2 || mE.mTrigger == 3) && enablement)
            SetTarget(window, Condition(window));
        break;
    }
    // The effect takes its start value at once, without a run or messages: value, previous value
    // and target are all set to the condition's result and applied.
    case kMsgAttached: {
        mpWindow = WindowOf(message);
        const bool on = mE.mTrigger >= 0 && mE.mTrigger <= 11 && Condition(mpWindow);
        mTarget = on ? 1.0f : 0.0f;
        mPrevious = mCurrent = mTarget;
        if (mpWindow)
            Apply(mpWindow, Interpolate(mTarget));
        break;
    }
    case kMsgDetached:
        mpWindow = nullptr;
        break;
    case kMsgStateChanged:
        if (mE.mTrigger == 10 || mE.mTrigger == 11)
            SetTarget(window, Condition(window));
        break;
    case kMsgApplyTransform:
        if ((GetEventMask() & kMaskTransform) && message.Get<WinTransform>(3))
            ApplyTransform(window, *message.Get<WinTransform>(3), Interpolate(mCurrent));
        break;
    // A latch that works beside the trigger setting: repeated non-zero messages start one run, and
    // a zero has an effect only after a non-zero one.
    case kMsgEffectTrigger:
        if (message.GetUInt(0) == 0)
        {
            if (mbArmed)
            {
                SetTarget(window, false);
                mbArmed = false;
            }
        }
        else if (!mbArmed)
        {
            mbArmed = true;
            SetTarget(window, true);
        }
        break;
    default:
        break;
    }
    return false;
}

// ---- fade ------------------------------------------------------------------------------

void FadeEffect::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &kFadeRecord;
    out.mpAddress = &mE;
    out.mCount = 1;
    out.mClassId = kCID_FadeEffect;
}

// Value 0 is fully opaque and 1 fully clear; 0.25 gives 191.25, cut to 191. The range checks come
// before the cast, since converting a negative float to unsigned is undefined; NaN ends as 0.
void FadeEffect::Apply(IWindow* window, float v)
{
    const float alpha = (1.0f - v) * 255.0f;
    // A spring runs past 0 and 1: the alpha is held to 0 ... 255.
    uint32_t a = 0;
    if (alpha >= 255.0f)
        a = 255;
    else if (alpha > 0.0f)
        a = static_cast<uint32_t>(alpha);
    window->SetShadeColor((a << 24) | 0xFFFFFFu);
}

// ---- inflate ---------------------------------------------------------------------------

const TypeRecord& InflateEffect::Record()
{
    return kInflateRecord;
}

// LocateEffectBase needs this pointer to get from the inflate block to the effect block.
InflateEffect::InflateEffect()
{
    mI.mpOwner = this;
}

void* InflateEffect::AsInterface(uint32_t id)
{
    if (id == kIID_InflateParameters)
        return static_cast<IInflateParameters*>(this);
    return EffectBase::AsInterface(id);
}

void InflateEffect::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mI;
    out.mCount = 1;
    out.mClassId = kCID_InflateEffect;
}

// Scales x and y alike, leaves z alone and records the scale last put into a transform.
void InflateEffect::ApplyTransform(IWindow*, WinTransform& transform, float v)
{
    const float s = ScaleAt(v);
    mAppliedScale = s;
    const float scale[3] = {s, s, 1.0f};
    transform.Scale(scale);
}

} // namespace Zo::AxlWin
