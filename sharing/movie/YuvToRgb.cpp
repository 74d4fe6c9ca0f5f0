/*
 * Turns planar YUV samples into 32-bit pixels with integer additions, using tables that hold the
 * rounded product of each coefficient and sample value. ConvertYuvToRgb checks its arguments
 * before it writes a byte, then walks the rows, looks up the luma and chroma terms of each pixel
 * and clamps the sums. The tables are built once and shared by later calls.
 */
#include "sharing/movie/YuvToRgb.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace Movie {

namespace {

// Per sample value: luma term; B and G terms of U; R and G terms of V.
struct YuvTables
{
    std::array<int16_t, 256> mLuma;
    std::array<int16_t, 256> mBlueU;
    std::array<int16_t, 256> mGreenU;
    std::array<int16_t, 256> mRedV;
    std::array<int16_t, 256> mGreenV;

    YuvTables()
    {
        auto nearest = [](double x) { return static_cast<int16_t>(std::lround(x)); };
        for (int i = 0; i < 256; ++i)
        {
            // Luma 16 gives 0, and 235 gives 1.164 x 219 = 254.9, stored as 255.
            mLuma[i] = nearest(1.164 * (i - 16));
            mBlueU[i] = nearest(2.018 * (i - 128));
            mGreenU[i] = nearest(-0.391 * (i - 128));
            mRedV[i] = nearest(1.596 * (i - 128));
            mGreenV[i] = nearest(-0.813 * (i - 128));
        }
    }
};

const YuvTables& Tables()
{
    // A function-local static is built on the first call, and C++ makes other threads wait until
    // it is ready.
    static const YuvTables tables;
    return tables;
}

uint8_t Clamp(int value)
{
    // Sums can leave the byte range: luma 235 with U 255 gives 255 + 256 = 511, stored as 255,
    // where a plain cast would wrap.
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

} // namespace

int ConvertYuvToRgb(const YuvPlanes& planes, uint32_t width, uint32_t height, uint8_t* destination, uint32_t pitch)
{
    if (planes.mLumaStride % 2 != 0)
        return kYuvOddLumaStride;
    if (pitch % 8 != 0)
        return kYuvPitchNotMultipleOf8;
    const auto address = reinterpret_cast<uintptr_t>(destination);
    if (address % 4 != 0)
        return kYuvDestinationMisaligned;
    const uint32_t firstPixel = address % 8 != 0 ? 1 : 0;
    const YuvTables& t = Tables();
    width &= ~1u;
    for (uint32_t row = 0; row < height; ++row)
    {
        // The cast widens the product where size_t has 64 bits, so large offsets do not wrap.
        const uint8_t* y = planes.mpY + static_cast<size_t>(row) * planes.mLumaStride;
        const uint8_t* u = planes.mpU + static_cast<size_t>(row / 2) * planes.mChromaStride;
        const uint8_t* v = planes.mpV + static_cast<size_t>(row / 2) * planes.mChromaStride;
        uint8_t* out = destination + static_cast<size_t>(row) * pitch;
        for (uint32_t x = firstPixel; x < width; ++x)
        {
            const int luma = t.mLuma[y[x]];
            const uint8_t cb = u[x / 2];
            const uint8_t cr = v[x / 2];
            uint8_t* pixel = out + static_cast<size_t>(x) * 4;
            pixel[0] = Clamp(luma + t.mBlueU[cb]);
            pixel[1] = Clamp(luma + t.mGreenU[cb] + t.mGreenV[cr]);
            pixel[2] = Clamp(luma + t.mRedV[cr]);
            pixel[3] = 255;
        }
    }
    return kYuvConverted;
}

} // namespace Movie
