// The bake queue's bookkeeping, its finished messages and status block, and the editor's view
// of the manager. Expected values follow the queue's rules: one entry per key and level, urgent
// requests at the front, '~' keys queued as 'b', already baked keys answered at once.
#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/BakeCompletion.h"
#include "bake/blockdata/BakeInputs.h"
#include "bake/blockdata/ModelGeometryInfo.h"
#include "skinner/SkinnerInterface.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/JobManager.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/FolderResources.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "app/resources/tests/PackageTestSupport.h"
#include "app/resources/AppDatabases.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/kernel/AppDirectories.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/PropertyListResource.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

namespace {

using Bake::BakeParams;
using Bake::eBakeStatus;
using BlockData::cBlockDataManager;
namespace fs = std::filesystem;

// The tests reuse these three groups. The two building groups differ only in their third byte:
// 0x7E, the letter '~', in 0x40637E00 and 0x62, the letter 'b', in 0x40636200. A request under the
// first is expected to appear in the queue under the second. The vehicle group differs from the
// baked building group in its second byte, 0x64 against 0x63.
constexpr uint32_t kBuildingSource = 0x40637E00u;
constexpr uint32_t kBuildingBaked = 0x40636200u;
constexpr uint32_t kVehicleBaked = 0x40646200u;

// Each test gets a new manager that talks to a message server owned by the fixture and finds
// property lists through a fake property manager. Finished messages stay in the server until
// Finished() delivers them, so a test decides when they arrive. No stages and no painter are set
// here. A test that needs a bake to run sets its own, and takes it out again before that local
// object goes out of scope.
class BlockDataManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server gets its listener and is installed before the manager initializes. The tests
        // later send stage and completion messages through this same server and expect the manager
        // to react to them.
        mServer.AddHandlerFunction(&Record, this, Bake::kMsgBakeFinished, false, 0);
        SetMessageManager(&mServer);
        // The fixture holds one counted reference, given back in TearDown. A test may put another
        // manager in mManager as long as it shuts down and releases the old one and takes a
        // reference on the new one.
        mManager = new cBlockDataManager;
        mManager->AddRef();
        mManager->Initialize();
    }
    void TearDown() override
    {
        // Several tests have shut the manager down themselves by now, so Shutdown has to accept a
        // second call. It runs while the message server is still installed, and the server is
        // taken out only after the last reference is given back.
        mManager->Shutdown();
        mManager->Release();
        SetMessageManager(nullptr);
        // The application's property list outlives the test, so this setting is put back for the
        // tests that follow. A test that changes another setting restores it itself.
        AppPropertyList().SetBool(BlockData::kAppSkipBaked, false);
    }

    // Delivers the posted messages and returns the finished ones since the last call.
    std::vector<Bake::sBakeFinished> Finished()
    {
        // Posted messages reach Record only here. The swap then leaves mFinished empty, so a later
        // call reports nothing that was already returned, and a check for an empty result covers
        // just the steps since the previous call.
        mServer.ProcessQueue();
        std::vector<Bake::sBakeFinished> out;
        out.swap(mFinished);
        return out;
    }
    std::vector<Zo::ResourceKey> Queued() const
    {
        // The order of ListQueue is kept, because the tests compare it. Lower levels come first,
        // and a bake that is being prepared or painted comes before the waiting entries.
        std::vector<BlockData::sQueuedBake> list;
        mManager->ListQueue(list);
        std::vector<Zo::ResourceKey> keys;
        for (const auto& entry : list)
            keys.push_back(entry.mKey);
        return keys;
    }
    void MarkBaked(uint32_t instance, uint32_t group)
    {
        // The list is stored under the property list type, not under a kind such as kKindVehicle.
        // A bake key therefore finds its list by instance and group alone: {0x5, kKindVehicle,
        // 0x40646200} is baked once the list of instance 0x5 and group 0x40646200 says so.
        auto* list = new cPropertyList;
        list->AddRef();
        list->SetResourceKey({instance, kPropertyListTypeId, group});
        list->SetProperty(BlockData::kBaked, ZoVariant(true));
        mProperties.Add(list);
        // The property manager took its own reference in Add, so the list lives on after the
        // fixture's reference is gone.
        list->Release();
    }
    // A model list (instance, group) naming its model's key (none when the model's instance is 0).
    void AddModelList(uint32_t instance, uint32_t group, const Zo::ResourceKey& model)
    {
        auto* list = new cPropertyList;
        list->AddRef();
        list->SetResourceKey({instance, kPropertyListTypeId, group});
        // With a zero instance the property is left out altogether instead of being stored as a
        // key of zeros. This gives the tests a list that exists but names no model.
        if (model.mInstance != 0)
        {
            ZoVariant key;
            key.SetKey(ZoVariant::Key{{model.mInstance, model.mType, model.mGroup}});
            list->SetProperty(0x00F9EFBBu, key);
        }
        mProperties.Add(list);
        list->Release();
    }
    // The priority is the queue level, and a lower number is served first. Without an id the
    // request carries the default one, which is also the id that CancelBake needs in order to find
    // it.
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
    // The context is the fixture passed along when the handler was added. The message is decoded
    // into a plain value at once, so nothing of it is kept after the handler returns, and a
    // message that cannot be decoded is not recorded.
    static bool Record(uint32_t, Zo::Messaging::IMessageRC* message, void* context)
    {
        Bake::sBakeFinished finished;
        if (Bake::ReadBakeFinishedMessage(static_cast<OV::MessageBasicRC*>(message), finished))
            static_cast<BlockDataManagerTest*>(context)->mFinished.push_back(finished);
        return false;
    }
};

// A repeated request is merged only with an entry of the same key at the same level. Two requests
// at level 4 leave one entry, and a third at level 2 makes a second one. The merged request still
// returns true, and nothing is posted while the entries wait.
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
    // The entry of c already waits behind a and b, so the urgent request has to move it instead of
    // adding a fourth one. The order a, b, c becomes c, a, b.
    mManager->QueueBake(c, Params(4, Bake::kBakeUrgent | Bake::kBakeHighRes));
    EXPECT_EQ(Queued(), (std::vector<Zo::ResourceKey>{c, a, b}));
    std::vector<BlockData::sQueuedBake> list;
    mManager->ListQueue(list);
    // The entry was queued without flags and now carries kBakeHighRes, so the later request passes
    // on its flags as well as its place in the line.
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
    // IsQueued compares the key as it is given. Only QueueBake turns 0x40637E00 into 0x40636200,
    // so a caller that asks with the source group is told false although the bake is waiting.
    EXPECT_FALSE(mManager->IsQueued({0x77u, Bake::kKindBuilding, kBuildingSource}));
}

TEST_F(BlockDataManagerTest, AnAlreadyBakedKeyAnswersBakedUnqueuedUnlessForced)
{
    MarkBaked(0x5u, kVehicleBaked);
    const Zo::ResourceKey key{0x5u, Bake::kKindVehicle, kVehicleBaked};
    // Without the App's setting it is queued all the same.
    EXPECT_TRUE(mManager->QueueBake(key, Params(4)));
    EXPECT_EQ(mManager->GetQueueLength(), 1);
    // Emptying the queue makes the length of 0 below prove that the next request was not queued.
    // It also posts nothing: the single finished message read further down is the baked answer,
    // with no cancelled one before it.
    mManager->ClearQueue();

    AppPropertyList().SetBool(BlockData::kAppSkipBaked, true);
    // True means that the request was accepted, not that an entry was made. A caller that waits
    // for the result gets it from the finished message posted in place of an entry.
    EXPECT_TRUE(mManager->QueueBake(key, Params(4)));
    EXPECT_EQ(mManager->GetQueueLength(), 0);
    const auto finished = Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].mKey, key);
    EXPECT_EQ(finished[0].mStatus, eBakeStatus::kBaked);

    // The force flag wins over both the setting and the list's baked mark: the key is queued
    // again, and no immediate answer is posted.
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
    // Each row breaks a single rule. The first two groups differ from the valid 0x40636200 in one
    // byte: 0x30 instead of 0x40 at the top, then 0x71 instead of 0x62 in the third. The last row
    // has a group with the kind letter 'k' (0x6B) but a type that does not go with it.
    const sCase cases[] = {
        {"group below the model range", {0x1u, Bake::kKindBuilding, 0x30636200u}},
        {"part-set variant", {0x1u, Bake::kKindBuilding, 0x40637100u}},
        {"kind 'k' with a type that is not baked", {0x1u, 0x12345u, 0x406B6200u}},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        EXPECT_FALSE(mManager->QueueBake(c.mKey, Params(4)));
        // Reading the messages inside the loop empties the record for each row, so every refusal
        // is shown to post exactly one message of its own. The false result and the message go
        // together.
        const auto finished = Finished();
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].mStatus, eBakeStatus::kNoResult);
    }
    // Without the device the bakes draw on, a valid request is refused too.
    mManager->SetBakeDevice([] { return false; });
    EXPECT_FALSE(mManager->QueueBake({0x1u, Bake::kKindBuilding, kBuildingBaked}, Params(4)));
    const auto refused = Finished();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].mStatus, eBakeStatus::kNoResult);
    EXPECT_EQ(mManager->GetQueueLength(), 0);
}

// The headless client draws on its software device: its command line's "headless" switch does
// not keep a bake from queueing while the device is there.
TEST_F(BlockDataManagerTest, AHeadlessRunWithItsDeviceQueuesItsBakes)
{
    CommandLine headless("quillmoor -headless");
    SetCommandLine(&headless);
    // The fixture's manager was initialized before the switch was set. It is replaced so that a
    // manager that starts up under the headless command line is the one tested, and TearDown later
    // ends the new one.
    mManager->Shutdown();
    mManager->Release();
    mManager = new cBlockDataManager;
    mManager->AddRef();
    mManager->Initialize();
    mManager->SetBakeDevice([] { return true; });
    EXPECT_TRUE(mManager->QueueBake({0x1u, Bake::kKindBuilding, kBuildingBaked}, Params(4)));
    // The command line is a local object, so the global pointer to it is cleared before the test
    // returns.
    SetCommandLine(nullptr);
    EXPECT_TRUE(Finished().empty());
    EXPECT_EQ(Queued(), (std::vector<Zo::ResourceKey>{{0x1u, Bake::kKindBuilding, kBuildingBaked}}));
}

// The return value tells whether the queue is processing after the call. The pause counter goes 0,
// 1, 2, 1, 0 over the first four calls, so only the second resume returns true. The extra resume
// leaves it at 0 instead of making it negative, and so the last pause takes effect at once.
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
    // Without the pause, Update would take the front entry, find no stages to start it with and
    // drop it, and the count below would no longer be 3.
    mManager->SetQueueProcessing(false); // nothing starts
    mManager->Update();
    EXPECT_EQ(mManager->GetStatus()->mPending, 0);
    EXPECT_EQ(mManager->GetStatus()->mBusy, 0);
    mManager->QueueBake({0x1u, Bake::kKindBuilding, kBuildingBaked}, Params(4));
    mManager->QueueBake({0x2u, Bake::kKindBuilding, kBuildingBaked}, Params(7));
    mManager->QueueBake({0x3u, Bake::kKindVehicle, kVehicleBaked}, Params(0));
    // The counts are read after an Update, which brings the status block up to date. The three
    // entries lie on levels 4, 7 and 0, so mPending adds up the levels.
    mManager->Update();
    EXPECT_EQ(mManager->GetStatus()->mPending, 3);
}

TEST_F(BlockDataManagerTest, CancellingPostsCancelledExceptForAKeysRemoval)
{
    const Zo::ResourceKey a{0x1u, Bake::kKindBuilding, kBuildingBaked};
    const Zo::ResourceKey b{0x2u, Bake::kKindBuilding, kBuildingBaked};
    constexpr uint32_t kGroup = 0x609B763u;
    // The group id is shared by a at level 4 and b at level 5, while a also waits at level 6 under
    // the default id. Cancelling the group must therefore take two entries with different keys and
    // leave one whose key it has just cancelled elsewhere.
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

    // The key a is still queued, but under the default id. CancelBake needs both the key and the
    // id to match, so it finds nothing and returns false.
    EXPECT_FALSE(mManager->CancelBake(a, kGroup));
    // Cancelling by key ignores the id and posts nothing, unlike the cancels by group and by key
    // with id around it. A caller that relies on a finished message will not get one from this
    // path.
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
    // Both calls give the same list, but they are treated differently: the reference from
    // FindPartList is released below, while the pointer from GetModelPropertyList is only compared
    // and not released.
    EXPECT_EQ(list, mManager->GetModelPropertyList(0x44u, 0x40626000u));
    list->Release();
    EXPECT_EQ(view->FindPartList(0x45u, 0x40626000u), nullptr);

    // No record: the default box and false.
    float box[6] = {};
    EXPECT_FALSE(view->GetPartBounds(0x44u, 0x40626000u, nullptr, 0, box));
    EXPECT_FLOAT_EQ(box[0], -0.1f);
    EXPECT_FLOAT_EQ(box[5], 0.1f);
}

TEST_F(BlockDataManagerTest, ThePublishedBakedStateIsCopiedToANewKeyOnly)
{
    const Zo::ResourceKey from{0x5u, Bake::kKindVehicle, kVehicleBaked};
    const Zo::ResourceKey to{0x6u, Bake::kKindVehicle, kVehicleBaked};
    // The source has to pass two conditions in turn, baked and then published, and each is tested
    // while the next is still missing. After that the target has to lie in the same group and have
    // no list of its own.
    EXPECT_FALSE(mManager->CopyBakeState(from, to)); // not baked
    MarkBaked(0x5u, kVehicleBaked);
    EXPECT_FALSE(mManager->CopyBakeState(from, to)); // baked, not published
    cPropertyList* source = nullptr;
    ASSERT_TRUE(mProperties.GetPropertyList(0x5u, kVehicleBaked, source));
    // This property is what turns a baked list into a published one for CopyBakeState. The second
    // property, 0x777, has no part in the decision and is there to show that the rest of the list
    // is copied too.
    source->SetProperty(0x066FADBDu, ZoVariant(true));
    source->SetProperty(0x777u, ZoVariant(int32_t(3)));
    source->Release();
    EXPECT_FALSE(mManager->CopyBakeState(from, {0x6u, Bake::kKindVehicle, kBuildingBaked})); // another group
    EXPECT_TRUE(mManager->CopyBakeState(from, to));
    cPropertyList* copy = nullptr;
    ASSERT_TRUE(mProperties.GetPropertyList(0x6u, kVehicleBaked, copy));
    int32_t value = 0;
    EXPECT_TRUE(cPropertyList::GetInt32(copy, 0x777u, value));
    EXPECT_EQ(value, 3);
    copy->Release();
    // The first copy gave the target a list, so the same call now fails. An existing list is not
    // overwritten.
    EXPECT_FALSE(mManager->CopyBakeState(from, to)); // the key has its list now
}

// The lookup goes from the list to the model key it names, and from there to a new group. For list
// 0x10 the model is {0x81, 0x40627E34}. The third byte 0x7E becomes 0x61, the letter 'a', and the
// low byte 0x34 becomes 0, which gives 0x40626100. That key is returned only if a registered
// database holds it.
TEST_F(BlockDataManagerTest, TheBakedKeyIsTheListsModelKeyAsAnAVariantWithoutItsLowByteWhenADatabaseHoldsIt)
{
    // The folder holds the 'a' key of model 0x81 and, for model 0x82, only its key as named.
    FolderResources resources(u"mdl", 0x2F4E681Bu, {"0x40626100!0x00000081.mdl", "0x40627e34!0x00000082.mdl"});
    ASSERT_TRUE(resources.IsReady());
    AddModelList(0x10u, 0x40627E00u, {0x81u, 0x2F4E681Bu, 0x40627E34u});
    AddModelList(0x11u, 0x40627E00u, {0x82u, 0x2F4E681Bu, 0x40627E34u});
    AddModelList(0x12u, 0x40627E00u, {}); // a list without the model key

    // A key that no lookup could produce. Finding it unchanged after a failed call proves that
    // GetBakedKey writes its output only when it succeeds.
    const Zo::ResourceKey untouched{0xEEu, 0xEEu, 0xEEu};
    struct
    {
        uint32_t mInstance;
        bool mFound;
        Zo::ResourceKey mKey;
    } const cases[] = {
        {0x10u, true, {0x81u, 0x2F4E681Bu, 0x40626100u}},
        {0x11u, false, untouched}, // only the key as named is held
        {0x12u, false, untouched},
        {0x13u, false, untouched}, // no list
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mInstance);
        Zo::ResourceKey out = untouched;
        EXPECT_EQ(mManager->GetBakedKey(c.mInstance, 0x40627E00u, out), c.mFound);
        EXPECT_EQ(out, c.mKey);
    }
}

TEST_F(BlockDataManagerTest, ASwatchKeyResolvesToItsBakedKeyOrItselfAndAnUnbakedModelIsQueued)
{
    // Building 0x21's model 0x91 is baked (the folder holds its 'a' key 0x40636100); building
    // 0x22's model 0x92 is not; building 0x23 has no list.
    FolderResources resources(u"mdl", 0x2F4E681Bu, {"0x40636100!0x00000091.mdl"});
    ASSERT_TRUE(resources.IsReady());
    AddModelList(0x21u, kBuildingSource, {0x91u, 0x2F4E681Bu, 0x40637E34u});
    AddModelList(0x22u, kBuildingSource, {0x92u, 0x2F4E681Bu, 0x40637E34u});

    // The three rows are a baked model, a model without a bake and a building without a list. The
    // second and third both resolve to the key asked for, and what sets them apart is the queue:
    // only the building that has a list gets a bake.
    struct
    {
        uint32_t mInstance;
        bool mHasKey;
        Zo::ResourceKey mResolved;
        std::vector<Zo::ResourceKey> mQueued;
    } const cases[] = {
        {0x21u, true, {0x91u, 0x2F4E681Bu, 0x40636100u}, {}},
        // Unbaked: its own key is shown and its bake queued under its baked group.
        {0x22u, false, {0x22u, Bake::kKindBuilding, kBuildingSource}, {{0x22u, Bake::kKindBuilding, kBuildingBaked}}},
        {0x23u, false, {0x23u, Bake::kKindBuilding, kBuildingSource}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mInstance);
        const Zo::ResourceKey key{c.mInstance, Bake::kKindBuilding, kBuildingSource};
        // The same key is asked with 1 and with 0 as the second argument. With 0 the answer is
        // false even for building 0x21, whose baked key is held.
        EXPECT_EQ(mManager->HasKey(key, 1), c.mHasKey);
        EXPECT_FALSE(mManager->HasKey(key, 0));
        Zo::ResourceKey out{0xEEu, 0xEEu, 0xEEu};
        // ResolveKey returns true in all three rows, so its result does not tell a baked key from
        // a fallback. Only the key written to out does.
        EXPECT_TRUE(mManager->ResolveKey(key, 0x2EA8FB98u, 257, 4, out));
        EXPECT_EQ(out, c.mResolved);
        EXPECT_EQ(Queued(), c.mQueued);
        std::vector<BlockData::sQueuedBake> list;
        mManager->ListQueue(list);
        if (!list.empty())
        {
            // The bake that ResolveKey asks for takes the level passed in, 4, and adds the urgent
            // and high-resolution flags by itself. It keeps the default id.
            EXPECT_EQ(list[0].mParams, Params(4, Bake::kBakeUrgent | Bake::kBakeHighRes));
        }
        // Each row compares the whole queue, so the entry of one row must not be left for the
        // next.
        mManager->ClearQueue();
    }
    EXPECT_TRUE(Finished().empty());
}

bool OneBoxModel(const Zo::ResourceKey& key, BlockData::sGeometryModel& out)
{
    if (key.mInstance != 0x31u)
        return false;
    out.mModelType = 0xC0B74287u; // "VehicleHarvester" (FNV-1, Python)
    out.mParts.resize(1);
    return true;
}

TEST_F(BlockDataManagerTest, AQueuedVehicleGetsItsGeometryInfoUnderItsBakedKey)
{
    cBlockDataManager::SetGeometryModelSource(&OneBoxModel);
    // The geometry info is made within QueueBake: the list is looked up below without an Update in
    // between. It lies under the baked group 0x40646200, although the request named 0x40647E00.
    EXPECT_TRUE(mManager->QueueBake({0x31u, Bake::kKindVehicle, 0x40647E00u}, Params(4)));
    EXPECT_TRUE(mManager->QueueBake({0x32u, Bake::kKindVehicle, 0x40647E00u}, Params(4))); // no model data
    // The source is a static setting shared by all managers, so it is cleared as soon as the
    // requests are made and before an assertion can leave the test early.
    cBlockDataManager::SetGeometryModelSource(nullptr);
    cPropertyList* list = nullptr;
    ASSERT_TRUE(mProperties.GetPropertyList(0x31u, kVehicleBaked, list));
    uint32_t value = 0;
    EXPECT_TRUE(cPropertyList::GetUInt32(list, BlockData::kGeoClass, value));
    EXPECT_EQ(value, 0xE93193FEu);
    list->Release();
    // The vehicle without model data was still accepted for baking, but it gets no list, not even
    // an empty one.
    EXPECT_FALSE(mProperties.GetPropertyList(0x32u, kVehicleBaked, list));
}

TEST_F(BlockDataManagerTest, APaintBakeJobIsHeldUntilItEnds)
{
    auto* first = new cPaintBakeJob;
    first->AddRef();
    auto* second = new cPaintBakeJob;
    second->AddRef();
    EXPECT_TRUE(mManager->QueueBakeJob(first));
    // One reference belongs to the test and one to the manager. The tests use this count to see
    // whether the manager still holds a job: 2 while it does, 1 once it has let go.
    EXPECT_EQ(first->mUseCount, 2);
    // There is a single slot, and the second job is refused, not queued behind the first. Its
    // count stays at 1, because a refused job is not kept.
    EXPECT_FALSE(mManager->QueueBakeJob(second)); // the first still runs
    first->mbFinished = true;
    mManager->Update();
    EXPECT_EQ(first->mUseCount, 1); // let go once done
    EXPECT_TRUE(mManager->QueueBakeJob(second));
    // No Update follows this line, so it is QueueBakeJob itself that has to notice the cancelled
    // job in the slot, drop it and take the new one.
    second->mbCancelled = true;
    auto* third = new cPaintBakeJob;
    third->AddRef();
    EXPECT_TRUE(mManager->QueueBakeJob(third)); // a cancelled job is dropped first
    EXPECT_EQ(second->mUseCount, 1);
    first->Release();
    second->Release();
    // The manager still holds the third job at this point. The test gives back its own reference,
    // and the manager's goes when TearDown shuts it down.
    third->Release();
}

TEST_F(BlockDataManagerTest, AHeldPaintBakeJobThatNothingRunsIsCancelledAtTheNextUpdate)
{
    // Nothing runs the paint bake of a held job: left running it would keep a save waiting.
    auto* job = new cPaintBakeJob;
    job->AddRef();
    ASSERT_TRUE(mManager->QueueBakeJob(job));
    // No painter is set, so this Update has nobody to hand the job to. It marks the job cancelled
    // and frees the slot in the same step, which is why the next job is accepted right after it.
    mManager->Update();
    EXPECT_TRUE(job->mbCancelled);
    EXPECT_FALSE(job->mbFinished); // not reported as done
    EXPECT_EQ(job->mUseCount, 1);  // let go
    auto* next = new cPaintBakeJob;
    next->AddRef();
    EXPECT_TRUE(mManager->QueueBakeJob(next));
    mManager->Update();
    EXPECT_TRUE(next->mbCancelled);
    job->Release();
    next->Release();
}

TEST_F(BlockDataManagerTest, ACreatureIsBakedWhenItsMainListIsAndWithTheAppsSettingItsLevelTwoList)
{
    // The level lies in the top byte of the group: 0x40, 0x41 and 0x42 for levels 0, 1 and 2. The
    // request names level 1, yet the answer comes from the level-0 list 0x40626200, so no list at
    // level 1 is needed for a creature to count as baked.
    const Zo::ResourceKey creature{0x9u, Bake::kKindCreature, 0x41626200u}; // level 1 asked
    EXPECT_FALSE(mManager->IsBaked(creature, false));
    MarkBaked(0x9u, 0x40626200u); // the level-0 list
    EXPECT_TRUE(mManager->IsBaked(creature, false));
    // With this setting the level-0 list alone is no longer enough. The answer turns false until
    // the list under 0x42626200 is marked baked as well.
    AppPropertyList().SetBool(BlockData::kAppCheckLevelTwo, true);
    EXPECT_FALSE(mManager->IsBaked(creature, false));
    MarkBaked(0x9u, 0x42626200u);
    EXPECT_TRUE(mManager->IsBaked(creature, false));
    AppPropertyList().SetBool(BlockData::kAppCheckLevelTwo, false);
    // Other kinds: the high-resolution flag counts only when asked.
    MarkBaked(0xAu, kBuildingBaked);
    // MarkBaked stores no high-resolution flag. The same list is therefore baked for a plain
    // question and not baked when high resolution is asked for.
    EXPECT_TRUE(mManager->IsBaked({0xAu, Bake::kKindBuilding, kBuildingBaked}, false));
    EXPECT_FALSE(mManager->IsBaked({0xAu, Bake::kKindBuilding, kBuildingBaked}, true));
    EXPECT_TRUE(mManager->IsBakedOrQueued({0xAu, Bake::kKindBuilding, kBuildingBaked}));
}

// Bake stages that record what they are asked and accept or refuse model bakes.
class RecordingStages final : public BlockData::IBakeStages
{
public:
    // Returning true makes the entry the current bake, which then lasts until a completion message
    // or the rendered-nothing message arrives. The stages do not report an end on their own here,
    // so a test decides when the bake is over.
    bool StartModelBake(const Zo::ResourceKey& key, const BakeParams&) override
    {
        mStarted.push_back(key);
        return mAccept;
    }
    bool RequestCreatureBake(const Zo::ResourceKey& key, const BakeParams&) override
    {
        mCreatures.push_back(key);
        return true;
    }
    bool HandleStageMessage(uint32_t id, Zo::Messaging::IMessageRC*) override
    {
        mMessages.push_back(id);
        return true;
    }
    bool BakeSprites(cPropertyList* list, uint32_t) override
    {
        mSprites.push_back(list);
        // The ordinal is read at the moment of the call, so a value stored after the sprites were
        // asked for would show up as -1. It also stays -1 when the list has no ordinal.
        int32_t ordinal = -1;
        cPropertyList::GetInt32(list, BlockData::kFloraOrdinal, ordinal);
        mSpriteOrdinals.push_back(ordinal);
        return true;
    }
    bool mAccept = true;
    std::vector<cPropertyList*> mSprites;
    std::vector<int32_t> mSpriteOrdinals; // the flora ordinal each list held when asked
    std::vector<Zo::ResourceKey> mStarted;
    std::vector<Zo::ResourceKey> mCreatures;
    std::vector<uint32_t> mMessages;
};

TEST_F(BlockDataManagerTest, LevelZeroStartsBeforeLevelFourAndOneEntryAFrame)
{
    RecordingStages stages;
    mManager->SetStages(&stages);
    const Zo::ResourceKey a{0x1u, Bake::kKindBuilding, kBuildingBaked};
    const Zo::ResourceKey b{0x2u, Bake::kKindBuilding, kBuildingBaked};
    mManager->QueueBake(a, Params(4));
    mManager->QueueBake(b, Params(0));
    mManager->Update();
    // Entry b was queued second but lies on level 0, so it starts before a on level 4. The second
    // Update below starts nothing, because one bake holds the queue until it ends.
    EXPECT_EQ(stages.mStarted, (std::vector<Zo::ResourceKey>{b}));
    EXPECT_TRUE(mManager->IsBaking());
    mManager->Update(); // still baking b: nothing else starts
    EXPECT_EQ(stages.mStarted.size(), 1u);
    Zo::ResourceKey current;
    ASSERT_TRUE(mManager->GetCurrentBake(current));
    EXPECT_EQ(current, b);
    // The count includes the running bake: b is being baked and a is waiting, which makes 2.
    EXPECT_EQ(mManager->GetStatus()->mPending, 2);
    // A bake through its own job runs to its end.
    EXPECT_FALSE(mManager->CancelBake(b, Bake::kDefaultParamsId));
    EXPECT_TRUE(mManager->IsBaking());
    // The stages object is a local of the test, while the manager lives until TearDown. It is
    // taken out here so that the shutdown cannot reach an object that is gone.
    mManager->SetStages(nullptr);
}

// The list is marked baked only after the request was queued, so the check has to happen again
// when the entry reaches the front. The entry then goes away without a bake and without a message,
// unlike an already baked key answered at request time.
TEST_F(BlockDataManagerTest, AnEntryFoundBakedAtTheFrontIsDroppedSilently)
{
    RecordingStages stages;
    mManager->SetStages(&stages);
    const Zo::ResourceKey baked{0x5u, Bake::kKindVehicle, kVehicleBaked};
    mManager->QueueBake(baked, Params(4));
    MarkBaked(0x5u, kVehicleBaked);
    mManager->Update();
    EXPECT_TRUE(stages.mStarted.empty());
    EXPECT_EQ(mManager->GetQueueLength(), 0);
    EXPECT_TRUE(Finished().empty());
    mManager->SetStages(nullptr);
}

// The request was accepted, so its caller expects an answer. When the bake cannot be started, one
// Update takes the entry off the queue and posts kNoResult for it, so it does not block the
// entries behind it.
TEST_F(BlockDataManagerTest, ABakeThatCannotStartEndsWithoutAResult)
{
    const Zo::ResourceKey key{0x6u, Bake::kKindBuilding, kBuildingBaked};
    mManager->QueueBake(key, Params(4));
    mManager->Update(); // no stages
    const auto finished = Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].mKey, key);
    EXPECT_EQ(finished[0].mStatus, eBakeStatus::kNoResult);
    EXPECT_EQ(mManager->GetQueueLength(), 0);
}

// A bake whose mode renders nothing gets no completion from the stages; the render tells the
// queue, which ends the entry without a result and goes on with the next.
TEST_F(BlockDataManagerTest, ARenderedBakeWhoseModeDrawsNothingEndsWithoutAResult)
{
    RecordingStages stages;
    mManager->SetStages(&stages);
    const Zo::ResourceKey key{0x9u, Bake::kKindBuilding, kBuildingBaked};
    const Zo::ResourceKey next{0xAu, Bake::kKindBuilding, kBuildingBaked};
    mManager->QueueBake(key, Params(4, Bake::kBakeForce));
    mManager->QueueBake(next, Params(4, Bake::kBakeForce));
    mManager->Update();
    ASSERT_TRUE(mManager->IsBaking());
    mServer.Post(Bake::kMsgBakeRenderedNothing, nullptr, 0);
    // Post only places the message in the server's queue, and the manager hears of it during this
    // call. It stops baking at once, and the answer for the entry is checked after the next
    // Update.
    mServer.ProcessQueue();
    EXPECT_FALSE(mManager->IsBaking());
    mManager->Update();
    const auto finished = Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].mKey, key);
    EXPECT_EQ(finished[0].mStatus, eBakeStatus::kNoResult);
    mManager->Update();
    EXPECT_EQ(stages.mStarted, (std::vector<Zo::ResourceKey>{key, next})); // the queue goes on
    mManager->SetStages(nullptr);
}

TEST_F(BlockDataManagerTest, ACompletedBakePostsBakedOnceAndMarksItsList)
{
    RecordingStages stages;
    mManager->SetStages(&stages);
    auto* list = new cPropertyList;
    list->AddRef();
    list->SetResourceKey({0x7u, kPropertyListTypeId, kBuildingBaked});
    // The mark starts as false, so that finding it true at the end can only come from the
    // completed bake.
    list->SetProperty(BlockData::kBaked, ZoVariant(false));
    mProperties.Add(list);
    const Zo::ResourceKey key{0x7u, Bake::kKindBuilding, kBuildingBaked};
    mManager->QueueBake(key, Params(4, Bake::kBakeForce));
    mManager->Update();
    ASSERT_TRUE(mManager->IsBaking());
    // A stage message goes to the stages; the completion ends the entry.
    mServer.Send(0x2458018u, nullptr);
    EXPECT_EQ(stages.mMessages, (std::vector<uint32_t>{0x2458018u}));
    mServer.Send(BlockData::kMsgBakeComplete, nullptr);
    EXPECT_FALSE(mManager->IsBaking());
    // The completion message ends the bake at once, while the finished message is read after this
    // Update. One completion gives exactly one finished message and raises the completion counter
    // by one.
    mManager->Update();
    const auto finished = Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].mStatus, eBakeStatus::kBaked);
    bool baked = false;
    EXPECT_TRUE(cPropertyList::GetBool(list, BlockData::kBaked, baked));
    EXPECT_TRUE(baked);
    EXPECT_EQ(mManager->GetStatus()->mCompletions, 1u);
    // A completion while idle does nothing.
    mServer.Send(BlockData::kMsgBakeComplete, nullptr);
    EXPECT_TRUE(Finished().empty());
    list->Release();
    mManager->SetStages(nullptr);
}

TEST_F(BlockDataManagerTest, CreatureRequestsGoToTheStagesCreaturePath)
{
    RecordingStages stages;
    mManager->SetStages(&stages);
    // A creature never becomes an entry of this queue by way of QueueBake. The request goes to the
    // stages within the call, and the queue length stays 0 although the result is true.
    EXPECT_TRUE(mManager->QueueBake({0x8u, Bake::kKindCreature, 0x40627E00u}, Params(4)));
    EXPECT_EQ(stages.mCreatures.size(), 1u);
    EXPECT_EQ(mManager->GetQueueLength(), 0);
    mManager->SetStages(nullptr);
}


// A painter that records what it is handed and ends requests when the test says so.
struct RecordingPaint final : BlockData::IPaintBakes
{
    // The call is recorded before it is accepted or refused, so mStarted counts attempts. A
    // request that is refused and tried again appears twice.
    bool StartPaint(cPaintBakeJob* request) override
    {
        mStarted.push_back(request);
        return mbAccept;
    }
    void UpdatePaint(cPaintBakeJob* request) override { ++mUpdates[request]; }
    // The request is marked cancelled here, as the painter would do it. A manager that wants to
    // paint the same request again later has to undo that mark first.
    void CancelPaint(cPaintBakeJob* request) override
    {
        mCancelled.push_back(request);
        request->mbCancelled = true;
    }
    // This tells two kinds of refusal apart. When StartPaint fails while the painter is busy, the
    // request waits and is tried again; when it fails while the painter is free, the request is
    // ended.
    bool IsPainterBusy() override { return mbBusy; }
    bool mbAccept = true;
    bool mbBusy = false; // painting someone else's request
    std::vector<cPaintBakeJob*> mStarted;
    std::vector<cPaintBakeJob*> mCancelled;
    std::map<cPaintBakeJob*, int> mUpdates;
};

// The caller receives the one reference taken here and has to release it. The texture key is
// stored as instance, type and group, and GetCurrentBake reports it for a request that has no
// entry of its own.
cPaintBakeJob* NewRequest(uint32_t instance)
{
    auto* request = new cPaintBakeJob;
    request->AddRef();
    request->mTextureKey[0] = instance;
    request->mTextureKey[1] = 0x2F4E681Cu;
    request->mTextureKey[2] = 0x40622900u;
    return request;
}

// A painted entry of the key queued with the flags, started and painted to its end.
void PaintToTheEnd(cBlockDataManager& manager, const Zo::ResourceKey& key, uint16_t flags)
{
    RecordingPaint paint;
    manager.SetPaintBakes(&paint);
    cPaintBakeJob* request = NewRequest(key.mInstance);
    BakeParams params;
    params.mPriority = 4;
    params.mFlags = flags;
    // A failed assertion in a helper leaves only the helper, and the calling test goes on. The
    // steps below need the entry to be in the queue.
    ASSERT_TRUE(manager.EnqueueModelBake(key, params, request));
    // The first Update starts the painting. The request is then marked finished by hand, and the
    // second Update sees the mark and ends the entry, including the marks and saves that follow a
    // finished bake.
    manager.Update();
    request->mbFinished = true;
    manager.Update();
    manager.SetPaintBakes(nullptr);
    request->Release();
}

// A painted entry of the creature queued and started with the painter (one reference on the
// request for the caller).
cPaintBakeJob* StartPaintedEntry(cBlockDataManager& manager, RecordingPaint& paint, const Zo::ResourceKey& creature)
{
    manager.SetPaintBakes(&paint);
    cPaintBakeJob* request = NewRequest(creature.mInstance);
    // The parameters are default-built, so the entry can later be cancelled under
    // kDefaultParamsId. The manager takes its own reference on the request, and the one from
    // NewRequest goes to the caller.
    manager.EnqueueModelBake(creature, BakeParams{}, request);
    manager.Update();
    return request;
}

TEST_F(BlockDataManagerTest, TheEditedModelsRequestIsPaintedAndEndsWithoutAFinishedMessage)
{
    RecordingPaint paint;
    mManager->SetPaintBakes(&paint);
    cPaintBakeJob* request = NewRequest(0x51u);
    ASSERT_TRUE(mManager->QueueBakeJob(request));
    EXPECT_TRUE(paint.mStarted.empty()); // handed over by the next frame's step
    mManager->Update();
    ASSERT_EQ(paint.mStarted, (std::vector<cPaintBakeJob*>{request}));
    EXPECT_TRUE(mManager->IsBaking());
    Zo::ResourceKey current;
    ASSERT_TRUE(mManager->GetCurrentBake(current));
    EXPECT_EQ(current, (Zo::ResourceKey{0x51u, 0x2F4E681Cu, 0x40622900u}));
    // A second request waits its turn; a queued building does not start while it paints.
    cPaintBakeJob* second = NewRequest(0x52u);
    EXPECT_FALSE(mManager->QueueBakeJob(second));
    mManager->QueueBake({0x1u, Bake::kKindBuilding, kBuildingBaked}, Params(0));
    mManager->Update();
    // The first Update only hands the request over, and the second is the first to call
    // UpdatePaint, so the count is 1 after two frames. The building waits meanwhile, although it
    // lies on level 0.
    EXPECT_EQ(paint.mUpdates[request], 1);
    EXPECT_EQ(paint.mStarted.size(), 1u);
    request->mbFinished = true; // the painter's end
    mManager->Update();
    EXPECT_EQ(request->mUseCount, 1); // let go
    // This one Update ends the painted request and moves on to the building, which fails for want
    // of stages. The single message is the building's, because the edited model's request ends
    // without one.
    EXPECT_TRUE(Finished().size() == 1u); // only the building's (it cannot start: no stages)
    EXPECT_TRUE(mManager->QueueBakeJob(second));
    mManager->Update();
    EXPECT_EQ(paint.mStarted.back(), second);
    EXPECT_EQ(mManager->GetStatus()->mPaintCompletions, 0u); // the live request counts no bake
    // The second request is still being painted, and the painter is a local object. Shutting down
    // here lets the manager drop both while the painter still exists.
    mManager->Shutdown();
    request->Release();
    second->Release();
}

TEST_F(BlockDataManagerTest, ARefusedEditedModelRequestIsLoggedWithTheRequestThatHoldsTheSlot)
{
    RecordingPaint paint;
    mManager->SetPaintBakes(&paint);
    cPaintBakeJob* held = NewRequest(0x51u);
    cPaintBakeJob* second = NewRequest(0x52u);
    ASSERT_TRUE(mManager->QueueBakeJob(held));
    // Log lines are collected only between the two capture calls. The refusal has to write exactly
    // one line, naming first the request that is refused and then the one that holds the slot.
    AppLogCapture(true);
    EXPECT_FALSE(mManager->QueueBakeJob(second));
    const std::vector<std::string> lines = AppLogLines();
    AppLogCapture(false);
    EXPECT_EQ(lines, (std::vector<std::string>{"block data: the edited model's paint request for 0x40622900!0x00000052 "
                                               "is refused: the one for 0x40622900!0x00000051 is still held"}));
    EXPECT_EQ(second->mUseCount, 1); // not kept
    mManager->Shutdown();
    held->Release();
    second->Release();
}

TEST_F(BlockDataManagerTest, TheBakesOwnPaintsArePaintedOneAfterTheOtherInTheOrderTheyCame)
{
    RecordingPaint paint;
    mManager->SetPaintBakes(&paint);
    cPaintBakeJob* first = NewRequest(0x71u);
    cPaintBakeJob* second = NewRequest(0x72u);
    // A null request is refused and does not enter the line, so the waiting counts below are not
    // affected.
    EXPECT_FALSE(mManager->QueueOwnPaint(nullptr));
    ASSERT_TRUE(mManager->QueueOwnPaint(first));
    ASSERT_TRUE(mManager->QueueOwnPaint(second)); // not refused while the first waits
    EXPECT_EQ(first->mUseCount, 2);
    EXPECT_EQ(second->mUseCount, 2);
    mManager->Update();
    ASSERT_EQ(paint.mStarted, (std::vector<cPaintBakeJob*>{first}));
    Zo::ResourceKey current;
    ASSERT_TRUE(mManager->GetCurrentBake(current));
    EXPECT_EQ(current, (Zo::ResourceKey{0x71u, 0x2F4E681Cu, 0x40622900u}));
    // The request being painted is not counted as waiting. Of the two queued paints only the
    // second is left in the line.
    EXPECT_EQ(mManager->GetWaitingPaintCount(), 1u);
    mManager->Update(); // still painting: the second waits
    EXPECT_EQ(paint.mStarted.size(), 1u);
    first->mbFinished = true;
    mManager->Update();
    EXPECT_EQ(first->mUseCount, 1); // let go once done
    // The Update that lets go of the first paint also starts the second one, so no frame is lost
    // between them.
    EXPECT_EQ(paint.mStarted, (std::vector<cPaintBakeJob*>{first, second}));
    ASSERT_TRUE(mManager->GetCurrentBake(current));
    EXPECT_EQ(current.mInstance, 0x72u);
    second->mbFinished = true;
    mManager->Update();
    EXPECT_EQ(second->mUseCount, 1);
    EXPECT_FALSE(mManager->IsBaking());
    EXPECT_EQ(mManager->GetWaitingPaintCount(), 0u);
    EXPECT_TRUE(Finished().empty()); // they end without a finished message
    // This counter is raised by painted entries that end as baked. Neither an own paint nor the
    // edited model's request changes it.
    EXPECT_EQ(mManager->GetStatus()->mPaintCompletions, 0u);
    mManager->Shutdown();
    first->Release();
    second->Release();
}

TEST_F(BlockDataManagerTest, TheEditedModelsRequestTakesTheSlotOfAnOwnPaintWhichIsPaintedAgainAfterIt)
{
    RecordingPaint paint;
    mManager->SetPaintBakes(&paint);
    cPaintBakeJob* creature = NewRequest(0x71u);
    ASSERT_TRUE(mManager->QueueOwnPaint(creature));
    mManager->Update();
    ASSERT_EQ(paint.mStarted, (std::vector<cPaintBakeJob*>{creature}));
    // The editor's request is held and the painted entry makes way: its painting stops, the
    // request itself stays wanted, at the front of its line.
    cPaintBakeJob* edited = NewRequest(0x51u);
    ASSERT_TRUE(mManager->QueueBakeJob(edited));
    EXPECT_EQ(paint.mCancelled, (std::vector<cPaintBakeJob*>{creature}));
    // The painter's CancelPaint has just marked this request as cancelled, and yet it still counts
    // as running. Stopping the painting and giving up the request are separate here: the manager
    // takes the mark back, so the owner of the request does not see it end.
    EXPECT_TRUE(creature->IsRunning());
    EXPECT_FALSE(mManager->IsBaking());
    // The one waiting paint is the displaced creature. The edited model's request has its own slot
    // and is not counted in this line.
    EXPECT_EQ(mManager->GetWaitingPaintCount(), 1u);
    cPaintBakeJob* later = NewRequest(0x72u);
    ASSERT_TRUE(mManager->QueueOwnPaint(later));
    mManager->Update();
    EXPECT_EQ(paint.mStarted, (std::vector<cPaintBakeJob*>{creature, edited}));
    mManager->Update(); // none of the own paints starts while the editor's is held
    EXPECT_EQ(paint.mStarted.size(), 2u);
    EXPECT_TRUE(Finished().empty()); // nothing is announced for the displaced paint
    edited->mbFinished = true;
    mManager->Update();
    EXPECT_EQ(edited->mUseCount, 1);
    // The displaced creature starts again before the later request, although that one was already
    // waiting. It went back to the front of the line and kept its turn.
    EXPECT_EQ(paint.mStarted, (std::vector<cPaintBakeJob*>{creature, edited, creature}));
    creature->mbFinished = true;
    mManager->Update();
    EXPECT_EQ(creature->mUseCount, 1);
    EXPECT_EQ(paint.mStarted, (std::vector<cPaintBakeJob*>{creature, edited, creature, later}));
    mManager->Shutdown();
    // The later paint was being painted when the shutdown came. It is marked cancelled before it
    // is released, so an owner that still holds it can see that it will not be finished.
    EXPECT_TRUE(later->mbCancelled); // ended by the shutdown
    EXPECT_EQ(later->mUseCount, 1);
    creature->Release();
    edited->Release();
    later->Release();
}

TEST_F(BlockDataManagerTest, AnOwnPaintCancelledWhileItWaitsIsNeverPainted)
{
    RecordingPaint paint;
    mManager->SetPaintBakes(&paint);
    cPaintBakeJob* first = NewRequest(0x71u);
    cPaintBakeJob* second = NewRequest(0x72u);
    cPaintBakeJob* third = NewRequest(0x73u);
    ASSERT_TRUE(mManager->QueueOwnPaint(first));
    ASSERT_TRUE(mManager->QueueOwnPaint(second));
    ASSERT_TRUE(mManager->QueueOwnPaint(third));
    mManager->Update();
    // The owner only sets the mark and does not tell the manager. The next Update removes the
    // request from the middle of the line, even though another paint is running, and the waiting
    // count drops from 2 to 1.
    second->mbCancelled = true; // its owner's cancel
    mManager->Update();
    EXPECT_EQ(second->mUseCount, 1); // out of the line
    EXPECT_EQ(mManager->GetWaitingPaintCount(), 1u);
    first->mbFinished = true;
    mManager->Update();
    EXPECT_EQ(paint.mStarted, (std::vector<cPaintBakeJob*>{first, third}));
    // While the painter is busy with someone else's painting the front paint waits.
    third->mbFinished = true;
    paint.mbBusy = true;
    cPaintBakeJob* fourth = NewRequest(0x74u);
    ASSERT_TRUE(mManager->QueueOwnPaint(fourth));
    mManager->Update();
    // In this Update the third paint ends, but the fourth does not start, because the painter
    // reports that it is busy. The count of starts stays at 2 until the painter is free.
    EXPECT_EQ(paint.mStarted.size(), 2u);
    paint.mbBusy = false;
    mManager->Update();
    EXPECT_EQ(paint.mStarted.back(), fourth);
    // One that nothing paints ends cancelled rather than hold the line.
    paint.mbAccept = false;
    fourth->mbFinished = true;
    cPaintBakeJob* fifth = NewRequest(0x75u);
    ASSERT_TRUE(mManager->QueueOwnPaint(fifth));
    mManager->Update();
    mManager->Update();
    EXPECT_TRUE(fifth->mbCancelled);
    EXPECT_FALSE(fifth->mbFinished);
    EXPECT_EQ(fifth->mUseCount, 1);
    EXPECT_FALSE(mManager->IsBaking());
    EXPECT_TRUE(Finished().empty());
    mManager->Shutdown();
    for (cPaintBakeJob* request : {first, second, third, fourth, fifth})
        request->Release();
}

TEST_F(BlockDataManagerTest, APaintedEntryEndsOnceByItsRequestsEnd)
{
    const Zo::ResourceKey creature{0x61u, Bake::kKindCreature, 0x40626200u};
    struct Case
    {
        bool mAccept;
        bool mDone; // else cancelled by the painter
        eBakeStatus mStatus;
    };
    // The rows give the three ways in which a painted entry can end: the request finishes, the
    // painter cancels it, or the painter does not take it while it is free. Each has its own
    // status in the one message that follows.
    const Case cases[] = {
        {true, true, eBakeStatus::kBaked},
        {true, false, eBakeStatus::kCancelled},
        {false, false, eBakeStatus::kNoResult}, // nothing paints it
    };
    uint32_t painted = 0;
    for (const Case& c : cases)
    {
        RecordingPaint paint;
        paint.mbAccept = c.mAccept;
        mManager->SetPaintBakes(&paint);
        cPaintBakeJob* request = NewRequest(0x61u);
        ASSERT_TRUE(mManager->EnqueueModelBake(creature, Params(4, 0, 0x77u), request));
        mManager->Update(); // starts and loads
        EXPECT_EQ(paint.mStarted, (std::vector<cPaintBakeJob*>{request}));
        // A request that was not accepted has already ended in the first Update, so the steps that
        // watch a running bake are left out for it.
        if (c.mAccept)
        {
            ASSERT_TRUE(mManager->IsBaking());
            mManager->Update();
            EXPECT_TRUE(Finished().empty());
            (c.mDone ? request->mbFinished : request->mbCancelled) = true;
            // The second Update here must not post again. The entry is answered once, however many
            // frames pass after its end.
            mManager->Update();
            mManager->Update();
        }
        EXPECT_EQ(mManager->GetQueueLength(), 0);
        const auto finished = Finished();
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].mKey, creature);
        EXPECT_EQ(finished[0].mParamsId, 0x77u);
        EXPECT_EQ(finished[0].mStatus, c.mStatus);
        // Only the first row adds to the expected count, so it is 1 after each of the three rows.
        // A cancelled and a refused entry leave mPaintCompletions as it was.
        painted += c.mDone ? 1 : 0;
        EXPECT_EQ(mManager->GetStatus()->mPaintCompletions, painted);
        EXPECT_EQ(request->mUseCount, 1);
        request->Release();
    }
    mManager->SetPaintBakes(nullptr);
}

TEST_F(BlockDataManagerTest, ARequestThePainterRefusesWhileBusyWaitsAndIsPaintedOnceItIsFree)
{
    // Both of the queue's paint requests: the edited model's and a painted entry.
    const Zo::ResourceKey creature{0x63u, Bake::kKindCreature, 0x40626200u};
    // The manager and its counters are shared by both rounds, while the painter and the request
    // are new in each. The same waiting rule has to hold for the edited model's slot and for an
    // entry in the queue.
    for (const bool edited : {true, false})
    {
        RecordingPaint paint;
        paint.mbAccept = false;
        paint.mbBusy = true;
        mManager->SetPaintBakes(&paint);
        cPaintBakeJob* request = NewRequest(0x63u);
        ASSERT_TRUE(edited ? mManager->QueueBakeJob(request) : mManager->EnqueueModelBake(creature, Params(4), request));
        mManager->Update();
        mManager->Update();
        // Two Updates make two attempts: the request is offered again in each frame while the
        // painter is busy. It is not cancelled, no bake counts as running and no message is
        // posted.
        EXPECT_EQ(paint.mStarted, (std::vector<cPaintBakeJob*>{request, request})) << edited;
        EXPECT_FALSE(request->mbCancelled) << edited;
        EXPECT_FALSE(mManager->IsBaking()) << edited;
        EXPECT_TRUE(Finished().empty()) << edited;
        paint.mbAccept = true;
        paint.mbBusy = false;
        mManager->Update();
        EXPECT_EQ(paint.mStarted.size(), 3u) << edited;
        EXPECT_TRUE(mManager->IsBaking()) << edited;
        request->mbFinished = true;
        mManager->Update();
        mManager->Update();
        EXPECT_FALSE(mManager->IsBaking()) << edited;
        // Only the painted entry has a bake request behind it that waits for an answer. The edited
        // model's request is observed through its own marks.
        if (!edited)
        {
            const auto finished = Finished();
            ASSERT_EQ(finished.size(), 1u);
            EXPECT_EQ(finished[0].mStatus, eBakeStatus::kBaked);
        }
        EXPECT_EQ(request->mUseCount, 1) << edited;
        request->Release();
    }
    mManager->SetPaintBakes(nullptr);
}

TEST_F(BlockDataManagerTest, CancellingAPaintedEntryStopsItsPainting)
{
    RecordingPaint paint;
    const Zo::ResourceKey creature{0x62u, Bake::kKindCreature, 0x40626200u};
    cPaintBakeJob* request = StartPaintedEntry(*mManager, paint, creature);
    ASSERT_TRUE(mManager->IsBaking());
    // A painted entry can be cancelled while it runs, since its painting can be stopped. A bake
    // running through the stages or through its own job returns false to the same call and goes
    // on.
    EXPECT_TRUE(mManager->CancelBake(creature, Bake::kDefaultParamsId));
    EXPECT_EQ(paint.mCancelled, (std::vector<cPaintBakeJob*>{request}));
    const auto finished = Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].mStatus, eBakeStatus::kCancelled);
    EXPECT_FALSE(mManager->IsBaking());
    mManager->SetPaintBakes(nullptr);
    request->Release();
}

TEST_F(BlockDataManagerTest, TheEditedModelsRequestDisplacesAPaintedEntryWhichIsQueuedAgainAtTheFront)
{
    RecordingPaint paint;
    RecordingStages stages;
    mManager->SetStages(&stages);
    const Zo::ResourceKey creature{0x63u, Bake::kKindCreature, 0x40626200u};
    cPaintBakeJob* entryRequest = StartPaintedEntry(*mManager, paint, creature);
    ASSERT_TRUE(mManager->IsBaking());
    cPaintBakeJob* live = NewRequest(0x64u);
    EXPECT_TRUE(mManager->SetEditedModelRequest(live));
    // The painted entry was cancelled without a message and asked again, urgently.
    EXPECT_EQ(paint.mCancelled, (std::vector<cPaintBakeJob*>{entryRequest}));
    EXPECT_TRUE(Finished().empty());
    // The displaced creature goes back through the ordinary request path, which hands creatures to
    // the stages instead of queueing them. The stages here only record it, so the entry does not
    // come back by itself in this test.
    ASSERT_EQ(stages.mCreatures.size(), 1u);
    EXPECT_EQ(stages.mCreatures[0], creature);
    mManager->Update();
    EXPECT_EQ(paint.mStarted.back(), live);
    mManager->Shutdown();
    mManager->SetStages(nullptr);
    entryRequest->Release();
    live->Release();
}


// A building of one part whose list names a render model: its loader needs a second frame.
bool OnePartBuilding(const Zo::ResourceKey& key, BlockData::sGeometryModel& out)
{
    if (key.mInstance != 0x71u)
        return false;
    out.mParts.resize(1);
    out.mParts[0].mKey = {0x500u, 0, 0x40600000u};
    return true;
}

TEST_F(BlockDataManagerTest, TheEditedModelsRequestDuringPreparationRequeuesTheEntryAtTheFrontWithoutAStatus)
{
    // The part's list names a render model, which keeps the entry in preparation after its first
    // Update. Without this list the building would be past that step before the test could
    // interrupt it.
    auto* part = new cPropertyList;
    part->AddRef();
    part->SetResourceKey({0x500u, kPropertyListTypeId, 0x40600000u});
    ZoVariant model;
    model.SetKey(ZoVariant::Key{{0x501u, 0x2F4E681Bu, 0x40606100u}});
    part->SetProperty(0x00F9EFBBu, model);
    mProperties.Add(part);
    part->Release();
    cBlockDataManager::SetGeometryModelSource(&OnePartBuilding);
    // The source is a static setting, and an assertion below may leave the test early. The guard
    // clears it in either case.
    const Zo::Test::tOnScopeEnd restoreSource{[&] { cBlockDataManager::SetGeometryModelSource(nullptr); }};
    RecordingPaint paint;
    mManager->SetPaintBakes(&paint);
    const Zo::ResourceKey building{0x71u, Bake::kKindBuilding, kBuildingBaked};
    const Zo::ResourceKey other{0x72u, Bake::kKindBuilding, kBuildingBaked};
    const Zo::ResourceKey middle{0x74u, Bake::kKindBuilding, kBuildingBaked};
    mManager->QueueBake(building, Params(4));
    mManager->QueueBake(other, Params(4));
    mManager->Update();
    ASSERT_TRUE(mManager->IsPreparing());
    // Queued at level 2 while the building prepares: only a return to level 0 puts the
    // building ahead of it.
    mManager->QueueBake(middle, Params(2));
    // The listing follows two rules at once. The building comes first because it is being
    // prepared, although its level is 4, and of the waiting entries middle on level 2 comes before
    // other on level 4.
    EXPECT_EQ(Queued(), (std::vector<Zo::ResourceKey>{building, middle, other})); // the current one first
    cPaintBakeJob* live = NewRequest(0x73u);
    EXPECT_TRUE(mManager->SetEditedModelRequest(live));
    EXPECT_FALSE(mManager->IsPreparing());
    EXPECT_TRUE(Finished().empty());
    // The order looks the same as before but now has another cause: nothing is being prepared any
    // more. On level 4 the building would stand behind middle, so its first place shows that it
    // moved to level 0.
    EXPECT_EQ(Queued(), (std::vector<Zo::ResourceKey>{building, middle, other})); // front of level 0
    mManager->Update();
    EXPECT_EQ(paint.mStarted, (std::vector<cPaintBakeJob*>{live}));
    // The edited model's request is listed as well while it is painted, under its texture key and
    // before the entries of the queue.
    EXPECT_EQ(Queued(),
              (std::vector<Zo::ResourceKey>{{0x73u, 0x2F4E681Cu, 0x40622900u}, building, middle, other}));
    mManager->Shutdown();
    live->Release();
}

// A creature job as the queue sees it: run on the main thread's turn, it either hands its work
// to a painted entry or ends without one.
struct sJobRun
{
    cBlockDataManager* mManager = nullptr;
    bool mHandOver = false;
    int32_t mRuns = 0;
};

bool RunCreatureJob(cJob*, void* user)
{
    auto* run = static_cast<sJobRun*>(user);
    ++run->mRuns;
    if (run->mHandOver)
    {
        cPaintBakeJob* request = NewRequest(0x71u);
        // The job calls this while it is itself the current bake of the queue. The new entry has
        // to be taken in without disturbing the running one, and the manager keeps its own
        // reference on the request after the release below.
        run->mManager->EnqueueModelBake({0x71u, Bake::kKindCreature, 0x40626200u}, BakeParams{}, request);
        request->Release();
    }
    return true;
}

TEST_F(BlockDataManagerTest, AJobEntryIsSubmittedOnceLoadedAndEndsWithItsJob)
{
    cJobManager jobs;
    jobs.Init(0, nullptr);
    cJobThread* main = jobs.CreateThread(0xFFFFFFFFu, false, -1);
    const Zo::ResourceKey saved{0x71u, Bake::kKindCreature, 0x40627E00u};
    for (bool handOver : {true, false})
    {
        SCOPED_TRACE(handOver);
        RecordingPaint paint;
        mManager->SetPaintBakes(&paint);
        sJobRun run{mManager, handOver, 0};
        cJob* job = nullptr;
        ASSERT_TRUE(jobs.CreateJob(&job));
        job->mFunction = &RunCreatureJob;
        job->mUserData = &run;
        // The job is of the main class and runs only when the test calls RunJobs for the main
        // thread. The states before and after the run can therefore be checked without a race.
        job->mClassMask = kJobClassMain;
        ASSERT_TRUE(mManager->QueueJobEntry(saved, Params(4, 0, 0x99u), job));
        // Without a job there is nothing to run, and the request is refused. No finished message
        // is posted for it, because the handover case below finds none.
        EXPECT_FALSE(mManager->QueueJobEntry(saved, Params(4), nullptr));
        EXPECT_EQ(job->GetState(), kJobCreated); // not before its records are in
        mManager->Update();
        // The Update has submitted the job and made its entry the current bake. The job has not
        // run yet at this point.
        ASSERT_TRUE(mManager->IsBaking());
        EXPECT_FALSE(mManager->CancelBake(saved, 0x99u)); // a bake through its own job runs on
        jobs.RunJobs(main, nullptr, true);
        EXPECT_EQ(run.mRuns, 1);
        EXPECT_EQ(job->GetState(), kJobDone);
        // The manager learns of the job's end only in this Update. It then either posts kNoResult
        // for the job's entry or goes on with the painted entry that the job has left behind.
        mManager->Update();
        const auto finished = Finished();
        if (handOver)
        {
            // No result of its own: the painted entry it made is the current bake now.
            EXPECT_TRUE(finished.empty());
            Zo::ResourceKey current;
            ASSERT_TRUE(mManager->GetCurrentBake(current));
            // The group shows which entry is current: the job's entry was queued as 0x40627E00,
            // and the painted one is under 0x40626200. The same Update that ended the first has
            // started the second.
            EXPECT_EQ(current, (Zo::ResourceKey{0x71u, Bake::kKindCreature, 0x40626200u}));
            EXPECT_EQ(paint.mStarted.size(), 1u);
        }
        else
        {
            ASSERT_EQ(finished.size(), 1u);
            EXPECT_EQ(finished[0].mKey, saved);
            EXPECT_EQ(finished[0].mParamsId, 0x99u);
            EXPECT_EQ(finished[0].mStatus, eBakeStatus::kNoResult);
            EXPECT_EQ(mManager->GetQueueLength(), 0);
        }
        // In the handover round a painted entry is still running. It is dropped while its painter
        // is set, so the next round starts with an empty queue.
        mManager->ClearQueue();
        mManager->SetPaintBakes(nullptr);
        job->Release();
    }
    // A job the queue lets go of before it has run is cancelled.
    cJob* job = nullptr;
    ASSERT_TRUE(jobs.CreateJob(&job));
    job->mClassMask = kJobClassMain;
    ASSERT_TRUE(mManager->QueueJobEntry(saved, Params(4), job));
    mManager->Update();
    EXPECT_EQ(job->GetState(), kJobQueued);
    mManager->ClearQueue();
    // The job was submitted but had not run. Cancelling it keeps a job that no entry waits for any
    // more from running later.
    EXPECT_EQ(job->GetState(), kJobCancelled);
    job->Release();
    jobs.DestroyThread(main);
    jobs.Shutdown();
}

TEST_F(BlockDataManagerTest, APaintedModelWithSpritesAsksForThemAfterAFlorasTypeOrdinal)
{
    // "PlantMedium" 0xB8669EC9 (FNV-1 of the lower-case name, Python).
    const struct
    {
        uint32_t mModelType;
        bool mSprites;
        int32_t mOrdinal; // -1: none stored
        uint32_t mKind = Bake::kKindFlora;
    } cases[] = {{0xB8669EC9u, true, 2},
                 {0x12345678u, true, 0},
                 {0xB8669EC9u, false, -1},
                 {0xB8669EC9u, true, -1, Bake::kKindBuilding}}; // sprites without an ordinal
    uint32_t instance = 0x80u;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(instance);
        const Zo::ResourceKey flora{instance, c.mKind, 0x40666200u};
        auto* list = new cPropertyList;
        list->AddRef();
        list->SetResourceKey({instance, kPropertyListTypeId, flora.mGroup});
        list->SetProperty(BlockData::kBakeSprites, ZoVariant(c.mSprites));
        mProperties.Add(list);
        RecordingPaint paint;
        mManager->SetPaintBakes(&paint);
        RecordingStages stages;
        mManager->SetStages(&stages);
        cPaintBakeJob* request = NewRequest(instance);
        request->mModelType = c.mModelType;
        ASSERT_TRUE(mManager->EnqueueModelBake(flora, Params(4), request));
        mManager->Update();
        request->mbFinished = true;
        mManager->Update();
        int32_t ordinal = -1;
        cPropertyList::GetInt32(list, BlockData::kFloraOrdinal, ordinal);
        EXPECT_EQ(ordinal, c.mOrdinal);
        // The sprites are asked for into the flora's list, after its ordinal, only when set.
        EXPECT_EQ(stages.mSprites, c.mSprites ? std::vector<cPropertyList*>{list} : std::vector<cPropertyList*>{});
        EXPECT_EQ(stages.mSpriteOrdinals, c.mSprites ? std::vector<int32_t>{c.mOrdinal} : std::vector<int32_t>{});
        mManager->SetStages(nullptr);
        mManager->SetPaintBakes(nullptr);
        request->Release();
        list->Release();
        ++instance;
    }
}

// The save hook is a plain function without a context argument, so what it records has to live in
// a global. Each round clears it before it bakes.
std::vector<Zo::ResourceKey> gCacheSaves;
bool RecordCacheSave(IResourceObject* resource, bool)
{
    gCacheSaves.push_back(resource->GetResourceKey());
    return true;
}

TEST_F(BlockDataManagerTest, ABakedCreaturesListsAreSavedIntoTheGraphicsCacheUnlessTheEntryKeepsThem)
{
    const auto previous = cBlockDataManager::SetGraphicsCacheSave(&RecordCacheSave);
    const Zo::Test::tOnScopeEnd restoreCacheSave{[&] { cBlockDataManager::SetGraphicsCacheSave(previous); }};
    // This setting makes the level-1 list take part in the bake. The guard below removes the
    // property instead of setting it to false, so the application's list is left without it.
    AppPropertyList().SetBool(Bake::kAppBakeLevelOne, true);
    const Zo::Test::tOnScopeEnd restoreLevelOne{[&] { AppPropertyList().RemoveProperty(Bake::kAppBakeLevelOne); }};
    uint32_t instance = 0x90u;
    // Both rounds use the same steps and differ only in the flag. The instance goes up by one each
    // time, so the second round starts with new lists that are not marked yet.
    for (uint16_t flags : {uint16_t(0), Bake::kBakeKeepLists})
    {
        SCOPED_TRACE(flags);
        gCacheSaves.clear();
        const Zo::ResourceKey creature{instance, Bake::kKindCreature, 0x40626200u};
        const Zo::ResourceKey lists[2] = {{instance, kPropertyListTypeId, 0x40626200u},
                                          {instance, kPropertyListTypeId, 0x41626200u}};
        for (const Zo::ResourceKey& key : lists)
        {
            auto* list = new cPropertyList;
            list->AddRef();
            list->SetResourceKey(key);
            list->SetProperty(BlockData::kBaked, ZoVariant(false));
            mProperties.Add(list);
            list->Release();
        }
        PaintToTheEnd(*mManager, creature, flags);
        for (const Zo::ResourceKey& key : lists)
        {
            cPropertyList* list = nullptr;
            ASSERT_TRUE(mProperties.GetPropertyList(key.mInstance, key.mGroup, list));
            bool baked = false;
            // Both lists are marked baked in either round. The flag kBakeKeepLists only keeps them
            // from being saved and does not change the marking.
            EXPECT_TRUE(cPropertyList::GetBool(list, BlockData::kBaked, baked) && baked);
            list->Release();
        }
        if (flags == 0)
            EXPECT_EQ(gCacheSaves, (std::vector<Zo::ResourceKey>{lists[0], lists[1]}));
        else
            EXPECT_TRUE(gCacheSaves.empty());
        ++instance;
    }
}

std::vector<std::pair<uint32_t, uint32_t>> gModelSaves;
// The model's save is asked for by instance and group, not with an object. The recorder returns
// true, so the bake goes on as if the save had worked.
bool RecordModelSave(uint32_t instance, uint32_t group)
{
    gModelSaves.emplace_back(instance, group);
    return true;
}

TEST_F(BlockDataManagerTest, APaintedCreaturesModelIsSavedWithItsLoadedLevelOneModelsUnlessTheEntryKeepsItsLists)
{
    const auto previousCache = cBlockDataManager::SetGraphicsCacheSave(&RecordCacheSave);
    const Zo::Test::tOnScopeEnd restoreCacheSave{[&] { cBlockDataManager::SetGraphicsCacheSave(previousCache); }};
    const auto previousModel = cBlockDataManager::SetBakedModelSave(&RecordModelSave);
    const Zo::Test::tOnScopeEnd restoreModelSave{[&] { cBlockDataManager::SetBakedModelSave(previousModel); }};
    KeepingCache cache;
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ASSERT_TRUE(resources.RegisterCache(true, &cache, 0));
    ResourceManager* previousResources = ResourceManager::Set(&resources);
    // The guards run in reverse order when the test ends, so the previous resource manager is back
    // in place before the local one and its cache are destroyed.
    const Zo::Test::tOnScopeEnd restoreResources{[&] { ResourceManager::Set(previousResources); }};
    constexpr uint32_t instance = 0xB0u;
    // The level-1 list names a level-1 model that is loaded, a level-0 one (not this level's)
    // and a level-1 one that cannot be loaded.
    const Zo::ResourceKey loaded{instance, kPropertyListTypeId, 0x41626100u};
    // The groups decide which models belong to the list's level: 0x41626100 and 0x41626300 have
    // 0x41 at the top, while 0x40626100 is of level 0. Of the two that fit, only the first is put
    // into the cache below.
    const Zo::ResourceKey models[3] = {loaded, {instance, kPropertyListTypeId, 0x40626100u},
                                       {instance, kPropertyListTypeId, 0x41626300u}};
    auto* level = new cPropertyList;
    level->AddRef();
    level->SetResourceKey({instance, kPropertyListTypeId, 0x41626200u});
    for (int i = 0; i < 3; ++i)
    {
        ZoVariant key;
        key.SetKey(ZoVariant::Key{{models[i].mInstance, models[i].mType, models[i].mGroup}});
        level->SetProperty(BlockData::kRenderModelKeys[i], key);
    }
    mProperties.Add(level);
    level->Release();
    auto* model = new cPropertyList;
    model->AddRef();
    model->SetResourceKey(loaded);
    // The cache holds resources, and here a property list wrapped as one stands in for a render
    // model. The cache keeps its own reference, so the test gives back both of its own.
    auto* resource = new cPropertyListResource(model);
    ASSERT_TRUE(resources.CacheResource(resource, false));
    resource->Release();
    model->Release();

    const Zo::ResourceKey creature{instance, Bake::kKindCreature, 0x40626200u};
    for (uint16_t flags : {uint16_t(0), Bake::kBakeKeepLists})
    {
        SCOPED_TRACE(flags);
        gCacheSaves.clear();
        gModelSaves.clear();
        PaintToTheEnd(*mManager, creature, flags);
        if (flags == 0)
        {
            EXPECT_EQ(gModelSaves, (std::vector<std::pair<uint32_t, uint32_t>>{{instance, 0x40626200u}}));
            // Only the loaded level-1 model is saved. The model of level 0 is passed over, the one
            // that cannot be loaded does not stop the rest, and the list that names them is not
            // among the saves in this setup.
            EXPECT_EQ(gCacheSaves, (std::vector<Zo::ResourceKey>{loaded}));
        }
        else
        {
            EXPECT_TRUE(gModelSaves.empty());
            EXPECT_TRUE(gCacheSaves.empty());
        }
    }
    // The cache is a local object and is taken out of the resource manager before either is
    // destroyed.
    resources.RegisterCache(false, &cache, 0);
}

// A render model that lives in the test, its references counted.
class CountedModel final : public IResourceObject
{
public:
    explicit CountedModel(const Zo::ResourceKey& key) : mKey(key) {}
    // The object lives on the test's stack, so Release only counts and deletes nothing at 0. This
    // lets the test read the count after the others have let go.
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::ResourceKey mKey;
    int32_t mRefCount = 1; // the test's own
};

// A cache whose flush lets go of everything it holds.
class DroppingCache final : public KeepingCache
{
public:
    void Flush(IResourceFilter*) override
    {
        // The lock is held over the whole loop, so nobody can look up an object between its
        // release and its removal from the map.
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto& [key, object] : mObjects)
            object->Release();
        mObjects.clear();
    }
};

TEST_F(BlockDataManagerTest, AModelBakeKeepsItsListsAndLoadedRenderModelsThroughAFlushUntilTheBakeEnds)
{
    DroppingCache cache;
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ASSERT_TRUE(resources.RegisterCache(true, &cache, 0));
    ResourceManager* previousResources = ResourceManager::Set(&resources);
    const Zo::Test::tOnScopeEnd restoreResources{[&] { ResourceManager::Set(previousResources); }};
    constexpr uint32_t instance = 0xB4u;
    constexpr uint32_t modelGroup = 0x40626200u;
    constexpr uint32_t levelGroup = 0x41626200u;
    // The model list names a loaded render model and one that is not loaded; the level-1 list
    // a second loaded one. The render models' keys are named by the lists.
    CountedModel main({instance, BlockData::kGraphicsModelType, 0x40626100u});
    CountedModel level({instance, BlockData::kGraphicsModelType, 0x41626100u});
    const Zo::ResourceKey notLoaded{instance, BlockData::kGraphicsModelType, 0x40626300u};
    ASSERT_TRUE(resources.CacheResource(&main, false));
    ASSERT_TRUE(resources.CacheResource(&level, false));
    // One reference is the test's and one is the cache's. The bake will add a third, and the flush
    // will take away the cache's, which brings the count back to 2.
    ASSERT_EQ(main.mRefCount, 2);
    auto makeList = [this](uint32_t group, std::vector<Zo::ResourceKey> keys) {
        // The list is returned with the test's reference still on it, so the count is 2 after the
        // property manager has taken its own. The test releases it at the very end.
        auto* list = new cPropertyList; // the test's reference
        list->AddRef();
        list->SetResourceKey({instance, kPropertyListTypeId, group});
        for (size_t i = 0; i < keys.size(); ++i)
        {
            ZoVariant key;
            key.SetKey(ZoVariant::Key{{keys[i].mInstance, keys[i].mType, keys[i].mGroup}});
            list->SetProperty(BlockData::kRenderModelKeys[i], key);
        }
        mProperties.Add(list);
        return list;
    };
    cPropertyList* modelList = makeList(modelGroup, {main.mKey, notLoaded});
    cPropertyList* levelList = makeList(levelGroup, {level.mKey});
    ASSERT_EQ(modelList->GetRefCount(), 2);

    RecordingPaint paint;
    mManager->SetPaintBakes(&paint);
    cPaintBakeJob* request = NewRequest(instance);
    const Zo::ResourceKey creature{instance, Bake::kKindCreature, modelGroup};
    ASSERT_TRUE(mManager->EnqueueModelBake(creature, Params(4, Bake::kBakeKeepLists), request));
    // The entry takes its references when it is queued, before the first Update. They cover the
    // model list, the level-1 list and the render models that are in the cache at that time. The
    // key that is not loaded is skipped, not loaded.
    const BlockData::BakeQueueEntry* entry = mManager->FindEntry(creature);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mBakedList.get(), modelList);
    EXPECT_EQ(entry->mLevelList.get(), levelList);
    std::vector<IResourceObject*> held;
    for (const BlockData::tResourceRef& model : entry->mRenderModels)
        held.push_back(model.get());
    EXPECT_EQ(held, (std::vector<IResourceObject*>{&main, &level}));
    EXPECT_FALSE(resources.FindCachedResource(notLoaded, nullptr)) << "nothing is loaded for the bake";
    mManager->Update();
    ASSERT_EQ(paint.mStarted, (std::vector<cPaintBakeJob*>{request}));
    // The caches and the property manager let go of theirs: only the test and the bake hold on.
    resources.FlushCaches(nullptr, nullptr);
    // Adding another list under the same instance and group makes the property manager let go of
    // the first one. The counts of 2 below are then the test's reference and the one held by the
    // bake.
    for (uint32_t group : {modelGroup, levelGroup})
    {
        auto* other = new cPropertyList;
        other->AddRef();
        other->SetResourceKey({instance, kPropertyListTypeId, group});
        mProperties.Add(other);
        other->Release();
    }
    EXPECT_FALSE(resources.FindCachedResource(main.mKey, nullptr));
    EXPECT_EQ(main.mRefCount, 2);
    EXPECT_EQ(level.mRefCount, 2);
    EXPECT_EQ(modelList->GetRefCount(), 2);
    EXPECT_EQ(levelList->GetRefCount(), 2);
    mManager->Update();
    EXPECT_EQ(main.mRefCount, 2) << "held while the bake runs";

    request->mbFinished = true;
    // The end of the bake gives back what the entry held: both render models and both lists drop
    // to the test's single reference in this same Update.
    mManager->Update();
    EXPECT_FALSE(mManager->IsBaking() || mManager->IsPreparing());
    EXPECT_EQ(main.mRefCount, 1);
    EXPECT_EQ(level.mRefCount, 1);
    EXPECT_EQ(modelList->GetRefCount(), 1);
    EXPECT_EQ(levelList->GetRefCount(), 1);
    mManager->SetPaintBakes(nullptr);
    request->Release();
    modelList->Release();
    levelList->Release();
    resources.RegisterCache(false, &cache, 0);
}

// What publishing reads and writes: the data folder in a scratch folder, the list and model
// saves recorded, a resource manager of its own with the graphics-cache and cache packages
// (empty) registered, and the creature's type standing for the stored type too; all put back
// at the end.
struct sPublishScene
{
    sPublishScene(uint32_t storedType)
    {
        mbHadData = FindAppDirectory(kAppDirData, mPreviousData);
        SetAppDirectory(kAppDirData, ConvertToString16FromString8(mScratch / "data/").c_str());
        mPreviousCache = cBlockDataManager::SetGraphicsCacheSave(&RecordCacheSave);
        mPreviousModel = cBlockDataManager::SetBakedModelSave(&RecordModelSave);
        mbReady = mResources.Initialize();
        mPreviousResources = ResourceManager::Set(&mResources);
        mResources.SetTypeName(0x1A99B06Bu, u"bem");
        // The creature type is made to stand for the stored type as well as for itself. A lookup
        // by the creature's key can then find a model that was saved under the stored type.
        const uint32_t stored[2] = {storedType, Bake::kKindCreature};
        mbReady = mbReady && mResources.SetTypeAliases(Bake::kKindCreature, stored, 2);
        for (int i = 0; i < 2; ++i)
        {
            mPackages[i] = PackageTest::OpenPackage(
                ConvertToString16FromString8(mScratch / (i == 0 ? "graphics.package" : "cache.package")), 3);
            mbReady = mbReady && mPackages[i];
        }
        // A failed setup leaves mbReady false for the test to assert on. The packages opened so
        // far are still closed, because the destructor passes over the null ones.
        if (!mbReady)
            return;
        RegisterAppDatabase(kAppDatabaseGraphicsCache, mPackages[0], nullptr);
        RegisterAppDatabase(kAppDatabaseCache, mPackages[1], nullptr);
        for (DatabasePackedFile* package : mPackages)
            mbReady = mResources.RegisterDatabase(true, package, 2) && mbReady;
    }
    ~sPublishScene()
    {
        // The packages are taken out of the application's table and out of the resource manager
        // before they are closed and released, so neither is left with a pointer to a package that
        // is gone.
        RegisterAppDatabase(kAppDatabaseGraphicsCache, nullptr, nullptr);
        RegisterAppDatabase(kAppDatabaseCache, nullptr, nullptr);
        for (DatabasePackedFile* package : mPackages)
            if (package)
            {
                mResources.RegisterDatabase(false, package, 2);
                package->Close();
                package->Release();
            }
        ResourceManager::Set(mPreviousResources);
        cBlockDataManager::SetBakedModelSave(mPreviousModel);
        cBlockDataManager::SetGraphicsCacheSave(mPreviousCache);
        if (mbHadData)
            SetAppDirectory(kAppDirData, mPreviousData.c_str());
    }
    sPublishScene(const sPublishScene&) = delete;
    sPublishScene& operator=(const sPublishScene&) = delete;
    // The model's list, made known to the property manager (one reference for the caller).
    cPropertyList* AddList(KernelTest::FakePropertyManager& properties, const Zo::ResourceKey& model)
    {
        auto* list = new cPropertyList;
        list->AddRef();
        list->SetResourceKey({model.mInstance, kPropertyListTypeId, model.mGroup});
        properties.Add(list);
        return list;
    }
    // The file's content is returned, so a test can tell that the right record was copied and not
    // only that a file of that name exists.
    std::string Published(const char* name) const
    {
        return mScratch.ReadFile((std::string("data/PreBaked/Creature/") + name).c_str());
    }
    bool HasFolder() const { return fs::exists(mScratch / "data/PreBaked/Creature"); }

    // Members are destroyed in the reverse order of their declaration. The scratch folder comes
    // first here, so it outlasts the resource manager that works on files in it.
    Zo::Test::ScratchDirectory mScratch;
    std::u16string mPreviousData;
    bool mbHadData = false;
    cBlockDataManager::tSaveToGraphicsCache mPreviousCache = nullptr;
    cBlockDataManager::tSaveBakedModel mPreviousModel = nullptr;
    ResourceManager mResources;
    ResourceManager* mPreviousResources = nullptr;
    DatabasePackedFile* mPackages[2] = {nullptr, nullptr};
    bool mbReady = false;
};

TEST_F(BlockDataManagerTest, APublishedCreaturesRecordsLandInPreBakedCreatureWithItsModelCopiedAsItsBemRecord)
{
    // The model stored under another type stays behind; stored as the copy's type (as the
    // editor stores its models), its record is the copy.
    for (uint32_t storedType : {0x00B0B0B0u, 0x1A99B06Bu})
    {
        SCOPED_TRACE(testing::Message() << std::hex << storedType);
        sPublishScene scene(storedType);
        ASSERT_TRUE(scene.mbReady);
        ResourceManager& resources = scene.mResources;
        constexpr uint32_t instance = 0xC0u;
        const Zo::ResourceKey creature{instance, Bake::kKindCreature, 0x40626200u};
        const Zo::ResourceKey texture{instance, 0x2F4E681Cu, 0x40622900u};
        // The saved model in a folder of creations, stored under a type the creature type stands
        // for; the baked texture in the graphics cache; the cache empty.
        scene.mScratch.WriteFile("creations/0x40626200!0x000000c0.model", "model bytes");
        auto* creations =
            new DatabaseDirectoryFiles(ConvertToString16FromString8(scene.mScratch / "creations/").c_str());
        ASSERT_TRUE(creations->SetTypeName(u"model", storedType));
        ASSERT_TRUE(creations->Init() && creations->Open(1, 3, false) && resources.RegisterDatabase(true, creations, 1));
        resources.SetKeyName(creature, u"Beast_@7.crt");
        resources.SetKeyName(texture, u"Beast_0x40622900!0x000000c0.tex");
        ASSERT_TRUE(PackageTest::WriteRecord(scene.mPackages[0], texture, "texture"));
        cPropertyList* list = scene.AddList(mProperties, creature);

        // Without the flag nothing is published; with it the model's records are.
        for (uint16_t flags : {uint16_t(0), Bake::kBakePromote})
        {
            SCOPED_TRACE(flags);
            // The same creature is baked twice, first without and then with kBakePromote. The
            // first round shows that neither the mark nor the folder appears on its own.
            PaintToTheEnd(*mManager, creature, flags);
            bool published = false;
            EXPECT_EQ(cPropertyList::GetBool(list, 0x066FADBDu, published) && published, flags != 0);
            EXPECT_EQ(scene.HasFolder(), flags != 0);
        }
        // The "bem" copy: the name cut at its last "_@", then the key text of the copy.
        EXPECT_EQ(scene.Published("Beast_0x40626200!0x000000c0.bem"), "model bytes");
        EXPECT_EQ(scene.Published("Beast_0x40622900!0x000000c0.tex"), "texture");
        EXPECT_FALSE(fs::exists(scene.mScratch / "data/PreBaked/Creature/Beast_@7.crt"));
        EXPECT_FALSE(fs::exists(scene.mScratch / "data/PreBaked/Creature/0x40626200!0x000000c0.model"));
        // The count is the final check that nothing else was copied. The model's copy and its
        // texture make 2.
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(scene.mScratch / "data/PreBaked/Creature"))
            files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 2u);

        list->Release();
        resources.RegisterDatabase(false, creations, 1);
        creations->Close();
        creations->Release();
    }
}

// A job manager with a main thread, installed with the save chain; all put back at the end.
struct sSaveChainJobs
{
    // The save chain is started after the job manager is installed, and the destructor goes the
    // other way: the chain ends first, then the previous job manager comes back, and the thread is
    // destroyed last before the shutdown.
    sSaveChainJobs()
    {
        mJobs.Init(0, nullptr);
        mpMain = mJobs.CreateThread(0xFFFFFFFFu, false, -1);
        mpPrevious = SetJobManager(&mJobs);
        Resource::InitSaveChain();
    }
    ~sSaveChainJobs()
    {
        Resource::ShutdownSaveChain();
        SetJobManager(mpPrevious);
        mJobs.DestroyThread(mpMain);
        mJobs.Shutdown();
    }
    sSaveChainJobs(const sSaveChainJobs&) = delete;
    sSaveChainJobs& operator=(const sSaveChainJobs&) = delete;
    cJobManager mJobs;
    cJobThread* mpMain = nullptr;
    IJobManager* mpPrevious = nullptr;
};

// The save job of a map still on its way into the graphics cache when the bake ends: it writes
// its record when it runs.
struct sLateSave
{
    DatabasePackedFile* mPackage = nullptr;
    Zo::ResourceKey mKey;
    // The record is written at the time the job runs, not when the save is set up. A copy made too
    // early would therefore miss it, and the fixed text shows which records came from this job.
    // The package must still be open by then.
    static bool Run(cJob*, void* data)
    {
        auto* save = static_cast<sLateSave*>(data);
        return PackageTest::WriteRecord(save->mPackage, save->mKey, "late texture");
    }
};

TEST_F(BlockDataManagerTest, PublishingCopiesTheRecordsOnlyOnceThePackageSavesInFlightHaveEnded)
{
    // The chain is declared outside the inner block, so the scene with its packages is destroyed
    // while the job manager still exists.
    sSaveChainJobs chain;
    cJobManager& jobs = chain.mJobs;
    cJobThread* main = chain.mpMain;
    {
        // The saved model is stored as the copy's type in the graphics cache, with the colour
        // map; the normal map's save is still in the chain.
        sPublishScene scene(0x1A99B06Bu);
        ASSERT_TRUE(scene.mbReady);
        constexpr uint32_t instance = 0xC1u;
        const Zo::ResourceKey creature{instance, Bake::kKindCreature, 0x40626200u};
        const Zo::ResourceKey colour{instance, 0x2F4E681Cu, 0x40622900u};
        const Zo::ResourceKey normal{instance, 0x2F4E681Cu, 0x40622902u};
        scene.mResources.SetKeyName(creature, u"Beast.crt");
        scene.mResources.SetKeyName(colour, u"Beast_colour.tex");
        scene.mResources.SetKeyName(normal, u"Beast_normal.tex");
        ASSERT_TRUE(PackageTest::WriteRecord(scene.mPackages[0], {instance, 0x1A99B06Bu, creature.mGroup}, "model"));
        ASSERT_TRUE(PackageTest::WriteRecord(scene.mPackages[0], colour, "texture"));
        cPropertyList* list = scene.AddList(mProperties, creature);
        sLateSave late{scene.mPackages[0], normal};
        cJob* save = nullptr;
        ASSERT_TRUE(jobs.CreateJob(&save) && save);
        save->mFunction = &sLateSave::Run;
        save->mUserData = &late;
        save->mClassMask = kJobClassGeneral;
        // The job is put into the chain without being submitted, so it counts as a save in flight
        // for as long as the test wants. The bake below ends during that time.
        Resource::ChainSaveJob(save);

        // The bake ends while the save waits: the list is marked, nothing is copied yet.
        PaintToTheEnd(*mManager, creature, Bake::kBakePromote);
        bool published = false;
        // The list is marked published before its records are copied. The mark alone does not mean
        // that the files are in the folder yet.
        EXPECT_TRUE(cPropertyList::GetBool(list, 0x066FADBDu, published) && published);
        EXPECT_FALSE(scene.HasFolder());
        // Once the save has run, the main thread's turn copies both maps and the model's copy.
        save->Submit();
        save->Release();
        // The loop ends when there is nothing left to run, and after 100 rounds at the latest, so
        // a job that keeps returning cannot hang the test. Several rounds may be needed, since the
        // copy is made only after the save has ended.
        for (int i = 0; i < 100 && jobs.RunJobs(main, nullptr, true); ++i)
        {
        }
        EXPECT_EQ(scene.Published("Beast_colour.tex"), "texture");
        EXPECT_EQ(scene.Published("Beast_normal.tex"), "late texture");
        EXPECT_EQ(scene.Published("Beast_0x40626200!0x000000c1.bem"), "model");
        list->Release();
    }
}

// Shut down while the map's save is still queued (as at quit, when the main thread's queue
// stops without running what waits there): the shutdown waits for the save and copies the
// records of the bake whose list is saved as published already.
TEST_F(BlockDataManagerTest, ShuttingDownCopiesTheRecordsOfAPublishedBakeWhoseSavesWereOnTheirWay)
{
    sSaveChainJobs chain;
    {
        sPublishScene scene(0x1A99B06Bu);
        ASSERT_TRUE(scene.mbReady);
        constexpr uint32_t instance = 0xC3u;
        const Zo::ResourceKey creature{instance, Bake::kKindCreature, 0x40626200u};
        const Zo::ResourceKey normal{instance, 0x2F4E681Cu, 0x40622902u};
        scene.mResources.SetKeyName(creature, u"Beast.crt");
        scene.mResources.SetKeyName(normal, u"Beast_normal.tex");
        ASSERT_TRUE(PackageTest::WriteRecord(scene.mPackages[0], {instance, 0x1A99B06Bu, creature.mGroup}, "model"));
        cPropertyList* list = scene.AddList(mProperties, creature);
        sLateSave late{scene.mPackages[0], normal};
        cJob* save = nullptr;
        ASSERT_TRUE(chain.mJobs.CreateJob(&save) && save);
        save->mFunction = &sLateSave::Run;
        save->mUserData = &late;
        save->mClassMask = kJobClassGeneral;
        Resource::ChainSaveJob(save);
        save->Submit();
        save->Release();

        PaintToTheEnd(*mManager, creature, Bake::kBakePromote);
        bool published = false;
        EXPECT_TRUE(cPropertyList::GetBool(list, 0x066FADBDu, published) && published);
        EXPECT_FALSE(scene.HasFolder());
        // The test does not call RunJobs, so the submitted save has not run when the shutdown
        // begins. The list already says published, and without this wait its records would be
        // missing from the folder.
        mManager->Shutdown();
        EXPECT_EQ(scene.Published("Beast_normal.tex"), "late texture");
        EXPECT_EQ(scene.Published("Beast_0x40626200!0x000000c3.bem"), "model");
        EXPECT_EQ(Resource::GetWaitingAfterSavesCount(), 0u);
        list->Release();
    }
}

// The baked model's save of a painted bake, made a job in the save chain as the graphics cache's
// asynchronous save is: its "bem" record lands when the job runs.
struct sChainedModelSave
{
    // The hook is a plain function without a context, so the package, the job manager and the
    // saves are handed over through static members. A test fills them before it bakes and clears
    // the saves afterwards.
    static inline DatabasePackedFile* sPackage = nullptr;
    static inline IJobManager* sJobs = nullptr;
    static inline std::vector<sLateSave> sSaves;
    static bool Save(uint32_t instance, uint32_t group)
    {
        // The job keeps the address of this element until it runs. The vector must not move its
        // elements in the meantime, so room has to be reserved before the first save.
        sLateSave& save = sSaves.emplace_back(sLateSave{sPackage, {instance, 0x1A99B06Bu, group}});
        cJob* job = nullptr;
        if (!sJobs->CreateJob(&job) || !job)
            return false;
        job->mFunction = &sLateSave::Run;
        job->mUserData = &save;
        job->mClassMask = kJobClassGeneral;
        Resource::ChainSaveJob(job);
        job->Submit();
        job->Release();
        return true;
    }
};

TEST_F(BlockDataManagerTest, ThePublishedRecordsOfAPaintedBakeIncludeTheModelItsBakeSaved)
{
    sSaveChainJobs chain;
    cJobManager& jobs = chain.mJobs;
    cJobThread* main = chain.mpMain;
    {
        // Nothing of the model is saved before the bake: its copy comes from the bake's own save.
        sPublishScene scene(0x1A99B06Bu);
        ASSERT_TRUE(scene.mbReady);
        sChainedModelSave::sPackage = scene.mPackages[0];
        sChainedModelSave::sJobs = &jobs;
        // Room for four saves is set aside, and one is expected. The addresses given to the jobs
        // stay valid as long as the number does not go beyond that.
        sChainedModelSave::sSaves.reserve(4);
        // This replaces the recording hook that the scene installed. The scene's destructor puts
        // back the one from before the scene, so nothing has to be restored here.
        cBlockDataManager::SetBakedModelSave(&sChainedModelSave::Save);
        constexpr uint32_t instance = 0xC2u;
        const Zo::ResourceKey creature{instance, Bake::kKindCreature, 0x40626200u};
        scene.mResources.SetKeyName(creature, u"Beast.crt");
        cPropertyList* list = scene.AddList(mProperties, creature);

        PaintToTheEnd(*mManager, creature, Bake::kBakePromote);
        for (int i = 0; i < 100 && jobs.RunJobs(main, nullptr, true); ++i)
        {
        }
        EXPECT_EQ(sChainedModelSave::sSaves.size(), 1u);
        // The text is the one that sLateSave writes for whatever record it is given. It proves
        // that the model's copy was taken from the save that the bake itself started, as no model
        // was stored before.
        EXPECT_EQ(scene.Published("Beast_0x40626200!0x000000c2.bem"), "late texture");
        list->Release();
        sChainedModelSave::sSaves.clear();
    }
}

TEST_F(BlockDataManagerTest, APaintedEntryOfAnAlreadyBakedCreatureIsStillPaintedAndAnswered)
{
    // A creature baked before and baked again: its job hands the painting over to a painted
    // entry, which must not be dropped as already baked.
    const Zo::ResourceKey creature{0xA0u, Bake::kKindCreature, 0x40626200u};
    MarkBaked(creature.mInstance, creature.mGroup);
    RecordingPaint paint;
    mManager->SetPaintBakes(&paint);
    cPaintBakeJob* request = NewRequest(creature.mInstance);
    // The creature's list is already marked baked and the force flag is not set. An entry with a
    // paint request is exempt from the check that drops baked entries at the front. Otherwise the
    // request would never be painted and the caller with id 0x66 would get no answer.
    ASSERT_TRUE(mManager->EnqueueModelBake(creature, Params(4, 0, 0x66u), request));
    mManager->Update();
    EXPECT_EQ(paint.mStarted, (std::vector<cPaintBakeJob*>{request}));
    request->mbFinished = true;
    mManager->Update();
    const auto finished = Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].mKey, creature);
    EXPECT_EQ(finished[0].mParamsId, 0x66u);
    EXPECT_EQ(finished[0].mStatus, eBakeStatus::kBaked);
    mManager->SetPaintBakes(nullptr);
    request->Release();
}

} // namespace
