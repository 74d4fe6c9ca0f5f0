// The 4-bit ADPCM codecs.
//
// "Xas0": one block of 32 frames per call, 19 x c bytes for c channels, interleaved by
// channel: at 2i the pair {b0, b1} of channel i (predictor index b0 & 0x0F, frame 0 =
// int16(b1 << 8 | b0 & 0xF0) / 32768), at 2c + 2i the pair with the shift (b0 & 0x0F) and
// frame 1, then 15 rows of c bytes, row r byte i holding frames 2 + 2r (high nibble) and
// 3 + 2r (low nibble) of channel i. x[k] = n x 2^-(3 + shift) + c0 x x[k-1] + c1 x x[k-2].
//
// "Xas1": one 76-byte block of 128 frames per channel per call, channel 0 first. Bytes 0-15
// are four sub-block headers {h0..h3}: predictor index h0 & 0x0F, first sample
// int16(h1 << 8 | h0 & 0xF0), second sample int16(h3 << 8 | h2 & 0xF0), shift h2 & 0x0F;
// bytes 16-75 are 15 rows of 4 bytes, byte k of a row holding two codes of sub-block k, high
// nibble first. Sub-block k yields frames 32k..32k+31: its two header samples, then
// s[n] = c1 x s[n-1] + c2 x s[n-2] + code x scale, scale 2^-(3 + shift) for shifts 0-12 and
// 2^28 for 13-15 (the code as the top four bits of a 32-bit word, unscaled).
//
// Predictor pairs for both: (0, 0), (0.9375, 0), (1.796875, -0.8125), (1.53125, -0.859375).
// A channel block with a predictor index above 3 (or, in "Xas0", a shift above 12) is
// malformed and decodes as silence.
#include "audio/middleware/codecs/BuiltInCodecs.h"

#include <algorithm>
#include <cstring>

namespace tz::audio::codecs {
namespace {

constexpr float kPredictors[4][2] = {{0.0f, 0.0f}, {0.9375f, 0.0f}, {1.796875f, -0.8125f}, {1.53125f, -0.859375f}};

int32_t Nibble(uint32_t value) { return int32_t(value & 0x0F) - ((value & 0x08) ? 16 : 0); }

float HeaderSample(uint8_t low, uint8_t high)
{
    return float(int16_t(uint16_t(high << 8 | (low & 0xF0)))) * (1.0f / 32768.0f);
}

// 2^-(3 + shift), shift 0..12.
float ShiftScale(uint32_t shift) { return 1.0f / float(1u << (3 + shift)); }

uint32_t XasStateSize(uint32_t, uint32_t* alignment, uint32_t wanted)
{
    *alignment = wanted;
    return sizeof(CodecState);
}
uint32_t Xas0StateSize(uint32_t channels, uint32_t* alignment) { return XasStateSize(channels, alignment, 4); }
uint32_t Xas1StateSize(uint32_t channels, uint32_t* alignment) { return XasStateSize(channels, alignment, 16); }

bool XasInit(DecoderInstance*) { return true; }

int32_t Xas0Decode(CodecState* state, const DecodeOutput& output, uint32_t)
{
    if (state->mFramesLeft <= 0) {
        const ChunkEntry* chunk = state->TakeChunk();
        if (!chunk)
            return 0;
        state->mpData = chunk->mpData;
        state->mFramesLeft = chunk->mFrames;
    }
    const uint32_t channels = state->mChannels;
    const uint8_t* block = state->mpData;
    for (uint32_t i = 0; i < channels; ++i) {
        float* x = output.Channel(i);
        const uint8_t* first = block + 2 * i;
        const uint8_t* second = block + 2 * channels + 2 * i;
        const uint32_t index = first[0] & 0x0F;
        const uint32_t shift = second[0] & 0x0F;
        if (index > 3 || shift > 12) {
            std::fill(x, x + 32, 0.0f);
            continue;
        }
        const float c0 = kPredictors[index][0];
        const float c1 = kPredictors[index][1];
        const float scale = ShiftScale(shift);
        x[0] = HeaderSample(first[0], first[1]);
        x[1] = HeaderSample(second[0], second[1]);
        for (uint32_t r = 0; r < 15; ++r) {
            const uint8_t byte = block[4 * channels + r * channels + i];
            for (uint32_t half = 0; half < 2; ++half) {
                const uint32_t k = 2 + 2 * r + half;
                const int32_t n = Nibble(half ? byte : byte >> 4);
                x[k] = float(n) * scale + c0 * x[k - 1] + c1 * x[k - 2];
            }
        }
    }
    state->mpData += 19 * size_t(channels);
    state->mFramesLeft -= 32;
    return 32;
}

// One 76-byte block into 128 frames; the four sub-blocks run side by side as four lanes.
void DecodeXas1Block(const uint8_t* block, float* out)
{
    float c1[4], c2[4], scale[4], s1[4], s2[4];
    for (uint32_t k = 0; k < 4; ++k) {
        const uint8_t* h = block + 4 * k;
        const uint32_t index = h[0] & 0x0F;
        if (index > 3) {
            std::fill(out, out + 128, 0.0f);
            return;
        }
        const uint32_t shift = h[2] & 0x0F;
        c1[k] = kPredictors[index][0];
        c2[k] = kPredictors[index][1];
        scale[k] = shift <= 12 ? ShiftScale(shift) : 268435456.0f;
        s2[k] = out[32 * k] = HeaderSample(h[0], h[1]);
        s1[k] = out[32 * k + 1] = HeaderSample(h[2], h[3]);
    }
    for (uint32_t r = 0; r < 15; ++r) {
        const uint8_t* row = block + 16 + 4 * r;
        for (uint32_t half = 0; half < 2; ++half) {
            for (uint32_t k = 0; k < 4; ++k) {
                const int32_t code = Nibble(half ? row[k] : row[k] >> 4);
                const float s = c1[k] * s1[k] + c2[k] * s2[k] + float(code) * scale[k];
                out[32 * k + 2 + 2 * r + half] = s;
                s2[k] = s1[k];
                s1[k] = s;
            }
        }
    }
}

int32_t Xas1Decode(CodecState* state, const DecodeOutput& output, uint32_t)
{
    const uint32_t channels = state->mChannels;
    const size_t blockBytes = 76 * size_t(channels);
    uint32_t drop = 0;
    while (state->mFramesLeft <= 0) {
        const ChunkEntry* chunk = state->TakeChunk();
        if (!chunk)
            return 0;
        const int32_t start = std::clamp(chunk->mStartSkip, 0, chunk->mFrames);
        state->mpData = chunk->mpData + size_t(start / 128) * blockBytes;
        state->mFramesLeft = chunk->mFrames - start;
        drop = uint32_t(start % 128);
    }
    for (uint32_t i = 0; i < channels; ++i) {
        float* out = output.Channel(i);
        DecodeXas1Block(state->mpData + 76 * size_t(i), out);
        if (drop)
            std::memmove(out, out + drop, (128 - drop) * sizeof(float));
    }
    const int32_t produced = int32_t(128 - drop);
    state->mpData += blockBytes;
    state->mFramesLeft -= produced;
    return produced;
}

} // namespace

namespace records {

CodecRecord gXas0{{nullptr, MakeTag("Xas0")}, Xas0StateSize, XasInit, nullptr, Xas0Decode, 32};
CodecRecord gXas1{{nullptr, MakeTag("Xas1")}, Xas1StateSize, XasInit, nullptr, Xas1Decode, 128};

} // namespace records
} // namespace tz::audio::codecs
