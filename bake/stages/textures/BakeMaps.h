#pragma once
// The maps a model texture bake stores, and the raster keys they are stored under: the model's
// instance, the raster type, and the model's group with its two low bytes replaced by 0x29
// and the map's index.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

namespace BakeTextures {

enum BakeMap : int32_t
{
    kColourMap = 0,
    kBakeInfoMap = 1,
    kNormalSpecularMap = 2,
};

inline constexpr uint32_t kRasterType = 0x2F4E681Cu;

Zo::ResourceKey DerivedTextureKey(const Zo::ResourceKey& model, BakeMap map);

} // namespace BakeTextures
