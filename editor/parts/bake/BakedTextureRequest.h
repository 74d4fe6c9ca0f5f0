#pragma once
// The placeholder textures of a creature's bake, asked for under the bake's key: the instance
// word and three group words that keep the upper 16 bits of the base group word and take
// 0x2900 (diffuse), 0x2901 (normal) and 0x2902 (specular) below; the specular one only while
// the application switch kBakeSpecularSwitch is on (its group word is 0 otherwise).

#include <cstdint>

class cTexture;
struct BakePlaceholderPart;

inline constexpr uint32_t kBakeSpecularSwitch = 0xDDAACB8Du;

// The three group words.
void BakedTextureGroups(uint32_t baseGroup, bool withSpecular, uint32_t out[3]);
// The placeholders in the tint; with painted parts (count above 0) the diffuse one shows each
// part's rectangle in its colour (the placeholder maker's painted-parts texture).
void RequestBakedTextures(uint32_t instance, uint32_t baseGroup, cTexture*& diffuse, cTexture*& normal,
                          cTexture*& specular, const float tint[3], const BakePlaceholderPart* parts = nullptr,
                          uint32_t count = 0);
