#pragma once
// A part's render mesh as the COLLADA export reads it: the mesh is copied (its element blocks
// shared), its packed normals, tangents, texture coordinates and blend weights become floats,
// and its positions, normals, first texture coordinates, tangents, blend data and index list
// are taken out as plain lists.

#include "bake/export/collada/ColladaExport.h"

class cMeshData;

namespace BakeExport {

// What a part's draw batches are painted with: the render material a mesh's material id
// names (null for none), a render material's type code (-1 when it carries none) and the
// part's paint of a type code (false: the part has none to give).
class IColladaBatchMaterials
{
public:
    virtual const Materials::cMaterial* GetMaterial(uint32_t materialId) = 0;
    virtual int32_t GetTypeCode(const Materials::cMaterial* material) = 0;
    virtual bool GetPartPaint(int32_t typeCode, uint32_t& paint, float colour1[3], float colour2[3]) = 0;

protected:
    ~IColladaBatchMaterials() = default;
};

// False (out untouched) when the mesh lacks a position, normal, texture-coordinate or tangent
// element, one of them holds fewer entries than the positions, or a mesh part keeps index
// streams of its own for the elements. Indices are read at their
// stored width; the index list is the first mesh part's (its vertex numbers when it has
// none); each triangle list of the mesh becomes one batch. A batch's render material is the
// one its subset's material id names (the mesh's 32-bit material-id element of one value a
// subset); with a type code it takes the part's paint of that type. Without materials, or
// without a material id, a batch has no render material (type -1).
bool ColladaPartMeshFromMeshData(const cMeshData& mesh, ColladaPartMesh& out,
                                 IColladaBatchMaterials* materials = nullptr);

} // namespace BakeExport
