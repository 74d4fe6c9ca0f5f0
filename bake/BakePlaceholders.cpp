/*
 * Computes the pixels of the placeholder textures and holds the slot through which their maker is
 * installed. Colours arrive linear, are encoded to sRGB bytes and are packed into ARGB words,
 * either as one pixel or as a square image with the rectangles of the parts painted over a base
 * colour.
 */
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

namespace {

// The first and last of the side texels in a row (or column) whose centre (i + 0.5) / side lies
// from low - 1 / side to high + 1 / side; false when none does (a span of no number included).
bool GrownTexelSpan(float low, float high, uint32_t side, uint32_t& first, uint32_t& last)
{
    // Solves (i + 0.5) / side >= low - 1 / side for i. With side 128, low 0.25 gives 30.5, so
    // texel 31, and high 0.5 gives 64.5, so texel 64.
    const double from = std::ceil(double(low) * side - 1.5);
    const double to = std::floor(double(high) * side + 0.5);
    // Written as a negation so that NaN, which fails every comparison, is rejected too.
    if (!(from <= to) || to < 0.0 || from > double(side) - 1.0)
        return false;
    // Clamped before the cast, as converting a negative double to an unsigned integer is
    // undefined.
    first = from > 0.0 ? uint32_t(from) : 0;
    last = to < double(side) - 1.0 ? uint32_t(to) : side - 1;
    return true;
}

} // namespace

std::vector<uint32_t> BakePlaceholderPartPixels(uint32_t side, const float colour[3], const BakePlaceholderPart* parts,
                                                uint32_t count, uint8_t alpha)
{
    std::vector<uint32_t> pixels(size_t(side) * side, BakePlaceholderDiffusePixel(colour, alpha));
    for (uint32_t i = 0; parts && side && i < count; ++i)
    {
        const BakePlaceholderPart& part = parts[i];
        uint32_t x0, x1, y0, y1;
        if (!GrownTexelSpan(part.mRect[0], part.mRect[2], side, x0, x1) ||
            !GrownTexelSpan(part.mRect[1], part.mRect[3], side, y0, y1))
            continue;
        const uint32_t pixel = BakePlaceholderDiffusePixel(part.mColour, alpha);
        for (uint32_t y = y0; y <= y1; ++y)
        {
            uint32_t* row = pixels.data() + size_t(y) * side;
            // x1 is the last texel included, hence the + 1 for the end of the range.
            std::fill(row + x0, row + x1 + 1, pixel);
        }
    }
    return pixels;
}

BakePlaceholderMaker& BakePlaceholderMakerSlot()
{
    static BakePlaceholderMaker sMaker;
    return sMaker;
}
