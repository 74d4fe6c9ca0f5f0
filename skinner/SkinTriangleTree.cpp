/*
 * Stores a bounding-box tree over a triangle mesh and walks it for nearest-triangle and ray
 * queries. Inner nodes take pointers to their children, so a tree made by hand is added from the
 * leaves up. Both walks recurse into one child and loop on into the other, carrying the same
 * SkinTreeQuery, so a hit in one subtree sets the value that the next must beat. The position and
 * index arrays are borrowed and must outlive the tree.
 */
#include "skinner/SkinTriangleTree.h"

#include "skinner/SkinSpatialQueries.h"

#include <cfloat>
#include <cstring>

namespace Skinner {

SkinTriangleTree::SkinTriangleTree(const float* positions, const uint32_t* indices)
    : mPositions(positions), mIndices(indices)
{
}

SkinTriangleTree::~SkinTriangleTree() = default;

const SkinTreeNode* SkinTriangleTree::AddLeaf(const float* boxMin, const float* boxMax,
                                              const std::vector<int32_t>& firstCorners)
{
    // IsLeaf reads a second field of up to 255 as a count, so a leaf of 256 triangles would be
    // taken for an inner node.
    if (firstCorners.size() > kMaxLeafTriangles)
        return nullptr;
    // A deque does not move its elements when it grows at the end, so the data pointer stored in
    // the node stays valid.
    const std::vector<int32_t>& corners = mLeafCorners.emplace_back(firstCorners);
    SkinTreeNode& node = mNodes.emplace_back();
    std::memcpy(node.mBoxMin, boxMin, sizeof(node.mBoxMin));
    std::memcpy(node.mBoxMax, boxMax, sizeof(node.mBoxMax));
    node.mFirst = corners.data();
    node.mSecond = corners.size();
    return &node;
}

const SkinTreeNode* SkinTriangleTree::AddInner(const float* boxMin, const float* boxMax, const SkinTreeNode* first,
                                               const SkinTreeNode* second)
{
    SkinTreeNode& node = mNodes.emplace_back();
    std::memcpy(node.mBoxMin, boxMin, sizeof(node.mBoxMin));
    std::memcpy(node.mBoxMax, boxMax, sizeof(node.mBoxMax));
    node.mFirst = first;
    // The second child must not be null: a value of 0 would make this node read as an empty leaf.
    node.mSecond = reinterpret_cast<uintptr_t>(second);
    return &node;
}

// A caller can limit the search by lowering mBestValue first: starting at 4 finds only triangles
// nearer than distance 2.
void SkinTriangleTree::FindNearest(const SkinTreeNode* node, const float* p, SkinTreeQuery& query) const
{
    while (!node->IsLeaf())
    {
        const SkinTreeNode* a = node->FirstChild();
        const SkinTreeNode* b = node->SecondChild();
        const float d1 = PointBoxDistanceSq(p, a->mBoxMin, a->mBoxMax);
        const float d2 = PointBoxDistanceSq(p, b->mBoxMin, b->mBoxMax);
        // The nearer child first (the second one on a tie).
        const bool firstNearer = d2 > d1;
        const SkinTreeNode* nearer = firstNearer ? a : b;
        const SkinTreeNode* farther = firstNearer ? b : a;
        const float nearDistance = firstNearer ? d1 : d2;
        const float farDistance = firstNearer ? d2 : d1;
        // A box's distance is a lower bound for the triangles in it, so when the nearer box cannot
        // improve the best value, neither can the farther one.
        if (!(query.mBestValue > nearDistance))
            return;
        FindNearest(nearer, p, query);
        // Compared again because the walk of the nearer child may have lowered mBestValue.
        if (!(farDistance < query.mBestValue))
            return;
        node = farther;
    }
    const int32_t* corners = node->LeafCorners();
    for (uint32_t i = 0; i < node->LeafCount(); ++i)
    {
        const int32_t c = corners[i];
        float s, t;
        const float d = PointTriangleDistanceSq(p, Position(c), Position(c + 1), Position(c + 2), &s, &t);
        if (d < query.mBestValue)
        {
            query.mBestValue = d;
            query.mBestCorner = c;
            query.mBestUV[0] = s;
            query.mBestUV[1] = t;
        }
    }
}

void SkinTriangleTree::Raycast(const SkinTreeNode* node, const float* origin, const float* direction, bool cull,
                               SkinTreeQuery& query) const
{
    while (!node->IsLeaf())
    {
        const SkinTreeNode* a = node->FirstChild();
        const SkinTreeNode* b = node->SecondChild();
        // The box test does not look at mBestValue, so a child the ray meets is walked even after
        // a closer hit; the leaf comparison keeps the smallest t.
        if (RayBoxTest(origin, direction, a->mBoxMin, a->mBoxMax))
            Raycast(a, origin, direction, cull, query);
        if (!RayBoxTest(origin, direction, b->mBoxMin, b->mBoxMax))
            return;
        node = b;
    }
    const int32_t* corners = node->LeafCorners();
    for (uint32_t i = 0; i < node->LeafCount(); ++i)
    {
        const int32_t c = corners[i];
        float t, u, v;
        if (RayTriangleTest(origin, direction, Position(c), Position(c + 1), Position(c + 2), &t, &u, &v, cull) &&
            t >= 0.0f && t < query.mBestValue)
        {
            query.mBestValue = t;
            query.mBestCorner = c;
            query.mBestUV[0] = u;
            query.mBestUV[1] = v;
        }
    }
}

} // namespace Skinner
