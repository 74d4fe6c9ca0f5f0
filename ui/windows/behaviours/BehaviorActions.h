#pragma once
// Behaviour actions: what an event does when it fires. The interpolator action animates a
// window's shade colour or scale with a time function and an interpolator until the function
// is finished; the window-state action changes a flag, button state, colour or focus of a
// target window once. Each has up to four predicates of its own: failing ones keep it from
// starting, never from stopping. While an action of a visibility event runs, its window is
// kept drawn (the set of running windows counts the actions on each).
//
// Main thread only.

#include "ui/windows/behaviours/BehaviorEvents.h"
#include "ui/windows/behaviours/BehaviorTimeFunctions.h"

#include "Core/AxlKernel/time/Stopwatch.h"

#include <cstdint>

namespace OV::UI {

inline constexpr uint32_t kCID_BehaviorActionBase = 0x024F9FEBu;
inline constexpr uint32_t kCID_BehaviorActionWinInterpolator = 0x0254CB67u;
inline constexpr uint32_t kCID_BehaviorActionWinState = 0x033F7AD6u;
inline constexpr uint32_t kActionRunning = 0x1;
inline constexpr uint32_t kActionWantsTicks = 0x80;
inline constexpr uint32_t kActionWantsDraws = 0x100;

class cOVUIBehaviorActionBase : public IUIBehaviorAction
{
public:
    virtual ~cOVUIBehaviorActionBase();
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override;
    bool IsRunning() override { return (mFlags & kActionRunning) != 0; }
    // The base: runs when its predicates agree, stops whenever asked.
    void Trigger(bool on) override { BaseTrigger(on); }
    uint32_t GetFlags() override { return mFlags; }
    void SetOwner(IUIBehaviorOwner* owner) override;
    IUIBehaviorOwner* GetOwner() const { return mpOwner; }
    void OnBehaviorMessage(uint32_t, OV::MessageBasicRC*) override {}
    void OnWindowMessage(Zo::AxlWin::WinMessage&) override {}
    bool AddPredicate(cOVUIBehaviorPredicateBase* predicate);
    void RemoveAllPredicates();
    void SetFlags(uint32_t bits, bool on);

protected:
    // Whether the running state now equals on.
    bool BaseTrigger(bool on);

    uint32_t mFlags = 0;
    cOVUIBehaviorPredicateBase* mPredicates[4] = {};
    IUIBehaviorOwner* mpOwner = nullptr;
    int32_t mPredicateCount = -1;

private:
    int32_t mCount = 0;
};

// The windows kept drawn by running actions and how many run on each (0: not in the set).
uint32_t RunningActionsOn(Zo::AxlWin::IWindow* window);

class cOVUIBehaviorActionWinInterpolator final : public cOVUIBehaviorActionBase
{
public:
    cOVUIBehaviorActionWinInterpolator();
    ~cOVUIBehaviorActionWinInterpolator() override;
    void Trigger(bool on) override;
    void SetOwner(IUIBehaviorOwner* owner) override;
    void OnBehaviorMessage(uint32_t id, OV::MessageBasicRC* message) override;
    void OnWindowMessage(Zo::AxlWin::WinMessage& message) override;
    // The action owns both (null: none).
    void SetTimeFunction(cOVUIBehaviorTimeFunctionBase* function);
    void SetInterpolator(cOVUIBehaviorWinInterpolatorBase* interpolator);
    cOVUIBehaviorTimeFunctionBase* GetTimeFunction() const { return mpFunction; }

private:
    cOVUIBehaviorTimeFunctionBase* mpFunction = nullptr;
    cOVUIBehaviorWinInterpolatorBase* mpInterpolator = nullptr;
    float mLastTime = 0.0f;
    Zo::StdC::Stopwatch mStopwatch{Zo::StdC::Stopwatch::kUnitsSeconds, true};
};

class cOVUIBehaviorActionWinState final : public cOVUIBehaviorActionBase
{
public:
    ~cOVUIBehaviorActionWinState() override;
    void Trigger(bool on) override;
    void SetOperation(uint32_t operation) { mOperation = operation; }
    void SetTargetId(uint32_t id) { mTargetId = id; }
    void SetParameter(uint32_t parameter) { mParameter = parameter; }
    void SetTargetMode(uint32_t mode) { mTargetMode = mode; }

private:
    void Perform(Zo::AxlWin::IWindow* target);

    uint32_t mOperation = 0;
    Zo::AxlWin::IWindow* mpTarget = nullptr;
    uint32_t mTargetId = kBehaviorAnyControl;
    uint32_t mParameter = kBehaviorAnyControl;
    uint32_t mTargetMode = 0;
};

} // namespace OV::UI
