/*
 * Checks a mesh's collision tree at three points: the resource key derived for it, the arena
 * resource that carries it, and the holder that either frees its block or leaves it to an owner.
 * The holder test installs a recording allocator before it builds, so that a freed tree can be
 * recognised by the address of its block.
 */
#include "InstanceTestSupport.h"

#include "graphics/mesh/KDTreeBuild.h"
#include "graphics/mesh/instance/ModelKDTree.h"
#include "platform/src/core/Allocator.h"

#include <set>

namespace {

using namespace instance_test;

// A group is accepted when its top two bits are 01 and bit 7 is clear, and the derived group sets
// bit 7: 0x40000012 becomes 0x40000092. 0x400000FF is refused because bit 7 is already set,
// 0xC0000012 because its top bits are 11.
TEST(ModelKDTreeKeyTest, GroupsWithTopBitsOneAndALowByteBelow0x80KeepTheirInstance)
{
    struct Case
    {
        uint32_t group;
        bool derived;
        uint32_t expectGroup;
    } cases[] = {
        {0x40000012u, true, 0x40000092u},  {0x4ABC0000u, true, 0x4ABC0080u}, {0x7FFFFF7Fu, true, 0x7FFFFFFFu},
        {0x40000092u, false, 0},           {0x400000FFu, false, 0},          {0x00000012u, false, 0},
        {0x80000012u, false, 0},           {0xC0000012u, false, 0},
    };
    for (const Case& c : cases) {
        Zo::ResourceKey out{7, 7, 7};
        EXPECT_EQ(OV::DeriveKDTreeResourceKey({0x1234, 0x00E6BCE5, c.group}, out), c.derived) << std::hex << c.group;
        if (c.derived) {
            EXPECT_EQ(out.mInstance, 0x1234u);
            EXPECT_EQ(out.mType, 0x2F4E681Bu);
            EXPECT_EQ(out.mGroup, c.expectGroup);
        }
    }
}

TEST(ModelKDTreeResourceTest, AResourceHoldsTheTreeAsItsOneEntry)
{
    cMeshData* mesh = TriangleMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {{0, 3}});
    cObjectArenaResource* resource = nullptr;
    ASSERT_TRUE(OV::BuildKDTreeResourceForMesh(resource, mesh));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetCacheClass(), 2u);
    ASSERT_EQ(resource->GetArena()->EntryCount(), 1u);
    auto* tree = static_cast<tz::collision::KDTreeMesh*>(resource->FindFirstObject(0x80003));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->NumTriangles(), 1u);
    resource->Release();

    // Nothing to build: out stays as it was.
    cMeshData* empty = TriangleMesh({0, 0, 0}, {}, {});
    // A marker address that is only compared, so any write by the failed build would show.
    cObjectArenaResource* untouched = reinterpret_cast<cObjectArenaResource*>(uintptr_t(0x10));
    EXPECT_FALSE(OV::BuildKDTreeResourceForMesh(untouched, empty));
    EXPECT_EQ(untouched, reinterpret_cast<cObjectArenaResource*>(uintptr_t(0x10)));
    mesh->Release();
    empty->Release();
}

// Records the blocks the core frees.
class RecordingAllocator final : public tz::core::IAllocator
{
public:
    tz::core::MemoryBlocks* Alloc(tz::core::MemoryBlocks* result, const tz::core::MemoryRequirement& r,
                                  uint32_t flags) override
    {
        return mInner.Alloc(result, r, flags);
    }
    void Free(tz::core::MemoryBlocks* blocks) override
    {
        // Unused slots are null and are skipped. The address is noted before the inner allocator
        // gets the blocks back.
        for (void* b : blocks->blocks)
            if (b)
                mFreed.insert(b);
        mInner.Free(blocks);
    }
    tz::core::DefaultAllocator mInner;
    std::set<void*> mFreed;
};

TEST(ModelKDTreeHolderTest, AnOwnerlessHolderFreesItsBlockAndAnOwnedOneOnlyReleasesItsOwner)
{
    ASSERT_TRUE(EnsureArenaCoreStarted());
    RecordingAllocator allocator;
    tz::core::IAllocator* previous = tz::core::GetAllocator();
    tz::core::SetAllocator(&allocator);
    cMeshData* mesh = TriangleMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5}, {0, 1, 2, 1, 3, 2}, {{0, 6}});

    tz::collision::KDTreeMeshEntry own;
    ASSERT_NE(OV::BuildKDTreeForMesh(mesh, nullptr, nullptr, 16, &own), nullptr);
    auto* holder = new cModelKDTree(own, nullptr);
    holder->AddRef();
    EXPECT_EQ(holder->GetVertexCount(), 4);
    holder->Release();
    EXPECT_TRUE(allocator.mFreed.count(own.mesh));

    tz::collision::KDTreeMeshEntry lent;
    ASSERT_NE(OV::BuildKDTreeForMesh(mesh, nullptr, nullptr, 16, &lent), nullptr);
    auto* owner = new cObjectArenaResource;
    owner->AddRef();
    auto* owned = new cModelKDTree(lent, owner);
    owned->AddRef();
    // The extra reference lets Release report the count: ours, the holder's and this one make 3,
    // and dropping one returns 2.
    owner->AddRef();
    EXPECT_EQ(owner->Release(), 2); // the holder's reference and ours
    owned->Release();
    EXPECT_FALSE(allocator.mFreed.count(lent.mesh));
    EXPECT_EQ(owner->Release(), 0);
    // The holder left this block alone, so the test destroys it itself, while the allocator it was
    // built under is still installed.
    tz::collision::DestroyKDTreeMesh(&lent);

    // The recording allocator is a local, so the global pointer has to leave it before the test
    // returns.
    tz::core::SetAllocator(previous);
    mesh->Release();
}

} // namespace
