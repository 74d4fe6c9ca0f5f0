#pragma once
// SphereTree: the spatial index of the game world, a binary tree of bounding spheres whose
// leaves carry a 32-bit user value and a 32-bit category mask.
//
// Insertion is lazy: a new leaf waits on a pending list until the next flush (every query
// flushes first), which places each pending leaf beside the leaf nearest to it under a new
// inner node whose sphere encloses both with a 10% margin, then refits the ancestors upward
// until one already encloses both of its children. Removal never shrinks ancestors; a moved
// leaf that leaves its parent's sphere goes back to the pending list.
//
// Nodes come from one fixed block of capacity nodes; n leaves need 2n - 1 of them, so an owner
// sizes its tree for its leaves (NodesForLeaves). An insertion that the block could not place
// at the next flush fails (null) and leaves the tree as it was, so a flush never runs out.
// Queries use a stack of 1024 entries on the call stack and a growing one beyond it, and write
// to caller arrays. Spheres that only touch (distance of centres equal to the sum of the radii)
// do not overlap. Owner's thread only.

#include <cstdint>
#include <vector>

namespace Gameplay {

struct SphereTreeNode
{
    float mCentre[3];
    float mRadius;
    SphereTreeNode* mParent; // null for the root, a pending leaf and a detached leaf
    SphereTreeNode* mFirst;  // inner node: first child; pending leaf: next pending leaf
    SphereTreeNode* mSecond; // inner node: second child
    uint32_t mUserValue;     // leaf
    uint32_t mMask;          // leaf: its category bits; inner node: all bits
    bool mLeaf;
    bool mPending;
};

// Six planes (nx, ny, nz, d), normals out of the volume; a point p is inside a plane when
// n.p + d < 0.
struct SphereTreePlane
{
    float mNormal[3];
    float mD;
};

class ISphereTreeVisitor
{
public:
    // A leaf the query found; false stops the query.
    virtual bool Visit(SphereTreeNode* leaf, uint32_t userValue, uint32_t leafMask) = 0;

protected:
    ~ISphereTreeVisitor() = default;
};

class SphereTree
{
public:
    static constexpr uint32_t kStackEntries = 1024;

    // The nodes a tree of that many leaves needs.
    static constexpr uint32_t NodesForLeaves(uint32_t leaves) { return leaves ? 2 * leaves - 1 : 0; }
    // A game world tree that holds the client's 8,192 objects and as many inactive records.
    static constexpr uint32_t kGameWorldNodes = 2 * (2 * 8192) - 1;

    // A new empty tree of capacity nodes; null when the block cannot be had.
    static SphereTree* Create(uint32_t capacity);
    static void Destroy(SphereTree* tree);
    // Forgets every node at once.
    void Clear();
    // The sphere for a frustum query: centred on the mean of the frustum's eight corners (the
    // clip volume x, y in [-1, 1], z in [0, 1] taken through the inverse view-projection, a
    // row-major matrix of row vectors), its radius the distance to the farthest corner.
    static void PrepareFrustumQuery(const float inverseViewProjection[16], float outSphere[4]);

    // The new pending leaf, or null when the pool could not place it (the tree is unchanged).
    SphereTreeNode* Insert(const float centre[3], float radius, uint32_t userValue, uint32_t mask);
    // Takes a leaf of this tree out (placed or pending) and frees it.
    void Remove(SphereTreeNode* leaf);
    void Move(SphereTreeNode* leaf, const float centre[3], float radius);
    void Flush();

    uint32_t QuerySphere(const float centre[3], float radius, uint32_t* outValues, uint32_t maxCount,
                         SphereTreeNode** outNodes, uint32_t mask);
    uint32_t QuerySphereVisit(const float centre[3], float radius, ISphereTreeVisitor& visitor, uint32_t mask);
    uint32_t QueryVolume(const SphereTreePlane planes[6], uint32_t* outValues, uint32_t maxCount, uint32_t mask);
    uint32_t QueryVolumeVisit(const SphereTreePlane planes[6], ISphereTreeVisitor& visitor, uint32_t mask);
    // From start along the unit direction for length.
    uint32_t QuerySegment(const float start[3], const float direction[3], uint32_t* outValues, uint32_t maxCount,
                          float length, uint32_t mask);

    const SphereTreeNode* GetRoot() const { return mRoot; }
    uint32_t GetUsedCount() const { return mUsed; }
    uint32_t GetCapacity() const { return mCapacity; }
    uint32_t GetPendingCount() const { return mPendingCount; }

private:
    SphereTree() = default;
    ~SphereTree();
    SphereTree(const SphereTree&) = delete;
    SphereTree& operator=(const SphereTree&) = delete;

    SphereTreeNode* AllocNode();
    void FreeNode(SphereTreeNode* node);
    void Place(SphereTreeNode* leaf);
    // Takes a placed, non-root leaf out of the tree; frees its parent.
    void Detach(SphereTreeNode* leaf);
    void PushPending(SphereTreeNode* leaf);

    template <class Report>
    uint32_t WalkSphere(const float centre[3], float radius, const SphereTreePlane* planes, Report&& report);

    SphereTreeNode* mBlock = nullptr;
    uint32_t mCapacity = 0;
    uint32_t mUsed = 0;
    uint32_t mHighWater = 0;
    SphereTreeNode* mFreeHead = nullptr;
    SphereTreeNode* mRoot = nullptr;
    SphereTreeNode* mPendingHead = nullptr;
    uint32_t mPendingCount = 0;
};

// The enclosing sphere of the six planes' eight corners (see the .cpp).
void PlanesBoundingSphere(const SphereTreePlane planes[6], float outCentre[3], float& outRadius);
// The sphere bounding the view volume of a 4x4 matrix (row vectors) that maps clip space back to
// the world (the inverse view-projection).
void ViewVolumeBoundingSphere(const float matrix[16], float outCentre[3], float& outRadius);
// True when the sphere lies wholly on the outer side of any plane (n.c + d >= r).
bool IsSphereOutsidePlanes(const SphereTreePlane planes[6], const float centre[3], float radius);
// The sphere enclosing two spheres.
void EncloseSpheres(const float c1[3], float r1, const float c2[3], float r2, float outCentre[3], float& outRadius);

} // namespace Gameplay
