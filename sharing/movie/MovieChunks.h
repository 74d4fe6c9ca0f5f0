#pragma once
// What the movie splitters share: their results, the stream's acceptance check and the limit
// record of a VP6 stream. A splitter is shown the bytes buffered so far and answers how long
// the next chunk is; a chunk always includes its 8-byte header.

#include <cstdint>

namespace Movie {

enum eChunkResult : int
{
    kChunkNeedMore = 0,  // more bytes are needed, or the acceptance check refused
    kChunkReady = 1,     // a whole chunk of the returned length is buffered
    kChunkEnd = 2,       // the movie ends with this chunk (a length of 0: with none)
};

// (data, user) -> false while the stream does not accept a chunk yet.
using ChunkAcceptFn = bool (*)(const uint8_t* data, void* user);

// Ends a VP6 stream at a byte count or at a chunk tag (0: none).
struct Vp6ChunkLimit
{
    uint32_t mEndTag = 0;
    uint32_t mByteLimit = 0;
    uint32_t mConsumed = 0;
};

// How a splitter is called: the acceptance check and the size of the stream buffer, past which
// a chunk can never be buffered whole (0: not known).
struct ChunkSplitContext
{
    ChunkAcceptFn mAccept = nullptr;
    void* mpUser = nullptr;
    uint32_t mBufferSize = 0;
    Vp6ChunkLimit* mpLimit = nullptr;  // VP6 streams only
};

inline uint32_t ReadLe32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

inline uint16_t ReadLe16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// A four-character code as the little-endian u32 the files hold.
constexpr uint32_t FourCC(const char (&code)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) | static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}

} // namespace Movie
