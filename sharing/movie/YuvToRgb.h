#pragma once
// ConvertYuvToRgb: planar YUV 4:2:0 to 32-bit pixels stored as B, G, R, A (alpha 255), with
// studio-range ITU-R BT.601 coefficients. Each pair of horizontal pixels shares one U and one V
// sample, chroma rows advance every second luma row, and the width is rounded down to even.

#include <cstdint>

namespace Movie {

enum eYuvConvertResult : int
{
    kYuvConverted = 0,
    kYuvOddLumaStride = 2,
    kYuvPitchNotMultipleOf8 = 3,
    kYuvDestinationMisaligned = 4,
};

struct YuvPlanes
{
    const uint8_t* mpY = nullptr;
    const uint8_t* mpU = nullptr;
    const uint8_t* mpV = nullptr;
    uint32_t mLumaStride = 0;
    uint32_t mChromaStride = 0;
};

// Converts width x height pixels into destination rows of pitch bytes. Refuses, converting
// nothing, an odd luma stride, a pitch that is not a multiple of 8 and a destination that is not
// 4-byte aligned; a destination that is 4-byte but not 8-byte aligned leaves each row's first
// pixel unwritten.
int ConvertYuvToRgb(const YuvPlanes& planes, uint32_t width, uint32_t height, uint8_t* destination, uint32_t pitch);

} // namespace Movie
