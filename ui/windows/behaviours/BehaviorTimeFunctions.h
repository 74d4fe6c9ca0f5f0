#pragma once
// Behaviour time functions and interpolators: an interpolator action asks a time function for
// a value from 0 to 1 as its clock advances and hands it to an interpolator that puts it on a
// window (a shade colour blend, a scale). Time functions: the linear ramp, the eased ramp and
// the damped oscillation, with a duration D, start and end fractions s and e (the curve runs
// from T0 = D s to T1 = (1 - e) D) and a direction that turns without a jump.
//
// A ramp of zero length (s + e = 1) is a step: 0 before T0, 1 from T0 on. A damped function
// whose fractions leave it no length is endless.
//
// Main thread only.

#include "ui/windows/behaviours/BehaviorObject.h"

#include <cstdint>

namespace Zo {
class IClassFactory;
}
namespace Zo::AxlWin {
class IWindow;
class WinTransform;
} // namespace Zo::AxlWin

namespace OV::UI {

inline constexpr uint32_t kCID_TimeFunctionRamp = 0x0253ACD2u;
inline constexpr uint32_t kCID_TimeFunctionSmoothRamp = 0x0253ADD9u;
inline constexpr uint32_t kCID_TimeFunctionDampedPeriodic = 0x0269A661u;
inline constexpr uint32_t kCID_InterpolatorShadeColor = 0x0254AA82u;
inline constexpr uint32_t kCID_InterpolatorScale = 0x0269EFE5u;
inline constexpr uint32_t kCID_TimeFunctionBase = 0x02522580u;
inline constexpr uint32_t kIID_TimeFunction = 0x0243A853u;
inline constexpr uint32_t kIID_Interpolator = 0x0243C076u;
inline constexpr uint32_t kIID_InterpolatorWindowTarget = 0x0254A4BBu;
inline constexpr uint32_t kIID_InterpolatorShadeColor = 0x0254AA7Eu;
inline constexpr float kEndlessDuration = 1e9f;

// Layout properties of time functions and interpolators.
inline constexpr uint32_t kPropTimeDuration = 0x0253ACEDu;
inline constexpr uint32_t kPropTimeStart = 0x0269A849u;
inline constexpr uint32_t kPropTimeEnd = 0x0269A84Bu;
inline constexpr uint32_t kPropTimeReversed = 0x0253AD19u;
inline constexpr uint32_t kPropSmoothEaseIn = 0x0253AD8Cu;
inline constexpr uint32_t kPropSmoothEaseOut = 0x0253AD8Du;
inline constexpr uint32_t kPropDampedDuration = 0x0269A916u;
inline constexpr uint32_t kPropDampedFrequency = 0x0269A919u;
inline constexpr uint32_t kPropDampedDamping = 0x0269A91Bu;
inline constexpr uint32_t kPropDampedHalfRange = 0x026A02ABu;
inline constexpr uint32_t kPropDampedWaveform = 0x0269B186u;
inline constexpr uint32_t kPropInterpolatorEnd = 0x0254B152u;
inline constexpr uint32_t kPropInterpolatorStart = 0x0254B153u;

// Parameter kinds.
enum : uint32_t
{
    kTimeDuration = 0,
    kTimeFrequency = 1,
    kTimeEaseIn = 2,
    kTimeEaseOut = 3,
    kTimeDamping = 4,
    kTimeStart = 5,
    kTimeEnd = 6,
    kTimeSpare0 = 10,
};

class cOVUIBehaviorTimeFunctionBase : public cOVUIBehaviorObject
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    uint32_t GetClassID() override { return kCID_TimeFunctionBase; }
    void* FieldAddress(uint32_t id) override;
    // The derived times from the loaded values.
    void AfterLoad() override { Recompute(); }

    // The value at the current time, at D and at 0 (1 - the curve when reversed).
    float Value();
    float FinalValue();
    float InitialValue();
    void Reset() { mTime = 0.0f; }
    float GetTime() const { return mTime; }
    void Advance(float seconds) { mTime += seconds; }
    // Turns the direction keeping the value: the time moves to where the new direction gives
    // the same value.
    virtual void SetReversed(bool reversed);
    bool IsReversed() const { return mReversed; }
    bool IsFinite();
    virtual bool IsFinished();
    // False for a missing kind (7-9, above 13); marks the function stale.
    bool SetParameter(uint32_t kind, float value);
    bool GetParameter(uint32_t kind, float& out);
    bool HasParameter(uint32_t kind) const { return ParameterAddress(kind) != nullptr; }
    // The derived times again (also after loading); the time goes back to 0.
    void Recompute();
    // The class's raw curve at x.
    virtual float Evaluate(float x) = 0;
    float GetStartTime() { return Fresh(), mT0; }
    float GetEndTime() { return Fresh(), mT1; }

protected:
    void* OwnInterface(uint32_t id) override;
    const Zo::AxlWin::TypeRecord& GetRecord() override { return Record(); }
    virtual void OwnRecompute() { CommonRecompute(); }
    void CommonRecompute();
    void Fresh()
    {
        if (mStale)
            Recompute();
    }
    float ValueAt(float x);
    float* ParameterAddress(uint32_t kind);
    const float* ParameterAddress(uint32_t kind) const;

    float mDuration = 1.0f;
    float mFrequency = 1.0f;
    float mDamping = 0.0f;
    float mEaseIn = 0.0f;
    float mEaseOut = 0.0f;
    float mStart = 0.0f;
    float mEnd = 0.0f;
    float mSpare[4] = {};
    bool mReversed = false;
    bool mStale = true;
    float mTime = 0.0f;
    float mT0 = 0.0f;
    float mT1 = 0.0f;
};

class cOVUIBehaviorTimeFunctionRamp : public cOVUIBehaviorTimeFunctionBase
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    uint32_t GetClassID() override { return kCID_TimeFunctionRamp; }
    float Evaluate(float x) override;

protected:
    void* OwnInterface(uint32_t id) override;
    const Zo::AxlWin::TypeRecord& GetRecord() override { return Record(); }
    void OwnRecompute() override;
};

class cOVUIBehaviorTimeFunctionSmoothRamp final : public cOVUIBehaviorTimeFunctionRamp
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    uint32_t GetClassID() override { return kCID_TimeFunctionSmoothRamp; }
    void* FieldAddress(uint32_t id) override;
    cOVUIBehaviorTimeFunctionSmoothRamp()
    {
        mEaseIn = 0.5f;
        mEaseOut = 0.5f;
    }
    float Evaluate(float x) override;
    // The easing of a linear u (accelerate, constant speed, decelerate).
    float Ease(float u) const;

protected:
    void* OwnInterface(uint32_t id) override;
    const Zo::AxlWin::TypeRecord& GetRecord() override { return Record(); }
};

class cOVUIBehaviorTimeFunctionDampedPeriodic final : public cOVUIBehaviorTimeFunctionBase
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    uint32_t GetClassID() override { return kCID_TimeFunctionDampedPeriodic; }
    void* FieldAddress(uint32_t id) override;
    float Evaluate(float x) override;
    bool IsFinished() override;
    void SetReversed(bool reversed) override;
    void SetHalfRange(bool on)
    {
        mHalfRange = on;
        mStale = true;
    }
    void SetWaveform(uint32_t waveform) { mWaveform = waveform; }

protected:
    void* OwnInterface(uint32_t id) override;
    const Zo::AxlWin::TypeRecord& GetRecord() override { return Record(); }
    void OwnRecompute() override;

private:
    bool mHalfRange = true;
    uint32_t mWaveform = 1;
};

// Interpolators: the value of a time function onto a window.
class cOVUIBehaviorWinInterpolatorBase : public cOVUIBehaviorObject
{
public:
    ~cOVUIBehaviorWinInterpolatorBase() override;
    // The tick (no transform) or the draw message's transform.
    virtual void Apply(float value, Zo::AxlWin::WinTransform* transform) = 0;
    virtual void CaptureStart() = 0;
    void SetWindow(Zo::AxlWin::IWindow* window);

protected:
    void* OwnInterface(uint32_t id) override;

    bool mStarted = false;
    bool mFromCurrent = true;
    Zo::AxlWin::IWindow* mpWindow = nullptr;
};

class cOVUIBehaviorWinInterpolatorShadeColor final : public cOVUIBehaviorWinInterpolatorBase
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    uint32_t GetClassID() override { return kCID_InterpolatorShadeColor; }
    void* FieldAddress(uint32_t id) override;
    void Apply(float value, Zo::AxlWin::WinTransform* transform) override;
    void CaptureStart() override;
    void SetTarget(uint32_t end)
    {
        mEnd = end;
        mFromCurrent = true;
    }
    void SetRange(uint32_t start, uint32_t end)
    {
        mStart = start, mEnd = end;
        mFromCurrent = false;
    }

protected:
    void* OwnInterface(uint32_t id) override;
    const Zo::AxlWin::TypeRecord& GetRecord() override { return Record(); }

private:
    uint32_t mEnd = 0xFFFFFFFFu;
    uint32_t mStart = 0xFF000000u;
};

class cOVUIBehaviorWinInterpolatorScale final : public cOVUIBehaviorWinInterpolatorBase
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    uint32_t GetClassID() override { return kCID_InterpolatorScale; }
    void* FieldAddress(uint32_t id) override;
    void Apply(float value, Zo::AxlWin::WinTransform* transform) override;
    void CaptureStart() override { mStart = 1.0f; }
    void SetTarget(float end)
    {
        mEnd = end;
        mFromCurrent = true;
    }
    void SetRange(float start, float end)
    {
        mStart = start, mEnd = end;
        mFromCurrent = false;
    }
    float GetScale() const { return mScale; }

protected:
    void* OwnInterface(uint32_t id) override;
    const Zo::AxlWin::TypeRecord& GetRecord() override { return Record(); }

private:
    float mScale = 1.0f;
    float mEnd = 1.0f;
    float mStart = 1.0f;
    bool mApplied = false;
};

// The factories of the three time functions and two interpolators for the game's class table.
Zo::IClassFactory* TimeFunctionRampFactory();
Zo::IClassFactory* TimeFunctionSmoothRampFactory();
Zo::IClassFactory* TimeFunctionDampedPeriodicFactory();
Zo::IClassFactory* InterpolatorShadeColorFactory();
Zo::IClassFactory* InterpolatorScaleFactory();

} // namespace OV::UI
