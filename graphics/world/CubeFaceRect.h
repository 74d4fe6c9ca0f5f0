#pragma once
// Texel rectangles on the faces of a cube map of a x a texels (a a power of two) that may run
// past a face's edges: the part on the rectangle's own face and strips moved onto the
// neighbouring faces, in each neighbour's texel frame. Faces: 0 +z, 1 -z, 2 +x, 3 -x, 4 +y,
// 5 -y. Minimum coordinates are inclusive, maximum ones exclusive.

#include <cstdint>

struct CubeFaceRect
{
    int32_t face;
    int32_t umin, vmin, umax, vmax;
};

// The clamped rectangle, then one strip per clamped side moved to its face; 1 to 5.
int32_t SplitCubeFaceRect(int32_t a, const CubeFaceRect& rect, CubeFaceRect out[5]);
// Moves a rectangle whose minimum corner lies off its face onto the neighbour face; the
// number of moves made (0 when it already lies on its face).
int32_t WrapCubeFaceRect(int32_t a, CubeFaceRect& rect);
