/*
 * Holds at most one LayoutObjects for its caller and forwards requests to it. Load takes over the
 * reference the layout manager hands out, and Unload gives it back once the manager has handled
 * the release. With no layout held, queries answer false, null or an empty list and SetCallback
 * does nothing, so callers need no check of their own.
 */
#include "ui/windows/layouts/UILayout.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/windows/layouts/LayoutResource.h"

namespace Zo::AxlWin {

UILayout::~UILayout()
{
    Unload(true);
}

int32_t UILayout::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

bool UILayout::Load(const ResourceKey& key, bool useLayer, uint32_t layerId)
{
    // The new layout is fetched before the old one goes. When the fetch fails, the old one is
    // still unloaded and mKey names the key that failed.
    UILayoutManager* manager = GetLayoutManager();
    LayoutObjects* layout = manager ? manager->LoadLayout(key) : nullptr;
    // The layout held before leaves the manager's table at once, so that no later sweep
    // finds it freed.
    Unload(true);
    mpLayout = layout;
    mKey = key;
    if (!mpLayout)
        return false;
    if (!mpLayout->GetParent())
        mpLayout->AttachToParent(nullptr, useLayer, layerId);
    return true;
}

bool UILayout::LoadByName(const char16_t* name, uint32_t group, bool useLayer, uint32_t layerId)
{
    ResourceKey key{0, kLayoutResourceType, group};
    if (!name || !::ResourceKeyFromString(key, name, kLayoutResourceType, group))
        return false;
    return Load(key, useLayer, layerId);
}

bool UILayout::AttachToParent(IWindow* parent, bool useLayer, uint32_t layerId)
{
    return mpLayout && mpLayout->AttachToParent(parent, useLayer, layerId);
}

bool UILayout::SetVisible(bool visible)
{
    return mpLayout && mpLayout->SetVisible(visible);
}

bool UILayout::IsVisible() const
{
    return mpLayout && mpLayout->IsVisible();
}

IWindow* UILayout::FindWindowByID(uint32_t controlId, bool recursive) const
{
    return mpLayout ? mpLayout->FindWindowByID(controlId, recursive) : nullptr;
}

void UILayout::SetCallback(LayoutCallback callback, void* userData)
{
    // The callback is stored in the layout, not in the holder, so it has to be set after Load, and
    // again after each further Load.
    if (mpLayout)
        mpLayout->SetCallback(callback, this, userData);
}

const std::vector<IWindow*>& UILayout::GetWindows() const
{
    static const std::vector<IWindow*> kNone;
    return mpLayout ? mpLayout->GetWindows() : kNone;
}

IWindow* UILayout::GetParent() const
{
    return mpLayout ? mpLayout->GetParent() : nullptr;
}

bool UILayout::Unload(bool immediate)
{
    LayoutObjects* layout = mpLayout;
    // Cleared first, so code that runs during the release finds the holder empty. The holder's own
    // reference keeps the layout alive through the manager's sweep.
    mpLayout = nullptr;
    if (!layout)
        return false;
    UILayoutManager* manager = GetLayoutManager();
    const bool result = manager && manager->ReleaseLayout(layout, immediate);
    layout->Release();
    return result;
}

} // namespace Zo::AxlWin
