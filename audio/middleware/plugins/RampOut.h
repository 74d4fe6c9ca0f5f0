#pragma once
// The fade of a source that stops while it is producing output: from each channel's last
// output sample v a straight line to 0 over the frames left (n at the start of the call),
// each frame taking v / n off.

#include <cstdint>

namespace tz::audio::core {
class BlockRenderer;
}

namespace tz::audio::plugins {

// Writes min(*rampLeft, wanted) frames of channels channels into the renderer's current
// buffer and reports them produced at rate; lastSamples holds lastCount channels (others
// fade from 0) and follows the line. *rampLeft shrinks by the frames written; at 0 the last
// samples are cleared. Returns the frames written.
uint32_t RampOut(core::BlockRenderer& renderer, float* lastSamples, uint32_t lastCount, uint8_t* rampLeft,
                 uint32_t channels, int32_t wanted, float rate);

} // namespace tz::audio::plugins
