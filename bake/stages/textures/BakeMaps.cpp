/*
 * Keys a baked map by the model's instance, the raster type and one of three groups, indexed by
 * map.
 */
#include "bake/stages/textures/BakeMaps.h"

#include "editor/parts/bake/BakedTextureRequest.h"

namespace BakeTextures {

Zo::ResourceKey DerivedTextureKey(const Zo::ResourceKey& model, BakeMap map)
{
    uint32_t groups[3];
    BakedTextureGroups(model.mGroup, true, groups);
    return {model.mInstance, kRasterType, groups[map]};
}

} // namespace BakeTextures
