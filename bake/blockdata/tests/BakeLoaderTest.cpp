// The loader of a queued model's records: the model first, then what its parts' lists name,
// at most 12 records a step, and the bake waiting for it.
#include "bake/blockdata/BakeLoader.h"

#include "bake/blockdata/BakeCompletion.h"
#include "bake/blockdata/BakeInputs.h"
#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/ModelGeometryInfo.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace BlockData;

constexpr uint32_t kPartGroup = 0x40636000u;

bool TwoParts(const Zo::ResourceKey& key, sGeometryModel& out)
{
    if (key.mInstance != 0x50u)
        return false;
    out.mParts.resize(2);
    out.mParts[0].mKey = {0x1u, 0, kPartGroup};
    out.mParts[1].mKey = {0x2u, 0, kPartGroup};
    return true;
}

void SetKey(cPropertyList* list, uint32_t id, const Zo::ResourceKey& key)
{
    ZoVariant value;
    value.SetKey(ZoVariant::Key{{key.mInstance, key.mType, key.mGroup}});
    list->SetProperty(id, value);
}

class BakeLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageManager(&mServer);
        cBlockDataManager::SetGeometryModelSource(&TwoParts);
        for (uint32_t instance : {0x1u, 0x2u})
        {
            auto* list = new cPropertyList;
            list->AddRef();
            list->SetResourceKey({instance, kPropertyListTypeId, kPartGroup});
            // A part library render model (both levels and its second form), a second render
            // model, a collision model and a material base: 3 + 1 + 1 + 5 records.
            SetKey(list, kRenderModelKeys[0], {0x100u + instance, kGraphicsModelType, 0x40606A00u});
            SetKey(list, kRenderModelKeys[1], {0x200u + instance, kGraphicsModelType, 0x40626200u});
            SetKey(list, kCollisionModelKey, {0x300u + instance, 0x1234u, 0x40626200u});
            SetKey(list, kMaterialBase, {0x400u + instance, 0x2F4E681Cu, 0x40404040u});
            mProperties.Add(list);
            list->Release();
        }
        mManager = new cBlockDataManager;
        mManager->AddRef();
    }
    void TearDown() override
    {
        mManager->Shutdown();
        mManager->Release();
        cBlockDataManager::SetGeometryModelSource(nullptr);
        SetMessageManager(nullptr);
    }

    KernelTest::FakePropertyManager mProperties;
    Zo::Messaging::MessageServer mServer;
    cBlockDataManager* mManager = nullptr;
};

TEST_F(BakeLoaderTest, TheModelLoadsFirstThenItsPartsRecordsTwelveAStep)
{
    cBakeLoader loader(*mManager);
    loader.Start({0x50u, Bake::kKindBuilding, 0x40636200u}, false);
    EXPECT_FALSE(loader.Step()); // the model, then its parts are gathered
    ASSERT_EQ(loader.GetRequested().size(), 1u);
    EXPECT_EQ(loader.GetRequested()[0], (Zo::ResourceKey{0x50u, Bake::kKindBuilding, 0x40636200u}));
    EXPECT_FALSE(loader.Step());
    EXPECT_EQ(loader.GetRequested().size(), 13u);
    // The first part's main render model at level 0, at level 1, then its second form.
    EXPECT_EQ(loader.GetRequested()[1], (Zo::ResourceKey{0x101u, kGraphicsModelType, 0x40606A00u}));
    EXPECT_EQ(loader.GetRequested()[2], (Zo::ResourceKey{0x101u, kGraphicsModelType, 0x41606A00u}));
    EXPECT_EQ(loader.GetRequested()[3], (Zo::ResourceKey{0x101u, kGraphicsModelType, 0x40606100u}));
    EXPECT_TRUE(loader.Step());
    EXPECT_EQ(loader.GetRequested().size(), 21u);
    EXPECT_FALSE(loader.IsActive());

    // Parts only: no render models, the layer textures still.
    loader.Start({0x50u, Bake::kKindBuilding, 0x40636200u}, true);
    while (!loader.Step())
    {
    }
    EXPECT_EQ(loader.GetRequested().size(), 11u);
}

TEST_F(BakeLoaderTest, TheBakeStartsOnceTheEntrysRecordsAreIn)
{
    struct Stages final : IBakeStages
    {
        bool StartModelBake(const Zo::ResourceKey&, const Bake::BakeParams&) override
        {
            ++mStarted;
            return true;
        }
        bool RequestCreatureBake(const Zo::ResourceKey&, const Bake::BakeParams&) override { return false; }
        bool HandleStageMessage(uint32_t, Zo::Messaging::IMessageRC*) override { return false; }
        bool BakeSprites(cPropertyList*, uint32_t) override { return false; }
        int mStarted = 0;
    } stages;
    mManager->SetStages(&stages);
    cBlockDataManager::SetGeometryModelSource(nullptr);
    Bake::BakeParams params;
    mManager->QueueBake({0x50u, Bake::kKindBuilding, 0x40636200u}, params);
    cBlockDataManager::SetGeometryModelSource(&TwoParts);
    mManager->Update(); // model record, parts gathered
    EXPECT_TRUE(mManager->IsPreparing());
    EXPECT_EQ(stages.mStarted, 0);
    mManager->Update(); // 12 more
    EXPECT_TRUE(mManager->IsPreparing());
    mManager->Update(); // the last 8: the bake starts
    EXPECT_TRUE(mManager->IsBaking());
    EXPECT_EQ(stages.mStarted, 1);
    // While it bakes, the next entry's records load ahead; a new front entry restarts that.
    const Zo::ResourceKey next{0x51u, Bake::kKindBuilding, 0x40636200u};
    cBlockDataManager::SetGeometryModelSource(nullptr);
    mManager->QueueBake(next, params);
    Bake::BakeParams urgent = params;
    urgent.mFlags = Bake::kBakeUrgent;
    mManager->Update();
    EXPECT_EQ(mManager->GetPrefetchLoader().GetKey(), next);
    const Zo::ResourceKey other{0x52u, Bake::kKindBuilding, 0x40636200u};
    mManager->QueueBake(other, urgent);
    mManager->Update();
    mManager->Update();
    EXPECT_EQ(mManager->GetPrefetchLoader().GetKey(), other);
    EXPECT_TRUE(mManager->IsBaking());
    mManager->SetStages(nullptr);
}

} // namespace
