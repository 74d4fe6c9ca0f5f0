/*
 * Exercises the k-d tree mesh both as a block of memory and as a tree to walk: its size and
 * layout, the refusal of damaged blocks, the box and line iterators, and a round trip through an
 * arena image. Several tests use a small hand-built mesh with known split values, so the expected
 * entry lists can be worked out on paper. The walk helpers drain an iterator and hand back its
 * last code: 1 announces another entry and -1 a tree that can't be walked. The image test records
 * a mesh's hits, saves and destroys it, expects equal hits from the loaded one, then damages the
 * image and expects a refusal.
 */
#include "CoreFixture.h"
#include "KdTreeTestMesh.h"

#include "platform/src/animation/TzWareModules.h"
#include "platform/src/collision/KDTreeIterator.h"
#include "platform/src/collision/KDTreeMeshQuery.h"
#include "platform/src/collision/Volume.h"
#include "platform/src/collision/VolumeLineQuery.h"
#include "platform/src/core/Allocator.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaLoader.h"
#include "platform/src/core/ArenaWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace tz::collision;
using tz::core::MemoryRequirement;

namespace {

// Zero-filled storage whose data() starts on a 16-byte boundary, the alignment the mesh descriptor
// reports.
struct AlignedBuffer
{
    // The 16 extra bytes pay for rounding up: at most 15 are skipped, so n bytes are left after
    // the aligned start.
    explicit AlignedBuffer(size_t n) : bytes(n + 16, 0) {}
    // Adding 15 and clearing the low four bits rounds up: an address ending in 0x08 becomes 0x17,
    // then 0x10, and an aligned one stays put. The pointer follows the vector's current storage,
    // so resizing bytes would leave earlier results dangling.
    uint8_t* data() { return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(bytes.data()) + 15) & ~uintptr_t(15)); }
    std::vector<uint8_t> bytes;
};

// A mesh of four triangles with one node whose two leaves overlap along x.
struct TwoLeafMesh
{
    // The mesh pointer refers into buffer, so a copy of this object would still use the original's
    // memory. With 0 branches Nodes() is null, and the node setup below has to be skipped.
    TwoLeafMesh(uint32_t branches = 1) : buffer(4096)
    {
        MemoryRequirement r;
        KDTreeMesh::GetResourceDescriptor(12, 4, branches, &r);
        mesh = KDTreeMesh::Create(buffer.data(), 12, 4, branches, BBox{V4(0, 0, -1), V4(4, 1, 1)},
                                  KDTreeMesh::GetAggregateType());
        Vec4* v = mesh->Vertices();
        for (uint32_t k = 0; k < 4; ++k) {
            // Triangle k covers x from k to k + 1 and owns vertices 3k to 3k + 2, so nothing is
            // shared and four triangles use all 12. Ids start at 50 to keep them distinct from
            // indices.
            const float x = float(k);
            v[3 * k] = V4(x, 0, 0);
            v[3 * k + 1] = V4(x + 1, 0, 0);
            v[3 * k + 2] = V4(x, 1, 0);
            mesh->Triangles()[k] = KDTriangle{{3 * k, 3 * k + 1, 3 * k + 2}, 50 + k};
        }
        if (branches) {
            KDTreeNode& n = mesh->Tree()->Nodes()[0];
            // Splits on axis 0: the first leaf has two entries from index 0 and reaches up to x =
            // 2, the second has two from index 2 and begins at x = 1.5. The triangles of the two
            // leaves only touch at x = 2; the lower start of 1.5 creates the overlap.
            n = KDTreeNode{0, 0, {{2, 0}, {2, 2}}, 2.0f, 1.5f};
        }
        size = r.kinds[0].size;
    }
    AlignedBuffer buffer;
    KDTreeMesh* mesh;
    uint32_t size;
};

// Returns the entries in the order the iterator yields them, unsorted, so callers can check the
// visiting order as well as the set.
std::vector<uint32_t> WalkBox(const KDTree* tree, const BBox& box, int* last = nullptr)
{
    KDTreeBBoxIterator it;
    it.Init(tree, box);
    std::vector<uint32_t> out;
    uint32_t e;
    int r;
    // Any code but 1 ends the loop, and last lets the caller tell a finished walk from one
    // abandoned with -1.
    while ((r = it.Next(&e)) == 1)
        out.push_back(e);
    if (last)
        *last = r;
    return out;
}

// Line counterpart of WalkBox. The segment runs from s to e, and swapping the two reverses the
// order in which leaves are expected.
std::vector<uint32_t> WalkLine(const KDTree* tree, const Vec4& s, const Vec4& e, int* last = nullptr)
{
    KDTreeLineIterator it;
    it.Init(tree, s, e);
    std::vector<uint32_t> out;
    uint32_t k;
    int r;
    while ((r = it.Next(&k)) == 1)
        out.push_back(k);
    if (last)
        *last = r;
    return out;
}

} // namespace

TEST(KdTreeMeshTest, DescriptorFollowsTheBlockLayout)
{
    const uint32_t h = sizeof(KDTreeMesh);
    struct Case
    {
        uint32_t nv, nt, nb;
    } cases[] = {{0, 0, 0}, {3, 1, 0}, {10, 9, 3}, {100, 250, 60}};
    for (const Case& c : cases) {
        MemoryRequirement r;
        ASSERT_TRUE(KDTreeMesh::GetResourceDescriptor(c.nv, c.nt, c.nb, &r));
        // Each triangle has four flag bits, eight triangles to a 32-bit word: 9 triangles take (9
        // + 7) >> 3 = 2 words, or 8 bytes. The words are added to the header size first and the
        // sum is rounded up to 16 once, not each part separately.
        const uint32_t flags = 4 * ((c.nt + 7) >> 3) + h;
        EXPECT_EQ(r.kinds[0].size, (c.nv + c.nt) * 16 + ((flags + 15) & ~15u) + 32 * c.nb + 48);
        EXPECT_EQ(r.kinds[0].alignment, 16u);
        EXPECT_EQ(r.kinds[1].size, 0u);
        EXPECT_EQ(r.kinds[3].alignment, 1u);
    }
    MemoryRequirement r;
    // The two counts add up to 0x20000000, and 16 bytes for each makes 0x200000000, which no
    // longer fits in 32 bits. The descriptor has to report failure instead of a wrapped, far too
    // small size.
    EXPECT_FALSE(KDTreeMesh::GetResourceDescriptor(0x10000000, 0x10000000, 0, &r));
    EXPECT_EQ(KDTreeMesh::Create(nullptr, 1, 1, 0, BBox{}, nullptr), nullptr);
}

TEST(KdTreeMeshTest, CreateLaysOutTheBlock)
{
    // Pairs of triangle count and expected tag bits. The width is that of count + 1: 6 triangles
    // give 7, which fits in 3 bits, while 7 give 8, which needs 4. The pairs sit on both sides of
    // each step.
    const uint32_t tagBits[][2] = {{0, 1}, {1, 2}, {2, 2}, {3, 3}, {6, 3}, {7, 4}, {14, 4}, {15, 5}};
    for (const auto& c : tagBits) {
        AlignedBuffer b(2048);
        KDTreeMesh* m = KDTreeMesh::Create(b.data(), 3, c[0], 0, BBox{}, KDTreeMesh::GetAggregateType());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->NumTagBits(), c[1]) << c[0];
    }
    TwoLeafMesh t(0);
    KDTreeMesh* m = t.mesh;
    EXPECT_EQ(m->Type(), KDTreeMesh::GetAggregateType());
    EXPECT_EQ(KDTreeMesh::GetSize(m), t.size);
    EXPECT_EQ(m->Tree()->Nodes(), nullptr);
    EXPECT_EQ(m->Tree()->numEntries, 4u);
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(m->EdgeFlags(k), 15u);
    m->SetEdgeFlags(2, 5);
    EXPECT_EQ(m->EdgeFlags(2), 5u);
    EXPECT_EQ(m->EdgeFlags(1), 15u);
    // Triangle 2 owns bits 8 to 11, so writing 5 there turns 0xFFFFFFFF into 0xFFFFF5FF.
    // Neighbouring triangles and the unused upper half of the word keep their ones.
    EXPECT_EQ(m->EdgeFlagWords()[0], 0xFFFFF5FFu);
    EXPECT_TRUE(KDTreeMesh::Validate(m, t.size));
    // Without branch nodes both walks give the single leaf; the line only when it meets the box.
    EXPECT_EQ(WalkBox(m->Tree(), BBox{V4(100, 100, 100), V4(101, 101, 101)}), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(WalkLine(m->Tree(), V4(0.5f, 0.5f, 5), V4(0.5f, 0.5f, -5)), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(WalkLine(m->Tree(), V4(9, 9, 5), V4(9, 9, -5)).empty());
}

TEST(KdTreeMeshTest, WalksVisitOverlappingLeavesInOrder)
{
    TwoLeafMesh t;
    const KDTree* tree = t.mesh->Tree();
    // This box lies wholly inside the overlap: 1.8 is below the first leaf's end at 2 and 1.9 is
    // above the second's start at 1.5, so both leaves are due.
    EXPECT_EQ(WalkBox(tree, BBox{V4(1.8f, 0, 0), V4(1.9f, 1, 0)}), (std::vector<uint32_t>{0, 1, 2, 3}));
    // From 2.5 on the first leaf, ending at 2, is out of reach; in the next check the box ends at
    // 1, short of the second leaf's start at 1.5.
    EXPECT_EQ(WalkBox(tree, BBox{V4(2.5f, 0, 0), V4(3, 1, 0)}), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(WalkBox(tree, BBox{V4(0, 0, 0), V4(1, 1, 0)}), (std::vector<uint32_t>{0, 1}));
    // Front to back along the line in either direction.
    EXPECT_EQ(WalkLine(tree, V4(-1, 0.5f, 0), V4(5, 0.5f, 0)), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(WalkLine(tree, V4(5, 0.5f, 0), V4(-1, 0.5f, 0)), (std::vector<uint32_t>{2, 3, 0, 1}));
    EXPECT_EQ(WalkLine(tree, V4(3, 0.5f, 1), V4(3, 0.5f, -1)), (std::vector<uint32_t>{2, 3}));
    EXPECT_TRUE(WalkLine(tree, V4(3, 5, 1), V4(3, 5, -1)).empty());
    // A line along z has no extent in x and y: padding keeps its reciprocals finite.
    PaddedLine l;
    PadLine(&l, V4(3, 0.5f, 1), V4(3, 0.5f, -1), BBox{tree->boxMin, tree->boxMax});
    EXPECT_TRUE(std::isfinite(l.recip.x) && std::isfinite(l.recip.y));
    // A delta left at zero would have an infinite reciprocal, and zero times infinity is NaN,
    // which makes every later comparison false.
    EXPECT_GT(std::fabs(l.delta.x), 0.0f);
    // Clipping to a parameter drops what lies beyond it.
    KDTreeLineIterator it;
    it.Init(tree, V4(-1, 0.5f, 0), V4(5, 0.5f, 0));
    // The segment is 6 long in x and starts at -1, so 0.2 lies at x = 0.2. The second leaf begins
    // at x = 1.5, parameter 2.5 / 6 or about 0.42, and is dropped.
    it.ClipTo(0.2f);
    std::vector<uint32_t> seen;
    uint32_t k;
    while (it.Next(&k) == 1)
        seen.push_back(k);
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1}));
}

TEST(KdTreeMeshTest, TreesBeyondTheWalkLimitsFailCleanly)
{
    // A chain of 40 nodes whose two children are both the next node: each step of a walk
    // adds a stack entry, so the 32-entry stacks would overflow.
    const uint32_t n = 40;
    AlignedBuffer b(8192);
    KDTreeMesh* m = KDTreeMesh::Create(b.data(), 3, 1, n, BBox{V4(0, 0, 0), V4(1, 1, 1)}, KDTreeMesh::GetAggregateType());
    ASSERT_NE(m, nullptr);
    m->Vertices()[1] = V4(1, 0, 0);
    m->Vertices()[2] = V4(0, 1, 0);
    m->Triangles()[0] = KDTriangle{{0, 1, 2}, 7};
    KDTreeNode* nodes = m->Tree()->Nodes();
    // The extents 1 and 0 on axis 2 let each child span the full height of the box, so neither can
    // be culled and one has to wait on the stack while the other is followed. The last node ends
    // the chain with a one-entry leaf and an empty one.
    for (uint32_t i = 0; i < n; ++i)
        nodes[i] = i + 1 < n ? KDTreeNode{0, 2, {{kBranchCount, i + 1}, {kBranchCount, i + 1}}, 1, 0}
                             : KDTreeNode{0, 2, {{1, 0}, {0, 1}}, 1, 0};
    int last = 0;
    WalkBox(m->Tree(), BBox{V4(0, 0, 0), V4(1, 1, 1)}, &last);
    EXPECT_EQ(last, -1);
    WalkLine(m->Tree(), V4(0.2f, 0.2f, 2), V4(0.2f, 0.2f, -1), &last);
    EXPECT_EQ(last, -1);
    // A node that names itself: the walk stops instead of circling.
    nodes[0] = KDTreeNode{0, 2, {{1, 0}, {kBranchCount, 0}}, 1, 0};
    // Node 0 is now the whole tree, and its second child leads back to it. Each round would yield
    // entry 0 again, so without a limit in the iterator the helpers would fill their vectors for
    // ever.
    m->Tree()->numBranchNodes = 1;
    WalkBox(m->Tree(), BBox{V4(0, 0, 0), V4(1, 1, 1)}, &last);
    EXPECT_EQ(last, -1);
    WalkLine(m->Tree(), V4(0.2f, 0.2f, 2), V4(0.2f, 0.2f, -1), &last);
    EXPECT_EQ(last, -1);
    // The query reports the broken tree.
    InitVolumeTypes();
    MemoryRequirement r;
    VolumeLineQuery::GetResourceDescriptor(0, 8, &r);
    AlignedBuffer qb(r.kinds[0].size);
    VolumeLineQuery* q = VolumeLineQuery::Create(qb.data(), 0, 8);
    q->Reset(nullptr, nullptr, 0, V4(0.2f, 0.2f, 2), V4(0.2f, 0.2f, -1));
    // The failure needs a code of its own: 0 asks the caller to call again, so returning it here
    // would keep such a loop running.
    EXPECT_EQ(KDTreeMeshLineQuery(m, q, nullptr), -1);
}

TEST(KdTreeMeshTest, ValidateRefusesBrokenBlocks)
{
    // Each case breaks one rule. Several values sit just past a limit: vertex 12 of 12, axis 3
    // where 0 to 2 exist, node 1 of a single node, or a leaf of 3 entries from index 2, which ends
    // at 5 of 4. The leaf {1, 3} stays in range but leaves entry 2 in no leaf.
    struct Case
    {
        const char* what;
        // Takes the mesh for fields its accessors reach and the raw block for the rest, which is
        // patched by byte offset: triangle count at 40, vertex slot at 56, tree slot at 60. A
        // change to the header layout has to be carried over here and to the image test.
        std::function<void(KDTreeMesh*, uint8_t*)> damage;
    } cases[] = {
        {"vertex index", [](KDTreeMesh* m, uint8_t*) { m->Triangles()[1].v[2] = 12; }},
        {"axis", [](KDTreeMesh* m, uint8_t*) { m->Tree()->Nodes()[0].axis = 3; }},
        {"branch index", [](KDTreeMesh* m, uint8_t*) { m->Tree()->Nodes()[0].child[0] = {kBranchCount, 1}; }},
        {"leaf range", [](KDTreeMesh* m, uint8_t*) { m->Tree()->Nodes()[0].child[1] = {3, 2}; }},
        {"sibling leaves apart", [](KDTreeMesh* m, uint8_t*) { m->Tree()->Nodes()[0].child[1] = {1, 3}; }},
        {"entry count", [](KDTreeMesh* m, uint8_t*) { m->Tree()->numEntries = 3; }},
        {"nodes slot", [](KDTreeMesh* m, uint8_t*) { m->Tree()->nodes.SetOffset(0); }},
        {"tree slot", [](KDTreeMesh*, uint8_t* b) { std::memset(b + 60, 0xF0, 4); }},
        {"vertex slot misaligned", [](KDTreeMesh*, uint8_t* b) { b[56] += 4; }},
        {"triangle count", [](KDTreeMesh*, uint8_t* b) { std::memset(b + 40, 0x7F, 4); }},
    };
    for (const Case& c : cases) {
        // A new mesh for each case keeps damage from adding up, and the check before the damage
        // shows that the refusal comes from it alone.
        TwoLeafMesh t;
        ASSERT_TRUE(KDTreeMesh::Validate(t.mesh, t.size));
        c.damage(t.mesh, t.buffer.data());
        EXPECT_FALSE(KDTreeMesh::Validate(t.mesh, t.size)) << c.what;
    }
    TwoLeafMesh t;
    EXPECT_FALSE(KDTreeMesh::Validate(t.mesh, t.size - 4));
    EXPECT_FALSE(KDTreeMesh::Validate(t.buffer.data() + 4, t.size));
}

namespace {

class KdTreeImageTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        ASSERT_TRUE(tz::anim::RegisterCollisionAndAnimationModules());
        InitVolumeTypes();
    }
};

// The closest hit's triangle id along each segment, or 0.
std::vector<uint32_t> ClosestIds(const KDTreeMesh* mesh, const std::vector<std::pair<Vec4, Vec4>>& lines)
{
    MemoryRequirement r;
    VolumeLineQuery::GetResourceDescriptor(0, 16, &r);
    AlignedBuffer qb(r.kinds[0].size);
    VolumeLineQuery* q = VolumeLineQuery::Create(qb.data(), 0, 16);
    std::vector<uint32_t> ids;
    for (const auto& [s, e] : lines) {
        q->Reset(nullptr, nullptr, 0, s, e);
        q->closestMode = 1;
        // A result of 1 means the tree was finished in one call. This helper doesn't resume, so a
        // segment with more hits than the 16 results can hold would fail here.
        EXPECT_EQ(mesh->Type()->LineQuery(mesh, q, nullptr), 1);
        uint32_t best = 0;
        // Hits on the segment have t from 0 to 1, so 2 loses to any of them. The scan looks for
        // the smallest t and doesn't rely on the order of the results.
        float t = 2;
        for (uint32_t i = 0; i < q->numResults; ++i)
            if (q->results[i].t < t) {
                t = q->results[i].t;
                best = q->results[i].primitive->surfaceId;
            }
        ids.push_back(best);
    }
    return ids;
}

} // namespace

TEST_F(KdTreeImageTest, MeshSavesInAnArenaImageAndReloadsAtAnotherAddress)
{
    const KdTestMesh source(12);
    KDTreeMeshEntry entry;
    KDTreeMesh* mesh = source.Build(&entry);
    ASSERT_NE(mesh, nullptr);
    std::vector<std::pair<Vec4, Vec4>> lines;
    for (int i = 0; i < 20; ++i)
        lines.push_back({V4(0.3f + 0.55f * float(i), 0.7f + 0.4f * float(i), 3), V4(0.4f + 0.5f * float(i), 0.2f + 0.5f * float(i), -3)});
    // Recorded while the source mesh is alive; after it is destroyed these ids are the only
    // reference for the reloaded one.
    const std::vector<uint32_t> before = ClosestIds(mesh, lines);

    // An arena holding the mesh, written as an image.
    std::vector<uint32_t> storage(1024, 0);
    const uint32_t types[] = {kKDTreeMeshTypeId};
    // The manifest lies directly behind the arena header in the same storage and is filled in
    // before Create receives it.
    uint8_t* manifest = reinterpret_cast<uint8_t*>(storage.data()) + tz::core::kArenaHeaderSize;
    ASSERT_TRUE(tz::core::Arena::BuildManifest(manifest, 1, types, 0, nullptr));
    tz::core::MemoryBlocks arenaBlocks;
    arenaBlocks.blocks[0] = storage.data();
    tz::core::Arena* arena = tz::core::Arena::Create(arenaBlocks, 4, false, 0x4D455348, manifest, MemoryRequirement{}, &mTable);
    ASSERT_NE(arena, nullptr);
    ASSERT_NE(arena->AddObject(entry.memory, entry.descriptor, kKDTreeMeshTypeId), tz::core::kNoReference);
    std::vector<uint8_t> image;
    tz::core::ArenaContext w;
    tz::core::ArenaContext::Init(&w);
    // The writer runs in a fixed order: Begin, layout steps until none is left, then the sink,
    // then the write steps. Both loops have empty bodies because the step calls do the work, and
    // failed is read once they are done.
    ASSERT_TRUE(tz::core::ArenaWriter::Begin(&w, arena, 0));
    while (tz::core::ArenaWriter::LayoutStep(&w))
        ;
    ASSERT_EQ(tz::core::ArenaWriter::SetSinkWithUserData(&w, Sink, &image), 1);
    while (tz::core::ArenaWriter::WriteStep(&w))
        ;
    ASSERT_FALSE(w.failed);
    tz::core::ArenaContext::Finish(&w);
    // Destroying the arena must leave the mesh usable, since its memory is held by entry until
    // DestroyKDTreeMesh.
    tz::core::Arena::Destroy(arena);
    // The live mesh is unchanged by the write.
    EXPECT_EQ(ClosestIds(mesh, lines), before);
    DestroyKDTreeMesh(&entry);

    // Returns 1 and sets loaded on success, otherwise 0 with loaded untouched. The context and the
    // blocks belong to the caller, who finishes and frees them in either case, because a loaded
    // arena lives on in those blocks.
    auto load = [&](const std::vector<uint8_t>& bytes, tz::core::Arena** loaded, tz::core::MemoryBlocks* blocks,
                    tz::core::ArenaContext* c, int& result) {
        tz::core::ArenaContext::Init(c);
        result = 0;
        MemoryRequirement r;
        if (!tz::core::ArenaLoader::ReadRequirement(bytes.data(), bytes.size(), &r) ||
            !tz::core::ArenaLoader::Prepare(bytes.data(), bytes.size(), tz::core::GetAllocator(), blocks) ||
            !tz::core::ArenaLoader::Begin(c, *blocks, r.kinds[0].size, &result))
            return 0;
        while (tz::core::ArenaLoader::FixupStep(c))
            ;
        // The result counts only after the last fixup step. A refused image still has to be
        // stepped through its release before the caller frees the blocks.
        if (result)
            *loaded = c->arena;
        else
            while (tz::core::ArenaLoader::ReleaseStep(c))
                ;
        return result;
    };
    tz::core::Arena* loaded = nullptr;
    tz::core::MemoryBlocks blocks;
    tz::core::ArenaContext c;
    int result = 0;
    ASSERT_EQ(load(image, &loaded, &blocks, &c, result), 1);
    auto* reloaded = static_cast<KDTreeMesh*>(loaded->EntryObject(0));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, mesh);
    EXPECT_EQ(reloaded->Type(), KDTreeMesh::GetAggregateType());
    EXPECT_EQ(ClosestIds(reloaded, lines), before);
    // If every segment missed, the comparison above would hold for two lists of zeros and prove
    // nothing.
    EXPECT_NE(std::count(before.begin(), before.end(), 0u), long(before.size()));
    tz::core::ArenaContext::Finish(&c);
    tz::core::Arena::Destroy(loaded);
    tz::core::GetAllocator()->Free(&blocks);

    // A damaged mesh in an otherwise sound image is refused by its Fixup.
    std::vector<uint8_t> bad = image;
    bool damaged = false;
    for (size_t at = 0; at + 4 <= bad.size() && !damaged; at += 16) {
        uint32_t word;
        std::memcpy(&word, bad.data() + at + 32, 4);
        if (word == kKDTreeMeshTypeId && at + 68 <= bad.size()) {
            uint32_t tris, verts;
            std::memcpy(&tris, bad.data() + at + 40, 4);
            std::memcpy(&verts, bad.data() + at + 48, 4);
            // The type id alone could also match a word elsewhere, such as the one in the
            // manifest, so both counts must agree with the source mesh before the block is taken
            // for it.
            if (tris == source.triangles.size() && verts == source.vertices.size()) {
                // A multiple of 16, so the slot has to be refused for pointing far outside the
                // block and not merely for its alignment.
                const uint32_t huge = 0x7FFFFFF0;
                std::memcpy(bad.data() + at + 60, &huge, 4); // the tree slot
                damaged = true;
            }
        }
    }
    // Without this an unpatched image would load normally, and the failure below would point at
    // the loader instead of the search.
    ASSERT_TRUE(damaged);
    tz::core::Arena* none = nullptr;
    tz::core::MemoryBlocks badBlocks;
    tz::core::ArenaContext bc;
    int badResult = 0;
    EXPECT_EQ(load(bad, &none, &badBlocks, &bc, badResult), 0);
    EXPECT_EQ(none, nullptr);
    tz::core::ArenaContext::Finish(&bc);
    tz::core::GetAllocator()->Free(&badBlocks);
}
