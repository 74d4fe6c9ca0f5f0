/*
 * Pulls one chunk at a time from the stream, strips its header, decodes the rest and packs the
 * resulting planes into the caller's renderable. Open must come before SetStream, because it
 * begins with Close, which drops the stream. DecodeFrame then goes on to CopyPicture for a decoded
 * frame, or to MarkRepeat when there is no new picture to copy; both outcomes take the next number
 * from the same frame counter.
 */
#include "sharing/movie/VideoDecoderVp6.h"

#include "sharing/vp6/VP6Decoder.h"

#include <cstring>
#include <mutex>

namespace Movie {

namespace {

constexpr uint32_t kChunkHeaderBytes = 8;

// Packs the rows tightly, leaving out the padding between source rows: with width 640 and stride
// 704, row 2 is read at byte 1408 and written at byte 1280.
void CopyRows(uint8_t* destination, const uint8_t* source, uint32_t sourceStride, uint32_t width, uint32_t rows)
{
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(destination + static_cast<size_t>(y) * width, source + static_cast<size_t>(y) * sourceStride, width);
}

} // namespace

VideoDecoder_Vp6::~VideoDecoder_Vp6()
{
    Close();
}

bool VideoDecoder_Vp6::Open(Zo::ICoreAllocator* allocator, uint32_t width, uint32_t height)
{
    Close();
    mpAllocator = allocator;
    mWidth = width;
    mHeight = height;
    mFrameCounter = 0;
    VP6_SetAllocator(allocator);
    // Library set-up runs once per process, whichever instance opens first; the allocator is
    // already installed by then.
    static std::once_flag initialised;
    std::call_once(initialised, [] { VP6_Initialize(); });
    return VP6_Create(&mpDecoder, width, height) == 1;
}

void VideoDecoder_Vp6::Close()
{
    VP6_Destroy(&mpDecoder);
    mpAllocator = nullptr;
    mpStream = nullptr;
    mFrameCounter = 0;
    mWidth = 0;
    mHeight = 0;
}

// A repeat still uses up a frame number, which NumberRepeats later hands to the picture before it.
// The planes are not touched.
void VideoDecoder_Vp6::MarkRepeat(VideoRenderable* renderable)
{
    renderable->mDone = 1;
    renderable->mRepeat = 1;
    renderable->mBottomUp = 1;
    renderable->mFrameNumber = mFrameCounter++;
}

// The checks come before the first write, so a false result leaves planes and sizes as they were.
// For 640 x 480, luma takes 307200 bytes and each chroma plane 320 x 240 = 76800; in one buffer U
// starts at 307200, V at 384000, and 460800 bytes are needed.
bool VideoDecoder_Vp6::CopyPicture(VideoRenderable* renderable)
{
    VP6FrameInfo info{};
    VP6_GetFrame(mpDecoder, &info);
    if (info.mWidth < 0 || info.mHeight < 0 || static_cast<uint32_t>(info.mWidth) != mWidth ||
        static_cast<uint32_t>(info.mHeight) != mHeight)
        return false;
    const uint32_t lumaSize = mWidth * mHeight;
    const uint32_t chromaWidth = mWidth / 2;
    const uint32_t chromaRows = mHeight / 2;
    const uint32_t chromaSize = chromaWidth * chromaRows;
    const bool oneBuffer = renderable->mpData[1] == nullptr;
    if (oneBuffer)
    {
        if (renderable->mpData[0] == nullptr || renderable->mCapacity[0] < lumaSize + 2 * chromaSize)
            return false;
        uint8_t* base = renderable->mpData[0];
        CopyRows(base, info.mpY, static_cast<uint32_t>(info.mLumaStride), mWidth, mHeight);
        CopyRows(base + lumaSize, info.mpU, static_cast<uint32_t>(info.mChromaStride), chromaWidth, chromaRows);
        CopyRows(base + lumaSize + chromaSize, info.mpV, static_cast<uint32_t>(info.mChromaStride), chromaWidth, chromaRows);
        renderable->mDataSize[0] = lumaSize + 2 * chromaSize;
    }
    else
    {
        if (renderable->mpData[2] == nullptr || renderable->mCapacity[0] < lumaSize || renderable->mCapacity[1] < chromaSize ||
            renderable->mCapacity[2] < chromaSize)
            return false;
        CopyRows(renderable->mpData[0], info.mpY, static_cast<uint32_t>(info.mLumaStride), mWidth, mHeight);
        CopyRows(renderable->mpData[1], info.mpU, static_cast<uint32_t>(info.mChromaStride), chromaWidth, chromaRows);
        CopyRows(renderable->mpData[2], info.mpV, static_cast<uint32_t>(info.mChromaStride), chromaWidth, chromaRows);
        renderable->mDataSize[0] = lumaSize;
        renderable->mDataSize[1] = chromaSize;
        renderable->mDataSize[2] = chromaSize;
    }
    // The copies dropped the decoder's padding, so each stride equals its plane's width.
    renderable->mStride[0] = mWidth;
    renderable->mStride[1] = chromaWidth;
    renderable->mStride[2] = chromaWidth;
    renderable->mWidth = mWidth;
    renderable->mHeight = mHeight;
    renderable->mFormat = kFormatYuv420;
    return true;
}

void VideoDecoder_Vp6::DecodeFrame(uint32_t, VideoRenderable* renderable)
{
    MovieChunk chunk;
    if (mpStream == nullptr || !mpStream->NextChunk(chunk))
    {
        renderable->mDataSize[0] = 0;
        renderable->mDone = 1;
        return;
    }
    if (chunk.mSize <= kChunkHeaderBytes || mpDecoder == nullptr)
    {
        mpStream->ReleaseChunk(chunk);
        MarkRepeat(renderable);
        return;
    }
    renderable->mRepeat = 0;
    const int32_t result = VP6_DecodeFrame(mpDecoder, chunk.mpData + kChunkHeaderBytes, chunk.mSize - kChunkHeaderBytes);
    // The payload is read in place, so the chunk may be released only after the decoder returns.
    mpStream->ReleaseChunk(chunk);
    if (result == kVP6Decoded)
    {
        if (CopyPicture(renderable))
        {
            renderable->mFrameNumber = mFrameCounter++;
            renderable->mBottomUp = 1;
        }
        else
        {
            MarkRepeat(renderable);
        }
    }
    renderable->mDone = 1;
}

} // namespace Movie
