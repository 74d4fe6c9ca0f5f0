/*
 * Loads the HUD's window layout and gives access to its windows by control id. Load keeps the
 * layout pointer, Find searches through it, and the other window methods go through Find, so
 * before Load, after Unload or for an unknown id the setters do nothing and the queries return
 * false.
 */
#include "ui/flash/manager/HudLayoutWindows.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "graphics/objects/IGameGraphics.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

bool cHudLayoutWindows::Load(IUILayouts* layouts, IGameGraphics* graphics)
{
    Unload();
    if (!layouts)
        return false;
    IUILayout* layout = layouts->CreateLayout("OV_UI/cGameplayUI");
    if (!layout)
        return false;
    // A layout that failed to load is only released; it never reaches mpLayout, so Unload does not
    // see it.
    if (!layout->Load(kLayoutInstance, kLayoutType, kLayoutGroup, true, kParentLayer)) {
        layout->Release();
        return false;
    }
    // Must be set before the view's place is read and hidden below, because both steps find their
    // window through this pointer.
    mpLayout = layout;
    float view[4];
    if (graphics && GetScreenArea(kViewPlace, view))
        graphics->SetViewRect(view);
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

bool cHudLayoutWindows::GetScreenArea(uint32_t id, float area[4])
{
    IUIWindow* window = Find(id);
    if (window)
        window->GetScreenArea(area);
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
        // Entries without a creature are skipped and keep their earlier flags. With activeIndex 1
        // and three creatures, frames 0 and 2 are enabled with their markers shown, while frame 1
        // has both turned off.
        IUIWindow* frame = withCreature[i] ? Find(kPortraitFrame + uint32_t(i)) : nullptr;
        if (!frame)
            continue;
        const bool inactive = i != activeIndex;
        frame->SetFlag(kEnabled, inactive);
        if (IUIWindow* marker = frame->FindChild(kInactiveMarker))
            marker->SetFlag(kVisible, inactive);
    }
}

int32_t cHudLayoutWindows::SetPortraitPicture(int32_t index, const Zo::ResourceKey& creature)
{
    if (index < 0 || index > 2)
        return 0;
    // Only the type changes; group and instance still name the creature. The result ranges from 0
    // to 2, and a missing window counts as not taken.
    Zo::ResourceKey picture = creature;
    picture.mType = kPictureType;
    int32_t taken = 0;
    for (uint32_t id : {kPortraitPicture, kPortraitImage})
        if (IUIWindow* window = Find(id + uint32_t(index)))
            taken += window->SetImageFromKey(picture) ? 1 : 0;
    return taken;
}
