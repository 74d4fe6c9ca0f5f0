/*
 * Loads a DDS texture in two steps: the stream is checked and read into a staging buffer, then a
 * raster is made from that buffer. ReadDdsBuffer parses the header, computes the level sizes and
 * takes in the pixel data in one read. CreateRasterFromDds walks the same level sizes to cut that
 * data into faces and levels, so both steps must agree on the layout. The staging struct is all
 * that passes between them, and creating the raster empties its data.
 */
#include "graphics/renderers/resources/DdsSurface.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x20534444; // "DDS "
constexpr uint32_t kCaps2Cube = 0x200;
constexpr uint32_t kCaps2Volume = 0x200000;
constexpr uint32_t kCubeFaces = 6;
constexpr uint32_t kRasterFlags = 8;
constexpr uint32_t kCubeRasterFlags = 0x1008;
constexpr uint32_t kFormatL8 = 50;
constexpr uint32_t kFormatA8R8G8B8 = 21;

// Built byte by byte, so the little-endian value comes out the same whatever the host's byte order
// or the pointer's alignment.
uint32_t Word(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

} // namespace

// Offsets count from the magic word, so each is 4 more than in the header structure that follows
// it. On a wrong magic it returns 0 and leaves desc untouched.
uint32_t ReadDdsSurfaceDesc(DdsSurfaceDesc& desc, const uint8_t* header)
{
    if (!header || Word(header) != kMagic)
        return 0;
    desc.mHeight = Word(header + 12);
    desc.mWidth = Word(header + 16);
    desc.mBitCount = Word(header + 88);
    const uint32_t fourCC = Word(header + 84);
    // Stays 0 for any code other than DXT1 to DXT5; such a file is then handled as uncompressed,
    // by its bit count.
    desc.mKind = 0;
    for (uint32_t k = 1; k <= 5; ++k)
        if (fourCC == FourCC('D', 'X', 'T', char('0' + k)))
            desc.mKind = k;
    const uint32_t caps2 = Word(header + 112);
    if (caps2 & kCaps2Cube)
        desc.mKind |= DdsSurfaceDesc::kCube;
    if (caps2 & kCaps2Volume)
        desc.mKind |= DdsSurfaceDesc::kVolume;
    // Zero depth or mip count is read as 1, so a plain image still has one level and the product
    // with the depth is not zero.
    desc.mDepth = std::max<uint32_t>(Word(header + 24), 1);
    desc.mMipCount = std::max<uint32_t>(Word(header + 28), 1);
    return 1;
}

// The caller provides room in sizes for mMipCount entries; ReadDdsBuffer checks that count first.
uint64_t ComputeDdsLevelSizes(const DdsSurfaceDesc& desc, uint64_t* sizes)
{
    // Wide enough for any header: the caller refuses what passes 32 bits.
    using Wide = unsigned __int128;
    const uint32_t kind = desc.mKind & DdsSurfaceDesc::kKindMask;
    Wide first = 0;
    uint64_t least = 1;
    if (kind >= 1 && kind <= 5) {
        // Blocks cover 4x4 pixels, so sides round up: 5x5 counts as 8x8, which is 32 bytes in DXT1
        // and 64 in the other kinds.
        const Wide w = (Wide(desc.mWidth) + 3) / 4 * 4, h = (Wide(desc.mHeight) + 3) / 4 * 4;
        first = kind == 1 ? w * h / 2 : w * h;
        least = kind == 1 ? 8 : 16;
    } else {
        first = Wide(desc.mWidth) * desc.mHeight * desc.mBitCount / 8;
    }
    const auto clamp = [](Wide v) { return v > Wide(UINT64_MAX) ? UINT64_MAX : uint64_t(v); };
    Wide sum = 0;
    for (uint32_t i = 0; i < desc.mMipCount; ++i) {
        // Each level is a quarter of the one above, but at least one block or byte: 64x64 DXT1
        // gives 2048, 512, 128, 32, 8, 8, 8.
        sizes[i] = std::max(i == 0 ? clamp(first) : sizes[i - 1] / 4, least);
        sum += sizes[i];
    }
    return clamp(sum * desc.mDepth);
}

bool ReadDdsBuffer(Zo::IO::IStream* stream, DdsStaging& staging)
{
    staging = DdsStaging{};
    uint8_t header[kDdsHeaderBytes];
    if (!stream || !Zo::IO::ReadBytes(stream, header, kDdsHeaderBytes))
        return false;
    DdsSurfaceDesc desc{};
    if (!ReadDdsSurfaceDesc(desc, header) || desc.mWidth == 0 || desc.mHeight == 0 || desc.mMipCount > kDdsMostLevels)
        return false;
    uint64_t sizes[kDdsMostLevels];
    uint64_t total = ComputeDdsLevelSizes(desc, sizes);
    if (desc.mKind & DdsSurfaceDesc::kCube) {
        // Six chains, whatever the depth word says.
        uint64_t chain = 0;
        for (uint32_t i = 0; i < desc.mMipCount; ++i)
            chain += sizes[i];
        // The larger value wins, so a chain sum that wrapped in 64 bits cannot hide the clamped
        // total from the limit below.
        total = std::max(total, chain * kCubeFaces);
    }
    // No level exceeds the total, so this limit also makes the 32-bit casts below lossless.
    if (total > UINT32_MAX)
        return false;
    // The data must be there before anything is allocated for it.
    uint32_t left = 0;
    if (!Zo::IO::GetBytesLeft(stream, left) || left < total)
        return false;
    staging.mDesc = desc;
    for (uint32_t i = 0; i < desc.mMipCount; ++i)
        staging.mLevelSizes[i] = uint32_t(sizes[i]);
    staging.mTotal = uint32_t(total);
    staging.mData.resize(total);
    if (total && !Zo::IO::ReadBytes(stream, staging.mData.data(), uint32_t(total))) {
        staging = DdsStaging{};
        return false;
    }
    return true;
}

namespace {

// Uploads one level from part (its bytes in the file); a part whose size differs from the
// raster's level is copied through a buffer of the raster's size first. 24-bit pixels (blue,
// green, red) are widened to the raster's 32 bits with an opaque alpha.
bool UploadLevel(tz::graphics::Raster* raster, uint32_t level, const uint8_t* part, uint32_t bytes, bool rgb24)
{
    const uint32_t wanted = raster->GetLevelSize(level);
    if (wanted == bytes && !rgb24)
        return raster->SetPixels(part, level) != 0;
    // Zero-filled, so bytes the file's part lacks reach the raster as zeros.
    std::vector<uint8_t> padded(wanted, 0);
    if (rgb24) {
        // Bounded by both buffers: 12 file bytes and a 16-byte level give 4 pixels.
        const uint32_t pixels = std::min(wanted / 4, bytes / 3);
        for (uint32_t i = 0; i < pixels; ++i) {
            std::memcpy(padded.data() + 4 * size_t(i), part + 3 * size_t(i), 3);
            padded[4 * size_t(i) + 3] = 0xFF;
        }
    } else {
        std::memcpy(padded.data(), part, std::min(wanted, bytes));
    }
    return raster->SetPixels(padded.data(), level) != 0;
}

} // namespace

// A volume texture returns true with a null raster, so callers must test both. On failure raster
// is null too.
bool CreateRasterFromDds(DdsStaging& staging, tz::graphics::Raster*& raster)
{
    raster = nullptr;
    if (staging.mData.empty())
        return false;
    const DdsSurfaceDesc& desc = staging.mDesc;
    const uint32_t kind = desc.mKind & DdsSurfaceDesc::kKindMask;
    const bool compressed = kind >= 1 && kind <= 5;
    const uint32_t format = compressed ? FourCC('D', 'X', 'T', char('0' + kind))
                            : desc.mBitCount == 8 ? kFormatL8
                                                  : kFormatA8R8G8B8;
    const bool rgb24 = !compressed && desc.mBitCount == 24;
    bool ok = true;
    if (desc.mKind & DdsSurfaceDesc::kVolume) {
        // Volume textures load without a raster.
    } else if (!compressed && desc.mBitCount != 8 && desc.mBitCount != 24 && desc.mBitCount != 32) {
        // No raster format here holds these pixels as they are: refused rather than garbled.
        ok = false;
    } else {
        const bool cube = desc.mKind & DdsSurfaceDesc::kCube;
        raster = CreateRaster(desc.mWidth, desc.mHeight, desc.mMipCount, cube ? kCubeRasterFlags : kRasterFlags,
                              format);
        ok = raster && raster->levelCount == desc.mMipCount;
        size_t at = 0;
        // The data holds one face's whole mip chain after another: with levels of 32 and 8 bytes,
        // the second face starts at byte 40.
        for (uint32_t face = 0; ok && face < (cube ? kCubeFaces : 1); ++face) {
            raster->face = uint8_t(face);
            for (uint32_t level = 0; ok && level < desc.mMipCount; ++level) {
                ok = UploadLevel(raster, level, staging.mData.data() + at, staging.mLevelSizes[level], rgb24);
                at += staging.mLevelSizes[level];
            }
        }
        if (raster)
            raster->face = 0;
        if (!ok) {
            DestroyRaster(raster);
            raster = nullptr;
        }
    }
    staging.mData = {};
    return ok;
}
