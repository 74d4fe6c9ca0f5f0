/*
 * Gathers the points where one circle of an outline meets other circles and straight segments,
 * then picks the crossing reached first on a walk round the circle. The geometry comes from
 * IntersectCircles and IntersectLineCircle. Add the crossings before asking SmallestTurn: its
 * result points into the circle's own list, and a later addition may move that list. Records also
 * hold raw circle pointers, so circles must stay at their address while these are in use.
 */
#include "ui/windows/editor/OutlineCircle.h"

#include "editor/parts/IOutlinePart.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace OV::Editor {

namespace {

sOutlinePoint PartCentre(const IOutlinePart& part)
{
    float point[3] = {};
    part.GetOutlinePoint(point);
    return {point[1], point[2]};
}

sOutlinePoint Unit(sOutlinePoint from, sOutlinePoint to)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f)
        return {0.0f, 0.0f};
    return {dx / length, dy / length};
}

} // namespace

cOutlineCircle::cOutlineCircle(uint32_t tag, const IOutlinePart& part)
    : mTag(tag), mCentre(PartCentre(part)), mRadius(part.GetOutlineRadius())
{
}

cOutlineCircle::cOutlineCircle(uint32_t tag, sOutlinePoint centre, float radius)
    : mTag(tag), mCentre(centre), mRadius(radius)
{
}

// Call this once per pair; a second call with the circles swapped would record each point again in
// both lists.
void cOutlineCircle::AddCircleCrossings(cOutlineCircle& other)
{
    sOutlinePoint points[2];
    const int32_t count = IntersectCircles(mCentre, mRadius, other.mCentre, other.mRadius, points);
    for (int32_t i = 0; i < count; ++i) {
        const sOutlineCrossing crossing{this, &other, points[i], sOutlineCrossing::kWithCircle};
        mCrossings.push_back(crossing);
        other.mCrossings.push_back(crossing);
    }
}

void cOutlineCircle::AddSegmentCrossings(sOutlinePoint p, sOutlinePoint q, const void* owner)
{
    sOutlinePoint points[2];
    const int32_t count = IntersectLineCircle(p, q, mCentre, mRadius, points);
    const float left = std::min(p.x, q.x), right = std::max(p.x, q.x);
    const float bottom = std::min(p.y, q.y), top = std::max(p.y, q.y);
    for (int32_t i = 0; i < count; ++i) {
        const sOutlinePoint point = points[i];
        // The line is infinite, so the box cuts off what lies beyond the segment: from (0, 0) to
        // (2, 0), a unit circle at the origin yields (1, 0) and (-1, 0), and only (1, 0) stays.
        if (point.x >= left && point.x <= right && point.y >= bottom && point.y <= top)
            mCrossings.push_back({this, owner, point, sOutlineCrossing::kWithSegment});
    }
}

sOutlineTurn cOutlineCircle::SmallestTurn(sOutlinePoint from, bool direction) const
{
    constexpr float kFullTurn = 2.0f * std::numbers::pi_v<float>;
    const sOutlinePoint u = Unit(mCentre, from);
    sOutlineTurn best{kFullTurn, nullptr};
    for (const sOutlineCrossing& crossing : mCrossings) {
        const sOutlinePoint q = crossing.mPoint;
        if (std::fabs(q.x - from.x) < kOutlineEpsilon && std::fabs(q.y - from.y) < kOutlineEpsilon)
            continue;
        const sOutlinePoint v = Unit(mCentre, q);
        // Rounding can push the dot product just past 1, where acos gives NaN; the clamp prevents
        // that.
        float angle = std::acos(std::clamp(u.x * v.x + u.y * v.y, -1.0f, 1.0f));
        const float cross = (from.x - mCentre.x) * (q.y - mCentre.y) - (from.y - mCentre.y) * (q.x - mCentre.x);
        // acos gives 0 to pi without a side. A positive cross product puts q anticlockwise of the
        // start, so from (1, 0) to (0, 1) the clockwise turn is 3/2 pi, and the other way pi/2,
        // returned as -pi/2.
        if (cross >= 0.0f)
            angle = kFullTurn - angle;
        if (!direction)
            angle = kFullTurn - angle;
        if (angle < best.mAngle) {
            best.mAngle = angle;
            best.mpCrossing = &crossing;
        }
    }
    if (!direction)
        best.mAngle = -best.mAngle;
    return best;
}

} // namespace OV::Editor
