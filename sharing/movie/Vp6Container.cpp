/*
 * Finds chunk boundaries in a buffered VP6 stream, tells video from audio by the first two tag
 * bytes and reads the picture size and rate from the movie header. ParseVp6Chunk looks at one
 * chunk per call and reports whether it is whole, incomplete or the end. It adds a whole chunk's
 * size to the caller's limit, so passing the same chunk twice counts it twice.
 */
#include "sharing/movie/Vp6Container.h"

namespace Movie {

namespace {

constexpr uint32_t kChunkHeaderBytes = 8;
constexpr uint32_t kMovieHeaderEnd = 30;  // the scale at byte 28 is the last field read

} // namespace

int ParseVp6Chunk(const uint8_t* data, uint32_t available, const ChunkSplitContext& context, uint32_t* chunkLength)
{
    if (available < kChunkHeaderBytes)
        return kChunkNeedMore;
    if (context.mAccept != nullptr && !context.mAccept(data, context.mpUser))
        return kChunkNeedMore;
    uint32_t size = ReadLe32(data + 4);
    // A buffer size of 0 switches the upper bound off; the lower bound stays.
    if (size < kChunkHeaderBytes || (context.mBufferSize != 0 && size > context.mBufferSize))
    {
        *chunkLength = 0;
        return kChunkEnd;
    }
    if (size > available)
        return kChunkNeedMore;
    *chunkLength = size;
    Vp6ChunkLimit* limit = context.mpLimit;
    if (limit == nullptr)
        return kChunkReady;
    limit->mConsumed += size;
    // This end keeps the length stored above, while the end for a bad size sets it to 0.
    if (limit->mConsumed >= limit->mByteLimit || (limit->mEndTag != 0 && ReadLe32(data) == limit->mEndTag))
        return kChunkEnd;
    return kChunkReady;
}

bool IsVp6VideoChunk(const uint8_t* chunk, uint32_t size)
{
    return size >= 2 && chunk[0] == 'M' && (chunk[1] == 'V' || chunk[1] == 'P');
}

bool IsVp6AudioChunk(const uint8_t* chunk, uint32_t size)
{
    return size >= 2 && chunk[0] == 'S' && chunk[1] == 'C';
}

MovieVideoInfo ReadVp6MovieHeader(const uint8_t* chunk, uint32_t size)
{
    MovieVideoInfo info;
    if (size < kMovieHeaderEnd || ReadLe32(chunk) != FourCC("MVhd"))
        return info;
    info.mWidth = ReadLe16(chunk + 12);
    info.mHeight = ReadLe16(chunk + 14);
    info.mFrameCount = ReadLe32(chunk + 16);
    info.mRate = ReadLe32(chunk + 24);
    info.mScale = ReadLe16(chunk + 28);
    if (!info.HasVideo())
        return MovieVideoInfo{};
    return info;
}

} // namespace Movie
