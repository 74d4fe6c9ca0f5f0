#pragma once
// The triangle KD-tree of a list of meshes, in the platform's collision block (vertices,
// triangles in tree order with their source numbers, and the internal nodes), built top
// down: empty space is cut away first, then triangles are split at the centre of their
// bounds on the axis of least surface-area cost. Only triangle-list groups contribute;
// triangles are numbered mesh by mesh, part by part, group by group (the source index).

#include <cstdint>
#include <functional>
#include <vector>

class cMeshData;
namespace tz::collision {
class KDTreeMesh;
struct KDTreeMeshEntry;
} // namespace tz::collision

namespace OV {

// Source triangles [first, end) of one material key.
struct TriangleRange
{
    int32_t key;
    uint32_t first;
    uint32_t end;
};
static_assert(sizeof(TriangleRange) == 12);

// The key of the material of an id, -1 when it has none.
using MaterialKeyLookup = std::function<int32_t(uint32_t materialId)>;

// The collision block, or null when the meshes hold no triangle-list triangle. box (min
// x, y, z, max x, y, z) receives the triangles' bounds; ranges (cleared first) the runs of
// source triangles sharing a material key, groups of meshes with per-subset material ids
// only; entry (may be null) the block's allocation, which DestroyKDTreeMesh frees. Parts
// with triangle-list groups but no position stream are skipped.
tz::collision::KDTreeMesh* BuildKDTree(const std::vector<const cMeshData*>& meshes, float* box,
                                        std::vector<TriangleRange>* ranges, uint32_t leafSize,
                                        tz::collision::KDTreeMeshEntry* entry,
                                        const MaterialKeyLookup& materialKey = {});
tz::collision::KDTreeMesh* BuildKDTreeForMesh(const cMeshData* mesh, float* box,
                                               std::vector<TriangleRange>* ranges, uint32_t leafSize,
                                               tz::collision::KDTreeMeshEntry* entry,
                                               const MaterialKeyLookup& materialKey = {});

// Adds [first, end) of key: extends the first range of that key that ends at first or
// starts at end, else appends. A key of -1 or an empty range adds nothing.
void AddTriangleRange(std::vector<TriangleRange>& ranges, int32_t key, uint32_t first, uint32_t end);
// The key of the first range holding the source index; -1 when none does.
int32_t FindTriangleRangeKey(const std::vector<TriangleRange>& ranges, uint32_t source);

} // namespace OV
