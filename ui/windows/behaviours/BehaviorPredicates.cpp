/*
 * Answers whether a behaviour may act: CombinePredicates asks up to four predicates in order and
 * folds their answers into one bool. A window-state predicate first finds its target through
 * ResolveBehaviorTarget, which keeps the window in the predicate with a reference, and then tests
 * it by kind. Evaluate gives the plain answer; negation and the combine operator are applied in
 * CombinePredicates, so a direct call to Evaluate skips both. The tables tie property ids to the
 * members that FieldAddress hands out, so a new property needs an entry in both places.
 */
#include "ui/windows/behaviours/BehaviorPredicates.h"

#include "ui/windows/core/GameWindowClasses.h"
#include "ui/windows/core/WindowCreation.h"

#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include <deque>
#include <iterator>

namespace OV::UI {

namespace {

using Zo::AxlWin::IWindow;

// False for a null window, so an empty focus slot can't match a missing target. The cast brings
// the manager's pointer to the same type as the argument before the two are compared.
bool HoldsFocus(IWindow* window, uint32_t slot)
{
    Zo::AxlWin::WindowManager* manager = Zo::AxlWin::GetWindowManager();
    return manager && window && static_cast<IWindow*>(manager->GetFocus(slot)) == window;
}

using namespace Zo::AxlWin;

// The type given in each row must fit the member FieldAddress returns for its id, since that
// address carries no type.
const PropertyDescriptor kBaseProperties[] = {
    {"Combine", &kBehaviorFieldAccessor, kPropPredicateCombine, kTypeUInt32, 0, 1},
    {"Negate", &kBehaviorFieldAccessor, kPropPredicateNegate, kTypeBool, 0, 1},
};
const TypeRecord kBaseRecord{kRecordClass, kCID_BehaviorPredicateBase, 0, kBaseProperties,
                             uint32_t(std::size(kBaseProperties)), nullptr, nullptr, &BehaviorPostLoad};
// Wraps the base record so that a derived table can take in Combine and Negate through its first
// row instead of listing them again.
const StructAccessor kBaseLink = MakeStructAccessor(&kBaseRecord);

const PropertyDescriptor kWinStateProperties[] = {
    {nullptr, &kBaseLink.mAccessor, 0, kTypeBaseLink, 0, 1},
    {"Kind", &kBehaviorFieldAccessor, kPropWinStateKind, kTypeUInt32, 0, 1},
    {"TargetId", &kBehaviorFieldAccessor, kPropWinStateTargetId, kTypeUInt32, 0, 1},
    {"Parameter", &kBehaviorFieldAccessor, kPropWinStateParameter, kTypeUInt32, 0, 1},
    {"TargetMode", &kBehaviorFieldAccessor, kPropWinStateTargetMode, kTypeUInt32, 0, 1},
};
const TypeRecord kWinStateRecord{kRecordClass, kCID_BehaviorPredicateWinState, 0, kWinStateProperties,
                                 uint32_t(std::size(kWinStateProperties)), nullptr, nullptr, &BehaviorPostLoad};

tGameWindowClassFactory<cOVUIBehaviorPredicateWinState> gWinStateFactory(
    kCID_BehaviorPredicateWinState, "cOVUIBehaviorPredicateWinState", "AxlWin/cOVUIBehaviorPredicateWinState", 8,
    kIID_RefCounted);

} // namespace

const Zo::AxlWin::TypeRecord& cOVUIBehaviorPredicateBase::Record()
{
    return kBaseRecord;
}

// Returns null for an unknown id, which ends the chain: derived classes test their own ids first
// and then ask here.
void* cOVUIBehaviorPredicateBase::OwnInterface(uint32_t id)
{
    if (id == kIID_BehaviorPredicate || id == kCID_BehaviorPredicateBase)
        return static_cast<cOVUIBehaviorPredicateBase*>(this);
    return nullptr;
}

void* cOVUIBehaviorPredicateBase::FieldAddress(uint32_t id)
{
    if (id == kPropPredicateCombine)
        return &mCombine;
    if (id == kPropPredicateNegate)
        return &mNegate;
    return nullptr;
}

const Zo::AxlWin::TypeRecord& cOVUIBehaviorPredicateWinState::Record()
{
    return kWinStateRecord;
}

void* cOVUIBehaviorPredicateWinState::OwnInterface(uint32_t id)
{
    if (id == kCID_BehaviorPredicateWinState)
        return this;
    return cOVUIBehaviorPredicateBase::OwnInterface(id);
}

void* cOVUIBehaviorPredicateWinState::FieldAddress(uint32_t id)
{
    switch (id) {
    case kPropWinStateKind: return &mKind;
    case kPropWinStateTargetId: return &mTargetId;
    case kPropWinStateParameter: return &mParameter;
    case kPropWinStateTargetMode: return &mTargetMode;
    default: return cOVUIBehaviorPredicateBase::FieldAddress(id);
    }
}

Zo::IClassFactory* BehaviorPredicateWinStateFactory()
{
    return &gWinStateFactory;
}

// Folds strictly from left to right with no precedence: A, B with 3, C with 2 gives (A or B) and
// C. Each predicate present is evaluated even when the result is already settled.
bool CombinePredicates(cOVUIBehaviorPredicateBase* const* predicates, int32_t& count)
{
    // A count of 0 is remembered from an earlier call that found no predicates. Whoever adds one
    // later must set the count back to a non-zero value such as -1, or it is not asked.
    if (count == 0)
        return true;
    count = 0;
    for (int i = 0; i < 4; ++i)
        count += predicates[i] ? 1 : 0;
    bool result = true;
    uint32_t op = 2;
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        cOVUIBehaviorPredicateBase* p = predicates[i];
        if (!p)
            continue;
        bool b = p->Evaluate();
        if (p->IsNegated())
            b = !b;
        const uint32_t combine = p->GetCombine();
        if (first) {
            result = b;
            // The first answer has nothing to join, but its operator is kept for a second
            // predicate whose combine is 1. With first 3 and second 1, the two are joined by or.
            op = (combine == 1 || combine == 0xFFFFFFFFu) ? 2 : combine;
            first = false;
            continue;
        }
        // An operator other than 2 or 3 stays in force as well, and then the answers leave the
        // result as it was.
        if (combine != 1)
            op = combine;
        if (op == 2)
            result = result && b;
        else if (op == 3)
            result = result || b;
    }
    return result;
}

// The caller gets a borrowed pointer: the one reference taken belongs to the cache, and the caller
// must release that cache when it goes away. Without an owner, a new search can succeed only in
// mode 0 with a real id. An unknown mode finds nothing, unless the id is kBehaviorAnyControl,
// which is tested before modes 0 to 2.
IWindow* ResolveBehaviorTarget(IWindow*& cache, uint32_t targetId, uint32_t mode, IUIBehaviorOwner* owner)
{
    // Checked before the cache is used, so a window taken out of the tree is let go and searched
    // for anew. kBehaviorAnyControl matches any id, so there only the lost parent counts.
    if (cache && (!cache->GetParent() || (targetId != kBehaviorAnyControl && cache->GetControlID() != targetId))) {
        cache->Release();
        cache = nullptr;
    }
    if (cache)
        return cache;
    IWindow* found = nullptr;
    IWindow* own = owner ? owner->GetOwnerWindow() : nullptr;
    if (mode == 3) {
        found = owner ? owner->GetSourceWindow() : nullptr;
        if (found && !found->GetParent())
            found = nullptr;
    } else if (targetId == kBehaviorAnyControl) {
        found = own && own->GetParent() ? own : nullptr;
    } else if (mode == 0) {
        Zo::AxlWin::WindowManager* manager = Zo::AxlWin::GetWindowManager();
        IWindow* main = manager ? manager->GetMainWindow() : nullptr;
        found = main ? main->FindChildByControlID(targetId, true) : nullptr;
    } else if (mode == 1) {
        // Starts at the parent, so the owner's window never matches itself; the nearest ancestor
        // with the id wins.
        for (IWindow* w = own ? own->GetParent() : nullptr; w && !found; w = w->GetParent())
            if (w->GetControlID() == targetId)
                found = w;
    } else if (mode == 2) {
        found = own ? own->FindChildByControlID(targetId, true) : nullptr;
    }
    if (found) {
        found->AddRef();
        cache = found;
    }
    return found;
}

// Gives back the reference ResolveBehaviorTarget took for the cached target.
cOVUIBehaviorPredicateWinState::~cOVUIBehaviorPredicateWinState()
{
    if (mpTarget)
        mpTarget->Release();
}

IWindow* cOVUIBehaviorPredicateWinState::ResolveTarget()
{
    return ResolveBehaviorTarget(mpTarget, mTargetId, mTargetMode, GetOwner());
}

// The target must resolve for every kind, even 15 to 18, which read only the owner. A missing
// target gives false, which a negated predicate turns into true in CombinePredicates.
bool cOVUIBehaviorPredicateWinState::Evaluate()
{
    IWindow* target = ResolveTarget();
    if (!target)
        return false;
    const uint32_t flags = target->GetFlags();
    const uint32_t state = target->GetState();
    IUIBehaviorOwner* owner = GetOwner();
    IWindow* ownWindow = owner ? owner->GetOwnerWindow() : nullptr;
    IWindow* source = owner ? owner->GetSourceWindow() : nullptr;
    switch (mKind) {
    case 0: return (flags & 0x1) != 0;
    case 1: return (flags & 0x2) != 0;
    case 2: return HoldsFocus(target, 1);
    case 3: return HoldsFocus(target, 0);
    case 4: return HoldsFocus(target, 0) || HoldsFocus(target, 1);
    case 5: return (state & 0x4) != 0;
    // Bit 0 must be set and bits 1 to 4 all clear: state 0x1 passes, 0x5 does not.
    case 6: return (state & 0x1) != 0 && (state & 0x1E) == 0;
    case 7: return (state & 0x8) != 0;
    case 8: return (state & 0x2) != 0;
    case 9: return (state & 0x10) != 0;
    case 10: {
        Zo::AxlWin::WindowManager* manager = Zo::AxlWin::GetWindowManager();
        if (!manager)
            return false;
        float mouse[2];
        manager->GetMousePosition(mouse);
        const Zo::AxlWin::WinRect r = GetWindowRootRect(target, false);
        // Left and top edges count as inside, right and bottom do not, so a cursor on the border
        // of two adjoining windows is inside just one of them.
        return mouse[0] >= r.mLeft && mouse[1] >= r.mTop && mouse[0] < r.mRight && mouse[1] < r.mBottom;
    }
    case 11:
        if (mParameter == kBehaviorAnyControl)
            return false;
        return target->FindChildByControlID(mParameter, false) != nullptr;
    case 12:
        if (mParameter == kBehaviorAnyControl)
            return false;
        // The target itself is not tested, only the windows above it.
        for (IWindow* w = target->GetParent(); w; w = w->GetParent())
            if (w->GetControlID() == mParameter)
                return true;
        return false;
    // For this kind and the next, mParameter is a colour rather than a control id, and must match
    // exactly.
    case 13: return target->GetShadeColor() == mParameter;
    case 14: return target->GetFillColor() == mParameter;
    case 15: return owner && owner->GetStateValue() != 0;
    case 16: return source && ownWindow && source->IsAncestorOf(ownWindow);
    case 17: return source && ownWindow && ownWindow->IsAncestorOf(source);
    case 18: return source && ownWindow && (source->IsAncestorOf(ownWindow) || ownWindow->IsAncestorOf(source));
    case 19: {
        // Searches the target and its whole subtree level by level for the window holding focus
        // slot 1. The queue holds plain pointers without references, so the tree must not change
        // during the walk.
        std::deque<IWindow*> queue{target};
        while (!queue.empty()) {
            IWindow* w = queue.front();
            queue.pop_front();
            if (HoldsFocus(w, 1))
                return true;
            for (auto it = w->ChildrenBegin(); it != w->ChildrenEnd(); ++it)
                if (*it)
                    queue.push_back(*it);
        }
        return false;
    }
    default: return false;
    }
}

} // namespace OV::UI
