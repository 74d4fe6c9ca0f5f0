#pragma once
// cPalettePageTabs: the page tabs of a palette panel on the panel's page-tabs window. The
// window is split into one tab per page view of the panel, side by side in page order, each
// an equal share of the window's width; a left press on a tab selects its page
// (cPalettePanel::SelectPage), which shows that page's view and tells the editor of the change.
// Made by the panel when the window layer offers no controller of its own. Reference counted
// (one reference, the maker's); main thread only.

#include "ui/windows/IEditorPaletteWidgets.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>

class cPalettePanel;

class cPalettePageTabs final : public IUIPageTabController, public IUIWinProc
{
public:
    static constexpr uint32_t kMouseDown = 6;
    static constexpr uint32_t kLeftButton = 1000;

    cPalettePageTabs(IUIWindow* window, cPalettePanel* panel);
    cPalettePageTabs(const cPalettePageTabs&) = delete;
    cPalettePageTabs& operator=(const cPalettePageTabs&) = delete;

    void SetEnabled(bool enabled) override;
    void Update(float elapsed) override;
    void Shutdown() override;
    void Release() override;
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

    // The tab under a point of the window (its own coordinates), -1 outside the tabs.
    int32_t TabAt(float x, float y) const;

private:
    ~cPalettePageTabs() = default;

    IUIWindow* mpWindow;
    cPalettePanel* mpPanel;
    bool mEnabled = false;
    int32_t mRefCount = 1;
};
