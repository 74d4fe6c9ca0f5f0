#pragma once
// A mesh's vertex id: one 32-bit value for every vertex, in a stream of its own (usage 23,
// index 0, int32) numbered like the positions, so every part that reads the positions reads
// it too. The value is carried with the mesh (it is not uploaded).

#include <cstdint>

class cMeshData;

inline constexpr int32_t kMeshVertexIdUsage = 23;

// Sets every vertex's id to the value, adding the stream (and each positioned part's reference
// to it) when missing. False, with the mesh unchanged, for a mesh without positions or with a
// positioned part whose references are full.
bool SetMeshVertexId(cMeshData& mesh, uint32_t id);
// The id of vertex i, or false when the mesh has no id stream or no such vertex.
bool GetMeshVertexId(const cMeshData& mesh, uint32_t i, uint32_t& out);
