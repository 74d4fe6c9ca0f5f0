// The PCM codecs: samples of all channels interleaved frame by frame, channel 0 first.
//   "P8U0" unsigned 8-bit (b - 128) / 128     "P8S0" signed 8-bit b / 128
//   "P2L0" / "P2B0" signed 24-bit little / big-endian, v / 2^23
//   "P6L0" signed 16-bit little-endian, v x 32769 / 2^30 (about v / 32767)
//   "P6B0" signed 16-bit big-endian, v / 32768; the only one that skips a chunk's start frames
// Each call converts the frames asked for, but never past the end of the current chunk: it
// returns the frames it converted (0 when no chunk is queued).
#include "audio/middleware/codecs/BuiltInCodecs.h"

#include <algorithm>
#include <cstring>

namespace tz::audio::codecs {
namespace {

uint32_t PcmStateSize(uint32_t, uint32_t* alignment)
{
    *alignment = 16;
    return sizeof(CodecState);
}

bool PcmInit(DecoderInstance*) { return true; }

// Makes the current chunk one with frames left; false when none is queued.
bool EnsureChunk(CodecState* state, bool applySkip, uint32_t bytesPerFrame)
{
    while (state->mFramesLeft <= 0) {
        const ChunkEntry* chunk = state->TakeChunk();
        if (!chunk)
            return false;
        state->mpData = chunk->mpData;
        state->mFramesLeft = chunk->mFrames;
        if (applySkip && chunk->mStartSkip > 0) {
            const int32_t skip = std::min(chunk->mStartSkip, chunk->mFrames);
            state->mFramesLeft -= skip;
            state->mpData += size_t(skip) * bytesPerFrame;
        }
    }
    return true;
}

float P8U(const uint8_t* p) { return float(int32_t(p[0]) - 128) * (1.0f / 128.0f); }
float P8S(const uint8_t* p) { return float(int8_t(p[0])) * (1.0f / 128.0f); }
float P2L(const uint8_t* p)
{
    const int32_t word = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24);
    return float(word) * (1.0f / 2147483648.0f);
}
float P2B(const uint8_t* p)
{
    const int32_t word = int32_t(uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24);
    return float(word) * (1.0f / 2147483648.0f);
}
float P6L(const uint8_t* p)
{
    return float(int16_t(uint16_t(p[0] | p[1] << 8))) * (32769.0f / 1073741824.0f);
}
float P6B(const uint8_t* p) { return float(int16_t(uint16_t(p[1] | p[0] << 8))) * (1.0f / 32768.0f); }

template <float (*Convert)(const uint8_t*), uint32_t kBytes, bool kSkip>
int32_t PcmDecode(CodecState* state, const DecodeOutput& output, uint32_t count)
{
    const uint32_t channels = state->mChannels;
    const uint32_t frameBytes = channels * kBytes;
    if (!EnsureChunk(state, kSkip, frameBytes))
        return 0;
    const uint32_t frames = std::min<uint32_t>(count, uint32_t(state->mFramesLeft));
    const uint8_t* data = state->mpData;
    for (uint32_t c = 0; c < channels; ++c) {
        float* out = output.Channel(c);
        const uint8_t* p = data + c * kBytes;
        for (uint32_t k = 0; k < frames; ++k, p += frameBytes)
            out[k] = Convert(p);
    }
    state->mpData += size_t(frames) * frameBytes;
    state->mFramesLeft -= int32_t(frames);
    return int32_t(frames);
}

} // namespace

namespace records {

CodecRecord gP6B0{{nullptr, MakeTag("P6B0")}, PcmStateSize, PcmInit, nullptr, PcmDecode<P6B, 2, true>, 0};
CodecRecord gP6L0{{nullptr, MakeTag("P6L0")}, PcmStateSize, PcmInit, nullptr, PcmDecode<P6L, 2, false>, 0};
CodecRecord gP2B0{{nullptr, MakeTag("P2B0")}, PcmStateSize, PcmInit, nullptr, PcmDecode<P2B, 3, false>, 0};
CodecRecord gP2L0{{nullptr, MakeTag("P2L0")}, PcmStateSize, PcmInit, nullptr, PcmDecode<P2L, 3, false>, 0};
CodecRecord gP8S0{{nullptr, MakeTag("P8S0")}, PcmStateSize, PcmInit, nullptr, PcmDecode<P8S, 1, false>, 0};
CodecRecord gP8U0{{nullptr, MakeTag("P8U0")}, PcmStateSize, PcmInit, nullptr, PcmDecode<P8U, 1, false>, 0};

} // namespace records
} // namespace tz::audio::codecs
