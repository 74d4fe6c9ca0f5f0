/*
 * Sends small linked records through an arena image and checks that their links point at the
 * loaded copies, that bad references are refused and that objects can be found by type. The
 * fixture brings up the type registry, MakeArena builds an arena over its own storage, Add enters
 * the fixture's members as objects, Write streams the arena into bytes and Loaded turns those
 * bytes back into a second arena. Links are set after the objects are added and before Write, so
 * they name objects the arena knows.
 */
#include "graphics/world/AnimationBlender.h"
#include "graphics/world/ArenaAnimationRecords.h"
#include "platform/src/animation/PoseBlend.h"
#include "platform/src/core/Allocator.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/ArenaLoader.h"
#include "platform/src/core/ArenaWriter.h"
#include "platform/src/core/Core.h"
#include "platform/src/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace tz::core;

constexpr uint32_t kPlainType = 0x7E0001;
constexpr uint32_t kVertexData = 0x200AF;

void Sink(const void* data, uint32_t length, uint32_t filler, void* user)
{
    auto* out = static_cast<std::vector<uint8_t>*>(user);
    // The filler is padding that goes in front of the data, and a call may carry padding alone, so
    // the data is read just when there is a length.
    out->insert(out->end(), filler, 0);
    if (length)
        out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
}

// An image loaded into fresh blocks.
struct Loaded
{
    // Fixup runs in steps until one returns false, and only then does result say how it went. On 0
    // the release steps run and arena stays null, as it does after the early returns.
    explicit Loaded(const std::vector<uint8_t>& image)
    {
        ArenaContext::Init(&context);
        if (!ArenaLoader::Prepare(image.data(), image.size(), GetAllocator(), &blocks))
            return;
        MemoryRequirement r;
        ArenaLoader::ReadRequirement(image.data(), image.size(), &r);
        if (!ArenaLoader::Begin(&context, blocks, r.kinds[0].size, &result))
            return;
        while (ArenaLoader::FixupStep(&context))
            ;
        if (result == 0)
            while (ArenaLoader::ReleaseStep(&context))
                ;
        else
            arena = context.arena;
    }
    // The arena lies inside the blocks, so it has to be destroyed before they are freed.
    ~Loaded()
    {
        ArenaContext::Finish(&context);
        Arena::Destroy(arena);
        GetAllocator()->Free(&blocks);
    }
    ArenaContext context;
    MemoryBlocks blocks;
    int result = 0;
    Arena* arena = nullptr;
};

class ArenaAnimationRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table has to be set up first because Initialize takes a pointer to it, and the types
        // can be registered once the registry exists.
        mTable.Init(mSlots, 64);
        ASSERT_TRUE(Initialize(mRegistry, sizeof mRegistry, &mTable));
        ASSERT_TRUE(RegisterArenaAnimationTypes());
        TypeRegistry::FindOrAdd(kPlainType);
        TypeRegistry::FindOrAdd(kVertexData);
        EXPECT_EQ(TypeRegistry::Find(kArenaRecordBTypeId)->Fixup, ResolveArenaRecordB);
    }
    void TearDown() override
    {
        Arena::Destroy(mArena);
        Shutdown();
    }

    void MakeArena()
    {
        const uint32_t types[] = {kArenaRecordATypeId, kArenaRecordBTypeId, kFloatEvaluatorTypeId, kPlainType,
                                  kVertexData};
        mStorage.assign(1024, 0);
        // The manifest shares the block with the arena, just behind the room for the header.
        uint8_t* manifest = reinterpret_cast<uint8_t*>(mStorage.data()) + kArenaHeaderSize;
        ASSERT_TRUE(Arena::BuildManifest(manifest, 5, types, 0, nullptr));
        MemoryBlocks b;
        b.blocks[0] = mStorage.data();
        mArena = Arena::Create(b, 16, false, 0x55, manifest, MemoryRequirement{}, &mTable);
        ASSERT_NE(mArena, nullptr);
    }
    // The arena keeps pointing at the object instead of copying it, which is why links set later
    // still reach the image. The returned reference is the same number that finds the copy after
    // loading.
    uint32_t Add(void* object, uint32_t size, uint32_t type)
    {
        MemoryRequirement r;
        r.kinds[0] = {size, 16};
        MemoryBlocks blocks;
        blocks.blocks[0] = object;
        return mArena->AddObject(blocks, r, type);
    }
    std::vector<uint8_t> Write()
    {
        std::vector<uint8_t> out;
        ArenaContext c;
        ArenaContext::Init(&c);
        EXPECT_TRUE(ArenaWriter::Begin(&c, mArena, 0));
        while (ArenaWriter::LayoutStep(&c))
            ;
        // Layout has to be complete before the sink is attached and the bytes are written.
        EXPECT_EQ(ArenaWriter::SetSinkWithUserData(&c, Sink, &out), 1);
        while (ArenaWriter::WriteStep(&c))
            ;
        EXPECT_FALSE(c.failed);
        ArenaContext::Finish(&c);
        return out;
    }

    alignas(16) unsigned char mRegistry[4096] = {};
    ArenaIdTable::Slot mSlots[64];
    ArenaIdTable mTable;
    std::vector<uint32_t> mStorage;
    Arena* mArena = nullptr;

    // The arena's objects.
    alignas(16) float mValues[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    alignas(16) ArenaRecordA mLinked{7, 0, {1, 2, 3}, {4, 5, 6}, 11, 0};
    alignas(16) ArenaRecordA mUnlinked{8, 0, {}, {}, 12, 0};
    alignas(16) ArenaRecordPair mPairs[2] = {};
    alignas(16) ArenaRecordB mEmpty{0, 0};
    alignas(16) FloatEvaluator mEvaluator{0, 0, 0, 5, 0};
};

TEST_F(ArenaAnimationRecordsTest, RecordsRelocateThroughAnImage)
{
    MakeArena();
    const uint32_t values = Add(mValues, sizeof mValues, kPlainType);
    const uint32_t linked = Add(&mLinked, sizeof mLinked, kArenaRecordATypeId);
    const uint32_t unlinked = Add(&mUnlinked, sizeof mUnlinked, kArenaRecordATypeId);
    const uint32_t pairs = Add(mPairs, sizeof mPairs, kPlainType);
    const uint32_t empty = Add(&mEmpty, sizeof mEmpty, kArenaRecordBTypeId);
    const uint32_t evaluator = Add(&mEvaluator, sizeof mEvaluator, kFloatEvaluatorTypeId);
    SetArenaRecordATarget(&mLinked, mValues);
    SetArenaRecordBPairs(&mEmpty, mPairs);
    // A pair that is not counted is not converted.
    SetArenaRecordBBoneMap(&mEmpty, 0, mValues);
    // Replaces the link just set with a recognisable value: the record counts no pairs, so writing
    // has to leave it alone even though the pairs object itself is in the arena.
    mPairs[0].boneMap = 0xABCD;
    SetFloatEvaluatorLinks(&mEvaluator, mValues, nullptr);
    EXPECT_FALSE(ArenaHasType200AF(mArena));

    const std::vector<uint8_t> image = Write();
    EXPECT_EQ(mUnlinked.target, kNoReference);
    EXPECT_EQ(mPairs[0].boneMap, 0xABCDu);
    Loaded loaded(image);
    ASSERT_EQ(loaded.result, 1);
    Arena* l = loaded.arena;
    auto* lValues = static_cast<float*>(l->EntryObject(values));
    auto* lLinked = static_cast<ArenaRecordA*>(l->EntryObject(linked));
    auto* lUnlinked = static_cast<ArenaRecordA*>(l->EntryObject(unlinked));
    auto* lEmpty = static_cast<ArenaRecordB*>(l->EntryObject(empty));
    auto* lEvaluator = static_cast<FloatEvaluator*>(l->EntryObject(evaluator));
    ASSERT_TRUE(lValues && lLinked && lUnlinked && lEmpty && lEvaluator);
    EXPECT_NE(lValues, mValues);
    EXPECT_EQ(lLinked->key, 7);
    EXPECT_EQ(lLinked->pointB[2], 6.0);
    EXPECT_EQ(GetArenaRecordATarget(lLinked), lValues);
    EXPECT_EQ(lUnlinked->target, kNoReference); // the slot keeps the reference
    EXPECT_EQ(GetArenaRecordATarget(lUnlinked), nullptr);
    // The link to the pairs is relocated although the count is 0, while the bone map behind it
    // reads as null because index 0 is past that count.
    EXPECT_EQ(GetArenaRecordBPairs(lEmpty), l->EntryObject(pairs));
    EXPECT_EQ(GetArenaRecordBBoneMap(lEmpty, 0), nullptr);
    EXPECT_EQ(GetFloatEvaluatorOutput(lEvaluator), lValues);

    // Seven pose entries, five outputs: exactly five floats are written.
    auto blender = AnimationBlender::Create(7, tz::anim::MakeLayout(0, 1), 1, nullptr, nullptr);
    ASSERT_TRUE(blender);
    // The blender is not an arena object, so this link is made after loading.
    SetFloatEvaluatorSource(lEvaluator, blender.get());
    EXPECT_EQ(RunFloatEvaluator(lEvaluator), 1);
    // The blender has no channel and no base, so its pose is zero. Floats 5 to 7 keep their 9
    // because the evaluator counts five outputs.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(lValues[i], i < 5 ? 0.0f : 9.0f) << i;
    std::fill(lValues, lValues + 8, 3.0f);
    ClearFloatOutputs(lEvaluator);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(lValues[i], i < 5 ? 0.0f : 3.0f) << i;
}

TEST_F(ArenaAnimationRecordsTest, ResolveRefusesArraysTheirObjectsCannotHold)
{
    MakeArena();
    const uint32_t values = Add(mValues, sizeof mValues, kPlainType);
    Add(mPairs, sizeof mPairs, kPlainType);
    ArenaContext c;
    ArenaContext::Init(&c);
    c.arena = mArena;
    struct Case
    {
        const char* name;
        uint32_t output, count;
        int expect;
    };
    const Case cases[] = {
        {"fits", values, 8, 1},
        {"one float too many", values, 9, 0},
        {"names nothing", 0x3FFFFF, 1, 0},
        {"null output, no floats", kNoReference, 0, 1},
        {"null output with floats", kNoReference, 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The output is a reference here, as it would be in an image, not yet an address. The
        // values object has 32 bytes: eight floats fit exactly, nine would need 36.
        FloatEvaluator e{0, 0, k.output, k.count, kNoReference};
        c.currentSize = sizeof e;
        EXPECT_EQ(ResolveFloatEvaluator(&e, &c), k.expect);
        ReleaseArenaRecord(&e);
    }
    // Three pairs in an object of two.
    ArenaRecordB b{1, 3};
    c.currentSize = sizeof b;
    EXPECT_EQ(ResolveArenaRecordB(&b, &c), 0);
    // The refusal above left the reference in b intact, so the same record resolves once the count
    // fits the two pairs.
    b.count = 2;
    ASSERT_EQ(ResolveArenaRecordB(&b, &c), 1); // the pairs' links are 0: entry 0, the values
    EXPECT_EQ(GetArenaRecordBBoneMap(&b, 1), mValues);
    ReleaseArenaRecord(&b);
    ArenaContext::Finish(&c);
}

TEST_F(ArenaAnimationRecordsTest, VertexDataObjectsAreFound)
{
    MakeArena();
    Add(mValues, sizeof mValues, kPlainType);
    // Listing the type in the manifest is not enough; an object of that type has to exist.
    EXPECT_FALSE(ArenaHasType200AF(mArena));
    alignas(16) static uint32_t record[16] = {1};
    Add(record, sizeof record, kVertexData);
    EXPECT_TRUE(ArenaHasType200AF(mArena));
    EXPECT_FALSE(ArenaHasType200AF(nullptr));
}

} // namespace
