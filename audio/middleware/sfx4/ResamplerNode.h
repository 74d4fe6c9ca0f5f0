#pragma once
// The pitch node of a legacy channel: converts its upstream at a 16.16 step (input frames per
// output frame, at most 4.0) with linear or four-point cubic (Catmull-Rom) interpolation,
// keeping four input samples of history so that blocks join. The cubic kernel keeps one
// sample before the read position (lead 1), the linear none.
// Its caller's out and scratch each hold 4 x frames + 4 floats: the upstream renders up to
// that many samples into scratch, using out as its own scratch.

#include "audio/middleware/sfx4/FilterNode.h"

#include <cstdint>

namespace tz::audio::sfx4 {

enum class ResamplerKernel : uint8_t
{
    Linear,
    Cubic,
    LinearSse,
    CubicSse,
};

struct ResamplerNode : FilterNode
{
    uint32_t step = 0x10000;
    uint16_t fraction = 0;
    ResamplerKernel kernel = ResamplerKernel::Linear;
    bool primed = false;
    uint8_t lead = 0;
    float history[4] = {};
};

constexpr uint32_t kResamplerMaxStep = 0x40000;

// Cubic when asked, linear otherwise; the vectorised form when features has the SSE bit.
void CreateResampler(ResamplerNode& node, uint32_t features, bool cubic);
// Steps above 4.0 are used as 4.0.
void SetResamplerStep(ResamplerNode& node, uint32_t step);

} // namespace tz::audio::sfx4
