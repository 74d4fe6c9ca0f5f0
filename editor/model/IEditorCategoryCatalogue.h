#pragma once
// The editor's category catalogue as the palettes reach it: the category records in catalogue
// order and a lookup by category id; and the optional item filter that says whether an item
// may be offered at all.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class cLocalizedAssetString;

struct EditorCategoryRecord
{
    uint32_t mCategoryId = 0;
    int32_t mOrder = 0;
    uint32_t mButtonLayoutId = 0;
    Zo::ResourceKey mIcon1;
    Zo::ResourceKey mIcon2;
    const cLocalizedAssetString* mpName = nullptr;
};

class IEditorCategoryCatalogue
{
public:
    // The record of the category; null when the catalogue does not list it.
    virtual const EditorCategoryRecord* FindCategory(uint32_t categoryId) const = 0;

protected:
    ~IEditorCategoryCatalogue() = default;
};

// Whether the item of the key may be offered (true) or is left out of the palettes.
using EditorItemFilter = bool (*)(const Zo::ResourceKey& itemKey, void* context);
