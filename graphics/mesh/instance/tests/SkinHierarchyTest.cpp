// Skeletons read from the skinned parts of model arenas.

#include "SkinHierarchyFixture.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "graphics/mesh/instance/SkinHierarchy.h"
#include "platform/src/animation/TzWareModules.h"

namespace {

using namespace instance_test;

// Supplies the started modules, the backing memory and a three-bone part that tests vary before
// they build it.
class SkinHierarchyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test builds a part on modules
        // that did not start.
        ASSERT_TRUE(EnsureArenaCoreStarted());
        ASSERT_TRUE(tz::anim::RegisterCollisionAndAnimationModules());
        RegisterBuiltInSchemes();
    }

    // Three bones with channel ids 1 to 3 and the same resting pose. Their inverse bind matrices
    // move by 0, -1 and -2 along y, so a matrix read back tells which bone it belongs to. With the
    // channel set left empty, the ids come from the animation until a test fills the set.
    SkinPartShape Shape() const
    {
        const TestKey rest{0, {0, 0, 0, 1}, {0, 0, 0}};
        return {{1, 2, 3},
                {0, 0, 3},
                {tz::anim::Matrix4::Identity(), TranslationMatrix(0, -1, 0), TranslationMatrix(0, -2, 0)},
                {rest, rest, rest},
                {},
                true,
                true};
    }

    // Backs the parts' arrays and records. An arena from MakeArena refers to these addresses (the
    // search returns part.record itself), so this memory has to outlive it. The 65536 bytes are
    // shared by the parts one test builds.
    TestArena mMemory{1 << 16};
};

TEST_F(SkinHierarchyTest, BoneIdsComeFromTheChannelSetElseTheAnimation)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> channelSet;
        bool bind;
        bool arraysInArena;
        std::vector<uint32_t> ids; // empty: no skeleton
    };
    // The part has three bones throughout. A set of four ids still serves, and its first three are
    // taken; a set of two is too short, so the bound animation supplies 1, 2, 3. Without a binding
    // or a set there is no source of ids, and arrays that are not arena objects are refused even
    // when the ids are good.
    const Case cases[] = {
        {"channel set", {7, 8, 9}, true, true, {7, 8, 9}},
        {"channel set of an unbound interpolator", {7, 8, 9, 10}, false, true, {7, 8, 9}},
        {"animation's ids", {}, true, true, {1, 2, 3}},
        {"a set shorter than the bones gives way to the animation", {7, 8}, true, true, {1, 2, 3}},
        {"no ids at all", {}, false, true, {}},
        {"arrays outside the arena", {7, 8, 9}, true, false, {}},
    };
    for (const Case& c : cases) {
        SkinPartShape shape = Shape();
        shape.channelSet = c.channelSet;
        shape.bind = c.bind;
        shape.arraysInArena = c.arraysInArena;
        SkinPart part = MakeSkinPart(mMemory, shape);
        // Another object before the record: the first record of the type is found.
        uint32_t other[4] = {};
        std::vector<ArenaObject> objects{{0x2001A, other, sizeof other}};
        objects.insert(objects.end(), part.objects.begin(), part.objects.end());
        cObjectArenaResource* arena = MakeArena(objects);
        // The search succeeds in the failing cases too: finding the record does not depend on its
        // ids or arrays being usable.
        EXPECT_EQ(FindSkinHierarchy(arena), part.record) << c.name;
        ArenaSkinHierarchy read;
        EXPECT_EQ(ReadSkinHierarchy(arena, read), !c.ids.empty()) << c.name;
        if (c.ids.empty()) {
            EXPECT_EQ(read.skeleton.count, 0u) << c.name;
        } else {
            ASSERT_EQ(read.skeleton.count, 3u) << c.name;
            EXPECT_EQ(std::vector<uint32_t>(read.skeleton.ids, read.skeleton.ids + 3), c.ids) << c.name;
            EXPECT_EQ(std::vector<uint32_t>(read.skeleton.hierarchy, read.skeleton.hierarchy + 3),
                      (std::vector<uint32_t>{0, 0, 3}))
                << c.name;
            // The translation sits in row 3, so its y is element 3 * 4 + 1 = 13; bone 1 was given
            // -1.
            EXPECT_EQ(read.inverseBind[1].m[13], -1.0f) << c.name;
        }
        arena->Release();
    }
}

TEST_F(SkinHierarchyTest, TheSkeletonSurvivesTheArenaImage)
{
    SkinPartShape shape = Shape();
    shape.channelSet = {7, 8, 9};
    SkinPart part = MakeSkinPart(mMemory, shape);
    // Animation records keep their 16-byte alignment in an image.
    std::vector<uint32_t> types;
    for (const ArenaObject& o : part.objects) {
        // The type ids are registered before CreateArena receives them.
        tz::core::TypeRegistry::FindOrAdd(o.type);
        types.push_back(o.type);
    }
    auto* arena = new cObjectArenaResource;
    arena->AddRef();
    ASSERT_TRUE(arena->CreateArena(uint32_t(types.size()), types.data(), uint32_t(types.size())));
    for (const ArenaObject& o : part.objects) {
        tz::core::MemoryBlocks blocks;
        blocks.blocks[0] = o.object;
        tz::core::MemoryRequirement r;
        r.kinds[0] = {o.size, 16};
        ASSERT_NE(arena->GetArena()->AddObject(blocks, r, o.type), tz::core::kNoReference);
    }
    auto* stream = new Zo::IO::MemoryStream;
    stream->AddRef();
    // The stream starts without a given size, so it must be able to grow while the arena is
    // written.
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    ASSERT_TRUE(arena->Write(stream));
    std::vector<uint8_t> image(stream->GetSize());
    // Writing moved the position past the data; reading starts again from the front.
    stream->SetPosition(0);
    ASSERT_EQ(stream->Read(image.data(), uint32_t(image.size())), image.size());
    stream->Release();
    arena->Release();

    auto* copy = new cObjectArenaResource;
    copy->AddRef();
    ASSERT_TRUE(copy->ReadImage(image.data(), image.size()));
    ArenaSkinHierarchy read;
    ASSERT_TRUE(ReadSkinHierarchy(copy, read));
    ASSERT_EQ(read.skeleton.count, 3u);
    EXPECT_EQ(std::vector<uint32_t>(read.skeleton.ids, read.skeleton.ids + 3), (std::vector<uint32_t>{7, 8, 9}));
    EXPECT_EQ(std::vector<uint32_t>(read.skeleton.hierarchy, read.skeleton.hierarchy + 3),
              (std::vector<uint32_t>{0, 0, 3}));
    // Bone 2 was given -2 along y, which shows that the matrices kept their order through the
    // image.
    EXPECT_EQ(read.inverseBind[2].m[13], -2.0f);
    copy->Release();
}

TEST_F(SkinHierarchyTest, AnArenaWithoutSkinnedPartsHasNoHierarchy)
{
    uint32_t other[4] = {};
    cObjectArenaResource* arena = MakeArena({{0x2001A, other, sizeof other}});
    EXPECT_EQ(FindSkinHierarchy(arena), nullptr);
    ArenaSkinHierarchy read;
    EXPECT_FALSE(ReadSkinHierarchy(arena, read));
    // The cast gives the null a type. A null arena is answered with false, like an arena without
    // the record.
    EXPECT_FALSE(ReadSkinHierarchy(static_cast<const cObjectArenaResource*>(nullptr), read));
    arena->Release();
}

} // namespace
