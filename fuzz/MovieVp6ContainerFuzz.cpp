// Fuzz target of the VP6 movie container: the bytes are split as the movie stream splits them
// (the first byte picks a stream buffer size and the limit record), the first video chunk is
// read as the movie header and every chunk is routed by the chunk tests. A chunk must lie
// inside the buffered bytes and advance the stream; a header with video must give a rate.
#include "sharing/movie/Vp6Container.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    Movie::Vp6ChunkLimit limit;
    limit.mByteLimit = 1u << (mode & 15);
    limit.mEndTag = (mode & 16) ? Movie::FourCC("MVen") : 0;
    Movie::ChunkSplitContext context;
    context.mBufferSize = (mode & 32) ? 256u << (mode >> 6) : 0;
    context.mpLimit = (mode & 128) ? &limit : nullptr;
    size_t at = 0;
    bool headerRead = false;
    while (at < size)
    {
        const uint32_t available = static_cast<uint32_t>(size - at);
        uint32_t length = 0;
        const int result = Movie::ParseVp6Chunk(data + at, available, context, &length);
        if (result == Movie::kChunkNeedMore)
            break;
        if (length > available || (result == Movie::kChunkReady && length < 8))
            std::abort();
        if (length != 0)
        {
            const uint8_t* chunk = data + at;
            if (Movie::IsVp6VideoChunk(chunk, length) && !headerRead)
            {
                headerRead = true;
                const Movie::MovieVideoInfo info = Movie::ReadVp6MovieHeader(chunk, length);
                if (info.HasVideo() != (info.FramesPerSecond() > 0.0))
                    std::abort();
            }
            if (Movie::IsVp6VideoChunk(chunk, length) && Movie::IsVp6AudioChunk(chunk, length))
                std::abort();
        }
        if (result == Movie::kChunkEnd)
            break;
        at += length;
    }
    return 0;
}
