// The palette widgets' fade: the framework's fade effect on the window behind a layer's view.

#include "ui/windows/editor/EditorPaletteWidgets.h"

#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WinObjects.h"
#include "ui/windows/root/UILayoutsService.h"

#include <gtest/gtest.h>

namespace {

// The effect parameters of every fade effect among the window's procedures.
std::vector<Zo::AxlWin::IEffectParameters*> FadesOf(Zo::AxlWin::IWindow* window)
{
    std::vector<Zo::AxlWin::IEffectParameters*> fades;
    for (Zo::AxlWin::IWinProc* proc = window->GetNextWinProc(nullptr); proc; proc = window->GetNextWinProc(proc))
        if (auto* effect = dynamic_cast<Zo::AxlWin::FadeEffect*>(proc))
            fades.push_back(static_cast<Zo::AxlWin::IEffectParameters*>(
                effect->AsInterface(Zo::AxlWin::kIID_EffectParameters)));
    return fades;
}

TEST(EditorPaletteWidgetsTest, ATabsFadeIsAFadeEffectTriggeredByItsValueOverItsSeconds)
{
    Zo::AxlWin::Window* window = Zo::AxlWin::Window::Create(nullptr);
    window->AddRef();
    auto* view = new Zo::AxlWin::cUIWindowView(window);
    view->AddRef();
    OV::Editor::cEditorPaletteWidgets widgets(nullptr);
    ASSERT_TRUE(FadesOf(window).empty());
    // The palette tabs' fade: value 1 (the window fades out as it is hidden, in as it is
    // shown), 0.3 seconds.
    widgets.AttachFade(view, 1.0f, 0.3f);
    const std::vector<Zo::AxlWin::IEffectParameters*> fades = FadesOf(window);
    ASSERT_EQ(fades.size(), 1u);
    ASSERT_NE(fades[0], nullptr);
    EXPECT_EQ(fades[0]->GetTriggerType(), 1);
    EXPECT_FLOAT_EQ(fades[0]->GetPeriod(), 0.3f);
    EXPECT_EQ(fades[0]->GetInterpolationType(), Zo::AxlWin::kInterpolateLinear);
    // Nothing without a window of the layer.
    widgets.AttachFade(nullptr, 1.0f, 0.3f);
    EXPECT_EQ(FadesOf(window).size(), 1u);
    view->Release();
    window->Release();
}

} // namespace
