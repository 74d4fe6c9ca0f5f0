#pragma once
// The sample sources at the head of every legacy channel's chain: 16-bit PCM, 4-bit ADPCM and
// LPC speech, each one-shot from memory, looped from memory or streamed. They follow the
// filter-node pull protocol and write floats in 16-bit scale.
//   One-shot: -1 once every frame was played; a short read is padded with zeros (PCM
//     reports 1, the decoders the frames asked).
//   Looped: plays to loopEnd (inclusive), then from loopStart again; never ends.
//   Streamed: reports the frames it delivered in the previous call as released, takes blocks
//     from the stream queue as it uses them up; with no block ready it pads the call with
//     zeros when it delivered anything in it, and returns the frames it delivered.
// PCM data is native-order signed 16-bit. For ADPCM and LPC, revision 2 and above stores the
// loop section apart (loopData); revisions 0 and 1 loop inside data.

#include "audio/middleware/sfx4/FilterNode.h"

#include <cstddef>
#include <cstdint>

namespace tz::audio::core {
class AudioAllocator;
}

namespace tz::audio::sfx4 {

class StreamBlocks;

enum class SourceCodec : uint8_t
{
    Pcm16 = 0,
    Adpcm = 1,
    Lpc = 2,
    LpcAlternate = 3, // the same decoder
};

enum class SourceMode : uint8_t
{
    OneShot = 0,
    Looped = 1,
    Streamed = 2,
};

using SourcePositionQuery = uint32_t (*)(const FilterNode* node);

struct SourceDescriptor
{
    const uint8_t* data = nullptr;
    size_t dataBytes = 0;
    const uint8_t* loopData = nullptr;
    size_t loopDataBytes = 0;
    uint32_t frames = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0; // inclusive
    StreamBlocks* streams = nullptr;
    int32_t stream = -1;
    uint32_t channel = 0;
    uint32_t revision = 0;
    SourcePositionQuery* position = nullptr; // out: the frames-played query
    // The channel's time-stretch data, or none; kept by the caller while the voice plays.
    const uint8_t* timeStretch = nullptr;
    size_t timeStretchBytes = 0;
};

// A source for codec and mode (null for a failed allocation or bad descriptor), allocated
// through allocator with its decoder state.
FilterNode* CreateSource(SourceCodec codec, SourceMode mode, const SourceDescriptor& descriptor,
                         core::AudioAllocator& allocator);
void DestroySource(FilterNode* node, core::AudioAllocator& allocator);

} // namespace tz::audio::sfx4
