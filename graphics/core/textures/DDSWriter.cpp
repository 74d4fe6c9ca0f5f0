/*
 * Turns a mip chain into the bytes of one DDS file and can store them as a package record. The
 * whole chain is checked before the first byte is appended, so a refused chain yields no partial
 * output. The record is opened only once encoding has succeeded, so a bad chain never touches the
 * package.
 */
#include "graphics/core/textures/DDSWriter.h"

#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/resources/IDatabase.h"

namespace OV::Graphics {

namespace {

constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                   kMipMapCount = 0x20000, kLinearSize = 0x80000;
constexpr uint32_t kFourCC = 0x4, kRgb = 0x40, kAlphaPixels = 0x1;
constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;

// Shifts out the lowest byte first whatever the host's byte order, so a FourCC value lands in the
// file as its characters in reading order.
void Put(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t FourCC(const char* text)
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

} // namespace

bool EncodeDDS(const cMipChain& chain, std::vector<uint8_t>& out)
{
    out.clear();
    if (chain.mLevels.empty() || !chain.mLevels[0])
        return false;
    const cImageLevel& top = *chain.mLevels[0];
    const int32_t kind = top.mKind;
    if (kind != kImageARGB && kind != kImageDXT1 && kind != kImageDXT3 && kind != kImageDXT5)
        return false;
    // A power of two shares no bit with itself minus one: 64 & 63 is 0, but 96 & 95 is 64 and is
    // refused.
    if (top.mWidth <= 0 || top.mWidth != top.mHeight || (top.mWidth & (top.mWidth - 1)))
        return false;
    int32_t size = top.mWidth;
    for (const cImageLevel* level : chain.mLevels)
    {
        if (!level || level->mKind != kind || level->mWidth != size || level->mHeight != size ||
            level->mPixels.size() != cImageLevel::ByteSize(size, size, kind))
            return false;
        // A top of 4 expects 4, 2, 1 and then 0, so nothing of real width may follow the 1x1
        // level. The chain may stop earlier.
        size = size > 1 ? size / 2 : 0;
    }
    const bool compressed = kind != kImageARGB;
    const uint32_t levels = uint32_t(chain.mLevels.size());
    Put(out, FourCC("DDS "));
    Put(out, kDDSHeaderSize);
    Put(out, kCaps | kHeight | kWidth | kPixelFormat | kMipMapCount | (compressed ? kLinearSize : kPitch));
    Put(out, uint32_t(top.mHeight));
    Put(out, uint32_t(top.mWidth));
    // Compressed images give the top level's whole byte count, ARGB the bytes of one row: 256
    // pixels make 1024. The flag chosen above must match.
    Put(out, compressed ? uint32_t(top.mPixels.size()) : uint32_t(top.mWidth) * 4);
    Put(out, 0); // depth
    Put(out, levels);
    for (int i = 0; i < 11; ++i)
        Put(out, 0);
    // Pixel format.
    Put(out, 32);
    if (compressed)
    {
        Put(out, kFourCC);
        Put(out, FourCC(kind == kImageDXT1 ? "DXT1" : kind == kImageDXT3 ? "DXT3" : "DXT5"));
        for (int i = 0; i < 5; ++i)
            Put(out, 0);
    }
    else
    {
        Put(out, kRgb | kAlphaPixels);
        Put(out, 0);
        Put(out, 32);
        Put(out, 0x00FF0000);
        Put(out, 0x0000FF00);
        Put(out, 0x000000FF);
        Put(out, 0xFF000000);
    }
    Put(out, kCapsTexture | (levels > 1 ? kCapsComplex | kCapsMipMap : 0));
    for (int i = 0; i < 4; ++i)
        Put(out, 0); // caps 2-4, reserved
    for (const cImageLevel* level : chain.mLevels)
        out.insert(out.end(), level->mPixels.begin(), level->mPixels.end());
    return true;
}

bool WriteLevelsAsDDS(const cMipChain* chain, const Zo::ResourceKey& key, IDatabase* package)
{
    std::vector<uint8_t> bytes;
    if (!package || !chain || !EncodeDDS(*chain, bytes))
        return false;
    IDatabaseRecord* record = nullptr;
    bool ok = package->OpenRecord(key, &record, Zo::IO::kAccessFlagReadWrite, 2, true, nullptr) && record;
    if (ok)
    {
        Zo::IO::IStream* stream = record->GetStream();
        ok = stream && stream->Write(bytes.data(), uint32_t(bytes.size()));
        if (stream)
            stream->Flush();
        // Close comes first in the expression so that it runs even after a failed write.
        ok = record->Close() && ok;
    }
    // Tested apart from ok, so a record handed back by a failed open is still released.
    if (record)
        record->Release();
    return ok;
}

} // namespace OV::Graphics
