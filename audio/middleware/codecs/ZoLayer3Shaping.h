#pragma once
// What one decoded granule turns into at the output of the "ZL31" and L32 streams: the start
// and seek skips, the PCM patches and the L32 modes. The granule arrives decoded (576 samples
// per channel at 16-bit scale, or cleared when its decode failed); these functions place the
// patch samples and cut the output. Output pointers receive up to 576 samples per channel.

#include "audio/middleware/codecs/ZoLayer3Format.h"

#include <cstdint>

namespace tz::audio::codecs {

struct StreamSkips
{
    uint32_t mStartSkip; // samples still to drop at stream start
    uint32_t mSeekSkip;  // samples still to drop after a seek
};

// A "ZL31" entry: drops up to 576 samples of start skip, writes patch (when given) at the
// samples so dropped plus its position, then drops the seek skip; the skips shrink by what
// they dropped. Returns the samples written to out, or -1 when the patch reaches past the
// granule (nothing is written then).
int32_t ShapeZL31Granule(float* const granule[2], uint32_t channels, const PcmPatch* patch, StreamSkips& skips,
                         float* const out[2]);

// An L32 block: granule is the decoded granule, or null when the block has none (its samples
// are then silence). The block's PCM samples go at its offset; mode 0 drops the first offset
// samples, mode 2 zeroes them; then the seek skip is dropped. Returns the samples written to
// out (the header's output count less the seek skip).
int32_t ShapeL32Block(const L32BlockHeader& header, const uint8_t* block, float* const granule[2], uint32_t channels,
                      uint32_t& seekSkip, float* const out[2]);

} // namespace tz::audio::codecs
