/*
 * Pairs raw heap storage with the driver's raster object, and paints level 0 of 32-bit rasters
 * from a pixel array built in memory. FillRaster and DrawMissingPattern both upload through
 * SetEveryFace, which leaves face 0 selected.
 */
#include "graphics/core/textures/Rasters.h"

#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cstdlib>
#include <new>
#include <vector>

using tz::graphics::Raster;

namespace {

bool SetEveryFace(Raster* raster, const std::vector<uint32_t>& pixels)
{
    const uint32_t faces = (raster->flags & tz::graphics::kRasterCube) ? 6 : 1;
    bool ok = true;
    for (uint32_t f = 0; f < faces; ++f)
    {
        raster->face = uint8_t(f);
        // SetPixels stands before ok so that the remaining faces are still tried after one fails.
        ok = raster->SetPixels(pixels.data(), 0) && ok;
    }
    raster->face = 0;
    return ok;
}

} // namespace

Raster* CreateRaster(uint32_t width, uint32_t height, uint32_t levels, uint32_t flags, uint32_t format)
{
    void* storage = ::operator new(sizeof(Raster), std::nothrow);
    if (!storage)
        return nullptr;
    // Init builds the raster inside this storage; if it fails, the storage is still ours to free.
    Raster* raster = Raster::Init(storage, width, height, levels, flags, format);
    if (!raster)
    {
        ::operator delete(storage);
        return nullptr;
    }
    return raster;
}

void DestroyRaster(Raster* raster)
{
    if (!raster)
        return;
    // The Direct3D object goes first, while the record that refers to it still exists.
    raster->Release();
    ::operator delete(raster);
}

bool FillRaster(Raster* raster, uint32_t argb)
{
    if (!raster || raster->format != 21)
        return false;
    return SetEveryFace(raster, std::vector<uint32_t>(size_t(raster->width) * raster->height, argb));
}

bool DrawMissingPattern(Raster* raster)
{
    if (!raster || raster->format != 21)
        return false;
    const int32_t w = raster->width, h = raster->height;
    std::vector<uint32_t> pixels(size_t(w) * h);
    // Pixel (100, 150) is red because |100 + 150 - 256| = 6, while (100, 50) is white with
    // distances 50 and 106. The coordinates are signed so that the differences can go below zero.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            pixels[size_t(y) * w + x] = (std::abs(x - y) < 8 || std::abs(x + y - 256) < 8) ? 0xFFFF0000u : 0xFFFFFFFFu;
    return SetEveryFace(raster, pixels);
}
