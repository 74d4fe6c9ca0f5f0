/*
 * Cuts a decoded granule down to the samples a stream really outputs, after writing stored PCM
 * over part of it. Both functions modify the granule in place and reduce the caller's skip
 * counters, so calls must follow stream order. A skip longer than one granule carries on into the
 * next call.
 */
#include "audio/middleware/codecs/ZoLayer3Shaping.h"

#include <algorithm>
#include <cstring>

namespace tz::audio::codecs {
namespace {

constexpr uint32_t kGranuleSamples = 576;

// The cast through int16_t restores the sign: bytes FF FE become -2.
float BigSample(const uint8_t* p) { return float(int16_t(uint16_t(p[0] << 8 | p[1]))); }

} // namespace

int32_t ShapeZL31Granule(float* const granule[2], uint32_t channels, const PcmPatch* patch, StreamSkips& skips,
                         float* const out[2])
{
    const uint32_t startDrop = std::min(skips.mStartSkip, kGranuleSamples);
    if (patch && patch->mCount) {
        const uint64_t first = uint64_t(startDrop) + uint32_t(patch->mPosition);
        // Tested before anything changes, so a refused patch leaves the granule and both skips as
        // they were.
        if (patch->mPosition < 0 || first + patch->mCount > kGranuleSamples)
            return -1;
        // Planar: all of channel 0, then channel 1.
        for (uint32_t ch = 0; ch < channels; ++ch)
            for (uint32_t s = 0; s < patch->mCount; ++s)
                granule[ch][first + s] = BigSample(patch->mpSamples + 2 * (size_t(ch) * patch->mCount + s));
    }
    skips.mStartSkip -= startDrop;
    // The seek skip takes only what the start skip left. With 529 and 100 pending, 47 are dropped
    // here and 53 remain for the next granule.
    const uint32_t seekDrop = std::min(skips.mSeekSkip, kGranuleSamples - startDrop);
    skips.mSeekSkip -= seekDrop;
    const uint32_t from = startDrop + seekDrop;
    for (uint32_t ch = 0; ch < channels; ++ch)
        std::copy(granule[ch] + from, granule[ch] + kGranuleSamples, out[ch]);
    return int32_t(kGranuleSamples - from);
}

int32_t ShapeL32Block(const L32BlockHeader& header, const uint8_t* block, float* const granule[2], uint32_t channels,
                      uint32_t& seekSkip, float* const out[2])
{
    float silence[2][kGranuleSamples];
    float* buffer[2] = {granule ? granule[0] : silence[0], granule && channels > 1 ? granule[1] : silence[1]};
    if (!granule)
        std::memset(silence, 0, sizeof(silence));
    // The header reader holds offset + PCM count within the granule and the samples within the block.
    const uint8_t* pcm = block + header.mHeaderBytes + header.mPayloadSize;
    // Frames are interleaved here, unlike the planar patches above.
    for (uint32_t s = 0; s < header.mPcmCount; ++s)
        for (uint32_t ch = 0; ch < channels; ++ch)
            buffer[ch][header.mOffset + s] = BigSample(pcm + 2 * (size_t(s) * channels + ch));
    uint32_t from = 0;
    if (header.mMode == 0)
        from = header.mOffset;
    else if (header.mMode == 2)
        for (uint32_t ch = 0; ch < channels; ++ch)
            std::fill(buffer[ch], buffer[ch] + header.mOffset, 0.0f);
    // Without a granule, mode 0 with offset 100 and 50 PCM frames outputs exactly those 50, read
    // from sample 100 on.
    const uint32_t count = std::min(header.OutputSamples(), kGranuleSamples - from);
    const uint32_t seekDrop = std::min(seekSkip, count);
    seekSkip -= seekDrop;
    for (uint32_t ch = 0; ch < channels; ++ch)
        std::copy(buffer[ch] + from + seekDrop, buffer[ch] + from + count, out[ch]);
    return int32_t(count - seekDrop);
}

} // namespace tz::audio::codecs
