#pragma once
// The record a line test fills for one contact, and the ray-triangle test behind the
// mesh queries and thin triangles.

#include "platform/src/collision/VectorMath.h"

#include <cstdint>

namespace tz::collision {

struct Volume;

struct alignas(16) LineIntersection
{
    const Volume* input;   // the input volume of the query
    Vec4 position;         // in the caller's space
    Vec4 normal;           // unit, in the caller's space, pointing out of the volume
    Vec4 params;           // per test (triangles: u, v, 0, u)
    float t;               // 0 at the start, 1 at the end
    Volume* primitive;     // the primitive hit
    Matrix4* transformPtr; // points at transform when one was copied
    Matrix4 transform;
    uint32_t tag;
    uint8_t tagBits;
};

// Segment start s, delta d against triangle a, b, c (front side only: the side that the
// winding (b - a) x (c - a) faces). On a hit (1) fills t, position and params of result;
// the t slot receives the raw numerator on the way even when the test fails.
int RayTriangle(LineIntersection* result, const Vec4& s, const Vec4& d, const Vec4& a, const Vec4& b, const Vec4& c);

} // namespace tz::collision
