#include "ui/windows/editor/EditorPaletteWidgets.h"

#include "ui/windows/editor/UIColourPicker.h"
#include "ui/windows/root/UISwatchLayer.h"

#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace OV::Editor {

IUIColourPicker* cEditorPaletteWidgets::CreateColourPicker(IUIWindow* window)
{
    IUILayouts* layouts = mLayouts ? mLayouts() : nullptr;
    if (!window || !layouts)
        return nullptr;
    return new cUIColourPicker(window, layouts);
}

IUIPageTabController* cEditorPaletteWidgets::CreatePageTabController(IUIWindow* window, cPalettePanel* panel)
{
    (void)window;
    (void)panel;
    return nullptr;
}

IUISubPaletteSelector* cEditorPaletteWidgets::CreateSubPaletteSelector(IUIWindow* window, cPalette* palette,
                                                                       cPalettePanelContext* context)
{
    (void)window;
    (void)palette;
    (void)context;
    return nullptr;
}

IUIWindow* cEditorPaletteWidgets::CreateTabButton(IUIWindow* area, const Zo::ResourceKey* images, int32_t count)
{
    (void)area;
    (void)images;
    (void)count;
    return nullptr;
}

void cEditorPaletteWidgets::AttachFade(IUIWindow* window, float value, float seconds)
{
    Zo::AxlWin::IWindow* shown = OV::UI::cUISwatchLayer::WindowOf(window);
    if (!shown)
        return;
    auto* fade = Zo::AxlWin::NewAllocated<Zo::AxlWin::FadeEffect>("OV_UI/Category Fade", nullptr);
    fade->SetTriggerType(int32_t(value));
    fade->SetPeriod(seconds);
    fade->SetInterpolationType(Zo::AxlWin::kInterpolateLinear);
    shown->AddWinProc(fade);
}

} // namespace OV::Editor
