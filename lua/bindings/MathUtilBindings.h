#pragma once
// "nMathUtil": vector and quaternion helpers on plain numbers (vectors as x, y, z, quaternions
// as x, y, z, w): turning a vector about an axis (the axis used as given) or by a quaternion,
// the circle-against-arc test, the orientation looking along a facing with the world up, and
// the distance to and closest point of a segment.

void AddMathUtilNamespace();

// The point of the segment a-b closest to p (a when the segment has no length).
void ClosestPointOnSegment(const float p[3], const float a[3], const float b[3], float out[3]);
// Whether the circle (centre c, radius r) meets the arc around o of radius arcRadius, centred on
// the direction d (used as given) and spanning arcAngle radians.
bool CircleIntersectsArc(const float c[2], float r, const float o[2], const float d[2], float arcRadius,
                         float arcAngle);
