#pragma once
// View-aligned slicing of a hexahedron: the cross-sections of the box with planes
// perpendicular to the view direction d, at depths anchorDepth + k x spacing, from the farthest
// corner towards the viewer. Each cross-section is a convex polygon of 3 to 6 points, one on
// each box edge the plane cuts, in order around the polygon.
//
// The sweep keeps the ring of cut edges in outline order: it starts with the three edges that
// leave the farthest corner, and each corner a plane passes replaces the ring edges that end
// there by the edges to its neighbours not yet passed (one ending edge becomes two, two
// adjacent ones become one). Corners of equal depth are passed together; an edge whose ends
// lie at one depth never yields a point.
//
// A spacing of 0, below 0 or not a number slices nothing, and so do corners or a view that
// are not finite. Slicing stops before the plane whose points would take the total past
// kMaxVertices (what one reserve of the vertex sink holds).

#include "graphics/objects/game_components/VolumeDescription.h"

#include <cstdint>
#include <vector>

namespace GameComponents
{

struct SliceVertex
{
    float mPosition[3];
    float mTexture[3];
};

class cVolumeSlicer
{
public:
    static constexpr uint32_t kMaxVertices = 8184;
    // The corners in cyclic neighbour order.
    static const uint8_t kNeighbours[8][3];

    // Replaces vertices and sizes with the slices of the corners.
    static void Slice(const VolumeCorner corners[8], const float view[3], const float anchor[3], float spacing,
                      std::vector<SliceVertex>& vertices, std::vector<int32_t>& sizes);
};

} // namespace GameComponents
