#pragma once
// cPaletteCategory: one category of a palette: its id (the instance of its definition key),
// order, pages and child categories, whether its order is fixed (never sorted) and whether it
// changed since the views were last refreshed. Reference counted; holds a reference on each
// page and child.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <vector>

class cPalettePage;

class cPaletteCategory
{
public:
    static constexpr uint32_t kCastCategory = 0x09ED13D7u;
    static constexpr uint32_t kCastBase = 0x32C9B8C8u;

    cPaletteCategory() = default;
    cPaletteCategory(const cPaletteCategory&) = delete;
    cPaletteCategory& operator=(const cPaletteCategory&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    // The category for its two ids, null otherwise.
    void* Cast(uint32_t id);

    // Takes the definition key; the id is its instance.
    virtual void SetKey(const Zo::ResourceKey& key);
    const Zo::ResourceKey& GetKey() const { return mKey; }

    const std::vector<cPalettePage*>& GetPages() const { return mPages; }
    // Appends the page (one reference).
    void AddPage(cPalettePage* page);
    const std::vector<cPaletteCategory*>& GetChildren() const { return mChildren; }
    bool HasChild(const cPaletteCategory* child) const;
    // Appends the child (one reference).
    void AddChild(cPaletteCategory* child);
    // This category or the first descendant with the id, depth first in order.
    cPaletteCategory* Find(uint32_t id);
    // Releases the pages of this category and of its children.
    void ReleaseItems();
    // Clears the changed flag here and in the children.
    void ClearChanged();

    uint32_t mId = 0;
    uint32_t mOrder = 0;
    bool mFixedOrder = false;
    bool mChanged = false;
    // The control id of the category's own tab window (0: none), its name and whether the
    // page navigation shows even with a single page.
    uint32_t mTabControlId = 0;
    std::u16string mName;
    bool mHasName = false;
    bool mShowNavigation = false;

protected:
    virtual ~cPaletteCategory();

private:
    int32_t mRefCount = 0;
    Zo::ResourceKey mKey;
    std::vector<cPalettePage*> mPages;
    std::vector<cPaletteCategory*> mChildren;
};
