// Description lists whose kind-21 entries go through the material manager's reference lists.
#include "graphics/core/materials/IMaterialContainer.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/tests/FakeContainer.h"
#include "graphics/core/textures/DescriptionList.h"
#include "graphics/core/textures/GraphicsFactory.h"
#include "graphics/core/textures/tests/support/BytesRecord.h"

#include "app/kernel/PropertyDescription.h"

#include <gtest/gtest.h>

#include <vector>

using Materials::cMaterialManager;
using Materials::IMaterialContainer;
using TextureTest::cMemoryRecord;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr Zo::ResourceKey kListKey{0x51, kDescriptionListType, 0x9000};

// Arena containers (same instance and group as the list) whose element 1 is a compiled state.
using cContainer = MaterialTest::cFakeContainer;

class cContainers final : public Materials::IContainerSource
{
public:
    explicit cContainers(cContainer& only) : mOnly(only) {}
    IMaterialContainer* LoadContainer(const Zo::ResourceKey& key) override
    {
        if (!(key == mOnly.mKey))
            return nullptr;
        mOnly.AddRef();
        return &mOnly;
    }
    bool SaveStates(const Zo::ResourceKey&, IDatabase*, void* const*, uint32_t) override { return false; }
    cContainer& mOnly;
};

uint8_t gStates[2][32]; // stand-in compiled states, never drawn

// Two descriptions: the first with kind 3 (int32 42) and kind 21 (ids 512 and 44), the second
// with kind 7 (bool true); then the reference list of the kind-21 entry: 512 is element 1 of
// the arena with the list's own instance and group (both stored as 0xFFFFFFFF); 44 names no
// material and is not listed.
const Bytes kStored = {
    0, 0, 0, 1,                                   // version
    0, 0, 0, 2,                                   // descriptions
    0, 0, 0, 2,                                   // first: entries
    0, 0, 0, 3, 0x00, 0x09, 0, 0, 0, 0, 0, 42,    // kind 3, int32 42
    0, 0, 0, 21, 0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 44, // kind 21, ids 512 and 44
    0, 0, 0, 1,                                   // second: entries
    0, 0, 0, 7, 0x00, 0x01, 0, 0, 1,              // kind 7, bool true
    0, 0, 0, 1,                                   // references
    0, 0, 2, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // 512, element 1, defaults
};

class DescriptionListReferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mArena.mElements = {{0x20003, gStates[1]}, {Materials::kCompiledStateType, gStates[0]}};
        mManager = NewManager();
        ASSERT_EQ(mManager->GetDynamicMaterialId(gStates[0], &mArena), 512u);
        mFactory = new cGraphicsFactory;
        mFactory->AddRef();
    }
    void TearDown() override
    {
        mFactory->Release();
        mManager->Shutdown();
        mManager->Release();
    }

    // The hooks, resolving references through materials as the factory's model context.
    void Install(IGameModelMaterials* materials)
    {
        GameModelContext context;
        context.materials = materials;
        mFactory->SetModelContext(context);
    }

    cMaterialManager* NewManager()
    {
        auto* manager = new cMaterialManager;
        manager->mContainers = &mSource;
        return manager;
    }

    cDescriptionList* Read(const Bytes& bytes)
    {
        cMemoryRecord record(kListKey, bytes);
        IResourceObject* object = nullptr;
        if (!mFactory->CreateResource(&record, &object, nullptr, kDescriptionListType))
            return nullptr;
        return dynamic_cast<cDescriptionList*>(object);
    }

    Bytes Written(cDescriptionList* list)
    {
        cMemoryRecord out(kListKey, {});
        EXPECT_TRUE(mFactory->WriteResource(list, &out, nullptr, kDescriptionListType));
        return out.Bytes();
    }

    cContainer mArena{Zo::ResourceKey{0x51, Materials::kContainerType, 0x9000}};
    cContainers mSource{mArena};
    cMaterialManager* mManager = nullptr;
    cGraphicsFactory* mFactory = nullptr;
};

} // namespace

TEST_F(DescriptionListReferencesTest, WritesTheReferenceListAfterTheDescriptions)
{
    Install(mManager);
    // The list built in memory: the hooks make the empty object.
    auto* list = dynamic_cast<cDescriptionList*>(mFactory->GetDescriptionListHooks().create(kDescriptionListType));
    ASSERT_NE(list, nullptr);
    list->SetResourceKey(kListKey);
    auto* first = new cPropertyDescription;
    first->AddRef();
    first->mEntries.resize(2);
    first->mEntries[0].mKind = 3;
    first->mEntries[0].mValue = ZoVariant(int32_t(42));
    first->mEntries[1].mKind = cPropertyDescription::kKindMaterialReferences;
    first->mEntries[1].mMaterialIds = {512, 44};
    auto* second = new cPropertyDescription;
    second->AddRef();
    second->mEntries.resize(1);
    second->mEntries[0].mKind = 7;
    second->mEntries[0].mValue = ZoVariant(true);
    list->mDescriptions = {first, second};

    EXPECT_EQ(Written(list), kStored);
    EXPECT_EQ(first->mEntries[1].mMaterialIds, (std::vector<uint32_t>{512, 44})) << "writing leaves the ids";
    list->Release();
}

TEST_F(DescriptionListReferencesTest, ReadingRenumbersTheIdsAndKeepsTheirContainer)
{
    // Another manager, in which 512 is already taken by another state.
    cMaterialManager* other = NewManager();
    cContainer taken{Zo::ResourceKey{0x77, Materials::kContainerType, 0x1}};
    taken.mElements = {{Materials::kCompiledStateType, gStates[1]}};
    ASSERT_EQ(other->GetDynamicMaterialId(gStates[1], &taken), 512u);
    Install(other);

    cDescriptionList* list = Read(kStored);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->mDescriptions.size(), 2u);
    const cPropertyDescription::Entry& entry = list->mDescriptions[0]->mEntries[1];
    EXPECT_EQ(entry.mMaterialIds, (std::vector<uint32_t>{513, 44}));
    EXPECT_EQ(other->GetMaterial(513)->mStates[0], static_cast<void*>(gStates[0]));
    auto* refs = dynamic_cast<cMaterialContainerRefs*>(entry.mContainer.get());
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(refs->GetItems(), (std::vector<IMaterialContainer*>{&mArena}));
    EXPECT_EQ(list->mDescriptions[1]->mEntries[0].mContainer, nullptr);

    const int32_t held = mArena.mRefs;
    list->Release();
    EXPECT_EQ(mArena.mRefs, held - 1) << "the entry's container let go of the arena";
    other->Shutdown();
    other->Release();
}

TEST_F(DescriptionListReferencesTest, RoundTripsByteForByteThroughTheManagerThatNumberedThem)
{
    Install(mManager);
    cDescriptionList* list = Read(kStored);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mDescriptions[0]->mEntries[1].mMaterialIds, (std::vector<uint32_t>{512, 44}));
    EXPECT_EQ(Written(list), kStored);
    list->Release();
}

TEST_F(DescriptionListReferencesTest, AReferenceListTheManagerRefusesFailsTheRead)
{
    Install(mManager);
    Bytes stored(kStored.begin(), kStored.end() - 18);
    for (uint8_t b : {0, 0, 0, 200}) // 200 references: more than a list may hold
        stored.push_back(b);
    stored.resize(stored.size() + 200 * 14, 0);
    EXPECT_EQ(Read(stored), nullptr);
}
