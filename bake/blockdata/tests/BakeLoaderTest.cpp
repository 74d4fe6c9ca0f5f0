// The loader of a queued model's records: the model first, then what its parts' lists name,
// six requests in flight and at most 12 handled a step, the paint and layer textures, and the
// bake waiting for it; on a job thread, the requests and the loader's job end there.
#include "bake/blockdata/BakeLoader.h"

#include "bake/blockdata/BakeCompletion.h"
#include "bake/blockdata/BakeInputs.h"
#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/ModelGeometryInfo.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/resources/ResourceKeyOrder.h"
#include "app/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

namespace {

using namespace BlockData;

constexpr uint32_t kPartGroup = 0x40636000u;
constexpr Zo::ResourceKey kModel{0x50u, Bake::kKindBuilding, 0x40636200u};

// Model 0x50: the first part has both paints. Model 0x51: both parts have the first one.
bool TwoParts(const Zo::ResourceKey& key, sGeometryModel& out)
{
    if (key.mInstance != 0x50u && key.mInstance != 0x51u)
        return false;
    out.mParts.resize(2);
    out.mParts[0].mKey = {0x1u, 0, kPartGroup};
    out.mParts[1].mKey = {0x2u, 0, kPartGroup};
    if (key.mInstance == 0x50u)
        out.mParts[0].mPaints = {0x77u, 0x78u};
    else
        out.mParts[0].mPaints = out.mParts[1].mPaints = {0x77u};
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
            cPropertyList* list = AddList(instance, kPartGroup);
            // A part library render model and its second form (each at both levels), a
            // second render model, a collision model and four of the five explicit layers;
            // the first part's material also has a base, which wins over them.
            SetKey(list, kRenderModelKeys[0], {0x100u + instance, kGraphicsModelType, 0x40606A00u});
            SetKey(list, kRenderModelKeys[1], {0x200u + instance, kGraphicsModelType, 0x40626200u});
            SetKey(list, kCollisionModelKey, {0x300u + instance, 0x1234u, 0x40626200u});
            for (uint32_t layer : {0u, 1u, 3u, 4u})
                SetKey(list, kMaterialLayers[layer], {0x500u + 0x10u * instance + layer, 0x2F4E681Cu, 0x40404040u});
            if (instance == 0x1u)
                SetKey(list, kMaterialBase, {0x401u, 0x2F4E681Cu, 0x40404040u});
        }
        // The first paint names both its textures; the second only one, so it has none.
        cPropertyList* paint = AddList(0x77u, kPaintListGroup);
        SetKey(paint, kPaintTextureKeys[0], {0x901u, 0, 0x1111u});
        SetKey(paint, kPaintTextureKeys[1], {0x902u, 0, 0x1111u});
        SetKey(AddList(0x78u, kPaintListGroup), kPaintTextureKeys[0], {0x903u, 0, 0x1111u});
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
    cPropertyList* AddList(uint32_t instance, uint32_t group)
    {
        auto* list = new cPropertyList;
        list->AddRef();
        list->SetResourceKey({instance, kPropertyListTypeId, group});
        mProperties.Add(list);
        list->Release();
        return list;
    }

    KernelTest::FakePropertyManager mProperties;
    Zo::Messaging::MessageServer mServer;
    cBlockDataManager* mManager = nullptr;
};

// A part's records in the order its list names them: its main render model at level 0 and 1,
// its second form at level 0 and 1, its second render model, its collision model. They are
// taken from the back of the queue: the second part's last record is asked for first.
std::vector<Zo::ResourceKey> PartsRecordsLastFirst()
{
    std::vector<Zo::ResourceKey> out;
    for (uint32_t part : {0x2u, 0x1u})
    {
        const std::vector<Zo::ResourceKey> records = {
            {0x100u + part, kGraphicsModelType, 0x40606A00u}, {0x100u + part, kGraphicsModelType, 0x41606A00u},
            {0x100u + part, kGraphicsModelType, 0x40606100u}, {0x100u + part, kGraphicsModelType, 0x41606100u},
            {0x200u + part, kGraphicsModelType, 0x40626200u}, {0x300u + part, kGraphicsModelType, 0x40626200u},
        };
        out.insert(out.end(), records.rbegin(), records.rend());
    }
    return out;
}

TEST_F(BakeLoaderTest, TheModelLoadsFirstThenItsPartsRecordsSixSlotsAStep)
{
    cBakeLoader loader(*mManager);
    loader.Start(kModel, false);
    EXPECT_FALSE(loader.Step()); // the model, then its parts are gathered
    ASSERT_EQ(loader.GetRequested().size(), 1u);
    EXPECT_EQ(loader.GetRequested()[0], kModel);
    // Without a resource manager nothing is in flight: each slot takes one key a step.
    EXPECT_FALSE(loader.Step());
    ASSERT_EQ(loader.GetRequested().size(), 7u);
    EXPECT_TRUE(loader.Step());
    EXPECT_EQ(std::vector<Zo::ResourceKey>(loader.GetRequested().begin() + 1, loader.GetRequested().end()),
              PartsRecordsLastFirst());
    EXPECT_FALSE(loader.IsActive());

    // The paint textures (group 0), then each part's layers at full detail: the first part's
    // five from its base (worked by hand: the base instance's FNV-1 hash continued over each
    // suffix), none of its explicit ones; the second part's explicit ones.
    using Ask = cBakeLoader::sTextureAsk;
    const std::vector<Ask> textures = {
        {{0x901u, 0, 0}, 0},
        {{0x902u, 0, 0}, 0},
        {{0x0EA9EEE3u, 0x2F4E681Cu, 0x40404040u}, 4},
        {{0x401743C8u, 0x2F4E681Cu, 0x40404040u}, 4},
        {{0x70DD0A76u, 0x2F4E681Cu, 0x40404040u}, 4},
        {{0x3BE128CCu, 0x2F4E681Cu, 0x40404040u}, 4},
        {{0x8258A37Fu, 0x2F4E681Cu, 0x40404040u}, 4},
        {{0x520u, 0x2F4E681Cu, 0x40404040u}, 4},
        {{0x521u, 0x2F4E681Cu, 0x40404040u}, 4},
        {{0x523u, 0x2F4E681Cu, 0x40404040u}, 4},
        {{0x524u, 0x2F4E681Cu, 0x40404040u}, 4},
    };
    EXPECT_EQ(loader.GetTextureAsks(), textures);

    // Parts only: no render or collision models, the textures still.
    loader.Start(kModel, true);
    EXPECT_TRUE(loader.IsPartsOnly());
    EXPECT_FALSE(loader.Step());
    EXPECT_TRUE(loader.Step());
    EXPECT_EQ(loader.GetRequested(), std::vector<Zo::ResourceKey>{kModel});
    EXPECT_EQ(loader.GetTextureAsks(), textures);

    // A model without parts data: the loader lets go of it and is done.
    loader.Start({0x99u, Bake::kKindBuilding, 0x40636200u}, false);
    EXPECT_TRUE(loader.Step());
    EXPECT_FALSE(loader.IsActive());
    EXPECT_TRUE(loader.GetRequested().empty());
}

TEST_F(BakeLoaderTest, PartsSharingAPaintAskForItsTexturesOnce)
{
    cBakeLoader loader(*mManager);
    loader.Start({0x51u, Bake::kKindBuilding, 0x40636200u}, true);
    EXPECT_FALSE(loader.Step());
    EXPECT_TRUE(loader.Step());
    // Both paint textures once, then the two parts' nine layers.
    const std::vector<cBakeLoader::sTextureAsk>& asks = loader.GetTextureAsks();
    ASSERT_EQ(asks.size(), 11u);
    EXPECT_EQ(asks[0], (cBakeLoader::sTextureAsk{{0x901u, 0, 0}, 0}));
    EXPECT_EQ(asks[1], (cBakeLoader::sTextureAsk{{0x902u, 0, 0}, 0}));
    EXPECT_EQ(asks[2], (cBakeLoader::sTextureAsk{{0x0EA9EEE3u, 0x2F4E681Cu, 0x40404040u}, 4}));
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
    mManager->QueueBake(kModel, params);
    cBlockDataManager::SetGeometryModelSource(&TwoParts);
    mManager->Update(); // model record, parts gathered
    EXPECT_TRUE(mManager->IsPreparing());
    EXPECT_FALSE(mManager->GetLoader().IsPartsOnly()) << "the entry holds no model";
    EXPECT_EQ(stages.mStarted, 0);
    mManager->Update(); // 6 more
    EXPECT_TRUE(mManager->IsPreparing());
    mManager->Update(); // the last 6: the bake starts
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

// A resource object that lives in the test.
class Record final : public IResourceObject
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::ResourceKey mKey;
    std::atomic<int32_t> mRefCount{1};
};

// Every request is a job on the general job threads that hands out its record.
class ThreadedResources final : public ResourceManager
{
public:
    bool GetResourceAsync(const Zo::ResourceKey& key, cAsyncRequest** request, IResourceObject**, void*, void*,
                          IDatabase*, IResourceFactory*, const Zo::ResourceKey*) override
    {
        Record& record = mRecords[key];
        cJob* job = nullptr;
        EXPECT_TRUE(mJobs->CreateJob(&job));
        job->mFunction = [](cJob* self, void* data) {
            auto* result = static_cast<Record*>(data);
            result->AddRef();
            self->SetResultWith(static_cast<IResourceObject*>(result),
                                [](void* p) { static_cast<IResourceObject*>(p)->Release(); });
            return true;
        };
        job->mUserData = &record;
        job->mClassMask = kJobClassGeneral;
        *request = new cAsyncRequest(job);
        job->AddRef();
        mStarted.push_back(job);
        job->Submit();
        job->Release();
        return true;
    }
    bool FindCachedResource(const Zo::ResourceKey&, IResourceObject**) override { return false; }
    // Waits for every request started so far.
    void WaitAll()
    {
        for (cJob* job : mStarted)
        {
            job->Wait();
            job->Release();
        }
        mStarted.clear();
    }

    cJobManager* mJobs = nullptr;
    std::map<Zo::ResourceKey, Record, ResourceKeyLess> mRecords;
    std::vector<cJob*> mStarted;
};

class BakeLoaderThreads : public BakeLoaderTest
{
protected:
    void SetUp() override
    {
        BakeLoaderTest::SetUp();
        ASSERT_TRUE(mJobs.Init(1, nullptr));
        mPreviousJobs = SetJobManager(&mJobs);
        mResources.mJobs = &mJobs;
        mPreviousResources = ResourceManager::Set(&mResources);
    }
    void TearDown() override
    {
        mResources.WaitAll();
        ResourceManager::Set(mPreviousResources);
        SetJobManager(mPreviousJobs);
        mJobs.Shutdown();
        BakeLoaderTest::TearDown();
    }

    cJobManager mJobs;
    IJobManager* mPreviousJobs = nullptr;
    ThreadedResources mResources;
    ResourceManager* mPreviousResources = nullptr;
};

TEST_F(BakeLoaderThreads, RequestsEndOnAJobThreadAndTheLoadersJobEndsTheLoad)
{
    {
        cBakeLoader loader(*mManager);
        loader.Start(kModel, false);
        ASSERT_NE(loader.GetJob(), nullptr);
        EXPECT_FALSE(loader.Step());
        EXPECT_EQ(loader.GetRequestsInFlight(), 1);
        mResources.WaitAll();
        EXPECT_FALSE(loader.Step()); // the model is in: its parts are gathered
        EXPECT_EQ(loader.GetHeldCount(), 1u);
        EXPECT_EQ(loader.GetRequestsInFlight(), 0);
        EXPECT_FALSE(loader.Step()); // six started
        EXPECT_EQ(loader.GetRequestsInFlight(), 6);
        EXPECT_EQ(loader.GetRequested().size(), 7u);
        mResources.WaitAll();
        EXPECT_FALSE(loader.Step()); // six handed in and six started: twelve
        EXPECT_EQ(loader.GetHeldCount(), 7u);
        EXPECT_EQ(loader.GetRequestsInFlight(), 6);
        EXPECT_EQ(loader.GetRequested().size(), 13u);
        EXPECT_EQ(mResources.mRecords.size(), 13u);
        mResources.WaitAll();
        cJob* job = loader.GetJob();
        job->AddRef();
        const bool ended = loader.Step(); // the last six in: the job is submitted
        EXPECT_EQ(loader.GetHeldCount(), 13u);
        job->Wait();
        EXPECT_TRUE(job->GetState() == kJobDone) << job->GetState();
        job->Release();
        EXPECT_TRUE(ended || loader.Step());
        EXPECT_FALSE(loader.IsActive());
        EXPECT_EQ(mResources.mRecords.at(kModel).mRefCount.load(), 2) << "held by the loader";
    }
    // The loader let go of every record it held.
    for (const auto& [key, record] : mResources.mRecords)
        EXPECT_EQ(record.mRefCount.load(), 1) << std::hex << key.mInstance;
}

} // namespace
