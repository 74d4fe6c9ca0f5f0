/*
 * Loads models in the background whose meshes depend on a texture, and checks when the world calls
 * such a model loaded. SetUp stacks a headless device, a job manager, a request manager, a
 * resource manager and a texture manager, and TearDown takes them apart again. The loader
 * installed there gives each mesh the one shared texture, so a model depends on two loads in turn.
 * One test moves the work on by hand with PumpLoads, RunJobs and the texture manager's Update; the
 * other lets FinishModelLoad do it in one call.
 */
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/JobManager.h"
#include "app/resources/ResourceManager.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/core/textures/tests/support/TestRasterFactory.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"

namespace {

using namespace ModelWorldTest;

constexpr uint32_t kTextureGroup = 0x00ABC000;

// The texture whose material every loaded mesh uses.
cTexture* gTexture = nullptr;

// Adds a material with a texture in slot 0 to what RecordingLoad produced, which gives the world a
// texture to wait for. When RecordingLoad fails, it returns before touching out.
bool LoadTexturedMesh(uint32_t instance, uint32_t group, cModelInstance*& out, uint32_t flags)
{
    if (!RecordingLoad(instance, group, out, flags))
        return false;
    auto* info = new cMaterialInfo;
    // The list on the instance stores a bare pointer, so this reference is what keeps the info
    // alive after the function returns.
    info->AddRef();
    auto* set = new cMITextureSetData;
    set->mSet.SetTexture(0, gTexture);
    info->AddData(set);
    out->materialInfos.push_back(info);
    return true;
}

// Model worlds loading in the background with a texture manager on the headless device; the
// job manager has a thread that runs only when the test says so.
class ModelTextureLoadingTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        compat::d3d9::ResetConfig();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
        mJobs.Init(0, nullptr);
        mMain = mJobs.CreateThread(0xFFFFFFFFu, false, -1);
        mPreviousJobs = SetJobManager(&mJobs);
        mRequests = new cAsyncRequestManager;
        mPreviousRequests = GetAsyncRequestManager();
        SetAsyncRequestManager(mRequests);
        ASSERT_TRUE(mResources.Initialize());
        mPreviousResources = ResourceManager::Set(&mResources);
        mResources.RegisterDatabase(true, &mDatabase, 0);
        mResources.RegisterFactory(true, &mFactory, 0);
        // The key must equal the one given to GetTexture below, or the later load would find no
        // entry in the database.
        mDatabase.Add({1, kRasterResourceType, kTextureGroup});
        ASSERT_TRUE(mTextures.Initialize());
        gTexture = mTextures.GetTexture({1, kRasterResourceType, kTextureGroup}, 0);
        ASSERT_NE(gTexture, nullptr);
        // gTexture is a bare pointer; mHeld is the fixture's own hold on the texture until
        // TearDown.
        TexturePtrAssign(mHeld, gTexture);
        SetModelInstanceLoaders({&LoadTexturedMesh, nullptr});
        mManager->SetTextureManager(&mTextures);
        SetAsync(true);
    }
    // The worlds go first, then mHeld, because the texture manager's Shutdown is expected to
    // succeed once the users of its texture are gone. Requests are cancelled while the factory,
    // the database and the job manager are still in place.
    void TearDown() override
    {
        mManager->Shutdown();
        TexturePtrAssign(mHeld, nullptr);
        gTexture = nullptr;
        EXPECT_TRUE(mTextures.Shutdown());
        mRequests->CancelAll();
        mResources.RegisterFactory(false, &mFactory, 0);
        mResources.RegisterDatabase(false, &mDatabase, 0);
        mResources.Shutdown();
        ResourceManager::Set(mPreviousResources);
        SetAsyncRequestManager(mPreviousRequests);
        mRequests->Release();
        SetJobManager(mPreviousJobs);
        mJobs.Shutdown();
        tz::graphics::Shutdown();
        Fixture::TearDown();
    }

    void RunJobs() { mJobs.RunJobs(mMain, nullptr, true); }
    static bool Loaded(const cTexture* t) { return (t->GetState() & cTexture::kStateLoaded) != 0; }

    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    IJobManager* mPreviousJobs = nullptr;
    cAsyncRequestManager* mRequests = nullptr;
    void* mPreviousRequests = nullptr;
    ResourceManager mResources;
    ResourceManager* mPreviousResources = nullptr;
    cStreamDatabase mDatabase;
    cTestRasterFactory mFactory;
    cTextureManager mTextures;
    cTexture* mHeld = nullptr;
};

TEST_F(ModelTextureLoadingTest, ALoadCompletesOnceItsMeshesTexturesAreIn)
{
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}});
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    // The first pump comes before any job has run; the second one, after RunJobs, takes in the
    // mesh but must leave the model unfinished.
    world->PumpLoads();
    RunJobs(); // the mesh is in, its texture not yet
    world->PumpLoads();
    EXPECT_EQ(world->GetModel(handle)->state & kModelLoaded, 0u);
    EXPECT_FALSE(Loaded(gTexture));
    // The texture's load runs and is installed by the texture manager's update.
    for (int i = 0; i < 2; ++i) {
        mTextures.Update();
        RunJobs();
    }
    ASSERT_TRUE(Loaded(gTexture));
    RunJobs();
    world->PumpLoads();
    EXPECT_NE(world->GetModel(handle)->state & kModelLoaded, 0u);
    EXPECT_NE(world->GetModel(handle)->meshes[0], nullptr);
    world->DestroyModel(handle, false);
}

TEST_F(ModelTextureLoadingTest, FinishModelLoadLoadsTheTexturesAtOnce)
{
    // This test never calls RunJobs, so it adds a thread created with true where SetUp passes
    // false, to carry the jobs while FinishModelLoad waits.
    ASSERT_NE(mJobs.CreateThread(0xFFFFFFFFu, true, 0), nullptr);
    cModelWorld* world = MakeWorld();
    SetLodKeys(Describe(100), {{0, 10}, {1, 12}});
    const ModelHandle handle = world->CreateModel(100, kModels, 0);
    world->FinishModelLoad(handle);
    EXPECT_NE(world->GetModel(handle)->state & kModelLoaded, 0u);
    EXPECT_NE(world->GetModel(handle)->meshes[1], nullptr);
    EXPECT_TRUE(Loaded(gTexture));
    EXPECT_EQ(world->GetPendingLoadCount(), 0);
    world->DestroyModel(handle, false);
}

} // namespace
