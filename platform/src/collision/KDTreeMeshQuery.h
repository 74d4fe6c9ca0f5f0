#pragma once
// The KD-tree mesh's answers to line and box queries (its aggregate operations).

#include "platform/src/collision/VectorMath.h"

#include <cstdint>

namespace tz::collision {

class VolumeLineQuery;
class VolumeBBoxQuery;

// Walks the mesh along the query's segment (transform: rigid, mesh space to the caller's
// space; null means identity). 1 when the walk is complete, 0 when the result or volume
// buffer filled first (call again to go on), -1 when the tree breaks the walk's limits.
int KDTreeMeshLineQuery(const void* mesh, VolumeLineQuery* query, const Matrix4* transform);
// Reports every triangle of every leaf whose cell meets the query box; same results.
int KDTreeMeshBBoxQuery(const void* mesh, VolumeBBoxQuery* query, const Matrix4* transform);

} // namespace tz::collision
