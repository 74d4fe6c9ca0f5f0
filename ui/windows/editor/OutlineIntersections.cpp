/*
 * Solves the crossings in closed form and returns how many entries of out are filled; the rest
 * keep their old values, so callers must read only that many.
 */
#include "ui/windows/editor/OutlineIntersections.h"

#include <cmath>

namespace OV::Editor {

int32_t IntersectCircles(sOutlinePoint a, float ra, sOutlinePoint b, float rb, sOutlinePoint (&out)[2])
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Too far apart to touch, or one circle wholly inside the other.
    if (d > ra + rb || d < std::fabs(rb - ra))
        return 0;
    // Concentric circles of equal radius pass the test above; they share no single point.
    if (d <= 0.0f)
        return 0;
    // Signed distance from a towards b to the chord through both crossings; h is half that chord.
    // Radii 5 with centres (0, 0) and (6, 0) give 3 and 4, so the points are (3, -4) and (3, 4).
    const float along = (ra * ra - rb * rb + d * d) / (2.0f * d);
    const float h = std::sqrt(std::fmax(0.0f, ra * ra - along * along));
    const sOutlinePoint middle{a.x + along * dx / d, a.y + along * dy / d};
    if (h < kOutlineEpsilon) {
        out[0] = middle;
        return 1;
    }
    out[0] = {middle.x + h * dy / d, middle.y - h * dx / d};
    out[1] = {middle.x - h * dy / d, middle.y + h * dx / d};
    return 2;
}

int32_t IntersectLineCircle(sOutlinePoint p, sOutlinePoint q, sOutlinePoint centre, float radius,
                            sOutlinePoint (&out)[2])
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float dr2 = dx * dx + dy * dy;
    if (dr2 <= 0.0f)
        return 0;
    const float d = (p.x - centre.x) * (q.y - centre.y) - (q.x - centre.x) * (p.y - centre.y);
    const float disc = radius * radius * dr2 - d * d;
    if (disc < 0.0f)
        return 0;
    const float root = std::sqrt(disc);
    // Must be 1 for dy = 0, or both points of a horizontal line would get the same x.
    const float sign = dy < 0.0f ? -1.0f : 1.0f;
    out[0] = {centre.x + (d * dy + sign * dx * root) / dr2, centre.y + (-d * dx + std::fabs(dy) * root) / dr2};
    if (disc == 0.0f)
        return 1;
    out[1] = {centre.x + (d * dy - sign * dx * root) / dr2, centre.y + (-d * dx - std::fabs(dy) * root) / dr2};
    return 2;
}

bool IsRightOfLine(sOutlinePoint point, sOutlinePoint a, sOutlinePoint b)
{
    // Right as seen looking from a to b with y upwards; a point on the line gives false.
    return (point.y - a.y) * (b.x - a.x) - (b.y - a.y) * (point.x - a.x) < 0.0f;
}

} // namespace OV::Editor
