#pragma once
// The sub-pixel colour filter: a grey image (0..126) rendered at three times the horizontal or
// vertical resolution becomes one colour-cube index per output pixel. The grey common to each
// sample triple is taken out, the rest of the coverage is spread over five neighbouring
// sub-pixels with fixed weights and error carry, and each sub-pixel is quantised to 0..12.

#include <cstdint>

namespace ZoText {

struct FontMemory;

inline constexpr uint16_t kSubpixelDefault = 0x0100;
inline constexpr uint16_t kSubpixelRgb = 0x1000;
inline constexpr uint16_t kSubpixelBgr = 0x2000;
inline constexpr uint16_t kSubpixelVertical = 0x4000;
inline constexpr uint16_t kSubpixelVerticalReversed = 0x8000;
inline constexpr int kColourCubeLevels = 13;
inline constexpr int kColourCubeSize = 13 * 13 * 13;

struct SubpixelImage
{
    uint8_t* bitmap; // rows top first, replaced by the filtered one
    bool engineOwned; // the bitmap is the memory context's (scratch slot 5 or a block)
    int32_t width, height, stride;
    // 26.6: the left edge and the other horizontal bearing; the two vertical bearings.
    int32_t left, horizontalBearing, verticalLeft, verticalTop;
    // 16.16: the two horizontal values and the advance.
    int32_t linearX, linearY, advance;
};

// Filters one line of count samples (changed in place) into 3 x ((count + 6) / 3) work entries,
// each clamped to 12. tableBPhase: the phase (0..2, the first sample's being 2) at which the
// second weight table applies.
void SubpixelFilter_Line(uint8_t* samples, int32_t count, int32_t sampleStep, int32_t tableBPhase, uint8_t* work);

// Filters image by flags (one of the five filters) through the 2,197-entry colour cube; the
// output comes from allocate when it gives memory, else from the engine; the input is released
// when the engine owned it.
using SubpixelAllocateFn = void* (*)(void* user, uint32_t size);
void SubpixelFilter_Apply(FontMemory* mem, SubpixelImage* image, uint16_t flags, const uint8_t* cube,
                          SubpixelAllocateFn allocate, void* user);

} // namespace ZoText
