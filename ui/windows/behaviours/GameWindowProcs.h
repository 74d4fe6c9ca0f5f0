#pragma once
// Game window procedures and the layout container: the layout zoom keeps a window in the
// proportions of its parent it had when attached; the launch-screen procedure shows the panel
// entries of the selected button; the layout container shows the layout it names inside
// itself, loading a new one whenever the name changes.
//
// Main thread only.

#include "ui/controls/framework/Layouts.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/controls/framework/WinProcBase.h"
#include "ui/controls/framework/Window.h"

#include <cstdint>
#include <string>

namespace Zo {
class IClassFactory;
}
namespace Zo::AxlWin {
class UILayout;
}

namespace OV::UI {

inline constexpr uint32_t kCID_LayoutZoom = 0x04EA92A3u;
inline constexpr uint32_t kCID_LaunchScreenWinProc = 0x0279BF9Eu;
inline constexpr uint32_t kCID_LayoutContainerWin = 0x0876B326u;
inline constexpr uint32_t kPropLayoutContainerName = 0x0876B5A3u;

// The launch screen's windows.
inline constexpr uint32_t kLaunchFrame = 0x0279B810u;
inline constexpr uint32_t kLaunchPanelA = 0x0279BAD0u;
inline constexpr uint32_t kLaunchPanelB = 0x0279BAD4u;
inline constexpr uint32_t kLaunchDefaultEntry = 0x0279E540u;
inline constexpr uint32_t kLaunchDetails = 0x0279BD58u;

class cOVUILayoutZoom final : public Zo::AxlWin::LayoutBase
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_LayoutZoom; }
    bool OnAttached(Zo::AxlWin::IWindow* window) override;
    void OnWinProcAdded(Zo::AxlWin::IWindow* window) override;
    void ApplyLayout(const Zo::AxlWin::WinRect& parentArea, Zo::AxlWin::WinRect& area) override;
    bool RemoveLayout(const Zo::AxlWin::WinRect& parentArea, Zo::AxlWin::WinRect& area) override;

    // The window's area and its proportions of the parent's real area (a parent side below 1
    // counts as 1).
    void Remember(Zo::AxlWin::IWindow* window);
    const float* GetProportions() const { return mProportions; }

private:
    Zo::AxlWin::WinRect mArea;
    float mProportions[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

class cOVUILaunchScreenWinProc final : public Zo::AxlWin::WinProcBase
{
public:
    uint32_t GetClassID() override { return kCID_LaunchScreenWinProc; }
    int32_t GetPriority() override { return 3; }
    uint32_t GetEventMask() override { return 0xFFFFFFFFu; }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;
    int32_t GetSelection() const { return mSelected; }

private:
    void ShowSelection(Zo::AxlWin::IWindow* window);
    int32_t mSelected = -1;
};

class cOVUILayoutContainerWin final : public Zo::AxlWin::Window
{
public:
    struct Fields
    {
        cOVUILayoutContainerWin* mpOwner = nullptr;
        Zo::AxlWin::WinString mName;
    };
    static const Zo::AxlWin::TypeRecord& Record();

    cOVUILayoutContainerWin() { mC.mpOwner = this; }
    ~cOVUILayoutContainerWin() override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_LayoutContainerWin; }
    const char* GetDebugTypeName() const override { return "cOVUILayoutContainerWin"; }
    bool OnAttach() override;
    bool Dispose() override;
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;
    void SetArea(const Zo::AxlWin::WinRect& area) override;

    // Loads the named layout when the name changed (an empty name unloads at once) and shows
    // it in the inner window; whether the loaded layout is the named one.
    bool Layout();
    void SetLayoutName(std::u16string_view name) { mC.mName.Assign(name); }
    const std::u16string& GetLoadedName() const { return mLoaded; }
    Zo::AxlWin::Window* GetInnerWindow() const { return mpInner; }
    Zo::AxlWin::UILayout* GetHolder() const { return mpHolder; }

private:
    void Unload();

    Fields mC;
    std::u16string mLoaded;
    Zo::AxlWin::UILayout* mpHolder = nullptr;
    Zo::AxlWin::Window* mpInner = nullptr;
};

Zo::IClassFactory* LayoutZoomFactory();
Zo::IClassFactory* LaunchScreenWinProcFactory();
Zo::IClassFactory* LayoutContainerWinFactory();

} // namespace OV::UI
