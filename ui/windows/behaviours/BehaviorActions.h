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
inline constexpr uint32_t kIID_BehaviorInterpolatorAction = 0x0254CC84u;

// Layout properties of actions (predicate slots as for events).
inline constexpr uint32_t kPropActionTimeFunction = 0x0254CDFBu;
inline constexpr uint32_t kPropActionInterpolator = 0x0254CDFCu;
inline constexpr uint32_t kPropWinStateOperation = 0x033F7F81u;
inline constexpr uint32_t kPropWinStateActionTargetId = 0x033F7F89u;
inline constexpr uint32_t kPropWinStateActionParameter = 0x033F7F8Cu;
inline constexpr uint32_t kPropWinStateActionTargetMode = 0x0341F297u;

class cOVUIBehaviorActionBase : public IUIBehaviorAction, public cOVUIBehaviorObject
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    ~cOVUIBehaviorActionBase() override;
    int32_t AddRef() override { return cOVUIBehaviorObject::AddRef(); }
    int32_t Release() override { return cOVUIBehaviorObject::Release(); }
    uint32_t GetClassID() override { return kCID_BehaviorActionBase; }
    void* FieldAddress(uint32_t id) override;
    bool SetObjectProperty(uint32_t id, Zo::IClassObject* object) override;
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
    void* OwnInterface(uint32_t id) override;
    const Zo::AxlWin::TypeRecord& GetRecord() override { return Record(); }
    // Whether the running state now equals on.
    bool BaseTrigger(bool on);

    uint32_t mFlags = 0;
    cOVUIBehaviorPredicateBase* mPredicates[4] = {};
    IUIBehaviorOwner* mpOwner = nullptr;
    int32_t mPredicateCount = -1;
};

// The windows kept drawn by running actions and how many run on each (0: not in the set).
uint32_t RunningActionsOn(Zo::AxlWin::IWindow* window);

class cOVUIBehaviorActionWinInterpolator final : public cOVUIBehaviorActionBase
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    cOVUIBehaviorActionWinInterpolator();
    uint32_t GetClassID() override { return kCID_BehaviorActionWinInterpolator; }
    void* FieldAddress(uint32_t id) override;
    bool SetObjectProperty(uint32_t id, Zo::IClassObject* object) override;
    // The interpolator takes the owner's window.
    void AfterLoad() override;
    ~cOVUIBehaviorActionWinInterpolator() override;
    void Trigger(bool on) override;
    void SetOwner(IUIBehaviorOwner* owner) override;
    void OnBehaviorMessage(uint32_t id, OV::MessageBasicRC* message) override;
    void OnWindowMessage(Zo::AxlWin::WinMessage& message) override;
    // The action holds a reference to each (null: none).
    void SetTimeFunction(cOVUIBehaviorTimeFunctionBase* function);
    void SetInterpolator(cOVUIBehaviorWinInterpolatorBase* interpolator);
    cOVUIBehaviorTimeFunctionBase* GetTimeFunction() const { return mpFunction; }
    cOVUIBehaviorWinInterpolatorBase* GetInterpolator() const { return mpInterpolator; }

protected:
    void* OwnInterface(uint32_t id) override;
    const Zo::AxlWin::TypeRecord& GetRecord() override { return Record(); }

private:
    cOVUIBehaviorTimeFunctionBase* mpFunction = nullptr;
    cOVUIBehaviorWinInterpolatorBase* mpInterpolator = nullptr;
    float mLastTime = 0.0f;
    Zo::StdC::Stopwatch mStopwatch{Zo::StdC::Stopwatch::kUnitsSeconds, true};
};

class cOVUIBehaviorActionWinState final : public cOVUIBehaviorActionBase
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    ~cOVUIBehaviorActionWinState() override;
    uint32_t GetClassID() override { return kCID_BehaviorActionWinState; }
    void* FieldAddress(uint32_t id) override;
    // The cached target goes.
    void AfterLoad() override;
    void Trigger(bool on) override;
    void SetOperation(uint32_t operation) { mOperation = operation; }
    void SetTargetId(uint32_t id) { mTargetId = id; }
    void SetParameter(uint32_t parameter) { mParameter = parameter; }
    void SetTargetMode(uint32_t mode) { mTargetMode = mode; }

protected:
    void* OwnInterface(uint32_t id) override;
    const Zo::AxlWin::TypeRecord& GetRecord() override { return Record(); }

private:
    void Perform(Zo::AxlWin::IWindow* target);

    uint32_t mOperation = 0;
    Zo::AxlWin::IWindow* mpTarget = nullptr;
    uint32_t mTargetId = kBehaviorAnyControl;
    uint32_t mParameter = kBehaviorAnyControl;
    uint32_t mTargetMode = 0;
};

// The factories of both actions for the game's class table.
Zo::IClassFactory* BehaviorActionWinInterpolatorFactory();
Zo::IClassFactory* BehaviorActionWinStateFactory();

} // namespace OV::UI
