#pragma once
// cSubPaletteSelector: the sub-palette selector of a palette panel on the panel's selector
// window. Each sub-palette of the panel's palette has a nested palette panel of its own (a full
// cPalettePanel, on the panel's root window, hidden until chosen), and the window a tab strip
// (cPaletteTabStrip): the first tab stands for the palette's own pages, tab i + 1 for
// sub-palette i. A left press on a tab chooses: a sub-palette's nested panel shows in the place
// of the panel's own page (whose view is hidden meanwhile) and becomes the current panel, which
// answers the panel's paint state; the first tab shows the own page again and leaves no current
// panel. Made by the panel when the window layer offers no selector of its own. Reference
// counted (one reference, the maker's); main thread only.

#include "editor/ui/PaletteTabStrip.h"
#include "ui/windows/IEditorPaletteWidgets.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <vector>

class cPalette;
class cPalettePanel;
class cPalettePanelContext;

class cSubPaletteSelector final : public IUISubPaletteSelector, public IUIWinProc
{
public:
    // window: the selector's window; owner: the panel whose palette's sub-palettes it offers,
    // on whose root window (the selector's window without one) the nested panels stand.
    cSubPaletteSelector(IUIWindow* window, cPalette* palette, cPalettePanelContext* context, cPalettePanel* owner);
    cSubPaletteSelector(const cSubPaletteSelector&) = delete;
    cSubPaletteSelector& operator=(const cSubPaletteSelector&) = delete;

    // Enabled, the tabs take presses and show; disabled, they take none and their windows go.
    void SetEnabled(bool enabled) override;
    // The tabs follow the choice; the current nested panel takes the frame.
    void Update(float elapsed) override;
    cPalettePanel* GetCurrentPanel() override { return mCurrent > 0 ? mPanels[size_t(mCurrent - 1)] : nullptr; }
    void Shutdown() override;
    void Release() override;
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

    // Chooses tab index (0: the palette's own pages, i + 1: sub-palette i); false outside the
    // tabs or for the tab already chosen.
    bool Choose(int32_t index);
    int32_t GetChosen() const { return mCurrent; }
    int32_t GetPanelCount() const { return int32_t(mPanels.size()); }
    cPalettePanel* GetPanel(int32_t index) const;
    size_t GetTabCount() const { return mStrip.GetTabCount(); }

private:
    ~cSubPaletteSelector() = default;
    void SyncTabs();

    cPaletteTabStrip mStrip;
    cPalette* mpPalette = nullptr; // held
    cPalettePanel* mpOwner;
    std::vector<cPalettePanel*> mPanels; // held
    int32_t mCurrent = 0;
    int32_t mRefCount = 1;
};
