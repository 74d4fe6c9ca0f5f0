#pragma once
// Focus navigators: window procedures that move the keyboard focus (index 0) when their key
// goes down, in the focus situations their scope allows. ExplicitNavigator moves it to a set
// window (held with a counted reference); RelativeNavigator moves it through the window tree
// from the focus window (siblings with or without wrap-around, first or last child, parent),
// taking only enabled windows. Navigators never consume the key.

#include <cstdint>

#include "ui/controls/framework/WinProcBase.h"

namespace Zo::AxlWin {

class IWindowHost;

inline constexpr uint32_t kCID_ExplicitNavigator = 0x4F8772AAu;
inline constexpr uint32_t kCID_RelativeNavigator = 0xAF8772AFu;
inline constexpr uint32_t kIID_INavigator = 0xEF865D7Eu;
inline constexpr uint32_t kIID_INavigatorTarget = 0xEF876FECu;

enum : uint32_t
{
    kPropNavigatorKey = 0x2F860000u,
    kPropNavigatorScope = 0x2F860001u,
    kPropNavigatorTarget = 0x2F870000u,
};

// Scope rules.
enum : uint32_t
{
    kScopeAlways = 0,
    kScopeFocused = 1,
    kScopeParentOfFocus = 2,
    kScopeNotFocused = 3,
};

// Directions of RelativeNavigator.
enum : uint32_t
{
    kNavigatePrevious = 0,
    kNavigateNext = 1,
    kNavigatePreviousWrap = 2,
    kNavigateNextWrap = 3,
    kNavigateFirstChild = 4,
    kNavigateLastChild = 5,
    kNavigateParent = 6,
};

class INavigator : public IClassObject
{
public:
    virtual IWinProc* GetProcedure() = 0;
    virtual uint32_t GetKey() = 0;
    virtual void SetKey(uint32_t key) = 0;
    virtual uint32_t GetScope() = 0;
    virtual void SetScope(uint32_t scope) = 0;
};

struct NavigatorFields
{
    uint32_t mKey = 0;
    uint32_t mScope = kScopeAlways;
};

class NavigatorBase : public WinProcBase, public INavigator
{
public:
    static const TypeRecord& Record();

    int32_t AddRef() override { return WinProcBase::AddRef(); }
    int32_t Release() override { return WinProcBase::Release(); }
    void* AsInterface(uint32_t id) override;
    uint32_t GetEventMask() override { return kMaskInput; }
    // Always false.
    bool OnKeyDown(IWindow* window, uint32_t p0, uint32_t key, uint32_t p2) override;

    IWinProc* GetProcedure() override { return this; }
    uint32_t GetKey() override { return mN.mKey; }
    void SetKey(uint32_t key) override { mN.mKey = key; }
    uint32_t GetScope() override { return mN.mScope; }
    void SetScope(uint32_t scope) override { mN.mScope = scope; }

    // Moves the focus of the index; false when nothing qualified.
    virtual bool Navigate(IWindowHost* host, uint32_t focusIndex) = 0;

    NavigatorFields& NavigatorBlock() { return mN; }

protected:
    NavigatorFields mN;
};

class IExplicitNavigatorTarget : public IClassObject
{
public:
    virtual IWindow* GetTarget() = 0;
    virtual void SetTarget(IWindow* window) = 0;
};

class IRelativeNavigatorTarget : public IClassObject
{
public:
    virtual uint32_t GetTarget() = 0;
    virtual void SetTarget(uint32_t direction) = 0;
};

struct ExplicitNavigatorFields
{
    IWindow* mpTarget = nullptr; // counted
    class ExplicitNavigator* mpOwner = nullptr;
};

class ExplicitNavigator final : public NavigatorBase, public IExplicitNavigatorTarget
{
public:
    static const TypeRecord& Record();

    ExplicitNavigator();
    ~ExplicitNavigator() override;

    int32_t AddRef() override { return WinProcBase::AddRef(); }
    int32_t Release() override { return WinProcBase::Release(); }
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_ExplicitNavigator; }
    bool Navigate(IWindowHost* host, uint32_t focusIndex) override;

    IWindow* GetTarget() override { return mE.mpTarget; }
    // The new window is referenced before the old one is released.
    void SetTarget(IWindow* window) override;

private:
    ExplicitNavigatorFields mE;
};

struct RelativeNavigatorFields
{
    uint32_t mDirection = kNavigateNext;
    class RelativeNavigator* mpOwner = nullptr;
};

class RelativeNavigator final : public NavigatorBase, public IRelativeNavigatorTarget
{
public:
    static const TypeRecord& Record();

    RelativeNavigator();

    int32_t AddRef() override { return WinProcBase::AddRef(); }
    int32_t Release() override { return WinProcBase::Release(); }
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_RelativeNavigator; }
    bool Navigate(IWindowHost* host, uint32_t focusIndex) override;

    uint32_t GetTarget() override { return mR.mDirection; }
    void SetTarget(uint32_t direction) override { mR.mDirection = direction; }

private:
    RelativeNavigatorFields mR;
};

bool RegisterExplicitNavigator();
bool RegisterRelativeNavigator();

} // namespace Zo::AxlWin
