/*
 * Drives the loader through a real component pool and job manager, with fakes for the resource
 * manager, game client, online object and model source. The fixture installs the fakes in
 * process-wide slots and puts the slots back afterwards. The fake resource manager either answers
 * at once or queues a job that waits for RunJobs, so a test decides when a load finishes. One
 * shared object stands for each resource answered at once, which lets its reference count show
 * whether loaders balance what they take.
 */
#include "graphics/renderers/effects/creatureloader/CreatureAsyncLoader.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/JobThread.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceManager.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/CallLog.h"
#include "app/shell/states/tests/support/FakeGameClient.h"
#include "simulator/core/ComponentDataStorage.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRegistration.h"
#include "simulator/core/TrundleSystems.h"
#include "src/online/OrvelOnline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace CreatureAsyncLoader;

// A resource object that counts its references.
class Counted final : public IResourceObject
{
public:
    // Release never deletes, because the object is a member of Resources; the tests read the count
    // afterwards.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    // Starting at 1 makes 1 the balanced value once the loaders have gone.
    int32_t mRefs = 1; // the test's
    Zo::ResourceKey mKey;
};

// Every key is answered: at once with the object, or (pending) through a request whose job runs
// when the test says.
class Resources final : public ResourceManager
{
public:
    bool GetResourceAsync(const Zo::ResourceKey& key, cAsyncRequest** request, IResourceObject** object, void*, void*,
                          IDatabase*, IResourceFactory*, const Zo::ResourceKey*) override
    {
        // Recorded in call order, so tests can compare the sequence of keys as well as their
        // values.
        mAsked.push_back(key);
        if (!mPending)
        {
            // The reference added here belongs to the caller. The request pointer is left alone,
            // so the loader's request slot stays null.
            mObject.AddRef();
            *object = &mObject;
            return true;
        }
        cJob* job = nullptr;
        EXPECT_TRUE(mJobs->CreateJob(&job));
        // The same value SetUp passes to CreateThread for mMain, the thread that RunJobs uses.
        job->mClassMask = 1;
        *request = new cAsyncRequest(job);
        // Submitted after the request has been built on it, so the job cannot finish before there
        // is a request to observe it. The reference from CreateJob is given up last.
        job->Submit();
        job->Release();
        return true;
    }
    Counted mObject;
    std::vector<Zo::ResourceKey> mAsked;
    cJobManager* mJobs = nullptr;
    bool mPending = false;
};

// Only IsOffline matters to the loader; the other overrides are there so that the class can be
// instantiated.
class Online final : public nOrvelNet::cOrvelOnline
{
public:
    uint8_t GetLocalPlayerIndex() const override { return 0; }
    bool IsOffline() const override { return mOffline; }
    bool HasReceivedObject(uint32_t) const override { return false; }
    void ClearReceivedObjects() override {}
    void ReinitializeForReplay() override {}
    void CloseSession() override {}
    void DeliverModifierEntry(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void DeliverAnimationState(uint32_t, uint32_t, uint32_t) override {}
    void DeliverAbilityEvent(uint32_t, uint32_t, uint32_t) override {}
    bool mOffline = false;
};

// What ModelSource returns for any key. Null, the value SetUp restores, gives loaders without a
// model object.
cCreatureModelObject* gModel = nullptr;
cCreatureModelObject* ModelSource(uint32_t, uint32_t)
{
    return gModel;
}

// Each test starts with an empty loader pool in a storage of its own, resources that answer at
// once, and no model object.
class CreatureAsyncLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mJobs.Init(0, nullptr));
        mMain = mJobs.CreateThread(1, false, -1);
        mPreviousJobs = SetJobManager(&mJobs);
        mResources.mJobs = &mJobs;
        mPreviousResources = GetResourceManager();
        SetResourceManager(&mResources);
        mSavedNeighbours = gNeighbourServices;
        gNeighbourServices.mGameClient = &mClient;
        CreatePool(mStorage);
        mSystems.mComponentStorage = &mStorage;
        mPreviousSystems = cTrundleSystems::GetCurrent();
        // CreateCreatureLoader takes no storage argument; it finds this pool through the current
        // systems.
        cTrundleSystems::SetCurrent(&mSystems);
        gModel = nullptr;
        SetCreatureModelSource(&ModelSource);
    }
    void TearDown() override
    {
        // Runs first because some tests end with live loaders: their references go back while the
        // fakes and the job manager are still there.
        DestroyPool(mStorage);
        SetCreatureModelSource(nullptr);
        cTrundleSystems::SetCurrent(mPreviousSystems);
        gNeighbourServices = mSavedNeighbours;
        // The property list outlives the fixture, so a switch left on would change the keys in
        // later tests.
        AppPropertyList().RemoveProperty(kAppPropSharedVariant);
        // The online object is local to a test body and has been destroyed by now, so its pointer
        // must not stay installed.
        nOrvelNet::cOrvelOnline::Set(nullptr);
        SetResourceManager(mPreviousResources);
        SetJobManager(mPreviousJobs);
        mJobs.Shutdown();
    }
    // Runs every queued job (no deadline), returning when none is left.
    void RunJobs() { ASSERT_TRUE(mJobs.RunJobs(mMain, nullptr, true)); }
    cComponentPool& Pool() { return *cComponentPool::In(mStorage, kTypeId); }

    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    IJobManager* mPreviousJobs = nullptr;
    Resources mResources;
    ResourceManager* mPreviousResources = nullptr;
    cCallLog mLog;
    cFakeGameClient mClient{mLog};
    cNeighbourServices mSavedNeighbours;
    cComponentDataStorage mStorage;
    cTrundleSystems mSystems;
    cTrundleSystems* mPreviousSystems = nullptr;
};

// Checks the hooks stored in the registration; the pool measured at the end is the one SetUp made
// by calling CreatePool directly.
TEST_F(CreatureAsyncLoaderTest, TheRegistrationGetsTheLoadersPoolHooks)
{
    ASSERT_TRUE(RegisterCreatureLoaderComponent());
    const cComponentRegistration* registration = ComponentRegistry::FindByTypeId(kTypeId);
    ASSERT_NE(registration, nullptr);
    EXPECT_STREQ(registration->mName, "cCreatureAsyncLoader");
    EXPECT_EQ(registration->mModes, kComponentModeClient);
    EXPECT_EQ(registration->mObjectMember, 0u);
    EXPECT_EQ(registration->mCreatePool, &CreatePool);
    EXPECT_EQ(registration->mDestroyPool, &DestroyPool);
    EXPECT_EQ(Pool().Pool().GetCapacity(), kCapacity);
}

// Ids 0 to 15 fill the pool, so id 99 gets null. Releasing one loader makes room, and the same id
// then succeeds.
TEST_F(CreatureAsyncLoaderTest, TheSeventeenthLoaderIsRefused)
{
    std::vector<CreatureLoadRecord*> loaders;
    for (uint32_t i = 0; i < kCapacity; ++i)
    {
        loaders.push_back(CreateCreatureLoader(i));
        ASSERT_NE(loaders.back(), nullptr) << i;
    }
    EXPECT_EQ(CreateCreatureLoader(99), nullptr);
    ReleaseCreatureLoader(loaders[3]->mHandle);
    EXPECT_NE(CreateCreatureLoader(99), nullptr);
}

TEST_F(CreatureAsyncLoaderTest, AStaleHandleIsIgnored)
{
    CreatureLoadRecord* first = CreateCreatureLoader(1);
    ASSERT_NE(first, nullptr);
    const uint32_t stale = first->mHandle;
    ReleaseCreatureLoader(stale);
    EXPECT_EQ(Pool().Pool().GetUsedCount(), 0u);
    // The slot is reused under a new handle: the old one reaches nothing.
    CreatureLoadRecord* second = CreateCreatureLoader(2);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->mHandle, stale);
    // The count is 4 here: the test's own reference plus three holders of the second loader, the
    // first having returned its three. The stale release must leave it at 4, and the real one
    // brings it back to 1.
    const int32_t refs = mResources.mObject.mRefs;
    ReleaseCreatureLoader(stale);
    EXPECT_EQ(Pool().Pool().GetUsedCount(), 1u);
    EXPECT_EQ(mResources.mObject.mRefs, refs);
    ReleaseCreatureLoader(second->mHandle);
    EXPECT_EQ(mResources.mObject.mRefs, 1);
}

TEST_F(CreatureAsyncLoaderTest, WithoutAModelObjectTheLoaderIsLoadedOnceItsRequestsAreDone)
{
    // Set before the loader is created, because the requests are made during creation.
    mResources.mPending = true;
    CreatureLoadRecord* loader = CreateCreatureLoader(5);
    ASSERT_NE(loader, nullptr);
    EXPECT_NE(loader->mModelRequest, nullptr);
    EXPECT_NE(loader->mTextureRequest, nullptr);
    EXPECT_NE(loader->mTexture2Request, nullptr);
    EXPECT_EQ(loader->mModel, nullptr);
    // No job has run yet, so the requests are not done.
    EXPECT_FALSE(IsCreatureLoaded(*loader));
    RunJobs();
    EXPECT_TRUE(loader->mModelRequest->IsDone() && loader->mTextureRequest->IsDone() &&
                loader->mTexture2Request->IsDone());
    EXPECT_TRUE(IsCreatureLoaded(*loader));
    ReleaseCreatureLoader(loader->mHandle);
}

// The resources answer at once and leave no requests, so the ready flag alone decides the result.
TEST_F(CreatureAsyncLoaderTest, AModelObjectMustBeReady)
{
    cCreatureModelObject model;
    model.mUseCount = 1; // the model manager's
    gModel = &model;
    CreatureLoadRecord* loader = CreateCreatureLoader(5);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->mModel, &model);
    // One use is the model manager's and one the loader's; the release below takes it back to 1.
    EXPECT_EQ(model.mUseCount, 2);
    EXPECT_FALSE(IsCreatureLoaded(*loader));
    model.mFlags |= cCreatureModelObject::kFlagReady;
    EXPECT_TRUE(IsCreatureLoaded(*loader));
    ReleaseCreatureLoader(loader->mHandle);
    EXPECT_EQ(model.mUseCount, 1);
}

TEST_F(CreatureAsyncLoaderTest, AnAssetTheCacheLacksLoadsTheDefaultCreature)
{
    Zo::ResourceKey key;
    EXPECT_FALSE(CreatureKeyFromAssetId(0x1234567890ull, key));
    EXPECT_EQ(key, (Zo::ResourceKey{0x6E76B39Au, 0x2B978C46u, 0x40626200u}));
    ASSERT_NE(CreateCreatureLoader(0x1234567890ull), nullptr);
    // The order is model, first texture, second texture. The instance is the default creature's
    // throughout, and its type 0x2B978C46 gives way to the type of each part.
    EXPECT_EQ(mResources.mAsked, (std::vector<Zo::ResourceKey>{{0x6E76B39Au, 0x0F43029Au, 0x40626200u},
                                                               {0x6E76B39Au, 0x00B1B104u, 0x40626200u},
                                                               {0x6E76B39Au, 0x00B1B104u, 0x42626200u}}));
}

TEST_F(CreatureAsyncLoaderTest, AKnownAssetLoadsItsKeysParts)
{
    mClient.mSharedKeys[77] = {0xABCD0001u, 0x2B978C46u, 0x40010000u};
    Zo::ResourceKey key;
    EXPECT_TRUE(CreatureKeyFromAssetId(77, key));
    EXPECT_EQ(key, (Zo::ResourceKey{0xABCD0001u, 0x2B978C46u, 0x40010000u}));
    ASSERT_NE(CreateCreatureLoader(77), nullptr);
    // The key's group 0x40010000 reaches the model request; the textures keep their fixed groups.
    EXPECT_EQ(mResources.mAsked, (std::vector<Zo::ResourceKey>{{0xABCD0001u, 0x0F43029Au, 0x40010000u},
                                                               {0xABCD0001u, 0x00B1B104u, 0x40626200u},
                                                               {0xABCD0001u, 0x00B1B104u, 0x42626200u}}));
}

TEST_F(CreatureAsyncLoaderTest, TheSharedVariantSwitchMovesTheGroupWhileTheOnlineFlagIsClear)
{
    // The top byte 0x5F has all of bits 24-28 set, so the move has to clear bits as well as set
    // them: 0x5F becomes 0x42, with bit 30 and the lower 24 bits unchanged.
    mClient.mSharedKeys[77] = {0xABCD0001u, 0x2B978C46u, 0x5F010203u};
    Online online;
    struct Case
    {
        bool property;
        bool onlineObject;
        bool offline;
        uint32_t group;
    } cases[] = {
        {false, false, false, 0x5F010203u},
        {true, false, false, 0x42010203u}, // no online object: the flag reads clear
        {true, true, true, 0x42010203u},
        {true, true, false, 0x5F010203u},
    };
    // Each case sets the switch, the offline state and the online object afresh, so nothing
    // carries over from the case before.
    for (const Case& c : cases)
    {
        AppPropertyList().SetProperty(kAppPropSharedVariant, ZoVariant(c.property));
        online.mOffline = c.offline;
        nOrvelNet::cOrvelOnline::Set(c.onlineObject ? &online : nullptr);
        Zo::ResourceKey key;
        EXPECT_TRUE(CreatureKeyFromAssetId(77, key));
        EXPECT_EQ(key.mGroup, c.group) << c.property << c.onlineObject << c.offline;
        EXPECT_EQ(key.mInstance, 0xABCD0001u);
    }
}

TEST_F(CreatureAsyncLoaderTest, DestroyingThePoolReleasesWhatLiveLoadersHold)
{
    cCreatureModelObject model;
    model.mUseCount = 1;
    gModel = &model;
    ASSERT_NE(CreateCreatureLoader(1), nullptr);
    ASSERT_NE(CreateCreatureLoader(2), nullptr);
    // Two loaders with three holders each add 6 to the test's own reference; the model goes from 1
    // to 3 with one use per loader.
    EXPECT_EQ(mResources.mObject.mRefs, 1 + 6);
    EXPECT_EQ(model.mUseCount, 3);
    DestroyPool(mStorage);
    EXPECT_EQ(cComponentPool::In(mStorage, kTypeId), nullptr);
    EXPECT_EQ(mResources.mObject.mRefs, 1);
    EXPECT_EQ(model.mUseCount, 1);
    CreatePool(mStorage); // for TearDown
}

} // namespace
