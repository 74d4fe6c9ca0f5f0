/*
 * Splits a triangle list recursively into halves and packs the result into a mesh. Build copies
 * the triangles, boxes each one and calls BuildRange, which reorders triangles and boxes together
 * and appends branch nodes. Fill copies vertices, triangles and nodes into a mesh with matching
 * counts; CreateMesh allocates that mesh first. Only the vertex pointer is kept, so the caller's
 * vertices must stay alive until the last Fill or CreateMesh, and both need a Build that returned
 * true.
 */
#include "platform/src/collision/KDTreeBuilder.h"

#include <algorithm>
#include <numeric>

namespace tz::collision {

bool KDTreeBuilder::Build(const Vec4* vertices, uint32_t nv, const KDTriangle* triangles, uint32_t nt,
                          uint32_t maxLeafSize)
{
    mVertices = vertices;
    mNumVertices = nv;
    mMaxLeaf = maxLeafSize ? maxLeafSize : 1;
    mNodes.clear();
    mTriangles.assign(triangles, triangles + nt);
    mTriBoxes.resize(nt);
    mBox = BBox{};
    for (uint32_t k = 0; k < nt; ++k) {
        const KDTriangle& t = mTriangles[k];
        if (t.v[0] >= nv || t.v[1] >= nv || t.v[2] >= nv)
            return false;
        const Vec4 &a = vertices[t.v[0]], &b = vertices[t.v[1]], &c = vertices[t.v[2]];
        mTriBoxes[k] = BBox{Min(Min(a, b), c), Max(Max(a, b), c)};
        // Clears whatever w the vertices carry, so that it does not reach the stored tree box.
        mTriBoxes[k].min.w = mTriBoxes[k].max.w = 0;
        if (k == 0)
            mBox = mTriBoxes[k];
        else
            mBox = BBox{Min(mBox.min, mTriBoxes[k].min), Max(mBox.max, mTriBoxes[k].max)};
    }
    // With few enough triangles no node is made and the iterators take the whole mesh as one leaf.
    // The root reference is dropped because a root branch is node 0, where the walks start.
    if (nt > mMaxLeaf)
        BuildRange(0, nt, 0);
    return true;
}

KDChildRef KDTreeBuilder::BuildRange(uint32_t lo, uint32_t hi, uint32_t depth)
{
    const uint32_t count = hi - lo;
    // Depth counts branch levels; 30 of them keep the line walk's stack within 32.
    if (count <= mMaxLeaf || depth >= kMaxTreeDepth - 1)
        return KDChildRef{count, lo};
    Vec4 cmin = (mTriBoxes[lo].min + mTriBoxes[lo].max) * 0.5f, cmax = cmin;
    for (uint32_t k = lo + 1; k < hi; ++k) {
        const Vec4 c = (mTriBoxes[k].min + mTriBoxes[k].max) * 0.5f;
        cmin = Min(cmin, c);
        cmax = Max(cmax, c);
    }
    const Vec4 extent = cmax - cmin;
    uint32_t axis = 0;
    if (extent.y > extent[int(axis)])
        axis = 1;
    if (extent.z > extent[int(axis)])
        axis = 2;
    // Coinciding centres cannot be separated, so the range stays one leaf even above the size
    // limit.
    if (!(extent[int(axis)] > 0))
        return KDChildRef{count, lo};
    // At least two entries remain here, so neither half is empty: lo 8 and hi 13 give mid 10, two
    // entries left and three right.
    const uint32_t mid = lo + count / 2;
    // Sort the triangles and their boxes together by centre along the axis.
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), lo);
    const int ax = int(axis);
    std::nth_element(order.begin(), order.begin() + (mid - lo), order.end(), [&](uint32_t x, uint32_t y) {
        return mTriBoxes[x].min[ax] + mTriBoxes[x].max[ax] < mTriBoxes[y].min[ax] + mTriBoxes[y].max[ax];
    });
    std::vector<KDTriangle> tris(count);
    std::vector<BBox> boxes(count);
    for (uint32_t i = 0; i < count; ++i) {
        tris[i] = mTriangles[order[i]];
        boxes[i] = mTriBoxes[order[i]];
    }
    std::copy(tris.begin(), tris.end(), mTriangles.begin() + lo);
    std::copy(boxes.begin(), boxes.end(), mTriBoxes.begin() + lo);
    // Halves are split by centre, so their boxes may overlap; each plane is the true bound of its
    // own side.
    float c0max = mTriBoxes[lo].max[ax], c1min = mTriBoxes[mid].min[ax];
    for (uint32_t k = lo; k < mid; ++k)
        c0max = std::max(c0max, mTriBoxes[k].max[ax]);
    for (uint32_t k = mid; k < hi; ++k)
        c1min = std::min(c1min, mTriBoxes[k].min[ax]);
    const uint32_t index = uint32_t(mNodes.size());
    // Taking the slot before recursing puts a parent ahead of its children. They are stored by
    // index afterwards because the recursion may reallocate mNodes.
    mNodes.push_back(KDTreeNode{0, axis, {}, c0max, c1min});
    const KDChildRef left = BuildRange(lo, mid, depth + 1);
    const KDChildRef right = BuildRange(mid, hi, depth + 1);
    mNodes[index].child[0] = left;
    mNodes[index].child[1] = right;
    return KDChildRef{kBranchCount, index};
}

// The counts are compared first because the copies write into arrays sized by the mesh's own
// counts.
bool KDTreeBuilder::Fill(KDTreeMesh* mesh) const
{
    KDTree* tree = mesh ? mesh->Tree() : nullptr;
    if (!tree || mesh->NumVertices() != mNumVertices || mesh->NumTriangles() != mTriangles.size() ||
        tree->numBranchNodes != mNodes.size())
        return false;
    std::copy(mVertices, mVertices + mNumVertices, mesh->Vertices());
    std::copy(mTriangles.begin(), mTriangles.end(), mesh->Triangles());
    if (!mNodes.empty())
        std::copy(mNodes.begin(), mNodes.end(), tree->Nodes());
    tree->boxMin = mBox.min;
    tree->boxMax = mBox.max;
    KDTreeMesh::UpdateThis(mesh);
    return true;
}

KDTreeMesh* KDTreeBuilder::CreateMesh(KDTreeMeshEntry* entry) const
{
    KDTreeMesh* mesh =
        CreateKDTreeMesh(mNumVertices, uint32_t(mTriangles.size()), uint32_t(mNodes.size()), mBox, entry);
    if (mesh && !Fill(mesh))
        return nullptr;
    return mesh;
}

} // namespace tz::collision
