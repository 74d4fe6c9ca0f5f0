#pragma once
// One primitive of a list of meshes and the attributes of its corners. Primitives are
// numbered mesh by mesh, then part by part and group by group; a corner read finds the
// part's first reference to a stream of the exact type (and the usage and usage index when
// given: 0 and -1 mean any), follows the part's index list and the reference's index array,
// and copies the element. Corners, indices and elements outside their arrays fail.

#include <cstdint>
#include <vector>

class cMeshData;
struct MeshPrimitiveIterator;

namespace OV {

// Positions the iterator on primitive n of the meshes; false for n < 0 or past the last.
bool FindPrimitive(MeshPrimitiveIterator& iterator, const std::vector<cMeshData*>& meshes, int32_t n);

bool GetCornerU32(const MeshPrimitiveIterator& it, uint32_t* out, int32_t type, int32_t corner, int32_t usage,
                  int32_t usageIndex);
bool GetCornerFloat(const MeshPrimitiveIterator& it, float* out, int32_t type, int32_t corner, int32_t usage,
                    int32_t usageIndex);
bool GetCornerVector2(const MeshPrimitiveIterator& it, float* out, int32_t type, int32_t corner, int32_t usage,
                      int32_t usageIndex);
bool GetCornerVector3(const MeshPrimitiveIterator& it, float* out, int32_t type, int32_t corner, int32_t usage,
                      int32_t usageIndex);
bool GetCornerVector4(const MeshPrimitiveIterator& it, float* out, int32_t type, int32_t corner, int32_t usage,
                      int32_t usageIndex);

// The corner's four bone numbers (stored values / 3) and weights; weights (1, 0, 0, 0)
// when none read. False when no blend-index stream reads.
bool GetCornerSkinning(const MeshPrimitiveIterator& it, int32_t corner, int32_t bones[4], float weights[4]);

} // namespace OV
