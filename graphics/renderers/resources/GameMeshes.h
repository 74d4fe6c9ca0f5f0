#pragma once
// The game mesh list (resource type 0x01C135DA): big-endian u32 version 1, u32 mesh count, the
// meshes in the mesh-record form (MeshData.h), then for each mesh that carries material ids
// (a stream of usage 21, 32-bit integers) the material manager's reference list of those ids.
// Read into the mesh list that arena models already cache under this type.

#include <cstdint>

namespace Zo::IO {
class IStream;
}
class cMeshListResource;
class IGameModelMaterials;

namespace GameMeshes {

inline constexpr uint32_t kVersion = 1;

// Appends the meshes (one reference each); the ids of each mesh's material stream are
// renumbered by the manager's reference list (skipped without a manager). False (the list
// emptied) on a wrong version, a count the stream cannot hold, a bad mesh or reference list.
bool ReadGameMeshes(Zo::IO::IStream* stream, cMeshListResource& list, IGameModelMaterials* materials);
// Writes the list (without a manager, each material list empty).
bool WriteGameMeshes(const cMeshListResource& list, Zo::IO::IStream* stream, IGameModelMaterials* materials);

} // namespace GameMeshes
