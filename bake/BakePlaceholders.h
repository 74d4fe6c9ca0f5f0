#pragma once
// The placeholder textures a creature shows until its bake is done: three 1x1 textures keyed
// (instance word, texture type 0x2F4E681C, group word), 32-bit ARGB pixels, the diffuse one
// larger where it shows painted parts in their colours. The diffuse pixel is
// the colour encoded with the sRGB transfer curve (each component clamped to 0..1 and rounded
// to 8 bits) under the skinner's alpha byte; the normal and specular pixels are fixed.

#include <cstdint>
#include <vector>

class cTexture;

inline constexpr uint32_t kBakePlaceholderTextureType = 0x2F4E681Cu;
inline constexpr uint32_t kBakePlaceholderNormal = 0x80408010u;
inline constexpr uint32_t kBakePlaceholderSpecular = 0x00001000u;

// One component of a linear colour as its sRGB-encoded byte.
uint8_t EncodeSrgbByte(float linear);
// The diffuse placeholder's pixel: alpha << 24 | R << 16 | G << 8 | B.
uint32_t BakePlaceholderDiffusePixel(const float colour[3], uint8_t alpha);

// A part's rectangle of the creature's texture (u from mRect[0] to mRect[2], v from mRect[1] to
// mRect[3]) and the colour the part is painted.
struct BakePlaceholderPart
{
    float mRect[4];
    float mColour[3];
};

// The side of a diffuse placeholder that shows painted parts.
inline constexpr uint32_t kBakePlaceholderPartSide = 128;

// The pixels (row by row, v down the rows) of a diffuse placeholder side x side: the colour's
// pixel all over, and each part's colour (a later part over an earlier one) on the texels whose
// centre lies in its rectangle grown by one texel on every side, so that filtering at its edge
// reads the part's own colour.
std::vector<uint32_t> BakePlaceholderPartPixels(uint32_t side, const float colour[3], const BakePlaceholderPart* parts,
                                                uint32_t count, uint8_t alpha);

// Makes the three textures (a group word of 0 makes none and leaves its out reference as it
// is); with painted parts (count above 0) the diffuse one is kBakePlaceholderPartSide a side and
// shows them (BakePlaceholderPartPixels). Installed by the texture side of the bake; empty until
// then, when nothing is made.
struct BakePlaceholderMaker
{
    void (*mMake)(uint32_t instance, const uint32_t groups[3], cTexture** diffuse, cTexture** normal,
                  cTexture** specular, const float colour[3], const BakePlaceholderPart* parts,
                  uint32_t count) = nullptr;
};
BakePlaceholderMaker& BakePlaceholderMakerSlot();
