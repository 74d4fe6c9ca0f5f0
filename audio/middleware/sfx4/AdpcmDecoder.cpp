/*
 * Turns blocks of 28 packed codes or raw samples into floats for callers that may ask for any
 * number of frames. DecodeAdpcmBlock handles one block and picks the kernel; the class walks the
 * fed bytes with it, and Read spreads a block over several calls by keeping its undelivered tail
 * in mBlock. The two-sample history runs on from block to block and from one Feed to the next, so
 * blocks must be decoded in order.
 */
#include "audio/middleware/sfx4/AdpcmDecoder.h"

#include "audio/middleware/sfx4/ProcessorFeatures.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace tz::audio::sfx4 {

namespace {

// Pairs {c1, c2}, indexed by the high nibble of a block's first byte. All are multiples of 1/64,
// so floats hold them exactly.
constexpr float kFilters[4][2] = {
    {0.0f, 0.0f},
    {0.9375f, 0.0f},
    {1.796875f, -0.8125f},
    {1.53125f, -0.859375f},
};

int16_t BigEndian16(const uint8_t* p)
{
    // The narrowing to int16_t brings the sign back: FF FE becomes -2.
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

// The code values of a block: code x 4096 / 2^shift, 0 for shifts 13 to 15.
void CodeValues(const uint8_t* block, float* q)
{
    const uint32_t shift = block[0] & 15;
    for (uint32_t i = 0; i < kAdpcmBlockFrames; ++i) {
        const uint8_t byte = block[1 + i / 2];
        const int32_t nibble = i % 2 ? byte & 15 : byte >> 4;
        const int32_t code = nibble >= 8 ? nibble - 16 : nibble;
        // With shifts up to 12 the division is exact, as 4096 is 2^12. Nibble 13 with shift 2: 13
        // - 16 = -3, times 4096 is -12288, shifted by 2 gives -3072.
        q[i] = shift >= 13 ? 0.0f : float(code * 4096 >> shift);
    }
}

// Each sum is formed in extended precision and stored as a float, as the FPU form does.
void PredictPlain(const float* q, const float* c, float history[2], float* out)
{
    // h1 is the newest sample and h2 the one before it. Both are fed back as rounded floats, not
    // as the wider sum.
    float h1 = history[0], h2 = history[1];
    for (uint32_t i = 0; i < kAdpcmBlockFrames; ++i) {
        const long double sum = (static_cast<long double>(c[0]) * h1 + q[i]) + static_cast<long double>(c[1]) * h2;
        const float s = float(sum);
        out[i] = s;
        h2 = h1;
        h1 = s;
    }
    history[0] = h1;
    history[1] = h2;
}

void PredictSse(const float* q, const float* c, float history[2], float* out)
{
#if defined(__SSE__)
    const __m128 c1 = _mm_set_ss(c[0]);
    const __m128 c2 = _mm_set_ss(c[1]);
    __m128 h1 = _mm_set_ss(history[0]);
    __m128 h2 = _mm_set_ss(history[1]);
    for (uint32_t i = 0; i < kAdpcmBlockFrames; ++i) {
        // The additions are grouped as in the plain form, (c1 h1 + q) + c2 h2; float addition is
        // not associative, so another grouping could change the last bits, which the feedback then
        // carries on.
        const __m128 s = _mm_add_ss(_mm_add_ss(_mm_mul_ss(c1, h1), _mm_load_ss(q + i)), _mm_mul_ss(c2, h2));
        _mm_store_ss(out + i, s);
        h2 = h1;
        h1 = s;
    }
    _mm_store_ss(history, h1);
    _mm_store_ss(history + 1, h2);
#else
    float h1 = history[0], h2 = history[1];
    for (uint32_t i = 0; i < kAdpcmBlockFrames; ++i) {
        const float s = (c[0] * h1 + q[i]) + c[1] * h2;
        out[i] = s;
        h2 = h1;
        h1 = s;
    }
    history[0] = h1;
    history[1] = h2;
#endif
}

} // namespace

AdpcmKernel DefaultAdpcmKernel()
{
    return ProcessorFeatures() & kFeatureSse ? AdpcmKernel::Sse : AdpcmKernel::Plain;
}

size_t DecodeAdpcmBlock(const uint8_t* block, size_t size, float history[2], float* out, AdpcmKernel kernel)
{
    // The marker is tested first because as a coded header it would read as filter 14. An empty
    // input skips this test without reading block[0] and ends in the short-block case below.
    if (size >= 1 && block[0] == kAdpcmRawMarker) {
        if (size < kAdpcmRawBlockBytes) {
            std::memset(out, 0, sizeof(float) * kAdpcmBlockFrames);
            return 0;
        }
        // The history comes from the block's own two words, not from its last two samples, so a
        // raw block also restarts the prediction.
        history[0] = BigEndian16(block + 1);
        history[1] = BigEndian16(block + 3);
        for (uint32_t i = 0; i < kAdpcmBlockFrames; ++i)
            out[i] = BigEndian16(block + 5 + 2 * i);
        return kAdpcmRawBlockBytes;
    }
    if (size < kAdpcmBlockBytes) {
        std::memset(out, 0, sizeof(float) * kAdpcmBlockFrames);
        return 0;
    }
    const uint32_t filter = block[0] >> 4;
    if (filter > 3) {
        // No prediction pair exists for it: silence, history kept.
        std::memset(out, 0, sizeof(float) * kAdpcmBlockFrames);
        // The block still counts as 15 bytes, so decoding goes on with the next one.
        return kAdpcmBlockBytes;
    }
    float q[kAdpcmBlockFrames];
    CodeValues(block, q);
    if (kernel == AdpcmKernel::Sse)
        PredictSse(q, kFilters[filter], history, out);
    else
        PredictPlain(q, kFilters[filter], history, out);
    return kAdpcmBlockBytes;
}

AdpcmDecoder::AdpcmDecoder(AdpcmKernel kernel) : mKernel(kernel) {}

int32_t AdpcmDecoder::Feed(const uint8_t* data, size_t bytes, uint32_t frames)
{
    if (!data || mFramesLeft > 0)
        return -1;
    // The bytes are not copied and must stay valid until the frames are read. mHistory is left
    // alone, so prediction continues across feeds.
    mData = data;
    mBytes = bytes;
    mPosition = 0;
    mFramesLeft = frames;
    mLeftover = 0;
    return 0;
}

void AdpcmDecoder::NextBlock(float* out)
{
    const size_t used = DecodeAdpcmBlock(mData + mPosition, mBytes - mPosition, mHistory, out, mKernel);
    // A cut block ends the data.
    mPosition = used ? mPosition + used : mBytes;
}

int32_t AdpcmDecoder::Read(float*& out, int32_t frames)
{
    if (frames <= 0 || mFramesLeft == 0)
        return 0;
    // Example with 100 frames left: Read(40) decodes one whole block into out and takes 12 samples
    // of the next, leaving 16. A second Read(40) delivers those 16, then 24 of a third block,
    // leaving 4.
    uint32_t wanted = std::min(uint32_t(frames), mFramesLeft);
    const uint32_t total = wanted;
    if (mLeftover) {
        const uint32_t take = std::min(mLeftover, wanted);
        std::memcpy(out, mBlock + kAdpcmBlockFrames - mLeftover, sizeof(float) * take);
        out += take;
        mLeftover -= take;
        wanted -= take;
    }
    while (wanted >= kAdpcmBlockFrames) {
        NextBlock(out);
        out += kAdpcmBlockFrames;
        wanted -= kAdpcmBlockFrames;
    }
    if (wanted) {
        NextBlock(mBlock);
        std::memcpy(out, mBlock, sizeof(float) * wanted);
        out += wanted;
        mLeftover = kAdpcmBlockFrames - wanted;
    }
    mFramesLeft -= total;
    // What remains of the last block lies beyond the declared frames; dropping it lets the next
    // feed start on a block of its own.
    if (mFramesLeft == 0)
        mLeftover = 0;
    return int32_t(total);
}

void AdpcmDecoder::GetHistory(float& h1, float& h2) const
{
    h1 = mHistory[0];
    h2 = mHistory[1];
}

void AdpcmDecoder::SetHistory(float h1, float h2)
{
    mHistory[0] = h1;
    mHistory[1] = h2;
}

} // namespace tz::audio::sfx4
