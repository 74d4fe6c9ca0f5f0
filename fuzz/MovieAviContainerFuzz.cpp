// Fuzz target of the AVI movie container: the bytes are split as the movie stream splits them
// (the first byte picks a stream buffer size), the header block is parsed as the player's
// start parses it and every chunk is routed by the chunk tests. A chunk must lie inside the
// buffered bytes and advance the stream; a header with video must give a rate.
#include "sharing/movie/AviContainer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    Movie::ChunkSplitContext context;
    context.mBufferSize = (mode & 1) ? 64u << (mode >> 4) : 0;
    size_t at = 0;
    bool headerRead = false;
    while (at < size)
    {
        const uint32_t available = static_cast<uint32_t>(size - at);
        uint32_t length = 0;
        const int result = Movie::ParseAviChunk(data + at, available, context, &length);
        if (result == Movie::kChunkNeedMore)
            break;
        if (length > available || (result == Movie::kChunkReady && length == 0))
            std::abort();
        if (length != 0)
        {
            const uint8_t* chunk = data + at;
            if (Movie::IsAviVideoChunk(chunk, length) && !headerRead)
            {
                headerRead = true;
                Movie::AviHeaders headers;
                Movie::MovieVideoInfo info;
                if (Movie::ParseAviHeader(chunk, length, &headers, &info) && info.HasVideo() != (info.FramesPerSecond() > 0.0))
                    std::abort();
            }
            if (Movie::IsAviVideoChunk(chunk, length) && Movie::IsAviAudioChunk(chunk, length))
                std::abort();
        }
        if (result == Movie::kChunkEnd)
            break;
        at += length;
    }
    return 0;
}
