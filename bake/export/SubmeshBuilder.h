#pragma once
// One rigid submesh of the mesh file, gathered into flat lists (triangle indices, positions,
// normals, texture coordinates) and handed to the exporter: from a list of renderer meshes
// (the baked creature, three vertices per triangle), from one creature part with its texture
// coordinates mapped into its rectangle of the atlas, or from a part's transformed box when
// the part has no meshes.

#include "graphics/core/maths/Matrix.h"

#include <cstdint>
#include <vector>

class cMeshData;

namespace BakeExport {

class cCal3DExporter;

// What the submesh of a part is made from: its meshes (null when its model world has none
// for it) and, for the box, its bounding box, orientation and position.
struct ExportPartGeometry
{
    const std::vector<cMeshData*>* mMeshes = nullptr;
    float mBoxMin[3] = {0, 0, 0};
    float mBoxMax[3] = {0, 0, 0};
    Matrix3 mOrientation;
    float mPosition[3] = {0, 0, 0};
};

class cSubmeshBuilder
{
public:
    // The part's vertices, bound to the joint of the skin-graph node; rect is {uMin, vMin,
    // uMax, vMax}. Indices of the first mesh part are read at their stored width; triangles
    // naming a vertex the mesh lacks are left out.
    void BuildFromPart(cCal3DExporter& exporter, const ExportPartGeometry& part, const float rect[4], int32_t node);
    // Every triangle-list group of every mesh, three new vertices per triangle, texture
    // coordinates from the second set; bound to node 0. Meshes lacking a stream are skipped.
    void BuildFromMeshes(cCal3DExporter& exporter, const std::vector<cMeshData*>& meshes);
    // Appends the part's box: six faces of four vertices, outward normals, (0, 0) coordinates.
    void AddPartBox(const ExportPartGeometry& part);

    const std::vector<uint32_t>& GetIndices() const { return mIndices; }
    const std::vector<float>& GetPositions() const { return mPositions; }
    const std::vector<float>& GetNormals() const { return mNormals; }
    const std::vector<float>& GetTexCoords() const { return mTexCoords; }

private:
    void Clear();
    void Write(cCal3DExporter& exporter, int32_t node);

    std::vector<uint32_t> mIndices;
    std::vector<float> mPositions; // 3 per vertex
    std::vector<float> mNormals;   // 3 per vertex
    std::vector<float> mTexCoords; // 2 per vertex
};

} // namespace BakeExport
