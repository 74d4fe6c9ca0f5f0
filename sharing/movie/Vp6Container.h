#pragma once
// The VP6 movie container: chunks of a 4-byte tag and a u32 size that counts the whole chunk
// with its 8 header bytes, little-endian. The first chunk is the "MVhd" movie header; video
// chunks are tagged "MV"/"MP" (the header goes to the video consumer too), audio chunks "SC".
// A video chunk of only its header repeats the previous picture.

#include "sharing/movie/MovieChunks.h"

#include <cstdint>

namespace Movie {

// The movie as its header describes it. Without video (no "MVhd", a size or a rate that is 0)
// everything reads 0.
struct MovieVideoInfo
{
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mFrameCount = 0;
    uint32_t mRate = 0;
    uint32_t mScale = 0;

    bool HasVideo() const { return mWidth != 0 && mHeight != 0 && mRate != 0 && mScale != 0; }
    double FramesPerSecond() const { return HasVideo() ? static_cast<double>(mRate) / mScale : 0.0; }
};

// Splits the buffered bytes into chunks. A size below 8 (a chunk that would never advance the
// stream) and a chunk larger than the stream buffer end the movie.
int ParseVp6Chunk(const uint8_t* data, uint32_t available, const ChunkSplitContext& context, uint32_t* chunkLength);

bool IsVp6VideoChunk(const uint8_t* chunk, uint32_t size);
bool IsVp6AudioChunk(const uint8_t* chunk, uint32_t size);

// Reads the "MVhd" header from the first chunk (size bytes); anything else, or a header that
// gives a width, height, rate or scale of 0, is a movie without video.
MovieVideoInfo ReadVp6MovieHeader(const uint8_t* chunk, uint32_t size);

} // namespace Movie
