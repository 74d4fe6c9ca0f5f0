/*
 * Shared window helpers that keep no state: the layout and layer services are looked up on each
 * call. LoadItemLayout gives its caller a layout to hold until DropItemLayout.
 */
#include "editor/ui/PaletteItemWindows.h"

#include "editor/ui/EditorUINeighbours.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUISwatchLayer.h"
#include "ui/windows/IUIWindow.h"

namespace {

constexpr uint32_t kLayoutType = 0x0510A95Bu;
constexpr uint32_t kLayoutGroup = 0x40464100u;
constexpr uint32_t kLayoutParent = 0x05B598FAu;

} // namespace

void ShowItemWindow(IUIWindow* window, bool shown)
{
    ShowUIWindow(window, shown);
}

bool IsItemWindowShown(IUIWindow* window)
{
    IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
    return window && (window->GetWindowFlags() & 1u) != 0 && !(layer && layer->IsHidden(window));
}

void FitItemWindowToParent(IUIWindow* window)
{
    IUIWindow* parent = window ? window->GetParent() : nullptr;
    if (!parent)
        return;
    float area[4];
    parent->GetArea(area);
    // Only the size is taken over: a parent at 100, 50 to 300, 90 gives 0, 0, 200, 40.
    const float fitted[4] = {0.0f, 0.0f, area[2] - area[0], area[3] - area[1]};
    window->SetArea(fitted);
}

IUILayout* LoadItemLayout(uint32_t layoutId, IUIWindow* parent)
{
    IUILayouts* layouts = EditorUINeighbours().mpLayouts;
    IUILayout* layout = layouts ? layouts->CreateLayout("OV_Editor") : nullptr;
    if (!layout)
        return nullptr;
    if (!layout->Load(layoutId, kLayoutType, kLayoutGroup, true, kLayoutParent))
    {
        layout->Release();
        return nullptr;
    }
    if (parent)
        layout->AttachToParent(parent, false, 0);
    return layout;
}

void DropItemLayout(IUILayout*& layout)
{
    if (!layout)
        return;
    layout->Unload();
    layout->Release();
    // Clearing the caller's pointer makes a second drop do nothing.
    layout = nullptr;
}

sNewEntryBadgeStep NewEntryBadgeStep(float t)
{
    // At t = 0.25, u is 0.5, so the badge has opacity 0.5 and scale 0.4875. Both halves meet at t
    // = 0.5 with opacity 1 and scale 1.2, so the badge does not jump.
    if (t < 0.5f)
    {
        const float u = 2.0f * t;
        return {0.0f, u, u * u * 0.95f + 0.25f, true, false};
    }
    if (t < 1.0f)
    {
        const float u = 2.0f * (t - 0.5f);
        return {u, (1.0f - u) * 0.35f + 0.65f, (1.0f - u * u) * 0.3f + 0.9f, false, false};
    }
    return {1.0f, 0.65f, 0.9f, false, true};
}
