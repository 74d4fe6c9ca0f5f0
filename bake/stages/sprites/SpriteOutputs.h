#pragma once
// What a model's sprite bake leaves behind: the four sprite textures' keys (beside the model's
// key: its instance, the raster type, its group with the low 16 bits 0x2800 and 0x2801 for the
// first pass's top view and side atlas, 0x2C00 and 0x2C01 for the second's), the properties
// naming them in the model's list with the sprite half-extent, and the mip chain of a captured
// view, compressed level by level with the pass's format.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstddef>
#include <cstdint>

class cPropertyList;
namespace OV::Graphics {
class cImageLevel;
class cMipChain;
} // namespace OV::Graphics

namespace BakeSprites {

inline constexpr uint32_t kRasterType = 0x2F4E681Cu;
inline constexpr uint32_t kPropModelKey = 0x00F9EFBBu;   // key: the model's key
inline constexpr uint32_t kPropTopViews = 0xD124FCE7u;   // key array: first pass, second pass
inline constexpr uint32_t kPropSideAtlases = 0xD124FCE4u; // key array: first pass, second pass
inline constexpr uint32_t kPropHalfExtent = 0x04057881u; // float: t

// The two passes: the viewer's render pass, the compression format (6 DXT5, 4 DXT1, negative:
// none), its quality and the key byte.
struct SpritePass
{
    int32_t mRenderPass;
    int32_t mFormat;
    int32_t mQuality;
    uint8_t mKeyByte;
};
inline constexpr SpritePass kSpritePasses[2] = {{5, 6, 50, 0x28}, {6, 4, 50, 0x2C}};

// The key of a pass's top view (sideAtlas false) or side atlas beside the model's key.
Zo::ResourceKey SpriteKey(const Zo::ResourceKey& model, const SpritePass& pass, bool sideAtlas);

// The two key arrays and t written into the list.
void WriteSpriteProperties(cPropertyList& list, const Zo::ResourceKey& model, float t);

// The mip chain of a kind-2 level in *holder (one reference): with a format of 0 or more each
// level compressed to it at the quality (a level whose compression fails stays an empty level
// in its slot); a negative format keeps the levels uncompressed. The chain starts at its level
// firstLevel (the larger ones are dropped before any compression). False, nothing made, when
// the chain cannot be built or has no level firstLevel.
bool BuildSpriteMips(OV::Graphics::cImageLevel* image, int32_t format, int32_t quality,
                     OV::Graphics::cMipChain** holder, size_t firstLevel = 0);

// BuildSpriteMips in its two steps: the uncompressed chain from its level firstLevel (false,
// nothing made, as there), then each of its levels compressed (a new level with one reference;
// an empty level when the compression fails).
bool BuildSpriteLevels(OV::Graphics::cImageLevel* image, OV::Graphics::cMipChain** holder, size_t firstLevel);
OV::Graphics::cImageLevel* CompressSpriteLevel(OV::Graphics::cImageLevel* level, int32_t format, int32_t quality);

} // namespace BakeSprites
