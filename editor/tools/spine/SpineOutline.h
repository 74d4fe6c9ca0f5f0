#pragma once
// The spine's outline in the side plane (y, z): each vertebra a circle, the union wrapped by a
// top and a bottom path of arcs and tangent segments from the head end to the tail end. The
// crossings and the side of a line are the outline tracer's of the window layer, in the side
// plane.

#include <cstdint>
#include <memory>
#include <vector>

struct OutlinePoint
{
    float y = 0;
    float z = 0;
};

// The straight-line distance of two points.
float OutlineDistance(const OutlinePoint& a, const OutlinePoint& b);

struct cOutlineCircle;

// A point on a circle where the outline may turn: a crossing with another circle (kind 0), the
// way out along a link to a neighbour (kind 1) or the outline's end (kind 2).
struct OutlineContact
{
    static constexpr int32_t kCircle = 0;
    static constexpr int32_t kLink = 1;
    static constexpr int32_t kEnd = 2;
    cOutlineCircle* mpCircle = nullptr;
    cOutlineCircle* mpOther = nullptr; // the other circle, or the link's far circle
    OutlinePoint mPoint;
    int32_t mKind = 0;
};

struct cOutlineCircle
{
    int32_t mIndex = 0;
    OutlinePoint mCentre;
    float mRadius = 0;
    std::vector<OutlineContact> mContacts;
};

// The crossings of two circles (0, 1 or 2 points); returns the count.
int32_t IntersectCircles(const cOutlineCircle& a, const cOutlineCircle& b, OutlinePoint out[2]);
// The parameters t (ascending) where p + t d meets the circle; returns the count.
int32_t IntersectLineCircle(const OutlinePoint& p, const OutlinePoint& d, const cOutlineCircle& c, float t[2]);
// How far along the cross segment from top to bottom the point on it lies (0 at the top, 1 at
// the bottom); 0 for a segment whose two ends meet.
float CrossRatio(const OutlinePoint& top, const OutlinePoint& bottom, const OutlinePoint& onSegment);
// Whether p lies to the right of the directed line from a to b (cross product below 0, y first).
bool IsRightOfLine(const OutlinePoint& a, const OutlinePoint& b, const OutlinePoint& p);
// The contact of the circle reached first turning from the point (clockwise for direction 1,
// counter-clockwise for 0), skipping contacts within 1/65536 of it; its angle in out; null
// when there is none.
const OutlineContact* NextContact(const cOutlineCircle& circle, const OutlinePoint& from, int32_t direction,
                                  float& angle);

// A path of arcs and straight segments, with its length and the point at a parameter.
class cOutlinePath
{
public:
    void AddArc(const OutlinePoint& centre, float radius, float startAngle, float sweep);
    void AddLine(const OutlinePoint& a, const OutlinePoint& b);
    float GetLength() const { return mLength; }
    size_t GetSegmentCount() const { return mSegments.size(); }
    // t in [0, 1] along the length (clamped).
    OutlinePoint PointAt(float t) const;
    // Whether the segment list holds arcs and lines in this order (tests).
    bool IsArc(size_t i) const { return mSegments[i].mbArc; }

private:
    struct Segment
    {
        bool mbArc = false;
        OutlinePoint mA, mB;        // line ends
        OutlinePoint mCentre;       // arc
        float mRadius = 0, mStart = 0, mSweep = 0;
        float mLength = 0;
    };
    std::vector<Segment> mSegments;
    float mLength = 0;
};
