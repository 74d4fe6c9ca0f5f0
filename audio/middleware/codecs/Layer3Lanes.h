#pragma once
// Four float lanes in one 128-bit vector for the layer-3 transforms. The transforms are
// written once over a value type, float or Lanes, so a lane computes exactly what the scalar
// path computes for the same input.

#include <cstdint>
#include <cstring>

namespace tz::audio::codecs::layer3 {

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

inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

} // namespace tz::audio::codecs::layer3
