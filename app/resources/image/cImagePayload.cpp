#include "app/resources/image/cImagePayload.h"

#include "app/resources/package/Crc64.h"

#include "Core/AxlKernel/io/IStream.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace {

constexpr uint32_t kWhiteningStart = 0x811C9DC5;
constexpr uint32_t kFnvPrime = 16777619;
constexpr int kKeyBit = 15;

// Feedback masks of the walk by register width k; every one runs through 1 .. 2^k - 1.
constexpr uint32_t kWalkTaps[32] = {
    0,          0,          0x3,        0x6,        0xC,        0x14,       0x30,      0x60,
    0xB8,       0x110,      0x240,      0x500,      0xCA0,      0x1B00,     0x3500,    0x6000,
    0xB400,     0x12000,    0x20400,    0x72000,    0x90000,    0x140000,   0x300000,  0x420000,
    0xD80000,   0x1200000,  0x3880000,  0x7200000,  0x9000000,  0x14000000, 0x32800000, 0x48000000,
};

int HighestBit(uint32_t value)
{
    int bit = -1;
    while (value != 0) {
        value >>= 1;
        ++bit;
    }
    return bit;
}

void PutLE(uint8_t* out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

uint64_t GetLE(const uint8_t* in, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(in[i]) << (8 * i);
    return value;
}

// libpng reports errors by a long jump to the setjmp of the caller; warnings are dropped.
void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, size_t size)
{
    auto* stream = static_cast<Zo::IO::IStream*>(png_get_io_ptr(png));
    if (size > 0xFFFFFFFFu || stream->Read(out, uint32_t(size)) != size)
        png_error(png, "short read");
}

void PngWrite(png_structp png, png_bytep data, size_t size)
{
    auto* stream = static_cast<Zo::IO::IStream*>(png_get_io_ptr(png));
    if (size > 0xFFFFFFFFu || !stream->Write(data, uint32_t(size)))
        png_error(png, "write refused");
}

void PngFlush(png_structp png)
{
    auto* stream = static_cast<Zo::IO::IStream*>(png_get_io_ptr(png));
    if (!stream->Flush())
        png_error(png, "flush refused");
}

} // namespace

bool cImagePayload::ReadPng(void* pngPointer, void* infoPointer)
{
    auto png = static_cast<png_structp>(pngPointer);
    auto info = static_cast<png_infop>(infoPointer);
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, kMaxEdge, kMaxEdge);
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) != 8 || (colorType != PNG_COLOR_TYPE_RGB && colorType != PNG_COLOR_TYPE_RGB_ALPHA))
        return false;
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    mWidth = int32_t(png_get_image_width(png, info));
    mHeight = int32_t(png_get_image_height(png, info));
    mBytesPerPixel = colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    mAlpha = colorType == PNG_COLOR_TYPE_RGB_ALPHA;
    const size_t pitch = size_t(mWidth) * size_t(mBytesPerPixel);
    if (png_get_rowbytes(png, info) != pitch)
        return false;
    mPixels.assign(pitch * size_t(mHeight), 0);
    for (int pass = 0; pass < passes; ++pass)
        for (int32_t y = 0; y < mHeight; ++y)
            png_read_row(png, mPixels.data() + size_t(y) * pitch, nullptr);
    return true;
}

bool cImagePayload::WritePng(void* pngPointer, void* infoPointer)
{
    auto png = static_cast<png_structp>(pngPointer);
    auto info = static_cast<png_infop>(infoPointer);
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(mWidth), png_uint_32(mHeight), 8,
                 mBytesPerPixel == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t pitch = size_t(mWidth) * size_t(mBytesPerPixel);
    for (int32_t y = 0; y < mHeight; ++y)
        png_write_row(png, mPixels.data() + size_t(y) * pitch);
    png_write_end(png, nullptr);
    return true;
}

bool cImagePayload::LoadImage(Zo::IO::IStream* stream)
{
    mState = kStateEmpty;
    mPixels.clear();
    mPixelBytes = 0;
    if (stream == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool loaded = false;
    if (info != nullptr) {
        png_set_read_fn(png, stream, PngRead);
        loaded = ReadPng(png, info);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    // At most 4096 x 4096 x 4 bytes, which fits 32 bits.
    if (!loaded || mPixels.empty()) {
        mPixels.clear();
        mWidth = mHeight = mBytesPerPixel = 0;
        mAlpha = false;
        return false;
    }
    mPixelBytes = uint32_t(mPixels.size());
    mState = kStateReady;
    return true;
}

uint8_t* cImagePayload::CreateImage(int32_t width, int32_t height, int32_t bitsPerPixel, bool alpha)
{
    if (width <= 0 || height <= 0 || uint32_t(width) > kMaxEdge || uint32_t(height) > kMaxEdge ||
        (bitsPerPixel != 24 && bitsPerPixel != 32) || (alpha && bitsPerPixel != 32))
        return nullptr;
    mWidth = width;
    mHeight = height;
    mBytesPerPixel = bitsPerPixel / 8;
    mAlpha = alpha;
    mPixels.assign(size_t(width) * size_t(height) * size_t(mBytesPerPixel), 0);
    mPixelBytes = uint32_t(mPixels.size());
    mState = kStateReady;
    return mPixels.data();
}

bool cImagePayload::SaveImage(Zo::IO::IStream* stream, int32_t kind)
{
    if (stream == nullptr || kind != 0 || mState != kStateReady || mPixels.size() != mPixelBytes)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool saved = false;
    if (info != nullptr) {
        png_set_write_fn(png, stream, PngWrite, PngFlush);
        saved = WritePng(png, info);
    }
    png_destroy_write_struct(&png, &info);
    return saved && stream->Flush();
}

uint32_t cImagePayload::CapacityBits() const
{
    const int k = HighestBit(mPixelBytes);
    return k < 2 ? 0 : 3 * ((1u << k) - 1);
}

bool cImagePayload::Usable() const
{
    return mState == kStateReady && mPixelBytes >= 4 && mPixels.size() == mPixelBytes;
}

void cImagePayload::Reset(uint32_t hashMask)
{
    const int k = HighestBit(mPixelBytes);
    mFeedbackMask = kWalkTaps[k < 0 ? 0 : k];
    mPosition = mFeedbackMask;
    mPlaneMask = 1;
    mHash = kWhiteningStart;
    mHashMask = hashMask;
}

uint32_t cImagePayload::KeyBit()
{
    const uint32_t byte = mPixels[mPosition];
    mHash = (mHash * kFnvPrime) ^ (((byte & mHashMask) | (mPosition & ~mHashMask)) & 0xFF);
    return (mHash >> kKeyBit) & 1;
}

void cImagePayload::Advance()
{
    do {
        mPosition = (mPosition >> 1) ^ ((mPosition & 1) ? mFeedbackMask : 0);
        if (mPosition == mFeedbackMask) {
            mPlaneMask <<= 1;
            mHashMask <<= 1;
        }
    } while (mPosition >= mPixelBytes && !Full());
}

bool cImagePayload::Embed(uint32_t bit)
{
    if (Full())
        return false;
    const uint32_t key = KeyBit();
    uint8_t& byte = mPixels[mPosition];
    byte = uint8_t((byte & ~mPlaneMask) | (((bit ^ key) & 1) ? mPlaneMask : 0));
    Advance();
    return true;
}

bool cImagePayload::Extract(uint32_t& bit)
{
    if (Full())
        return false;
    const uint32_t key = KeyBit();
    bit = ((mPixels[mPosition] & mPlaneMask) != 0 ? 1u : 0u) ^ key;
    Advance();
    return true;
}

bool cImagePayload::EmbedByte(uint8_t value)
{
    for (int i = 0; i < 8; ++i)
        if (!Embed((value >> i) & 1))
            return false;
    return true;
}

bool cImagePayload::ExtractByte(uint8_t& value)
{
    value = 0;
    for (int i = 0; i < 8; ++i) {
        uint32_t bit;
        if (!Extract(bit))
            return false;
        value = uint8_t(value | (bit << i));
    }
    return true;
}

bool cImagePayload::EmbedBytes(const uint8_t* data, uint32_t size)
{
    for (uint32_t i = 0; i < size; ++i)
        if (!EmbedByte(data[i]))
            return false;
    return true;
}

bool cImagePayload::ExtractBytes(uint8_t* data, uint32_t size)
{
    for (uint32_t i = 0; i < size; ++i)
        if (!ExtractByte(data[i]))
            return false;
    return true;
}

bool cImagePayload::BeginWrite()
{
    if (!Usable())
        return false;
    Reset(~(mPlaneLimit - 1));
    mState = kStateWriting;
    uint8_t header[8];
    PutLE(header, kMarker, 4);
    PutLE(header + 4, 0xFFFFFFFFu, 4);
    if (!EmbedBytes(header, sizeof(header))) {
        mState = kStateReady;
        return false;
    }
    mCrc = ~uint64_t(0);
    mLength = 0;
    return true;
}

bool cImagePayload::WriteBytes(const void* data, uint32_t size)
{
    if (mState != kStateWriting || (data == nullptr && size != 0))
        return false;
    if (size > 0xFFFFFFFFu - mLength || !EmbedBytes(static_cast<const uint8_t*>(data), size)) {
        mState = kStateReady;
        return false;
    }
    mLength += size;
    mCrc = Crc64Update(data, size, mCrc, false);
    return true;
}

bool cImagePayload::EndWrite(bool pad)
{
    if (mState != kStateWriting)
        return false;
    mState = kStateReady;
    uint8_t trailer[12];
    PutLE(trailer, kMarker, 4);
    PutLE(trailer + 4, mCrc, 8);
    if (!EmbedBytes(trailer, sizeof(trailer)))
        return false;
    if (pad) {
        const uint32_t plane = mPlaneMask;
        while (mPlaneMask == plane && !Full())
            Embed(0);
    }
    // The header again, now with the length: the keystream ignores the data bits, so the
    // same positions get the same key.
    Reset(~(mPlaneLimit - 1));
    uint8_t header[8];
    PutLE(header, kMarker, 4);
    PutLE(header + 4, mLength, 4);
    return EmbedBytes(header, sizeof(header));
}

bool cImagePayload::BeginRead(uint32_t* length)
{
    if (!Usable())
        return false;
    mState = kStateReading;
    uint8_t header[8];
    for (uint32_t hashMask : {~(mPlaneLimit - 1), ~1u}) {
        Reset(hashMask);
        if (ExtractBytes(header, sizeof(header)) && GetLE(header, 4) == kMarker) {
            mLength = uint32_t(GetLE(header + 4, 4));
            mBytesRead = 0;
            mCrc = ~uint64_t(0);
            if (length != nullptr)
                *length = mLength;
            return true;
        }
    }
    mState = kStateReady;
    return false;
}

int32_t cImagePayload::ReadBytes(void* buffer, uint32_t count)
{
    if (mState != kStateReading || mBytesRead > mLength || (buffer == nullptr && count != 0))
        return -1;
    count = std::min(count, mLength - mBytesRead);
    count = std::min(count, uint32_t(0x7FFFFFFF));
    if (!ExtractBytes(static_cast<uint8_t*>(buffer), count)) {
        mState = kStateReady;
        return -1;
    }
    mBytesRead += count;
    mCrc = Crc64Update(buffer, count, mCrc, false);
    return int32_t(count);
}

bool cImagePayload::EndRead(bool checkPad)
{
    if (mState != kStateReading)
        return false;
    uint8_t rest[4];
    while (mBytesRead < mLength) {
        if (ReadBytes(rest, sizeof(rest)) < 0)
            return false;
    }
    mState = kStateReady;
    uint8_t trailer[12];
    if (!ExtractBytes(trailer, sizeof(trailer)) || GetLE(trailer, 4) != kMarker || GetLE(trailer + 4, 8) != mCrc)
        return false;
    if (checkPad) {
        // A payload that ended in the last plane leaves no room that a reader could check.
        const uint32_t plane = mPlaneMask;
        if (plane << 1 >= mPlaneLimit)
            return false;
        uint32_t bit = 0;
        while (mPlaneMask == plane && !Full()) {
            if (!Extract(bit) || bit != 0)
                return false;
        }
    }
    return true;
}
