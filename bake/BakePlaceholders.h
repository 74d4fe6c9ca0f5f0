#pragma once
// The placeholder textures a creature shows until its bake is done: three 1x1 textures keyed
// (instance word, texture type 0x2F4E681C, group word), 32-bit ARGB pixels. The diffuse pixel is
// the colour encoded with the sRGB transfer curve (each component clamped to 0..1 and rounded
// to 8 bits) under the skinner's alpha byte; the normal and specular pixels are fixed.

#include <cstdint>

class cTexture;

inline constexpr uint32_t kBakePlaceholderTextureType = 0x2F4E681Cu;
inline constexpr uint32_t kBakePlaceholderNormal = 0x80408010u;
inline constexpr uint32_t kBakePlaceholderSpecular = 0x00001000u;

// One component of a linear colour as its sRGB-encoded byte.
uint8_t EncodeSrgbByte(float linear);
// The diffuse placeholder's pixel: alpha << 24 | R << 16 | G << 8 | B.
uint32_t BakePlaceholderDiffusePixel(const float colour[3], uint8_t alpha);

// Makes the three textures (a group word of 0 makes none and leaves its out reference as it
// is). Installed by the texture side of the bake; empty until then, when nothing is made.
struct BakePlaceholderMaker
{
    void (*mMake)(uint32_t instance, const uint32_t groups[3], cTexture** diffuse, cTexture** normal,
                  cTexture** specular, const float colour[3]) = nullptr;
};
BakePlaceholderMaker& BakePlaceholderMakerSlot();
