#pragma once
// Clipping of convex, coloured and textured polygons to an axis-aligned rectangle, in one
// pass: each vertex goes through the y slab stage, whose output goes through the x slab
// stage (Sutherland-Hodgman). A vertex made on a clip edge takes the interpolated position
// and texture coordinates and, per 8-bit colour channel, a + trunc((b - a) * t).

#include <cstdint>

struct ClipVertex
{
    float mX = 0.0f;
    float mY = 0.0f;
    uint32_t mColor = 0;
    float mU = 0.0f;
    float mV = 0.0f;
};

struct ClipRect
{
    float mX0 = 0.0f;
    float mY0 = 0.0f;
    float mX1 = 0.0f;
    float mY1 = 0.0f;
};

// Clips count (>= 1) vertices into out; only the first capacity are written, and the count
// returned goes on past capacity, so a caller can see that its buffer was too small.
uint32_t ClipPolygon(const ClipRect& rect, const ClipVertex* vertices, uint32_t count, ClipVertex* out,
                     uint32_t capacity);

// The same with the rectangle as (left, top, right, bottom).
inline uint32_t ClipPolygonToRect(const float rect[4], const ClipVertex* vertices, uint32_t count, ClipVertex* out,
                                  uint32_t capacity)
{
    return ClipPolygon(ClipRect{rect[0], rect[1], rect[2], rect[3]}, vertices, count, out, capacity);
}

// The point where the edge p -> q crosses the plane k on the axis (t = (p - k) / (p - q)).
ClipVertex ClipCrossing(const ClipVertex& p, const ClipVertex& q, float t);
