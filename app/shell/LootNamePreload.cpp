/*
 * Loads and at once frees the data of assets of three loot-name types, and returns how many were
 * handled this way.
 */
#include "app/shell/LootNamePreload.h"

#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"

#include <vector>

unsigned PreloadLootNameAssets()
{
    static const char* const kKinds[] = {".LootRigblock", ".LootSuffix", ".LootPrefix"};
    unsigned loaded = 0;
    for (const char* kind : kKinds)
    {
        std::vector<OV::AssetCatalog::AssetQueryResult> assets;
        OV::AssetCatalog::ListAssetsOfType(kind, assets);
        for (const OV::AssetCatalog::AssetQueryResult& found : assets)
        {
            OV::cAsset* asset = found.mAsset;
            // Assets whose data is already present are skipped, so FreeData below releases only
            // what this loop loaded.
            if (!asset || asset->mData)
                continue;
            asset->LoadData(OV::cAsset::kLoadNormal);
            asset->FreeData();
            ++loaded;
        }
    }
    return loaded;
}
