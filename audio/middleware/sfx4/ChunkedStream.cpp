/*
 * Checks and takes apart the chunks of a stream, and works out how long buffered bytes last.
 * TestChunk has to accept a chunk before its tag and body are used; ReadDataChunk then turns a
 * data chunk into a queue entry that points into the chunk's own bytes, so these must outlive the
 * entry.
 */
#include "audio/middleware/sfx4/ChunkedStream.h"

#include "audio/middleware/sfx4/SampleHeader.h"
#include "audio/middleware/sfx4/StreamQueue.h"
#include "Core/AxlKernel/io/ByteOrder.h"

#include <algorithm>

namespace tz::audio::sfx4 {

uint32_t ChunkTag(const uint8_t* chunk) { return Zo::IO::LoadLittle32(chunk); }
uint32_t ChunkSize(const uint8_t* chunk) { return Zo::IO::LoadLittle32(chunk + 4); }

ChunkVerdict TestChunk(const uint8_t* data, uint32_t available, uint32_t limit, uint32_t& size)
{
    size = 0;
    if (!data || available < kChunkHeaderBytes)
        return ChunkVerdict::NotReady;
    const uint32_t declared = ChunkSize(data);
    // The size is judged before waiting for the body, since a chunk larger than the buffer could
    // never become complete.
    if (declared < kChunkHeaderBytes || declared > limit) {
        size = kChunkHeaderBytes;
        return ChunkVerdict::Bad;
    }
    if (available < declared)
        return ChunkVerdict::NotReady;
    size = declared;
    return ChunkTag(data) == kEndChunk ? ChunkVerdict::End : ChunkVerdict::Complete;
}

bool ReadDataChunk(const uint8_t* chunk, uint32_t chunkBytes, uint32_t channels, bool bigEndian, QueueEntry& entry)
{
    if (!chunk || channels == 0 || channels > 6)
        return false;
    // End of the offset table: 20 bytes into a stereo chunk. If that chunk has 120 bytes, 100 are
    // data, and an offset of 40 gives a pointer at byte 60 with 60 bytes left.
    const uint32_t table = kChunkHeaderBytes + 4 + 4 * channels;
    if (chunkBytes < table || ChunkSize(chunk) != chunkBytes)
        return false;
    const uint32_t word = Zo::IO::LoadLittle32(chunk + kChunkHeaderBytes);
    entry = QueueEntry{};
    entry.frames = word;
    entry.chunk = chunk;
    entry.chunkBytes = chunkBytes;
    const uint32_t dataBytes = chunkBytes - table;
    for (uint32_t c = 0; c < channels; ++c) {
        const uint8_t* slot = chunk + kChunkHeaderBytes + 4 + 4 * c;
        // Only the offsets follow the data's byte order; the word before them is read as
        // little-endian either way.
        const uint32_t offset = bigEndian ? Zo::IO::LoadBig32(slot) : Zo::IO::LoadLittle32(slot);
        if (offset >= dataBytes)
            return false;
        entry.data[c] = chunk + table + offset;
        entry.bytes[c] = dataBytes - offset;
    }
    return true;
}

uint32_t BytesPerSecond(const CodecParameters& codec)
{
    uint32_t factor = 0;
    switch (codec.codecKind) {
    case 4: factor = 51; break;
    case 8: factor = 512; break;
    case 10: factor = 136; break;
    case 22: factor = 102; break;
    case 16:
    case 23: return uint32_t(codec.channels) * 8;
    default: return 0;
    }
    // The factor is in 256ths of a byte per sample: 48,000 Hz stereo of kind 8 gives 48000 x 2 x
    // 512 / 256 = 192,000. The product is 64-bit so that high rates do not wrap before the
    // division.
    return uint32_t(uint64_t(codec.sampleRate) * codec.channels * factor / 256);
}

uint32_t BufferedMilliseconds(uint64_t bytes, uint32_t bytesPerSecond)
{
    if (bytesPerSecond == 0)
        return 0;
    // The cap keeps the product at 4,000,000,000 or less, which fits 32 bits even at 1 byte per
    // second.
    return uint32_t(std::min<uint64_t>(bytes, 4000000) * 1000 / bytesPerSecond);
}

bool PlayableHeader(const CodecParameters& codec)
{
    return codec.channels >= 1 && codec.channels <= 6 && codec.sampleRate > 0;
}

} // namespace tz::audio::sfx4
