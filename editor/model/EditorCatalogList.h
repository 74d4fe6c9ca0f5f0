#pragma once
// The editor catalog list (the editor's page list): one entry per page property list of the
// editor's page group, in ascending order of the pages' order numbers. An entry's first word
// is its value (the instance of the page's key); the palette pages that name no value of their
// own take the first entry's.

#include "editor/model/EditorAllocation.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/LocalizedAssetString.h"

#include <cstdint>

struct cEditorCatalogEntry
{
    uint32_t mValue = 0;
    Zo::ResourceKey mKey;
    int32_t mOrder = 0;
    // The instance of the page's layout key.
    uint32_t mLayout = 0;
    // The instances of the page's two key lists.
    tEditorVector<uint32_t> mFirstIds{};
    tEditorVector<uint32_t> mSecondIds{};
    cLocalizedAssetString mTitle{};
};

class cEditorCatalogList : public cEditorAllocated
{
public:
    tEditorVector<cEditorCatalogEntry> mEntries;
};
