#pragma once
// The 2D crossings the outline tracer needs: circle with circle and infinite line with circle,
// and the side of a line a point lies on. Coordinates are floats in the tracer's plane.

#include <cstdint>

namespace OV::Editor {

struct sOutlinePoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// Points closer than this count as one (touching circles, the tracer's own start point).
inline constexpr float kOutlineEpsilon = 1.0f / 65536.0f;

// 0, 1 or 2 points where the circles (a, ra) and (b, rb) cross. Concentric circles give none,
// also when their radii are equal.
int32_t IntersectCircles(sOutlinePoint a, float ra, sOutlinePoint b, float rb, sOutlinePoint (&out)[2]);
// 0, 1 or 2 points where the infinite line through p and q crosses the circle; a degenerate
// line (p = q) gives none.
int32_t IntersectLineCircle(sOutlinePoint p, sOutlinePoint q, sOutlinePoint centre, float radius,
                            sOutlinePoint (&out)[2]);
// (point.y - a.y)(b.x - a.x) - (b.y - a.y)(point.x - a.x) < 0.
bool IsRightOfLine(sOutlinePoint point, sOutlinePoint a, sOutlinePoint b);

} // namespace OV::Editor
