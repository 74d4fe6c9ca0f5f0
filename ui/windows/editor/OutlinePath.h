#pragma once
// A traced outline as a path of straight lines and circular arcs that can be sampled by its
// arc length. The path owns its segments.

#include "ui/windows/editor/OutlineIntersections.h"

#include <cstddef>
#include <vector>

namespace OV::Editor {

class IOutlineSegment
{
public:
    virtual float Length() const = 0;
    // The point at t (0 the start, 1 the end).
    virtual sOutlinePoint PointAt(float t) const = 0;
    virtual ~IOutlineSegment() = default;
};

class cOutlineLine final : public IOutlineSegment
{
public:
    cOutlineLine(sOutlinePoint start, sOutlinePoint end) : mStart(start), mEnd(end) {}
    float Length() const override;
    sOutlinePoint PointAt(float t) const override;

private:
    sOutlinePoint mStart;
    sOutlinePoint mEnd;
};

// The start point turned about the centre by -sweep x t.
class cOutlineArc final : public IOutlineSegment
{
public:
    cOutlineArc(sOutlinePoint centre, sOutlinePoint start, float sweep, float radius)
        : mCentre(centre), mStart(start), mSweep(sweep), mRadius(radius)
    {
    }
    float Length() const override;
    sOutlinePoint PointAt(float t) const override;

private:
    sOutlinePoint mCentre;
    sOutlinePoint mStart;
    float mSweep;
    float mRadius;
};

class cOutlinePath
{
public:
    cOutlinePath() = default;
    ~cOutlinePath();
    cOutlinePath(const cOutlinePath&) = delete;
    cOutlinePath& operator=(const cOutlinePath&) = delete;

    void AddArc(sOutlinePoint centre, float radius, sOutlinePoint start, float sweep);
    void AddLine(sOutlinePoint start, sOutlinePoint end);
    // The point at that fraction of the total length; past the end the last segment's end;
    // (0, 0) for an empty path.
    sOutlinePoint PointAt(float fraction) const;
    // Forgets the segments and the length; the segments are deleted only by the destructor.
    void Clear();

    float GetLength() const { return mLength; }
    size_t GetSegmentCount() const { return mSegments.size(); }

private:
    std::vector<IOutlineSegment*> mSegments;
    std::vector<IOutlineSegment*> mCleared;
    float mLength = 0.0f;
};

} // namespace OV::Editor
