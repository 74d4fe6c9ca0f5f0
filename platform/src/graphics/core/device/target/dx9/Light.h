#pragma once
// The 64-byte light record that render-state descriptions and blocks point to (the same
// record in stored images): type (0 directional, 1 point, up to 4; -1 discarded), range
// and its reciprocal, the colour, the direction at byte 32 and the position at byte 48.

#include <cstddef>
#include <cstdint>

namespace tz::graphics {

struct Light
{
    int32_t type;
    float range;
    float reciprocalRange;
    uint32_t reserved;
    float colour[4];
    float direction[4];
    float position[4];
};
static_assert(sizeof(Light) == 64);
static_assert(offsetof(Light, colour) == 16 && offsetof(Light, direction) == 32 && offsetof(Light, position) == 48);

inline constexpr int32_t kLightDiscarded = -1;

// Zeroes the 64 bytes and stores the type.
Light* InitLight(void* storage, int32_t type);
// Marks a light discarded before its owner frees it.
void DiscardLight(Light* light);

} // namespace tz::graphics
