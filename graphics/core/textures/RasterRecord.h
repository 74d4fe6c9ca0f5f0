#pragma once
// The raster record (resource type 0x2F4E681C): a texture with every level of every face.
// All words little-endian u32:
//   0 version (below 2; written as 1)      4 width      8 height      12 level count L
//   16 raster flags (version 1: 0x1000 = cube of six faces; version 0 always one face)
//   20 format (Direct3D 9 code or "DXT1".."DXT5")
//   24 per level 0..L-1: u32 byte size S, then one block of S bytes per face (faces 0..5).
// Reading is checked whole before anything is made: width and height 1..65535, 1 to the
// full chain of levels, no volume rasters, every S exactly that level's size for the format
// and within the bytes left.

#include <cstdint>
#include <vector>

namespace Zo::IO {
class IStream;
}
namespace tz::graphics {
struct Raster;
}

struct RasterRecord
{
    uint32_t mVersion = 1;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mLevels = 0;
    uint32_t mFlags = 0;
    uint32_t mFormat = 0;
    uint32_t mFaces = 1;
    // Level-major: block of (level, face) at level * mFaces + face.
    std::vector<std::vector<uint8_t>> mBlocks;
};

inline constexpr uint32_t kRasterRecordVersion = 1;

// Bytes of one face of a level of a raster of that size and format; 0 for a format without
// a known pixel size.
uint32_t RasterLevelBytes(uint32_t format, uint32_t flags, uint32_t width, uint32_t height, uint32_t level);
// Reads and checks a record from the stream's position; false (record emptied) on any fault.
bool ReadRasterRecord(Zo::IO::IStream* stream, RasterRecord& record);
// Makes the raster the record describes and uploads every block; face 0 is left selected.
// Null when the driver refuses it.
tz::graphics::Raster* CreateRasterFromRecord(const RasterRecord& record);
// Writes the raster as a record (version 1, its flags without the render-target bit);
// false when a level cannot be read back or the stream refuses a write.
bool WriteRasterRecord(tz::graphics::Raster* raster, Zo::IO::IStream* stream);
