#pragma once
// The colour reducer: a histogram of one or more 32-bit images, a palette of at most n
// colours by Wu's variance-minimising quantiser (greedy orthogonal bipartition of the RGB
// cube on 6 bits per channel), an inverse table from colour to palette index, and the
// remapping of 32-bit pixels to indices with optional error diffusion.

#include <cstdint>

namespace Pixor {

struct ImageInfo;
struct PaletteEntry;
struct ColorReducer;

// 64 x 64 x 64 palette indices after a header, indexed
// (red >> 2) * 4096 + (green >> 2) * 64 + (blue >> 2).
struct InverseColorTable
{
    uint32_t mType; // 'INVW'
    uint32_t mSize; // 262160
    uint8_t mZero;
    uint8_t mBits[3]; // 6, 6, 6
    uint8_t mZero2[4];
    uint8_t mIndex[64 * 64 * 64];
};
static_assert(sizeof(InverseColorTable) == 262160);

// Dither modes of RemapToPalette; others count as Floyd-Steinberg.
constexpr int32_t kDitherNone = 0;
constexpr int32_t kDitherFloydSteinberg = 1;
constexpr int32_t kDitherBurkes = 2;
constexpr int32_t kDitherStucki = 3;

// A new reducer with empty tables; null when out of memory.
ColorReducer* CreateColorReducer();
// Adds every pixel of the width x height image that info describes (32 bits per pixel only).
bool AddColorReducerImage(ColorReducer* reducer, const ImageInfo* info, const void* pixels, int32_t pitch);
// The palette of colourCount + 1 entries (blue, green, red, alpha; free with Pixor::Free),
// the colours beyond those found zero; with inverseTable, a new inverse table (free with
// Pixor::Free); with coloursFound, the number of colours. Destroys the reducer in every
// case. Null when out of memory or colourCount is outside 1..256.
PaletteEntry* BuildColorReducerPalette(ColorReducer* reducer, int32_t colourCount, InverseColorTable** inverseTable,
                                       int32_t* coloursFound);
// Maps each 32-bit pixel to an index: 255 below alpha 250, else through the inverse table;
// with a dither mode, spreads each pixel's error (capped at +64) into the source pixels
// that follow. info carries the palette. False without a table or for another source depth.
bool RemapToPalette(uint8_t* indices, const ImageInfo* info, int32_t indexPitch, void* pixels, int32_t pixelPitch,
                    int32_t bitsPerPixel, const InverseColorTable* inverseTable, int32_t ditherMode, int32_t width,
                    int32_t height);

} // namespace Pixor
