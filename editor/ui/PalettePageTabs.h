#pragma once
// cPalettePageTabs: the page tabs of a palette panel on the panel's page-tabs window. The
// window is split into one tab per page view of the panel, side by side in page order, each
// an equal share of the window's width; each tab shows as a window of its own (made through
// the swatch layer), inset from its share by kInset on every side, in the fill of its state:
// the selected page's, another enabled page's or a disabled page's. A left press on an enabled
// tab selects its page (cPalettePanel::SelectPage), which shows that page's view and tells the
// editor of the change; a press on a disabled page's tab is not taken. The tab windows take no
// input of their own, so presses reach the page-tabs window. Made by the panel when the window
// layer offers no controller of its own. Reference counted (one reference, the maker's); main
// thread only.

#include "ui/windows/IEditorPaletteWidgets.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <vector>

class cPalettePanel;

class cPalettePageTabs final : public IUIPageTabController, public IUIWinProc
{
public:
    static constexpr uint32_t kMouseDown = 6;
    static constexpr uint32_t kLeftButton = 1000;
    // The window flag that lets input pass through a window to the one under it.
    static constexpr uint32_t kIgnoresMouse = 0x10;
    static constexpr float kInset = 2.0f;
    static constexpr uint32_t kSelectedFill = 0xFF6C7C96u;
    static constexpr uint32_t kEnabledFill = 0xFF2A303Cu;
    static constexpr uint32_t kDisabledFill = 0xFF1A1C20u;

    cPalettePageTabs(IUIWindow* window, cPalettePanel* panel);
    cPalettePageTabs(const cPalettePageTabs&) = delete;
    cPalettePageTabs& operator=(const cPalettePageTabs&) = delete;

    // Enabled, the tabs take presses and show; disabled, they take none and their windows go.
    void SetEnabled(bool enabled) override;
    // Brings the tab windows in line with the panel's pages, their selection and states.
    void Update(float elapsed) override;
    void Shutdown() override;
    void Release() override;
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

    // The tab under a point of the window (its own coordinates), -1 outside the tabs.
    int32_t TabAt(float x, float y) const;

private:
    ~cPalettePageTabs() = default;
    void SyncTabs();
    void DropTabs();

    IUIWindow* mpWindow;
    cPalettePanel* mpPanel;
    bool mEnabled = false;
    int32_t mRefCount = 1;
    std::vector<IUIWindow*> mTabs;
    std::vector<uint32_t> mFills;
};
