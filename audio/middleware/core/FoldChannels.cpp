/*
 * Mixes planar float channels from one speaker layout to another. FoldChannels picks a routing for
 * the source and destination counts and builds the outputs from ScaledCopy, ScaledAdd and Zero. An
 * output's first contribution is a copy, which overwrites stale samples, and later ones add to it.
 * The scaling helpers take an SSE path when buffers and length allow it and a scalar loop
 * otherwise.
 */
#include "audio/middleware/core/FoldChannels.h"

#include <emmintrin.h>

#include <cstring>

namespace tz::audio::core {

namespace {

// ORing the addresses tests both at once, as a low bit set in either survives. _mm_load_ps and
// _mm_store_ps need 16-byte alignment, and a length such as 6 would make the four-wide loop run
// past the end.
bool Aligned(const void* a, const void* b, uint32_t frames)
{
    return ((reinterpret_cast<uintptr_t>(a) | reinterpret_cast<uintptr_t>(b)) & 15) == 0 && (frames & 3) == 0;
}

constexpr uint32_t Pair(uint32_t source, uint32_t destination) { return source << 8 | destination; }

void Zero(float* destination, uint32_t frames)
{
    std::memset(destination, 0, frames * sizeof(float));
}

} // namespace

void ScaledCopy(float* destination, const float* source, float gain, uint32_t frames)
{
    if (Aligned(destination, source, frames)) {
        const __m128 g = _mm_set1_ps(gain);
        for (uint32_t i = 0; i < frames; i += 4)
            _mm_store_ps(destination + i, _mm_mul_ps(_mm_load_ps(source + i), g));
        return;
    }
    for (uint32_t i = 0; i < frames; ++i)
        destination[i] = source[i] * gain;
}

void ScaledAdd(float* destination, const float* source, float gain, uint32_t frames)
{
    if (Aligned(destination, source, frames)) {
        const __m128 g = _mm_set1_ps(gain);
        for (uint32_t i = 0; i < frames; i += 4)
            _mm_store_ps(destination + i,
                         _mm_add_ps(_mm_load_ps(destination + i), _mm_mul_ps(_mm_load_ps(source + i), g)));
        return;
    }
    for (uint32_t i = 0; i < frames; ++i)
        destination[i] = destination[i] + source[i] * gain;
}

void FoldChannels(float* const* d, const float* const* s, float g, uint32_t dc, uint32_t sc, uint32_t n)
{
    const float c = kCentreFold * g;
    auto copy = [&](uint32_t a, uint32_t b, float k) { ScaledCopy(d[a], s[b], k, n); };
    auto add = [&](uint32_t a, uint32_t b, float k) { ScaledAdd(d[a], s[b], k, n); };
    auto zeroFrom = [&](uint32_t first) {
        for (uint32_t i = first; i < dc; ++i)
            Zero(d[i], n);
    };
    // Counts of 256 or more go to the default case: unguarded, 1 source and 258 destinations would
    // pack to 258, the same key as Pair(1, 2), and leave 256 outputs unwritten.
    switch (sc < 256 && dc < 256 ? Pair(sc, dc) : 0) {
    case Pair(1, 1): copy(0, 0, g); return;
    case Pair(1, 2): copy(0, 0, c); copy(1, 0, c); return;
    case Pair(1, 4): copy(0, 0, c); copy(1, 0, c); zeroFrom(2); return;
    case Pair(1, 6):
        Zero(d[0], n);
        copy(1, 0, g);
        zeroFrom(2);
        return;
    case Pair(2, 1): copy(0, 0, g); add(0, 1, g); return;
    case Pair(2, 2): copy(0, 0, g); copy(1, 1, g); return;
    case Pair(2, 4): copy(0, 0, g); copy(1, 1, g); zeroFrom(2); return;
    case Pair(2, 6):
        copy(0, 0, g);
        Zero(d[1], n);
        copy(2, 1, g);
        zeroFrom(3);
        return;
    case Pair(4, 1): copy(0, 0, g); add(0, 1, g); add(0, 2, g); add(0, 3, g); return;
    case Pair(4, 2):
        copy(0, 0, g);
        add(0, 2, g);
        copy(1, 1, g);
        add(1, 3, g);
        return;
    case Pair(4, 4):
        for (uint32_t i = 0; i < 4; ++i)
            copy(i, i, g);
        return;
    case Pair(4, 6):
        copy(0, 0, g);
        Zero(d[1], n);
        copy(2, 1, g);
        copy(3, 2, g);
        copy(4, 3, g);
        Zero(d[5], n);
        return;
    case Pair(6, 1): copy(0, 1, g); add(0, 2, g); add(0, 4, g); add(0, 3, g); add(0, 0, g); return;
    // Left is front left + rear left + 0.707 centre, right likewise, and source 5 is dropped. With
    // g = 1 and inputs at 1.0 each side reaches 2.707, as nothing here clamps.
    case Pair(6, 2):
        copy(0, 1, c);
        add(0, 0, g);
        add(0, 3, g);
        copy(1, 1, c);
        add(1, 2, g);
        add(1, 4, g);
        return;
    case Pair(6, 4):
        copy(0, 1, c);
        add(0, 0, g);
        copy(1, 1, c);
        add(1, 2, g);
        copy(2, 3, g);
        copy(3, 4, g);
        return;
    case Pair(6, 6):
        for (uint32_t i = 0; i < 6; ++i)
            copy(i, i, g);
        return;
    default: break;
    }
    // For example, 2 to 8 copies two channels and silences six, 8 to 2 drops the last six, and 0
    // sources silences every output.
    const uint32_t common = sc < dc ? sc : dc;
    for (uint32_t i = 0; i < common; ++i)
        copy(i, i, g);
    zeroFrom(common);
}

} // namespace tz::audio::core
