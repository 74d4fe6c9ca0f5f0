/*
 * Runs whole model builds on a small grid and inspects what they leave behind: cached models,
 * properties written to the description, the change message, the KD-tree and the saved resources.
 * The fixture installs its own managers in place of the global ones and puts the old ones back
 * afterwards. A build is started with a follow-up job, and the test pumps the main queue until
 * that job ends. Results are then looked up in the cache by key, and each test finishes by
 * removing those keys and releasing its descriptions.
 */
#include "graphics/mesh/build/ModelBuild.h"
#include "graphics/mesh/build/ModelBuildSettings.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/AsyncSave.h"
#include "compat/d3dx9/D3DX9Control.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/tests/MeshFixtures.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <thread>

namespace {

using namespace MeshTest;

constexpr uint32_t kInstance = 0x1234;
constexpr uint32_t kGroup = 0x40000013; // levels land on 0x40000000 + level
constexpr uint32_t kResourceChanged = 0x00F62DEF;

// Keeps the id and the first three words of every message it receives.
class MessageLog : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        // A message of another class, or none, is still logged, with zeros for its words.
        const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
        mReceived.push_back({id, basic ? basic->GetUInt32(0) : 0, basic ? basic->GetUInt32(1) : 0,
                             basic ? basic->GetUInt32(2) : 0});
        return true;
    }
    // Element 0 is the message id and elements 1 to 3 are words 0 to 2, so index 2 of a row is
    // word 1 of the message.
    std::vector<std::array<uint32_t, 4>> mReceived;
};

// A 4 x 4 grid of unit quads in one part.
cMeshData* Grid()
{
    // The caller gets the mesh's reference and has to release it.
    cMeshData* mesh = cMeshData::Create();
    AddGrid(*mesh, 4);
    return mesh;
}

// Builds run with the program's job manager (one general thread, the main queue pumped by
// the test), resource cache, property manager and message server, on a headless device.
class ModelBuildTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first. Each global service replaced after it has its old value
        // stored, so that TearDown can put it back.
        GraphicsWorldFixture::SetUp();
        mPreviousResources = ResourceManager::Set(&mResources);
        ASSERT_NE(CreateResourceCache(&mResources), nullptr);
        mPreviousProperties = GetPropertyManager();
        SetPropertyManager(&mProperties);
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        mServer.AddHandler(&mLog, kResourceChanged);
        ASSERT_TRUE(mJobs.Init(0x1, nullptr));
        // The test passes this thread object to RunJobs to run main-queue work itself.
        mMain = mJobs.CreateThread(kJobClassMain, false, -1);
        mPreviousJobs = SetJobManager(&mJobs);
    }
    void TearDown() override
    {
        // Undone roughly in reverse. The job manager is shut down first, while the cache, the
        // property manager and the message server that its jobs may use are still there.
        SetJobManager(mPreviousJobs);
        mJobs.Shutdown();
        mServer.RemoveHandler(&mLog, kResourceChanged, Zo::Messaging::kPriorityAny);
        Zo::Messaging::SetMessageServer(mPreviousServer);
        SetPropertyManager(mPreviousProperties);
        ShutdownResourceCache(&mResources);
        ResourceManager::Set(mPreviousResources);
        GraphicsWorldFixture::TearDown();
    }

    // Starts a build of one grid with the request's extras and runs it to its end.
    void RunBuild(ModelBuildRequest& request)
    {
        // This job serves as the end marker: it is handed to the build as the one to run after it,
        // so its state tells when the build is over.
        cJob* after = nullptr;
        ASSERT_TRUE(mJobs.CreateJob(&after));
        request.mJobAfter = after;
        cMeshData* grid = Grid();
        ASSERT_TRUE(StartModelBuild({grid}, kInstance, kGroup, &request));
        // The test drops its reference before the build has finished, so the build has to keep the
        // grid alive by itself.
        grid->Release();
        // Work for the main queue only runs when it is pumped here; with nothing to run, the loop
        // yields to the other threads. Waiting for the cancelled state too lets a build that gives
        // up fail the check below instead of hanging the test.
        while (after->GetState() != kJobDone && after->GetState() != kJobCancelled)
            if (!mJobs.RunJobs(mMain, nullptr, true))
                std::this_thread::yield();
        EXPECT_EQ(after->GetState(), kJobDone);
        after->Release();
    }
    // Makes a description and registers it under the instance and group that RunBuild uses. A
    // percentage of 0 leaves the property out, so that level stays absent; the flags of level 1
    // are written in any case. The returned pointer is borrowed: its reference sits in mHeldLists
    // until Forget.
    cPropertyList* Description(float level1Percent, uint32_t level1Flags, float level2Percent)
    {
        auto* list = new cPropertyList;
        list->AddRef();
        if (level1Percent != 0)
            list->SetProperty(kLevelPercentProperty + 1, ZoVariant(level1Percent));
        if (level2Percent != 0)
            list->SetProperty(kLevelPercentProperty + 2, ZoVariant(level2Percent));
        list->SetProperty(kLevelFlagsProperty + 1, ZoVariant(level1Flags));
        mProperties.SetPropertyList(list, kInstance, kGroup);
        mHeldLists.push_back(list);
        return list;
    }
    // Looks a level's model up in the cache, null when it is not there. The reference is given
    // back at once, so the pointer is good only while the key stays registered.
    cGameModel* Model(uint32_t group)
    {
        IResourceObject* object = nullptr;
        if (!mResources.FindCachedResource({kInstance, kGameModelResourceType, group}, &object) || !object)
            return nullptr;
        object->Release(); // the cache keeps it
        return dynamic_cast<cGameModel*>(object);
    }
    bool Cached(const Zo::ResourceKey& key)
    {
        IResourceObject* object = nullptr;
        if (!mResources.FindCachedResource(key, &object) || !object)
            return false;
        object->Release();
        return true;
    }
    // Removes the models of the four levels from the cache and releases the descriptions. Tests
    // call it last, after they are done with the pointers from Model and Description.
    void Forget()
    {
        for (uint32_t level = 0; level < 4; ++level)
            UnregisterKey({kInstance, kGameModelResourceType, 0x40000000u + level});
        for (cPropertyList* list : mHeldLists)
            list->Release();
        mHeldLists.clear();
    }

    ResourceManager mResources;
    ResourceManager* mPreviousResources = nullptr;
    // Built from mResources, which therefore has to be declared before it: members are initialised
    // in the order of declaration.
    cPropertyManager mProperties{&mResources};
    IPropertyManager* mPreviousProperties = nullptr;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPreviousServer = nullptr;
    MessageLog mLog;
    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    IJobManager* mPreviousJobs = nullptr;
    std::vector<cPropertyList*> mHeldLists;
};

TEST_F(ModelBuildTest, OnlyLevelZeroGivesOneModelAndNoKDTreeEvenWithAKey)
{
    // No percentages at all: level 0 is built by its default of -1, and levels 1 to 3 are absent.
    cPropertyList* description = Description(0, 0, 0);
    ModelBuildRequest request;
    request.mHasKDTreeKey = true;
    request.mKDTreeKey = {0x99, 0, 0x7};
    RunBuild(request);

    cGameModel* level0 = Model(0x40000000);
    ASSERT_NE(level0, nullptr);
    EXPECT_FALSE(level0->mGeometries.empty());
    // A KD-tree key was given, but there is no level 2 here to supply the tree, so level 0 carries
    // none and nothing is cached under that key.
    EXPECT_EQ(level0->mKDTree, nullptr);
    for (uint32_t level = 1; level < 4; ++level)
        EXPECT_EQ(Model(0x40000000 + level), nullptr) << level;
    EXPECT_FALSE(Cached({0x99, kKDTreeResourceType, 0x7}));

    Zo::ResourceKey key;
    ASSERT_TRUE(cPropertyList::GetKey(description, kLevelKeyProperty, key));
    EXPECT_EQ(key, (Zo::ResourceKey{kInstance, kGameModelResourceType, 0x40000000}));
    // Only levels that were built get a key in the description.
    EXPECT_FALSE(cPropertyList::GetKey(description, kLevelKeyProperty + 1, key));
    float box[6];
    ASSERT_TRUE(cPropertyList::GetBBox(description, kModelBoundsProperty, box));
    // Four unit quads along x and y span 0 to 4 in both, and the grid is flat in z.
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{0, 0, 0, 4, 4, 0}));
    float radius = 0;
    ASSERT_TRUE(cPropertyList::GetFloat(description, kModelRadiusProperty, radius));
    // 4 * 4 + 4 * 4 is 32: the radius equals the distance from the origin to the far corner (4, 4,
    // 0), about 5.66, not half the box's diagonal.
    EXPECT_FLOAT_EQ(radius, std::sqrt(32.0f));

    // One message for the whole build, naming the description's group and instance, not those of a
    // level's model.
    ASSERT_EQ(mLog.mReceived.size(), 1u);
    EXPECT_EQ(mLog.mReceived[0][0], kResourceChanged);
    EXPECT_EQ(mLog.mReceived[0][2], kGroup);
    EXPECT_EQ(mLog.mReceived[0][3], kInstance);
    Forget();
}

TEST_F(ModelBuildTest, AnUnanimatedLevelGetsMinusOneAndNoPartRecords)
{
    // Level 1 keeps half of the faces and loses its animation data; level 0 has no flags, so it
    // serves as the animated counterpart.
    cPropertyList* description = Description(50, kLevelNoAnimation, 0);
    ModelBuildRequest request;
    // Two part records and one pair are offered to the build. Level 0 must receive both kinds,
    // while the unanimated level 1 must end up with neither.
    request.mPartRecords.resize(2);
    request.mPairRecords = {{0, 3}};
    RunBuild(request);

    cGameModel* level0 = Model(0x40000000);
    cGameModel* level1 = Model(0x40000001);
    ASSERT_NE(level0, nullptr);
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(level0->mAttachments.size(), 2u);
    EXPECT_EQ(level0->mPairs.size(), 1u);
    EXPECT_TRUE(level1->mAttachments.empty());
    EXPECT_TRUE(level1->mPairs.empty());
    uint32_t count = 0;
    const int32_t* animation = nullptr;
    ASSERT_TRUE(cPropertyList::GetArrayInt32(description, kAnimationIndexProperty, count, animation));
    // One entry per level: -1 marks the unanimated level 1, while the absent levels 2 and 3 have 0
    // just like level 0.
    EXPECT_EQ(std::vector<int32_t>(animation, animation + count), (std::vector<int32_t>{0, -1, 0, 0}));
    Zo::ResourceKey key;
    ASSERT_TRUE(cPropertyList::GetKey(description, kLevelKeyProperty + 1, key));
    EXPECT_EQ(key.mGroup, 0x40000001u);
    Forget();
}

TEST_F(ModelBuildTest, TheKDTreeOfLevelTwoIsRegisteredAndGivenToLevelZero)
{
    // Level 2 is the only extra level. Its tree is expected on level 0, which shows that the tree
    // does not stay with the level it was made for.
    Description(0, 0, 25);
    ModelBuildRequest request;
    request.mHasKDTreeKey = true;
    request.mKDTreeKey = {0x99, 0x1234, 0x7}; // any type: forced to the KD-tree type
    RunBuild(request);

    cGameModel* level0 = Model(0x40000000);
    ASSERT_NE(level0, nullptr);
    ASSERT_NE(Model(0x40000002), nullptr);
    ASSERT_NE(level0->mKDTree, nullptr);
    // Instance and group come from the request; the type 0x1234 has been replaced.
    EXPECT_EQ(level0->mKDTree->GetResourceKey(), (Zo::ResourceKey{0x99, kKDTreeResourceType, 0x7}));
    EXPECT_TRUE(Cached({0x99, kKDTreeResourceType, 0x7}));
    // Forget only knows the model keys, so the tree's key is removed here.
    UnregisterKey({0x99, kKDTreeResourceType, 0x7});
    Forget();
}

// Notes the key of every resource it is asked to write, in order.
class RecordingFactory : public FakeFactory
{
public:
    // Takes the two types this test saves: compiled models and property lists.
    RecordingFactory() : FakeFactory({kGameModelResourceType, kPropertyListTypeId}) {}
    bool WriteResource(IResourceObject*, IDatabaseRecord* record, void*, uint32_t) override
    {
        // Saves may write from another thread while the test's own thread reads the list, so both
        // sides take the lock.
        std::lock_guard<std::mutex> lock(mMutex);
        mWritten.push_back(record->GetKey());
        return true;
    }
    std::mutex mMutex;
    std::vector<Zo::ResourceKey> mWritten;
};

TEST_F(ModelBuildTest, WithASaveTargetTheLevelsAndThenTheDescriptionAreSaved)
{
    RecordingFactory factory;
    ASSERT_TRUE(mResources.RegisterFactory(true, &factory, 100));
    FakeDatabase database(1); // takes no bytes: the writes after the factory's fail quietly
    // The save chain has to be up before the build, which queues its saves there.
    Resource::InitSaveChain();
    // Level 1 goes through the D3DX simplifier (on the main queue).
    Description(40, 0, 0)->SetProperty(kLevelD3DXProperty + 1, ZoVariant(1.0f));
    // Clears the calls recorded so far, so the count below belongs to this build alone.
    compat::d3dx9::Reset();
    ModelBuildRequest request;
    request.mSaveTarget = &database;
    RunBuild(request);
    const std::vector<compat::d3dx9::MeshCall>& calls = compat::d3dx9::MeshCalls();
    // Exactly one simplification: level 1 asks for it with 40 percent and a D3DX value above 0,
    // while level 0 keeps its default of -1 and is not simplified.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), compat::d3dx9::MeshCall::SimplifyMesh), 1);
    // The end of the build does not prove that the queued saves are written, so the test waits for
    // them before it reads the list.
    Resource::WaitForSaves();
    Resource::ShutdownSaveChain();
    {
        std::lock_guard<std::mutex> lock(factory.mMutex);
        ASSERT_EQ(factory.mWritten.size(), 3u);
        // The two models may be written in either order, so they are searched for among the first
        // two entries. The description has a fixed place, the third, after both.
        const std::vector<Zo::ResourceKey> levels(factory.mWritten.begin(), factory.mWritten.begin() + 2);
        EXPECT_TRUE(std::count(levels.begin(), levels.end(), Zo::ResourceKey{kInstance, kGameModelResourceType, 0x40000000}));
        EXPECT_TRUE(std::count(levels.begin(), levels.end(), Zo::ResourceKey{kInstance, kGameModelResourceType, 0x40000001}));
        EXPECT_EQ(factory.mWritten[2], (Zo::ResourceKey{kInstance, kPropertyListTypeId, kGroup}));
    }
    // The factory lives on the stack, so it is taken out of the resource manager before the scope
    // ends.
    mResources.RegisterFactory(false, &factory, 100);
    Forget();
}

} // namespace
