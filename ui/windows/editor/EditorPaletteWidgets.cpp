/*
 * Builds framework windows for the palette panels and hands them back behind the UI's own
 * interfaces. An incoming IUIWindow is first turned into its framework window through
 * cUISwatchLayer::WindowOf, and a null result ends the call with nothing made. CreateTabButton
 * makes a button, sizes it, gives it its images and wraps it in a view; AttachFade adds an effect
 * to a window that exists already.
 */
#include "ui/windows/editor/EditorPaletteWidgets.h"

#include "ui/windows/editor/UIColourPicker.h"
#include "ui/windows/render/UIImageHandler.h"
#include "ui/windows/render/UIWindowImages.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/root/UISwatchLayer.h"

#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/controls/framework/WinClassFactory.h"

#include <algorithm>

namespace OV::Editor {

namespace {
// A button has an image for each of its eight drawing states.
constexpr int32_t kButtonStates = 8;
// The layer's own tab look, for a palette that names no picture: a plain button of this size,
// drawn as the framework draws a button without images.
constexpr float kPlainTabWidth = 56.0f;
constexpr float kPlainTabHeight = 24.0f;

// One key with a non-zero instance is enough, wherever it stands. A null array or a count of 0 or
// less gives false.
bool NamesAPicture(const Zo::ResourceKey* images, int32_t count)
{
    for (int32_t i = 0; images && i < count; ++i)
        if (images[i].mInstance != 0)
            return true;
    return false;
}
} // namespace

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
    using namespace Zo::AxlWin;
    IWindow* parent = OV::UI::cUISwatchLayer::WindowOf(area);
    if (!parent)
        return nullptr;
    WinButton* button = WinButton::CreateButton(kButtonRadio, 0, 0);
    if (!button)
        return nullptr;
    parent->AddChild(button);
    const bool pictured = NamesAPicture(images, count);
    if (!pictured)
        button->SetSize(kPlainTabWidth, kPlainTabHeight);
    // A count of 3 fills states 0 to 2, and a count of 12 stops at 8. A plain tab skips the loop
    // and keeps the size set above.
    const int32_t states = pictured ? std::min(count, kButtonStates) : 0;
    for (int32_t state = 0; state < states; ++state)
    {
        Image* image = nullptr;
        if (!OV::UI::LoadUIImage(images[state], image) || !image)
            continue;
        // Only the image for state 0 sets the size; the others are expected to match it, as the
        // button is not resized for them.
        if (state == 0)
        {
            int32_t width = 0, height = 0;
            image->GetPixelSize(width, height);
            button->SetSize(float(width), float(height));
        }
        OV::UI::SetWindowImage(button, image, uint32_t(state));
        image->Release();
    }
    auto* view = new cUIWindowView(button);
    // The view is returned with a reference taken for the caller, who has to release it.
    view->AddRef();
    return view;
}

void cEditorPaletteWidgets::AttachFade(IUIWindow* window, float value, float seconds)
{
    Zo::AxlWin::IWindow* shown = OV::UI::cUISwatchLayer::WindowOf(window);
    if (!shown)
        return;
    auto* fade = Zo::AxlWin::NewAllocated<Zo::AxlWin::FadeEffect>("OV_UI/Category Fade", nullptr);
    // The trigger is a whole number, so the fraction is cut off: 1.0 gives 1, but 0.9 gives 0.
    fade->SetTriggerType(int32_t(value));
    fade->SetPeriod(seconds);
    fade->SetInterpolationType(Zo::AxlWin::kInterpolateLinear);
    shown->AddWinProc(fade);
}

} // namespace OV::Editor
