#pragma once
// The counters every draw entry adds to when the caller passes them: vertices (or the first
// count), indices (or the second count) and draw calls.

#include <cstdint>

struct cDrawStatistics
{
    uint32_t mVertices = 0;
    uint32_t mIndices = 0;
    uint32_t mDrawCalls = 0;
};
