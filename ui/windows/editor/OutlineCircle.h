#pragma once
// One circle of a traced outline: a part seen from the side. The circle collects its crossings
// with other circles and with straight segments, and answers which crossing the tracer reaches
// first when it walks round the circle from a point in one direction.

#include "ui/windows/editor/OutlineIntersections.h"

#include <cstdint>
#include <vector>

class IOutlinePart;

namespace OV::Editor {

class cOutlineCircle;

struct sOutlineCrossing
{
    static constexpr int32_t kWithCircle = 0;
    static constexpr int32_t kWithSegment = 1;

    cOutlineCircle* mpCircle = nullptr; // the circle that keeps the record
    const void* mpOther = nullptr;      // the other circle, or the segment's owner
    sOutlinePoint mPoint;
    int32_t mKind = kWithCircle;
};

struct sOutlineTurn
{
    float mAngle = 0.0f;
    const sOutlineCrossing* mpCrossing = nullptr; // null: no crossing ahead
};

class cOutlineCircle
{
public:
    // The part's outline point (its y and z) and radius.
    cOutlineCircle(uint32_t tag, const IOutlinePart& part);
    cOutlineCircle(uint32_t tag, sOutlinePoint centre, float radius);

    // Each crossing point goes to both circles.
    void AddCircleCrossings(cOutlineCircle& other);
    // The line through p and q; only points inside the box of p and q (edges included).
    void AddSegmentCrossings(sOutlinePoint p, sOutlinePoint q, const void* owner);
    // The smallest turn (radians, up to 2 pi) from `from` to a crossing. With `direction` the
    // walk goes clockwise (from (1, 0) towards (0, -1) about the centre); otherwise it goes the
    // other way and the angle is negated. 2 pi (or -2 pi) with no crossing when none lies ahead;
    // a crossing at `from` itself does not count.
    sOutlineTurn SmallestTurn(sOutlinePoint from, bool direction) const;

    uint32_t GetTag() const { return mTag; }
    sOutlinePoint GetCentre() const { return mCentre; }
    float GetRadius() const { return mRadius; }
    const std::vector<sOutlineCrossing>& GetCrossings() const { return mCrossings; }

private:
    uint32_t mTag;
    sOutlinePoint mCentre;
    float mRadius;
    std::vector<sOutlineCrossing> mCrossings;
};

} // namespace OV::Editor
