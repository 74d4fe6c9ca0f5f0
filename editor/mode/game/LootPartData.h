#pragma once
// What the loot palette reads of a loot part's asset data: the part's key, its picture key and
// the palette category the part is listed under.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>

namespace OV {
class cAsset;
}

// The category that holds every flair item.
inline constexpr uint32_t kFlairPaletteCategory = 0x264D930F;

struct cLootPartData
{
    Zo::ResourceKey mPartKey;
    Zo::ResourceKey mPictureKey;
    uint32_t mCategoryId = 0;
    // The category name the slots group the part under ("offense", "weapon"...).
    std::string mCategoryName;
};

// Reads the part data of an asset; false for none.
using LootPartReader = bool (*)(OV::cAsset* asset, cLootPartData& out);
// The reader over the loot part records (under a read lock of the asset).
bool ReadLootPartData(OV::cAsset* asset, cLootPartData& out);
