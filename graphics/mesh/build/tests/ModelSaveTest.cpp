/*
 * Checks the order in which a model save writes its resources, using a factory that records keys
 * instead of writing data. The fixture swaps its own resource and property managers in for the
 * current ones and starts the save chain. The tests then save directly, by key through a
 * description, or through a job, and compare the recorded keys with an exact list, which catches a
 * wrong order as well as a missing or extra write. Teardown drains the chain before it puts the
 * previous managers back.
 */
#include "graphics/mesh/build/ModelSave.h"
#include "graphics/mesh/build/ModelBuildSettings.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/ObjectArenaResource.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

constexpr uint32_t kKDTreeType = 0x2F4E681B;

// Notes the key of every resource it is asked to write, in order.
class RecordingFactory : public FakeFactory
{
public:
    RecordingFactory() : FakeFactory({kGameModelResourceType, kKDTreeType, kPropertyListTypeId}) {}
    bool WriteResource(IResourceObject*, IDatabaseRecord* record, void*, uint32_t) override
    {
        // A save run through the job manager can write from another thread, so the list is guarded
        // here and copied out under the same lock.
        std::lock_guard<std::mutex> lock(mMutex);
        mWritten.push_back(record->GetKey());
        return true;
    }
    std::vector<Zo::ResourceKey> Written()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mWritten;
    }
    std::mutex mMutex;
    std::vector<Zo::ResourceKey> mWritten;
};

class ModelSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPreviousResources = ResourceManager::Set(&mResources);
        ASSERT_TRUE(mResources.RegisterFactory(true, &mFactory, 100));
        mPreviousProperties = GetPropertyManager();
        SetPropertyManager(&mProperties);
        for (const Zo::ResourceKey& key : {kModel0, kModel1, kTree, kDescription})
            mDatabase.Add(key);
        Resource::InitSaveChain();
    }
    void TearDown() override
    {
        // Pending saves may still write through mFactory, so the chain is drained and stopped
        // before the factory is unregistered and the managers are swapped back.
        Resource::WaitForSaves();
        Resource::ShutdownSaveChain();
        SetPropertyManager(mPreviousProperties);
        mResources.RegisterFactory(false, &mFactory, 100);
        ResourceManager::Set(mPreviousResources);
    }
    // A model under key (held by the test), with a KD-tree resource when asked.
    cGameModel* Model(const Zo::ResourceKey& key, bool tree)
    {
        auto* model = new cGameModel;
        model->AddRef();
        model->SetResourceKey(key);
        if (tree) {
            auto* arena = new cObjectArenaResource;
            arena->AddRef();
            // The tree key is fixed, so two models in one test that both ask for a tree would
            // share it.
            arena->SetResourceKey(kTree);
            model->mKDTree = arena;
        }
        mModels.emplace_back(model);
        return model;
    }

    static constexpr Zo::ResourceKey kModel0{0x51, kGameModelResourceType, 0x300};
    static constexpr Zo::ResourceKey kModel1{0x51, kGameModelResourceType, 0x301};
    static constexpr Zo::ResourceKey kTree{0x52, kKDTreeType, 0x300};
    static constexpr Zo::ResourceKey kDescription{0x51, kPropertyListTypeId, 0x300};

    ResourceManager mResources;
    ResourceManager* mPreviousResources = nullptr;
    // Takes the address of mResources, which therefore has to be declared earlier.
    cPropertyManager mProperties{&mResources};
    IPropertyManager* mPreviousProperties = nullptr;
    RecordingFactory mFactory;
    FakeDatabase mDatabase{1};
    struct Releaser
    {
        void operator()(cGameModel* model) const { model->Release(); }
    };
    // Declared last and so destroyed first: the models are released while the manager, factory and
    // database members still exist.
    std::vector<std::unique_ptr<cGameModel, Releaser>> mModels;
};

TEST_F(ModelSaveTest, AModelGoesOutAfterItsKDTree)
{
    cGameModel* model = Model(kModel0, true);
    EXPECT_TRUE(SaveResource(model, &mDatabase, false));
    // There is no wait before this, so both writes must be finished when SaveResource returns.
    EXPECT_EQ(mFactory.Written(), (std::vector<Zo::ResourceKey>{kTree, kModel0}));
}

TEST_F(ModelSaveTest, ByKeyADescriptionSavesItsLevelModelsAndItself)
{
    cGameModel* level0 = Model(kModel0, false);
    cGameModel* level1 = Model(kModel1, false);
    ASSERT_NE(CreateResourceCache(&mResources), nullptr);
    ASSERT_TRUE(RegisterWithKey(kModel0, level0));
    ASSERT_TRUE(RegisterWithKey(kModel1, level1));
    auto* description = new cPropertyList;
    description->AddRef();
    for (uint32_t level : {0u, 1u}) {
        ZoVariant value;
        const Zo::ResourceKey& key = level == 0 ? kModel0 : kModel1;
        value.SetKey(ZoVariant::Key{{key.mInstance, key.mType, key.mGroup}});
        // Level n goes under kLevelKeyProperty + n: kModel0 at offset 0, kModel1 at offset 1.
        description->SetProperty(kLevelKeyProperty + level, value);
    }
    mProperties.SetPropertyList(description, 0x51, 0x300);

    // EXPECT lets the test carry on after a failure, so the clean-up below still runs.
    EXPECT_TRUE(SaveModelByKey(0x51, 0x300, &mDatabase, false));
    EXPECT_EQ(mFactory.Written(), (std::vector<Zo::ResourceKey>{kModel0, kModel1, kDescription}));

    mProperties.RemovePropertyList(description);
    description->Release();
    UnregisterKey(kModel0);
    UnregisterKey(kModel1);
    ShutdownResourceCache(&mResources);
}

TEST_F(ModelSaveTest, TheSaveJobSavesInTheSameOrderAndAnswersItsTypes)
{
    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(0x1, nullptr));
    IJobManager* previous = SetJobManager(&jobs);
    cGameModel* model = Model(kModel0, true);
    cJob* job = nullptr;
    ASSERT_TRUE(RequestModelSave(model, &mDatabase, job));
    job->Wait();
    EXPECT_EQ(job->GetState(), kJobDone);
    // The attachment is read, and the casts are checked, while the test still holds the job, since
    // the job may be what keeps the object alive.
    void* carried = job->mAttachment.Get();
    EXPECT_EQ(ModelSaveJobCast(carried, 0xAE9CB0FA), carried);
    EXPECT_EQ(ModelSaveJobCast(carried, 0xEE3F516E), carried);
    EXPECT_EQ(ModelSaveJobCast(carried, 0x12345678), nullptr);
    job->Release();
    EXPECT_EQ(mFactory.Written(), (std::vector<Zo::ResourceKey>{kTree, kModel0}));
    // The records' writes run as jobs too (the fake database takes no bytes); the chain lets
    // go of them before their manager goes.
    Resource::WaitForSaves();
    Resource::ShutdownSaveChain();
    // TearDown waits for and shuts down the chain once more, so a started one is left for it.
    Resource::InitSaveChain();
    SetJobManager(previous);
    jobs.Shutdown();
}

} // namespace
