/*
 * Builds a collision KD tree over the triangle lists of one or more meshes. A first walk with
 * ForEachGroup collects one box per triangle, Builder sorts the triangle numbers into nodes, and
 * the nodes are then written out flat. A second walk stores the triangles in the sorted order and
 * notes which source numbers belong to which material key. Both walks must meet the same triangles
 * in the same order, because a triangle's number is just its place in the walk.
 */
#include "graphics/mesh/KDTreeBuild.h"

#include "app/kernel/render/MeshData.h"
#include "platform/src/collision/KDTreeMesh.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace OV {

namespace {

// Limits the recursion of Build and with it the size of the stack that writes the nodes out.
constexpr uint32_t kDepthBudget = 32;

struct Box
{
    float v[6];

    // An inside-out box, so that the first Grow takes over the other box's limits.
    static Box Empty()
    {
        const float big = std::numeric_limits<float>::max();
        return {{big, big, big, -big, -big, -big}};
    }
    void Grow(const Box& b)
    {
        for (int k = 0; k < 3; ++k) {
            v[k] = std::min(v[k], b.v[k]);
            v[3 + k] = std::max(v[3 + k], b.v[3 + k]);
        }
    }
    float Area() const
    {
        // The surface area: a box of 1 by 2 by 3 gives 2 * (2 + 3 + 6) = 22.
        const float dx = v[3] - v[0], dy = v[4] - v[1], dz = v[5] - v[2];
        return 2 * (dx * dy + dx * dz + dy * dz);
    }
    float Centre(int a) const { return 0.5f * (v[a] + v[3 + a]); }
};

// A node covers the run of count triangle numbers from first in the builder's order. Build sets
// both children together, so testing left alone tells a leaf.
struct BuildNode
{
    Box box;
    uint32_t first = 0, count = 0, axis = 0;
    int32_t left = -1, right = -1;
    bool IsLeaf() const { return left < 0; }
};

struct Candidate
{
    uint32_t axis = 0;
    float position = 0;
    uint32_t leftCount = 0, rightCount = 0;
    Box leftBox, rightBox;
};

// A part's corner source: the position stream's index array in a multi-indexed part.
struct PartCorners
{
    const MeshPart* part = nullptr;
    const RefCountedArray* remap = nullptr;
    bool usable = false;

    uint32_t Corner(uint32_t position) const
    {
        // Goes through two lists at most: the part's own list gives the vertex, then the position
        // stream's index array, if there is one, gives the position.
        const uint32_t v = part->mIndices.mData ? ReadMeshIndex(part->mIndices, position) : position;
        return remap ? ReadMeshIndex(*remap, v) : v;
    }
};

PartCorners CornersOf(const cMeshData& mesh, const MeshPart& part, int32_t positionStream)
{
    PartCorners c;
    c.part = &part;
    for (const MeshStreamRef& ref : part.mStreamRefs) {
        if (ref.mStream != positionStream)
            continue;
        // A part that doesn't refer to the position stream never gets here and stays unusable.
        c.usable = true;
        if (part.IsMultiIndexed() && ref.mSlot < part.mIndexArrays.size())
            c.remap = &part.mIndexArrays[ref.mSlot];
        break;
    }
    (void)mesh;
    return c;
}

class Builder
{
public:
    Builder(const std::vector<Box>& boxes, std::vector<uint32_t>& order) : mBoxes(boxes), mOrder(order) {}

    std::vector<BuildNode> nodes;

    // Splits node n and its descendants and returns how many nodes that added, always an even
    // number. A node stays a leaf when the budget is used up, when it holds no more than leafSize
    // triangles or when no split pays off.
    uint32_t Build(int32_t n, uint32_t leafSize, uint32_t budget)
    {
        if (budget == 0 || nodes[size_t(n)].count <= leafSize)
            return 0;
        Candidate c;
        if (!ChooseSplit(nodes[size_t(n)], c))
            return 0;
        BuildNode left, right;
        const BuildNode& node = nodes[size_t(n)];
        // The children take the parent's box and change only the face at the split. The two faces
        // come from the triangles' extents, so the children may overlap or leave a gap between
        // them.
        left.box = right.box = node.box;
        left.box.v[3 + c.axis] = c.leftBox.v[3 + c.axis];
        right.box.v[c.axis] = c.rightBox.v[c.axis];
        left.first = node.first;
        left.count = c.leftCount;
        right.first = node.first + c.leftCount;
        right.count = c.rightCount;
        nodes[size_t(n)].axis = c.axis;
        nodes.push_back(left);
        nodes.push_back(right);
        // The additions may have moved the nodes, so the reference taken above can't be used from
        // here on and nodes are reached by number.
        const int32_t l = int32_t(nodes.size() - 2), r = int32_t(nodes.size() - 1);
        nodes[size_t(n)].left = l;
        nodes[size_t(n)].right = r;
        const uint32_t g = Build(l, leafSize, budget - 1);
        const uint32_t h = Build(r, leafSize, budget - 1);
        return g + h + 2;
    }

private:
    // Sorts the node's run in place, with centres up to position in front. Centres 1, 5, 2 and
    // position 3 go 1, 5, 2 to 1, 2, 5, giving counts of 2 and 1. The reference b points into the
    // boxes, which don't move, so it still holds after the swap.
    void Partition(const BuildNode& node, uint32_t axis, float position, Candidate& c)
    {
        c.axis = axis;
        c.position = position;
        c.leftBox = c.rightBox = Box::Empty();
        uint32_t* t = mOrder.data() + node.first;
        int64_t i = 0, j = int64_t(node.count) - 1;
        while (j >= i) {
            const Box& b = mBoxes[t[i]];
            if (b.Centre(int(axis)) > position) {
                std::swap(t[i], t[j]);
                --j;
                c.rightBox.Grow(b);
            } else {
                ++i;
                c.leftBox.Grow(b);
            }
        }
        c.leftCount = uint32_t(i);
        c.rightCount = node.count - uint32_t(i);
    }

    bool ChooseSplit(const BuildNode& node, Candidate& out)
    {
        const Box& B = node.box;
        const float A = B.Area();
        // U is the tight box of the node's triangles, which can be much smaller than the node's
        // box.
        Box U = Box::Empty();
        for (uint32_t k = 0; k < node.count; ++k)
            U.Grow(mBoxes[mOrder[node.first + k]]);
        // The empty child's box: B squeezed to its far face.
        Box empty;
        for (int k = 0; k < 3; ++k) {
            empty.v[k] = B.v[3 + k];
            empty.v[3 + k] = B.v[k];
        }
        // First tries to cut off empty space: one face of B is moved in to U, all triangles go to
        // one child and the other gets none. The order needs no change for this.
        float best = A;
        bool cut = false;
        for (uint32_t a = 0; a < 3; ++a) {
            Box lowered = B;
            lowered.v[3 + a] = U.v[3 + a];
            if (lowered.Area() < best) {
                best = lowered.Area();
                out = {a, U.v[3 + a], node.count, 0, U, empty};
                cut = true;
            }
            Box raised = B;
            raised.v[a] = U.v[a];
            if (raised.Area() < best) {
                best = raised.Area();
                out = {a, U.v[a], 0, node.count, empty, U};
                cut = true;
            }
        }
        // The cut must take away more than 40% of the area. If a box of 10 by 1 by 1 (area 42) is
        // filled only up to 5 along its length, 22 is left, about 0.52 of it, and the cut is made.
        if (cut && best < 0.6f * A)
            return true;

        float bestCost = 1.0f;
        bool found = false;
        Candidate chosen;
        for (uint32_t a = 0; a < 3; ++a) {
            Candidate c;
            Partition(node, a, U.Centre(int(a)), c);
            // An empty side is skipped before the cost is worked out, as its inside-out box has no
            // meaningful area.
            if (c.leftCount == 0 || c.rightCount == 0)
                continue;
            // Each child's area weighted by its triangles, relative to the unsplit node. A 1 by 1
            // by 2 box (area 10) with 8 triangles, halved into cubes (area 6) with 4 each, costs
            // 48 / 80 = 0.6. For a node with no area this is 0 / 0, which fails the comparison
            // below, so it stays a leaf.
            const float cost =
                (c.leftBox.Area() * float(c.leftCount) + c.rightBox.Area() * float(c.rightCount)) /
                (A * float(node.count));
            if (cost < bestCost) {
                bestCost = cost;
                chosen = c;
                found = true;
            }
        }
        if (!found || !(bestCost < 0.95f))
            return false;
        // Trying the later axes has reordered the run, so the chosen split is made again. This
        // also overwrites all of out, which may still hold a cut that was turned down.
        Partition(node, chosen.axis, chosen.position, out);
        return true;
    }

    const std::vector<Box>& mBoxes;
    std::vector<uint32_t>& mOrder;
};

// A leaf is described by its run of sorted triangles, an inner child by the branch mark and its
// node number.
void PutWord(tz::collision::KDChildRef& ref, const BuildNode& child, uint32_t number)
{
    if (child.IsLeaf()) {
        ref.count = child.count;
        ref.index = child.first;
    } else {
        ref.count = tz::collision::kBranchCount;
        ref.index = number;
    }
}

// Walks every triangle-list group of the meshes in source order.
template <typename GroupFn>
void ForEachGroup(const std::vector<const cMeshData*>& meshes, GroupFn fn)
{
    // Where the current mesh's positions start among those of all meshes: with 8 and 4 positions
    // the bases are 0 and 8. The loop in BuildKDTree that copies the vertices has to skip the same
    // meshes, or the triangles would name wrong vertices.
    uint32_t vertexBase = 0;
    for (const cMeshData* mesh : meshes) {
        if (!mesh)
            continue;
        const int32_t s = mesh->FindStream(kUsagePosition, -1, kTypeVector3, kDomainAny);
        if (s < 0)
            continue;
        const RefCountedArray& positions = mesh->mStreams[size_t(s)].mData;
        for (const MeshPart& part : mesh->mParts) {
            const PartCorners corners = CornersOf(*mesh, part, s);
            if (!corners.usable)
                continue; // counted nowhere: no box, no record
            // Found from the address, so part must stay a reference into mParts and not become a
            // copy.
            const int32_t partIndex = int32_t(&part - mesh->mParts.data());
            for (const MeshPrimitiveGroup& g : mesh->mPrimitiveGroups)
                if (g.mPart == partIndex && g.mPrimitiveType == kMeshTriangleList && g.mEnd > g.mFirst)
                    fn(*mesh, g, corners, positions, vertexBase);
        }
        vertexBase += positions.mCount;
    }
}

} // namespace

// Ranges leave out their end. One that touches a range of the same key extends it: 0 to 10 plus 10
// to 14 becomes 0 to 14. Only one range is extended, so two that come to touch this way stay
// separate. Key -1 is not recorded, and a lookup gives -1 for its triangles anyway.
void AddTriangleRange(std::vector<TriangleRange>& ranges, int32_t key, uint32_t first, uint32_t end)
{
    if (key == -1 || end <= first)
        return;
    for (TriangleRange& r : ranges) {
        if (r.key != key)
            continue;
        if (r.end == first) {
            r.end = end;
            return;
        }
        if (r.first == end) {
            r.first = first;
            return;
        }
    }
    ranges.push_back({key, first, end});
}

int32_t FindTriangleRangeKey(const std::vector<TriangleRange>& ranges, uint32_t source)
{
    for (const TriangleRange& r : ranges)
        if (source >= r.first && source < r.end)
            return r.key;
    return -1;
}

// Returns null when there are no triangles, when a corner has no position, when the vertex total
// doesn't fit in 32 bits or when the tree can't be created. In the last case boxOut is already
// filled; ranges is changed only once the tree exists.
tz::collision::KDTreeMesh* BuildKDTree(const std::vector<const cMeshData*>& meshes, float* boxOut,
                                        std::vector<TriangleRange>* ranges, uint32_t leafSize,
                                        tz::collision::KDTreeMeshEntry* entry, const MaterialKeyLookup& materialKey)
{
    uint64_t vertexTotal = 0;
    for (const cMeshData* mesh : meshes)
        if (mesh) {
            const int32_t s = mesh->FindStream(kUsagePosition, -1, kTypeVector3, kDomainAny);
            if (s >= 0)
                vertexTotal += mesh->mStreams[size_t(s)].mData.mCount;
        }
    // Triangle boxes in source order; a corner past its positions makes the build fail.
    std::vector<Box> boxes;
    bool sound = true;
    ForEachGroup(meshes, [&](const cMeshData&, const MeshPrimitiveGroup& g, const PartCorners& corners,
                             const RefCountedArray& positions, uint32_t) {
        // Corners left over after the last whole triangle are dropped. The second walk has to
        // count the same way.
        const uint32_t count = uint32_t(g.mEnd - g.mFirst) / 3;
        for (uint32_t t = 0; t < count; ++t) {
            Box b = Box::Empty();
            for (uint32_t c = 0; c < 3; ++c) {
                const uint32_t v = corners.Corner(uint32_t(g.mFirst) + 3 * t + c);
                if (v >= positions.mCount || positions.mItemSize < 12) {
                    // The walk goes on after a bad corner; the result is thrown away once it is
                    // over.
                    sound = false;
                    continue;
                }
                float p[3];
                std::memcpy(p, positions.At(v), 12);
                b.Grow({{p[0], p[1], p[2], p[0], p[1], p[2]}});
            }
            boxes.push_back(b);
        }
    });
    const uint32_t n = uint32_t(boxes.size());
    if (n == 0 || !sound || vertexTotal > UINT32_MAX)
        return nullptr;

    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = i;
    Builder builder(boxes, order);
    BuildNode root;
    root.box = Box::Empty();
    for (const Box& b : boxes)
        root.box.Grow(b);
    root.count = n;
    if (boxOut)
        std::memcpy(boxOut, root.box.v, sizeof root.box.v);
    builder.nodes.push_back(root);
    const uint32_t made = 1 + builder.Build(0, leafSize, kDepthBudget);
    // Nodes are added in pairs, so 7 nodes mean 3 internal ones and 4 leaves. Only the internal
    // ones are stored as nodes.
    const uint32_t internal = (made - 1) / 2;

    // The inverse of order, from a triangle's source number to its sorted place: order {2, 0, 1}
    // gives {1, 2, 0}.
    std::vector<uint32_t> position(n);
    for (uint32_t i = 0; i < n; ++i)
        position[order[i]] = i;

    const tz::collision::BBox overall{tz::collision::V4(root.box.v[0], root.box.v[1], root.box.v[2]),
                                      tz::collision::V4(root.box.v[3], root.box.v[4], root.box.v[5])};
    tz::collision::KDTreeMesh* mesh =
        tz::collision::CreateKDTreeMesh(uint32_t(vertexTotal), n, internal, overall, entry);
    if (!mesh)
        return nullptr;

    tz::collision::Vec4* vertices = mesh->Vertices();
    for (const cMeshData* m : meshes) {
        if (!m)
            continue;
        const int32_t s = m->FindStream(kUsagePosition, -1, kTypeVector3, kDomainAny);
        if (s < 0)
            continue;
        const RefCountedArray& positions = m->mStreams[size_t(s)].mData;
        for (uint32_t i = 0; i < positions.mCount; ++i, ++vertices) {
            float p[3];
            std::memcpy(p, positions.At(i), 12);
            *vertices = tz::collision::V4(p[0], p[1], p[2], p[0]);
        }
    }

    // Internal nodes, root first; a leaf root writes none.
    if (!builder.nodes[0].IsLeaf()) {
        struct Entry
        {
            uint32_t parent;
            int side;
            int32_t node;
        };
        // Taking one entry adds two at most, and internal nodes lie on no more than kDepthBudget
        // levels, so the entries fit.
        Entry stack[kDepthBudget + 1];
        uint32_t depth = 0, written = 0;
        stack[depth++] = {0, 0, 0};
        tz::collision::KDTreeNode* flat = mesh->Tree()->Nodes();
        while (depth) {
            const Entry e = stack[--depth];
            const uint32_t number = written++;
            // A node's number is known only when it is taken from the stack, so it is filled into
            // the parent's child word here, replacing the 0 that PutWord left. The root has no
            // parent to update.
            if (number != 0)
                flat[e.parent].child[e.side].index = number;
            const BuildNode& node = builder.nodes[size_t(e.node)];
            tz::collision::KDTreeNode& out = flat[number];
            out.first = e.parent;
            out.axis = node.axis;
            const BuildNode& left = builder.nodes[size_t(node.left)];
            const BuildNode& right = builder.nodes[size_t(node.right)];
            out.child0Max = left.box.v[3 + node.axis];
            out.child1Min = right.box.v[node.axis];
            PutWord(out.child[1], right, 0);
            // The right child is pushed first, so the left one is taken next and directly follows
            // its parent when it is internal.
            if (!right.IsLeaf())
                stack[depth++] = {number, 1, node.right};
            PutWord(out.child[0], left, 0);
            if (!left.IsLeaf())
                stack[depth++] = {number, 0, node.left};
        }
    }
    tz::collision::KDTreeMesh::UpdateThis(mesh);

    if (ranges)
        ranges->clear();
    // Runs on across groups and meshes, and so matches the numbering of the boxes.
    uint32_t source = 0;
    tz::collision::KDTriangle* triangles = mesh->Triangles();
    ForEachGroup(meshes, [&](const cMeshData& m, const MeshPrimitiveGroup& g, const PartCorners& corners,
                             const RefCountedArray&, uint32_t vertexBase) {
        const uint32_t count = uint32_t(g.mEnd - g.mFirst) / 3;
        if (ranges) {
            // Stays -1 without a material stream, a lookup or a valid subset, and AddTriangleRange
            // then records nothing.
            int32_t key = -1;
            const int32_t ids = m.FindStream(kUsageMaterialId, 0, kTypeInt32, kDomainAny);
            if (ids >= 0 && materialKey) {
                const RefCountedArray& a = m.mStreams[size_t(ids)].mData;
                if (g.mSubset >= 0 && uint32_t(g.mSubset) < a.mCount && a.mItemSize >= 4) {
                    uint32_t id;
                    std::memcpy(&id, a.At(uint32_t(g.mSubset)), 4);
                    key = materialKey(id);
                }
            }
            AddTriangleRange(*ranges, key, source, source + count);
        }
        for (uint32_t t = 0; t < count; ++t, ++source) {
            // Stored at the sorted place, so that each leaf's run of triangles lies together. The
            // id keeps the source number, which is what FindTriangleRangeKey expects.
            tz::collision::KDTriangle& out = triangles[position[source]];
            for (uint32_t c = 0; c < 3; ++c)
                out.v[c] = vertexBase + corners.Corner(uint32_t(g.mFirst) + 3 * t + c);
            out.id = source;
        }
    });
    return mesh;
}

tz::collision::KDTreeMesh* BuildKDTreeForMesh(const cMeshData* mesh, float* box, std::vector<TriangleRange>* ranges,
                                               uint32_t leafSize, tz::collision::KDTreeMeshEntry* entry,
                                               const MaterialKeyLookup& materialKey)
{
    if (!mesh)
        return nullptr;
    // Holds a reference on the mesh for the length of the build. Counting changes the object,
    // hence the casts.
    const_cast<cMeshData*>(mesh)->AddRef();
    tz::collision::KDTreeMesh* result = BuildKDTree({mesh}, box, ranges, leafSize, entry, materialKey);
    const_cast<cMeshData*>(mesh)->Release();
    return result;
}

} // namespace OV
