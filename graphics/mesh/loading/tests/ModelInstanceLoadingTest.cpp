/*
 * Exercises model loading and registration against a private resource manager that is installed
 * for the length of each test. Put fills the cache with models and arenas under chosen keys, and
 * the tests then load them directly or through a job and check which object the instance draws
 * from. The registration tests add a property manager on top and follow a model, its description
 * and its drawable factory from registration to removal. Reference counts matter throughout,
 * because the cache, the fixture, the instances and the tests each hold their own.
 */
#include "graphics/mesh/loading/ModelInstanceLoading.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/instance/tests/InstanceTestSupport.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

namespace {

using namespace instance_test;

constexpr uint32_t kGroup = 0x40000010;

// The bytes of one mesh link record as the arena stores them: three 32-bit words, with the
// material in the last.
struct MeshLink
{
    uint32_t slot, unused, material;
};

// Resources found through the program's resource cache, registered with a manager of ours.
class ModelInstanceLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = GetResourceManager();
        // Our manager is installed before the cache is created on it; TearDown shuts the cache
        // down before it puts the old manager back.
        SetResourceManager(mManager);
        ASSERT_NE(CreateResourceCache(mManager), nullptr);
    }
    void TearDown() override
    {
        // Drops the references the tests handed to Put. The cache still exists at this point, and
        // an object may already have been unregistered by its test.
        for (IResourceObject* object : mHeld)
            object->Release();
        ShutdownResourceCache(mManager);
        SetResourceManager(mPrevious);
    }
    // Takes over the caller's reference: an object passed here is released in TearDown, so a test
    // must not release it as well.
    void Put(IResourceObject* object, const Zo::ResourceKey& key)
    {
        object->SetResourceKey(key);
        ASSERT_TRUE(RegisterWithKey(key, object));
        mHeld.push_back(object);
    }
    // An arena with one mesh link, and a vertex-data record when morph is asked.
    cObjectArenaResource* Arena(uint32_t instance, bool morph)
    {
        // The objects point to the fixture's own mLink and mVertexData, which therefore have to
        // live as long as the arena does.
        std::vector<ArenaObject> objects{{0x2001A, &mLink, sizeof mLink}};
        if (morph)
            objects.push_back({0x200AF, mVertexData, sizeof mVertexData});
        cObjectArenaResource* arena = MakeArena(objects);
        Put(arena, {instance, 0x2F4E681B, kGroup});
        return arena;
    }

    ResourceManager* mPrevious = nullptr;
    ResourceManager mResources;
    ResourceManager* mManager = &mResources;
    std::vector<IResourceObject*> mHeld;
    MeshLink mLink{0, 0, 0x42};
    uint32_t mVertexData[16] = {};
};

TEST_F(ModelInstanceLoadingTest, MissingKeyFailsBothWays)
{
    // A non-null marker: the failed load has to overwrite it with null, not merely return false.
    cModelInstance* out = reinterpret_cast<cModelInstance*>(uintptr_t(1));
    EXPECT_FALSE(LoadModelInstanceByKey(0x55, kGroup, out, 0));
    EXPECT_EQ(out, nullptr);

    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(0x1, nullptr));
    // The manager is a local, so the previous one is put back before the test ends.
    IJobManager* previous = SetJobManager(&jobs);
    cJob* job = nullptr;
    ASSERT_TRUE(RequestModelInstance(job, 0x55, kGroup, 0));
    ASSERT_NE(job, nullptr);
    job->Wait();
    // A missing resource is not a job failure: the job ends as done and only its null result
    // tells.
    EXPECT_EQ(job->GetState(), kJobDone);
    EXPECT_EQ(job->GetResult(), nullptr);
    job->Release();
    SetJobManager(previous);
    jobs.Shutdown();
}

TEST_F(ModelInstanceLoadingTest, CompiledModelComesFirst)
{
    auto* model = new cGameModel;
    model->AddRef();
    Put(model, {0x60, kGameModelResourceType, kGroup});
    // The same instance and group under the arena type, so both forms exist and only the order of
    // the tries decides.
    Arena(0x60, false);
    cModelInstance* out = nullptr;
    ASSERT_TRUE(LoadModelInstanceByKey(0x60, kGroup, out, 0));
    EXPECT_EQ(out->GetModel(), model);
    out->Release();
}

TEST_F(ModelInstanceLoadingTest, ArenaWithoutMorphDataDrawsItsOwnMeshes)
{
    cObjectArenaResource* arena = Arena(0x61, false);
    cModelInstance* out = nullptr;
    ASSERT_TRUE(LoadModelInstanceByKey(0x61, kGroup, out, 0));
    EXPECT_EQ(out->GetModel(), arena);
    // One link record in the arena gives one mesh in the instance.
    EXPECT_EQ(out->meshes.size(), 1u);
    EXPECT_EQ(arena->GetCacheClass(), 4u);
    out->Release();
    IResourceObject* compiled = nullptr;
    // Loading an arena without vertex data must leave no compiled model behind in the cache.
    EXPECT_FALSE(mManager->FindCachedResource({0x61, kGameModelResourceType, kGroup}, &compiled));
}

TEST_F(ModelInstanceLoadingTest, MorphDataTurnsTheArenaIntoACompiledModel)
{
    cObjectArenaResource* arena = Arena(0x62, true);
    cModelInstance* first = nullptr;
    ASSERT_TRUE(LoadModelInstanceByKey(0x62, kGroup, first, 0));
    // The instance draws from a new cGameModel and no longer from the arena that the key led to.
    auto* morphable = dynamic_cast<cGameModel*>(first->GetModel());
    ASSERT_NE(morphable, nullptr);
    EXPECT_EQ(morphable->GetCacheClass(), 4u);
    EXPECT_EQ(arena->GetCacheClass(), 2u);
    // A second load of the key takes the compiled path to the same model.
    IResourceObject* cached = nullptr;
    // The lookup adds a reference to the object it finds, which the Release below gives back.
    ASSERT_TRUE(mManager->FindCachedResource({0x62, kGameModelResourceType, kGroup}, &cached));
    EXPECT_EQ(cached, morphable);
    cached->Release();
    cModelInstance* second = nullptr;
    ASSERT_TRUE(LoadModelInstance({0x62, kGameModelResourceType, kGroup}, second, 0));
    EXPECT_EQ(second->GetModel(), morphable);
    second->Release();
    first->Release();
    // The load registered this model itself, so it is not in mHeld and the test removes it from
    // the cache.
    UnregisterKey({0x62, kGameModelResourceType, kGroup});
}

TEST_F(ModelInstanceLoadingTest, FlagOneKeepsTheArena)
{
    // This arena does carry vertex data, so only the flag can keep it from being converted.
    cObjectArenaResource* arena = Arena(0x63, true);
    cModelInstance* out = nullptr;
    ASSERT_TRUE(LoadModelInstanceByKey(0x63, kGroup, out, kModelLoadKeepArena));
    EXPECT_EQ(out->GetModel(), arena);
    out->Release();
    IResourceObject* compiled = nullptr;
    EXPECT_FALSE(mManager->FindCachedResource({0x63, kGameModelResourceType, kGroup}, &compiled));
}

TEST_F(ModelInstanceLoadingTest, RequestOnAJobThreadGivesTheInstance)
{
    cObjectArenaResource* arena = Arena(0x64, false);
    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(0x1, nullptr));
    IJobManager* previous = SetJobManager(&jobs);
    cJob* job = nullptr;
    ASSERT_TRUE(RequestModelInstance(job, 0x64, kGroup, 0));
    job->Wait();
    // The job owns the result and it is borrowed here, so the instance is used only before
    // job->Release().
    auto* instance = static_cast<cModelInstance*>(job->GetResult());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetModel(), arena);
    job->Release();
    SetJobManager(previous);
    jobs.Shutdown();
}

// Registered models and their descriptions, with the program's own property manager.
class ModelRegistrationTest : public ModelInstanceLoadingTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first so that the manager and cache are in place before the
        // property manager is installed; TearDown undoes this in reverse.
        ModelInstanceLoadingTest::SetUp();
        mPreviousProperties = GetPropertyManager();
        SetPropertyManager(&mProperties);
    }
    void TearDown() override
    {
        SetPropertyManager(mPreviousProperties);
        ModelInstanceLoadingTest::TearDown();
    }
    // Tells whether the cache has the key. With out given, the caller receives the reference and
    // has to release it; otherwise it is dropped here, so a plain check changes no count.
    bool Cached(const Zo::ResourceKey& key, IResourceObject** out = nullptr)
    {
        IResourceObject* object = nullptr;
        if (!mManager->FindCachedResource(key, &object) || !object)
            return false;
        if (out)
            *out = object;
        else
            object->Release();
        return true;
    }
    // Returns the registered list itself with a reference for the caller to release, or null when
    // there is none.
    cPropertyList* Description(uint32_t instance, uint32_t group)
    {
        cPropertyList* list = nullptr;
        return mProperties.GetPropertyList(instance, group, list) ? list : nullptr;
    }

    // Built on mResources, a member of the base class, which is constructed earlier and destroyed
    // later.
    cPropertyManager mProperties{&mResources};
    IPropertyManager* mPreviousProperties = nullptr;
};

// Counted, with a fixed box and radius.
class BoxFactory final : public IModelDrawableFactory
{
public:
    ICustomDrawable* CreateDrawable() override { return nullptr; }
    void ComputeBounds(float* boundsMin, float* boundsMax, float* radius) override
    {
        // Gives minimum (-1, -2, -3) and maximum (2, 3, 4). The six values differ, so a swapped
        // axis or corner would show.
        for (int i = 0; i < 3; ++i) {
            boundsMin[i] = -1.0f - float(i);
            boundsMax[i] = 2.0f + float(i);
        }
        *radius = 7.5f;
    }
    int32_t AddRef() override { return ++mCount; }
    // Only counts and never deletes, because the test keeps the factory on the stack.
    int32_t Release() override { return --mCount; }
    // Starts at 1 for the test's own reference, so 2 means that exactly one other holder exists.
    int32_t mCount = 1;
};

TEST_F(ModelRegistrationTest, RegisteredModelGetsADescriptionOfItsKey)
{
    const Zo::ResourceKey key{0x70, kGameModelResourceType, kGroup};
    // Both passes use the same key, so the second one also relies on the first having removed the
    // model and its description.
    for (bool withDefault : {false, true}) {
        SCOPED_TRACE(withDefault);
        auto* defaults = new cPropertyList;
        defaults->AddRef();
        if (withDefault)
            mProperties.SetPropertyList(defaults, 0xF5895EAE, 0x44A7F6AF);
        auto* model = new cGameModel;
        model->AddRef();
        ASSERT_TRUE(RegisterModelResource(model, 0x70, kGroup));
        IResourceObject* cached = nullptr;
        ASSERT_TRUE(Cached(key, &cached));
        EXPECT_EQ(cached, model);
        cached->Release();

        cPropertyList* description = Description(0x70, kGroup);
        ASSERT_NE(description, nullptr);
        Zo::ResourceKey level0;
        ASSERT_TRUE(cPropertyList::GetKey(description, 0x00F9EFBB, level0));
        EXPECT_EQ(level0, key);
        // The default list exists in both passes but is registered only in the second, so the
        // first expects no parent.
        EXPECT_EQ(description->GetParent(), withDefault ? defaults : nullptr);
        description->Release();

        // The default list has no level keys of its own, so level 0 is not taken as inherited and
        // the model leaves the cache in both passes.
        EXPECT_TRUE(UnregisterModelResource(0x70, kGroup));
        EXPECT_FALSE(Cached(key));
        EXPECT_EQ(Description(0x70, kGroup), nullptr);
        model->Release();
        if (withDefault)
            mProperties.RemovePropertyList(defaults);
        defaults->Release();
    }
}

TEST_F(ModelRegistrationTest, NoModelOrNoCacheRegistersNothing)
{
    EXPECT_FALSE(RegisterModelResource(nullptr, 0x71, kGroup));
    // Without a cache the model is refused, and the refusal has to come before a description is
    // written.
    ShutdownResourceCache(mManager);
    auto* model = new cGameModel;
    model->AddRef();
    EXPECT_FALSE(RegisterModelResource(model, 0x71, kGroup));
    EXPECT_EQ(Description(0x71, kGroup), nullptr);
    model->Release();
    // TearDown shuts the cache down again, so one is put back for it.
    ASSERT_NE(CreateResourceCache(mManager), nullptr);
}

TEST_F(ModelRegistrationTest, ModelAroundADrawableFactoryHoldsItUntilUnregistered)
{
    BoxFactory factory;
    ASSERT_TRUE(MakeModelFromDrawable(&factory, 0x72, kGroup));
    // The model holds one reference to the factory, next to the test's own.
    EXPECT_EQ(factory.mCount, 2);
    IResourceObject* cached = nullptr;
    ASSERT_TRUE(Cached({0x72, kGameModelResourceType, kGroup}, &cached));
    auto* model = dynamic_cast<cGameModel*>(cached);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->mDrawableFactory, &factory);
    EXPECT_EQ(model->mBoundsMin[0], -1.0f);
    EXPECT_EQ(model->mBoundsMin[2], -3.0f);
    EXPECT_EQ(model->mBoundsMax[1], 3.0f);
    EXPECT_EQ(model->mScale, 7.5f);
    cached->Release();
    EXPECT_TRUE(UnregisterModelResource(0x72, kGroup));
    // Unregistering dropped the last reference to the model, and the model's end gave the
    // factory's reference back.
    EXPECT_EQ(factory.mCount, 1);
}

TEST_F(ModelRegistrationTest, UnregisteringRemovesEveryLevelOrTheModelAlone)
{
    // A description naming levels 0 and 2: both resources leave the cache.
    auto* model = new cGameModel;
    model->AddRef();
    ASSERT_TRUE(RegisterModelResource(model, 0x73, kGroup));
    auto* far = new cGameModel;
    far->AddRef(); // released in TearDown
    Put(far, {0x74, kGameModelResourceType, kGroup});
    cPropertyList* description = Description(0x73, kGroup);
    ASSERT_NE(description, nullptr);
    ZoVariant value;
    value.SetKey(ZoVariant::Key{{0x74, kGameModelResourceType, kGroup}});
    // Level 2 is stored under 0x00F9EFBB + 2 = 0x00F9EFBD. The list is the registered one, so the
    // removal below sees the added level.
    description->SetProperty(0x00F9EFBB + 2, value);
    description->Release();
    EXPECT_TRUE(UnregisterModelResource(0x73, kGroup));
    EXPECT_FALSE(Cached({0x73, kGameModelResourceType, kGroup}));
    // The far model is still alive through mHeld; only its cache entry is gone.
    EXPECT_FALSE(Cached({0x74, kGameModelResourceType, kGroup}));
    model->Release();

    // A level key taken from the default description names a shared resource: it stays.
    auto* shared = new cGameModel;
    shared->AddRef(); // released in TearDown
    Put(shared, {0x77, kGameModelResourceType, kGroup});
    auto* defaults = new cPropertyList;
    defaults->AddRef();
    value.SetKey(ZoVariant::Key{{0x77, kGameModelResourceType, kGroup}});
    // Set on the default list alone: the child registered below gets it through its parent and
    // never stores it.
    defaults->SetProperty(0x00F9EFBB + 1, value);
    mProperties.SetPropertyList(defaults, 0xF5895EAE, 0x44A7F6AF);
    auto* child = new cGameModel;
    child->AddRef();
    ASSERT_TRUE(RegisterModelResource(child, 0x78, kGroup));
    EXPECT_TRUE(UnregisterModelResource(0x78, kGroup));
    EXPECT_FALSE(Cached({0x78, kGameModelResourceType, kGroup}));
    // The child's level 1 key equals its parent's, so removing the child passes over it.
    EXPECT_TRUE(Cached({0x77, kGameModelResourceType, kGroup}));
    child->Release();
    // The property manager holds the default list until it is removed here; the Release that
    // follows drops the test's own reference.
    mProperties.RemovePropertyList(defaults);
    defaults->Release();

    // No description: the compiled model of the key alone; nothing at all: false.
    auto* bare = new cGameModel;
    bare->AddRef();
    Put(bare, {0x75, kGameModelResourceType, kGroup});
    // Put adds no description, so this takes the path that removes only the compiled key.
    EXPECT_TRUE(UnregisterModelResource(0x75, kGroup));
    EXPECT_FALSE(Cached({0x75, kGameModelResourceType, kGroup}));
    EXPECT_FALSE(UnregisterModelResource(0x76, kGroup));
}

} // namespace
