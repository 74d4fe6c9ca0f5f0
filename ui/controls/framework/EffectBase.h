#pragma once
// EffectBase: a window procedure that turns window events (visibility, enablement, focus,
// visual state, a manual trigger) into a target of 0 or 1 and animates a value towards it,
// linearly, eased in and out, or as a damped spring, one step per Update, timed by the
// frame's counter reading the Update carries. Derived effects show the value through Apply
// (colours) or ApplyTransform (the window's effect transform).
// Effects never consume messages and hold no reference to their window.
//
// FadeEffect fades the window's shade to transparent as the value goes to 1; InflateEffect
// scales the window about its centre from 1 to its scale.

#include <cmath>
#include <cstdint>

#include "Core/AxlKernel/time/Stopwatch.h"
#include "ui/controls/framework/WinProcBase.h"

namespace Zo::AxlWin {

// Notifications of effects (p0: the effect's IWinProc view).
inline constexpr uint32_t kMsgEffectStarted = 0x07E1A520u;
inline constexpr uint32_t kMsgEffectFinished = 0x07E1A521u;
// The manual trigger: p0 not 0 arms (target 1), 0 disarms (target 0).
inline constexpr uint32_t kMsgEffectTrigger = 0x10001u;

// Serialized property ids.
enum : uint32_t
{
    kPropEffectPeriod = 0x4F2B0000u,
    kPropEffectTrigger = 0x4F2B0001u,
    kPropEffectInterpolation = 0x4F2B0002u,
    kPropEffectEaseIn = 0x4F2B0003u,
    kPropEffectEaseOut = 0x4F2B0004u,
    kPropEffectDamping = 0x4F2B0005u,
    kPropInflateScale = 0x4F2C0000u,
};

enum : int32_t
{
    kInterpolateLinear = 0,
    kInterpolateEase = 1,
    kInterpolateSpring = 2,
};

// The parameter view of every effect (cast id 0x8F2B630B).
class IEffectParameters : public IClassObject
{
public:
    virtual IWinProc* GetProcedure() = 0;
    virtual float GetPeriod() = 0;
    // A negative period becomes 0.
    virtual void SetPeriod(float seconds) = 0;
    virtual int32_t GetTriggerType() = 0;
    virtual void SetTriggerType(int32_t trigger) = 0;
    virtual void GetEase(float& easeIn, float& easeOut) = 0;
    // Each value clamped to [0, 1]; when their sum passes 1 both are scaled by 1 / sum.
    virtual void SetEase(float easeIn, float easeOut) = 0;
    virtual int32_t GetInterpolationType() = 0;
    virtual void SetInterpolationType(int32_t interpolation) = 0;
    virtual float GetDamping() = 0;
    virtual void SetDamping(float damping) = 0;
};

// The inflate parameter view of InflateEffect (cast id 0xAF3DAD29).
class IInflateParameters : public IClassObject
{
public:
    virtual IWinProc* GetProcedure() = 0;
    virtual float GetScale() = 0;
    virtual void SetScale(float scale) = 0;
};

// The serialized fields of an effect.
struct EffectFields
{
    float mPeriod = 0.0f;
    int32_t mTrigger = 1;
    int32_t mInterpolation = kInterpolateLinear;
    float mEaseIn = 0.0f;
    float mEaseOut = 0.0f;
    float mDamping = 0.1f;
    class EffectBase* mpOwner = nullptr; // not a property
};

class EffectBase : public WinProcBase, public IEffectParameters
{
public:
    static const TypeRecord& Record();

    EffectBase();
    ~EffectBase() override = default;

    int32_t AddRef() override { return WinProcBase::AddRef(); }
    int32_t Release() override { return WinProcBase::Release(); }
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_EffectBase; }
    uint32_t GetEventMask() override;
    // Always false.
    bool HandleMessage(WinMessage& message) override;

    // IEffectParameters
    IWinProc* GetProcedure() override { return this; }
    float GetPeriod() override { return mE.mPeriod; }
    void SetPeriod(float seconds) override { mE.mPeriod = seconds > 0.0f ? seconds : 0.0f; }
    int32_t GetTriggerType() override { return mE.mTrigger; }
    void SetTriggerType(int32_t trigger) override { mE.mTrigger = trigger; }
    void GetEase(float& easeIn, float& easeOut) override;
    void SetEase(float easeIn, float easeOut) override;
    int32_t GetInterpolationType() override { return mE.mInterpolation; }
    void SetInterpolationType(int32_t interpolation) override { mE.mInterpolation = interpolation; }
    float GetDamping() override { return mE.mDamping; }
    void SetDamping(float damping) override { mE.mDamping = damping; }

    virtual bool UsesTransform() { return false; }
    virtual void Apply(IWindow*, float) {}
    virtual void ApplyTransform(IWindow*, WinTransform&, float) {}
    // Whether ApplyTransform may give another transform at the eased value v the value moved
    // to (true unless an effect knows better); a step that changes nothing there leaves the
    // window's transform as it is.
    virtual bool TransformMoves(float) { return true; }

    // The eased value of x in [0, 1] (inline: each step of each effect asks it).
    float Interpolate(float x) const;
    void SetTicking(bool want);
    void SetTarget(IWindow* window, bool on);

    float GetCurrent() const { return mCurrent; }
    float GetTarget() const { return mTarget; }
    bool IsTicking() const { return mTickRequest != 0; }
    IWindow* GetWindow() const { return mpWindow; }

protected:
    EffectFields mE;

private:
    void Step(IWindow* window, uint64_t now);
    void OnFocus(IWindow* window, uint32_t index, IWindow* focus);
    bool Condition(IWindow* window) const;

    Zo::StdC::Stopwatch mStopwatch{Zo::StdC::Stopwatch::kUnitsSeconds};
    float mTarget = 0.0f;
    float mPrevious = 0.0f;
    float mCurrent = 0.0f;
    bool mbArmed = false;
    int32_t mTickRequest = kMaskUpdate;
    IWindow* mpWindow = nullptr;
};

class FadeEffect final : public EffectBase
{
public:
    uint32_t GetClassID() override { return kCID_FadeEffect; }
    void GetClassDescriptor(ClassValueRef& out) override;
    // Shade alpha (1 - v) x 255, truncated and held to 0 ... 255 (a spring overshoots), RGB
    // white.
    void Apply(IWindow* window, float v) override;
};

struct InflateFields
{
    float mScale = 1.0f;
    class InflateEffect* mpOwner = nullptr; // not a property
};

class InflateEffect final : public EffectBase, public IInflateParameters
{
public:
    static const TypeRecord& Record();

    InflateEffect();

    int32_t AddRef() override { return WinProcBase::AddRef(); }
    int32_t Release() override { return WinProcBase::Release(); }
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_InflateEffect; }
    IWinProc* GetProcedure() override { return this; }
    float GetScale() override { return mI.mScale; }
    void SetScale(float scale) override { mI.mScale = scale; }

    bool UsesTransform() override { return true; }
    // Scales by (s, s, 1), s = ScaleAt (v).
    void ApplyTransform(IWindow* window, WinTransform& transform, float v) override;
    // A step asks for a transform pass only when the scale at its value is not the one last
    // drawn: the default scale of 1, and a scale held to 1 within 3 %, leave the window as it
    // is, and a scale set back to 1 mid-run asks for one more pass, so that the window does not
    // keep the last scale drawn.
    bool TransformMoves(float v) override { return ScaleAt(v) != mAppliedScale; }
    // (scale - 1) v + 1, never below 3 %, snapped to 1 within 3 %.
    float ScaleAt(float v) const
    {
        const float s = (mI.mScale - 1.0f) * v + 1.0f;
        if (std::fabs(s) < 0.03f)
            return 0.03f;
        if (std::fabs(1.0f - s) < 0.03f)
            return 1.0f;
        return s;
    }

    // The effect base's fields (the inflate record's base link).
    EffectFields& EffectBlock() { return mE; }

private:
    InflateFields mI;
    // The scale the last transform pass used.
    float mAppliedScale = 1.0f;
};

// The ease curve at x (0..1) with the fractions of the way spent speeding up (easeIn) and
// slowing down (easeOut), each in [0, 1] and together at most 1: constant acceleration over
// the first, constant speed between, constant deceleration over the last; x itself without
// either.
inline float EaseCurve(float x, float easeIn, float easeOut)
{
    if (x == 0.0f || x == 1.0f || easeIn + easeOut == 0.0f)
        return x;
    const float k = 1.0f / (2.0f - easeIn - easeOut);
    if (x < easeIn)
        return k / easeIn * x * x;
    if (x < 1.0f - easeOut)
        return k * (2.0f * x - easeIn);
    return 1.0f - k / easeOut * (1.0f - x) * (1.0f - x);
}

inline float EffectBase::Interpolate(float x) const
{
    switch (mE.mInterpolation)
    {
    case kInterpolateLinear:
    case kInterpolateSpring:
        return x;
    case kInterpolateEase:
        return EaseCurve(x, mE.mEaseIn, mE.mEaseOut);
    default:
        return 0.0f;
    }
}

// Registration with the class registry ("FadeEffect", "InflateEffect").
bool RegisterFadeEffect();
bool RegisterInflateEffect();

} // namespace Zo::AxlWin
