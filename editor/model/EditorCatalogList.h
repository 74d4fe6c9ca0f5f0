#pragma once
// The editor catalog list: the catalog entries the editor start-up builds from the property
// lists of one resource type, in their order. An entry's first word is its value; the palette
// pages that name no value of their own take the first entry's.

#include "editor/model/EditorAllocation.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

struct cEditorCatalogEntry
{
    uint32_t mValue = 0;
    Zo::ResourceKey mKey;
};

class cEditorCatalogList : public cEditorAllocated
{
public:
    tEditorVector<cEditorCatalogEntry> mEntries;
};
