#pragma once
// cPalettePageTabs: the page tabs of a palette panel on the panel's page-tabs window: a tab
// strip (cPaletteTabStrip) of one tab per page view of the panel, in page order, in the fill of
// its page's state (the selected page, another enabled page, a disabled page). A left press on
// an enabled tab selects its page (cPalettePanel::SelectPage), which shows that page's view and
// tells the editor of the change; a press on a disabled page's tab is not taken. Made by the
// panel when the window layer offers no controller of its own. Reference counted (one
// reference, the maker's); main thread only.

#include "editor/ui/PaletteTabStrip.h"
#include "ui/windows/IEditorPaletteWidgets.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>

class cPalettePanel;

class cPalettePageTabs final : public IUIPageTabController, public IUIWinProc
{
public:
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

private:
    ~cPalettePageTabs() = default;
    void SyncTabs();

    cPaletteTabStrip mStrip;
    cPalettePanel* mpPanel;
    int32_t mRefCount = 1;
};
