/*
 * Changes the pitch of an upstream node by reading its samples at a fractional step. A block is
 * laid out in scratch as the four samples kept from the last block followed by newly pulled ones,
 * then interpolated into out, and the four samples around the new read position are kept for the
 * next block. A step of exactly one skips the interpolation and copies. CreateResampler must run
 * before the node is processed, and the step may change between blocks.
 */
#include "audio/middleware/sfx4/ResamplerNode.h"

#include "audio/middleware/sfx4/ProcessorFeatures.h"

#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace tz::audio::sfx4 {

namespace {

constexpr uint32_t kOne = 0x10000;
constexpr float kFractionScale = 1.0f / 65536.0f;

// Catmull-Rom in powers of t: t = 0 gives x0 and t = 1 gives x1, so neighbouring segments meet. At
// t = 0.5 the weights are -1/16, 9/16, 9/16 and -1/16.
inline float Cubic(float xm1, float x0, float x1, float x2, float t)
{
    return x0 + 0.5f * t * (x1 - xm1) + t * t * (xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2) +
           t * t * t * (1.5f * (x0 - x1) + 0.5f * (x2 - xm1));
}

// in points at read position 0; returns the final 16.16 position.
uint32_t InterpolateLinear(const float* in, float* out, int32_t frames, uint32_t position, uint32_t step)
{
    for (int32_t k = 0; k < frames; ++k) {
        // The high half picks the sample and the low half the fraction: position 0x18000 reads
        // halfway between in[1] and in[2]. x[1] is read even when the fraction is 0, so one sample
        // past the position must exist.
        const float* x = in + (position >> 16);
        const float t = float(position & 0xFFFF) * kFractionScale;
        out[k] = x[0] + (x[1] - x[0]) * t;
        position += step;
    }
    return position;
}

uint32_t InterpolateCubic(const float* in, float* out, int32_t frames, uint32_t position, uint32_t step)
{
    for (int32_t k = 0; k < frames; ++k) {
        const float* x = in + (position >> 16);
        const float t = float(position & 0xFFFF) * kFractionScale;
        // Needs one valid sample before the position and two after it, which is why the caller
        // passes scratch + lead.
        out[k] = Cubic(x[-1], x[0], x[1], x[2], t);
        position += step;
    }
    return position;
}

#if defined(__SSE__)
// Four outputs per step: the taps are gathered, the arithmetic runs on four lanes.
uint32_t InterpolateLinearSse(const float* in, float* out, int32_t frames, uint32_t position, uint32_t step)
{
    int32_t k = 0;
    for (; k + 4 <= frames; k += 4) {
        alignas(16) float x0[4], x1[4], t[4];
        for (int lane = 0; lane < 4; ++lane) {
            const float* x = in + (position >> 16);
            x0[lane] = x[0];
            x1[lane] = x[1];
            t[lane] = float(position & 0xFFFF);
            position += step;
        }
        const __m128 a = _mm_load_ps(x0);
        const __m128 frac = _mm_mul_ps(_mm_load_ps(t), _mm_set1_ps(kFractionScale));
        _mm_storeu_ps(out + k, _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(x1), a), frac)));
    }
    // The scalar loop finishes the last 0 to 3 outputs from the position reached, so 10 frames are
    // two steps of four and two single ones, and its return value covers the whole block.
    return InterpolateLinear(in, out + k, frames - k, position, step);
}

uint32_t InterpolateCubicSse(const float* in, float* out, int32_t frames, uint32_t position, uint32_t step)
{
    int32_t k = 0;
    const __m128 half = _mm_set1_ps(0.5f);
    for (; k + 4 <= frames; k += 4) {
        alignas(16) float xm[4], x0[4], x1[4], x2[4], tt[4];
        for (int lane = 0; lane < 4; ++lane) {
            const float* x = in + (position >> 16);
            xm[lane] = x[-1];
            x0[lane] = x[0];
            x1[lane] = x[1];
            x2[lane] = x[2];
            tt[lane] = float(position & 0xFFFF);
            position += step;
        }
        const __m128 a = _mm_load_ps(xm), b = _mm_load_ps(x0), c = _mm_load_ps(x1), d = _mm_load_ps(x2);
        const __m128 t = _mm_mul_ps(_mm_load_ps(tt), _mm_set1_ps(kFractionScale));
        const __m128 t2 = _mm_mul_ps(t, t);
        const __m128 t3 = _mm_mul_ps(t2, t);
        const __m128 first = _mm_mul_ps(_mm_mul_ps(half, t), _mm_sub_ps(c, a));
        // The terms are grouped as in Cubic; keep the two in step when changing either.
        const __m128 second =
            _mm_mul_ps(t2, _mm_sub_ps(_mm_add_ps(_mm_sub_ps(a, _mm_mul_ps(_mm_set1_ps(2.5f), b)),
                                                 _mm_mul_ps(_mm_set1_ps(2.0f), c)),
                                      _mm_mul_ps(half, d)));
        const __m128 third = _mm_mul_ps(t3, _mm_add_ps(_mm_mul_ps(_mm_set1_ps(1.5f), _mm_sub_ps(b, c)),
                                                       _mm_mul_ps(half, _mm_sub_ps(d, a))));
        _mm_storeu_ps(out + k, _mm_add_ps(_mm_add_ps(_mm_add_ps(b, first), second), third));
    }
    return InterpolateCubic(in, out + k, frames - k, position, step);
}
#endif

uint32_t Interpolate(ResamplerKernel kernel, const float* in, float* out, int32_t frames, uint32_t position,
                     uint32_t step)
{
    switch (kernel) {
    case ResamplerKernel::Linear: return InterpolateLinear(in, out, frames, position, step);
    case ResamplerKernel::Cubic: return InterpolateCubic(in, out, frames, position, step);
#if defined(__SSE__)
    case ResamplerKernel::LinearSse: return InterpolateLinearSse(in, out, frames, position, step);
    case ResamplerKernel::CubicSse: return InterpolateCubicSse(in, out, frames, position, step);
#else
    // The kernel is chosen from processor features at run time, so a build without SSE must still
    // accept the SSE values.
    case ResamplerKernel::LinearSse: return InterpolateLinear(in, out, frames, position, step);
    case ResamplerKernel::CubicSse: return InterpolateCubic(in, out, frames, position, step);
#endif
    }
    return position;
}

int32_t Ended(ResamplerNode* node, int32_t result)
{
    // Once the upstream ends or fails, later blocks continue from silence and pull no start-up
    // samples. The upstream's result goes back to the caller unchanged.
    node->primed = true;
    std::memset(node->history, 0, sizeof node->history);
    return result;
}

int32_t Pull(ResamplerNode* node, int32_t count, float* into, float* itsScratch, uint8_t bus)
{
    // Without a source the node runs on silence. With one, a positive result is taken to mean that
    // all count samples were written.
    if (!node->source) {
        std::memset(into, 0, sizeof(float) * size_t(count));
        return count;
    }
    return node->source->process(node->source, count, itsScratch, into, bus);
}

int32_t ProcessResampler(FilterNode* base, int32_t frames, float* scratch, float* out, uint8_t bus)
{
    auto* node = static_cast<ResamplerNode*>(base);
    if (frames <= 0)
        return 0;
    const int32_t lead = node->lead;
    // Samples held from the read position onwards: 4 for linear, 3 for cubic.
    const int32_t ahead = 4 - lead;
    if (node->step == kOne) {
        int32_t start = 0;
        if (node->primed) {
            std::memcpy(scratch, node->history + lead, sizeof(float) * size_t(ahead));
            start = ahead;
        }
        // The first block also pulls the look-ahead. With cubic and 256 frames that is 259
        // samples, then 256 for each later block; scratch holds 259 either way.
        const int32_t count = node->primed ? frames : frames + ahead;
        const int32_t result = Pull(node, count, scratch + start, out, bus);
        if (result <= 0)
            return Ended(node, result);
        std::memcpy(out, scratch, sizeof(float) * size_t(frames));
        // Keeps the same layout as the interpolating path, with the next read position at
        // history[lead], so the step can change between blocks without losing samples.
        std::memcpy(node->history, scratch + frames + ahead - 4, sizeof node->history);
        node->primed = true;
        return frames;
    }

    // Whole input samples the block moves past. 256 frames at step 0x18000 with fraction 0x8000
    // come to 384.5, so 384 are pulled and the half stays in fraction. The product is formed in 64
    // bits.
    const uint64_t wanted = (uint64_t(frames) * node->step + node->fraction) >> 16;
    const int32_t n = int32_t(wanted);
    // A small or zero step may not reach the next input sample; the history then holds all the
    // taps and the upstream is not called.
    if (n <= 0) {
        std::memcpy(scratch, node->history, sizeof node->history);
    } else if (node->primed) {
        std::memcpy(scratch, node->history, sizeof node->history);
        const int32_t result = Pull(node, n, scratch + 4, out, bus);
        if (result <= 0)
            return Ended(node, result);
    } else {
        // Nothing precedes the first sample, so the cubic kernel's tap before it is silence.
        std::memset(scratch, 0, sizeof(float) * size_t(lead));
        const int32_t result = Pull(node, n + ahead, scratch + lead, out, bus);
        if (result <= 0)
            return Ended(node, result);
    }
    const uint32_t end = Interpolate(node->kernel, scratch + lead, out, frames, node->fraction, node->step);
    // The window starts lead samples before the new read position, so the next block finds that
    // position at history[lead] again.
    std::memcpy(node->history, scratch + (end >> 16), sizeof node->history);
    node->fraction = uint16_t(end & 0xFFFF);
    node->primed = true;
    return frames;
}

} // namespace

void CreateResampler(ResamplerNode& node, uint32_t features, bool cubic)
{
    node.process = ProcessResampler;
    node.destroy = nullptr;
    // The node yields silence until a source is attached. Running this on a linked node drops its
    // links.
    node.source = nullptr;
    node.source2 = nullptr;
    node.next = nullptr;
    node.previous = nullptr;
    node.flag = 0;
    const bool sse = (features & kFeatureSse) != 0;
    node.kernel = cubic ? (sse ? ResamplerKernel::CubicSse : ResamplerKernel::Cubic)
                        : (sse ? ResamplerKernel::LinearSse : ResamplerKernel::Linear);
    node.lead = cubic ? 1 : 0;
    node.primed = false;
    node.fraction = 0;
    node.step = kOne;
    std::memset(node.history, 0, sizeof node.history);
}

void SetResamplerStep(ResamplerNode& node, uint32_t step)
{
    // The limit keeps a block within the 4 x frames + 4 samples scratch holds. Step 0 is accepted
    // and repeats the value at the current position.
    node.step = step > kResamplerMaxStep ? kResamplerMaxStep : step;
}

} // namespace tz::audio::sfx4
