/*
 * Turns raster contents into TGA files through one shared writer, as 8-bit grey or 32-bit colour.
 * Single-channel rasters go out as raw bytes; other readable formats are first expanded to 32-bit
 * pixels. A cube is read by stepping the raster's own face field, and its faces are assembled in
 * memory, so a face that cannot be read leaves no partial image on disk.
 */
#include "graphics/core/system/RasterDump.h"

#include "graphics/core/pixor/DXTDecode.h"
#include "graphics/core/system/TgaWriter.h"

#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cstring>
#include <vector>

namespace GraphicsCore {

namespace {

constexpr uint32_t kBackground = 0xFF7F7F7Fu;
// Cells of the cube faces (column, row).
constexpr uint32_t kFaceCells[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};

bool Write(const char* path, uint32_t width, uint32_t height, const void* pixels, int32_t bits)
{
    // The header takes 16-bit sizes, so a larger value would wrap in the casts below. For a cube
    // the limit applies to the whole cross: a face may be at most 16383 pixels wide (4 x 16383 =
    // 65532).
    if (!path || !pixels || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    TgaHeader header;
    InitTgaHeader(header, pixels, uint16_t(width), uint16_t(height), uint8_t(bits));
    header.mImageType = bits == 8 ? 3 : 2; // grey or true colour
    return WriteTgaFile(path, header) == kTgaOk;
}

// Level 0 of the raster's current face as 32-bit pixels; false for a format it cannot read.
bool ReadFace(tz::graphics::Raster* raster, std::vector<uint32_t>& out)
{
    const uint32_t w = raster->width, h = raster->height;
    const uint32_t size = raster->GetLevelSize(0);
    if (size == 0)
        return false;
    std::vector<uint8_t> bytes(size);
    if (!raster->GetPixels(bytes.data(), 0))
        return false;
    out.assign(size_t(w) * h, 0);
    // Bytes per row of 4 x 4 blocks, counting partly covered ones: width 10 gives (10 + 3) / 4 = 3
    // blocks, so 24 bytes for DXT1 and 48 for the other DXT formats.
    const int32_t blockPitch = int32_t((w + 3) / 4) * (raster->format == D3DFMT_DXT1 ? 8 : 16);
    switch (raster->format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        if (bytes.size() < out.size() * 4)
            return false;
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        // The X byte has no defined meaning, so it is forced to 255 to keep the image opaque.
        if (raster->format == D3DFMT_X8R8G8B8)
            for (uint32_t& p : out)
                p |= 0xFF000000u;
        return true;
    case D3DFMT_DXT1:
        Pixor::DecodeDXT1(out.data(), int32_t(w * 4), bytes.data(), blockPitch, int32_t(w), int32_t(h));
        return true;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        Pixor::DecodeDXT3(out.data(), int32_t(w * 4), bytes.data(), blockPitch, int32_t(w), int32_t(h));
        return true;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        Pixor::DecodeDXT5(out.data(), int32_t(w * 4), bytes.data(), blockPitch, int32_t(w), int32_t(h));
        return true;
    default:
        return false;
    }
}

} // namespace

bool DumpPixels32(const char* path, uint32_t width, uint32_t height, const void* pixels)
{
    return Write(path, width, height, pixels, 32);
}

bool DumpPixels8(const char* path, uint32_t width, uint32_t height, const void* pixels)
{
    return Write(path, width, height, pixels, 8);
}

bool DumpRaster(const char* path, tz::graphics::Raster* raster)
{
    if (!raster || raster->width == 0 || raster->height == 0)
        return false;
    const uint32_t w = raster->width, h = raster->height;
    if (raster->format == D3DFMT_L8 || raster->format == D3DFMT_A8)
    {
        std::vector<uint8_t> bytes(raster->GetLevelSize(0));
        if (bytes.size() < size_t(w) * h || !raster->GetPixels(bytes.data(), 0))
            return false;
        return DumpPixels8(path, w, h, bytes.data());
    }
    if (!(raster->flags & tz::graphics::kRasterCube))
    {
        std::vector<uint32_t> pixels;
        return ReadFace(raster, pixels) && DumpPixels32(path, w, h, pixels.data());
    }
    const uint32_t width = 4 * w, height = 3 * h;
    std::vector<uint32_t> cross(size_t(width) * height, kBackground);
    // The loop modifies the caller's raster. A failed face ends it through ok rather than a
    // return, so the original face is put back either way.
    const uint8_t face = raster->face;
    bool ok = true;
    for (uint32_t f = 0; f < 6 && ok; ++f)
    {
        raster->face = uint8_t(f);
        std::vector<uint32_t> pixels;
        ok = ReadFace(raster, pixels);
        // Copied row by row because a cross row is four face rows long. With w = h = 64, face 3 at
        // cell (1, 2) starts at pixel (2 x 64 + 0) x 256 + 64 = 32832.
        for (uint32_t y = 0; ok && y < h; ++y)
            std::memcpy(&cross[size_t(kFaceCells[f][1] * h + y) * width + kFaceCells[f][0] * w],
                        &pixels[size_t(y) * w], size_t(w) * 4);
    }
    raster->face = face;
    return ok && DumpPixels32(path, width, height, cross.data());
}

} // namespace GraphicsCore
