#pragma once
// What the part batches make of a part's mesh for the texture bake. The part's own mesh is
// its model's, which other worlds draw, so everything here works on copies:
//   - with the high-detail bake, the mesh gains the bake's texture coordinates as set 2
//     (GenerateBakeTexCoords, part-local positions);
//   - the copy is placed by the part's transform;
//   - with the high-detail bake, a second copy of the placed mesh is kept in which set 2 is
//     the texture-coordinate set 0 and which has no subset ids (usage 20, index 0) and no
//     set 2 of its own;
//   - in the placed copy texture-coordinate set 1 becomes set 0 (a mesh without a set 1 keeps
//     its set 0: replacing it with nothing would lose its coordinates).

#include "bake/stages/render/BakeMeshOps.h"
#include "bake/stages/uv/BakeTexCoords.h"

#include <cstdint>

class cMeshData;
class Transform;

namespace BakeBatches {

inline constexpr int32_t kBakeTexCoordSet = 2;

// Removes every stream of the usage and usage index: the parts' references to them go, with
// the index arrays no other reference of the part numbers its elements by, and the other
// streams and slots are renumbered. Nothing for a mesh without such a stream.
void RemoveVertexElement(cMeshData& mesh, int32_t usage, int32_t usageIndex);

// Texture-coordinate set `from` becomes set `into`, whose own streams are removed first.
// False, with the mesh unchanged, when it has no set `from` (or from equals into).
bool ReplaceTexCoordSet(cMeshData& mesh, int32_t from, int32_t into);

// A part's meshes for the bake: the placed copy and, with the high-detail bake, its
// high-detail copy (null otherwise); one reference each for the caller.
struct sPreparedPart
{
    cMeshData* mPlaced = nullptr;
    cMeshData* mHighDetail = nullptr;
    uint32_t mProjectedGroups = 0; // material groups laid out by their projection
};

// The part's mesh prepared as above; the part's mesh itself is left as it is. Without a
// transform (or without place) the copy stays where the mesh is. When the bake coordinates
// cannot be made (a mesh without material list or positions), the high-detail copy keeps
// the existing set 0.
sPreparedPart PreparePartMeshes(const cMeshData& mesh, const Transform* transform,
                                void (*place)(const Transform& transform, cMeshData& mesh), bool highDetail,
                                const BakeUV::ProjectionLookup& projections);

} // namespace BakeBatches
