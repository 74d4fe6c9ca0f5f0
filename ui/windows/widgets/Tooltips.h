#pragma once
// Tooltips: any window can carry a cOVUITooltipWinProc. While the mouse rests on the window,
// the one TooltipManager shows a small window of a tooltip layout with the window's short text
// after the hover time, its detail text (when it has one) after the detail time, and hides it
// when the mouse leaves, on a press, or after the time-out. The times come from the "UI"
// property list.
//
// Main thread only.

#include "ui/controls/framework/WinProcBase.h"
#include "ui/windows/layouts/UILayout.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Zo {
class IClassFactory;
}

namespace OV::UI {

inline constexpr uint32_t kCID_TooltipWinProc = 0x0372E920;
inline constexpr uint32_t kIID_TooltipWinProc = 0x03796CE5;
inline constexpr uint32_t kTooltipTextWindow = 0x03754E6C;
inline constexpr uint32_t kLayerTooltips = 0x05B598F6;
inline constexpr int32_t kTooltipUILayer = 14;
// The tooltip win proc's layout properties.
enum : uint32_t
{
    kPropTooltipLayout = 0x03754D73,
    kPropTooltipWindow = 0x03754D74,
    kPropTooltipDetailWindow = 0x04EBD284,
    kPropTooltipText = 0x03754D75,
    kPropTooltipDetailText = 0x04EBAA53,
    kPropTooltipOffset = 0x03754D76,
    kPropTooltipPlacement = 0x04DD1A0D,
};

struct TooltipSettings
{
    float mHoverTime = 0.5f;
    float mFastSwitchTime = 0.25f;
    float mShowDetailTime = 3.0f;
    float mTimeoutTime = 20.0f;
};

class TooltipManager
{
public:
    // The settings' ids in the "UI" list (FNV-1 of the lower-cased names).
    static constexpr uint32_t kSettingHover = 0x89896BF3;
    static constexpr uint32_t kSettingFastSwitch = 0x62D5C623;
    static constexpr uint32_t kSettingShowDetail = 0x522A7DA1;
    static constexpr uint32_t kSettingTimeout = 0x4BCCE4E0;

    // The constructor makes it the program's tooltip manager; the destructor clears that.
    TooltipManager();
    ~TooltipManager();
    TooltipManager(const TooltipManager&) = delete;
    TooltipManager& operator=(const TooltipManager&) = delete;

    // Reads the settings from the "UI" list (absent ones keep their defaults). True.
    bool Initialize();
    const TooltipSettings& GetSettings() const { return mSettings; }

    void Show(bool show, Zo::AxlWin::IWindow* owner, const Zo::ResourceKey& layout, uint32_t windowId,
              const float offset[2], const std::u16string& text, int32_t textArgument, uint32_t placement, bool detail);
    // Lets the layout, the tooltip window and the owner go.
    void Clear();

    bool ShouldShow(const Zo::AxlWin::IWindow* owner) const;
    bool ShouldShowDetail() const;
    bool ShouldTimeOut() const;

    // Seconds of the UI clock (the root's unless set).
    float Now() const;
    void SetClock(std::function<float()> clock) { mClock = std::move(clock); }

    bool IsShown() const { return mShown; }
    bool IsDetailShown() const { return mDetail; }
    bool WasRecentlyShown() const { return mRecentlyShown; }
    void SetRecentlyShown(bool on) { mRecentlyShown = on; }
    void SetEnteredTime(float seconds) { mEnteredTime = seconds; }
    void SetLeftTime(float seconds) { mLeftTime = seconds; }
    Zo::AxlWin::IWindow* GetTooltipWindow() const { return mpTooltipWindow; }
    Zo::AxlWin::IWindow* GetOwner() const { return mpOwner; }

private:
    void TakeWindow(uint32_t windowId, const std::u16string& text, int32_t textArgument);
    void SetText(const std::u16string& text, int32_t textArgument);
    void Place(uint32_t placement, const float offset[2]);

    std::unique_ptr<Zo::AxlWin::UILayout> mpLayout;
    Zo::AxlWin::IWindow* mpTooltipWindow = nullptr;
    Zo::AxlWin::IWindow* mpOwner = nullptr;
    TooltipSettings mSettings;
    Zo::ResourceKey mLayoutKey{};
    float mEnteredTime = 0.0f;
    float mLeftTime = 0.0f;
    bool mShown = false;
    bool mRecentlyShown = false;
    bool mDetail = false;
    std::function<float()> mClock;
};

// The program's tooltip manager, or null.
TooltipManager* GetTooltipManager();

class cOVUITooltipWinProc final : public Zo::AxlWin::WinProcBase
{
public:
    static constexpr uint32_t kEventMask = 0x441;
    static constexpr uint32_t kEventMaskHovering = 0x443;

    // What the layout reader fills.
    struct Fields
    {
        const char16_t* mpLayoutName = nullptr;
        uint32_t mWindowId = kTooltipTextWindow;
        uint32_t mDetailWindowId = kTooltipTextWindow;
        const char16_t* mpText = nullptr;
        const char16_t* mpDetailText = nullptr;
        float mOffset[2] = {0.0f, 30.0f};
        uint32_t mPlacement = 0;
    };
    static const Zo::AxlWin::TypeRecord& Record();

    cOVUITooltipWinProc();
    cOVUITooltipWinProc(const std::u16string& layoutName, uint32_t windowId, const std::u16string& text,
                        const float offset[2], uint32_t placement, const std::u16string& detailText,
                        uint32_t detailWindowId);

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_TooltipWinProc; }
    uint32_t GetEventMask() override { return mHovering ? kEventMaskHovering : kEventMask; }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;

    // Stores the short text and its argument; while hovering with refresh, shows it at once.
    void SetText(const std::u16string& text, int32_t textArgument, bool refresh);
    const std::u16string& GetText() const { return mText; }
    const std::u16string& GetDetailText() const { return mDetailText; }
    bool IsHovering() const { return mHovering; }
    // Keeps the texts the read gave.
    void TakeReadTexts();

private:
    void Hide();
    void SetOwner(Zo::AxlWin::IWindow* window);

    Fields mF;
    std::u16string mLayoutName{u"Tooltips"};
    std::u16string mText;
    std::u16string mDetailText;
    Zo::ResourceKey mLayoutKey{};
    bool mHovering = false;
    Zo::AxlWin::IWindow* mpOwner = nullptr; // not held: the proc lives on it
    int32_t mTextArgument = -1;
};

// The tooltip win proc's factory for the game's class table.
Zo::IClassFactory* TooltipWinProcFactory();

// Gives the window's tooltip win proc the text and value; with refresh a showing tooltip
// redraws at once. Nothing for a window without one.
void SetWindowTooltipText(Zo::AxlWin::IWindow* window, const std::u16string& text, int32_t value, bool refresh);

} // namespace OV::UI
