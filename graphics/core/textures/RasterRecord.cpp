/*
 * Converts between the stored raster record, its in-memory form and a live raster. Loading goes
 * through ReadRasterRecord, which validates sizes without touching the driver, and then
 * CreateRasterFromRecord, which uploads the blocks; WriteRasterRecord goes straight from a live
 * raster to the stream. Blocks run level by level with the faces inside each level, and the
 * raster's face field selects the face that pixel calls work on.
 */
#include "graphics/core/textures/RasterRecord.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <algorithm>

namespace {

constexpr uint32_t kRenderTargetBit = 1;
constexpr uint32_t kMaxSide = 65535;

// Halves the longer side until it reaches 1: 256 x 64 passes through 128, 64, 32, 16, 8, 4, 2 and
// 1, giving 9 levels.
uint32_t FullChainLevels(uint32_t width, uint32_t height)
{
    uint32_t m = std::max(width, height), n = 1;
    while (m > 1) {
        m >>= 1;
        ++n;
    }
    return n;
}

bool ReadWord(Zo::IO::IStream* stream, uint32_t& value)
{
    return Zo::IO::ReadUint32(stream, value, Zo::IO::kEndianLittle);
}

} // namespace

uint32_t RasterLevelBytes(uint32_t format, uint32_t flags, uint32_t width, uint32_t height, uint32_t level)
{
    // A raster description on the stack is enough to work out sizes, so no Direct3D object is
    // made. Width and height are cut to 16 bits here, so callers must keep them at 65535 or below,
    // as ReadRasterRecord does first.
    tz::graphics::Raster shape{};
    shape.format = format;
    shape.flags = flags & ~tz::graphics::kRasterVolume;
    shape.width = uint16_t(width);
    shape.height = uint16_t(height);
    shape.bitsPerPixel = uint8_t(tz::graphics::Raster::GetBitsPerPixel(format));
    if (shape.bitsPerPixel == 0)
        return 0;
    return shape.GetLevelSize(level);
}

bool ReadRasterRecord(Zo::IO::IStream* stream, RasterRecord& record)
{
    record = RasterRecord{};
    if (!stream)
        return false;
    // Filled as a local and moved out at the end, so a failure at any point leaves the caller's
    // record empty, not half read.
    RasterRecord r;
    if (!ReadWord(stream, r.mVersion) || r.mVersion >= 2 || !ReadWord(stream, r.mWidth) ||
        !ReadWord(stream, r.mHeight) || !ReadWord(stream, r.mLevels) || !ReadWord(stream, r.mFlags) ||
        !ReadWord(stream, r.mFormat))
        return false;
    if (r.mWidth == 0 || r.mHeight == 0 || r.mWidth > kMaxSide || r.mHeight > kMaxSide)
        return false;
    if (r.mLevels == 0 || r.mLevels > FullChainLevels(r.mWidth, r.mHeight))
        return false;
    if (r.mFlags & tz::graphics::kRasterVolume)
        return false;
    r.mFaces = (r.mVersion == 1 && (r.mFlags & tz::graphics::kRasterCube)) ? 6 : 1;
    uint32_t left = 0;
    // Each level needs at least its 4-byte size word, so 35 bytes left can hold no more than 8
    // levels. This is checked before the block list is sized.
    if (!Zo::IO::GetBytesLeft(stream, left) || left / 4 < r.mLevels)
        return false;
    r.mBlocks.resize(size_t(r.mLevels) * r.mFaces);
    for (uint32_t level = 0; level < r.mLevels; ++level) {
        uint32_t size = 0;
        if (!ReadWord(stream, size))
            return false;
        const uint32_t expected = RasterLevelBytes(r.mFormat, r.mFlags, r.mWidth, r.mHeight, level);
        // The stored size must equal the computed one, so it never decides an allocation by
        // itself; an unknown format gives 0 and is refused.
        if (expected == 0 || size != expected)
            return false;
        for (uint32_t face = 0; face < r.mFaces; ++face) {
            // Checked again for each face, because the size word appears once per level while a
            // cube has six blocks behind it.
            if (!Zo::IO::GetBytesLeft(stream, left) || left < size)
                return false;
            std::vector<uint8_t>& block = r.mBlocks[size_t(level) * r.mFaces + face];
            block.resize(size);
            if (!Zo::IO::ReadBytes(stream, block.data(), size))
                return false;
        }
    }
    record = std::move(r);
    return true;
}

tz::graphics::Raster* CreateRasterFromRecord(const RasterRecord& record)
{
    // The block count must match before indexing: with 6 faces, level 2 face 3 is block 2 * 6 + 3
    // = 15.
    if (record.mBlocks.size() != size_t(record.mLevels) * record.mFaces || record.mLevels == 0)
        return nullptr;
    tz::graphics::Raster* raster =
        CreateRaster(record.mWidth, record.mHeight, record.mLevels, record.mFlags, record.mFormat);
    if (!raster)
        return nullptr;
    // The raster may not end up with the level count asked for, and uploading to a different chain
    // would not match the record.
    bool ok = raster->levelCount == record.mLevels;
    for (uint32_t level = 0; ok && level < record.mLevels; ++level)
        for (uint32_t face = 0; ok && face < record.mFaces; ++face) {
            const std::vector<uint8_t>& block = record.mBlocks[size_t(level) * record.mFaces + face];
            raster->face = uint8_t(face);
            // SetPixels is given no length, so the block size is compared first to keep it from
            // reading past the end.
            ok = block.size() == raster->GetLevelSize(level) && raster->SetPixels(block.data(), level);
        }
    raster->face = 0;
    if (!ok) {
        DestroyRaster(raster);
        return nullptr;
    }
    return raster;
}

bool WriteRasterRecord(tz::graphics::Raster* raster, Zo::IO::IStream* stream)
{
    if (!raster || !stream)
        return false;
    const uint32_t levels = raster->levelCount;
    const uint32_t faces = (raster->flags & tz::graphics::kRasterCube) ? 6 : 1;
    const uint32_t header[6] = {kRasterRecordVersion, raster->width, raster->height, levels,
                                raster->flags & ~kRenderTargetBit, raster->format};
    if (!Zo::IO::WriteUint32Array(stream, header, 6, Zo::IO::kEndianLittle))
        return false;
    // Reading the faces back changes the selected one, so the caller's choice is put back at the
    // end, also after a failure.
    const uint8_t savedFace = raster->face;
    std::vector<uint8_t> pixels;
    bool ok = true;
    for (uint32_t level = 0; ok && level < levels; ++level) {
        const uint32_t size = raster->GetLevelSize(level);
        // Data goes out as it is read, so a failure part way leaves an incomplete record in the
        // stream.
        ok = Zo::IO::WriteUint32(stream, size, Zo::IO::kEndianLittle);
        pixels.resize(size);
        for (uint32_t face = 0; ok && face < faces; ++face) {
            raster->face = uint8_t(face);
            ok = raster->GetPixels(pixels.data(), level) && Zo::IO::WriteBytes(stream, pixels.data(), size);
        }
    }
    raster->face = savedFace;
    return ok;
}
