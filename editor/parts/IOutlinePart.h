#pragma once
// What the outline tracer reads of an editor part: the point and radius of the circle that
// stands for the part in the side view. The point is the part's position moved along its axis
// by scale x -0.15993178; the radius is scale x 0.22453699, at least 0.04.

class IOutlinePart
{
public:
    virtual void GetOutlinePoint(float (&point)[3]) const = 0;
    virtual float GetOutlineRadius() const = 0;

protected:
    ~IOutlinePart() = default;
};
