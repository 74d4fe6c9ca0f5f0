#include "bake/BakePlaceholders.h"

#include <algorithm>
#include <cmath>

uint8_t EncodeSrgbByte(float linear)
{
    const double c = std::clamp(double(linear), 0.0, 1.0);
    const double encoded = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return uint8_t(std::lround(std::clamp(encoded, 0.0, 1.0) * 255.0));
}

uint32_t BakePlaceholderDiffusePixel(const float colour[3], uint8_t alpha)
{
    return uint32_t(alpha) << 24 | uint32_t(EncodeSrgbByte(colour[0])) << 16 | uint32_t(EncodeSrgbByte(colour[1])) << 8 |
           uint32_t(EncodeSrgbByte(colour[2]));
}

BakePlaceholderMaker& BakePlaceholderMakerSlot()
{
    static BakePlaceholderMaker sMaker;
    return sMaker;
}
