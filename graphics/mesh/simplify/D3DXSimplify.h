#pragma once
// Simplification of a one-part cMeshData through the D3DX mesh simplifier: the part is
// copied into a system-memory ID3DXMesh (one element per stream the declaration can carry),
// cleaned (bowties split, back-facing pairs separated), reduced by faces, copied back and
// welded again. The model build jobs try this first and cluster vertices when it fails.

#include <cstdint>
#include <vector>

class cMeshData;
class ID3DXMesh;

// One stream carried in the D3DX vertex: the part's reference number and the byte offset
// of its element in the vertex.
struct D3DXCopyEntry
{
    int32_t mRef = 0;
    uint32_t mOffset = 0;
};
using D3DXCopyList = std::vector<D3DXCopyEntry>;

// Removes the share r (0..1) of the faces: true when the mesh was replaced by its
// simplified form; false, with the mesh as it was and every D3DX object released, when the
// mesh has not exactly one part, its part cannot be drawn as triangle lists, or a D3DX call
// fails.
bool SimplifyWithD3DX(cMeshData& mesh, float r);

// The part's strips, fans and quads become triangle lists first (so mesh may change even
// when this fails); false when the mesh has not exactly one part, a group of another
// primitive type remains, the mesh is not well formed, or a D3DX call fails. Every face's
// attribute is the number of its triangle-list group (0 outside the groups).
bool MeshToD3DXMesh(cMeshData& mesh, ID3DXMesh** out, D3DXCopyList& copyList);
// Part 0 takes the D3DX mesh's faces, vertices (one new array per carried stream; streams
// not carried are no longer referenced) and attribute ranges (one triangle-list group each,
// with the subset of the group whose number the range carries). False, with the mesh as it
// was, when a buffer cannot be locked or the attribute table cannot be read.
bool MeshFromD3DXMesh(cMeshData& mesh, ID3DXMesh* d3dxMesh, const D3DXCopyList& copyList);
