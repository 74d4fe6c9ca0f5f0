/*
 * Follows models from CreateModel through the load queue and the world's eight load slots until
 * they are marked loaded. A model whose meshes are not resident waits in the queue; one pump moves
 * requests into free slots, and a later pump completes them, so without job threads a load takes
 * two pumps. The fixture's tests run that way, on the calling thread. The two tests at the end
 * install a job manager of their own, and set and restore the loaders and the async property
 * themselves.
 */
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include "app/kernel/IJobManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"

// Reaches the step job of a world's load slot.
class cModelWorldTestAccess
{
public:
    // Gives null for an empty slot. The index itself is not checked and must lie within the
    // world's slots.
    static cJob* StepJob(cModelWorld& world, int32_t slot)
    {
        return world.mSlots[size_t(slot)] ? world.mSlots[size_t(slot)]->stepJob : nullptr;
    }
};

namespace {

using namespace ModelWorldTest;

// Without a job manager a slot's steps run when it starts, and it completes on the next pump;
// that keeps the order of events in these tests exact.
class ModelLoadingTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The call returns the manager in force, which is kept so that TearDown can put it back.
        mJobs = SetJobManager(nullptr);
        SetAsync(true);
    }
    void TearDown() override
    {
        // The base goes first, so that its world is torn down under the same conditions as it ran,
        // with no job manager. Only then does the old one return.
        Fixture::TearDown();
        SetJobManager(mJobs);
    }
    IJobManager* mJobs = nullptr;
};

// Collects the handles a loaded callback was called with. It must outlive the wait for the
// callback, as the world keeps only its address.
struct Calls
{
    std::vector<ModelHandle> handles;
};
void Record(ModelHandle handle, void* context) { static_cast<Calls*>(context)->handles.push_back(handle); }

TEST_F(ModelLoadingTest, RequestQueuedTwiceKeepsTheSecond)
{
    cModelWorld* world = MakeWorld();
    cPropertyList* description = Describe(100);
    SetLodKeys(description, {{0, 10}});
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    ASSERT_EQ(world->GetPendingLoadCount(), 1);
    // The description changes before the load starts: a rebuild queues again.
    SetLodKeys(description, {{0, 20}});
    // Tells the world that description 100 has changed: field 1 is the group and field 2 the
    // instance. It is handed over directly, so the rebuild has happened when HandleMessage
    // returns.
    auto* message = new OV::MessageBasicRC(cModelWorld::kResourceChangedMessage, 3);
    message->AddRef();
    message->SetUInt32(1, kModels);
    message->SetUInt32(2, 100);
    world->HandleMessage(cModelWorld::kResourceChangedMessage, message);
    message->Release();
    // The second request takes the place of the first, so the model is neither loaded twice nor
    // left with the old mesh.
    EXPECT_EQ(world->GetPendingLoadCount(), 1);
    // The first pump starts the load and the second completes it. Only mesh 20 is loaded, and its
    // radius is 20 / 2 = 10.
    world->PumpLoads();
    world->PumpLoads();
    ASSERT_EQ(LoadCalls().size(), 1u);
    EXPECT_EQ(LoadCalls()[0].instance, 20u);
    EXPECT_FLOAT_EQ(world->GetModel(handle)->radius, 10.0f);
    world->DestroyModel(handle, false);
}

TEST_F(ModelLoadingTest, CompletionBuildsQueuedModelsOfTheSameDescription)
{
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}});
    SetLodKeys(Describe(200), {{0, 12}});
    std::vector<ModelHandle> handles;
    // Eight fill the slots; a ninth of A's description and one of another wait in the queue.
    for (int i = 0; i < 9; ++i)
        handles.push_back(world->CreateModel(100, kModels, 0));
    const ModelHandle other = world->CreateModel(200, kModels, 0);
    // Eight requests of the ten move into slots, which leaves the ninth model and the other one
    // waiting.
    world->PumpLoads();
    EXPECT_EQ(world->GetPendingLoadCount(), 2);
    Calls calls;
    // Set while the model is still queued, so the callback has to come from the completion of
    // another model's load.
    EXPECT_TRUE(world->SetModelLoadedCallback(handles[8], &Record, &calls));
    LoadCalls().clear();
    world->PumpLoads(); // slot 0 completes and builds the ninth at once; other takes slot 0
    EXPECT_NE(world->GetModel(handles[8])->state & kModelLoaded, 0u);
    ASSERT_EQ(calls.handles.size(), 1u);
    EXPECT_EQ(calls.handles[0], handles[8]);
    // Both have left the queue by different ways: the ninth was built from the finished load
    // without a slot of its own, and the other has merely started in one.
    EXPECT_EQ(world->GetPendingLoadCount(), 0);
    for (ModelHandle h : handles)
        EXPECT_NE(world->GetModel(h)->state & kModelLoaded, 0u);
    EXPECT_EQ(world->GetModel(other)->state & kModelLoaded, 0u);
    world->PumpLoads();
    EXPECT_NE(world->GetModel(other)->state & kModelLoaded, 0u);
    // A finished load must leave no extra reference behind, including on the model that never had
    // a slot.
    for (ModelHandle h : handles)
        EXPECT_EQ(world->GetModel(h)->extraRefs, 0);
    handles.push_back(other);
    for (ModelHandle h : handles)
        world->DestroyModel(h, false);
}

TEST_F(ModelLoadingTest, FinishModelLoadWaitsForTheRoundRobinSlot)
{
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}});
    SetLodKeys(Describe(200), {{0, 12}});
    std::vector<ModelHandle> busy;
    for (int i = 0; i < 8; ++i)
        busy.push_back(world->CreateModel(100, kModels, kCreateAlternativeMesh));
    // All eight slots are taken by the models before it, so this one is still queued after the
    // pump.
    const ModelHandle late = world->CreateModel(200, kModels, 0);
    world->PumpLoads();
    ASSERT_EQ(world->GetPendingLoadCount(), 1);
    // The call first has to free a slot by completing the load in it, then run this model's load
    // there to its end. The radius 12 / 2 = 6 shows that the right mesh came in.
    world->FinishModelLoad(late);
    EXPECT_NE(world->GetModel(late)->state & kModelLoaded, 0u);
    EXPECT_FLOAT_EQ(world->GetModel(late)->radius, 6.0f);
    EXPECT_EQ(world->GetPendingLoadCount(), 0);
    // Only the round-robin slot (the first) was waited for.
    EXPECT_NE(world->GetModel(busy[0])->state & kModelLoaded, 0u);
    EXPECT_EQ(world->GetModel(busy[1])->state & kModelLoaded, 0u);
    // Completes the slots that were left running before their models are destroyed.
    world->PumpLoads();
    busy.push_back(late);
    for (ModelHandle h : busy)
        world->DestroyModel(h, false);
}

TEST_F(ModelLoadingTest, ResidentMeshesAreBuiltAtOnce)
{
    ResourceManager resources;
    ResourceManager* previous = GetResourceManager();
    SetResourceManager(&resources);
    ASSERT_NE(CreateResourceCache(&resources), nullptr);
    auto* model = new cGameModel;
    model->AddRef();
    // Puts mesh 10 in the cache under the key that description 100 names, which is what makes that
    // model resident.
    ASSERT_TRUE(RegisterWithKey({10, kGameModelResourceType, kModels}, model));
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}});
    SetLodKeys(Describe(200), {{0, 12}}); // in no cache and no database: counts as resident too
    SetLodKeys(Describe(300), {{1, 10}}); // no level-0 key: never resident
    // Switches the residency test on. It is looked at when a model is created, so it must be set
    // before the calls below.
    AppPropertyList().SetProperty(0x069089A6, ZoVariant(true));
    const ModelHandle cached = world->CreateModel(100, kModels, 0);
    const ModelHandle missing = world->CreateModel(200, kModels, 0);
    const ModelHandle gap = world->CreateModel(300, kModels, 0);
    EXPECT_NE(world->GetModel(cached)->state & kModelLoaded, 0u);
    EXPECT_NE(world->GetModel(missing)->state & kModelLoaded, 0u);
    EXPECT_EQ(world->GetModel(gap)->state & kModelLoaded, 0u);
    // Only the model without a level-0 key went to the queue.
    EXPECT_EQ(world->GetPendingLoadCount(), 1);
    // With the test switched off every model waits for a slot.
    AppPropertyList().SetProperty(0x069089A6, ZoVariant(false));
    const ModelHandle queued = world->CreateModel(100, kModels, 0);
    EXPECT_EQ(world->GetModel(queued)->state & kModelLoaded, 0u);
    // A cached compiled model whose material shows a texture not loaded yet is not resident
    // until the texture is in.
    AppPropertyList().SetProperty(0x069089A6, ZoVariant(true));
    cTextureEntry texture;
    // The texture lives on the stack. The use counted here by hand stands for this test, so the
    // count does not reach zero when the material lets go.
    texture.mUseCount = 1;
    auto* info = new cMaterialInfo;
    info->AddRef();
    auto* set = new cMITextureSetData;
    set->mSet.SetTexture(0, &texture);
    info->AddData(set);
    model->mMaterialInfo.push_back(info);
    const ModelHandle waiting = world->CreateModel(100, kModels, 0);
    EXPECT_EQ(world->GetModel(waiting)->state & kModelLoaded, 0u);
    // Changed by hand, as nothing loads the texture here. The next model therefore differs from
    // the waiting one only in this state.
    texture.mState = cTexture::kStateLoaded;
    const ModelHandle ready = world->CreateModel(100, kModels, 0);
    EXPECT_NE(world->GetModel(ready)->state & kModelLoaded, 0u);
    // One use set by hand and one of the material make 2, so the residency tests have left no use
    // of their own.
    EXPECT_EQ(texture.GetUseCount(), 2); // the material's use only
    AppPropertyList().RemoveProperty(0x069089A6);
    // The models go first, two of them with their requests still queued, then the cached model's
    // key and reference, and last the cache and its manager.
    for (ModelHandle h : {cached, missing, gap, queued, waiting, ready})
        world->DestroyModel(h, false);
    UnregisterKey({10, kGameModelResourceType, kModels});
    model->Release();
    ShutdownResourceCache(&resources);
    SetResourceManager(previous);
}

TEST_F(ModelLoadingTest, DestroyedQueuedModelLeavesAClearedRequest)
{
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}});
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    world->DestroyModel(handle, false);
    // Destroying the model clears its request but leaves the entry in the queue, so this count can
    // include models that no longer exist. The next pump drops the entry without calling the
    // loader.
    EXPECT_EQ(world->GetPendingLoadCount(), 1);
    world->PumpLoads();
    EXPECT_EQ(world->GetPendingLoadCount(), 0);
    EXPECT_TRUE(LoadCalls().empty());
}

TEST_F(ModelLoadingTest, ModelWithoutMeshesIsStillLoaded)
{
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 11}}); // odd: no such mesh
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    Calls calls;
    EXPECT_TRUE(world->SetModelLoadedCallback(handle, &Record, &calls));
    // The model is not loaded yet, so the callback is kept for later.
    EXPECT_TRUE(calls.handles.empty());
    world->PumpLoads();
    world->PumpLoads();
    EXPECT_NE(world->GetModel(handle)->state & kModelLoaded, 0u);
    // The loaded bit means that the load has ended, not that there is a mesh. Code that uses the
    // meshes must still check for null.
    EXPECT_EQ(world->GetModel(handle)->meshes[0], nullptr);
    EXPECT_EQ(calls.handles.size(), 1u);
    // A loaded model is called back at once.
    EXPECT_TRUE(world->SetModelLoadedCallback(handle, &Record, &calls));
    EXPECT_EQ(calls.handles.size(), 2u);
    world->DestroyModel(handle, false);
}

TEST_F(ModelLoadingTest, PreloadSetFollowsItsPendingModels)
{
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}});
    cPropertyList* set = Describe(900);
    // The same key twice makes two models, which is why two detached models are counted.
    const Zo::ResourceKey keys[2] = {{100, 0, kModels}, {100, 0, kModels}};
    cPropertyList::SetArrayKey(set, 0x049B48EE, 2, keys);
    // A set number that was never used counts as loaded.
    EXPECT_TRUE(world->IsPreloadSetLoaded(3));
    world->LoadPreloadSet(set, 3);
    EXPECT_FALSE(world->IsPreloadSetLoaded(3));
    EXPECT_EQ(world->CountDetachedModels(), 2);
    // Each update pumps the loads once: the first starts them and the second completes them, so
    // the set is ready after two.
    world->Update(0, 0);
    EXPECT_FALSE(world->IsPreloadSetLoaded(3));
    world->Update(0, 0);
    EXPECT_TRUE(world->IsPreloadSetLoaded(3));
    world->LoadPreloadSet(nullptr, 3); // releases the set's models
    EXPECT_EQ(world->CountDetachedModels(), 0);
}

// On the kernel's job threads: loads finish through the completion job, and shutting the
// world down with loads in flight leaves no job running on its slots.
TEST(ModelLoadingJobsTest, NoJobOutlivesItsWorld)
{
    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(0x3, nullptr));
    IJobManager* previous = SetJobManager(&jobs);
    LoadCalls().clear();
    // This test does without the fixture, so it installs the recording loader itself and keeps the
    // old ones to restore.
    const ModelInstanceLoaders loaders = SetModelInstanceLoaders({&RecordingLoad, nullptr});
    AppPropertyList().SetProperty(kAsyncLoading, ZoVariant(true));
    {
        // The inner scope ends the descriptions and the world before the job manager is taken away
        // and shut down.
        KernelTest::FakePropertyManager properties;
        auto* description = new cPropertyList;
        description->SetResourceKey({100, kPropertyListTypeId, kModels});
        description->SetProperty(kLodKey, KeyValue(10, 0, kModels));
        description->SetProperty(kLodKey + 1, KeyValue(12, 0, kModels));
        properties.Add(description);
        auto* manager = new cModelWorldManager;
        manager->AddRef();
        cModelWorld* world = manager->CreateWorld(1, "jobs", false);
        const ModelHandle first = world->CreateModel(100, kModels, 0);
        // Waits until this model is complete. Both level meshes, 10 and 12, must be in, so the
        // second is checked below.
        world->FinishModelLoad(first);
        EXPECT_NE(world->GetModel(first)->state & kModelLoaded, 0u);
        EXPECT_NE(world->GetModel(first)->meshes[1], nullptr);
        std::vector<ModelHandle> handles;
        // More models than slots: eight are in flight when the world goes and the other twelve
        // still queued, so both cases are covered.
        for (int i = 0; i < 20; ++i)
            handles.push_back(world->CreateModel(100, kModels, 0));
        world->PumpLoads(); // eight start on the job threads
        // Keeps the world object alive after the manager drops it, so the models can still be
        // destroyed through it.
        world->AddRef();
        manager->DestroyWorld(1);
        for (ModelHandle h : handles)
            world->DestroyModel(h, false);
        world->DestroyModel(first, false);
        // A result of 0 shows that this was the last reference and that no job or slot still holds
        // the world.
        EXPECT_EQ(world->Release(), 0);
        manager->Release();
    }
    AppPropertyList().RemoveProperty(kAsyncLoading);
    SetModelInstanceLoaders(loaders);
    SetJobManager(previous);
    jobs.Shutdown();
}

// A slot whose job is cancelled before it ever runs is freed by the round-robin wait, which
// goes through the job manager's wait; the model it held is marked loaded without meshes.
TEST(ModelLoadingJobsTest, RoundRobinWaitEndsForACancelledJob)
{
    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(0, nullptr)); // no job thread yet: the slots' jobs stay queued
    IJobManager* previous = SetJobManager(&jobs);
    const ModelInstanceLoaders loaders = SetModelInstanceLoaders({&RecordingLoad, nullptr});
    AppPropertyList().SetProperty(kAsyncLoading, ZoVariant(true));
    {
        KernelTest::FakePropertyManager properties;
        for (uint32_t instance : {100u, 200u}) {
            auto* description = new cPropertyList;
            description->SetResourceKey({instance, kPropertyListTypeId, kModels});
            // Description 100 names mesh 10 and description 200 names mesh 20.
            description->SetProperty(kLodKey, KeyValue(instance / 10, 0, kModels));
            properties.Add(description);
        }
        auto* manager = new cModelWorldManager;
        manager->AddRef();
        cModelWorld* world = manager->CreateWorld(1, "jobs", false);
        std::vector<ModelHandle> busy;
        for (int i = 0; i < 8; ++i)
            busy.push_back(world->CreateModel(100, kModels, kCreateAlternativeMesh));
        const ModelHandle late = world->CreateModel(200, kModels, 0);
        // Fills the eight slots with jobs, but with no thread to run them they all stay queued.
        world->PumpLoads();
        cJob* stuck = cModelWorldTestAccess::StepJob(*world, 0);
        ASSERT_NE(stuck, nullptr);
        // Cancelled before the thread below exists. In the other order the thread could run the
        // job first, and the case under test would not arise.
        ASSERT_TRUE(stuck->Cancel(false));
        cJobThread* thread = jobs.CreateThread(kJobClassGeneral, true, 0);
        ASSERT_NE(thread, nullptr);
        // Waits for the slot whose job will never run. If the wait looked only for a finished job,
        // this call would not return. The freed slot then loads this model on the new thread.
        world->FinishModelLoad(late);
        EXPECT_NE(world->GetModel(late)->state & kModelLoaded, 0u);
        EXPECT_NE(world->GetModel(late)->meshes[0], nullptr);
        EXPECT_NE(world->GetModel(busy[0])->state & kModelLoaded, 0u);
        // The cancelled load ends like one that found no mesh: marked loaded, so nobody waits for
        // it any longer, but with an empty mesh slot.
        EXPECT_EQ(world->GetModel(busy[0])->meshes[0], nullptr);
        busy.push_back(late);
        for (ModelHandle h : busy)
            world->DestroyModel(h, false);
        // The world is shut down while the thread still exists, since the other slots may have
        // jobs queued or running on it.
        manager->Shutdown();
        manager->Release();
        jobs.DestroyThread(thread);
    }
    AppPropertyList().RemoveProperty(kAsyncLoading);
    SetModelInstanceLoaders(loaders);
    // The old manager is back in place before the local one shuts down, so nothing reaches the
    // local one through the global pointer.
    SetJobManager(previous);
    jobs.Shutdown();
}

} // namespace
