/*
 * Chains lines and arcs into one path and finds a point by walking the segments until the wanted
 * distance is used up. The add methods and Clear keep mLength equal to the sum of the current
 * segments' lengths, which PointAt relies on.
 */
#include "ui/windows/editor/OutlinePath.h"

#include <cmath>

namespace OV::Editor {

float cOutlineLine::Length() const
{
    const float dx = mEnd.x - mStart.x;
    const float dy = mEnd.y - mStart.y;
    return std::sqrt(dx * dx + dy * dy);
}

sOutlinePoint cOutlineLine::PointAt(float t) const
{
    return {mStart.x + (mEnd.x - mStart.x) * t, mStart.y + (mEnd.y - mStart.y) * t};
}

float cOutlineArc::Length() const
{
    return std::fabs(mSweep) * mRadius;
}

sOutlinePoint cOutlineArc::PointAt(float t) const
{
    // A positive sweep turns clockwise, the same sign that SmallestTurn returns: start (1, 0)
    // about (0, 0) with sweep pi/2 ends at (0, -1).
    const float theta = -mSweep * t;
    const float c = std::cos(theta), s = std::sin(theta);
    const float sx = mStart.x - mCentre.x, sy = mStart.y - mCentre.y;
    return {mCentre.x + sx * c - sy * s, mCentre.y + sx * s + sy * c};
}

cOutlinePath::~cOutlinePath()
{
    for (IOutlineSegment* segment : mSegments)
        delete segment;
    for (IOutlineSegment* segment : mCleared)
        delete segment;
}

void cOutlinePath::AddArc(sOutlinePoint centre, float radius, sOutlinePoint start, float sweep)
{
    IOutlineSegment* arc = new cOutlineArc(centre, start, sweep, radius);
    mSegments.push_back(arc);
    mLength += arc->Length();
}

void cOutlinePath::AddLine(sOutlinePoint start, sOutlinePoint end)
{
    IOutlineSegment* line = new cOutlineLine(start, end);
    mSegments.push_back(line);
    mLength += line->Length();
}

sOutlinePoint cOutlinePath::PointAt(float fraction) const
{
    if (mSegments.empty())
        return {0.0f, 0.0f};
    // With lines of length 3 and 1, fraction 0.875 gives 3.5; the first line uses up 3, and the
    // remaining 0.5 lands halfway along the second.
    float remaining = mLength * fraction;
    for (const IOutlineSegment* segment : mSegments) {
        const float length = segment->Length();
        // A segment of zero length can match when nothing remains, so the division needs its
        // guard.
        if (length >= remaining)
            return segment->PointAt(length > 0.0f ? remaining / length : 0.0f);
        remaining -= length;
    }
    return mSegments.back()->PointAt(1.0f);
}

void cOutlinePath::Clear()
{
    // The caller may still hold the segments' points; keep the objects until destruction.
    mCleared.insert(mCleared.end(), mSegments.begin(), mSegments.end());
    // The pointers now belong to mCleared, so each segment is still deleted once; repeated
    // clearing keeps adding to memory until the path is destroyed.
    mSegments.clear();
    mLength = 0.0f;
}

} // namespace OV::Editor
