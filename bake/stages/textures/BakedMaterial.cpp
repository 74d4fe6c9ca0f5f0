/*
 * Builds the material a baked model is drawn with, looking up each stored map by its derived key
 * and adding shader parameters when there is more than the colour map.
 */
#include "bake/stages/textures/BakedMaterial.h"

#include "bake/stages/textures/BakeMaps.h"

#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/TextureManager.h"

namespace BakeTextures {

cMaterialInfo* BuildBakedMaterial(const Zo::ResourceKey& model, int32_t mode, cTextureManager* textures)
{
    if (mode < 0 || mode > 2)
        mode = 0;
    auto* material = new cMaterialInfo;
    material->AddRef();
    auto* set = new cMITextureSetData;
    // The map's index is also its texture slot, and the mode is the last index: mode 1 fills slots
    // 0 and 1.
    for (int32_t map = 0; map <= mode; ++map)
    {
        const Zo::ResourceKey key = DerivedTextureKey(model, BakeMap(map));
        cTexture* texture = textures ? textures->GetTexture(key.mInstance, key.mGroup, 0) : nullptr;
        set->mSet.SetTexture(uint32_t(map), texture);
    }
    material->AddData(set);
    if (mode > 0)
    {
        BakedParams params;
        params.mMode = uint8_t(mode - 1);
        params.mValues[0] = 60.0f;
        params.mValues[1] = 1.0f;
        params.mValues[2] = 1.0f;
        params.mValues[3] = 0.0f;
        material->AddData(new cMIDataBlock(kShaderDataBakeParams, sizeof(params), &params));
    }
    return material;
}

} // namespace BakeTextures
