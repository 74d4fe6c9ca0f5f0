#pragma once
// The KD-tree triangle mesh: one relocatable block holding vertices, triangles with ids,
// per-triangle edge flags and a KD-tree over the triangles. The block is a stored form:
// its pointer slots are 32-bit offsets from the record that holds them (the block for
// its own arrays, the tree header for the nodes), so a block needs no patching when it
// moves; a block read from outside is checked whole by Validate before it is used.
//
// Layout: header (sizeof(KDTreeMesh)), vertices (16 bytes each), triangles (three vertex
// indices and an id), edge-flag words (4 bits per triangle), the tree header on the next
// 16-byte boundary, then the tree's 32-byte nodes.

#include "platform/src/collision/VectorMath.h"
#include "platform/src/core/MemoryRequirement.h"
#include "Core/AxlKernel/memory/tRelativePointer.h"

#include <cstddef>
#include <cstdint>

namespace tz::core {
struct ArenaContext;
}

namespace tz::collision {

class KDTreeMesh;
class VolumeLineQuery;
class VolumeBBoxQuery;

inline constexpr uint32_t kKDTreeMeshTypeId = 0x80003;
inline constexpr uint32_t kVolumeObjectTypeId = 0x80005;
// A child reference whose count is this is a branch.
inline constexpr uint32_t kBranchCount = 0xFFFFFFFFu;
// The deepest tree the iterators walk (their stacks hold 32 entries).
inline constexpr uint32_t kMaxTreeDepth = 31;

struct KDTriangle
{
    uint32_t v[3];
    uint32_t id;
};
static_assert(sizeof(KDTriangle) == 16);

struct KDChildRef
{
    uint32_t count; // kBranchCount: a branch whose node is index; else a leaf of count entries
    uint32_t index;
};

struct KDTreeNode
{
    uint32_t first; // not read by the queries
    uint32_t axis;  // 0 x, 1 y, 2 z
    KDChildRef child[2];
    float child0Max;
    float child1Min;
};
static_assert(sizeof(KDTreeNode) == 32 && offsetof(KDTreeNode, child0Max) == 24);

struct alignas(16) KDTree
{
    Zo::tRelativePointer<KDTreeNode> nodes; // from the tree header; null without branch nodes
    uint32_t numBranchNodes;
    uint32_t numEntries;
    uint32_t reserved;
    Vec4 boxMin;
    Vec4 boxMax;

    const KDTreeNode* Nodes() const { return nodes.Get(this); }
    KDTreeNode* Nodes() { return nodes.Get(this); }
};
static_assert(sizeof(KDTree) == 48 && offsetof(KDTree, boxMin) == 16);

// The operations of an aggregate kind (the mesh's record is KDTreeMesh::GetAggregateType).
struct AggregateType
{
    uint32_t typeId;
    uint32_t (*GetSize)(const void* aggregate);
    uint32_t alignment;
    uint32_t one;
    void (*UpdateThis)(void* aggregate);
    // 1 when the walk is complete, 0 when a buffer filled first, -1 for a broken tree.
    int (*LineQuery)(const void* aggregate, VolumeLineQuery* query, const Matrix4* transform);
    int (*BBoxQuery)(const void* aggregate, VolumeBBoxQuery* query, const Matrix4* transform);
};

class alignas(16) KDTreeMesh
{
public:
    // The block's bytes for these counts, or false when it would not fit in 32 bits.
    static bool GetResourceDescriptor(uint32_t numVertices, uint32_t numTriangles, uint32_t numBranchNodes,
                                      tz::core::MemoryRequirement* out, uint32_t headerSize = 0);
    static uint32_t GetSize(const void* mesh);
    // Lays the block out in memory (16-aligned, GetResourceDescriptor's size for the same
    // header size; 0 means sizeof(KDTreeMesh)) and sets every edge flag; vertices, triangles and nodes are the
    // caller's to fill. Null for null or misaligned memory, a header size below the
    // header's or not a multiple of 16, or counts too large.
    static KDTreeMesh* Create(void* memory, uint32_t numVertices, uint32_t numTriangles, uint32_t numBranchNodes,
                              const BBox& treeBox, const AggregateType* type, uint32_t headerSize = 0);
    // Copies the tree's box into the header.
    static void UpdateThis(void* mesh);
    static const AggregateType* GetAggregateType();

    // True when size bytes at block form a sound mesh: every slot and array inside the
    // block and aligned, vertex indices in range, every node's axis and children in
    // range, sibling leaves contiguous.
    static bool Validate(const void* block, size_t size);

    // Relocation callbacks of object type 0x80003 and their registration (with the
    // no-op Fixup of the volume object type 0x80005).
    static tz::core::ArenaContext* Unfix(void* mesh, tz::core::ArenaContext* context);
    static void Refix(void* mesh, uint32_t baseOffset, tz::core::ArenaContext* context);
    static int Fixup(void* mesh, tz::core::ArenaContext* context);
    static bool RegisterTypes();

    Vec4* Vertices() { return mVertices.Get(this); }
    const Vec4* Vertices() const { return mVertices.Get(this); }
    KDTriangle* Triangles() { return mTriangles.Get(this); }
    const KDTriangle* Triangles() const { return mTriangles.Get(this); }
    uint32_t* EdgeFlagWords() { return mEdgeFlags.Get(this); }
    KDTree* Tree() { return mTree.Get(this); }
    const KDTree* Tree() const { return mTree.Get(this); }
    // Triangle k's 4-bit edge flags.
    uint32_t EdgeFlags(uint32_t k) const;
    void SetEdgeFlags(uint32_t k, uint32_t flags);
    const AggregateType* Type() const;
    uint32_t NumTriangles() const { return mNumTriangles; }
    uint32_t NumVertices() const { return mNumVertices; }
    uint32_t NumTagBits() const { return mNumTagBits; }
    BBox Box() const { return BBox{mBoxMin, mBoxMax}; }

private:
    Vec4 mBoxMin;                                   // 0
    Vec4 mBoxMax;                                   // 16
    uint32_t mType;                                 // 32: the aggregate type's object type id
    uint32_t mNumTagBits;                           // 36
    uint32_t mNumTriangles;                         // 40
    uint32_t mReserved;                             // 44
    uint32_t mNumVertices;                          // 48
    Zo::tRelativePointer<KDTriangle> mTriangles;    // 52
    Zo::tRelativePointer<Vec4> mVertices;           // 56
    Zo::tRelativePointer<KDTree> mTree;             // 60
    Zo::tRelativePointer<uint32_t> mEdgeFlags;      // 64

    friend struct KDTreeMeshLayout;
};

// An object entry filled by CreateKDTreeMesh.
struct KDTreeMeshEntry
{
    uint32_t typeId = 0;
    KDTreeMesh* mesh = nullptr;
    tz::core::MemoryBlocks memory;
    tz::core::MemoryRequirement descriptor;
};

// Allocates a mesh block through the core's allocator and creates the mesh in it; fills
// entry when given. Null when the counts are too large or memory is short.
KDTreeMesh* CreateKDTreeMesh(uint32_t numVertices, uint32_t numTriangles, uint32_t numBranchNodes, const BBox& box,
                             KDTreeMeshEntry* entry);
// Frees what CreateKDTreeMesh allocated for entry.
void DestroyKDTreeMesh(KDTreeMeshEntry* entry);

} // namespace tz::collision
