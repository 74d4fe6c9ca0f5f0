// Building a SkinTriangleTree: median splits along the longest side of the triangle centres' box.

#include "skinner/SkinTriangleTree.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace Skinner {

// Nodes and corner arrays of earlier calls stay in the pools, so pointers to them remain valid
// after a rebuild.
void SkinTriangleTree::Build(int32_t triangleCount)
{
    mRoot = nullptr;
    if (triangleCount <= 0)
        return;
    const size_t count = size_t(triangleCount);
    // Per triangle: its centre (three floats) and its box (minimum then maximum).
    std::vector<float> centres(3 * count), boxes(6 * count);
    std::vector<int32_t> corners(count);
    for (size_t t = 0; t < count; ++t)
    {
        const int32_t c = int32_t(3 * t);
        corners[t] = c;
        const float* v[3] = {Position(c), Position(c + 1), Position(c + 2)};
        for (int i = 0; i < 3; ++i)
        {
            const float lo = std::min({v[0][i], v[1][i], v[2][i]});
            const float hi = std::max({v[0][i], v[1][i], v[2][i]});
            boxes[6 * t + size_t(i)] = lo;
            boxes[6 * t + 3 + size_t(i)] = hi;
            // This is the middle of the triangle's box, not its centroid: x values 0, 0 and 3 give
            // 1.5, not 1.
            centres[3 * t + size_t(i)] = 0.5f * (lo + hi);
        }
    }
    // The leaves point into one array of first corners, kept with the tree.
    std::vector<int32_t>& kept = mLeafCorners.emplace_back(std::move(corners));
    mRoot = BuildRange(kept.data(), uint32_t(count), centres.data(), boxes.data());
}

// Reorders its slice of the corner array in place, so each leaf can point at a contiguous run of
// it. Ten triangles split into 5 and 5, then each 5 into 2 and 3, giving four leaves.
const SkinTreeNode* SkinTriangleTree::BuildRange(int32_t* firstCorners, uint32_t count, const float* centres,
                                                 const float* boxes)
{
    float boxMin[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, boxMax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    float centreMin[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, centreMax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (uint32_t k = 0; k < count; ++k)
    {
        const size_t t = size_t(firstCorners[k] / 3);
        for (int i = 0; i < 3; ++i)
        {
            boxMin[i] = std::min(boxMin[i], boxes[6 * t + size_t(i)]);
            boxMax[i] = std::max(boxMax[i], boxes[6 * t + 3 + size_t(i)]);
            centreMin[i] = std::min(centreMin[i], centres[3 * t + size_t(i)]);
            centreMax[i] = std::max(centreMax[i], centres[3 * t + size_t(i)]);
        }
    }
    // The reference survives the recursive calls below, which append to the same deque; a vector
    // could move the node while it is still being filled.
    SkinTreeNode& node = mNodes.emplace_back();
    std::memcpy(node.mBoxMin, boxMin, sizeof(boxMin));
    std::memcpy(node.mBoxMax, boxMax, sizeof(boxMax));
    if (count <= kBuildLeafTriangles)
    {
        node.mFirst = firstCorners;
        node.mSecond = count;
        return &node;
    }
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (centreMax[i] - centreMin[i] > centreMax[axis] - centreMin[axis])
            axis = i;
    // At least five triangles get here, so both halves are non-empty and the recursion ends even
    // when all the centres coincide.
    const uint32_t half = count / 2;
    std::nth_element(firstCorners, firstCorners + half, firstCorners + count, [&](int32_t a, int32_t b) {
        const float ca = centres[3 * size_t(a / 3) + size_t(axis)], cb = centres[3 * size_t(b / 3) + size_t(axis)];
        // Equal centres are ordered by corner number, so which triangles land in each half does
        // not depend on how the library partitions.
        return ca < cb || (ca == cb && a < b);
    });
    node.mFirst = BuildRange(firstCorners, half, centres, boxes);
    node.mSecond = reinterpret_cast<uintptr_t>(BuildRange(firstCorners + half, count - half, centres, boxes));
    return &node;
}

} // namespace Skinner
