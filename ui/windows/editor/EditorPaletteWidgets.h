#pragma once
// The window layer's pieces for the editor's palette panels: colour pickers on the layouts the
// layer loads (cUIColourPicker), and the fade of palette tabs and category buttons: the
// framework's fade effect with the fade's value as its trigger (1: the window fades out as it
// is hidden and back in as it is shown) over the fade's seconds, and the generated tab buttons of
// the palette tabs: a radio button at (0, 0) in the area window, one image per button state, sized
// to the first image. The panels keep their own page tabs and sub-palette selectors, so the layer
// makes neither. The layouts are looked up at each call. Main thread only.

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
    // The button is a child of the area's window (null for an area that is not a window of
    // the layer). Images that do not load leave their state without one; a first image that
    // does not load leaves the button without a size. Keys that name no picture (all zero
    // instances, or none) give the layer's plain tab: a 56 x 24 button without images. The
    // images past the eight states are not used.
    IUIWindow* CreateTabButton(IUIWindow* area, const Zo::ResourceKey* images, int32_t count) override;
    void AttachFade(IUIWindow* window, float value, float seconds) override;

private:
    LayoutsSource mLayouts;
};

} // namespace OV::Editor
