#pragma once
// Behaviour predicates: conditions a behaviour event (or action) checks before it acts. Each
// predicate evaluates to a bool (inverted when negated) and joins the ones before it by its
// combine operator (2 and, 3 or; 1 keeps the operator of the one before). The window-state
// predicate tests a flag, state bit, focus, the cursor, the tree or a colour of a target
// window found by control id from its owner's window.
//
// Main thread only.

#include "ui/windows/behaviours/BehaviorObject.h"

#include <cstdint>

namespace Zo {
class IClassFactory;
}
namespace Zo::AxlWin {
class IWindow;
}

namespace OV::UI {

inline constexpr uint32_t kCID_BehaviorPredicateBase = 0x0251FA3Cu;
inline constexpr uint32_t kCID_BehaviorPredicateWinState = 0x033C9C5Bu;
inline constexpr uint32_t kIID_BehaviorPredicate = 0x024B5C98u;
inline constexpr uint32_t kBehaviorAnyControl = 0x7FFFFFFFu;

// Layout properties of predicates.
inline constexpr uint32_t kPropPredicateCombine = 0x02521AFAu;
inline constexpr uint32_t kPropPredicateNegate = 0x02521AFBu;
inline constexpr uint32_t kPropWinStateKind = 0x033CDC1Bu;
inline constexpr uint32_t kPropWinStateTargetId = 0x033CDC22u;
inline constexpr uint32_t kPropWinStateParameter = 0x033CDCF4u;
inline constexpr uint32_t kPropWinStateTargetMode = 0x0341EF60u;

// What a predicate reads of the event or action that holds it.
class IUIBehaviorOwner
{
public:
    virtual Zo::AxlWin::IWindow* GetOwnerWindow() = 0;
    virtual Zo::AxlWin::IWindow* GetSourceWindow() = 0;
    virtual uint32_t GetStateValue() = 0;

protected:
    ~IUIBehaviorOwner() = default;
};

class cOVUIBehaviorPredicateBase : public cOVUIBehaviorObject
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    uint32_t GetClassID() override { return kCID_BehaviorPredicateBase; }
    void* FieldAddress(uint32_t id) override;

    // The base predicate is never true.
    virtual bool Evaluate() { return false; }
    uint32_t GetCombine() const { return mCombine; }
    void SetCombine(uint32_t combine) { mCombine = combine; }
    bool IsNegated() const { return mNegate; }
    void SetNegated(bool negate) { mNegate = negate; }
    void SetOwner(IUIBehaviorOwner* owner) { mpOwner = owner; }
    IUIBehaviorOwner* GetOwner() const { return mpOwner; }

protected:
    void* OwnInterface(uint32_t id) override;
    const Zo::AxlWin::TypeRecord& GetRecord() override { return Record(); }

private:
    uint32_t mCombine = 1;
    bool mNegate = false;
    IUIBehaviorOwner* mpOwner = nullptr;
};

// The combination of up to four predicates. count: the number the previous evaluation used
// (-1 before the first); when it was 0 the answer is true without evaluating.
bool CombinePredicates(cOVUIBehaviorPredicateBase* const* predicates, int32_t& count);

class cOVUIBehaviorPredicateWinState final : public cOVUIBehaviorPredicateBase
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    ~cOVUIBehaviorPredicateWinState() override;
    bool Evaluate() override;
    uint32_t GetClassID() override { return kCID_BehaviorPredicateWinState; }
    void* FieldAddress(uint32_t id) override;

    void SetKind(uint32_t kind) { mKind = kind; }
    uint32_t GetKind() const { return mKind; }
    void SetTargetId(uint32_t id) { mTargetId = id; }
    void SetParameter(uint32_t parameter) { mParameter = parameter; }
    void SetTargetMode(uint32_t mode) { mTargetMode = mode; }
    // The target window as the kinds read it (cached with a reference); null when none.
    Zo::AxlWin::IWindow* ResolveTarget();

protected:
    void* OwnInterface(uint32_t id) override;
    const Zo::AxlWin::TypeRecord& GetRecord() override { return Record(); }

private:
    uint32_t mKind = 1;
    Zo::AxlWin::IWindow* mpTarget = nullptr;
    uint32_t mTargetId = kBehaviorAnyControl;
    uint32_t mParameter = kBehaviorAnyControl;
    uint32_t mTargetMode = 0;
};

// The shared target resolution of window-state predicates and actions: a cached window is
// dropped when it lost its parent or its control id no longer matches; then mode 3 takes the
// owner's source window, an id of 0x7FFFFFFF the owner's window (with a parent), else mode 0
// searches the main window's tree, mode 1 the owner window's ancestors, mode 2 its
// descendants. The found window is cached with a reference.
Zo::AxlWin::IWindow* ResolveBehaviorTarget(Zo::AxlWin::IWindow*& cache, uint32_t targetId, uint32_t mode,
                                           IUIBehaviorOwner* owner);

// The factory of the window-state predicate for the game's class table.
Zo::IClassFactory* BehaviorPredicateWinStateFactory();

} // namespace OV::UI
