#pragma once
// Segment tests of the primitive volumes: sphere, capsule, triangle (thin or fat) and box
// (sharp or rounded), each reporting the first contact along the segment, and the
// auxiliary tests they share. Fractions travel as (numerator, denominator) pairs so that
// they compare without dividing.

#include "platform/src/collision/VectorMath.h"

#include <cstdint>

namespace tz::collision {

struct LineIntersection;
struct Volume;

struct Ratio
{
    float num;
    float den;
};

// True when a lies strictly before b (a.den*b.num > b.den*a.num).
inline bool CompareRatios(const Ratio& a, const Ratio& b) { return a.den * b.num > b.den * a.num; }

// The library's threshold for a strictly positive value: 2^-128.
inline constexpr float kTinyPositive = 2.938736e-39f;

// 1 with the entry fraction, 0 for a miss, -1 when the ray does not approach the centre.
int RaySphere(Ratio* out, const Vec4& s, const Vec4& d, const Vec4& centre, float radius);
// The same for the infinite cylinder of radius around the line p + x*a (L = |a|^2).
int RayCylinder(Ratio* out, const Vec4& s, const Vec4& d, const Vec4& p, const Vec4& a, float L, float radius,
                int exitFlag, int ignoreInside);

// Region codes of ClosestPointOnTriangle.
enum TriangleRegion : int
{
    kRegionK = 0,
    kRegionN = 1,
    kRegionM = 2,
    kRegionKN = 3,
    kRegionKM = 4,
    kRegionNM = 5,
    kRegionInterior = 6,
};

// The point of triangle K, N, M closest to p = K + s*(N - K) + t*(M - K), with its region.
Vec4 ClosestPointOnTriangle(const Vec4& p, const Vec4& K, const Vec4& N, const Vec4& M, float* s, float* t,
                            int* region);

// LineQuery of the four primitive types: 1 with the first contact in result, else 0.
int SphereLineQuery(Volume* volume, const Vec4& start, const Vec4& end, const Matrix4* transform,
                    LineIntersection* result);
int CapsuleLineQuery(Volume* volume, const Vec4& start, const Vec4& end, const Matrix4* transform,
                     LineIntersection* result);
int TriangleLineQuery(Volume* volume, const Vec4& start, const Vec4& end, const Matrix4* transform,
                      LineIntersection* result);
int BoxLineQuery(Volume* volume, const Vec4& start, const Vec4& end, const Matrix4* transform,
                 LineIntersection* result);

} // namespace tz::collision
