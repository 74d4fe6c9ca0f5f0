#pragma once
// IMovieChunkStream: the chunks of one consumer of the movie stream (video or audio), each a
// whole container chunk with its 8-byte header, read in place and released after use.

#include <cstdint>

namespace Movie {

struct MovieChunk
{
    const uint8_t* mpData = nullptr;
    uint32_t mSize = 0;
    void* mpHandle = nullptr;  // the stream's own record of the chunk
};

class IMovieChunkStream
{
public:
    virtual ~IMovieChunkStream() = default;
    // False when no chunk is buffered (or the stream has ended).
    virtual bool NextChunk(MovieChunk& chunk) = 0;
    virtual void ReleaseChunk(const MovieChunk& chunk) = 0;
    // True once no chunk will come any more (the stream has read its region and every chunk
    // was taken).
    virtual bool Ended() const { return false; }
};

} // namespace Movie
