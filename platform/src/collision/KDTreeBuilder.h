#pragma once
// Builds a KD-tree over a triangle soup for a KDTreeMesh: triangles are split at the
// median of their centres along the widest axis of the centres until a leaf holds few
// enough of them, in pre-order, so that sibling leaves hold neighbouring entries. Trees
// stay within the iterators' depth limit.

#include "platform/src/collision/KDTreeMesh.h"
#include "platform/src/collision/VectorMath.h"

#include <cstdint>
#include <vector>

namespace tz::collision {

class KDTreeBuilder
{
public:
    // Builds the tree in memory; false when a triangle names a vertex out of range.
    bool Build(const Vec4* vertices, uint32_t numVertices, const KDTriangle* triangles, uint32_t numTriangles,
               uint32_t maxLeafSize = 4);

    uint32_t NumBranchNodes() const { return uint32_t(mNodes.size()); }
    const BBox& Box() const { return mBox; }
    // Writes vertices, the reordered triangles and the nodes into a mesh created with
    // this builder's counts; false when the mesh's counts differ.
    bool Fill(KDTreeMesh* mesh) const;
    // CreateKDTreeMesh with this builder's counts and box, then Fill.
    KDTreeMesh* CreateMesh(KDTreeMeshEntry* entry) const;

private:
    KDChildRef BuildRange(uint32_t lo, uint32_t hi, uint32_t depth);

    const Vec4* mVertices = nullptr;
    uint32_t mNumVertices = 0;
    uint32_t mMaxLeaf = 4;
    std::vector<KDTriangle> mTriangles;
    std::vector<BBox> mTriBoxes;
    std::vector<KDTreeNode> mNodes;
    BBox mBox{};
};

} // namespace tz::collision
