/*
 * Exercises live arenas without writing an image: header bytes, how objects become entries,
 * references, refusal when the dictionary or id table is full, and release on destruction.
 * ArenaBox sizes, builds and owns an arena, which is entered in the id table handed to it.
 * ReleaseRecord logs the first word of a released object in gReleased, which the destruction test
 * clears just before the release it observes.
 */
#include "CoreFixture.h"

#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/TypeRegistry.h"

#include <vector>

using namespace tz::core;

namespace {

std::vector<uint32_t> gReleased;
void ReleaseRecord(void* object) { gReleased.push_back(*static_cast<uint32_t*>(object)); }

// A non-compact arena in one vector: header, manifest, dictionary.
struct ArenaBox
{
    // The manifest is built twice: first in probe, because the requirement is computed from a
    // finished manifest, then in its final place behind the header.
    explicit ArenaBox(uint32_t entries, uint32_t id, ArenaIdTable* table, std::vector<uint32_t> types = {})
    {
        const uint32_t manifestSize = Arena::ManifestSize(kBuiltInTypes + uint32_t(types.size()), kBuiltInArenas);
        std::vector<uint32_t> probe(manifestSize / 4);
        Arena::BuildManifest(probe.data(), uint32_t(types.size()), types.data(), 0, nullptr);
        const MemoryRequirement r = Arena::GetRequirement(entries, false, id, probe.data(), MemoryRequirement{});
        // The extra word covers a size that is not a multiple of 4.
        storage.assign(r.kinds[0].size / 4 + 1, 0);
        void* manifest = reinterpret_cast<uint8_t*>(storage.data()) + kArenaHeaderSize;
        Arena::BuildManifest(manifest, uint32_t(types.size()), types.data(), 0, nullptr);
        MemoryBlocks b;
        b.blocks[0] = storage.data();
        // Null when the id table has no free slot.
        arena = Arena::Create(b, entries, false, id, manifest, MemoryRequirement{}, table);
    }
    // Runs before the members go, so the arena is destroyed while storage, in which it lives,
    // still exists.
    ~ArenaBox() { Arena::Destroy(arena); }
    std::vector<uint32_t> storage;
    Arena* arena = nullptr;
};

} // namespace

using ArenaTest = CoreFixture;

TEST_F(ArenaTest, HeaderStartsWithTheTemplate)
{
    ArenaBox box(4, 0xCAFED00D, &mTable);
    ASSERT_NE(box.arena, nullptr);
    const auto* bytes = reinterpret_cast<const uint8_t*>(box.arena);
    const uint8_t expected[28] = {0x89, 'T', 'Z', '4', 'w', '3', '2', 0, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0x20,
                                  0x04, 0,    '4', '5', '4', 0,   '0', '0', '0', 0, 0,    0,    0,    0};
    EXPECT_EQ(std::memcmp(bytes, expected, 28), 0);
    EXPECT_EQ(mTable.Find(0xCAFED00D), box.arena);
    // The requirement: header, manifest sections, dictionary.
    EXPECT_EQ(box.arena->Requirement().kinds[0].size, 152u + 136u + 4u * 24u);
    // The arena's own part is the header alone, without the 136 manifest bytes and the four
    // entries of 24 bytes.
    EXPECT_EQ(box.arena->OwnRequirement().kinds[0].size, 152u);
}

TEST_F(ArenaTest, KindTwoOnlyObjectGivesBaseResourceEntryFirst)
{
    const uint32_t type = 0x20005;
    TypeRegistry::FindOrAdd(type);
    ArenaBox box(4, 1, &mTable, {type});
    uint32_t main = 0;
    uint8_t kind2[32];
    MemoryBlocks object;
    object.blocks[0] = &main;
    object.blocks[2] = kind2;
    MemoryRequirement r;
    r.kinds[0] = {4, 4};
    r.kinds[2] = {32, 16};
    const uint32_t index = box.arena->AddObject(object, r, type);
    // The kind 2 block takes entry 0, so the object itself, whose index is returned, lands at 1.
    EXPECT_EQ(index, 1u);
    ASSERT_EQ(box.arena->EntryCount(), 2u);
    EXPECT_EQ(box.arena->Entry(0)->typeId, 0x10031u);
    EXPECT_EQ(box.arena->Entry(0)->size, 32u);
    EXPECT_EQ(box.arena->Entry(1)->typeId, type);
    EXPECT_EQ(box.arena->Resolve(1), &main);
    EntryInfo info;
    // Asking for the object's entry also gathers the block held by the entry before it.
    ASSERT_EQ(Arena::GetEntryInfo(box.arena, 1, &info), 1);
    EXPECT_EQ(info.blocks.blocks[2], kind2);
    EXPECT_EQ(info.requirement.kinds[2].alignment, 16u);
    EXPECT_EQ(Arena::GetEntryInfo(box.arena, 2, &info), 0);
}

TEST_F(ArenaTest, FullDictionaryRefusesObjects)
{
    ArenaBox box(2, 1, &mTable);
    uint32_t a = 0, b = 0;
    MemoryBlocks object;
    object.blocks[0] = &a;
    object.blocks[1] = &b;
    MemoryRequirement r;
    r.kinds[0] = {4, 4};
    r.kinds[1] = {4, 4};
    // Two blocks use up both entries: the disposable one at 0, the object at 1.
    EXPECT_EQ(box.arena->AddObject(object, r, 0), 1u);
    EXPECT_EQ(box.arena->AddObject(object, r, 0), kNoReference); // needs two more entries
    object.blocks[1] = nullptr;
    // One block needs just one entry, but none is left; neither refusal changes the count.
    EXPECT_EQ(box.arena->AddObject(object, r, 0), kNoReference);
    EXPECT_EQ(box.arena->EntryCount(), 2u);
}

TEST_F(ArenaTest, MakeReferenceInsideAnObjectMakesOneSubReference)
{
    ArenaBox box(2, 1, &mTable);
    uint8_t object[32] = {};
    MemoryBlocks b;
    b.blocks[0] = object;
    MemoryRequirement r;
    r.kinds[0] = {32, 4};
    box.arena->AddObject(b, r, 0);
    ArenaContext context;
    ArenaContext::Init(&context);
    // Sub-references are stored in the active writer's context, so it is set before the first
    // reference into an object and removed before the context is finished.
    box.arena->SetActiveWriter(&context);
    uint32_t reference = 0;
    ASSERT_TRUE(box.arena->MakeReference(object + 8, &reference));
    // The first entry of the sub-reference dictionary; its pair reads entry 0 plus 8 bytes.
    EXPECT_EQ(reference, 0x800000u);
    EXPECT_EQ(context.pairs[0].reference, 0u);
    EXPECT_EQ(context.pairs[0].offset, 8u);
    uint32_t again = 0;
    // The same address finds the existing pair, so subCount stays 1.
    ASSERT_TRUE(box.arena->MakeReference(object + 8, &again));
    EXPECT_EQ(again, reference);
    EXPECT_EQ(context.subCount, 1u);
    // The start of an object needs no pair: its reference is the plain entry index.
    ASSERT_TRUE(box.arena->MakeReference(object, &again));
    EXPECT_EQ(again, 0u);
    ASSERT_TRUE(box.arena->MakeReference(nullptr, &again));
    EXPECT_EQ(again, 0x400000u); // the global arena's null object
    uint8_t outside = 0;
    EXPECT_FALSE(box.arena->MakeReference(&outside, &again));
    box.arena->SetActiveWriter(nullptr);
    ArenaContext::Finish(&context);
}

TEST_F(ArenaTest, DestroyReleasesInReverseOrderSkippingTypeZeroAndLeavesTheTable)
{
    const uint32_t type = 0x20006;
    TypeRecord* record = TypeRegistry::FindOrAdd(type);
    record->Release = ReleaseRecord;
    uint32_t values[3] = {10, 20, 30};
    {
        ArenaBox box(3, 77, &mTable, {type});
        MemoryRequirement r;
        r.kinds[0] = {4, 4};
        for (int i = 0; i < 3; ++i) {
            MemoryBlocks b;
            b.blocks[0] = &values[i];
            // The middle object gets type 0 and is passed over on release, which leaves 30 and
            // then 10.
            box.arena->AddObject(b, r, i == 1 ? 0 : type);
        }
        gReleased.clear();
    }
    EXPECT_EQ(gReleased, (std::vector<uint32_t>{30, 10}));
    EXPECT_EQ(mTable.Find(77), nullptr);
}

TEST_F(ArenaTest, FullIdTableRefusesTheArena)
{
    // Declared before the table and the boxes that depend on it, so it is destroyed after them.
    ArenaIdTable::Slot slots[1];
    ArenaIdTable small(slots, 1);
    ArenaBox first(1, 5, &small);
    ASSERT_NE(first.arena, nullptr);
    // Id 5 holds the only slot, so no arena is created for id 6.
    ArenaBox second(1, 6, &small);
    EXPECT_EQ(second.arena, nullptr);
}
