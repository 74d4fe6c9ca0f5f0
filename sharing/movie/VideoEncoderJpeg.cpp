/*
 * Compresses each frame to a JPEG image in memory and hands the finished bytes to the output
 * callback. EncodeFrame checks the frame and calls Compress, which converts one row at a time to
 * RGB and feeds it to libjpeg; the library writes into a small staging buffer, and the destination
 * callbacks pass that on to Append, which fills the encoder's growable buffer. Fatal library
 * errors come back through a long jump, failed appends through a flag, and both end as a dropped
 * frame. The size must be set before Init, and the frames must match it.
 */
#include "sharing/movie/VideoEncoderJpeg.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace Movie {

namespace {

constexpr size_t kStagingBytes = 4096;

// The library's standard error handler, except that a fatal error returns to the encoder
// instead of ending the program.
struct ErrorManager
{
    jpeg_error_mgr mStandard;
    std::jmp_buf mJump;
};

// libjpeg requires that error_exit does not return. The cast holds because mStandard is the first
// member of ErrorManager; the jump lands at the setjmp in Compress.
void ErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->mJump, 1);
}

void NoMessage(j_common_ptr) {}

// Staging buffer from the compressor's image pool; each time it fills, and once at the end,
// its bytes are appended to the encoder's buffer.
struct Destination
{
    jpeg_destination_mgr mManager;
    VideoEncoderJpeg* mpEncoder;
    JOCTET* mpStaging;
    bool mFailed;
};

// Called from jpeg_start_compress. The staging memory belongs to the library's image pool, which
// goes when the image is finished or destroyed, so nothing here frees it.
void InitDestination(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<Destination*>(info->dest);
    dest->mpStaging = static_cast<JOCTET*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, kStagingBytes));
    dest->mManager.next_output_byte = dest->mpStaging;
    dest->mManager.free_in_buffer = kStagingBytes;
}

// libjpeg calls this when the whole buffer is full, so all 4096 bytes are taken and free_in_buffer
// is not consulted. TRUE is returned even after a failed append: compression runs on to its end,
// and mFailed then makes Compress report the failure.
boolean EmptyOutput(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<Destination*>(info->dest);
    if (!dest->mpEncoder->Append(dest->mpStaging, kStagingBytes))
        dest->mFailed = true;
    dest->mManager.next_output_byte = dest->mpStaging;
    dest->mManager.free_in_buffer = kStagingBytes;
    return TRUE;
}

// Called from jpeg_finish_compress for the remainder. An image of 10000 bytes has been flushed
// twice (8192 bytes), free_in_buffer stands at 2288, and the last 1808 bytes are appended here.
void TermDestination(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<Destination*>(info->dest);
    const size_t count = kStagingBytes - dest->mManager.free_in_buffer;
    if (count > 0 && !dest->mpEncoder->Append(dest->mpStaging, count))
        dest->mFailed = true;
}

// The output is R, G, B in that order, as JCS_RGB expects: XRGB skips its first byte, BGRA is
// reversed, and the fourth byte of BGRA and RGBA is dropped.
void ConvertRow(uint32_t format, const uint8_t* in, uint8_t* out, uint32_t width)
{
    switch (format) {
    case kPixelXRGB:
        for (uint32_t x = 0; x < width; ++x, in += 4, out += 3)
            out[0] = in[1], out[1] = in[2], out[2] = in[3];
        break;
    case kPixelRGB:
        std::memcpy(out, in, size_t(width) * 3);
        break;
    case kPixelBGRA:
        for (uint32_t x = 0; x < width; ++x, in += 4, out += 3)
            out[0] = in[2], out[1] = in[1], out[2] = in[0];
        break;
    case kPixelRGBA:
        for (uint32_t x = 0; x < width; ++x, in += 4, out += 3)
            out[0] = in[0], out[1] = in[1], out[2] = in[2];
        break;
    default: // one byte a pixel: the row is left as it was
        break;
    }
}

// Must agree with the input steps in ConvertRow, since Compress derives the distance between
// source rows from it. Rows are taken to have no padding: 640 RGBA pixels make 2560 bytes.
size_t BytesPerPixel(uint32_t format)
{
    switch (format) {
    case kPixelXRGB:
    case kPixelBGRA:
    case kPixelRGBA:
        return 4;
    case kPixelRGB:
        return 3;
    default:
        return 1;
    }
}

// The compression proper; kept apart from EncodeFrame so that nothing with a destructor lives
// in the frame the library's error jump leaves.
enum class CompressResult
{
    kDone,
    kNoLineBuffer,
    kFailed,
};

CompressResult Compress(VideoEncoderJpeg& encoder, Zo::ICoreAllocator* allocator, const VideoFrame& frame,
                        int32_t quality)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    Destination dest;
    // Volatile because it changes between setjmp and a possible longjmp; otherwise its value after
    // the jump would be indeterminate, and the line buffer could be leaked or a wrong pointer
    // freed.
    uint8_t* volatile line = nullptr;
    info.err = jpeg_std_error(&errors.mStandard);
    errors.mStandard.error_exit = ErrorExit;
    errors.mStandard.output_message = NoMessage;
    if (setjmp(errors.mJump)) {
        jpeg_destroy_compress(&info);
        if (line)
            allocator->Free(line, size_t(frame.mWidth) * 3);
        return CompressResult::kFailed;
    }
    jpeg_create_compress(&info);
    dest.mManager.init_destination = InitDestination;
    dest.mManager.empty_output_buffer = EmptyOutput;
    dest.mManager.term_destination = TermDestination;
    dest.mpEncoder = &encoder;
    dest.mpStaging = nullptr;
    dest.mFailed = false;
    info.dest = &dest.mManager;
    info.image_width = frame.mWidth;
    info.image_height = frame.mHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality then
    // rescales the tables the defaults installed, so it has to follow them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    line = static_cast<uint8_t*>(allocator->Alloc(size_t(frame.mWidth) * 3, "JPEG Line Buffer", 0));
    if (!line) {
        // Finishing on too few lines would only make the library fail: the frame is abandoned.
        jpeg_destroy_compress(&info);
        return CompressResult::kNoLineBuffer;
    }
    const size_t stride = size_t(frame.mWidth) * BytesPerPixel(frame.mFormat);
    for (uint32_t y = 0; y < frame.mHeight; ++y) {
        const uint8_t* row = frame.mpPixels + stride * y;
        ConvertRow(frame.mFormat, row, line, frame.mWidth);
        JSAMPROW rows[1] = {line};
        jpeg_write_scanlines(&info, rows, 1);
    }
    allocator->Free(line, size_t(frame.mWidth) * 3);
    // Cleared at once: a fatal error in jpeg_finish_compress jumps back to the setjmp branch,
    // which would otherwise free the line a second time.
    line = nullptr;
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return dest.mFailed ? CompressResult::kFailed : CompressResult::kDone;
}

} // namespace

VideoEncoderJpeg::~VideoEncoderJpeg()
{
    Shutdown();
}

bool VideoEncoderJpeg::Init(Zo::ICoreAllocator* allocator)
{
    // Runs before the allocator is replaced, so an earlier buffer goes back to the allocator it
    // came from.
    Shutdown();
    mpAllocator = allocator;
    if (!allocator)
        return false;
    mBufferSize = size_t(mWidth) * mHeight * 2 + 256;
    mpBuffer = static_cast<uint8_t*>(allocator->Alloc(mBufferSize, "JPEG Encode Buffer", 1));
    if (!mpBuffer)
        mBufferSize = 0;
    return mpBuffer != nullptr;
}

void VideoEncoderJpeg::Shutdown()
{
    if (mpBuffer && mpAllocator)
        mpAllocator->Free(mpBuffer, mBufferSize);
    mpBuffer = nullptr;
    mBufferSize = 0;
}

// A value above the range is reported and clamped, not refused. 7550 is stored unchanged and
// reaches the library as 75.
uint32_t VideoEncoderJpeg::SetQuality(uint32_t quality)
{
    if (quality > kMaxQuality) {
        ReportError(kQualityRange);
        quality = kMaxQuality;
    }
    mQuality = quality;
    return mQuality;
}

uint32_t VideoEncoderJpeg::SetBytesPerSecond(uint32_t bytes)
{
    mBytesPerSecond = bytes;
    ReportError(kSetBytesPerSecond);
    return mBytesPerSecond;
}

uint32_t VideoEncoderJpeg::GetBytesPerSecond()
{
    ReportError(kGetBytesPerSecond);
    return mBytesPerSecond;
}

// Grows by doubling: when 614656 bytes (the start size for 640 x 480) must hold 700000, 1229312
// are allocated. The old buffer is freed only after its bytes are copied, so a failed allocation
// leaves it intact.
bool VideoEncoderJpeg::Append(const uint8_t* bytes, size_t count)
{
    if (!mpAllocator)
        return false;
    const size_t needed = size_t(mEncodedSize) + count;
    // The encoded size is kept in 32 bits.
    if (needed > UINT32_MAX)
        return false;
    if (needed > mBufferSize) {
        size_t size = mBufferSize ? mBufferSize : 4096;
        while (size < needed)
            size *= 2;
        auto* grown = static_cast<uint8_t*>(mpAllocator->Alloc(size, "JPEG Encode Buffer", 1));
        if (!grown)
            return false;
        if (mpBuffer) {
            std::memcpy(grown, mpBuffer, mEncodedSize);
            mpAllocator->Free(mpBuffer, mBufferSize);
        }
        mpBuffer = grown;
        mBufferSize = size;
    }
    std::memcpy(mpBuffer + mEncodedSize, bytes, count);
    mEncodedSize = uint32_t(needed);
    return true;
}

int32_t VideoEncoderJpeg::EncodeFrame(const VideoFrame& frame)
{
    if (frame.mWidth != mWidth || frame.mHeight != mHeight)
        return ReportError(kWrongDimensions);
    if (!mpAllocator || !frame.mpPixels || mWidth == 0 || mHeight == 0)
        return ReportError(kNoEncodeBuffer);
    // Each image starts again at the front of the same buffer, which keeps any size it has grown
    // to.
    mEncodedSize = 0;
    switch (Compress(*this, mpAllocator, frame, LibraryQuality())) {
    case CompressResult::kNoLineBuffer:
        return ReportError(kNoLineBuffer);
    case CompressResult::kFailed:
        return ReportError(kCompressFailed);
    case CompressResult::kDone:
        break;
    }
    // The callback receives the number before it is raised, and its result becomes the return
    // value (0 without a callback). Dropped frames return earlier and use no number.
    const int32_t result = mOutput ? mOutput(mpBuffer, mEncodedSize, mFrameCounter, mpOutputUser) : 0;
    ++mFrameCounter;
    return result;
}

} // namespace Movie
