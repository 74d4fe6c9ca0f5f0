#pragma once
// Rasters made in memory for the renderer's own use: a raster record on the heap with its
// Direct3D object made through the graphics driver, and the built-in "missing" pattern.

#include <cstdint>

namespace tz::graphics {
struct Raster;
}

// A raster of the size, level count (0: a full chain for textures), driver flags and format;
// null when the driver cannot make it.
tz::graphics::Raster* CreateRaster(uint32_t width, uint32_t height, uint32_t levels, uint32_t flags, uint32_t format);
// Releases its Direct3D object and frees it; null does nothing.
void DestroyRaster(tz::graphics::Raster* raster);
// Level 0 (every face of a cube) filled with one A8R8G8B8 pixel value; false when it cannot
// be written.
bool FillRaster(tz::graphics::Raster* raster, uint32_t argb);
// Level 0 of a 256 x 256 A8R8G8B8 raster (every face of a cube): red 0xFFFF0000 where
// |x - y| < 8 or |x + y - 256| < 8, white elsewhere.
bool DrawMissingPattern(tz::graphics::Raster* raster);
