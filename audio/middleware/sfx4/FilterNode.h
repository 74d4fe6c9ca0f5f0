#pragma once
// The node every legacy signal graph is built from: effect filters, voice-chain filters,
// sample sources, the resampler and the time-stretch node.
// Pull protocol: process(node, frames, scratch, out, bus) renders frames samples into out
// and may use scratch (at least frames floats). It returns the frames rendered (a source may
// report 1 for a full request), or 0 or a negative value that every caller hands on
// unchanged. A node with a source first calls source->process(source, frames, out, scratch,
// bus), which leaves the upstream signal in scratch, and then turns scratch into out.
// Samples are floats in 16-bit scale.

#include <cstdint>

namespace tz::audio::sfx4 {

struct FilterNode;

using FilterProcess = int32_t (*)(FilterNode* node, int32_t frames, float* scratch, float* out, uint8_t bus);
using FilterDestroy = void (*)(FilterNode* node);

struct FilterNode
{
    FilterProcess process = nullptr;
    FilterDestroy destroy = nullptr; // may be null
    FilterNode* source = nullptr;
    FilterNode* source2 = nullptr; // the mixer's second upstream
    FilterNode* next = nullptr;    // voice-chain links
    FilterNode* previous = nullptr;
    uint16_t order = 0; // chain priority
    uint8_t bus = 0;    // channel index in a voice chain
    uint8_t flag = 0;
};

} // namespace tz::audio::sfx4
