#pragma once
// The chunked stream a legacy stream plays: little-endian chunk headers
//   0  4  tag: "SCHl" header, "SCDl" data, "SCEl" end (other tags are skipped)
//   4  4  chunk size in bytes, header included (at least 8)
//   8  .  body
// A header body is a sample header (SampleHeader.h). A data body is a 32-bit word (bits 0-30
// frames, bit 31 continuation), then one 32-bit offset per channel counted from the end of
// the offset table (byte-swapped when the data is big-endian).
// Nothing is trusted: a size below 8 or beyond the read buffer, a header with no channel,
// more than six or rate 0, and offsets outside the data chunk make the chunk bad, and a bad
// chunk stops its request.

#include <cstddef>
#include <cstdint>

namespace tz::audio::sfx4 {

struct CodecParameters;
struct QueueEntry;

constexpr uint32_t FourTag(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kHeaderChunk = FourTag('S', 'C', 'H', 'l');
constexpr uint32_t kDataChunk = FourTag('S', 'C', 'D', 'l');
constexpr uint32_t kEndChunk = FourTag('S', 'C', 'E', 'l');
constexpr uint32_t kChunkHeaderBytes = 8;

enum class ChunkVerdict : int32_t
{
    NotReady = 0, // more bytes are needed
    Complete = 1, // a chunk of size bytes
    End = 2,      // an "SCEl" chunk of size bytes: the request ends
    Bad = 3,      // a size below 8 or above limit: cut 8 bytes and stop the request
};

// Classifies the bytes assembled so far; limit is the largest chunk the read buffer holds.
ChunkVerdict TestChunk(const uint8_t* data, uint32_t available, uint32_t limit, uint32_t& size);
uint32_t ChunkTag(const uint8_t* chunk);
uint32_t ChunkSize(const uint8_t* chunk);

// Fills frames, continuation bit and each channel's data pointer and bytes (up to the end
// of the chunk) from a data chunk of chunkBytes; false when the chunk is short or an offset
// lies outside it.
bool ReadDataChunk(const uint8_t* chunk, uint32_t chunkBytes, uint32_t channels, bool bigEndian, QueueEntry& entry);

// Bytes per second of a stream: rate x channels x factor / 256 (kinds 4: 51, 8: 512, 10: 136,
// 22: 102), channels x 8 for kinds 16 and 23, 0 for any other kind.
uint32_t BytesPerSecond(const CodecParameters& codec);
// Milliseconds that bytes last, or 0 when the rate is unknown (0 bytes per second).
uint32_t BufferedMilliseconds(uint64_t bytes, uint32_t bytesPerSecond);
// A header a stream can play: 1 to 6 channels and a rate above 0.
bool PlayableHeader(const CodecParameters& codec);

} // namespace tz::audio::sfx4
