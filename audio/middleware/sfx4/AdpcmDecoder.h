#pragma once
// The legacy 4-bit ADPCM decoder. Blocks of 28 samples:
//   coded (15 bytes): byte 0 = filter << 4 | shift, then 28 signed 4-bit codes, high nibble
//     first; s = c1 h1 + c2 h2 + code x 4096 / 2^shift (0 for shifts 13-15) with the filter
//     pair (0, 0), (0.9375, 0), (1.796875, -0.8125), (1.53125, -0.859375);
//   raw (61 bytes): 0xEE, big-endian h1 and h2, 28 big-endian signed 16-bit samples.
// Samples are floats in 16-bit scale, not clipped. A filter above 3 decodes as silence with
// the history kept; a block cut short by the end of the fed bytes is silence.
// Two kernels give equal results to float rounding: the plain one forms each sum in extended
// precision and rounds it once, the SSE one rounds each step to single precision.

#include <cstddef>
#include <cstdint>

namespace tz::audio::sfx4 {

enum class AdpcmKernel : uint8_t
{
    Plain,
    Sse,
};

// The kernel the processor features choose.
AdpcmKernel DefaultAdpcmKernel();

constexpr uint32_t kAdpcmBlockFrames = 28;
constexpr uint32_t kAdpcmBlockBytes = 15;
constexpr uint32_t kAdpcmRawBlockBytes = 61;
constexpr uint8_t kAdpcmRawMarker = 0xEE;

// Decodes the block at block (size bytes available) into out[28], updating history {h1, h2};
// returns the bytes it takes (15 or 61), or 0 when they are not all there (out is silence).
size_t DecodeAdpcmBlock(const uint8_t* block, size_t size, float history[2], float* out, AdpcmKernel kernel);

class AdpcmDecoder
{
public:
    explicit AdpcmDecoder(AdpcmKernel kernel = DefaultAdpcmKernel());

    // Sets the data and the frames still to decode; -1 while frames of an earlier feed remain
    // or when data is null.
    int32_t Feed(const uint8_t* data, size_t bytes, uint32_t frames);
    // Delivers up to min(frames, frames still to decode) at out (advanced past them): the
    // leftover of a partly used block, whole blocks, then part of one more (its rest kept).
    int32_t Read(float*& out, int32_t frames);

    void GetHistory(float& h1, float& h2) const;
    void SetHistory(float h1, float h2);
    uint32_t FramesLeft() const { return mFramesLeft; }

private:
    void NextBlock(float* out);

    AdpcmKernel mKernel;
    const uint8_t* mData = nullptr;
    size_t mBytes = 0;
    size_t mPosition = 0;
    uint32_t mFramesLeft = 0;
    float mHistory[2] = {};
    float mBlock[kAdpcmBlockFrames] = {};
    uint32_t mLeftover = 0; // samples at the end of mBlock not yet delivered
};

} // namespace tz::audio::sfx4
