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

std::vector<uint32_t> BakePlaceholderPartPixels(uint32_t side, const float colour[3], const BakePlaceholderPart* parts,
                                                uint32_t count, uint8_t alpha)
{
    std::vector<uint32_t> pixels(size_t(side) * side, BakePlaceholderDiffusePixel(colour, alpha));
    const float texel = side ? 1.0f / float(side) : 0.0f;
    for (uint32_t i = 0; parts && i < count; ++i)
    {
        const BakePlaceholderPart& part = parts[i];
        const uint32_t pixel = BakePlaceholderDiffusePixel(part.mColour, alpha);
        for (uint32_t y = 0; y < side; ++y)
        {
            const float v = (float(y) + 0.5f) * texel;
            if (v < part.mRect[1] - texel || v > part.mRect[3] + texel)
                continue;
            for (uint32_t x = 0; x < side; ++x)
            {
                const float u = (float(x) + 0.5f) * texel;
                if (u >= part.mRect[0] - texel && u <= part.mRect[2] + texel)
                    pixels[size_t(y) * side + x] = pixel;
            }
        }
    }
    return pixels;
}

BakePlaceholderMaker& BakePlaceholderMakerSlot()
{
    static BakePlaceholderMaker sMaker;
    return sMaker;
}
