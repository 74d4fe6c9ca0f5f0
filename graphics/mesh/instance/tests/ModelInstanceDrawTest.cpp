/*
 * Tests drawing, material infos, triangle lookup, collision trees and arena mesh conversion on
 * model instances over a mirrored Direct3D 9 device. A test builds materials from render state
 * blocks, compiles one-triangle meshes into a shared model, makes an instance of it and calls
 * Dispatch. The pipeline's prepare hook runs during the draws and copies what a shader would see
 * into a global list, because Dispatch puts shader data and palette items back before it returns.
 * Prepare has to come after the setup and before Dispatch, so that the hook is in place and the
 * call log holds nothing from the setup.
 */
#include "InstanceTestSupport.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/ResourceKeyGenerator.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/instance/TriangleInfo.h"
#include "graphics/mesh/instance/ModelKDTree.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/SkeletonEvaluator.h"
#include "platform/tests/AnimationTestData.h"
#include "platform/src/graphics/core/device/target/dx9/BuiltinShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstdlib>

namespace {

using namespace instance_test;
namespace g = tz::graphics;

// The values of D3DCULL_CW and D3DCULL_CCW; two distinct modes let a test tell from the device
// which block was applied.
constexpr uint32_t kCullCw = 2;
constexpr uint32_t kCullCcw = 3;
constexpr uint32_t kPaletteRegister = 10;

// What the shaders would see at each draw: the palette descriptor, the first value of the
// first palette register, ids 3 and 519, and the own material's palette item.
struct DrawSeen
{
    // Compared with null only once Dispatch has returned; what the descriptor holds is copied
    // during the draw, into boneCount.
    const void* palette;
    uint32_t boneCount;
    float firstRegister;
    const void* weights;
    const void* fourWeights;
    g::BonePalette ownItem;
};
// Global because the pipeline's hook is a plain function pointer and can carry no fixture; SetUp
// empties it for each test.
std::vector<DrawSeen> gSeen;
// Optional: a test sets it when it needs the palette item of a mesh's own block as it stands
// during the draw.
g::RenderStateBlock* gOwnBlock = nullptr;
const float* (*gRegister)(uint32_t) = nullptr;

// Does the palette upload itself when shader data 4 is set, then reads the register back, so
// firstRegister shows where the mesh's slice of the palette begins.
int RecordingPrepare(g::Geometry*)
{
    // Zeroed so that a draw without a palette records a bone count of 0 and a draw without
    // gOwnBlock records an empty item.
    DrawSeen seen{};
    seen.palette = GetShaderData(4);
    if (seen.palette) {
        g::UploadBonePalette(kPaletteRegister, 0, 1);
        seen.boneCount = static_cast<const g::BonePalette*>(seen.palette)->boneCount;
    }
    seen.firstRegister = gRegister(kPaletteRegister)[0];
    seen.weights = GetShaderData(3);
    seen.fourWeights = GetShaderData(519);
    // Copied here and not after Dispatch, since the block has its former item back by then.
    if (gOwnBlock)
        gOwnBlock->CopyShaderData(4, &seen.ownItem);
    gSeen.push_back(seen);
    return 1;
}

// Owns the model, the pipeline and all blocks with their descriptions; materials belong to the
// tests, which keep them as locals and release their instances before those go.
class ModelInstanceDrawTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        // A lambda without captures is needed to convert to the function pointer gRegister, so the
        // fixture is reached through a static that each SetUp points at the running test.
        static ModelInstanceDrawTest* sSelf;
        sSelf = this;
        gRegister = [](uint32_t i) { return sSelf->Register(i); };
        gSeen.clear();
        gOwnBlock = nullptr;
        RegisterEngineShaderData();
        mPipeline.prepare = RecordingPrepare;
        mModel = new cGameModel;
        mModel->AddRef();
        // Left open for the whole test; TearDown ends the scene before anything is destroyed.
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    }
    // The pipeline is unset first because it is a member of this fixture, and the blocks go before
    // the descriptions they were created from.
    void TearDown() override
    {
        mDevice->EndScene();
        g::link::SetCurrentPipeline(nullptr);
        mModel->Release();
        for (g::RenderStateBlock* block : mBlocks)
            DestroyRenderStateBlock(block);
        // The descriptions were set up in raw aligned memory, so they are cleared and freed rather
        // than deleted.
        for (void* d : mDescriptions) {
            static_cast<g::RenderStateDescription*>(d)->Clear();
            std::free(d);
        }
        GraphicsWorldFixture::TearDown();
    }

    // A block setting the cull mode, with a palette item of that bone count when asked.
    g::RenderStateBlock* Block(uint32_t cull, int32_t paletteBones = -1, int64_t materialKey = -1)
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up to 16: 100 would become 112. The same count of 4 goes to the size query and to Init,
        // which must agree.
        const uint32_t size = g::RenderStateDescription::GetSizeRequirements(4).kinds[0].size;
        mDescriptions.push_back(std::aligned_alloc(16, (size + 15) & ~15u));
        g::RenderStateDescription* d = g::RenderStateDescription::Init(mDescriptions.back(), 0, 4);
        d->SetRenderState(D3DRS_CULLMODE, cull, false);
        // Any negative count means no item; 0 would still add one, with no bones.
        if (paletteBones >= 0) {
            const g::BonePalette item{0, uint32_t(paletteBones), 0, 0, 0};
            EXPECT_TRUE(d->SetShaderData(4, &item, sizeof item, 4, 0, 0));
        }
        // The parameter is 64 bits wide so that every 32-bit key can be given and -1 can still
        // mean none.
        if (materialKey >= 0) {
            const uint32_t key = uint32_t(materialKey);
            EXPECT_TRUE(d->SetShaderData(527, &key, sizeof key, 4, 0, 0));
        }
        // The block is remembered for TearDown, and its description stays alive as long as it
        // does.
        mBlocks.push_back(CreateRenderStateBlock(d));
        return mBlocks.back();
    }
    static void UsePass(Materials::cMaterial& material, uint32_t pass, g::RenderStateBlock* block)
    {
        // The entry and the state share one index: pass 2 gets the entry {2, 1} and its block in
        // mStates[2].
        material.mPasses[pass] = {uint8_t(pass), 1};
        material.mStates[pass] = block;
    }

    // One triangle per mesh, each uploaded with the next of the materials.
    cModelInstance* Instance(std::vector<Materials::cMaterial*> materials)
    {
        // Meshes are added to the fixture's one model, so calls add up and an empty list yields an
        // instance of the model as it stands. Mesh i has its third corner at z = i, which tells
        // the triangles apart.
        for (size_t i = 0; i < materials.size(); ++i) {
            cMeshData* mesh = TriangleMesh({0, 0, 0, 1, 0, 0, 0, 1, float(i)}, {0, 1, 2}, {{0, 3}});
            Materials::cMaterial* material = materials[i];
            OV::AddMeshToCompiledModel(mesh, *mModel, -1, nullptr, [material](uint32_t) { return material; });
            mesh->Release();
        }
        auto* instance = new cModelInstance;
        instance->AddRef();
        // Comes after the loop so that the instance sees the meshes just added.
        instance->InitFromModel(mModel);
        return instance;
    }
    // Counts the calls logged since Prepare last cleared the log.
    size_t Draws() const { return compat::d3d9::CallsNamed("DrawIndexedPrimitive").size(); }
    // The value last set on the device, so after several draws it speaks for the last one.
    uint32_t DeviceCull() const { return compat::d3d9::Mirror(mDevice).renderStates[D3DRS_CULLMODE]; }
    // Call it after the instance is built: what setup sends to the device would otherwise be
    // counted by Draws.
    void Prepare()
    {
        g::link::SetCurrentPipeline(&mPipeline);
        compat::d3d9::ClearCallLog();
    }

    cGameModel* mModel = nullptr;
    g::Pipeline mPipeline{};
    std::vector<void*> mDescriptions;
    std::vector<g::RenderStateBlock*> mBlocks;
};

TEST_F(ModelInstanceDrawTest, MeshesWithoutAStateForThePassAreSkippedAndNotCounted)
{
    Materials::cMaterial first, second;
    UsePass(first, 0, Block(kCullCw));
    UsePass(second, 2, Block(kCullCcw));
    cModelInstance* instance = Instance({&first, &second});
    ASSERT_EQ(instance->meshes.size(), 2u);
    Prepare();
    // With no pass record set, pass 0 is drawn. Only the first material has a state there, so one
    // mesh counts and the device ends with its cull mode.
    EXPECT_EQ(instance->Dispatch(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(DeviceCull(), kCullCw);

    // Shader data 513 selects the pass; in pass 2 the roles swap and only the second mesh has a
    // state.
    ShaderPassRecord pass{};
    pass.pass = 2;
    SetShaderData(513, &pass);
    EXPECT_EQ(instance->Dispatch(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(DeviceCull(), kCullCcw);
    // The record is a local of this test, so the pointer is taken back before it goes out of
    // scope.
    SetShaderData(513, nullptr);
    instance->Release();
}

TEST_F(ModelInstanceDrawTest, HiddenMeshesLeaveOnlyTheCustomDrawable)
{
    Materials::cMaterial material;
    UsePass(material, 0, Block(kCullCw));
    cModelInstance* instance = Instance({&material});
    DrawableFactory factory;
    // The flag hides the instance's own meshes. The factory is a local, so the instance is
    // released before the test ends.
    instance->SetCustomDrawable(&factory, true);
    Prepare();
    int argument = 0;
    // The custom drawable is not part of the returned count, and it receives Dispatch's first
    // argument unchanged.
    EXPECT_EQ(instance->Dispatch(&argument, nullptr, nullptr), 0);
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(factory.mLast->mDraws, (std::vector<void*>{&argument}));
    instance->Release();
}

TEST_F(ModelInstanceDrawTest, PaletteRangesGiveEachMeshItsSlice)
{
    Materials::cMaterial material;
    UsePass(material, 0, Block(kCullCw));
    cModelInstance* instance = Instance({&material, &material, &material});
    // Each pair is a first entry and a count: {2, 3} covers entries 2 to 4 and just fits, while
    // {4, 3} would need entries up to 6.
    instance->paletteRanges = {{0, 2}, {2, 3}, {4, 3}}; // the third lies past the 5 entries
    auto* state = new cModelAnimationState;
    state->AddPart(new FakePlayer(5), nullptr);
    state->AddPiece({0, 5, 0, 0, 0, 0});
    instance->SetAnimationState(state);
    Prepare();
    // The mesh whose slice does not fit is still drawn and counted.
    EXPECT_EQ(instance->Dispatch(nullptr, nullptr, nullptr), 3);
    ASSERT_EQ(gSeen.size(), 3u);
    // Bone b's first float is b (the player's time is 0).
    EXPECT_EQ(gSeen[0].boneCount, 2u);
    EXPECT_EQ(gSeen[0].firstRegister, 0.0f);
    EXPECT_EQ(gSeen[1].boneCount, 3u);
    // The second slice starts at bone 2, so the first palette register holds 2 and not 0.
    EXPECT_EQ(gSeen[1].firstRegister, 2.0f);
    // Read after Dispatch has returned, so id 3 must point at storage that outlasts the draw.
    EXPECT_EQ(*static_cast<const int32_t*>(gSeen[1].weights), 4);
    EXPECT_EQ(gSeen[2].palette, nullptr) << "a slice past the palette draws unskinned";
    EXPECT_EQ(gSeen[2].weights, nullptr);
    EXPECT_EQ(GetShaderData(4), nullptr) << "the scope puts the palette back";
    instance->Release();
}

TEST_F(ModelInstanceDrawTest, AnOverrideReplacesTheStateButTheOwnMaterialCarriesThePalette)
{
    Materials::cMaterial own, override;
    // The counts 77 and 88 differ from the player's 4 bones, so each value read later shows
    // whether a block holds its built-in item or the palette of the draw.
    g::RenderStateBlock* ownBlock = Block(kCullCw, 77);
    g::RenderStateBlock* overrideBlock = Block(kCullCcw, 88);
    UsePass(own, 0, ownBlock);
    UsePass(override, 0, overrideBlock);
    cModelInstance* instance = Instance({&own});
    auto* state = new cModelAnimationState;
    state->AddPart(new FakePlayer(4), nullptr);
    state->AddPiece({0, 4, 0, 0, 0, 0});
    instance->SetAnimationState(state);
    // The recorder looks into the mesh's own block although the override's state is the one
    // applied.
    gOwnBlock = ownBlock;
    Prepare();
    EXPECT_EQ(instance->Dispatch(nullptr, nullptr, &override), 1);
    EXPECT_EQ(DeviceCull(), kCullCcw);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].ownItem.boneCount, 4u) << "the descriptor in the own material during the draw";
    // Both blocks must end as they began: the own item is put back from 4 to 77, and the
    // override's 88 shows no lasting change.
    g::BonePalette after{};
    ASSERT_TRUE(ownBlock->CopyShaderData(4, &after));
    EXPECT_EQ(after.boneCount, 77u);
    ASSERT_TRUE(overrideBlock->CopyShaderData(4, &after));
    EXPECT_EQ(after.boneCount, 88u);
    instance->Release();
}

TEST_F(ModelInstanceDrawTest, WithoutSkinningIds3And4AreClearedAnd519Stays)
{
    Materials::cMaterial own;
    g::RenderStateBlock* ownBlock = Block(kCullCw, 77);
    UsePass(own, 0, ownBlock);
    cModelInstance* instance = Instance({&own});
    // Stands for data left set by surrounding code, which an unskinned mesh must not pick up as
    // its own.
    const int32_t four = 4, eight = 8;
    g::BonePalette outer{0, 9, 0, 0, 0};
    SetShaderData(3, &four);
    SetShaderData(4, &outer);
    SetShaderData(519, &eight);
    gOwnBlock = ownBlock;
    Prepare();
    EXPECT_EQ(instance->Dispatch(nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].weights, nullptr);
    EXPECT_EQ(gSeen[0].fourWeights, &eight);
    // With no palette to hand over, the item built into the block stays as it is during the draw.
    EXPECT_EQ(gSeen[0].ownItem.boneCount, 77u);
    // The clearing lasts only for the dispatch; the caller's pointer is back afterwards.
    EXPECT_EQ(GetShaderData(3), &four);
    instance->Release();
}

TEST_F(ModelInstanceDrawTest, ModelTreesAreKeyedFromTheModelAndBuiltOnlyOnce)
{
    // The cache and the key generator are set before any build, since a built tree is keyed and
    // then found through the cache.
    ASSERT_NE(CreateResourceCache(nullptr), nullptr);
    ResourceKeyGenerator keys(1000);
    SetResourceKeyGenerator(&keys);

    // Nothing to build: no resource, and the next instance tries again.
    cModelInstance* empty = Instance({});
    mModel->SetResourceKey({0x55, kGameModelResourceType, 0x40000012});
    empty->EnsureKDTree();
    EXPECT_EQ(empty->GetKDTree(), nullptr);
    EXPECT_EQ(mModel->mKDTree, nullptr);

    Materials::cMaterial material;
    // Adds a triangle to the same model that had none, so the build that failed before can now
    // succeed.
    cModelInstance* first = Instance({&material});
    first->EnsureKDTree();
    ASSERT_NE(first->GetKDTree(), nullptr);
    ASSERT_NE(mModel->mKDTree, nullptr);
    // The tree's key keeps the model's instance and sets bit 7 of the group: 0x40000012 becomes
    // 0x40000092.
    EXPECT_EQ(mModel->mKDTree->GetResourceKey(), (Zo::ResourceKey{0x55, 0x2F4E681B, 0x40000092}));
    IResourceObject* cached = nullptr;
    ASSERT_TRUE(GetResourceCache()->FindResource({0x55, 0x2F4E681B, 0x40000092}, &cached));
    EXPECT_EQ(cached, mModel->mKDTree);
    // FindResource hands out a reference, which the test gives back.
    cached->Release();
    IResourceObject* built = mModel->mKDTree;
    // Made by hand because Instance would go through the mesh-adding path; the model must stay as
    // it was when its tree was built.
    cModelInstance* second = new cModelInstance;
    second->AddRef();
    second->InitFromModel(mModel);
    second->EnsureKDTree();
    EXPECT_EQ(mModel->mKDTree, built);
    // Both instances work on the one tree held by the model.
    EXPECT_EQ(second->GetKDTree()->GetTree(), first->GetKDTree()->GetTree());

    // A group with bit 7 set takes a fresh key.
    cGameModel* other = new cGameModel;
    other->AddRef();
    // Here bit 7 is already set, so setting it would yield the same group again; the key comes
    // from the generator instead, with another instance and group.
    other->SetResourceKey({0x55, kGameModelResourceType, 0x40000092});
    cMeshData* mesh = TriangleMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {{0, 3}});
    OV::AddMeshToCompiledModel(mesh, *other, -1, nullptr, [](uint32_t) { return nullptr; });
    ASSERT_TRUE(OV::BuildModelKDTree(*other));
    const Zo::ResourceKey fresh = other->mKDTree->GetResourceKey();
    EXPECT_EQ(fresh.mType, 0x2F4E681Bu);
    EXPECT_EQ(fresh.mGroup, 0x40010000u);
    EXPECT_NE(fresh.mInstance, 0x55u);

    for (cModelInstance* i : {empty, first, second})
        i->Release();
    other->Release();
    mesh->Release();
    // The generator is a local, so it is unregistered before the test ends, and the cache is shut
    // down after the models are released.
    SetResourceKeyGenerator(nullptr);
    ShutdownResourceCache(nullptr);
}

TEST_F(ModelInstanceDrawTest, WithAJobManagerTheModelTreeIsBuiltOnAJobAndTakenLater)
{
    ASSERT_NE(CreateResourceCache(nullptr), nullptr);
    ResourceKeyGenerator keys(1000);
    SetResourceKeyGenerator(&keys);
    cJobManager jobs;
    // No worker threads are started: the job thread made next is run by the test itself, so a job
    // makes progress only inside runJobs and the pending state can be checked without a race.
    ASSERT_TRUE(jobs.Init(0, nullptr));
    cJobThread* thread = jobs.CreateThread(0xFFFFFFFFu, false, -1);
    IJobManager* previous = SetJobManager(&jobs);
    // RunJobs is repeated until it reports nothing more to run.
    auto runJobs = [&] {
        while (jobs.RunJobs(thread, nullptr, true)) {
        }
    };

    // A build without triangles fails on its job; the next call starts another.
    mModel->SetResourceKey({0x55, kGameModelResourceType, 0x40000012});
    cModelInstance* empty = Instance({});
    empty->EnsureKDTree();
    EXPECT_TRUE(OV::IsModelKDTreeBuildPending(*mModel));
    runJobs();
    // Finishing collects the result even of a failed build. That clears the pending mark, without
    // which no later build could start.
    EXPECT_FALSE(OV::FinishModelKDTreeBuild(*mModel, false));
    EXPECT_FALSE(OV::IsModelKDTreeBuildPending(*mModel));
    EXPECT_EQ(mModel->mKDTree, nullptr);

    // With a triangle: nothing until the job has run, one build however often it is asked.
    Materials::cMaterial material;
    cModelInstance* first = Instance({&material});
    first->EnsureKDTree();
    ASSERT_TRUE(OV::IsModelKDTreeBuildPending(*mModel));
    EXPECT_FALSE(OV::StartModelKDTreeBuild(*mModel)) << "one build at a time";
    // Asking again while the job is pending neither waits nor yields a tree.
    first->EnsureKDTree();
    EXPECT_EQ(first->GetKDTree(), nullptr);
    EXPECT_EQ(mModel->mKDTree, nullptr);
    runJobs();
    // The call after the job has run takes the finished tree into the model and the instance.
    first->EnsureKDTree();
    ASSERT_NE(first->GetKDTree(), nullptr);
    EXPECT_FALSE(OV::IsModelKDTreeBuildPending(*mModel));
    ASSERT_NE(mModel->mKDTree, nullptr);
    EXPECT_EQ(mModel->mKDTree->GetResourceKey(), (Zo::ResourceKey{0x55, 0x2F4E681B, 0x40000092}));
    EXPECT_EQ(first->GetKDTree()->GetTree()->NumTriangles(), 1u);
    EXPECT_FALSE(OV::StartModelKDTreeBuild(*mModel)) << "the model has its tree";

    for (cModelInstance* i : {empty, first})
        i->Release();
    // The former manager is put back before this one shuts down, so nothing can reach a stopped
    // manager.
    SetJobManager(previous);
    jobs.Shutdown();

    // On a job thread of its own: finishing waits for it.
    cJobManager threaded;
    // One worker thread this time, so the test runs no jobs by hand.
    ASSERT_TRUE(threaded.Init(1, nullptr));
    SetJobManager(&threaded);
    cGameModel* other = new cGameModel;
    other->AddRef();
    cMeshData* mesh = TriangleMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {{0, 3}});
    OV::AddMeshToCompiledModel(mesh, *other, -1, nullptr, [&](uint32_t) { return &material; });
    mesh->Release();
    ASSERT_TRUE(OV::StartModelKDTreeBuild(*other));
    // With true the call blocks until the job is done; the tree can be read straight after it.
    ASSERT_TRUE(OV::FinishModelKDTreeBuild(*other, true));
    ASSERT_NE(other->mKDTree, nullptr);
    EXPECT_EQ(other->mKDTree->GetResourceKey().mType, 0x2F4E681Bu);
    other->Release();
    SetJobManager(previous);
    threaded.Shutdown();
    SetResourceKeyGenerator(nullptr);
    ShutdownResourceCache(nullptr);
}

TEST_F(ModelInstanceDrawTest, MaterialInfosFollowTheMaterialKeyOfEachMesh)
{
    Materials::cMaterial keyed, other;
    UsePass(keyed, 0, Block(kCullCw, -1, 0x1234));
    UsePass(other, 0, Block(kCullCw, -1, 0x9999));
    cModelInstance* instance = Instance({&keyed, &other, &keyed});
    // The model's infos cover only the first two meshes: the third has no entry.
    instance->materialInfos.resize(2, nullptr);
    // The test's own reference, so the Release further down returns 0 only if the instance has
    // dropped all of its references.
    auto* info = new cMaterialInfo;
    info->AddRef();
    // The key matches meshes 0 and 2, but the list ends at index 1: entry 0 is set, and the list
    // must not grow or be written past its end.
    instance->SetMaterialInfo(0x1234, info);
    ASSERT_EQ(instance->materialInfos.size(), 2u);
    EXPECT_EQ(instance->materialInfos[0], info);
    EXPECT_EQ(instance->materialInfos[1], nullptr);
    EXPECT_EQ(instance->GetMaterialInfo(0x1234), info);
    std::vector<const void*> keys;
    instance->GetMaterialKeys(keys);
    // One key per mesh in mesh order, repeats included: 0x1234, 0x9999, 0x1234.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(*static_cast<const uint32_t*>(keys[1]), 0x9999u);
    // Replacing the info releases the old one's references.
    instance->SetMaterialInfo(0x1234, nullptr);
    EXPECT_EQ(instance->materialInfos[0], nullptr);
    EXPECT_EQ(info->Release(), 0);
    Prepare();
    EXPECT_EQ(instance->Dispatch(nullptr, nullptr, nullptr), 3) << "the third mesh draws without an info";
    instance->Release();
}

TEST_F(ModelInstanceDrawTest, TrianglesOfACompiledModelReadBackFromItsGeometry)
{
    Materials::cMaterial material;
    cModelInstance* instance = Instance({&material, &material});
    instance->transform.SetScale(2);
    TriangleInfo* info = nullptr;
    // Triangle numbers run on across the meshes; with one triangle in each, number 1 is the first
    // of the second mesh.
    ASSERT_TRUE(instance->GetTriangleInfo(1, info)) << "the second mesh's triangle";
    float corners[9];
    ASSERT_TRUE(info->GetLocalCorners(corners));
    EXPECT_EQ(std::vector<float>(corners, corners + 9), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 1}));
    ASSERT_TRUE(info->GetWorldCorners(corners));
    // Index 3 is x of the second corner and index 8 is z of the third; both are 1 locally and 2
    // under the scale of 2.
    EXPECT_EQ(corners[3], 2.0f);
    EXPECT_EQ(corners[8], 2.0f);
    info->Release();
    // Two triangles exist, so 2 is the first number out of range.
    EXPECT_FALSE(instance->GetTriangleInfo(2, info));
    instance->Release();
}

TEST_F(ModelInstanceDrawTest, AnArenasSkinnedPartGivesItsMeshesThePoseStream)
{
    using namespace tz::anim;
    Materials::cMaterial material;
    cModelInstance* source = Instance({&material});
    uint32_t link[3] = {g::AcquireSlot(mModel->mGeometries[0]), 0, 0x42};
    // A two-bone part whose stored matrices are 1..16 and 17..32, row by row.
    TestArena memory;
    const uint32_t layout = MakeLayout(1, 3);
    Interpolator* interpolator =
        Interpolator::Init(memory.Take(Interpolator::GetStorageSize(2, layout, false, false)), 2, layout, false, false);
    auto* matrices = static_cast<tz::anim::Matrix4*>(memory.Take(2 * sizeof(tz::anim::Matrix4)));
    for (int m = 0; m < 2; ++m)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                matrices[m].r[r][c] = float(16 * m + 4 * r + c + 1);
    // The part reaches its matrices through this record. Set reports whether the target could be
    // stored, which is why each result is asserted.
    auto* offsets = static_cast<PointerRecord*>(memory.Take(4));
    ASSERT_TRUE(offsets->target.Set(matrices));
    auto* record = static_cast<SkeletonToPalette*>(memory.Take(sizeof(SkeletonToPalette)));
    // The arena memory is raw, so every field not set below has to start at zero.
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    ASSERT_TRUE(record->interpolator.Set(interpolator) && record->offsets.Set(offsets));

    // The matrices are an arena entry of their own, and the size of that entry bounds how many
    // bones can be read.
    cObjectArenaResource* arena =
        MakeArena({{0x2001A, link, sizeof link},
                   {kSkeletonToPaletteTypeId, record, sizeof(SkeletonToPalette)},
                   {kAnimationDataTypeId, matrices, 2 * sizeof(tz::anim::Matrix4)}});
    std::vector<cMeshData*> meshes;
    OV::ReadArenaMeshes(arena, meshes);
    ASSERT_EQ(meshes.size(), 1u);
    const int32_t pose = meshes[0]->FindStream(kUsagePose, 0, kTypeBoneTransform, kDomainBone);
    ASSERT_GE(pose, 0);
    const RefCountedArray& transforms = meshes[0]->FindStreamArray(kUsagePose);
    ASSERT_EQ(transforms.mCount, 2u);
    std::vector<float> second(12);
    std::memcpy(second.data(), transforms.At(1), 48);
    // A bone transform is 12 floats, the stored matrix transposed without its last column: column
    // 0 of the second matrix, 17, 21, 25, 29, becomes the first row, and 20, 24, 28, 32 are
    // dropped.
    EXPECT_EQ(second, (std::vector<float>{17, 21, 25, 29, 18, 22, 26, 30, 19, 23, 27, 31}));
    for (cMeshData* m : meshes)
        m->Release();
    arena->Release();

    // Matrices that end before the last bone are not read.
    cObjectArenaResource* cut = MakeArena({{0x2001A, link, sizeof link},
                                           {kSkeletonToPaletteTypeId, record, sizeof(SkeletonToPalette)},
                                           {kAnimationDataTypeId, matrices, sizeof(tz::anim::Matrix4)}});
    // The assignment empties the list, whose meshes are already released, and passes it on. One
    // matrix is 64 bytes where two bones need 128, so the mesh arrives without a pose stream.
    OV::ReadArenaMeshes(cut, meshes = {});
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_LT(meshes[0]->FindStream(kUsagePose), 0);
    meshes[0]->Release();
    cut->Release();

    // Without meshes nothing is attached anywhere.
    cObjectArenaResource* bare = MakeArena({{kSkeletonToPaletteTypeId, record, sizeof(SkeletonToPalette)}});
    OV::ReadArenaMeshes(bare, meshes = {});
    EXPECT_TRUE(meshes.empty());
    bare->Release();
    source->Release();
}

TEST_F(ModelInstanceDrawTest, AnArenasMeshesAreConvertedOnceAndHandedOutAsCopies)
{
    ASSERT_NE(CreateResourceCache(nullptr), nullptr);
    Materials::cMaterial material;
    cModelInstance* source = Instance({&material});
    ASSERT_EQ(mModel->mGeometries.size(), 1u);
    uint32_t link[3] = {g::AcquireSlot(mModel->mGeometries[0]), 0, 0x42};
    cObjectArenaResource* arena = MakeArena({{0x2001A, link, sizeof link}});
    // The list of converted meshes is cached under the arena's instance and group with its own
    // type, so the arena needs a key first.
    arena->SetResourceKey({0x99, 0x2F4E681B, 0x40000001});
    std::vector<cMeshData*> first, second;
    OV::GetObjectMeshes(arena, first);
    ASSERT_EQ(first.size(), 1u);
    IResourceObject* list = nullptr;
    ASSERT_TRUE(GetResourceCache()->FindResource({0x99, kMeshListType, 0x40000001}, &list));
    OV::GetObjectMeshes(arena, second);
    ASSERT_EQ(second.size(), 1u);
    IResourceObject* again = nullptr;
    ASSERT_TRUE(GetResourceCache()->FindResource({0x99, kMeshListType, 0x40000001}, &again));
    // The first list is still referenced here, so an equal pointer means the same object and not a
    // new one at a reused address.
    EXPECT_EQ(again, list) << "converted once";
    EXPECT_NE(first[0], second[0]);
    const RefCountedArray& positions = first[0]->FindStreamArray(kUsagePosition);
    ASSERT_EQ(positions.mCount, 3u);
    float p[3];
    std::memcpy(p, positions.At(1), sizeof p);
    EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{1, 0, 0}));
    // Emptying one copy's streams must leave the other copy, and so the cached list, with its
    // three positions.
    first[0]->mStreams.clear(); // a copy changes alone
    EXPECT_EQ(second[0]->FindStreamArray(kUsagePosition).mCount, 3u);
    for (cMeshData* m : first)
        m->Release();
    for (cMeshData* m : second)
        m->Release();
    list->Release();
    again->Release();
    arena->Release();
    // The link in the arena names this slot, so the slot is given back after the arena.
    g::ReleaseSlot(link[0]);
    source->Release();
    ShutdownResourceCache(nullptr);
}

TEST_F(ModelInstanceDrawTest, ThePlacementBecomesTheWorldMatrixWithItsKind)
{
    Materials::cMaterial material;
    UsePass(material, 0, Block(kCullCw));
    cModelInstance* instance = Instance({&material});
    const float position[3] = {1, 2, 3};
    struct Case
    {
        // Kind 4 is an untouched placement, 3 a move without scale, and 2 any scale other than 1,
        // moved or not.
        float scale;
        bool moved;
        uint32_t kind;
    } cases[] = {{1, false, 4}, {1, true, 3}, {2, true, 2}, {0.5f, false, 2}};
    for (const Case& c : cases) {
        // Starts each case from a fresh transform; otherwise the position of the second case would
        // carry over into the last.
        instance->transform = Transform();
        if (c.moved)
            instance->transform.SetPosition(position);
        if (c.scale != 1)
            instance->transform.SetScale(c.scale);
        instance->Dispatch(nullptr, nullptr, nullptr);
        // Taken from the state requested of the driver, which keeps the kind along with the
        // matrix.
        const auto& requested = g::Driver().requested.ff;
        EXPECT_EQ(requested.matrixKind, c.kind) << c.scale << " " << c.moved;
        EXPECT_EQ(requested.world.m[0][0], c.scale);
        EXPECT_EQ(requested.world.m[2][2], c.scale);
        // The translation sits in the fourth row and is not scaled: z stays 3 even with a scale of
        // 2.
        EXPECT_EQ(requested.world.m[3][2], c.moved ? 3.0f : 0.0f);
    }
    instance->Release();
}

} // namespace
