#pragma once
// UIRollover: a small floating window loaded from a UI layout on demand and shown next to the
// thing under the mouse, flipped to the other side of its anchor when it would leave the
// screen. Its text fields come from a table of values keyed by control id, refreshed on the
// framework's periodic tick at most once per refresh interval. Screens derive from it and
// choose the layout and the values. Reference counted; also a win proc on its window.
//
// Main thread only.

#include "ui/controls/framework/WinProcBase.h"
#include "ui/windows/layouts/UILayout.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/Stopwatch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::UI {

// What an amount window (a progress-type window) offers: an amount of 0 to 100.
inline constexpr uint32_t kIID_UIAmountWindow = 0x04A61B30;
class IUIAmountWindow
{
public:
    virtual void SetAmount(float amount) = 0;

protected:
    ~IUIAmountWindow() = default;
};

class UIRollover : public Zo::AxlWin::WinProcBase
{
public:
    // Item flags.
    static constexpr uint32_t kItemRefreshAlways = 0x1;
    static constexpr uint32_t kItemAmount = 0x2;
    static constexpr uint32_t kItemChanged = 0x4;
    static constexpr uint32_t kLayerGenericWindow = 0x05B598FA;

    struct Item
    {
        uint32_t mControlId = 0;
        Zo::IClassObject* mpOwner = nullptr;
        ZoVariant mValue;
        uint32_t mFlags = 0;
    };

    UIRollover();
    ~UIRollover() override;

    void SetLayout(const std::u16string& name, uint32_t group);
    void SetWindowID(uint32_t id) { mWindowId = id; }
    uint32_t GetWindowID() const { return mWindowId; }
    void SetRefreshInterval(float seconds) { mRefreshInterval = seconds; }
    virtual bool EnsureLoaded();
    virtual bool Unload();
    // The rollover's window, or null before the layout loads.
    Zo::AxlWin::IWindow* GetWindow() const;
    void SetShown(bool shown);
    bool IsShown() const { return mShown; }
    bool ShowAt(float x, float y, float offsetX, float offsetY);
    bool ClampToScreen();
    void SetItem(uint32_t controlId, const ZoVariant& value, uint32_t flags, Zo::IClassObject* owner);
    const std::vector<Item>& GetItems() const { return mItems; }
    // The layout holder (a screen attaches the loaded layout where it wants it).
    Zo::AxlWin::UILayout& GetLayout() { return mLayout; }
    virtual void Refresh();

    uint32_t GetEventMask() override { return mShown ? Zo::AxlWin::kMaskUpdate : 0u; }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;

protected:
    Zo::AxlWin::UILayout mLayout;
    uint32_t mLayoutInstance = 0xFFFFFFFFu;
    uint32_t mLayoutGroup = 0xFFFFFFFFu;
    std::vector<Item> mItems;
    bool mLoaded = false;
    uint32_t mWindowId = 0;
    float mRefreshInterval = 1.0f;
    Zo::StdC::Stopwatch mClock{Zo::StdC::Stopwatch::kUnitsMilliseconds, true};
    float mLastRefresh = 1.0e30f;
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    bool mShown = true;

private:
    float Elapsed() const;
    void DropItems();
};

} // namespace OV::UI
