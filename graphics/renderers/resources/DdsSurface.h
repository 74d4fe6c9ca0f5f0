#pragma once
// DDS files: the surface description read from the 128-byte start of a file (magic "DDS " at
// 0, height 12, width 16, depth 24, mip count 28, pixel-format FourCC 84, RGB bit count 88,
// caps2 112; little-endian), the byte sizes of its mip levels, and the reader that stages a
// file's levels and makes its raster. Neither description function reads files or allocates.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zo::IO {
class IStream;
}
namespace tz::graphics {
struct Raster;
}

inline constexpr uint32_t kDdsResourceType = 0x17952E6C; // FNV-1 of "dds"
inline constexpr uint32_t kDdsHeaderBytes = 128;
inline constexpr uint32_t kDdsMostLevels = 16;

struct DdsSurfaceDesc
{
    static constexpr uint32_t kKindMask = 0x7; // 0 uncompressed, 1-5 "DXT1".."DXT5"
    static constexpr uint32_t kCube = 0x10;
    static constexpr uint32_t kVolume = 0x20;

    uint32_t mWidth;
    uint32_t mHeight;
    uint32_t mBitCount;
    uint32_t mKind;
    uint32_t mDepth;    // at least 1
    uint32_t mMipCount; // at least 1
};

// 1 and desc filled when the header's magic is "DDS "; 0 (desc untouched) otherwise.
uint32_t ReadDdsSurfaceDesc(DdsSurfaceDesc& desc, const uint8_t* header);
// sizes[0 .. mip count - 1] receive each level's bytes (compressed: blocks of 4 x 4, at least
// 8 bytes for DXT1 and 16 for the others; uncompressed: width x height x bits / 8, at least 1;
// each further level a quarter of the one before); returns their sum times the depth.
uint64_t ComputeDdsLevelSizes(const DdsSurfaceDesc& desc, uint64_t* sizes);

// A DDS file read into memory, before its raster is made.
struct DdsStaging
{
    DdsSurfaceDesc mDesc{};
    uint32_t mLevelSizes[kDdsMostLevels] = {};
    uint32_t mTotal = 0; // bytes of the data
    std::vector<uint8_t> mData;
};

// Reads the header and the data from the stream's position. Refused: a short read, a wrong
// magic, a width or height of 0, more than 16 levels, sizes past 32 bits, and a cube map
// without room for six chains (its data is six chains, whatever its depth says).
bool ReadDdsBuffer(Zo::IO::IStream* stream, DdsStaging& staging);
// Makes the raster (flags 8; a cube 0x1008 with its six faces; "DXT1".."DXT5", else format 50
// for 8 bits and 21, 24-bit pixels widened with an opaque alpha) and uploads every level; a
// volume texture makes none. The data is freed. False without data, for uncompressed pixels
// of another size than 8, 24 or 32 bits, or when the raster cannot be made.
bool CreateRasterFromDds(DdsStaging& staging, tz::graphics::Raster*& raster);
