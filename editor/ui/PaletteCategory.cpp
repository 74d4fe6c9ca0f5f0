/*
 * Keeps a category's pages and child categories, holding a counted reference to each. Lookup, page
 * release and flag clearing recurse through the children without a guard, so the tree must not
 * contain loops.
 */
#include "editor/ui/PaletteCategory.h"

#include "editor/ui/PalettePage.h"

#include <algorithm>

cPaletteCategory::~cPaletteCategory()
{
    // Also empties the pages of all descendants, even of a child that someone else still holds.
    ReleaseItems();
    for (cPaletteCategory* child : mChildren)
        child->Release();
}

int32_t cPaletteCategory::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

void* cPaletteCategory::Cast(uint32_t id)
{
    return id == kCastCategory || id == kCastBase ? this : nullptr;
}

// Find compares mId, so the id has to follow the key's instance.
void cPaletteCategory::SetKey(const Zo::ResourceKey& key)
{
    mKey = key;
    mId = key.mInstance;
}

void cPaletteCategory::AddPage(cPalettePage* page)
{
    if (!page)
        return;
    page->AddRef();
    mPages.push_back(page);
}

bool cPaletteCategory::HasChild(const cPaletteCategory* child) const
{
    return std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end();
}

// Refuses null and itself but not duplicates; cPalette::FileCategory asks HasChild first.
void cPaletteCategory::AddChild(cPaletteCategory* child)
{
    if (!child || child == this)
        return;
    child->AddRef();
    mChildren.push_back(child);
}

cPaletteCategory* cPaletteCategory::Find(uint32_t id)
{
    if (mId == id)
        return this;
    for (cPaletteCategory* child : mChildren)
        if (cPaletteCategory* found = child->Find(id))
            return found;
    return nullptr;
}

// The child categories themselves stay, so the tree can be filled with pages again.
void cPaletteCategory::ReleaseItems()
{
    for (cPalettePage* page : mPages)
        page->Release();
    mPages.clear();
    for (cPaletteCategory* child : mChildren)
        child->ReleaseItems();
}

void cPaletteCategory::ClearChanged()
{
    mChanged = false;
    for (cPaletteCategory* child : mChildren)
        child->ClearChanged();
}
