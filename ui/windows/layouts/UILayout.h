#pragma once
// UILayout: the small holder through which screens, the editor UI and the developer tools
// load, attach, show, search and unload one UI layout. A holder holds at most one layout;
// loading again puts the old one through the manager's release at once.

#include <cstdint>
#include <vector>

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/windows/layouts/UILayoutManager.h"

namespace Zo::AxlWin {

class UILayout
{
public:
    UILayout() = default;
    // Releases the held layout at once.
    virtual ~UILayout();
    UILayout(const UILayout&) = delete;
    UILayout& operator=(const UILayout&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    int32_t GetRefCount() const { return mRefCount; }

    // The layout of the key from the manager; a layout held before goes through
    // ReleaseLayout at once. Without a parent yet, it attaches to the layer when asked.
    bool Load(const ResourceKey& key, bool useLayer, uint32_t layerId);
    // "group!instance.type" text (each part optional), with the layout type and the group
    // as defaults.
    bool LoadByName(const char16_t* name, uint32_t group, bool useLayer, uint32_t layerId);
    bool AttachToParent(IWindow* parent, bool useLayer, uint32_t layerId);
    bool SetVisible(bool visible);
    bool IsVisible() const;
    IWindow* FindWindowByID(uint32_t controlId, bool recursive) const;
    void SetCallback(LayoutCallback callback, void* userData);
    const std::vector<IWindow*>& GetWindows() const;
    IWindow* GetParent() const;
    // The held layout goes to ReleaseLayout; whether it was loaded (false when none).
    bool Unload(bool immediate);

    LayoutObjects* GetLayout() const { return mpLayout; }
    const ResourceKey& GetKey() const { return mKey; }

private:
    int32_t mRefCount = 0;
    ResourceKey mKey;
    LayoutObjects* mpLayout = nullptr;
};

} // namespace Zo::AxlWin
