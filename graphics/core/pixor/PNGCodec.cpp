// The PNG codec over libpng: reads 1- to 16-bit grey, palette, RGB and RGBA files into 8-,
// 16-, 32- or 48-bit buffers, and writes one image per file, with the comment as a
// "PIXOR COMMENT" text chunk.
//
// libpng leaves through a long jump on every error. The functions that call setjmp and the
// library hold only plain data (no destructors) between the two; what they allocate is
// kept in a job record that the caller frees.
//
// Reading is bounded apart from the pixels: a chunk may hold at most kChunkLimit bytes (a
// longer one fails the file before anything is allocated for it), at most kChunkCacheLimit
// text and unknown chunks are kept, and no single allocation of libpng's may exceed the
// chunk limit by more than a row's worth.
#include "graphics/core/pixor/BuiltInCodecs.h"
#include "graphics/core/pixor/PixorStream.h"
#include "graphics/core/pixor/PixorTypes.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace Pixor {

namespace {

constexpr uint32_t kPNGType = 0x00504E47;
const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr png_alloc_size_t kChunkLimit = png_alloc_size_t(8) << 20;
constexpr png_uint_32 kChunkCacheLimit = 256;
// Rows of the widest image (16384 pixels of 16-bit RGBA) and libpng's own bookkeeping.
constexpr png_alloc_size_t kAllocationLimit = kChunkLimit + (png_alloc_size_t(256) << 10);

CodecDescription* PNGAbout()
{
    return NewCodecDescription(
        {kPNGType, 0x0000A3D7, 100, 0x00504E47, {".png"}, "1.10", "PNG", "PNG", "Portable Network Graphics"});
}

png_voidp PNGMalloc(png_structp, png_alloc_size_t size) { return size > kAllocationLimit ? nullptr : Alloc(size); }
void PNGFree(png_structp, png_voidp pointer) { Free(pointer); }
void PNGError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// libpng only warns about a chunk longer than its limit and then allocates it whole: that
// one warning fails the file. The others (a damaged ancillary chunk) leave it readable.
void PNGWarning(png_structp png, png_const_charp message)
{
    if (message && std::strstr(message, "chunk data is too large"))
        png_longjmp(png, 1);
}

void PNGReadData(png_structp png, png_bytep data, size_t length)
{
    auto* stream = static_cast<Zo::IO::IStream*>(png_get_io_ptr(png));
    if (length > 0x7FFFFFFF || StreamRead(stream, data, int32_t(length)) != int32_t(length))
        png_error(png, "Read Error");
}

void PNGWriteData(png_structp png, png_bytep data, size_t length)
{
    auto* stream = static_cast<Zo::IO::IStream*>(png_get_io_ptr(png));
    if (length > 0x7FFFFFFF || StreamWrite(stream, data, int32_t(length)) != int32_t(length))
        png_error(png, "Write Error");
}

void PNGFlush(png_structp) {}

// What the header says, and the layouts that follow from it.
struct PNGHeader
{
    png_uint_32 mWidth;
    png_uint_32 mHeight;
    int32_t mBitDepth;
    int32_t mColorType;
    int32_t mPixelDepth;
    int32_t mDepth;        // d of the information block
    int32_t mBufferBits;   // bits per pixel of the caller's buffer
};

struct PNGReadJob
{
    Zo::IO::IStream* mStream = nullptr;
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
    PNGHeader mHeader = {};
    // Read
    png_bytep* mRows = nullptr;
    uint8_t* mPixels = nullptr;
    int32_t mPitch = 0;
    int32_t mResult = 0;
};

void DestroyReadJob(PNGReadJob& job)
{
    if (job.mPng)
        png_destroy_read_struct(&job.mPng, job.mInfo ? &job.mInfo : nullptr, nullptr);
    job.mPng = nullptr;
    job.mInfo = nullptr;
    Free(job.mRows);
    job.mRows = nullptr;
}

void TakeHeader(PNGReadJob* job)
{
    PNGHeader& h = job->mHeader;
    h.mWidth = png_get_image_width(job->mPng, job->mInfo);
    h.mHeight = png_get_image_height(job->mPng, job->mInfo);
    h.mBitDepth = png_get_bit_depth(job->mPng, job->mInfo);
    h.mColorType = png_get_color_type(job->mPng, job->mInfo);
    h.mPixelDepth = h.mBitDepth * png_get_channels(job->mPng, job->mInfo);
    switch (h.mColorType)
    {
    case PNG_COLOR_TYPE_GRAY: h.mDepth = h.mBitDepth; break;
    case PNG_COLOR_TYPE_RGB: h.mDepth = 24; break;
    case PNG_COLOR_TYPE_PALETTE: h.mDepth = h.mBitDepth > 7 ? 8 : h.mBitDepth; break;
    default: h.mDepth = 32; break;
    }
    if (h.mPixelDepth == 48)
        h.mDepth = 48;
    if (h.mDepth <= 8)
        h.mBufferBits = 8;
    else if (h.mDepth == 16)
        h.mBufferBits = h.mPixelDepth == 16 ? 16 : 32;
    else if (h.mDepth <= 32)
        h.mBufferBits = 32;
    else
        h.mBufferBits = 48;
}

// Creates the read structures on the stream and reads the header. 0 on any error.
int32_t OpenAndReadHeader(PNGReadJob* job)
{
    job->mPng = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PNGError, PNGWarning, nullptr, PNGMalloc,
                                         PNGFree);
    if (!job->mPng)
        return 0;
    job->mInfo = png_create_info_struct(job->mPng);
    if (!job->mInfo)
        return 0;
    if (setjmp(png_jmpbuf(job->mPng)))
        return 0;
    // Headers up to four times the library's largest side still open, so that the caller
    // learns the size and the information block refuses it.
    png_set_user_limits(job->mPng, png_uint_32(4 * kMaxImageSide), png_uint_32(4 * kMaxImageSide));
    png_set_chunk_malloc_max(job->mPng, kChunkLimit);
    png_set_chunk_cache_max(job->mPng, kChunkCacheLimit);
    png_set_read_fn(job->mPng, job->mStream, PNGReadData);
    if (!StreamSeek(job->mStream, 0))
        return 0;
    png_read_info(job->mPng, job->mInfo);
    TakeHeader(job);
    return 1;
}

int32_t PNGDetect(Zo::IO::IStream* stream)
{
    uint8_t bytes[8];
    if (!StreamSeek(stream, 0))
        return 0;
    const int32_t got = StreamRead(stream, bytes, 8);
    if (got < 4 || std::memcmp(bytes, kSignature, 4) != 0)
        return 0;
    return got == 8 && std::memcmp(bytes, kSignature, 8) == 0 ? 100 : 50;
}

int32_t PNGOpen(void** out, Zo::IO::IStream* stream, int32_t, int32_t)
{
    if (!out)
        return 0;
    *out = nullptr;
    auto* job = static_cast<PNGReadJob*>(Alloc(sizeof(PNGReadJob)));
    ReaderHandle* handle = NewReaderHandle(kPNGType, stream);
    if (!job || !handle)
    {
        Free(job);
        Free(handle);
        return 0;
    }
    new (job) PNGReadJob();
    job->mStream = stream;
    if (!OpenAndReadHeader(job))
    {
        DestroyReadJob(*job);
        Free(job);
        Free(handle);
        return 0;
    }
    handle->mCodecData = job;
    *out = handle;
    return 1;
}

ImageInfo* PNGInfo(void* opaque, int32_t index)
{
    auto* handle = static_cast<ReaderHandle*>(opaque);
    if (!handle || !handle->mCodecData || index != 0)
        return nullptr;
    auto* job = static_cast<PNGReadJob*>(handle->mCodecData);
    const PNGHeader& h = job->mHeader;
    if (!ImageSizeAllowed(h.mWidth, h.mHeight, h.mBufferBits))
        return nullptr;
    ImageInfo* info = NewImageInfo(kPNGType);
    if (!info)
        return nullptr;
    info->mWidth = int32_t(h.mWidth);
    info->mHeight = int32_t(h.mHeight);
    info->mBitsPerPixel = h.mBufferBits;
    info->mFileBitsPerPixel = h.mPixelDepth;
    const int32_t rgbBits = h.mColorType == PNG_COLOR_TYPE_PALETTE ? 8 : h.mBitDepth;
    info->mRedBits = info->mGreenBits = info->mBlueBits = rgbBits;
    info->mAlphaBits = (h.mColorType & PNG_COLOR_MASK_ALPHA) ? h.mBitDepth : 0;
    info->mQuality = 100;

    png_textp text = nullptr;
    int textCount = 0;
    if (png_get_text(job->mPng, job->mInfo, &text, &textCount) > 0 && textCount > 0 && text[0].text)
        std::strncpy(info->mComment, text[0].text, 1023);

    png_uint_32 xDensity = 0, yDensity = 0;
    int unit = 0;
    if (png_get_pHYs(job->mPng, job->mInfo, &xDensity, &yDensity, &unit) && unit == PNG_RESOLUTION_METER)
        info->mDensity = float(double(xDensity) * 0.0254);

    if (h.mDepth <= 8)
    {
        if (h.mColorType == PNG_COLOR_TYPE_PALETTE)
        {
            png_colorp palette = nullptr;
            int count = 0;
            if (!png_get_PLTE(job->mPng, job->mInfo, &palette, &count) || count <= 0)
            {
                Free(info);
                return nullptr;
            }
            count = std::min(count, 256);
            info->mPaletteCount = count;
            for (int i = 0; i < count; ++i)
                info->mPalette[i] = {palette[i].blue, palette[i].green, palette[i].red, 255};
            png_bytep alpha = nullptr;
            int alphaCount = 0;
            if (png_get_tRNS(job->mPng, job->mInfo, &alpha, &alphaCount, nullptr) && alpha)
            {
                info->mAlphaBits = 8;
                for (int i = 0; i < std::min(alphaCount, count); ++i)
                    info->mPalette[i].mAlpha = alpha[i];
            }
        }
        else
        {
            const int32_t entries = 1 << h.mDepth;
            info->mPaletteCount = entries;
            for (int32_t i = 0; i < entries; ++i)
            {
                const uint8_t grey = uint8_t((255 * i) / (entries - 1));
                info->mPalette[i] = {grey, grey, grey, 255};
            }
        }
    }
    return info;
}

// Reads the whole image of job into its rows. Sets mResult on success.
void ReadRows(PNGReadJob* job)
{
    if (setjmp(png_jmpbuf(job->mPng)))
        return;
    const PNGHeader& h = job->mHeader;
    if (h.mBitDepth == 16 && h.mPixelDepth != 48 && h.mPixelDepth != 16)
        png_set_strip_16(job->mPng);
    if (h.mBitDepth < 8)
        png_set_packing(job->mPng);
    if (h.mColorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(job->mPng);
    if (h.mBufferBits == 16)
        png_set_swap(job->mPng); // 16-bit grey little-endian
    if (h.mBufferBits == 32)
    {
        // 32-bit rows come out of the library as blue, green, red, alpha (255 where the file
        // has no alpha), straight into the caller's rows.
        png_set_bgr(job->mPng);
        if (!(h.mColorType & PNG_COLOR_MASK_ALPHA))
            png_set_filler(job->mPng, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(job->mPng);
    png_read_update_info(job->mPng, job->mInfo);
    const size_t rowBytes = png_get_rowbytes(job->mPng, job->mInfo);
    job->mRows = static_cast<png_bytep*>(Alloc(sizeof(png_bytep) * h.mHeight));
    if (!job->mRows)
        return;
    if (rowBytes > size_t(job->mPitch))
        return;
    for (png_uint_32 y = 0; y < h.mHeight; ++y)
        job->mRows[y] = job->mPixels + size_t(job->mPitch) * y;
    png_read_image(job->mPng, job->mRows);
    job->mResult = int32_t(rowBytes / h.mWidth); // bytes per pixel of the rows read
}

int32_t PNGRead(void* opaque, const ImageInfo* info, void* pixels, int32_t pitch)
{
    auto* handle = static_cast<ReaderHandle*>(opaque);
    if (!handle || !info || !pixels)
        return 0;
    PNGReadJob job;
    job.mStream = handle->mStream;
    job.mPixels = static_cast<uint8_t*>(pixels);
    job.mPitch = pitch;
    int32_t ok = 0;
    if (OpenAndReadHeader(&job))
    {
        const PNGHeader& h = job.mHeader;
        // The buffer must be the one the information block describes.
        if (int32_t(h.mWidth) == info->mWidth && int32_t(h.mHeight) == info->mHeight &&
            h.mBufferBits == info->mBitsPerPixel && ImageSizeAllowed(h.mWidth, h.mHeight, h.mBufferBits) &&
            int64_t(pitch) >= int64_t(h.mWidth) * (h.mBufferBits / 8))
        {
            ReadRows(&job);
            const int32_t channels = job.mResult;
            ok = channels ? 1 : 0;
        }
    }
    DestroyReadJob(job);
    return ok;
}

int32_t PNGClose(void* opaque)
{
    auto* handle = static_cast<ReaderHandle*>(opaque);
    if (!handle)
        return 0;
    if (auto* job = static_cast<PNGReadJob*>(handle->mCodecData))
    {
        DestroyReadJob(*job);
        Free(job);
    }
    return Free(handle);
}

// ---------------------------------------------------------------------------------------
// Writing

struct PNGWriteJob
{
    Zo::IO::IStream* mStream = nullptr;
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mBitDepth = 8;
    int32_t mColorType = 0;
    png_color mPalette[256] = {};
    png_byte mAlpha[256] = {};
    int32_t mPaletteCount = 0;
    bool mTransparency = false;
    int32_t mPixelsPerMetre = 0;
    const char* mComment = nullptr;
    png_bytep* mRows = nullptr;
    uint8_t* mData = nullptr;
    int32_t mResult = 0;
};

void WriteFile(PNGWriteJob* job)
{
    if (setjmp(png_jmpbuf(job->mPng)))
        return;
    png_set_write_fn(job->mPng, job->mStream, PNGWriteData, PNGFlush);
    png_set_IHDR(job->mPng, job->mInfo, png_uint_32(job->mWidth), png_uint_32(job->mHeight), job->mBitDepth,
                 job->mColorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job->mColorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_set_PLTE(job->mPng, job->mInfo, job->mPalette, job->mPaletteCount);
        if (job->mTransparency)
            png_set_tRNS(job->mPng, job->mInfo, job->mAlpha, job->mPaletteCount, nullptr);
    }
    if (job->mPixelsPerMetre)
        png_set_pHYs(job->mPng, job->mInfo, png_uint_32(job->mPixelsPerMetre), png_uint_32(job->mPixelsPerMetre),
                     PNG_RESOLUTION_METER);
    png_text text = {};
    if (job->mComment)
    {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<png_charp>("PIXOR COMMENT");
        text.text = const_cast<png_charp>(job->mComment);
        text.text_length = std::strlen(job->mComment);
        png_set_text(job->mPng, job->mInfo, &text, 1);
    }
    png_write_info(job->mPng, job->mInfo);
    if (job->mBitDepth < 8)
        png_set_packing(job->mPng);
    png_write_image(job->mPng, job->mRows);
    png_write_end(job->mPng, job->mInfo);
    job->mResult = 1;
}

int32_t PNGWrite(void* opaque, const ImageInfo* info, const void* pixelData, int32_t pitch)
{
    auto* handle = static_cast<PlainWriterHandle*>(opaque);
    if (!handle || !info || !pixelData || handle->mImagesWritten > 0)
        return 0;
    if ((info->mBitsPerPixel != 32 && info->mBitsPerPixel != 8) ||
        !ImageSizeAllowed(info->mWidth, info->mHeight, 32) ||
        int64_t(pitch) < int64_t(info->mWidth) * (info->mBitsPerPixel / 8))
        return 0;
    PNGWriteJob job;
    job.mStream = handle->mStream;
    job.mWidth = info->mWidth;
    job.mHeight = info->mHeight;
    int32_t channels = 1;
    const int32_t count = std::clamp(info->mPaletteCount, 0, 256);
    bool grey = false;
    if (info->mBitsPerPixel == 32)
    {
        job.mColorType = info->mAlphaBits ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
        channels = info->mAlphaBits ? 4 : 3;
    }
    else
    {
        const int32_t fileBits = info->mFileBitsPerPixel;
        job.mBitDepth = fileBits == 1 ? 1 : fileBits == 2 ? 2 : fileBits < 5 ? 4 : 8;
        // A grey image stores each index as its sample, so only a palette that is the grey
        // ramp of the bit depth can be written as one.
        const int32_t max = (1 << job.mBitDepth) - 1;
        grey = count <= max + 1;
        for (int32_t i = 0; i < count && grey; ++i)
        {
            const PaletteEntry& e = info->mPalette[i];
            grey = e.mRed == e.mGreen && e.mGreen == e.mBlue && e.mGreen == (i * 255) / max;
        }
        if (grey && info->mAlphaBits)
        {
            job.mColorType = PNG_COLOR_TYPE_GRAY_ALPHA;
            job.mBitDepth = 8;
            channels = 2;
        }
        else if (grey)
        {
            job.mColorType = PNG_COLOR_TYPE_GRAY;
        }
        else
        {
            job.mColorType = PNG_COLOR_TYPE_PALETTE;
            job.mPaletteCount = std::max(count, 1);
            for (int32_t i = 0; i < count; ++i)
            {
                job.mPalette[i] = {info->mPalette[i].mRed, info->mPalette[i].mGreen, info->mPalette[i].mBlue};
                job.mAlpha[i] = info->mPalette[i].mAlpha;
            }
            job.mTransparency = info->mAlphaBits != 0;
        }
    }
    if (info->mDensity != 0.0f)
        job.mPixelsPerMetre = int32_t(double(info->mDensity) / 0.0254);
    const size_t commentLength = strnlen(info->mComment, sizeof(info->mComment));
    if (commentLength >= 1 && commentLength <= 1023)
        job.mComment = info->mComment;

    // The rows as libpng takes them.
    const size_t rowBytes = size_t(job.mWidth) * size_t(channels);
    job.mData = static_cast<uint8_t*>(Alloc(rowBytes * size_t(job.mHeight)));
    job.mRows = static_cast<png_bytep*>(Alloc(sizeof(png_bytep) * size_t(job.mHeight)));
    int32_t ok = 0;
    if (job.mData && job.mRows)
    {
        const int32_t max = (1 << job.mBitDepth) - 1;
        for (int32_t y = 0; y < job.mHeight; ++y)
        {
            const uint8_t* from = static_cast<const uint8_t*>(pixelData) + int64_t(y) * pitch;
            uint8_t* to = job.mData + rowBytes * size_t(y);
            job.mRows[y] = to;
            for (int32_t x = 0; x < job.mWidth; ++x)
            {
                if (info->mBitsPerPixel == 32)
                {
                    const uint8_t* p = from + x * 4;
                    to[0] = p[2];
                    to[1] = p[1];
                    to[2] = p[0];
                    if (channels == 4)
                        to[3] = p[3];
                }
                else if (grey)
                {
                    // The index scaled to 8 bits; packing keeps the low bits, so the stored
                    // sample is the index.
                    const int32_t index = from[x];
                    to[0] = uint8_t((index * 255 + (max + 1) / 2) / max);
                    if (channels == 2)
                        to[1] = info->mPalette[index].mAlpha;
                }
                else
                {
                    to[0] = from[x];
                }
                to += channels;
            }
        }
        job.mPng = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PNGError, PNGWarning, nullptr,
                                             PNGMalloc, PNGFree);
        job.mInfo = job.mPng ? png_create_info_struct(job.mPng) : nullptr;
        if (job.mInfo)
        {
            WriteFile(&job);
            ok = job.mResult;
        }
    }
    if (job.mPng)
        png_destroy_write_struct(&job.mPng, job.mInfo ? &job.mInfo : nullptr);
    Free(job.mData);
    Free(job.mRows);
    if (ok)
        ++handle->mImagesWritten;
    return ok;
}

} // namespace

CodecDescriptor gPNGReaderCodec{nullptr, kPixorCodecPNG, &PNGAbout, &PNGDetect, &PNGOpen, &PNGInfo, &PNGRead,
                                nullptr,  &PNGClose};
CodecDescriptor gPNGWriterCodec{nullptr, kPixorCodecPNG, &PNGAbout, nullptr, &PlainWriterOpen, nullptr, nullptr,
                                &PNGWrite, &PlainWriterClose};

} // namespace Pixor
