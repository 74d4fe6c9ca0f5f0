#pragma once
// Welding of a merged export mesh before it becomes a renderer mesh. The skin and the rigid
// parts give every triangle corner a vertex of its own, so a closed surface holds each of its
// points about six times over; the vertex stage would transform every copy. Welded, the
// copies that are equal in every per-vertex list are one vertex that the triangles share.

#include <cstdint>
#include <vector>

class cExportMesh;

// Fills out with the mesh's vertices, those equal byte for byte in position, normal, tangent,
// texture coordinate and (when the influence lists run parallel to the positions) bone slots
// and weights stored once, and the mesh's index list rewritten to them in its own order, so the
// triangles and their order stay as they were. indexBounds are the index boundaries of the
// palette segments (0 first, the index count last): a vertex is shared only inside one
// segment, and each segment's vertices are numbered in the order its indices first name them
// (a vertex no index names is dropped). vertexBounds, the segments' vertex boundaries, are
// rewritten to the welded counts. The part classes and the trailing value are copied. When an
// index names no vertex or the boundaries do not cover the index list, out is a plain copy
// and vertexBounds stay as they are. Returns whether the mesh was welded.
bool WeldExportMesh(const cExportMesh& mesh, const std::vector<uint32_t>& indexBounds, cExportMesh& out,
                    std::vector<uint32_t>& vertexBounds);
