// Arena material words: a mesh link of an object arena names a compiled state by its slot;
// the manager numbers that state as a dynamic material whose container is the arena's
// resource, answers only for states the resource's own arena lists, and keeps the resource
// until the container is released.
#include "graphics/core/materials/ArenaContainerSource.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/tests/CompiledBlock.h"
#include "graphics/core/textures/ObjectArenaResource.h"

#include "platform/src/core/Arena.h"
#include "platform/src/core/TypeRegistry.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/tests/GraphicsDeviceFixture.h"

#include <vector>

using namespace Materials;
using MaterialTest::cBlock;

namespace {

constexpr uint32_t kInertType = 0x20021; // no callbacks

class ArenaMaterialIdTest : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        ASSERT_TRUE(EnsureArenaCore());
        ASSERT_NE(tz::core::TypeRegistry::FindOrAdd(kInertType), nullptr);
        mManager = new cMaterialManager();
    }
    void TearDown() override
    {
        if (mManager)
            mManager->Release();
        for (uint32_t slot : mSlots)
            tz::graphics::ReleaseSlot(slot);
        GraphicsDeviceFixture::TearDown();
    }

    // A resource (one reference, the test's) whose arena lists the objects in order.
    cObjectArenaResource* Resource(uint32_t instance, const std::vector<std::pair<uint32_t, void*>>& objects)
    {
        auto* resource = new cObjectArenaResource;
        resource->AddRef();
        resource->SetResourceKey({instance, kContainerType, 0x40000001});
        const uint32_t types[] = {kInertType, tz::graphics::kRenderStateBlockType};
        EXPECT_TRUE(resource->CreateArena(uint32_t(objects.size() + 4), types, 2));
        for (const auto& [type, object] : objects) {
            tz::core::MemoryBlocks blocks;
            blocks.blocks[0] = object;
            tz::core::MemoryRequirement r;
            r.kinds[0] = {type == kInertType ? 4u : static_cast<tz::graphics::RenderStateBlock*>(object)->size, 4};
            EXPECT_NE(resource->GetArena()->AddObject(blocks, r, type), tz::core::kNoReference);
        }
        return resource;
    }
    uint32_t Word(const void* object)
    {
        mSlots.push_back(tz::graphics::AcquireSlot(object));
        return mSlots.back();
    }
    static int32_t References(cObjectArenaResource* resource)
    {
        resource->AddRef();
        return resource->Release();
    }

    cMaterialManager* mManager = nullptr;
    std::vector<uint32_t> mSlots;
};

} // namespace

TEST_F(ArenaMaterialIdTest, WordsOfAnArenaGiveThatResourcesMaterials)
{
    cBlock a0(D3DRS_CULLMODE, 1), a1(D3DRS_CULLMODE, 2), b0(D3DRS_CULLMODE, 3);
    ASSERT_TRUE(a0.mBlock && a1.mBlock && b0.mBlock);
    alignas(4) static uint32_t inert = 7;
    cObjectArenaResource* a =
        Resource(0x51, {{kInertType, &inert}, {kCompiledStateType, a0.mBlock}, {kCompiledStateType, a1.mBlock}});
    cObjectArenaResource* b = Resource(0x52, {{kCompiledStateType, b0.mBlock}});
    const uint32_t wordA0 = Word(a0.mBlock), wordA1 = Word(a1.mBlock), wordB0 = Word(b0.mBlock);

    // Dynamic ids start at 512 on a fresh manager; a word seen again keeps its id.
    EXPECT_EQ(mManager->GetArenaMaterialId(wordA0, a), 512u);
    EXPECT_EQ(mManager->GetArenaMaterialId(wordA1, a), 513u);
    EXPECT_EQ(mManager->GetArenaMaterialId(wordA0, a), 512u);
    const cMaterial* material = mManager->GetMaterial(512);
    EXPECT_EQ(material->mLoaded, 1);
    EXPECT_EQ(material->mStates[0], a0.mBlock);
    ASSERT_NE(material->mContainer, nullptr);
    EXPECT_EQ(material->mContainer->GetKey(), (Zo::ResourceKey{0x51, kContainerType, 0x40000001}));
    EXPECT_EQ(mManager->GetMaterial(513)->mContainer, material->mContainer) << "one container per resource";

    // Words that name no compiled state of the resource give none and number nothing.
    const struct
    {
        uint32_t word;
        cObjectArenaResource* resource;
        const char* what;
    } none[] = {
        {wordB0, a, "another resource's state"},
        {Word(&inert), a, "an entry that is not a compiled state"},
        {0, a, "no word"},
        {0x7FFFFF, a, "a slot not in use"},
        {wordA0, nullptr, "no resource"},
    };
    for (const auto& c : none)
        EXPECT_EQ(mManager->GetArenaMaterialId(c.word, c.resource), kNoMaterial) << c.what;
    EXPECT_EQ(mManager->GetArenaMaterialId(wordB0, b), 514u);
    EXPECT_EQ(mManager->GetArenaMaterialId(wordA0, b), kNoMaterial) << "nor the other way";

    // The attached container answers by id, without making records for unknown ids.
    IMaterialContainer* container = mManager->GetMaterialContainer(514);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetKey().mInstance, 0x52u);
    ASSERT_EQ(container->GetElementCount(), 1u);
    uint32_t type = 0;
    void* object = nullptr;
    EXPECT_TRUE(container->GetElement(0, type, object));
    EXPECT_EQ(type, kCompiledStateType);
    EXPECT_EQ(object, b0.mBlock);
    EXPECT_FALSE(container->GetElement(1, type, object));
    container->Release();
    EXPECT_EQ(mManager->GetMaterialContainer(7), nullptr);
    EXPECT_EQ(mManager->GetMaterialContainer(7), nullptr);
    EXPECT_FALSE(mManager->IsMaterialAvailable(7, 0));

    // The manager keeps each resource until its container is released.
    EXPECT_GT(References(a), 1);
    a->Release();
    cObjectArenaResource* held = a;
    IMaterialContainer* containerA = mManager->GetMaterialContainer(512);
    ASSERT_NE(containerA, nullptr);
    EXPECT_EQ(held->GetArena()->EntryCount(), 3u) << "still alive";
    containerA->Release();
    mManager->ReleaseContainer(material->mContainer);
    EXPECT_EQ(material->mLoaded, 0);
    EXPECT_EQ(mManager->GetMaterial(513)->mLoaded, 0);
    // Numbering again after the release makes a new container of the new resource.
    cObjectArenaResource* again =
        Resource(0x51, {{kCompiledStateType, a0.mBlock}});
    EXPECT_EQ(mManager->GetArenaMaterialId(wordA0, again), 515u);
    EXPECT_EQ(References(b), 2) << "the test's and the manager's";
    mManager->Release();
    mManager = nullptr;
    EXPECT_EQ(References(b), 1) << "the manager gave its reference back";
    EXPECT_EQ(References(again), 1);
    b->Release();
    again->Release();
}
