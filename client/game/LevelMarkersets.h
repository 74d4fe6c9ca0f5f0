#pragma once
// The marker sets of a level asset, and the name test of assets they rest on.

#include <vector>

namespace OV {
class cAsset;
}

// Whether the asset's name ends with the suffix (false for none).
bool AssetHasSuffix(const OV::cAsset* asset, const char* suffix);
// The marker-set assets a ".Level" asset names, in its order; none for anything else.
std::vector<OV::cAsset*> LevelMarkersets(OV::cAsset* level);
