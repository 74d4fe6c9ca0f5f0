// The bake queue's bookkeeping, its finished messages and status block, and the editor's view
// of the manager. Expected values follow the queue's rules: one entry per key and level, urgent
// requests at the front, '~' keys queued as 'b', already baked keys answered at once.
#include "bake/blockdata/BlockDataManager.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bake::BakeParams;
using Bake::eBakeStatus;
using BlockData::cBlockDataManager;

constexpr uint32_t kBuildingSource = 0x40637E00u;
constexpr uint32_t kBuildingBaked = 0x40636200u;
constexpr uint32_t kVehicleBaked = 0x40646200u;

class BlockDataManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServer.AddHandlerFunction(&Record, this, Bake::kMsgBakeFinished, false, 0);
        SetMessageManager(&mServer);
        mManager = new cBlockDataManager;
        mManager->AddRef();
        mManager->Initialize();
    }
    void TearDown() override
    {
        mManager->Shutdown();
        mManager->Release();
        SetMessageManager(nullptr);
        AppPropertyList().SetBool(BlockData::kAppSkipBaked, false);
    }

    // Delivers the posted messages and returns the finished ones since the last call.
    std::vector<Bake::sBakeFinished> Finished()
    {
        mServer.ProcessQueue();
        std::vector<Bake::sBakeFinished> out;
        out.swap(mFinished);
        return out;
    }
    std::vector<Zo::ResourceKey> Queued() const
    {
        std::vector<BlockData::sQueuedBake> list;
        mManager->ListQueue(list);
        std::vector<Zo::ResourceKey> keys;
        for (const auto& entry : list)
            keys.push_back(entry.mKey);
        return keys;
    }
    void MarkBaked(uint32_t instance, uint32_t group)
    {
        auto* list = new cPropertyList;
        list->AddRef();
        list->SetResourceKey({instance, kPropertyListTypeId, group});
        list->SetProperty(BlockData::kBaked, ZoVariant(true));
        mProperties.Add(list);
        list->Release();
    }
    static BakeParams Params(uint16_t priority, uint16_t flags = 0, uint32_t id = Bake::kDefaultParamsId)
    {
        BakeParams params;
        params.mPriority = priority;
        params.mFlags = flags;
        params.mId = id;
        return params;
    }

    KernelTest::FakePropertyManager mProperties;
    Zo::Messaging::MessageServer mServer;
    cBlockDataManager* mManager = nullptr;
    std::vector<Bake::sBakeFinished> mFinished;

private:
    static bool Record(uint32_t, Zo::Messaging::IMessageRC* message, void* context)
    {
        Bake::sBakeFinished finished;
        if (Bake::ReadBakeFinishedMessage(static_cast<OV::MessageBasicRC*>(message), finished))
            static_cast<BlockDataManagerTest*>(context)->mFinished.push_back(finished);
        return false;
    }
};

TEST_F(BlockDataManagerTest, OneKeyTwiceKeepsOneEntryPerLevelAndTwoOverTwoLevels)
{
    const Zo::ResourceKey key{0x11u, Bake::kKindBuilding, kBuildingBaked};
    EXPECT_TRUE(mManager->QueueBake(key, Params(4)));
    EXPECT_TRUE(mManager->QueueBake(key, Params(4)));
    EXPECT_EQ(mManager->GetQueueLength(), 1);
    EXPECT_TRUE(mManager->QueueBake(key, Params(2)));
    EXPECT_EQ(mManager->GetQueueLength(), 2);
    EXPECT_EQ(mManager->CountQueuedWithParams(Bake::kDefaultParamsId), 2);
    EXPECT_TRUE(Finished().empty());
}

TEST_F(BlockDataManagerTest, AnUrgentRequestMovesItsQueuedEntryToTheFrontOfItsLevel)
{
    const Zo::ResourceKey a{0x1u, Bake::kKindBuilding, kBuildingBaked};
    const Zo::ResourceKey b{0x2u, Bake::kKindBuilding, kBuildingBaked};
    const Zo::ResourceKey c{0x3u, Bake::kKindBuilding, kBuildingBaked};
    for (const auto& key : {a, b, c})
        mManager->QueueBake(key, Params(4));
    mManager->QueueBake(c, Params(4, Bake::kBakeUrgent | Bake::kBakeHighRes));
    EXPECT_EQ(Queued(), (std::vector<Zo::ResourceKey>{c, a, b}));
    std::vector<BlockData::sQueuedBake> list;
    mManager->ListQueue(list);
    EXPECT_EQ(list[0].mParams.mFlags & Bake::kBakeHighRes, Bake::kBakeHighRes);
    // Level 0 lists before level 4 whatever the order of the requests.
    const Zo::ResourceKey d{0x4u, Bake::kKindBuilding, kBuildingBaked};
    mManager->QueueBake(d, Params(0));
    EXPECT_EQ(Queued().front(), d);
}

TEST_F(BlockDataManagerTest, ASourceKeyIsQueuedUnderItsBakedKey)
{
    EXPECT_TRUE(mManager->QueueBake({0x77u, Bake::kKindBuilding, kBuildingSource}, Params(4)));
    EXPECT_EQ(Queued(), (std::vector<Zo::ResourceKey>{{0x77u, Bake::kKindBuilding, kBuildingBaked}}));
    EXPECT_TRUE(mManager->IsQueued({0x77u, Bake::kKindBuilding, kBuildingBaked}));
    EXPECT_FALSE(mManager->IsQueued({0x77u, Bake::kKindBuilding, kBuildingSource}));
}

TEST_F(BlockDataManagerTest, AnAlreadyBakedKeyAnswersBakedUnqueuedUnlessForced)
{
    MarkBaked(0x5u, kVehicleBaked);
    const Zo::ResourceKey key{0x5u, Bake::kKindVehicle, kVehicleBaked};
    // Without the App's setting it is queued all the same.
    EXPECT_TRUE(mManager->QueueBake(key, Params(4)));
    EXPECT_EQ(mManager->GetQueueLength(), 1);
    mManager->ClearQueue();

    AppPropertyList().SetBool(BlockData::kAppSkipBaked, true);
    EXPECT_TRUE(mManager->QueueBake(key, Params(4)));
    EXPECT_EQ(mManager->GetQueueLength(), 0);
    const auto finished = Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].mKey, key);
    EXPECT_EQ(finished[0].mStatus, eBakeStatus::kBaked);

    EXPECT_TRUE(mManager->QueueBake(key, Params(4, Bake::kBakeForce)));
    EXPECT_EQ(mManager->GetQueueLength(), 1);
    EXPECT_TRUE(Finished().empty());
}

TEST_F(BlockDataManagerTest, RefusedRequestsAnswerNoResultAndNeverQueue)
{
    struct sCase
    {
        const char* mpName;
        Zo::ResourceKey mKey;
    };
    const sCase cases[] = {
        {"group below the model range", {0x1u, Bake::kKindBuilding, 0x30636200u}},
        {"part-set variant", {0x1u, Bake::kKindBuilding, 0x40637100u}},
        {"kind 'k' with a type that is not baked", {0x1u, 0x12345u, 0x406B6200u}},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        EXPECT_FALSE(mManager->QueueBake(c.mKey, Params(4)));
        const auto finished = Finished();
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].mStatus, eBakeStatus::kNoResult);
    }
    mManager->SetRefuseBakes(true);
    EXPECT_FALSE(mManager->QueueBake({0x1u, Bake::kKindBuilding, kBuildingBaked}, Params(4)));
    EXPECT_EQ(Finished().size(), 1u);
    EXPECT_EQ(mManager->GetQueueLength(), 0);
}

TEST_F(BlockDataManagerTest, TwoPausesNeedTwoResumes)
{
    EXPECT_TRUE(mManager->IsProcessing());
    EXPECT_FALSE(mManager->SetQueueProcessing(false));
    EXPECT_FALSE(mManager->SetQueueProcessing(false));
    EXPECT_FALSE(mManager->SetQueueProcessing(true));
    EXPECT_TRUE(mManager->SetQueueProcessing(true));
    // The counter stops at 0: one pause after extra resumes pauses again.
    EXPECT_TRUE(mManager->SetQueueProcessing(true));
    EXPECT_FALSE(mManager->SetQueueProcessing(false));
}

TEST_F(BlockDataManagerTest, TheStatusBlockCountsQueuedEntries)
{
    mManager->Update();
    EXPECT_EQ(mManager->GetStatus()->mPending, 0);
    EXPECT_EQ(mManager->GetStatus()->mBusy, 0);
    mManager->QueueBake({0x1u, Bake::kKindBuilding, kBuildingBaked}, Params(4));
    mManager->QueueBake({0x2u, Bake::kKindBuilding, kBuildingBaked}, Params(7));
    mManager->QueueBake({0x3u, Bake::kKindVehicle, kVehicleBaked}, Params(0));
    mManager->Update();
    EXPECT_EQ(mManager->GetStatus()->mPending, 3);
}

TEST_F(BlockDataManagerTest, CancellingPostsCancelledExceptForAKeysRemoval)
{
    const Zo::ResourceKey a{0x1u, Bake::kKindBuilding, kBuildingBaked};
    const Zo::ResourceKey b{0x2u, Bake::kKindBuilding, kBuildingBaked};
    constexpr uint32_t kGroup = 0x609B763u;
    mManager->QueueBake(a, Params(4, 0, kGroup));
    mManager->QueueBake(b, Params(5, 0, kGroup));
    mManager->QueueBake(a, Params(6));
    EXPECT_TRUE(mManager->IsQueuedWithParams(kGroup));

    // The editor's view: queued work, and a request group cancelled.
    EXPECT_TRUE(mManager->HasQueuedWork());
    mManager->CancelRequestGroup(kGroup);
    auto finished = Finished();
    ASSERT_EQ(finished.size(), 2u);
    for (const auto& f : finished)
    {
        EXPECT_EQ(f.mStatus, eBakeStatus::kCancelled);
        EXPECT_EQ(f.mParamsId, kGroup);
    }
    EXPECT_EQ(Queued(), (std::vector<Zo::ResourceKey>{a}));

    EXPECT_FALSE(mManager->CancelBake(a, kGroup));
    EXPECT_TRUE(mManager->CancelBakesForKey(a));
    EXPECT_TRUE(Finished().empty());
    EXPECT_FALSE(mManager->HasQueuedWork());

    mManager->QueueBake(b, Params(3));
    EXPECT_TRUE(mManager->CancelBake(b, Bake::kDefaultParamsId));
    finished = Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].mStatus, eBakeStatus::kCancelled);
}

TEST_F(BlockDataManagerTest, TheEditorsViewQueuesAndFindsLists)
{
    // The editor's part bake: the type comes from the kind letter.
    EXPECT_TRUE(static_cast<IBlockDataManager*>(mManager)->QueueBake(0x9u, kBuildingSource));
    EXPECT_EQ(Queued().size(), 1u);
    EXPECT_EQ(Queued()[0].mGroup, kBuildingBaked);

    MarkBaked(0x44u, 0x40626000u);
    IBlockDataManager* view = mManager;
    cPropertyList* list = view->FindPartList(0x44u, 0x40626000u);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, mManager->GetModelPropertyList(0x44u, 0x40626000u));
    list->Release();
    EXPECT_EQ(view->FindPartList(0x45u, 0x40626000u), nullptr);

    // No record: the default box and false.
    float box[6] = {};
    EXPECT_FALSE(view->GetPartBounds(0x44u, 0x40626000u, nullptr, 0, box));
    EXPECT_FLOAT_EQ(box[0], -0.1f);
    EXPECT_FLOAT_EQ(box[5], 0.1f);
}

} // namespace
