#pragma once
// One-pixel textures of a solid paint colour: the placeholders a creature shows until its
// bake is done, and the creature's paint textures. Each is a 1 x 1 A8R8G8B8 texture keyed
// (instance, texture type 0x2F4E681C, group).

#include <cstdint>

class cTexture;
class cTextureManager;
struct BakePlaceholderPart;

namespace Skinner {

// The alpha byte of the diffuse paint pixel (0 unless the paint sets one).
uint8_t& PaintAlphaByte();

// Makes the texture of the key holding the pixel. A group of 0 makes nothing (out, when given,
// is left as it is). The texture is handed out through out (one use, held through
// TexturePtrAssign) when given; without out the manager keeps it. False when nothing was made.
bool MakeSolidTexture(cTextureManager& textures, uint32_t instance, uint32_t group, uint32_t pixel, cTexture** out);

// The three paint textures under the instance: the diffuse one of the colour (sRGB-encoded,
// under the paint alpha), the normal one (0x80408010) and the specular one (0x00001000); a
// third group of 0 makes no specular texture. With painted parts (count above 0) the diffuse
// one shows them (MakePartPaintTexture). Always true.
bool MakeSolidColourTextures(cTextureManager& textures, uint32_t instance, uint32_t diffuseGroup, uint32_t normalGroup,
                             uint32_t specularGroup, cTexture** diffuse, cTexture** normal, cTexture** specular,
                             const float colour[3], const BakePlaceholderPart* parts = nullptr, uint32_t count = 0);

// The diffuse texture under the key, kBakePlaceholderPartSide a side: the colour
// (sRGB-encoded, under the paint alpha) with each part's rectangle in the part's colour
// (BakePlaceholderPartPixels). Handed out through out like MakeSolidTexture; false when nothing
// was made (a group of 0 makes nothing).
bool MakePartPaintTexture(cTextureManager& textures, uint32_t instance, uint32_t group, const float colour[3],
                          const BakePlaceholderPart* parts, uint32_t count, cTexture** out);

// Installs the maker of the placeholder textures over the texture manager (null uninstalls:
// then no placeholder is made).
void InstallSolidColourTextureMaker(cTextureManager* textures);

} // namespace Skinner
