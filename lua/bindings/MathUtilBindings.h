#pragma once
// "nMathUtil": vector and quaternion helpers on plain numbers (vectors as x, y, z, quaternions
// as x, y, z, w): turning a vector about an axis (the axis used as given) or by a quaternion,
// the circle-against-arc test, the orientation looking along a facing with the world up, and
// the distance to and closest point of a segment.

void AddMathUtilNamespace();
