/*
 * Picks a map's format by testing the value bands from the highest down, and writes the result
 * only on success.
 */
#include "bake/stages/textures/BakeMapCompression.h"

#include "editor/parts/bake/BakeMaths.h"

namespace BakeTextures {

bool ChooseMapCompression(const cPropertyList* settings, BakeMap map, MapCompression& out)
{
    if (map == kNormalSpecularMap)
        return false;
    const int32_t value = GetInt32OrDefault(settings, kPropCompression, 0);
    MapCompression chosen;
    if (value >= 500)
        chosen = {kFormatDXT5, value - 500};
    else if (value >= 300)
        chosen = {kFormatDXT3, value - 300};
    else if (value >= 100)
        chosen = {kFormatDXT1, value - 100};
    else
        return false;
    // The lower bands are 200 wide, so 450 picks DXT3 with quality 150 and is refused here.
    if (uint32_t(chosen.mQuality) > 99)
        return false;
    out = chosen;
    return true;
}

} // namespace BakeTextures
