/*
 * Lays out, checks and registers the single-block triangle mesh. KDTreeMeshLayout computes where
 * each part starts; GetResourceDescriptor takes the block size from it and Create the slot
 * offsets, so both must get the same counts and header size. CreateKDTreeMesh joins the two with
 * an allocation, which DestroyKDTreeMesh releases through the entry. A stored block goes through
 * Fixup instead, which runs Validate before it sets the type id.
 */
#include "platform/src/collision/KDTreeMesh.h"

#include "platform/src/collision/KDTreeMeshQuery.h"
#include "platform/src/core/Allocator.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/TypeRegistry.h"

#include <bit>
#include <cstring>

namespace tz::collision {

using tz::core::ArenaContext;
using tz::core::MemoryRequirement;

// Offsets of the parts of a block, in 64 bits so that nothing wraps.
struct KDTreeMeshLayout
{
    uint64_t vertices, triangles, edgeFlags, tree, nodes, size;

    static uint64_t Round16(uint64_t x) { return (x + 15) & ~uint64_t(15); }
    // Eight triangles share a word, so 9 triangles need 2 words.
    static uint32_t EdgeWords(uint32_t numTriangles) { return uint32_t((uint64_t(numTriangles) + 7) >> 3); }

    // With an 80-byte header, 4 vertices, 2 triangles and 1 branch, vertices start at 80,
    // triangles at 144 and edge flags at 176; their one word ends at 180, so the tree header goes
    // to 192, the nodes to 240 and the size is 272.
    KDTreeMeshLayout(uint32_t nv, uint32_t nt, uint32_t nb, uint32_t headerSize)
    {
        vertices = Round16(headerSize);
        triangles = vertices + 16ull * nv;
        edgeFlags = triangles + 16ull * nt;
        tree = Round16(edgeFlags + 4ull * EdgeWords(nt));
        nodes = tree + sizeof(KDTree);
        size = nodes + 32ull * nb;
    }
};

namespace {

uint32_t HeaderSizeOr(uint32_t headerSize) { return headerSize ? headerSize : uint32_t(sizeof(KDTreeMesh)); }

uint32_t MeshGetSize(const void* mesh) { return KDTreeMesh::GetSize(mesh); }

const AggregateType kMeshType{kKDTreeMeshTypeId,   MeshGetSize,          16, 1, KDTreeMesh::UpdateThis,
                              KDTreeMeshLineQuery, KDTreeMeshBBoxQuery};

// Checks that a slot's array of count elements lies inside the block and returns its offset from
// the block's start. Alignment is tested on that offset, so it holds for the address only because
// Validate first requires a 16-aligned block. Dividing the remaining bytes by the element size
// avoids a product of untrusted numbers. A null slot fails even when count is 0.
template <class T>
bool SlotIn(const Zo::tRelativePointer<T>& slot, const void* holder, size_t holderOffset, size_t size, uint64_t count,
            uint32_t alignment, uint64_t* at)
{
    const uint64_t offset = uint64_t(holderOffset) + slot.Offset();
    if (slot.IsNull() || offset % alignment != 0 || offset > size)
        return false;
    if (count > (size - offset) / sizeof(T))
        return false;
    (void)holder;
    *at = offset;
    return true;
}

int NoOpFixup(void*, ArenaContext*) { return 1; }

} // namespace

bool KDTreeMesh::GetResourceDescriptor(uint32_t nv, uint32_t nt, uint32_t nb, MemoryRequirement* out,
                                       uint32_t headerSize)
{
    const KDTreeMeshLayout l(nv, nt, nb, HeaderSizeOr(headerSize));
    *out = MemoryRequirement{};
    // Slots hold 32-bit offsets, so a larger block could not be addressed; out is then left
    // cleared.
    if (l.size > UINT32_MAX)
        return false;
    out->kinds[tz::core::kMemoryMain] = {uint32_t(l.size), 16};
    return true;
}

// The nodes are the last part and directly follow the tree header, so their end is the block's
// size whatever header size was used. This relies on the layout that Create writes. 0 stands for a
// missing tree or an end beyond 32 bits.
uint32_t KDTreeMesh::GetSize(const void* block)
{
    const auto* m = static_cast<const KDTreeMesh*>(block);
    const KDTree* tree = m->Tree();
    if (!tree)
        return 0;
    const uint64_t nodesEnd = uint64_t(m->mTree.Offset()) + sizeof(KDTree) + 32ull * tree->numBranchNodes;
    return nodesEnd > UINT32_MAX ? 0 : uint32_t(nodesEnd);
}

KDTreeMesh* KDTreeMesh::Create(void* memory, uint32_t nv, uint32_t nt, uint32_t nb, const BBox& box,
                               const AggregateType* type, uint32_t headerSize)
{
    headerSize = HeaderSizeOr(headerSize);
    if (!memory || reinterpret_cast<uintptr_t>(memory) % 16 != 0 || headerSize < sizeof(KDTreeMesh) ||
        headerSize % 16 != 0)
        return nullptr;
    const KDTreeMeshLayout l(nv, nt, nb, headerSize);
    if (l.size > UINT32_MAX)
        return nullptr;
    auto* m = static_cast<KDTreeMesh*>(memory);
    auto* base = static_cast<uint8_t*>(memory);
    std::memset(base, 0, headerSize);
    m->mType = type ? type->typeId : 0;
    // Bits needed to hold nt + 1: 6 triangles give 3 and 7 give 4. The size check above already
    // rules out a count at which the sum would wrap.
    m->mNumTagBits = uint32_t(std::bit_width(uint32_t(nt + 1u)));
    m->mNumTriangles = nt;
    m->mNumVertices = nv;
    m->mVertices.SetOffset(uint32_t(l.vertices));
    m->mTriangles.SetOffset(uint32_t(l.triangles));
    m->mEdgeFlags.SetOffset(uint32_t(l.edgeFlags));
    m->mTree.SetOffset(uint32_t(l.tree));
    // Gives each triangle the flags 15; unused bits of the last word are set too.
    std::memset(base + l.edgeFlags, 0xFF, 4ull * KDTreeMeshLayout::EdgeWords(nt));
    auto* tree = reinterpret_cast<KDTree*>(base + l.tree);
    std::memset(static_cast<void*>(tree), 0, sizeof(KDTree));
    // Counted from the tree header, not from the block. Without branches the slot must be null, or
    // Validate rejects the mesh.
    tree->nodes.SetOffset(nb ? uint32_t(sizeof(KDTree)) : 0);
    tree->numBranchNodes = nb;
    tree->numEntries = nt;
    tree->boxMin = box.min;
    tree->boxMax = box.max;
    m->mBoxMin = box.min;
    m->mBoxMax = box.max;
    return m;
}

// Must run after a change to the tree's box, as Box() reads the header's copy; Fill calls it last.
void KDTreeMesh::UpdateThis(void* block)
{
    auto* m = static_cast<KDTreeMesh*>(block);
    if (const KDTree* tree = m->Tree()) {
        m->mBoxMin = tree->boxMin;
        m->mBoxMax = tree->boxMax;
    }
}

const AggregateType* KDTreeMesh::GetAggregateType() { return &kMeshType; }

// The block stores an id rather than a pointer to the record, so it stays valid when moved or
// saved. A mesh created without a type has id 0 and gets null here.
const AggregateType* KDTreeMesh::Type() const { return mType == kKDTreeMeshTypeId ? &kMeshType : nullptr; }

// Triangle 10 uses bits 8 to 11 of word 1. An index out of range reads as 0.
uint32_t KDTreeMesh::EdgeFlags(uint32_t k) const
{
    const uint32_t* words = mEdgeFlags.Get(this);
    return k < mNumTriangles && words ? (words[k >> 3] >> (4 * (k & 7))) & 15u : 0u;
}

// Rewrites a word shared by up to eight triangles, so writers of neighbouring triangles must not
// run at the same time. Bits of flags above the low four are dropped.
void KDTreeMesh::SetEdgeFlags(uint32_t k, uint32_t flags)
{
    uint32_t* words = mEdgeFlags.Get(this);
    if (k >= mNumTriangles || !words)
        return;
    const uint32_t shift = 4 * (k & 7);
    words[k >> 3] = (words[k >> 3] & ~(15u << shift)) | ((flags & 15u) << shift);
}

// Works in order of dependence: a slot is proven before its array is read, and the counts before
// the indices tested against them. Cycles among nodes are not looked for; the iterators' descents
// count ends such walks.
bool KDTreeMesh::Validate(const void* block, size_t size)
{
    if (!block || reinterpret_cast<uintptr_t>(block) % 16 != 0 || size < sizeof(KDTreeMesh))
        return false;
    const auto* m = static_cast<const KDTreeMesh*>(block);
    const auto* base = static_cast<const uint8_t*>(block);
    const uint32_t nv = m->mNumVertices, nt = m->mNumTriangles;
    uint64_t vertices, triangles, flags, treeAt, nodesAt = 0;
    if (!SlotIn(m->mVertices, m, 0, size, nv, 16, &vertices) ||
        !SlotIn(m->mTriangles, m, 0, size, nt, 4, &triangles) ||
        !SlotIn(m->mEdgeFlags, m, 0, size, KDTreeMeshLayout::EdgeWords(nt), 4, &flags) ||
        !SlotIn(m->mTree, m, 0, size, 1, 16, &treeAt))
        return false;
    // No part may overlap the header, whose fields the checks have already relied on.
    if (vertices < sizeof(KDTreeMesh) || triangles < sizeof(KDTreeMesh) || flags < sizeof(KDTreeMesh) ||
        treeAt < sizeof(KDTreeMesh))
        return false;
    const auto* tree = reinterpret_cast<const KDTree*>(base + treeAt);
    if (tree->numEntries != nt)
        return false;
    const uint32_t nb = tree->numBranchNodes;
    if (nb == 0) {
        if (!tree->nodes.IsNull())
            return false;
    } else if (!SlotIn(tree->nodes, tree, size_t(treeAt), size, nb, 16, &nodesAt)) {
        return false;
    }
    const auto* tris = reinterpret_cast<const KDTriangle*>(base + triangles);
    for (uint32_t k = 0; k < nt; ++k)
        for (uint32_t i = 0; i < 3; ++i)
            if (tris[k].v[i] >= nv)
                return false;
    // Without branches nodesAt is 0 and this points at the header, but the loop then never reads
    // it.
    const auto* nodes = reinterpret_cast<const KDTreeNode*>(base + nodesAt);
    for (uint32_t n = 0; n < nb; ++n) {
        const KDTreeNode& node = nodes[n];
        if (node.axis > 2)
            return false;
        for (const KDChildRef& c : node.child) {
            if (c.count == kBranchCount) {
                if (c.index >= nb)
                    return false;
            } else if (uint64_t(c.index) + c.count > nt) {
                return false;
            }
        }
        // The box iterator joins two sibling leaves into one run of entries, which works only if
        // child 1 starts where child 0 ends.
        if (node.child[0].count != kBranchCount && node.child[1].count != kBranchCount &&
            uint64_t(node.child[0].index) + node.child[0].count != node.child[1].index)
            return false;
    }
    return true;
}

ArenaContext* KDTreeMesh::Unfix(void*, ArenaContext* context)
{
    // Every slot is already an offset from its holder and the type is held by its id:
    // the block is written as it stands.
    return context;
}

void KDTreeMesh::Refix(void*, uint32_t, ArenaContext*) {}

// The block's size comes from the context, so without one the size is 0 and validation fails. The
// id is set only after success, and Type() then finds the mesh's record whatever id was stored.
int KDTreeMesh::Fixup(void* block, ArenaContext* context)
{
    if (!Validate(block, context ? context->currentSize : 0))
        return 0;
    static_cast<KDTreeMesh*>(block)->mType = kKDTreeMeshTypeId;
    return 1;
}

// Both records are obtained before a callback is set, so a failure leaves neither type half
// registered.
bool KDTreeMesh::RegisterTypes()
{
    tz::core::TypeRecord* volume = tz::core::TypeRegistry::FindOrAdd(kVolumeObjectTypeId);
    tz::core::TypeRecord* mesh = tz::core::TypeRegistry::FindOrAdd(kKDTreeMeshTypeId);
    if (!volume || !mesh)
        return false;
    volume->Fixup = NoOpFixup;
    mesh->Unfix = Unfix;
    mesh->Refix = Refix;
    mesh->Fixup = Fixup;
    return true;
}

// The entry is overwritten without freeing a block it may already hold, so destroy that one first.
// It is left untouched on failure.
KDTreeMesh* CreateKDTreeMesh(uint32_t nv, uint32_t nt, uint32_t nb, const BBox& box, KDTreeMeshEntry* entry)
{
    MemoryRequirement r;
    if (!KDTreeMesh::GetResourceDescriptor(nv, nt, nb, &r, uint32_t(sizeof(KDTreeMesh))))
        return nullptr;
    tz::core::IAllocator* allocator = tz::core::GetAllocator();
    if (!allocator)
        return nullptr;
    void* memory = allocator->AllocBlock(r.kinds[0].size, r.kinds[0].alignment);
    // Create also rejects null memory, so a failed allocation ends in the branch below.
    KDTreeMesh* mesh =
        KDTreeMesh::Create(memory, nv, nt, nb, box, KDTreeMesh::GetAggregateType(), uint32_t(sizeof(KDTreeMesh)));
    if (!mesh) {
        if (memory)
            allocator->FreeBlock(memory);
        return nullptr;
    }
    if (entry) {
        entry->typeId = kKDTreeMeshTypeId;
        entry->mesh = mesh;
        entry->memory = tz::core::MemoryBlocks{};
        entry->memory.blocks[0] = memory;
        entry->descriptor = r;
    }
    return mesh;
}

// Works from the entry alone and clears it, so a second call does nothing. Mesh pointers taken
// from the entry earlier are invalid once the block is freed.
void DestroyKDTreeMesh(KDTreeMeshEntry* entry)
{
    if (!entry || !entry->memory.blocks[0])
        return;
    if (tz::core::IAllocator* allocator = tz::core::GetAllocator())
        allocator->FreeBlock(entry->memory.blocks[0]);
    *entry = KDTreeMeshEntry{};
}

} // namespace tz::collision
