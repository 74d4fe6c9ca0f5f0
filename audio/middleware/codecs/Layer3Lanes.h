#pragma once
// Four float lanes in one 128-bit vector for the layer-3 transforms. The transforms are
// written once over a value type, float or Lanes, so a lane computes exactly what the scalar
// path computes for the same input.

#include "Core/AxlKernel/system/ProcessorLanes.h"

#include <cstdint>
#include <cstring>

namespace tz::audio::codecs::layer3 {

// Whether the processor runs eight-lane (AVX) code, asked once.
using Zo::StdC::HasEightFloatLanes;

typedef float Lanes __attribute__((vector_size(16)));

inline Lanes LoadLanes(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StoreLanes(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// Four values stride apart.
inline Lanes GatherLanes(const float* p, uint32_t stride) { return Lanes{p[0], p[stride], p[2 * stride], p[3 * stride]}; }

inline void ScatterLanes(float* p, uint32_t stride, Lanes v)
{
    p[0] = v[0];
    p[stride] = v[1];
    p[2 * stride] = v[2];
    p[3 * stride] = v[3];
}

// A 4 x 4 block of lanes transposed: lane k of row j becomes lane j of row k. V is Lanes or
// another four-float vector type (the transform code elsewhere uses its own).
template <typename V = Lanes>
inline void TransposeLanes(V (&rows)[4])
{
    const V low01 = __builtin_shufflevector(rows[0], rows[1], 0, 4, 1, 5);
    const V high01 = __builtin_shufflevector(rows[0], rows[1], 2, 6, 3, 7);
    const V low23 = __builtin_shufflevector(rows[2], rows[3], 0, 4, 1, 5);
    const V high23 = __builtin_shufflevector(rows[2], rows[3], 2, 6, 3, 7);
    rows[0] = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
    rows[1] = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
    rows[2] = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
    rows[3] = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
}

// Eight float lanes in one 256-bit vector where the processor has AVX, two halves of four
// where it lacks it (the same arithmetic either way). Passed by reference only: a vector of
// this size by value would change the calling convention between the two.
typedef float WideLanes __attribute__((vector_size(32)));

__attribute__((always_inline)) inline void LoadWideLanes(WideLanes& v, const float* p) { std::memcpy(&v, p, sizeof v); }

__attribute__((always_inline)) inline void StoreWideLanes(float* p, const WideLanes& v) { std::memcpy(p, &v, sizeof v); }

// An 8 x 8 block of lanes transposed: lane k of row j becomes lane j of row k (pairs within
// each half, then quads, then the halves).
__attribute__((always_inline)) inline void TransposeWideLanes(WideLanes (&rows)[8])
{
    WideLanes t[8], u[8];
#pragma GCC unroll 4
    for (int r = 0; r < 8; r += 2) {
        t[r] = __builtin_shufflevector(rows[r], rows[r + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[r + 1] = __builtin_shufflevector(rows[r], rows[r + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
#pragma GCC unroll 4
    for (int r = 0; r < 8; r += 4) {
        u[r] = __builtin_shufflevector(t[r], t[r + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[r + 1] = __builtin_shufflevector(t[r], t[r + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        u[r + 2] = __builtin_shufflevector(t[r + 1], t[r + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        u[r + 3] = __builtin_shufflevector(t[r + 1], t[r + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) {
        rows[r] = __builtin_shufflevector(u[r], u[r + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        rows[r + 4] = __builtin_shufflevector(u[r], u[r + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

} // namespace tz::audio::codecs::layer3
