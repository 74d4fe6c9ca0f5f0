// The callout layer's own pieces: the ease-in/ease-out curve, the highlight's shade colour, the
// effect a window wears and gives back, and the two searches by control id (values by hand).

#include "ui/windows/root/CalloutLayer.h"

#include "ui/windows/core/WindowTransform.h"

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include <gtest/gtest.h>

namespace {

using namespace Zo::AxlWin;

// The curve runs at a steady speed of 2 / (2 - easeIn - easeOut) between its two ramps, so the
// whole distance comes to 1: 2 / 1.9 for the ramps 0 and 0.1, 1.25 for 0.2 and 0.2. The rows with
// a zero ease-in also prove that no division by that length takes place, and t = 2 shows the
// result held at 1 past the end.
TEST(CalloutLayer, TheEaseInOutCurveSpeedsUpRunsAndSlowsDown)
{
    struct Case
    {
        float t, easeIn, easeOut, value;
    } cases[] = {
        {0.0f, 0.0f, 0.1f, 0.0f},        {0.5f, 0.0f, 0.1f, 0.5263158f}, // 2 / 1.9 x 0.5
        {0.95f, 0.0f, 0.1f, 0.9868421f}, // 1 - (2 / 1.9) x 0.05^2 / 0.2
        {1.0f, 0.0f, 0.1f, 1.0f},        {0.1f, 0.2f, 0.2f, 0.03125f},   // 1.25 x 0.01 / 0.4
        {0.5f, 0.2f, 0.2f, 0.5f},        {2.0f, 0.2f, 0.2f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseInOut(c.t, c.easeIn, c.easeOut), c.value, 1e-6f) << c.t << " " << c.easeIn << " " << c.easeOut;
}

TEST(CalloutLayer, AHighlightTintsTheWindowsShadeAndGivesTheOldOneBack)
{
    // The floats run red, green, blue, alpha, while the packed colour has alpha in its top byte.
    const float plain[4] = {1.0f, 0.85f, 0.3f, 1.0f};
    EXPECT_EQ(HighlightShade(plain), 0xFFFFD94Du); // 216.75 -> 217, 76.5 -> 77

    Window* window = NewAllocated<Window>("test/Window", nullptr);
    // The test's own reference keeps the window alive after the layer drops it, so its colour can
    // still be read.
    window->AddRef();
    window->SetShadeColor(0xFF808080u);
    cCalloutLayer layer;
    IUIWindow* view = layer.ViewOf(window);
    ASSERT_EQ(layer.ViewOf(window), view) << "one view a window";
    IUIHighlightEffect* effect = layer.CreateHighlightEffect(nullptr);
    // A new effect already carries the default highlight colour, so wearing it tints the window
    // before any SetValues.
    layer.SetWindowEffect(view, effect);
    EXPECT_EQ(layer.GetWindowEffect(view), effect);
    EXPECT_EQ(window->GetShadeColor(), 0xFFFFD94Du);
    const float half[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    // Changing an effect that is being worn recolours its window at once.
    effect->SetValues(half);
    EXPECT_EQ(window->GetShadeColor(), 0x80000000u); // 127.5 -> 128
    layer.SetEffectProperty(view, 7, effect);
    EXPECT_EQ(layer.GetEffectProperty(view, 7), effect);
    layer.SetEffectProperty(view, 7, nullptr);
    EXPECT_EQ(layer.GetEffectProperty(view, 7), nullptr);
    layer.SetWindowEffect(view, nullptr);
    // What returns is the colour from before the effect, not the tint that SetValues replaced.
    EXPECT_EQ(window->GetShadeColor(), 0xFF808080u);
    EXPECT_EQ(layer.GetWindowEffect(view), nullptr);
    // Dropping its windows, the layer gives the colour back too.
    layer.SetWindowEffect(view, effect);
    layer.DropWindows();
    EXPECT_EQ(window->GetShadeColor(), 0xFF808080u);
    effect->Release();
    window->Release();
}

TEST(CalloutLayer, TheSecondSearchRuleFindsTheNearestWindowOfTheId)
{
    Window* root = NewAllocated<Window>("test/Root", nullptr);
    root->AddRef();
    Window* a = NewAllocated<Window>("test/A", nullptr);
    Window* deep = NewAllocated<Window>("test/Deep", nullptr);
    Window* near = NewAllocated<Window>("test/Near", nullptr);
    a->SetControlID(1);
    deep->SetControlID(7);
    near->SetControlID(7);
    ASSERT_TRUE(root->AddChild(a));
    ASSERT_TRUE(a->AddChild(deep));
    ASSERT_TRUE(root->AddChild(near));
    cCalloutLayer layer;
    IUIWindow* top = layer.ViewOf(root);
    // near lies one level below the root and deep two. Since a was added first, a search that went
    // down each branch in turn would meet deep before near.
    EXPECT_EQ(cCalloutLayer::WindowOf(layer.FindDescendant(top, 7, true)), near);
    IWindow* first = cCalloutLayer::WindowOf(layer.FindDescendant(top, 7, false));
    // The other rule promises some window of the id, not which one.
    EXPECT_TRUE(first == deep || first == near);
    EXPECT_EQ(layer.FindDescendant(top, 9, true), nullptr);
    std::vector<IUIWindow*> below;
    layer.GetDescendants(top, below);
    // The three are a, deep and near; the starting window is not counted.
    EXPECT_EQ(below.size(), 3u);
    root->Release();
}

// The arrow turns by the angle the manager gives, in the window transform's degrees.
TEST(CalloutLayer, TheArrowTurnsThroughTheWindowTransform)
{
    Window* arrow = NewAllocated<Window>("test/Arrow", nullptr);
    arrow->AddRef();
    cCalloutLayer layer;
    layer.SetRotation(layer.ViewOf(arrow), 1.5707963f); // a quarter turn
    // Four floats: the axis in the first three, the angle in degrees in the last.
    const float* rotation = GetWindowRotation(arrow);
    EXPECT_EQ(rotation[2], 1.0f) << "about z";
    EXPECT_NEAR(rotation[3], 90.0f, 1e-4f);
    layer.SetRotation(layer.ViewOf(arrow), -3.1415927f);
    // The second call replaces the first angle, as adding would give -90, and the sign is kept.
    EXPECT_NEAR(GetWindowRotation(arrow)[3], -180.0f, 1e-4f);
    layer.DropWindows();
    arrow->Release();
}

} // namespace
