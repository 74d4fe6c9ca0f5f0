#pragma once
// Raster dumps for debugging: a raster, or a block of 32-bit or 8-bit pixels, written as an
// uncompressed TGA file (true colour for 32 bits, greyscale for 8; see TgaWriter.h). DXT rasters are decoded
// to 32 bits; a cube raster becomes one image of 4 x 3 faces laid out as a cross on grey
// (127, 127, 127, 255): face 0 at cell (2, 1), 1 at (0, 1), 2 at (1, 0), 3 at (1, 2), 4 at
// (1, 1), 5 at (3, 1) (column, row).

#include <cstdint>

namespace tz::graphics {
struct Raster;
}

namespace GraphicsCore {

// pixels: width x height, rows from the top; 32-bit pixels as B, G, R, A bytes.
bool DumpPixels32(const char* path, uint32_t width, uint32_t height, const void* pixels);
bool DumpPixels8(const char* path, uint32_t width, uint32_t height, const void* pixels);
// False for a raster without pixels, a format it cannot read, or a file it cannot write.
bool DumpRaster(const char* path, tz::graphics::Raster* raster);

} // namespace GraphicsCore
