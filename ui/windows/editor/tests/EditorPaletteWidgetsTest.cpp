// The palette widgets' fade: the framework's fade effect on the window behind a layer's view;
// the generated tab buttons: radio buttons in the area window, through the window layer's views.

#include "ui/windows/editor/EditorPaletteWidgets.h"

#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WinObjects.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/editor/tests/SizedTextures.h"
#include "ui/windows/render/UIImageHandler.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/root/UISwatchLayer.h"
#include "ui/windows/testing/LayoutTestEnvironment.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/Drawables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// Tab buttons in an area window of the window layer, their images from a texture manager of
// known sizes: instance 11 is 60 x 24, 12 is 30 x 30, 13 is missing.
class EditorPaletteTabButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mTextures.mTextures[11] = std::make_unique<EditorWidgetsTest::cFakeTexture>(60, 24);
        mTextures.mTextures[12] = std::make_unique<EditorWidgetsTest::cFakeTexture>(30, 30);
        OV::UI::SetUITextureManager(&mTextures);
        mpAreaWindow = CreateUIWindow(mEnv.mpMain);
        mpAreaWindow->SetArea({0, 0, 450, 40});
        mpArea = new Zo::AxlWin::cUIWindowView(mpAreaWindow);
        mpArea->AddRef();
    }
    void TearDown() override
    {
        mpArea->Release();
        OV::UI::SetUITextureManager(nullptr);
    }
    static Zo::AxlWin::WinButton* ButtonOf(IUIWindow* tab)
    {
        Zo::AxlWin::IWindow* window = OV::UI::cUISwatchLayer::WindowOf(tab);
        return window ? static_cast<Zo::AxlWin::WinButton*>(window->AsInterface(Zo::AxlWin::kIID_IWinButton))
                      : nullptr;
    }
    static Zo::AxlWin::StdDrawable* DrawableOf(Zo::AxlWin::WinButton* button)
    {
        Zo::AxlWin::IDrawable* drawable = button->GetDrawable();
        return drawable ? static_cast<Zo::AxlWin::StdDrawable*>(drawable->AsInterface(Zo::AxlWin::kIID_IStdDrawable))
                        : nullptr;
    }
    static int32_t WidthOf(Zo::AxlWin::Image* image)
    {
        int32_t width = 0, height = 0;
        if (image)
            image->GetPixelSize(width, height);
        return width;
    }

    EditorWidgetsTest::cFakeTextureManager mTextures; // outlives the windows that show its images
    UIWindowsTesting::cLayoutTestEnvironment mEnv;
    Zo::AxlWin::IWindow* mpAreaWindow = nullptr;
    IUIWindow* mpArea = nullptr;
    OV::Editor::cEditorPaletteWidgets mWidgets{nullptr};
};

// A procedure that keeps the UI messages it sees.
struct cRecordingProcedure final : IUIWinProc
{
    bool HandleUIMessage(IUIWindow*, const sUIMessage& message) override
    {
        mMessages.push_back(message);
        return true;
    }
    std::vector<sUIMessage> mMessages;
};

TEST_F(EditorPaletteTabButtonTest, ATabIsARadioButtonAtTheAreasOriginWithAnImagePerStateSizedToTheFirst)
{
    constexpr uint32_t kType = 0x2F7D0004u;
    const Zo::ResourceKey list[] = {{11, kType, 1}, {12, kType, 1}, {13, kType, 1}};
    const Zo::ResourceKey single = {12, kType, 1};
    const Zo::ResourceKey none = {};
    struct Case
    {
        const char* name;
        const Zo::ResourceKey* images;
        int32_t count;
        float size[2];          // the button's width and height
        int32_t widths[3];      // of the state images 0-2 (0: none)
    };
    const Case cases[] = {
        {"an image list, its third image missing", list, 3, {60, 24}, {60, 30, 0}},
        {"one image key", &single, 1, {30, 30}, {30, 0, 0}},
        {"a first image that does not load", list + 2, 1, {0, 0}, {0, 0, 0}},
        // The layer's plain tab: 56 x 24, without images.
        {"a key that names no picture", &none, 1, {56, 24}, {0, 0, 0}},
        {"no key at all", nullptr, 0, {56, 24}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IUIWindow* tab = mWidgets.CreateTabButton(mpArea, c.images, c.count);
        ASSERT_NE(tab, nullptr);
        Zo::AxlWin::WinButton* button = ButtonOf(tab);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetParent(), mpAreaWindow);
        EXPECT_EQ(button->GetButtonType(), uint32_t(Zo::AxlWin::kButtonRadio));
        const Zo::AxlWin::WinRect area = button->GetArea();
        EXPECT_FLOAT_EQ(area.mLeft, 0.0f);
        EXPECT_FLOAT_EQ(area.mTop, 0.0f);
        EXPECT_FLOAT_EQ(area.mRight - area.mLeft, c.size[0]);
        EXPECT_FLOAT_EQ(area.mBottom - area.mTop, c.size[1]);
        Zo::AxlWin::StdDrawable* drawable = DrawableOf(button);
        for (uint32_t state = 0; state < 3; ++state)
            EXPECT_EQ(drawable ? WidthOf(drawable->GetImage(state)) : 0, c.widths[state]) << "state " << state;
        tab->Release();
    }
    // Not a window of the layer: no button.
    EXPECT_EQ(mWidgets.CreateTabButton(nullptr, list, 3), nullptr);
}

TEST_F(EditorPaletteTabButtonTest, ATabsStateIsItsButtonsAndItsClicksReportItsNumber)
{
    const Zo::ResourceKey image = {11, 0x2F7D0004u, 1};
    IUIWindow* tab = mWidgets.CreateTabButton(mpArea, &image, 1);
    ASSERT_NE(tab, nullptr);
    Zo::AxlWin::WinButton* button = ButtonOf(tab);
    ASSERT_NE(button, nullptr);
    auto* state = static_cast<IWindowControl*>(tab->CastInterface(kWindowControlInterface));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(tab->CastInterface(kWindowControlInterface), state);

    // The palette tabs number their generated tabs and check the selected one (state bit 4).
    state->SetCommandId(2);
    EXPECT_EQ(button->GetCommandID(), 2u);
    EXPECT_EQ(button->GetControlID(), 2u);
    EXPECT_EQ(state->GetFlags() & Zo::AxlWin::kButtonChecked, 0u);
    state->SetFlags(state->GetFlags() | 4u);
    EXPECT_NE(button->GetButtonState() & Zo::AxlWin::kButtonChecked, 0u);
    state->SetFlags(state->GetFlags() & ~4u);
    EXPECT_EQ(button->GetButtonState() & Zo::AxlWin::kButtonChecked, 0u);

    // A click reaches the tab's procedures as a click message whose control word is the number.
    cRecordingProcedure procedure;
    ASSERT_TRUE(tab->AddWindowProcedure(&procedure));
    button->Activate(0);
    const auto click = std::find_if(procedure.mMessages.begin(), procedure.mMessages.end(),
                                    [](const sUIMessage& m) { return m.mType == Zo::AxlWin::kMsgButtonClick; });
    ASSERT_NE(click, procedure.mMessages.end());
    EXPECT_EQ(click->mControl, 2u);
    EXPECT_NE(button->GetButtonState() & Zo::AxlWin::kButtonChecked, 0u);
    tab->RemoveWindowProcedure(&procedure);
    tab->Release();

    // A window that is no button has no state.
    EXPECT_EQ(mpArea->CastInterface(kWindowControlInterface), nullptr);
}

} // namespace
