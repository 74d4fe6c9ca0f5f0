#pragma once
// The append of a rigid part mesh (such as a weapon) to the skin mesh under construction: its
// positions, unit normals, tangent frames and texture coordinates, and its triangles as
// corners of the skin.

#include <cstdint>
#include <vector>

class cMeshData;

namespace Skinner {

class cSkinMesh;

// The mesh's position, normal, tangent and texture-coordinate streams (float), found after its
// packed streams are unpacked; -1 where a stream is missing.
struct RigidMeshStreams
{
    int32_t mPosition = -1;
    int32_t mNormal = -1;
    int32_t mTangent = -1;
    int32_t mTexCoord = -1;

    bool Complete() const { return mPosition >= 0 && mNormal >= 0 && mTangent >= 0 && mTexCoord >= 0; }
};
RigidMeshStreams FindRigidMeshStreams(const cMeshData& mesh);

// The copy of source that the appends read: packed streams unpacked, strips, fans and quads
// made triangle lists, tangents made when it has none, and its four streams. False when a
// part of source keeps separate index arrays per stream (nothing is copied then) or a stream
// is missing.
bool PrepareRigidMesh(const cMeshData& source, cMeshData& mesh, RigidMeshStreams& streams);
// The triangle-list indices (masked to their width) of every part that uses all four streams,
// in part order, appended to out.
void CollectRigidIndices(const cMeshData& mesh, const RigidMeshStreams& streams, std::vector<uint32_t>& out);

// Appends the mesh (unpacked and triangulated in a copy; tangents made when it has none) to the
// skin. False, with the skin unchanged, when a part of the mesh keeps separate index arrays per
// stream or one of the four streams is missing.
bool AppendRigidMeshToSkin(const cMeshData& mesh, cSkinMesh& skin);

} // namespace Skinner
