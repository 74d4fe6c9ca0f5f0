#include "ui/flash/manager/HudLayoutWindows.h"

#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

bool cHudLayoutWindows::Load(IUILayouts* layouts)
{
    Unload();
    if (!layouts)
        return false;
    IUILayout* layout = layouts->CreateLayout("OV_UI/cGameplayUI");
    if (!layout)
        return false;
    if (!layout->Load(kLayoutInstance, kLayoutType, kLayoutGroup, true, kParentLayer)) {
        layout->Release();
        return false;
    }
    mpLayout = layout;
    SetVisible(kViewPlace, false);
    return true;
}

void cHudLayoutWindows::Unload()
{
    if (!mpLayout)
        return;
    IUILayout* layout = mpLayout;
    mpLayout = nullptr;
    layout->Unload();
    layout->Release();
}

bool cHudLayoutWindows::IsShown()
{
    return IsVisible(kLayoutWindow);
}

IUIWindow* cHudLayoutWindows::Find(uint32_t id)
{
    return mpLayout ? mpLayout->FindWindowByID(id, true) : nullptr;
}

bool cHudLayoutWindows::GetArea(uint32_t id, float area[4])
{
    IUIWindow* window = Find(id);
    if (window)
        window->GetArea(area);
    return window != nullptr;
}

void cHudLayoutWindows::SetArea(uint32_t id, const float area[4])
{
    if (IUIWindow* window = Find(id))
        window->SetArea(area);
}

bool cHudLayoutWindows::IsVisible(uint32_t id)
{
    IUIWindow* window = Find(id);
    return window && (window->GetWindowFlags() & kVisible) != 0;
}

void cHudLayoutWindows::SetVisible(uint32_t id, bool visible)
{
    if (IUIWindow* window = Find(id))
        window->SetFlag(kVisible, visible);
}

void cHudLayoutWindows::SetText(uint32_t id, const std::u16string& text)
{
    if (IUIWindow* window = Find(id))
        window->SetCaption(text);
}

void cHudLayoutWindows::MarkPortraits(int32_t activeIndex, const bool (&withCreature)[3])
{
    for (int32_t i = 0; i < 3; ++i) {
        IUIWindow* frame = withCreature[i] ? Find(kPortraitFrame + uint32_t(i)) : nullptr;
        if (!frame)
            continue;
        const bool inactive = i != activeIndex;
        frame->SetFlag(kEnabled, inactive);
        if (IUIWindow* marker = frame->FindChild(kInactiveMarker))
            marker->SetFlag(kVisible, inactive);
    }
}
