#pragma once
// A part's render mesh as the COLLADA export reads it: the mesh is copied (its element blocks
// shared), its packed normals, tangents, texture coordinates and blend weights become floats,
// and its positions, normals, first texture coordinates, tangents, blend data and index list
// are taken out as plain lists.

#include "bake/export/collada/ColladaExport.h"

class cMeshData;

namespace BakeExport {

// False (out untouched) when the mesh lacks a position, normal, texture-coordinate or tangent
// element, one of them holds fewer entries than the positions, or a mesh part keeps index
// streams of its own for the elements. Indices are read at their
// stored width; the index list is the first mesh part's (its vertex numbers when it has
// none); each triangle list of the mesh becomes one batch without a render material.
bool ColladaPartMeshFromMeshData(const cMeshData& mesh, ColladaPartMesh& out);

} // namespace BakeExport
