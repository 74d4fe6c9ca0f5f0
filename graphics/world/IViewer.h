#pragma once
// The viewer of the current application mode as the game client reaches it: the segment of
// the view under a screen point, and the segment-against-box test of the world's geometry.
// Published in the client's neighbour table once the viewer exists.

class IViewer
{
public:
    // The near and far points of the view under the screen point (UI coordinates); false when
    // the viewer has no camera yet.
    virtual bool GetSegmentUnderPoint(float x, float y, float nearPoint[3], float farPoint[3]) = 0;
    // Whether the segment p0-p1 meets the box (min x, y, z, max x, y, z); t is the entry
    // fraction along the segment (0 when p0 lies inside).
    virtual bool SegmentIntersectsBox(const float p0[3], const float p1[3], const float box[6], float& t) = 0;

protected:
    ~IViewer() = default;
};
