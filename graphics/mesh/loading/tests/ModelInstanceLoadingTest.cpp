#include "graphics/mesh/loading/ModelInstanceLoading.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/instance/tests/InstanceTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace instance_test;

constexpr uint32_t kGroup = 0x40000010;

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
        SetResourceManager(mManager);
        ASSERT_NE(CreateResourceCache(mManager), nullptr);
    }
    void TearDown() override
    {
        for (IResourceObject* object : mHeld)
            object->Release();
        ShutdownResourceCache(mManager);
        SetResourceManager(mPrevious);
    }
    void Put(IResourceObject* object, const Zo::ResourceKey& key)
    {
        object->SetResourceKey(key);
        ASSERT_TRUE(RegisterWithKey(key, object));
        mHeld.push_back(object);
    }
    // An arena with one mesh link, and a vertex-data record when morph is asked.
    cObjectArenaResource* Arena(uint32_t instance, bool morph)
    {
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
    cModelInstance* out = reinterpret_cast<cModelInstance*>(uintptr_t(1));
    EXPECT_FALSE(LoadModelInstanceByKey(0x55, kGroup, out, 0));
    EXPECT_EQ(out, nullptr);

    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(0x1, nullptr));
    IJobManager* previous = SetJobManager(&jobs);
    cJob* job = nullptr;
    ASSERT_TRUE(RequestModelInstance(job, 0x55, kGroup, 0));
    ASSERT_NE(job, nullptr);
    job->Wait();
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
    EXPECT_EQ(out->meshes.size(), 1u);
    EXPECT_EQ(arena->GetCacheClass(), 4u);
    out->Release();
    IResourceObject* compiled = nullptr;
    EXPECT_FALSE(mManager->FindCachedResource({0x61, kGameModelResourceType, kGroup}, &compiled));
}

TEST_F(ModelInstanceLoadingTest, MorphDataTurnsTheArenaIntoACompiledModel)
{
    cObjectArenaResource* arena = Arena(0x62, true);
    cModelInstance* first = nullptr;
    ASSERT_TRUE(LoadModelInstanceByKey(0x62, kGroup, first, 0));
    auto* morphable = dynamic_cast<cGameModel*>(first->GetModel());
    ASSERT_NE(morphable, nullptr);
    EXPECT_EQ(morphable->GetCacheClass(), 4u);
    EXPECT_EQ(arena->GetCacheClass(), 2u);
    // A second load of the key takes the compiled path to the same model.
    IResourceObject* cached = nullptr;
    ASSERT_TRUE(mManager->FindCachedResource({0x62, kGameModelResourceType, kGroup}, &cached));
    EXPECT_EQ(cached, morphable);
    cached->Release();
    cModelInstance* second = nullptr;
    ASSERT_TRUE(LoadModelInstance({0x62, kGameModelResourceType, kGroup}, second, 0));
    EXPECT_EQ(second->GetModel(), morphable);
    second->Release();
    first->Release();
    UnregisterKey({0x62, kGameModelResourceType, kGroup});
}

TEST_F(ModelInstanceLoadingTest, FlagOneKeepsTheArena)
{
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
    auto* instance = static_cast<cModelInstance*>(job->GetResult());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetModel(), arena);
    job->Release();
    SetJobManager(previous);
    jobs.Shutdown();
}

} // namespace
