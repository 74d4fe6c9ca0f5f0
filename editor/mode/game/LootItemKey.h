#pragma once
// What a loot palette item stands for: the part's key, the loot template, the owned item (0
// when the palette item stands for no particular item) and whether it is a flair item.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

struct cLootItemKey
{
    Zo::ResourceKey mPartKey;
    uint64_t mTemplateId = 0;
    uint64_t mItemId = 0;
    bool mFlair = false;
};
