#pragma once
// The window layer's pieces for the editor's palette panels: colour pickers on the layouts the
// layer loads (cUIColourPicker). The panels keep their own page tabs, so the layer makes no
// page-tab controller; it has no sub-palette selector, tab buttons or fade effects yet, and
// answers null (the fade does nothing). The layouts are looked up at each call. Main thread
// only.

#include "ui/windows/IEditorPaletteWidgets.h"

class IUILayouts;

namespace OV::Editor {

class cEditorPaletteWidgets final : public IEditorPaletteWidgets
{
public:
    using LayoutsSource = IUILayouts* (*)();

    explicit cEditorPaletteWidgets(LayoutsSource layouts) : mLayouts(layouts) {}

    IUIColourPicker* CreateColourPicker(IUIWindow* window) override;
    IUIPageTabController* CreatePageTabController(IUIWindow* window, cPalettePanel* panel) override;
    IUISubPaletteSelector* CreateSubPaletteSelector(IUIWindow* window, cPalette* palette,
                                                    cPalettePanelContext* context) override;
    IUIWindow* CreateTabButton(IUIWindow* area, const Zo::ResourceKey* images, int32_t count) override;
    void AttachFade(IUIWindow* window, float value, float seconds) override;

private:
    LayoutsSource mLayouts;
};

} // namespace OV::Editor
