/*
 * Finds a level's marker sets by checking the asset's name, reading its level record and resolving
 * each entry through the asset catalog.
 */
#include "client/game/LevelMarkersets.h"

#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"

#include <cstring>
#include <string>

bool AssetHasSuffix(const OV::cAsset* asset, const char* suffix)
{
    if (!asset)
        return false;
    const std::string name = asset->mName.c_str();
    const size_t length = std::strlen(suffix);
    // The size test must come first, or the subtraction would wrap. "Forest.Level" has 12
    // characters and ".Level" 6, so the comparison starts at 6.
    return name.size() >= length && name.compare(name.size() - length, length, suffix) == 0;
}

std::vector<OV::cAsset*> LevelMarkersets(OV::cAsset* level)
{
    std::vector<OV::cAsset*> sets;
    if (!AssetHasSuffix(level, ".Level"))
        return sets;
    OV::tAssetReader<OV::Level> reader(level);
    const OV::Level* record = reader.Get();
    const OV::LevelMarkerset* entries = record ? record->mMarkersets.Get() : nullptr;
    // Entries the catalog can't resolve are skipped, so the result may be shorter than the
    // record's count.
    for (uint32_t i = 0; entries && i < record->mMarkersetsCount; ++i)
        if (OV::cAsset* set = OV::AssetCatalog::AssetAt(entries[i].mMarkersetAsset.Offset()))
            sets.push_back(set);
    return sets;
}
