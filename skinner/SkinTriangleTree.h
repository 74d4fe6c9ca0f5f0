#pragma once
// SkinTriangleTree: an optional bounding-box tree over the skin mesh's triangles, whose two
// recursive walks update a caller's query state (the best value, the first corner of the best
// triangle and its barycentric pair). A tree made with AddLeaf and AddInner, or by Build,
// answers as the brute-force forms of SkinSpatialQueries.h do (up to the order of triangles at
// equal values).
//
// The walks only read the tree, so any number of threads may query one tree at once, each with
// a query state of its own.
//
// SkinTreeNode: its box, then 'first' (an inner node's first child, or a leaf's array of the
// first corners of its triangles) and 'second' (a value of 256 or more is the second child of
// an inner node, one below 256 the triangle count of a leaf).

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace Skinner {

inline constexpr uintptr_t kMaxLeafTriangles = 255;

struct SkinTreeNode
{
    float mBoxMin[3];
    float mBoxMax[3];
    const void* mFirst;
    uintptr_t mSecond;

    bool IsLeaf() const { return mSecond <= kMaxLeafTriangles; }
    const SkinTreeNode* FirstChild() const { return static_cast<const SkinTreeNode*>(mFirst); }
    const SkinTreeNode* SecondChild() const { return reinterpret_cast<const SkinTreeNode*>(mSecond); }
    const int32_t* LeafCorners() const { return static_cast<const int32_t*>(mFirst); }
    uint32_t LeafCount() const { return uint32_t(mSecond); }
};

// The state of one query: the best value (a squared distance or a ray's t), the first corner of
// the best triangle (3 x triangle, -1 for none) and its barycentric pair.
struct SkinTreeQuery
{
    float mBestValue = FLT_MAX;
    int32_t mBestCorner = -1;
    float mBestUV[2] = {0.0f, 0.0f};
};

class SkinTriangleTree
{
public:
    // positions: three floats each; indices: three position indices per triangle.
    SkinTriangleTree(const float* positions, const uint32_t* indices);
    ~SkinTriangleTree();
    SkinTriangleTree(const SkinTriangleTree&) = delete;
    SkinTriangleTree& operator=(const SkinTriangleTree&) = delete;

    // Nodes kept by the tree (their addresses stay valid). A leaf holds up to 255 triangles,
    // named by their first corners (3 x triangle); null when it would hold more.
    const SkinTreeNode* AddLeaf(const float* boxMin, const float* boxMax, const std::vector<int32_t>& firstCorners);
    const SkinTreeNode* AddInner(const float* boxMin, const float* boxMax, const SkinTreeNode* first,
                                 const SkinTreeNode* second);
    void SetRoot(const SkinTreeNode* root) { mRoot = root; }
    // Builds the tree over the first triangleCount triangles and makes it the root (none for no
    // triangles): each inner node halves its triangles at the median of their centres along the
    // longest side of the centres' box; leaves hold up to kBuildLeafTriangles triangles.
    static constexpr uint32_t kBuildLeafTriangles = 4;
    void Build(int32_t triangleCount);
    const SkinTreeNode* Root() const { return mRoot; }

    // Keep, in the query state (start it with SkinTreeQuery{}), the nearest triangle to p below
    // node (squared distance in mBestValue), and the nearest hit with t >= 0 below node (t in
    // mBestValue).
    void FindNearest(const SkinTreeNode* node, const float* p, SkinTreeQuery& query) const;
    void Raycast(const SkinTreeNode* node, const float* origin, const float* direction, bool cull,
                 SkinTreeQuery& query) const;

private:
    const float* Position(int32_t corner) const { return mPositions + 3 * size_t(mIndices[corner]); }
    const SkinTreeNode* BuildRange(int32_t* firstCorners, uint32_t count, const float* centres, const float* boxes);

    const SkinTreeNode* mRoot = nullptr;
    const float* mPositions;
    const uint32_t* mIndices;
    std::deque<std::vector<int32_t>> mLeafCorners; // the index array of the leaves
    std::deque<SkinTreeNode> mNodes;               // the node pool
};

} // namespace Skinner
