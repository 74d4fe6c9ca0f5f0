// Fuzz target: a legacy chunked stream as the stream service meets it. The data is cut into
// chunks by the chunk test (a bad size ends it); header chunks are parsed and checked, data
// chunks read with the last playable header's channel count. Every channel's data must lie
// inside its chunk, and nothing may stay allocated.
#include "FuzzAudioAllocator.h"
#include "audio/middleware/sfx4/ChunkedStream.h"
#include "audio/middleware/sfx4/SampleHeader.h"
#include "audio/middleware/sfx4/SpeakerTable.h"
#include "audio/middleware/sfx4/StreamQueue.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tz::audio::sfx4;
    if (size > 1 << 16)
        return 0;
    fuzz::AudioMallocAllocator allocator;
    uint32_t channels = 0;
    size_t at = 0;
    volatile uint8_t sink = 0;
    while (at < size) {
        uint32_t chunkSize = 0;
        const ChunkVerdict verdict = TestChunk(data + at, uint32_t(size - at), 4096, chunkSize);
        if (verdict == ChunkVerdict::NotReady || verdict == ChunkVerdict::Bad)
            break;
        if (chunkSize < kChunkHeaderBytes || chunkSize > size - at)
            __builtin_trap();
        const uint8_t* chunk = data + at;
        if (ChunkTag(chunk) == kHeaderChunk) {
            CodecParameters codec;
            SampleHeaderRecord header;
            SampleDescription description;
            HeaderForm form;
            const uint8_t* body = chunk + kChunkHeaderBytes;
            if (ParseSampleHeader(body, body, chunkSize - kChunkHeaderBytes, LayoutDefaults(), allocator, codec, header,
                                  description, form) == 0 &&
                PlayableHeader(codec)) {
                channels = codec.channels;
                sink = sink + uint8_t(BytesPerSecond(codec));
            }
            FreeSampleHeader(header, allocator);
        } else if (ChunkTag(chunk) == kDataChunk && channels) {
            QueueEntry entry;
            const bool bigEndian = chunkSize > kChunkHeaderBytes && (chunk[kChunkHeaderBytes] & 1) != 0;
            if (ReadDataChunk(chunk, chunkSize, channels, bigEndian, entry)) {
                for (uint32_t c = 0; c < channels; ++c) {
                    if (entry.data[c] < chunk || entry.data[c] + entry.bytes[c] > chunk + chunkSize)
                        __builtin_trap();
                    for (uint32_t i = 0; i < entry.bytes[c]; ++i)
                        sink = sink + entry.data[c][i];
                }
            }
        }
        if (verdict == ChunkVerdict::End)
            break;
        at += chunkSize;
    }
    if (allocator.mLive != 0)
        __builtin_trap();
    return 0;
}
