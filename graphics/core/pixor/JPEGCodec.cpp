// The JPEG codec over libjpeg: reads grey, RGB, CMYK and the library's own four-channel
// files, writes baseline grey, RGB and four-channel files. Four-channel files carry an
// APP13 marker "PIXORARGB" right after SOI; the comment travels as a COM marker.
//
// Info reads the whole file in the library's buffered-image mode: the entropy-coded blocks
// of every scan are kept, so that errors and the markers after the image data are seen, and
// the decompressor stays with the reader handle. The Read that follows turns those blocks
// into pixels, so a file is decoded once; a Read without that Info decodes the file itself.
//
// libjpeg leaves through a long jump on every error. The functions that call setjmp and the
// library hold only plain data (no destructors) between the two; the libjpeg objects live
// in a job record that the caller destroys.
#include "graphics/core/pixor/BuiltInCodecs.h"
#include "graphics/core/pixor/PixorStream.h"
#include "graphics/core/pixor/PixorTypes.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace Pixor {

namespace {

constexpr uint32_t kJPEGType = 0x4A504547;
constexpr int32_t kBufferSize = 4096;
const char kFourChannelMarker[9] = {'P', 'I', 'X', 'O', 'R', 'A', 'R', 'G', 'B'};

CodecDescription* JPEGAbout()
{
    return NewCodecDescription(
        {kJPEGType, 0x0000B3D7, 80, 0x4A504547, {".jpg", ".jpeg", ".jfif"}, "1.12", "JPG", "JPeg", "JPeg"});
}

struct JPEGErrorManager
{
    jpeg_error_mgr mPublic;
    jmp_buf mJump;
};

void JPEGErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<JPEGErrorManager*>(cinfo->err)->mJump, 1); }
void JPEGOutputMessage(j_common_ptr) {}

// ---------------------------------------------------------------------------------------
// Reading

struct JPEGReadJob
{
    jpeg_decompress_struct mCinfo;
    JPEGErrorManager mError;
    Zo::IO::IStream* mStream;
    // Whether the last header read met the PIXORARGB marker: kept per decompressor, so
    // decoders on separate threads do not see each other's files.
    bool mFourChannel;
    char mComment[1024];
    bool mCreated;
    // Read: the caller's block (checked against the file) and where the rows go.
    const ImageInfo* mInfo;
    uint8_t* mPixels;
    int32_t mPitch;
};

struct JPEGSource
{
    jpeg_source_mgr mPublic;
    Zo::IO::IStream* mStream;
    JOCTET* mBuffer;
    boolean mStartOfFile;
};

JPEGReadJob* JobOf(j_decompress_ptr cinfo) { return static_cast<JPEGReadJob*>(cinfo->client_data); }

void SourceInit(j_decompress_ptr cinfo) { reinterpret_cast<JPEGSource*>(cinfo->src)->mStartOfFile = TRUE; }

boolean SourceFill(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JPEGSource*>(cinfo->src);
    int32_t got = StreamRead(source->mStream, source->mBuffer, kBufferSize);
    if (got <= 0)
    {
        if (source->mStartOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->mBuffer[0] = 0xFF;
        source->mBuffer[1] = JPEG_EOI;
        got = 2;
    }
    source->mPublic.next_input_byte = source->mBuffer;
    source->mPublic.bytes_in_buffer = size_t(got);
    source->mStartOfFile = FALSE;
    return TRUE;
}

void SourceSkip(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* source = cinfo->src;
    if (count <= 0)
        return;
    while (size_t(count) > source->bytes_in_buffer)
    {
        count -= long(source->bytes_in_buffer);
        SourceFill(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void SourceTerm(j_decompress_ptr) {}

void AttachSource(j_decompress_ptr cinfo, Zo::IO::IStream* stream)
{
    auto* source = static_cast<JPEGSource*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JPEGSource)));
    source->mBuffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kBufferSize));
    source->mStream = stream;
    source->mPublic.init_source = SourceInit;
    source->mPublic.fill_input_buffer = SourceFill;
    source->mPublic.skip_input_data = SourceSkip;
    source->mPublic.resync_to_restart = jpeg_resync_to_restart;
    source->mPublic.term_source = SourceTerm;
    source->mPublic.bytes_in_buffer = 0;
    source->mPublic.next_input_byte = nullptr;
    cinfo->src = &source->mPublic;
}

int32_t NextByte(j_decompress_ptr cinfo)
{
    if (cinfo->src->bytes_in_buffer == 0)
        SourceFill(cinfo);
    --cinfo->src->bytes_in_buffer;
    return *cinfo->src->next_input_byte++;
}

int32_t MarkerLength(j_decompress_ptr cinfo)
{
    const int32_t high = NextByte(cinfo);
    const int32_t length = (high << 8) | NextByte(cinfo);
    return std::max(length - 2, 0);
}

boolean ReadApp13(j_decompress_ptr cinfo)
{
    int32_t remaining = MarkerLength(cinfo);
    if (remaining >= 9)
    {
        char text[9];
        for (char& c : text)
            c = char(NextByte(cinfo));
        remaining -= 9;
        if (std::memcmp(text, kFourChannelMarker, 9) == 0)
            JobOf(cinfo)->mFourChannel = true;
    }
    SourceSkip(cinfo, remaining);
    return TRUE;
}

boolean ReadComment(j_decompress_ptr cinfo)
{
    int32_t remaining = MarkerLength(cinfo);
    char* comment = JobOf(cinfo)->mComment;
    const int32_t kept = std::min(remaining, 1023);
    for (int32_t i = 0; i < kept; ++i)
        comment[i] = char(NextByte(cinfo));
    comment[kept] = 0;
    SourceSkip(cinfo, remaining - kept);
    return TRUE;
}

// Creates the decompressor and reads the header. 0 on any error.
int32_t ReadHeader(JPEGReadJob* job)
{
    job->mCinfo.err = jpeg_std_error(&job->mError.mPublic);
    job->mError.mPublic.error_exit = JPEGErrorExit;
    job->mError.mPublic.output_message = JPEGOutputMessage;
    if (setjmp(job->mError.mJump))
        return 0;
    jpeg_create_decompress(&job->mCinfo);
    job->mCreated = true;
    job->mCinfo.client_data = job;
    jpeg_set_marker_processor(&job->mCinfo, JPEG_APP0 + 13, ReadApp13);
    jpeg_set_marker_processor(&job->mCinfo, JPEG_COM, ReadComment);
    if (!StreamSeek(job->mStream, 0))
        return 0;
    AttachSource(&job->mCinfo, job->mStream);
    job->mFourChannel = false;
    jpeg_read_header(&job->mCinfo, TRUE);
    const int32_t bits = job->mCinfo.num_components == 1 ? 8 : 32;
    if (!ImageSizeAllowed(job->mCinfo.image_width, job->mCinfo.image_height, bits))
        return 0;
    return 1;
}

// Chooses the output: RGB files come out of the library as blue, green, red, alpha 255 where
// it can write that form itself.
void ChooseOutput(j_decompress_ptr cinfo)
{
#ifdef JCS_EXTENSIONS
    if (cinfo->out_color_space == JCS_RGB)
        cinfo->out_color_space = JCS_EXT_BGRA;
#else
    (void)cinfo;
#endif
}

// Whether the library's rows are already in the stored form (grey, or blue, green, red, alpha).
bool RowsInPlace(j_decompress_ptr cinfo)
{
#ifdef JCS_EXTENSIONS
    if (cinfo->out_color_space == JCS_EXT_BGRA)
        return true;
#endif
    return cinfo->output_components == 1;
}

// Stores one row of four components (four-channel or CMYK data) or of three (RGB, where the
// library cannot write the stored form itself) as 32-bit pixels.
void StoreConverted(const JPEGReadJob* job, const JSAMPLE* from, uint8_t* to, JDIMENSION width, int32_t components)
{
    for (JDIMENSION x = 0; x < width; ++x, from += components, to += 4)
    {
        if (components == 4 && job->mFourChannel)
        {
            to[0] = from[3];
            to[1] = from[2];
            to[2] = from[1];
            to[3] = from[0];
        }
        else if (components == 4)
        {
            const int32_t black = from[3];
            to[0] = uint8_t(std::max(0, 255 - (from[2] + black)));
            to[1] = uint8_t(std::max(0, 255 - (from[1] + black)));
            to[2] = uint8_t(std::max(0, 255 - (from[0] + black)));
            to[3] = 255;
        }
        else
        {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 255;
        }
    }
}

// Checks the caller's block against the output, then reads every scanline of the output
// pass, storing the rows above the block's height: grey and blue, green, red, alpha rows are
// written by the library in place, others pass through a scratch row. Runs under the
// caller's long jump; false when the block does not fit.
bool StoreRows(JPEGReadJob* job)
{
    j_decompress_ptr cinfo = &job->mCinfo;
    const int32_t components = cinfo->output_components;
    const JDIMENSION width = cinfo->output_width;
    const int32_t bits = components == 1 ? 8 : 32;
    if (job->mInfo->mWidth != int32_t(width) || job->mInfo->mBitsPerPixel != bits ||
        int64_t(job->mPitch) < int64_t(width) * (bits / 8) || job->mInfo->mHeight < 0 ||
        uint32_t(job->mInfo->mHeight) > cinfo->output_height)
        return false;
    const bool inPlace = RowsInPlace(cinfo);
    const JDIMENSION stored = JDIMENSION(job->mInfo->mHeight);
    constexpr int32_t kMaxRows = 4;
    const int32_t batch = std::clamp(cinfo->rec_outbuf_height, 1, kMaxRows);
    JSAMPARRAY scratch = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                     width * JDIMENSION(components), JDIMENSION(batch));
    JSAMPROW rows[kMaxRows];
    while (cinfo->output_scanline < cinfo->output_height)
    {
        const JDIMENSION y = cinfo->output_scanline;
        for (int32_t i = 0; i < batch; ++i)
        {
            const JDIMENSION row = y + JDIMENSION(i);
            rows[i] = inPlace && row < stored ? job->mPixels + int64_t(row) * job->mPitch : scratch[i];
        }
        const JDIMENSION got = jpeg_read_scanlines(cinfo, rows, JDIMENSION(batch));
        if (inPlace)
            continue;
        for (JDIMENSION i = 0; i < got && y + i < stored; ++i)
            StoreConverted(job, scratch[i], job->mPixels + int64_t(y + i) * job->mPitch, width, components);
    }
    return true;
}

// Info's pass: reads every scan to the end of the file in buffered-image mode, keeping the
// blocks for a later output pass. 0 on any error.
int32_t ReadWholeFile(JPEGReadJob* job)
{
    if (setjmp(job->mError.mJump))
        return 0;
    j_decompress_ptr cinfo = &job->mCinfo;
    ChooseOutput(cinfo);
    cinfo->buffered_image = TRUE;
    jpeg_start_decompress(cinfo);
    int status = JPEG_SUSPENDED + 1;
    while (status != JPEG_REACHED_EOI && status != JPEG_SUSPENDED)
        status = jpeg_consume_input(cinfo);
    return status == JPEG_REACHED_EOI ? 1 : 0;
}

// Read after Info: the output pass over the kept blocks of the final scan, then finish.
// 0 on any error.
int32_t OutputKept(JPEGReadJob* job)
{
    if (setjmp(job->mError.mJump))
        return 0;
    j_decompress_ptr cinfo = &job->mCinfo;
    jpeg_start_output(cinfo, cinfo->input_scan_number);
    if (!StoreRows(job))
        return 0;
    jpeg_finish_output(cinfo);
    jpeg_finish_decompress(cinfo);
    return 1;
}

// Read without a kept Info: decompresses and stores every scanline, then finishes. 0 on any
// error.
int32_t Decompress(JPEGReadJob* job)
{
    if (setjmp(job->mError.mJump))
        return 0;
    j_decompress_ptr cinfo = &job->mCinfo;
    ChooseOutput(cinfo);
    jpeg_start_decompress(cinfo);
    if (!StoreRows(job))
        return 0;
    jpeg_finish_decompress(cinfo);
    return 1;
}

JPEGReadJob* NewReadJob(Zo::IO::IStream* stream)
{
    auto* job = static_cast<JPEGReadJob*>(Alloc(sizeof(JPEGReadJob)));
    if (job)
    {
        std::memset(job, 0, sizeof(JPEGReadJob));
        job->mStream = stream;
    }
    return job;
}

void DeleteReadJob(JPEGReadJob* job)
{
    if (!job)
        return;
    if (job->mCreated)
        jpeg_destroy_decompress(&job->mCinfo);
    Free(job);
}

// Drops the decompressor an Info left with the handle.
void ForgetKept(ReaderHandle* handle)
{
    DeleteReadJob(static_cast<JPEGReadJob*>(handle->mCodecData));
    handle->mCodecData = nullptr;
}

int32_t JPEGDetect(Zo::IO::IStream* stream)
{
    uint8_t bytes[4];
    if (!StreamSeek(stream, 0) || StreamRead(stream, bytes, 4) != 4)
        return 0;
    if (bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        return 0;
    return bytes[3] == 0xE0 || bytes[3] == 0xE1 || bytes[3] == 0xED ? 99 : 0;
}

int32_t JPEGOpen(void** out, Zo::IO::IStream* stream, int32_t, int32_t)
{
    if (!out)
        return 0;
    *out = NewReaderHandle(kJPEGType, stream);
    return *out ? 1 : 0;
}

ImageInfo* JPEGInfo(void* opaque, int32_t index)
{
    auto* handle = static_cast<ReaderHandle*>(opaque);
    if (!handle || index != 0)
        return nullptr;
    ForgetKept(handle);
    JPEGReadJob* job = NewReadJob(handle->mStream);
    ImageInfo* info = nullptr;
    if (job && ReadHeader(job) && ReadWholeFile(job))
        info = NewImageInfo(kJPEGType);
    if (info)
    {
        const jpeg_decompress_struct& c = job->mCinfo;
        info->mWidth = int32_t(c.output_width);
        info->mHeight = int32_t(c.output_height);
        if (c.output_components == 1)
        {
            info->mBitsPerPixel = 8;
            info->mFileBitsPerPixel = 8;
            info->mPaletteCount = 256;
            for (int32_t i = 0; i < 256; ++i)
                info->mPalette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 255};
        }
        else
        {
            info->mBitsPerPixel = 32;
            info->mFileBitsPerPixel = 24;
        }
        info->mFormatFlag = job->mFourChannel ? 1 : 0;
        info->mCompressionFlag = 1;
        info->mQuality = 70;
        info->mRedBits = info->mGreenBits = info->mBlueBits = 8;
        info->mDensity = c.saw_JFIF_marker ? float(c.X_density) : 0.0f;
        std::memcpy(info->mComment, job->mComment, sizeof(info->mComment));
        handle->mCodecData = job;
        return info;
    }
    DeleteReadJob(job);
    return info;
}

int32_t JPEGRead(void* opaque, const ImageInfo* info, void* pixels, int32_t pitch)
{
    auto* handle = static_cast<ReaderHandle*>(opaque);
    if (!handle || !info || !pixels)
        return 0;
    // The decompressor of the Info before, which has read the file, else a new one.
    auto* job = static_cast<JPEGReadJob*>(handle->mCodecData);
    handle->mCodecData = nullptr;
    const bool kept = job != nullptr;
    if (!job)
        job = NewReadJob(handle->mStream);
    if (!job)
        return 0;
    job->mInfo = info;
    job->mPixels = static_cast<uint8_t*>(pixels);
    job->mPitch = pitch;
    const int32_t ok = (kept ? OutputKept(job) : ReadHeader(job) && Decompress(job)) ? 1 : 0;
    DeleteReadJob(job);
    return ok;
}

int32_t JPEGClose(void* opaque)
{
    if (auto* handle = static_cast<ReaderHandle*>(opaque))
        ForgetKept(handle);
    return Free(opaque);
}

// ---------------------------------------------------------------------------------------
// Writing

struct JPEGDestination
{
    jpeg_destination_mgr mPublic;
    Zo::IO::IStream* mStream;
    JOCTET* mBuffer;
};

void DestinationInit(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<JPEGDestination*>(cinfo->dest);
    destination->mBuffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kBufferSize));
    destination->mPublic.next_output_byte = destination->mBuffer;
    destination->mPublic.free_in_buffer = kBufferSize;
}

boolean DestinationEmpty(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<JPEGDestination*>(cinfo->dest);
    if (StreamWrite(destination->mStream, destination->mBuffer, kBufferSize) != kBufferSize)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    destination->mPublic.next_output_byte = destination->mBuffer;
    destination->mPublic.free_in_buffer = kBufferSize;
    return TRUE;
}

void DestinationTerm(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<JPEGDestination*>(cinfo->dest);
    const int32_t used = kBufferSize - int32_t(destination->mPublic.free_in_buffer);
    if (used > 0 && StreamWrite(destination->mStream, destination->mBuffer, used) != used)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

struct JPEGWriteJob
{
    jpeg_compress_struct mCinfo;
    JPEGErrorManager mError;
    Zo::IO::IStream* mStream;
    bool mCreated;
    const ImageInfo* mInfo;
    const uint8_t* mPixels;
    int32_t mPitch;
    int32_t mComponents;
    int32_t mQuality;
};

int32_t Compress(JPEGWriteJob* job)
{
    job->mCinfo.err = jpeg_std_error(&job->mError.mPublic);
    job->mError.mPublic.error_exit = JPEGErrorExit;
    job->mError.mPublic.output_message = JPEGOutputMessage;
    if (setjmp(job->mError.mJump))
        return 0;
    jpeg_create_compress(&job->mCinfo);
    job->mCreated = true;
    j_compress_ptr cinfo = &job->mCinfo;
    auto* destination = static_cast<JPEGDestination*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JPEGDestination)));
    destination->mStream = job->mStream;
    destination->mPublic.init_destination = DestinationInit;
    destination->mPublic.empty_output_buffer = DestinationEmpty;
    destination->mPublic.term_destination = DestinationTerm;
    cinfo->dest = &destination->mPublic;

    const ImageInfo* info = job->mInfo;
    cinfo->image_width = JDIMENSION(info->mWidth);
    cinfo->image_height = JDIMENSION(info->mHeight);
    cinfo->input_components = job->mComponents;
    cinfo->in_color_space = job->mComponents == 4 ? JCS_UNKNOWN : job->mComponents == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, job->mQuality, TRUE);
    if (info->mDensity != 0.0f)
    {
        cinfo->density_unit = 1;
        cinfo->X_density = cinfo->Y_density = UINT16(int32_t(info->mDensity));
    }
    else
    {
        cinfo->density_unit = 0;
        cinfo->X_density = cinfo->Y_density = 1;
    }
    jpeg_start_compress(cinfo, TRUE);
    if (job->mComponents == 4)
        jpeg_write_marker(cinfo, JPEG_APP0 + 13, reinterpret_cast<const JOCTET*>(kFourChannelMarker), 9);
    const size_t commentLength = strnlen(info->mComment, sizeof(info->mComment));
    if (commentLength)
        jpeg_write_marker(cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(info->mComment),
                          unsigned(std::min<size_t>(commentLength, 65533)));

    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 JDIMENSION(info->mWidth * job->mComponents), 1);
    for (int32_t y = 0; y < info->mHeight; ++y)
    {
        const uint8_t* from = job->mPixels + int64_t(y) * job->mPitch;
        JSAMPLE* to = row[0];
        for (int32_t x = 0; x < info->mWidth; ++x)
        {
            PaletteEntry pixel;
            if (info->mBitsPerPixel == 8)
                pixel = info->mPalette[from[x]];
            else
                pixel = {from[x * 4], from[x * 4 + 1], from[x * 4 + 2], from[x * 4 + 3]};
            if (job->mComponents == 4)
            {
                *to++ = pixel.mAlpha;
                *to++ = pixel.mRed;
                *to++ = pixel.mGreen;
                *to++ = pixel.mBlue;
            }
            else if (job->mComponents == 1)
            {
                *to++ = pixel.mGreen;
            }
            else
            {
                *to++ = pixel.mRed;
                *to++ = pixel.mGreen;
                *to++ = pixel.mBlue;
            }
        }
        jpeg_write_scanlines(cinfo, row, 1);
    }
    jpeg_finish_compress(cinfo);
    return 1;
}

int32_t JPEGWrite(void* opaque, const ImageInfo* info, const void* pixels, int32_t pitch)
{
    auto* handle = static_cast<PlainWriterHandle*>(opaque);
    if (!handle || !info || !pixels || (info->mBitsPerPixel != 8 && info->mBitsPerPixel != 32) ||
        !ImageSizeAllowed(info->mWidth, info->mHeight, 32) || info->mWidth > 65500 || info->mHeight > 65500 ||
        int64_t(pitch) < int64_t(info->mWidth) * (info->mBitsPerPixel / 8))
        return 0;
    int32_t components = 3;
    if (info->mFormatFlag & 1)
    {
        components = 4;
    }
    else if (info->mBitsPerPixel == 8)
    {
        bool grey = true;
        for (int32_t i = 0; i < std::min(info->mPaletteCount, 256) && grey; ++i)
            grey = info->mPalette[i].mRed == info->mPalette[i].mGreen && info->mPalette[i].mGreen == info->mPalette[i].mBlue;
        if (info->mPaletteCount < 1 || grey)
            components = 1;
    }
    auto* job = static_cast<JPEGWriteJob*>(Alloc(sizeof(JPEGWriteJob)));
    if (!job)
        return 0;
    std::memset(job, 0, sizeof(JPEGWriteJob));
    job->mStream = handle->mStream;
    job->mInfo = info;
    job->mPixels = static_cast<const uint8_t*>(pixels);
    job->mPitch = pitch;
    job->mComponents = components;
    job->mQuality = info->mCompressionFlag ? std::clamp(info->mQuality, 0, 100) : 100;
    const int32_t ok = Compress(job);
    if (job->mCreated)
        jpeg_destroy_compress(&job->mCinfo);
    Free(job);
    if (ok)
        ++handle->mImagesWritten;
    return ok;
}

} // namespace

CodecDescriptor gJPEGReaderCodec{nullptr, kPixorCodecJPEG, &JPEGAbout, &JPEGDetect, &JPEGOpen, &JPEGInfo, &JPEGRead,
                                 nullptr,  &JPEGClose};
CodecDescriptor gJPEGWriterCodec{nullptr, kPixorCodecJPEG, &JPEGAbout, nullptr, &PlainWriterOpen, nullptr, nullptr,
                                 &JPEGWrite, &PlainWriterClose};

} // namespace Pixor
