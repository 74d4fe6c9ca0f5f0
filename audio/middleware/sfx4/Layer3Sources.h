#pragma once
// The layer-3 decoders of the legacy mixer (codec kind 23), one-shot, looped or fed by the
// stream queue, wrapping the ZoLayer3 packet decoder. A stereo sample's two channel nodes
// share one decoder: it decodes both channels into a shared buffer that each channel reads
// at its own position, so the channels stay aligned across loops and blocks.
//   One-shot: frames past the end are zeros; -1 once the position has reached the end.
//   Looped: at the loop end the decoder restarts at the loop start's data (loopData) with
//     loopEnd - loopStart + 1 frames; never ends.
//   Streamed: takes the queue's blocks as they are used up (a block without the
//     continuation bit restarts the decoder) and pads with zeros when the queue runs dry.
// Packets are never handed more bytes than their data holds.

#include "audio/middleware/sfx4/FilterNode.h"

#include <cstdint>

namespace tz::audio::core {
class AudioAllocator;
}

namespace tz::audio::sfx4 {

struct SourceDescriptor;
enum class SourceMode : uint8_t;

// channel 0 of a stereo pair creates the shared decoder; channel 1 passes that node as
// partner. channels is 1 or 2. Null when the descriptor is unusable or allocation fails.
FilterNode* CreateLayer3Source(SourceMode mode, const SourceDescriptor& descriptor, uint32_t channels,
                               FilterNode* partner, core::AudioAllocator& allocator);
// Releases the node; the shared decoder goes with the last node.
void DestroyLayer3Source(FilterNode* node, core::AudioAllocator& allocator);
bool IsLayer3Source(const FilterNode* node);

} // namespace tz::audio::sfx4
