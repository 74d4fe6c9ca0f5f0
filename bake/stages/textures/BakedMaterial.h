#pragma once
// The baked model's material once its maps are stored: a texture set whose slot 0 is the
// colour map (group low bytes 0x2900); bake mode 1 adds the bake-info map (0x2901) in slot 1
// and the bake parameters (shader data 528: mode 0, then 60, 1, 1, 0); mode 2 adds the
// bake-info and the normal and specular map (0x2902) in slots 1 and 2 and the parameters with
// mode 1. The maps are the textures of the manager under the derived keys (a map the manager
// does not know leaves its slot without a texture).

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class cMaterialInfo;
class cTextureManager;

namespace BakeTextures {

inline constexpr uint16_t kShaderDataBakeParams = 528;

// The 20-byte payload of shader data 528: the mode byte in the first word, then four floats.
struct BakedParams
{
    uint8_t mMode = 2;
    uint8_t mPad[3] = {};
    float mValues[4] = {0.0f, 0.0f, 1.0f, 0.0f};
};
static_assert(sizeof(BakedParams) == 20, "shader data 528 is 20 bytes");

// A new material (one reference for the caller) for the model's key and bake mode (0 for a
// value outside 0 to 2).
cMaterialInfo* BuildBakedMaterial(const Zo::ResourceKey& model, int32_t mode, cTextureManager* textures);

} // namespace BakeTextures
