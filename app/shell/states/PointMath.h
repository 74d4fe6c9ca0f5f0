/*
 * Gives cPoint3 component-wise arithmetic and builds the measures on it, Distance being the Length
 * of a - b and Length the root of Dot(a, a).
 */
#pragma once
// Small vector helpers of the level states.

#include "client/ILevelClient.h"

#include <cmath>

inline cPoint3 operator+(const cPoint3& a, const cPoint3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline cPoint3 operator-(const cPoint3& a, const cPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline cPoint3 operator*(const cPoint3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(const cPoint3& a, const cPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(const cPoint3& a) { return std::sqrt(Dot(a, a)); }
inline float Distance(const cPoint3& a, const cPoint3& b) { return Length(a - b); }
// Exact, with no tolerance: -0.0 counts as zero, 0.0001 does not.
inline bool IsZero(const cPoint3& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
