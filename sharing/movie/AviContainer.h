#pragma once
// The AVI movie container as the player reads it: the header block from "RIFF" through the
// "movi" code is one chunk (for the video consumer), then every stream chunk ("##db", "##dc",
// "##pc", "##wb") is one chunk with its 8-byte header and its pad byte; "idx1" ends the movie.
// The video chunks hold VP6 frames; an empty one repeats the previous picture.

#include "sharing/movie/MovieChunks.h"
#include "sharing/movie/Vp6Container.h"

#include <bit>
#include <cstdint>

namespace Movie {

static_assert(std::endian::native == std::endian::little, "the AVI records are read in place as little-endian");

struct AviMainHeader
{
    uint32_t mMicroSecPerFrame;
    uint32_t mMaxBytesPerSec;
    uint32_t mPaddingGranularity;
    uint32_t mFlags;
    uint32_t mTotalFrames;
    uint32_t mInitialFrames;
    uint32_t mStreams;
    uint32_t mSuggestedBufferSize;
    uint32_t mWidth;
    uint32_t mHeight;
    uint32_t mReserved[4];
};
static_assert(sizeof(AviMainHeader) == 56);

struct AviStreamHeader
{
    uint32_t mType;
    uint32_t mHandler;
    uint32_t mFlags;
    uint16_t mPriority;
    uint16_t mLanguage;
    uint32_t mInitialFrames;
    uint32_t mScale;
    uint32_t mRate;
    uint32_t mStart;
    uint32_t mLength;
    uint32_t mSuggestedBufferSize;
    uint32_t mQuality;
    uint32_t mSampleSize;
    int16_t mFrame[4];
};
static_assert(sizeof(AviStreamHeader) == 56);

struct AviBitmapHeader
{
    uint32_t mSize;
    int32_t mWidth;
    int32_t mHeight;
    uint16_t mPlanes;
    uint16_t mBitCount;
    uint32_t mCompression;
    uint32_t mSizeImage;
    int32_t mXPelsPerMeter;
    int32_t mYPelsPerMeter;
    uint32_t mClrUsed;
    uint32_t mClrImportant;
};
static_assert(sizeof(AviBitmapHeader) == 40);

struct AviWaveFormat
{
    uint16_t mFormatTag;
    uint16_t mChannels;
    uint32_t mSamplesPerSec;
    uint32_t mAvgBytesPerSec;
    uint16_t mBlockAlign;
    uint16_t mBitsPerSample;
};
static_assert(sizeof(AviWaveFormat) == 16);

// The headers as read from the header block.
struct AviHeaders
{
    AviMainHeader mMain{};
    AviStreamHeader mVideo{};
    AviStreamHeader mAudio{};
    AviBitmapHeader mBitmap{};
    AviWaveFormat mWave{};
    bool mHasVideoStream = false;
    bool mHasAudioStream = false;
};

// Splits the buffered bytes into chunks. Records other than lists and stream chunks are
// skipped; skipped records before a stream chunk are delivered as a chunk of their own, which
// no consumer takes. A chunk larger than the stream buffer ends the movie.
int ParseAviChunk(const uint8_t* data, uint32_t available, const ChunkSplitContext& context, uint32_t* chunkLength);

bool IsAviVideoChunk(const uint8_t* chunk, uint32_t size);
bool IsAviAudioChunk(const uint8_t* chunk, uint32_t size);

// Reads the header block (the first video chunk) up to the "movi" list type. False for a
// truncated block. The movie has no video when its video stream's scale, or the picture's
// width or height, is 0.
bool ParseAviHeader(const uint8_t* chunk, uint32_t size, AviHeaders* headers, MovieVideoInfo* info);

} // namespace Movie
