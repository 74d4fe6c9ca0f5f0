/*
 * Keeps spheres in a binary tree of bounding spheres and finds those that meet a sphere, a
 * six-plane volume or a ray segment. Insert, and Move when a leaf leaves its parent's sphere, only
 * put the leaf on a pending list. Queries that walk the tree call Flush first to place those
 * leaves, so even a query changes the tree. Leaves carry the user value and mask; inner nodes have
 * two children and enclose both. Nodes come from one fixed block and are recycled, with mFirst
 * serving as child, pending or free-list link depending on the node's state.
 */
#include "gameplay/rules/SphereTree.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Gameplay {

namespace {

constexpr float kInsertMargin = 1.1f;
constexpr float kCoincident = 1.0f / 65536.0f; // 2^-16

void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// An inner sphere touching the outer one from within counts as enclosed: with radii 5 and 2,
// centres up to 3 apart pass.
bool Encloses(const SphereTreeNode& outer, const SphereTreeNode& inner)
{
    return std::sqrt(Vector3DistanceSquared(outer.mCentre, inner.mCentre)) + inner.mRadius <= outer.mRadius;
}

void FitToChildren(SphereTreeNode& node)
{
    EncloseSpheres(node.mFirst->mCentre, node.mFirst->mRadius, node.mSecond->mCentre, node.mSecond->mRadius,
                   node.mCentre, node.mRadius);
}

// Grows ancestors after a placement. It can stop at the first node that already encloses both
// children, because that node's sphere does not change and so everything above still encloses it.
void RefitUpward(SphereTreeNode* node)
{
    while (node) {
        if (Encloses(*node, *node->mFirst) && Encloses(*node, *node->mSecond))
            return;
        FitToChildren(*node);
        node = node->mParent;
    }
}

// Replaces child under parent (or as the root) by replacement.
void Replace(SphereTreeNode*& root, SphereTreeNode* parent, SphereTreeNode* child, SphereTreeNode* replacement)
{
    // The replaced child keeps its old mParent, so the caller must free it or give it a new
    // parent.
    replacement->mParent = parent;
    if (!parent)
        root = replacement;
    else if (parent->mFirst == child)
        parent->mFirst = replacement;
    else
        parent->mSecond = replacement;
}

// The corner of three planes.
void Corner(const SphereTreePlane& a, const SphereTreePlane& b, const SphereTreePlane& c, float out[3])
{
    // Solves dot(mNormal, p) + mD = 0 for the three planes at once. The normals must be linearly
    // independent, or the denominator is zero.
    float bc[3], ca[3], ab[3];
    Cross(b.mNormal, c.mNormal, bc);
    Cross(c.mNormal, a.mNormal, ca);
    Cross(a.mNormal, b.mNormal, ab);
    const float denominator = Vector3Dot(a.mNormal, bc);
    for (int i = 0; i < 3; ++i)
        out[i] = -(a.mD * bc[i] + b.mD * ca[i] + c.mD * ab[i]) / denominator;
}

// The stack of a query: kStackEntries entries in place, then a heap vector as it grows deeper.
class cNodeStack
{
public:
    void Push(SphereTreeNode* node)
    {
        if (mSize < SphereTree::kStackEntries)
            mFixed[mSize] = node;
        else
            mSpill.push_back(node);
        ++mSize;
    }
    SphereTreeNode* Pop()
    {
        --mSize;
        // mSize counts both stores, so after the decrement it is the index of the top entry: in
        // mFixed when below kStackEntries, otherwise the back of mSpill.
        if (mSize < SphereTree::kStackEntries)
            return mFixed[mSize];
        SphereTreeNode* node = mSpill.back();
        mSpill.pop_back();
        return node;
    }
    bool Empty() const { return mSize == 0; }

private:
    SphereTreeNode* mFixed[SphereTree::kStackEntries];
    std::vector<SphereTreeNode*> mSpill;
    uint32_t mSize = 0;
};

// Whether the ray from o along v meets the sphere within length (o inside counts at 0).
bool SegmentReaches(const float o[3], const float v[3], float length, const SphereTreeNode& node)
{
    // The length is counted in multiples of v, so it is a distance only when v has unit length.
    const float r2 = node.mRadius * node.mRadius;
    if (Vector3DistanceSquared(o, node.mCentre) <= r2)
        return true;
    const float w[3] = {o[0] - node.mCentre[0], o[1] - node.mCentre[1], o[2] - node.mCentre[2]};
    const float b = Vector3Dot(v, v);
    const float e = Vector3Dot(v, w);
    // Discriminant of b t^2 + 2 e t + (w.w - r2) = 0. From the origin along (1, 0, 0), a sphere of
    // radius 1 at x = 5 gives b = 1, e = -5, disc = 25 - 24 = 1, and the entry point t = (-1 + 5)
    // / 1 = 4.
    const float disc = e * e - (Vector3Dot(w, w) - r2) * b;
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    // This is b times the exit point; when it is negative the whole sphere lies behind the start.
    if (root - e < 0.0f)
        return false;
    float t = (-root - e) / b;
    if (!(t > 0.0f))
        t = 0.0f;
    return t <= length;
}

} // namespace

void EncloseSpheres(const float c1[3], float r1, const float c2[3], float r2, float outCentre[3], float& outRadius)
{
    const float length = std::sqrt(Vector3DistanceSquared(c1, c2));
    // When one sphere swallows the other, the larger is the answer as it stands; the general
    // formula would give a radius smaller than it.
    if (r2 > length + r1) {
        std::memmove(outCentre, c2, sizeof(float) * 3);
        outRadius = r2;
        return;
    }
    if (r1 > length + r2) {
        std::memmove(outCentre, c1, sizeof(float) * 3);
        outRadius = r1;
        return;
    }
    // The centre is built in a local so that an output sharing storage with c1 or c2 is not
    // overwritten while it is still being read.
    float centre[3];
    // The midpoint shifts toward the larger sphere by half the radius difference. Radius 1 at x =
    // 0 and radius 3 at x = 10 give centre 6 and radius 7, spanning -1 to 13. Nearly coincident
    // centres have no usable direction, so they take the plain midpoint.
    for (int i = 0; i < 3; ++i)
        centre[i] = length < kCoincident ? (c1[i] + c2[i]) * 0.5f
                                         : (c1[i] + c2[i] + (c2[i] - c1[i]) / length * (r2 - r1)) * 0.5f;
    outRadius = (length + r1 + r2) * 0.5f;
    std::memcpy(outCentre, centre, sizeof centre);
}

SphereTree* SphereTree::Create(uint32_t capacity)
{
    auto* tree = new (std::nothrow) SphereTree();
    if (!tree)
        return nullptr;
    // A capacity of 0 gives a valid tree whose Insert returns null every time.
    if (capacity) {
        tree->mBlock = new (std::nothrow) SphereTreeNode[capacity];
        if (!tree->mBlock) {
            delete tree;
            return nullptr;
        }
    }
    tree->mCapacity = capacity;
    return tree;
}

void SphereTree::Destroy(SphereTree* tree)
{
    delete tree;
}

SphereTree::~SphereTree()
{
    delete[] mBlock;
}

// Keeps the block and leaves its nodes as they are. Node pointers handed out earlier must not be
// used afterwards, since AllocNode starts again from the first node.
void SphereTree::Clear()
{
    mUsed = 0;
    mHighWater = 0;
    mFreeHead = nullptr;
    mRoot = nullptr;
    mPendingHead = nullptr;
    mPendingCount = 0;
}

SphereTreeNode* SphereTree::AllocNode()
{
    SphereTreeNode* node = nullptr;
    // Recycled nodes go out before untouched ones, so mHighWater grows only when the free list is
    // empty. The wipe below clears the links and flags of a node's earlier use.
    if (mFreeHead) {
        node = mFreeHead;
        mFreeHead = node->mFirst;
    } else if (mHighWater < mCapacity) {
        node = &mBlock[mHighWater++];
    } else {
        return nullptr;
    }
    ++mUsed;
    std::memset(static_cast<void*>(node), 0, sizeof *node);
    return node;
}

void SphereTree::FreeNode(SphereTreeNode* node)
{
    node->mFirst = mFreeHead;
    node->mLeaf = false;
    node->mPending = false;
    mFreeHead = node;
    --mUsed;
}

SphereTreeNode* SphereTree::Insert(const float centre[3], float radius, uint32_t userValue, uint32_t mask)
{
    // The leaf, and the inner node every pending leaf but the one that becomes the root of an
    // empty tree will take at the next flush.
    const uint32_t pendingAfter = mPendingCount + 1;
    // A tree of n leaves needs 2n - 1 nodes. With capacity 3, the first insert needs 1 node and
    // the second 1 + 1 + 1 = 3, which fits; a third would need 2 + 1 + 2 = 5 and returns null.
    const uint32_t innerAfter = mRoot ? pendingAfter : pendingAfter - 1;
    if (uint64_t(mUsed) + 1 + innerAfter > mCapacity)
        return nullptr;
    SphereTreeNode* leaf = AllocNode();
    if (!leaf)
        return nullptr;
    std::memcpy(leaf->mCentre, centre, sizeof leaf->mCentre);
    leaf->mRadius = radius;
    leaf->mUserValue = userValue;
    leaf->mMask = mask;
    leaf->mLeaf = true;
    PushPending(leaf);
    return leaf;
}

void SphereTree::PushPending(SphereTreeNode* leaf)
{
    leaf->mParent = nullptr;
    leaf->mFirst = mPendingHead;
    leaf->mPending = true;
    mPendingHead = leaf;
    ++mPendingCount;
}

// Requires a leaf with a parent. The sibling moves up into the parent's place and the parent
// returns to the pool. Ancestors are not shrunk: they still enclose what is left, only more
// loosely. The leaf stays allocated, for Move to queue again or Remove to free.
void SphereTree::Detach(SphereTreeNode* leaf)
{
    SphereTreeNode* parent = leaf->mParent;
    SphereTreeNode* sibling = parent->mFirst == leaf ? parent->mSecond : parent->mFirst;
    Replace(mRoot, parent->mParent, parent, sibling);
    FreeNode(parent);
    leaf->mParent = nullptr;
}

void SphereTree::Remove(SphereTreeNode* leaf)
{
    if (!leaf)
        return;
    // A leaf that is the whole tree has neither a parent nor a pending link, so it needs its own
    // case.
    if (leaf == mRoot) {
        mRoot = nullptr;
    } else if (leaf->mPending) {
        // The pending list is singly linked, so unlinking walks from the head and takes longer as
        // the list grows.
        SphereTreeNode** link = &mPendingHead;
        while (*link && *link != leaf)
            link = &(*link)->mFirst;
        if (*link)
            *link = leaf->mFirst;
        --mPendingCount;
    } else if (leaf->mParent) {
        Detach(leaf);
    }
    FreeNode(leaf);
}

void SphereTree::Move(SphereTreeNode* leaf, const float centre[3], float radius)
{
    if (radius == leaf->mRadius && std::memcmp(centre, leaf->mCentre, sizeof leaf->mCentre) == 0)
        return;
    std::memcpy(leaf->mCentre, centre, sizeof leaf->mCentre);
    leaf->mRadius = radius;
    SphereTreeNode* parent = leaf->mParent;
    // Without a parent the leaf is pending or is the root, and no enclosing sphere depends on it.
    if (!parent)
        return;
    // Only the direct parent is tested, because the ancestors enclose the parent and therefore
    // anything inside it. Detach frees one inner node, which is the one this leaf will take when
    // Flush places it again.
    if (std::sqrt(Vector3DistanceSquared(centre, parent->mCentre)) + radius > parent->mRadius) {
        Detach(leaf);
        PushPending(leaf);
    }
}

void SphereTree::Flush()
{
    // Leaves are taken from the head, so the last one queued is placed first. Each link is cleared
    // before Place, as the leaf is then no longer on the list.
    while (SphereTreeNode* leaf = mPendingHead) {
        mPendingHead = leaf->mFirst;
        --mPendingCount;
        leaf->mFirst = nullptr;
        leaf->mPending = false;
        Place(leaf);
    }
}

void SphereTree::Place(SphereTreeNode* leaf)
{
    if (!mRoot) {
        mRoot = leaf;
        return;
    }
    // Insert reserved this node, so the pool always has it.
    SphereTreeNode* inner = AllocNode();
    SphereTreeNode* nearest = mRoot;
    // Walks to a leaf through the child whose centre is nearer, with ties going to the second.
    // Nothing rebalances the tree, so its depth depends on the order of placement.
    while (!nearest->mLeaf) {
        const float first = Vector3DistanceSquared(leaf->mCentre, nearest->mFirst->mCentre);
        const float second = Vector3DistanceSquared(leaf->mCentre, nearest->mSecond->mCentre);
        nearest = first < second ? nearest->mFirst : nearest->mSecond;
    }
    SphereTreeNode* parent = nearest->mParent;
    inner->mFirst = leaf;
    inner->mSecond = nearest;
    inner->mMask = 0xFFFFFFFFu;
    FitToChildren(*inner);
    // The slack lets a leaf move a little without being queued again. Leaves of radius 1 at x = 0
    // and x = 4 fit in radius 3 around x = 2, widened to 3.3. The first may move to x = -0.2 (2.2
    // + 1 = 3.2), but at x = -0.5 it reaches 3.5 and is detached.
    inner->mRadius *= kInsertMargin;
    Replace(mRoot, parent, nearest, inner);
    leaf->mParent = inner;
    nearest->mParent = inner;
    // The new inner node can stick out of the node that used to hold nearest, so the repair starts
    // there.
    RefitUpward(parent);
}

// The report supplies the mask and returns false to stop; the leaf that stops the walk is still
// counted. The stack holds bare node pointers, so a visitor must not remove leaves during the
// walk.
template <class Report>
uint32_t SphereTree::WalkSphere(const float centre[3], float radius, const SphereTreePlane* planes, Report&& report)
{
    Flush();
    if (!mRoot)
        return 0;
    uint32_t found = 0;
    cNodeStack stack;
    stack.Push(mRoot);
    while (!stack.Empty()) {
        SphereTreeNode* node = stack.Pop();
        const float reach = node->mRadius + radius;
        // Touching is not enough: radii 1 and 2 at distance 3 compare 9 > 9 and the node is
        // skipped. Skipping an inner node drops its whole subtree.
        if (!(reach * reach > Vector3DistanceSquared(centre, node->mCentre)))
            continue;
        if (!node->mLeaf) {
            stack.Push(node->mFirst);
            stack.Push(node->mSecond);
            continue;
        }
        // The planes are tested on leaves only; inner nodes are culled by the bounding sphere of
        // the volume.
        if (planes && IsSphereOutsidePlanes(planes, node->mCentre, node->mRadius))
            continue;
        if (!(node->mMask & report.mMask))
            continue;
        ++found;
        if (!report(node))
            break;
    }
    return found;
}

namespace {

struct cArrayReport
{
    uint32_t mMask;
    uint32_t* mValues;
    SphereTreeNode** mNodes;
    uint32_t mMax;
    uint32_t mCount = 0;
    bool operator()(SphereTreeNode* node)
    {
        mValues[mCount] = node->mUserValue;
        if (mNodes)
            mNodes[mCount] = node;
        // The value is stored before the count is compared, so mMax must be at least 1. This is
        // why the array queries return early for a maxCount of 0.
        return ++mCount < mMax;
    }
};

struct cVisitorReport
{
    uint32_t mMask;
    ISphereTreeVisitor& mVisitor;
    bool operator()(SphereTreeNode* node) { return mVisitor.Visit(node, node->mUserValue, node->mMask); }
};

} // namespace

uint32_t SphereTree::QuerySphere(const float centre[3], float radius, uint32_t* outValues, uint32_t maxCount,
                                 SphereTreeNode** outNodes, uint32_t mask)
{
    if (maxCount == 0)
        return 0;
    cArrayReport report{mask, outValues, outNodes, maxCount};
    return WalkSphere(centre, radius, nullptr, report);
}

uint32_t SphereTree::QuerySphereVisit(const float centre[3], float radius, ISphereTreeVisitor& visitor, uint32_t mask)
{
    cVisitorReport report{mask, visitor};
    return WalkSphere(centre, radius, nullptr, report);
}

uint32_t SphereTree::QueryVolume(const SphereTreePlane planes[6], uint32_t* outValues, uint32_t maxCount,
                                 uint32_t mask)
{
    if (maxCount == 0)
        return 0;
    float centre[3], radius;
    PlanesBoundingSphere(planes, centre, radius);
    cArrayReport report{mask, outValues, nullptr, maxCount};
    return WalkSphere(centre, radius, planes, report);
}

uint32_t SphereTree::QueryVolumeVisit(const SphereTreePlane planes[6], ISphereTreeVisitor& visitor, uint32_t mask)
{
    float centre[3], radius;
    PlanesBoundingSphere(planes, centre, radius);
    cVisitorReport report{mask, visitor};
    return WalkSphere(centre, radius, planes, report);
}

uint32_t SphereTree::QuerySegment(const float start[3], const float direction[3], uint32_t* outValues,
                                  uint32_t maxCount, float length, uint32_t mask)
{
    Flush();
    if (!mRoot || maxCount == 0)
        return 0;
    uint32_t count = 0;
    cNodeStack stack;
    stack.Push(mRoot);
    while (!stack.Empty() && count < maxCount) {
        SphereTreeNode* node = stack.Pop();
        if (!SegmentReaches(start, direction, length, *node))
            continue;
        if (!node->mLeaf) {
            // The first child is visited first.
            stack.Push(node->mSecond);
            stack.Push(node->mFirst);
        } else if (node->mMask & mask) {
            // Values come out in tree order, not by distance, so an array that fills up need not
            // hold the nearest hits.
            outValues[count++] = node->mUserValue;
        }
    }
    return count;
}

void PlanesBoundingSphere(const SphereTreePlane planes[6], float outCentre[3], float& outRadius)
{
    float corners[8][3];
    int i = 0;
    // Planes 0 and 1, 2 and 3, and 4 and 5 are taken as opposing pairs. One plane from each pair
    // meets at a corner, which gives the eight corners.
    for (int a = 0; a < 2; ++a)
        for (int b = 2; b < 4; ++b)
            for (int c = 4; c < 6; ++c)
                Corner(planes[a], planes[b], planes[c], corners[i++]);
    float centre[3] = {0.0f, 0.0f, 0.0f};
    for (const auto& corner : corners)
        for (int k = 0; k < 3; ++k)
            centre[k] += corner[k] * 0.125f;
    float far[3];
    // The radius is measured to this one corner, so the planes must be ordered so that no other
    // corner lies farther from the centre.
    Corner(planes[1], planes[3], planes[5], far);
    outRadius = std::sqrt(Vector3DistanceSquared(centre, far));
    std::memcpy(outCentre, centre, sizeof centre);
}

void ViewVolumeBoundingSphere(const float matrix[16], float outCentre[3], float& outRadius)
{
    // Two opposite corners of the near face (z = 0) and two of the far face (z = 1), before the
    // transform. They are multiplied as row vectors and divided by w.
    static const float kPoints[4][4] = {{-1, -1, 0, 1}, {1, 1, 0, 1}, {-1, -1, 1, 1}, {1, 1, 1, 1}};
    float points[4][3];
    for (int p = 0; p < 4; ++p) {
        float out[4];
        for (int column = 0; column < 4; ++column) {
            out[column] = 0.0f;
            for (int row = 0; row < 4; ++row)
                out[column] += kPoints[p][row] * matrix[row * 4 + column];
        }
        for (int k = 0; k < 3; ++k)
            points[p][k] = out[k] / out[3];
    }
    // With an identity matrix the centre is (0, 0, 0.5) and the radius is sqrt(1 + 1 + 0.25) =
    // 1.5.
    float centre[3];
    for (int k = 0; k < 3; ++k)
        centre[k] = (points[0][k] + points[1][k] + points[2][k] + points[3][k]) * 0.25f;
    outRadius = std::sqrt(Vector3DistanceSquared(centre, points[3]));
    std::memcpy(outCentre, centre, sizeof centre);
}

bool IsSphereOutsidePlanes(const SphereTreePlane planes[6], const float centre[3], float radius)
{
    // The order decides only how early a plane can reject the sphere, not the result.
    static const int kOrder[6] = {0, 1, 2, 4, 5, 3};
    for (int index : kOrder) {
        const SphereTreePlane& plane = planes[index];
        // Normals point out of the volume and must have unit length for this to be a distance.
        // With normal (1, 0, 0) and mD = -10, a sphere of radius 2 at x = 12 gives 2 >= 2 and is
        // outside. A sphere just beyond an edge may pass all six tests, so the answer false does
        // not prove an overlap.
        if (Vector3Dot(plane.mNormal, centre) + plane.mD >= radius)
            return true;
    }
    return false;
}

void SphereTree::PrepareFrustumQuery(const float inverse[16], float out[4])
{
    float corners[8][3];
    float centre[3] = {};
    for (uint32_t i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the x, y and z side, so i = 5 is (1, -1, 1). Depth runs from
        // 0 to 1, unlike x and y.
        const float p[4] = {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : 0.0f, 1.0f};
        float q[4] = {};
        for (uint32_t c = 0; c < 4; ++c)
            for (uint32_t r = 0; r < 4; ++r)
                q[c] += p[r] * inverse[r * 4 + c];
        // A w of 0 is replaced by 1 to avoid dividing by zero.
        const float w = q[3] != 0 ? q[3] : 1.0f;
        for (uint32_t c = 0; c < 3; ++c) {
            corners[i][c] = q[c] / w;
            centre[c] += corners[i][c] / 8;
        }
    }
    // Measures all eight corners and keeps the largest squared distance, so the sphere encloses
    // them whichever is farthest; a single root is taken at the end.
    float most = 0;
    for (const auto& c : corners) {
        const float d = (c[0] - centre[0]) * (c[0] - centre[0]) + (c[1] - centre[1]) * (c[1] - centre[1]) +
                        (c[2] - centre[2]) * (c[2] - centre[2]);
        most = std::max(most, d);
    }
    out[0] = centre[0];
    out[1] = centre[1];
    out[2] = centre[2];
    out[3] = std::sqrt(most);
}


} // namespace Gameplay
