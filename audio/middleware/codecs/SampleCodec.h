#pragma once
// The sample codecs of the middleware. A codec record describes one encoding by its
// four-character tag (packed big-endian), four entry points and its frames per codec frame
// (0 for PCM). A decoder instance (DecoderInstance.h) holds the codec's state, which starts
// with a CodecState: the chunk ring the player fills and the read position in the current
// chunk. Decode writes planar floats: channel i starts at base + i x stride.

#include "audio/middleware/core/DecoderRegistry.h"

#include <cstddef>
#include <cstdint>

namespace tz::audio::codecs {

struct DecoderInstance;

constexpr uint32_t MakeTag(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

// One chunk of compressed data, appended by the player. An entry with 0 frames ends the
// ring's queue.
struct ChunkEntry
{
    const uint8_t* mpData;
    const uint8_t* mpSeekTable; // read by the layer-3 stream codecs
    int32_t mStartSkip;         // frames to skip at the start; each codec decides
    int32_t mFrames;            // frames in the chunk
    uint32_t mContinues;        // 0: this chunk does not continue the previous one
    size_t mBytes = 0;          // the chunk's bytes; 0 when not known (the layer-3 codecs then
                                // read each frame or granule step to the lengths it gives)
};

// Planar float output.
struct DecodeOutput
{
    float* mpBase;
    uint32_t mStride; // floats between channels
    float* Channel(uint32_t i) const { return mpBase + size_t(i) * mStride; }
};

// The head of every codec state.
struct CodecState
{
    DecoderInstance* mpInstance;
    ChunkEntry* mpRing;   // the player's ring of chunk entries
    uint32_t mRingSize;
    uint32_t mRingIndex;  // the entry taken next
    int32_t mFramesLeft;  // frames left in the current chunk
    const uint8_t* mpData; // read position in the current chunk
    uint8_t mChannels;

    // The entry at the current index, the index advanced (wrapping); null when that entry has
    // 0 frames (or there is no ring).
    const ChunkEntry* TakeChunk();
};

struct CodecRecord : core::CodecRecord
{
    // Bytes of codec state for channels; stores the state's alignment in *alignment.
    uint32_t (*mStateSize)(uint32_t channels, uint32_t* alignment);
    // Sets up the state of a new instance; false when it cannot.
    bool (*mInit)(DecoderInstance* instance);
    void (*mRelease)(DecoderInstance* instance); // or null
    // Frames produced per channel (0 when nothing could be decoded); count is the frames the
    // caller asks for (codecs with fixed frames ignore it).
    int32_t (*mDecode)(CodecState* state, const DecodeOutput& output, uint32_t count);
    uint32_t mFramesPerCodecFrame;
};

// The codec records this build has, in registration order, and their number.
CodecRecord* const* GetCodecTable(uint32_t* count);
// The record of tag among the codecs this build has, or null (the registry is the usual
// way; this serves tools and tests that run without a System).
const CodecRecord* FindBuiltInCodec(uint32_t tag);

} // namespace tz::audio::codecs
