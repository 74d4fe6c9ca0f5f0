#include "ui/controls/framework/Navigators.h"

#include <cstddef>
#include <iterator>

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"

namespace Zo::AxlWin {

namespace {

const PropertyDescriptor kNavigatorProperties[] = {
    {nullptr, &kWinProcBaseLink, 0, kTypeBaseLink, 0, 0},
    {"Key", nullptr, kPropNavigatorKey, kTypeUInt32, offsetof(NavigatorFields, mKey), 1},
    {"Scope", nullptr, kPropNavigatorScope, kTypeUInt32, offsetof(NavigatorFields, mScope), 1},
};
const TypeRecord kNavigatorRecord{kRecordClass, 0, sizeof(NavigatorFields), kNavigatorProperties,
                                  uint32_t(std::size(kNavigatorProperties)), nullptr, nullptr, nullptr};

template <typename Fields>
bool LocateNavigatorBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    auto* fields = static_cast<Fields*>(object.mpAddress);
    if (!fields || !fields->mpOwner)
        return false;
    out = {&NavigatorBase::Record(), &fields->mpOwner->NavigatorBlock(), 1};
    return true;
}

bool SetTargetProperty(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&,
                       LayoutDeserializer*)
{
    auto* fields = static_cast<ExplicitNavigatorFields*>(object.mpAddress);
    if (!fields || !fields->mpOwner || value.mCount != 1 || !value.mpAddress)
        return false;
    IClassObject* given = *static_cast<IClassObject* const*>(value.mpAddress);
    auto* window = given ? static_cast<IWindow*>(given->AsInterface(kIID_IWindow)) : nullptr;
    if (given && !window)
        return false;
    fields->mpOwner->SetTarget(window);
    return true;
}

const PropertyAccessor kExplicitBaseAccessor{nullptr, nullptr, &LocateNavigatorBase<ExplicitNavigatorFields>};
const PropertyAccessor kTargetAccessor{&SetTargetProperty, nullptr, nullptr};
const PropertyDescriptor kExplicitProperties[] = {
    {nullptr, &kExplicitBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"Target", &kTargetAccessor, kPropNavigatorTarget, kTypeObject, offsetof(ExplicitNavigatorFields, mpTarget), 1},
};
const TypeRecord kExplicitRecord{kRecordClass, kCID_ExplicitNavigator, sizeof(ExplicitNavigatorFields),
                                 kExplicitProperties, uint32_t(std::size(kExplicitProperties)), nullptr, nullptr,
                                 nullptr};

const PropertyAccessor kRelativeBaseAccessor{nullptr, nullptr, &LocateNavigatorBase<RelativeNavigatorFields>};
const PropertyDescriptor kRelativeProperties[] = {
    {nullptr, &kRelativeBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"Direction", nullptr, kPropNavigatorTarget, kTypeUInt32, offsetof(RelativeNavigatorFields, mDirection), 1},
};
const TypeRecord kRelativeRecord{kRecordClass, kCID_RelativeNavigator, sizeof(RelativeNavigatorFields),
                                 kRelativeProperties, uint32_t(std::size(kRelativeProperties)), nullptr, nullptr,
                                 nullptr};

IClassObject* CreateExplicit(ICoreAllocator* allocator)
{
    auto* navigator = NewAllocated<ExplicitNavigator>("AxlWin/Zo::AxlWinControls::ExplicitNavigator", allocator);
    return navigator ? static_cast<IWinProc*>(navigator) : nullptr;
}

IClassObject* CreateRelative(ICoreAllocator* allocator)
{
    auto* navigator = NewAllocated<RelativeNavigator>("AxlWin/Zo::AxlWinControls::RelativeNavigator", allocator);
    return navigator ? static_cast<IWinProc*>(navigator) : nullptr;
}

cWinClassFactory gExplicitFactory(kCID_ExplicitNavigator, "ExplicitNavigator", &CreateExplicit);
cWinClassFactory gRelativeFactory(kCID_RelativeNavigator, "RelativeNavigator", &CreateRelative);

bool Qualifies(const Window* window)
{
    return window && (window->GetFlags() & kWinEnabled);
}

bool Focus(IWindowHost* host, uint32_t index, Window* window)
{
    return window && host->SetFocus(index, window);
}

} // namespace

bool RegisterExplicitNavigator()
{
    return RegisterWinFactory(gExplicitFactory);
}

bool RegisterRelativeNavigator()
{
    return RegisterWinFactory(gRelativeFactory);
}

// ---- base ------------------------------------------------------------------------------

const TypeRecord& NavigatorBase::Record()
{
    return kNavigatorRecord;
}

void* NavigatorBase::AsInterface(uint32_t id)
{
    if (id == kIID_INavigator)
        return static_cast<INavigator*>(this);
    return WinProcBase::AsInterface(id);
}

bool NavigatorBase::OnKeyDown(IWindow* window, uint32_t, uint32_t key, uint32_t)
{
    if (key != mN.mKey || !window)
        return false;
    IWindowHost* host = window->GetWindowManager();
    if (!host)
        return false;
    const IWindow* focus = host->GetFocus(0);
    bool go = true;
    switch (mN.mScope)
    {
    case kScopeFocused: go = focus == window; break;
    case kScopeParentOfFocus: go = focus && focus->GetParent() == window; break;
    case kScopeNotFocused: go = focus != window; break;
    default: break;
    }
    if (go)
        Navigate(host, 0);
    return false;
}

// ---- explicit --------------------------------------------------------------------------

const TypeRecord& ExplicitNavigator::Record()
{
    return kExplicitRecord;
}

ExplicitNavigator::ExplicitNavigator()
{
    mE.mpOwner = this;
}

ExplicitNavigator::~ExplicitNavigator()
{
    SetTarget(nullptr);
}

void* ExplicitNavigator::AsInterface(uint32_t id)
{
    if (id == kIID_INavigatorTarget)
        return static_cast<IExplicitNavigatorTarget*>(this);
    return NavigatorBase::AsInterface(id);
}

void ExplicitNavigator::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mE;
    out.mCount = 1;
    out.mClassId = kCID_ExplicitNavigator;
}

void ExplicitNavigator::SetTarget(IWindow* window)
{
    if (window)
        window->AddRef();
    IWindow* old = mE.mpTarget;
    mE.mpTarget = window;
    if (old)
        old->Release();
}

bool ExplicitNavigator::Navigate(IWindowHost* host, uint32_t focusIndex)
{
    return host && Focus(host, focusIndex, ToWindow(mE.mpTarget));
}

// ---- relative --------------------------------------------------------------------------

const TypeRecord& RelativeNavigator::Record()
{
    return kRelativeRecord;
}

RelativeNavigator::RelativeNavigator()
{
    mR.mpOwner = this;
}

void* RelativeNavigator::AsInterface(uint32_t id)
{
    if (id == kIID_INavigatorTarget)
        return static_cast<IRelativeNavigatorTarget*>(this);
    return NavigatorBase::AsInterface(id);
}

void RelativeNavigator::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mR;
    out.mCount = 1;
    out.mClassId = kCID_RelativeNavigator;
}

bool RelativeNavigator::Navigate(IWindowHost* host, uint32_t focusIndex)
{
    Window* focus = host ? host->GetFocus(focusIndex) : nullptr;
    if (!focus)
        return false;
    const uint32_t direction = mR.mDirection;
    if (direction <= kNavigateNextWrap)
    {
        Window* parent = focus->GetParent();
        if (!parent)
            return false;
        const IWindow::ChildList& children = parent->GetChildren();
        const auto at = parent->ChildIterator(focus);
        if (children.empty() || at == children.end())
            return false;
        const bool forward = direction == kNavigateNext || direction == kNavigateNextWrap;
        const bool wrap = direction == kNavigatePreviousWrap || direction == kNavigateNextWrap;
        auto it = at;
        for (;;)
        {
            if (forward)
            {
                ++it;
                if (it == children.end())
                {
                    if (!wrap)
                        return false;
                    it = children.begin();
                }
            }
            else
            {
                if (it == children.begin())
                {
                    if (!wrap)
                        return false;
                    it = children.end();
                }
                --it;
            }
            if (it == at)
                return false;
            if (Qualifies(*it))
                return Focus(host, focusIndex, *it);
        }
    }
    switch (direction)
    {
    case kNavigateFirstChild:
        for (Window* child : focus->GetChildren())
            if (Qualifies(child))
                return Focus(host, focusIndex, child);
        return false;
    case kNavigateLastChild:
        for (auto it = focus->GetChildren().rbegin(); it != focus->GetChildren().rend(); ++it)
            if (Qualifies(*it))
                return Focus(host, focusIndex, *it);
        return false;
    case kNavigateParent:
        return Focus(host, focusIndex, focus->GetParent());
    default:
        return false;
    }
}

} // namespace Zo::AxlWin
