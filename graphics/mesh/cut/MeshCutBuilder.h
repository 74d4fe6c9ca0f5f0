#pragma once
// One output side of a mesh cut: the index lists of the triangles kept whole, the vertices
// made on cut triangles and the triangles over them, and the groups of both, turned into a
// kept mesh and a cut mesh at the end. The lists are kept between meshes and only cleared.

#include "app/kernel/render/MeshData.h"

#include <cstdint>
#include <vector>

namespace OV {

// A vertex made on a cut triangle: from the source part, between the vertices at index
// positions a and b, at fraction t (0: a copy of the vertex at a).
struct CutVertex
{
    int32_t part;
    int32_t a;
    int32_t b;
    float t;
};

class MeshCutBuilder
{
public:
    // Parts of more vertices than this get 32-bit lists.
    static constexpr uint32_t kMaxShortVertices = 65536;

    // Empties the lists for a source with partCount parts.
    void Reset(size_t partCount);
    // A group of the source begins / ends.
    void BeginGroup(const MeshPrimitiveGroup& group);
    void EndGroup();
    // Appends a triangle of vertex numbers to the current part's kept list.
    void KeepTriangle(uint32_t v0, uint32_t v1, uint32_t v2)
    {
        std::vector<uint32_t>& list = mKept[size_t(mGroup.mPart)];
        list.push_back(v0);
        list.push_back(v1);
        list.push_back(v2);
    }
    // Appends the 3 or 4 vertices of a cut piece and its triangles (0, 1, 2), and with four
    // vertices also (0, 2, 3), to the current part's cut list.
    void AddPiece(const CutVertex* vertices, int count);

    // The kept mesh (null when no group was kept) and the cut mesh (null without cut
    // vertices), each with one reference, or null when memory ran out.
    cMeshData* FinishKept(const cMeshData& source) const;
    cMeshData* FinishCut(const cMeshData& source) const;

    size_t CutVertexCount() const { return mCutVertices.size(); }

private:
    std::vector<std::vector<uint32_t>> mKept;
    std::vector<std::vector<uint32_t>> mCut;
    std::vector<CutVertex> mCutVertices;
    std::vector<MeshPrimitiveGroup> mKeptGroups;
    std::vector<MeshPrimitiveGroup> mCutGroups;
    MeshPrimitiveGroup mGroup;
    size_t mKeptStart = 0;
    size_t mCutStart = 0;
};

// The vertex number at index position k of a part (k itself for a part without a list).
inline uint32_t PartVertex(const MeshPart& part, uint32_t k)
{
    return part.mIndices.mCount ? ReadMeshIndex(part.mIndices, k) : k;
}

} // namespace OV
