#pragma once
// How the texture store stage compresses a read-back map, from the bake settings' compression
// value (property 0x052F7B17, a 32-bit integer): 500 and up DXT5, 300 to 499 DXT3, 100 to 299
// DXT1, the quality being the value less 500, 300 or 100, which must lie in 0 to 99. Any other
// value, an absent one or one of another type leaves the map uncompressed; the normal and
// specular map is never compressed.

#include "bake/stages/textures/BakeMaps.h"

#include <cstdint>

class cPropertyList;

namespace BakeTextures {

inline constexpr uint32_t kPropCompression = 0x052F7B17u;

// Image format codes of the compressed levels.
enum CompressedFormat : int32_t
{
    kFormatDXT1 = 4,
    kFormatDXT3 = 5,
    kFormatDXT5 = 6,
};

struct MapCompression
{
    int32_t mFormat = 0;
    int32_t mQuality = 0;
};

// True with the format and quality when the map is to be compressed.
bool ChooseMapCompression(const cPropertyList* settings, BakeMap map, MapCompression& out);

} // namespace BakeTextures
