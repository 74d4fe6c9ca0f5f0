/*
 * Checks how the model renderer turns placed models into draw lists, and those lists into device
 * calls, on a headless Direct3D 9 device whose calls are logged. The base fixture loads one box
 * model, gives its materials stand-alone compiled materials and serves it through a replacement
 * resource manager. Each test then places copies, renders through one viewer and reads the lists,
 * the call log or the driver's requested state. The viewer refuses its updates until Drawable
 * allows them, so a test can look at list building without drawing. A derived fixture adds a
 * compiled shader and reads back the constant registers that the draws wrote.
 */
#include "graphics/renderers/models/ModelRenderer.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/renderers/resources/GameModelAsset.h"
#include "graphics/renderers/resources/GameModelReader.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/renderers/models/OccluderManager.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/tests/MaterialRecordBytes.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/renderers/models/Animation.h"
#include "graphics/renderers/models/tests/AnimationTestSupport.h"
#include "graphics/renderers/shaderdata/GameShaderData.h"
#include "graphics/world/EngineShaderData.h"
#include "platform/tests/ShaderCode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

// Matches std::aligned_alloc, whose memory must go back through free. A unique_ptr to void also
// needs a deleter of its own, since the default one cannot delete void.
struct AlignedFree
{
    void operator()(void* p) const { std::free(p); }
};

// Game models by instance, got at once.
class Resources : public ResourceManager
{
public:
    // Only the instance part of the key is compared. A hit adds a reference for the caller, who
    // must release it; a miss returns false and leaves *object as it was.
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        const auto it = mAssets.find(key.mInstance);
        if (it == mAssets.end())
            return false;
        it->second->AddRef();
        *object = it->second;
        return true;
    }
    // Borrowed pointers: the map takes no reference, so whoever fills it must keep the assets
    // alive as long as the manager is installed.
    std::map<uint32_t, cGameModelAsset*> mAssets;
};

// A viewer that counts its updates and can refuse them (then nothing is drawn through it).
class CountingViewer : public cViewer
{
public:
    bool BeginUpdate() override
    {
        // Counted before the answer is known, so a refused update shows in mBegun as well.
        ++mBegun;
        // While mAllow is false the base class is not called at all.
        return mAllow && cViewer::BeginUpdate();
    }
    int mBegun = 0;
    bool mAllow = false;
};

// Shared state for the renderer tests. The box model, its patched materials, the resource manager
// and the App properties outlive or lie outside a single renderer, so TearDown has to undo them in
// a fixed order.
class ModelRenderTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        // Comes first because the back buffer below is attached to the mD3D and mDevice that the
        // base fixture provides.
        GraphicsWorldFixture::SetUp();
        AttachBackBuffer({mD3D, mDevice});
        ASSERT_TRUE(mViewer.Initialize(false));
        mViewer.SetViewportXYWH(0, 0, 640, 480);
        mViewer.SetNearClip(1.0f);
        mViewer.SetFarClip(100.0f);
        mViewer.SetCameraMatrix(Matrix4{}); // at the origin looking along +y
        mViewer.BeginUpdate();              // publishes the matrices
        mViewer.EndUpdate();
        // The update just made was counted too; from here mBegun counts only what a test causes.
        mViewer.mBegun = 0;
        mViewers[0] = &mViewer;

        std::ifstream file(QM_GAME_MODEL_DATA "/box.bmdl", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        mBox = new cGameModelAsset;
        // The fixture's own reference, given back in TearDown.
        mBox->AddRef();
        ASSERT_TRUE(GameModelReader::ReadGameModelImage(bytes.data(), bytes.size(), *mBox, {}));
        ASSERT_NE(mBox->mModel, nullptr);
        // Every material takes part in pass 0.
        LevelModel& level = *mBox->mModel;
        mSavedMaterials.clear();
        for (uint32_t i = 0; i < level.mMaterialCount; ++i) {
            // A deque keeps its elements in place when it grows at the end, so the address stored
            // in the model stays valid. With a vector the second emplace_back could leave the
            // first material's pointer dangling.
            Materials::cMaterial& compiled = mCompiled.emplace_back();
            compiled.mPasses[0].mEnabled = 1;
            // Kept so that TearDown can put the asset's own materials back before the asset is
            // released.
            mSavedMaterials.push_back(level.mMaterials[i].mMaterial);
            level.mMaterials[i].mMaterial = &compiled;
        }
        // 0x10 is the instance that Place asks for, so each placed model shares this one asset.
        mResources.mAssets[0x10] = mBox;
        mPreviousResources = GetResourceManager();
        SetResourceManager(&mResources);
        mRenderer = new ModelRenderer(nullptr);
    }
    void TearDown() override
    {
        // The renderer goes first, while the models' asset, the patched materials and the resource
        // manager it worked with still exist.
        delete mRenderer;
        for (tz::graphics::RenderStateBlock* block : mBlocks)
            DestroyRenderStateBlock(block);
        // The blocks made from these descriptions are already gone. Clear has to be called by hand
        // because the memory is held as void and its deleter only frees the bytes.
        for (auto& d : mDescriptions)
            reinterpret_cast<tz::graphics::RenderStateDescription*>(d.get())->Clear();
        if (mBox && mBox->mModel)
            for (uint32_t i = 0; i < mSavedMaterials.size(); ++i)
                mBox->mModel->mMaterials[i].mMaterial = mSavedMaterials[i];
        if (mBox)
            mBox->Release();
        SetResourceManager(mPreviousResources);
        // These properties belong to the App and not to the renderer; left on, they would carry
        // over into the next test.
        AppPropertyList().SetBool(ModelRenderer::kAppPropReuseLists, false);
        AppPropertyList().SetBool(ModelRenderer::kAppPropFreezeCulling, false);
        mViewer.Shutdown();
        DetachBackBuffer();
        GraphicsWorldFixture::TearDown();
    }
    cModel* Place(float x, float y, float z)
    {
        const float offset[3] = {x, y, z};
        return mRenderer->CreateModel(0x10, 0x5, offset, nullptr, nullptr, 0, 0, nullptr);
    }
    int Singles()
    {
        // An entry taken into a batch keeps its place in itemCount but has a null item pointer, so
        // the entries with a pointer are the ones drawn alone. Two batched models of two items
        // give itemCount 4 and a result of 0.
        const ModelDrawLists::List& l = mRenderer->CurrentLists();
        int n = 0;
        for (int32_t i = 0; i < l.itemCount; ++i)
            n += l.items[i].item != nullptr;
        return n;
    }
    uint32_t ItemsOfBox() const
    {
        // The number of list entries one visible box adds when all its materials take part in the
        // pass.
        uint32_t n = 0;
        for (uint32_t g = 0; g < mBox->mModel->mGroupCount; ++g)
            n += mBox->mModel->mGroups[g].mItemCount;
        return n;
    }

    // Gives every material a state to draw with (it sets only the depth test, and the
    // registered shader pipeline given) and the bucket and flags given; the draw step then runs.
    void Drawable(uint32_t flags0, uint32_t flags1, uint32_t pipeline = 0)
    {
        using tz::graphics::RenderStateDescription;
        const uint32_t size = RenderStateDescription::GetSizeRequirements(2).kinds[0].size;
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up to 16: 100 becomes 115 and, with the low four bits cleared, 112.
        mDescriptions.emplace_back(std::aligned_alloc(16, (size + 15) & ~15u));
        RenderStateDescription* d = RenderStateDescription::Init(mDescriptions.back().get(), pipeline, 2);
        d->SetRenderState(D3DRS_ZENABLE, 1, false);
        mBlocks.push_back(CreateRenderStateBlock(d));
        ASSERT_NE(mBlocks.back(), nullptr);
        // Each state slot of each material gets the same block, so whichever pass a test selects
        // finds a state to draw with.
        for (Materials::cMaterial& m : mCompiled)
            for (auto*& state : m.mStates)
                state = mBlocks.back();
        // The low bits of the flags choose the bucket, and ModelDrawLists flags may be combined
        // with them, as in kTimeMaterial | 1. The box is taken to have two materials.
        mBox->mModel->mMaterials[0].mFlags = flags0;
        mBox->mModel->mMaterials[1].mFlags = flags1;
        mViewer.mAllow = true;
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        // Forgets the calls made during preparation, so the counts that follow belong to the
        // test's own rendering.
        compat::d3d9::ClearCallLog();
    }
    // Counts since the last ClearCallLog. An instanced draw is one call, however many models it
    // covers.
    static size_t Draws() { return compat::d3d9::CountCalls("DrawIndexedPrimitive"); }
    // The values of a render state sent to the device, in order.
    static std::vector<uint64_t> SentStates(uint64_t state)
    {
        std::vector<uint64_t> out;
        // In the logged call the first argument is the state and the second its value.
        for (const auto& c : compat::d3d9::CallsNamed("SetRenderState"))
            if (c.args[0] == state)
                out.push_back(c.args[1]);
        return out;
    }

    std::vector<std::unique_ptr<void, AlignedFree>> mDescriptions;
    std::vector<tz::graphics::RenderStateBlock*> mBlocks;
    CountingViewer mViewer;
    cViewer* mViewers[4] = {};
    Resources mResources;
    ResourceManager* mPreviousResources = nullptr;
    cGameModelAsset* mBox = nullptr;
    // Owned here while the model points into it, hence the restoring in TearDown before these go.
    std::deque<Materials::cMaterial> mCompiled;
    std::vector<Materials::cMaterial*> mSavedMaterials;
    ModelRenderer* mRenderer = nullptr;
};

TEST_F(ModelRenderTest, AnEmptyModelListLeavesTheViewerUntouched)
{
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(mViewer.mBegun, 0);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, 0);
}

TEST_F(ModelRenderTest, TwoPlainModelsInViewBatchEveryItemAndTheirRecordsReachTheInstanceBuffer)
{
    ASSERT_NE(mRenderer->GetInstanceBuffer(0), nullptr);
    ASSERT_NE(Place(0, 20, 0), nullptr);
    ASSERT_NE(Place(1, 30, -1), nullptr);
    Place(0, -20, 0); // behind the camera
    // Drops earlier locks from the log, since the discard count below must cover this one Render.
    compat::d3d9::ClearCallLog();
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(mViewer.mBegun, 1); // the lists are built even when the update is refused
    // The records of a frame replace the last frame's: the buffer is locked with discard, never
    // with no-overwrite, which would let the frame write under draws still reading it.
    int discards = 0;
    for (const auto& c : compat::d3d9::CallsNamed("VB.Lock")) {
        EXPECT_EQ(c.args[3] & D3DLOCK_NOOVERWRITE, 0u);
        discards += (c.args[3] & D3DLOCK_DISCARD) != 0;
    }
    EXPECT_EQ(discards, 1);

    const ModelDrawLists::List& l = mRenderer->CurrentLists();
    const uint32_t items = ItemsOfBox();
    ASSERT_GT(items, 0u);
    // The two models in view add all their items and the one behind the camera adds none. A box of
    // two items gives 4 entries in 2 batches, one batch for each item with both models in it.
    EXPECT_EQ(l.itemCount, int32_t(2 * items));
    EXPECT_EQ(l.batchCount, int32_t(items));
    EXPECT_EQ(Singles(), 0);

    // Each batch holds both models' records: offsets (0, 20, 0) and (1, 30, -1), scale 1,
    // the identity rotation.
    tz::graphics::VertexBuffer* buffer = mRenderer->GetInstanceBuffer(0);
    const auto* records =
        static_cast<const ModelDrawLists::InstanceRecord*>(buffer->Lock(tz::graphics::kLockRead, 0, 0));
    ASSERT_NE(records, nullptr);
    for (int32_t b = 0; b < l.batchCount; ++b) {
        // A batch names a run of records, from first to first + count - 1, in the instance buffer.
        const ModelDrawLists::InstanceBatch& batch = l.batches[b];
        ASSERT_EQ(batch.count, 2);
        float ys[2];
        for (int k = 0; k < 2; ++k) {
            const ModelDrawLists::InstanceRecord& r = records[batch.first + k];
            ys[k] = r.offsetScale[1];
            EXPECT_EQ(r.offsetScale[3], 1.0f);
            EXPECT_EQ(r.rotation[0], 0.0f);
            EXPECT_EQ(r.rotation[1], 0.0f);
            EXPECT_EQ(r.rotation[2], 0.0f);
            EXPECT_EQ(r.rotation[3], 1.0f);
        }
        // The order of the two models inside a batch is not part of the contract, so the smaller
        // and larger y are compared instead of the positions.
        EXPECT_EQ(std::min(ys[0], ys[1]), 20.0f);
        EXPECT_EQ(std::max(ys[0], ys[1]), 30.0f);
    }
    buffer->Unlock();
}

TEST_F(ModelRenderTest, ReusedListsStayAsBuiltAndTheFlushEmptiesThem)
{
    cModel* a = Place(0, 20, 0);
    Place(0, 40, 0);
    mRenderer->Render(0, 0, mViewers, nullptr);
    // Covers both models, which is why one model alone is later expected to give built / 2.
    const int32_t built = mRenderer->CurrentLists().itemCount;
    ASSERT_GT(built, 0);

    // Moved out of view and released: the reused lists are drawn as they were.
    Transform away = mRenderer->GetModelTransform(a);
    away.mPosition[1] = -50.0f;
    mRenderer->SetModelTransform(a, away, true);
    mRenderer->Render(ModelRenderer::kRenderReuseLists, 0, mViewers, nullptr);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, built);
    // A render that reuses the lists still begins an update of the viewer.
    EXPECT_EQ(mViewer.mBegun, 2);
    // The App's property asks the same.
    AppPropertyList().SetBool(ModelRenderer::kAppPropReuseLists, true);
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, built);
    AppPropertyList().SetBool(ModelRenderer::kAppPropReuseLists, false);
    mRenderer->Render(0, 0, mViewers, nullptr);
    // With reuse off the lists are built anew, and the model moved to y = -50 is culled: of 4
    // entries for two boxes, 2 remain.
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, built / 2);

    mRenderer->ReleaseModel(a);
    mRenderer->FlushReleasedModels();
    // The lists hold pointers to items, so they may not survive the flush that frees a model. Even
    // though the second model is still in view, reuse draws nothing until the lists are built
    // again.
    mRenderer->Render(ModelRenderer::kRenderReuseLists, 0, mViewers, nullptr);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, 0);
    EXPECT_EQ(mRenderer->CurrentLists().batchCount, 0);
}

TEST_F(ModelRenderTest, TheAppPropertyFreezesTheMainViewsCullingOnly)
{
    Place(0, 20, 0);
    // This render, made before the freeze, provides the frustum that the frozen culling goes on
    // using.
    mRenderer->Render(0, 0, mViewers, nullptr);
    const int32_t inView = mRenderer->CurrentLists().itemCount;
    ASSERT_GT(inView, 0);
    Matrix4 turned; // looking along -y: the model is behind the camera
    turned.m[5] = -1.0f;
    // Negating x as well as y makes this a half turn about z and not a mirror image: the
    // determinant stays (-1)(-1)(1) = 1.
    turned.m[0] = -1.0f;
    mViewer.SetCameraMatrix(turned);
    mViewer.BeginUpdate();
    mViewer.EndUpdate();

    AppPropertyList().SetBool(ModelRenderer::kAppPropFreezeCulling, true);
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, inView) << "culled with the frozen frustum";
    mRenderer->UseSecondaryLists();
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, 0) << "the secondary lists cull with the viewer's own";
    mRenderer->UsePrimaryLists();
    AppPropertyList().SetBool(ModelRenderer::kAppPropFreezeCulling, false);
    // Once unfrozen, the main view culls with the turned camera and the model drops out.
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, 0);
}

TEST_F(ModelRenderTest, TheSecondaryListsAreBuiltApart)
{
    Place(0, 20, 0);
    mRenderer->Render(0, 0, mViewers, nullptr);
    const int32_t primary = mRenderer->CurrentLists().itemCount;
    ASSERT_GT(primary, 0);
    mRenderer->UseSecondaryLists();
    mViewer.SetRenderPass(3, 0); // no material takes part in pass 3
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, 0);
    mRenderer->UsePrimaryLists();
    // No render lies between the switch and this check, so the primary lists must have kept their
    // contents while the secondary ones were built.
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, primary);
}

TEST_F(ModelRenderTest, BatchesDrawInstancedAndAHighlightedModelDrawsAlone)
{
    Drawable(1, 2);
    Place(0, 20, 0);
    Place(1, 30, -1);
    // Highlighting keeps a model out of the batches even though it shares its items with the
    // others. The three boxes give 6 entries: 4 go into two batches and 2 stay single.
    mRenderer->SetModelHighlighted(Place(-1, 25, 0), true);
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(mRenderer->CurrentLists().batchCount, 2);
    EXPECT_EQ(Singles(), 2);
    // Two instanced draws of two and the highlighted model's two items.
    EXPECT_EQ(Draws(), 4u);
    size_t instanced = 0;
    // For indexed instancing the frequency of stream 0 carries the number of instances, here 2,
    // beside the INDEXEDDATA flag.
    for (const auto& c : compat::d3d9::CallsNamed("SetStreamSourceFreq"))
        instanced += c.args[0] == 0 && c.args[1] == (D3DSTREAMSOURCE_INDEXEDDATA | 2u);
    EXPECT_EQ(instanced, 2u);

    // Only bucket 2: its one batch and its one single item.
    compat::d3d9::ClearCallLog();
    // The bucket number is combined into the same word as the flags. Reusing the lists means that
    // only the choice of bucket differs from the render before.
    mRenderer->Render(ModelRenderer::kRenderReuseLists | ModelRenderer::kRenderOneBucket | 2, 0, mViewers, nullptr);
    EXPECT_EQ(Draws(), 2u);
}

TEST_F(ModelRenderTest, AFailedLockOfTheInstanceBufferDrawsEveryItemAlone)
{
    Drawable(1, 2);
    Place(0, 20, 0);
    Place(1, 30, -1);
    // Set after the preparation, so the lock that fails is the first one Render makes.
    compat::d3d9::FailNth("VB.Lock", 1);
    mRenderer->Render(0, 0, mViewers, nullptr);
    compat::d3d9::ClearFailures();
    EXPECT_EQ(mRenderer->CurrentLists().batchCount, 0);
    // Without records there is nothing to instance from, so the entries keep their item pointers:
    // two models of two items make four single draws.
    EXPECT_EQ(Singles(), 4);
    EXPECT_EQ(Draws(), 4u);
    for (const auto& c : compat::d3d9::CallsNamed("SetStreamSourceFreq"))
        EXPECT_FALSE(c.args[0] == 0 && (c.args[1] & D3DSTREAMSOURCE_INDEXEDDATA)) << "no instanced draw";
}

TEST_F(ModelRenderTest, PassEightCullsInvertedModelsTheOtherWayAndLeavesCullModeTwo)
{
    constexpr uint32_t kPass8 = ModelDrawLists::kPass8Material;
    // Pass 8 needs three things: the pass enabled in the material, the material flag, and the
    // model's own pass-8 mark. Two marked models with one flagged material each give the 2 entries
    // expected below.
    Drawable(kPass8 | 1, 2); // the second material does not take part in pass 8
    for (Materials::cMaterial& m : mCompiled)
        m.mPasses[8].mEnabled = 1;
    mViewer.SetRenderPass(8, 0);
    cModel* plain = Place(0, 20, 0);
    cModel* inverted = Place(0, 30, 0);
    Place(0, 40, 0); // without the pass-8 flag
    mRenderer->SetModelPass8(plain, true);
    mRenderer->SetModelPass8(inverted, true);
    mRenderer->SetModelInvertedWinding(inverted, true);
    mRenderer->SetModelHighlighted(plain, true); // both drawn alone
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, 2);
    EXPECT_EQ(Draws(), 2u);
    const std::vector<uint64_t> modes = SentStates(D3DRS_CULLMODE);
    ASSERT_FALSE(modes.empty());
    // 3 is D3DCULL_CCW and 2 is D3DCULL_CW. The inverted model needs the opposite mode because its
    // triangles wind the other way.
    EXPECT_NE(std::find(modes.begin(), modes.end(), 3u), modes.end());
    // The mode must be put back after the last draw, otherwise later draws would inherit the
    // inverted culling.
    EXPECT_EQ(tz::graphics::Driver().requested.renderStates[D3DRS_CULLMODE], 2u);
}

TEST_F(ModelRenderTest, PassOneQueuesMaterialsOfPassZeroButDrawsOnlyThoseOfPassOne)
{
    Drawable(1, 1);
    mCompiled[0].mPasses[1].mEnabled = 1; // the first material in passes 0 and 1, the second in 0
    mViewer.SetRenderPass(1, 0);
    mRenderer->SetModelHighlighted(Place(0, 20, 0), true);
    mRenderer->Render(0, 0, mViewers, nullptr);
    // Both materials are in pass 0, so both are queued; the check for pass 1 comes at draw time
    // and lets only the first through.
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, 2);
    EXPECT_EQ(Draws(), 1u);
}

TEST_F(ModelRenderTest, AModelDrawnAloneBecomesTheWorldMatrix)
{
    Drawable(1, 1);
    cModel* m = Place(1, 30, -1);
    mRenderer->SetModelHighlighted(m, true);
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(Draws(), 2u);
    const D3DMATRIX& world = tz::graphics::Driver().requested.ff.world;
    // Direct3D's row-vector matrices keep the translation in the fourth row.
    EXPECT_EQ(world.m[3][0], 1.0f);
    EXPECT_EQ(world.m[3][1], 30.0f);
    EXPECT_EQ(world.m[3][2], -1.0f);
    EXPECT_EQ(world.m[0][0], 1.0f);
    EXPECT_EQ(world.m[1][1], 1.0f);
    EXPECT_EQ(world.m[2][2], 1.0f);
    EXPECT_EQ(tz::graphics::Driver().requested.ff.matrixKind, uint32_t(m->mMatrixClass));
}

TEST_F(ModelRenderTest, StencilQuadMaterialsDrawTheScreenQuadWithTheirValueInPassZero)
{
    Drawable(ModelDrawLists::kStencilQuadMaterial | 1, 1);
    mRenderer->SetModelHighlighted(Place(0, 20, 0), true);
    mRenderer->SetStencilQuadMode(true);
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(mBox->mModel->mMaterials[0].mStencil, 5u);
    // Just one write: the item without the stencil flag sends no reference value.
    EXPECT_EQ(SentStates(D3DRS_STENCILREF), std::vector<uint64_t>{5u});
    // The quad: 4 vertices, 2 triangles; the other item draws its own 18 indices (6 triangles).
    const auto draws = compat::d3d9::CallsNamed("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    std::vector<uint64_t> triangles{draws[0].args[5], draws[1].args[5]};
    // Sorted because the order of the two draws does not matter here.
    std::sort(triangles.begin(), triangles.end());
    EXPECT_EQ(triangles, (std::vector<uint64_t>{2u, 6u}));

    // Without the mode the material draws as itself.
    mRenderer->SetStencilQuadMode(false);
    // Clears the quad's stencil write from the log, so the empty list below speaks for the second
    // render only.
    compat::d3d9::ClearCallLog();
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(Draws(), 2u);
    EXPECT_EQ(SentStates(D3DRS_STENCILREF), std::vector<uint64_t>{});
}

TEST_F(ModelRenderTest, AModelWhollyBehindAMarkedOccluderIsNotDrawn)
{
    Drawable(1, 1);
    Place(0, 50, 0);
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(Draws(), 2u) << "no occluder manager: nothing occluded";

    OccluderManager occluders(nullptr);
    Occluder* o = occluders.CreateOccluder();
    occluders.SetPosition(o, 0, 10, 0);
    // Half its width is 4 at distance 10, which shadows 4 * 50 / 10 = 20 units to each side at the
    // model's distance of 50, far more than the box needs.
    occluders.SetSize(o, 8, 8);
    const float h = std::sqrt(0.5f);
    occluders.SetRotation(o, h, 0, 0, h); // facing the camera
    occluders.SetFlags(o, OccluderManager::kFlagOccludes, true);
    mRenderer->SetOccluderManager(&occluders);
    compat::d3d9::ClearCallLog();
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, 0);
    // Unmarked it never occludes.
    occluders.SetFlags(o, OccluderManager::kFlagOccludes, false);
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(Draws(), 2u);
    // The manager is a local and dies before TearDown deletes the renderer, so the renderer must
    // let go of it here.
    mRenderer->SetOccluderManager(nullptr);
}

// The shader data the draws leave in the device's constant registers, through a compiled
// shader on the materials: its vertex pass 0 binds the model time (724) at c10 and the
// skinning palette (4) from c20, and a hook bound to 694 notes the value each draw sees.
std::vector<uint32_t> gInstancedSeen;
// A plain function pointer carries no context, so the values go to a global that SetUp empties. A
// missing value is noted as 0, the same as one that says not instanced.
void NoteInstanced(uint32_t, uint32_t, uint32_t)
{
    const auto* value = static_cast<const uint32_t*>(GetShaderData(ModelRenderer::kShaderDataInstanced));
    gInstancedSeen.push_back(value ? *value : 0);
}

// Adds shader data and a compiled shader to the base fixture. Tests pass kShaderId to Drawable to
// have their draws go through that shader.
class ModelRegistersTest : public ModelRenderTest
{
protected:
    static constexpr uint32_t kShaderId = 0x7A1;
    void SetUp() override
    {
        ModelRenderTest::SetUp();
        RegisterEngineShaderData(); // the core is ready: the game's ids register at once
        GameShaderData::RegisterGameShaderData();
        GameShaderData::ResetGameShaderDataState();
        tz::graphics::RegisterShaderData(ModelRenderer::kShaderDataInstanced, nullptr, nullptr, nullptr,
                                         &NoteInstanced);
        // The global outlives each test, so values noted by an earlier one are dropped.
        gInstancedSeen.clear();
        MaterialTest::cBytes body;
        body.U32(0).U32(0).U32(0).U32(0xFFFE0300).U32(0xFFFF0300).U32(0);
        body.U8(0).Text(TestShaders::ShaderCode(true)).Text(TestShaders::ShaderCode(false));
        body.U32(3);
        body.U16(ModelRenderer::kShaderDataInstanced).U16(0).U16(1).U16(0).U32(0);
        body.U16(ModelRenderer::kShaderDataModelTime).U16(0).U16(1).U16(10).U32(0);
        // The palette takes three registers for its one node, c20 to c22, which is why c23 is
        // expected to stay untouched.
        body.U16(4).U16(0).U16(3).U16(20).U32(0);
        body.U32(0).U8(255);
        MaterialTest::cByteStream in(body.mBytes);
        ASSERT_TRUE(mShader.Read(in.Get(), kShaderId));
        // The game's clock block: the time value reaches its register only while it is set.
        SetShaderData(584, mClock, true);
    }
    void TearDown() override
    {
        // Unset while mClock still exists, since the array goes with the fixture but the shader
        // data does not.
        SetShaderData(584, nullptr, true);
        ModelRenderTest::TearDown();
    }
    // Marks c0-c39 so that what a draw writes shows.
    void MarkRegisters()
    {
        // 40 registers of 4 floats. No test expects -7 as a real result, so a register still
        // holding it was not written.
        std::vector<float> marks(40 * 4, -7.0f);
        mDevice->SetVertexShaderConstantF(0, marks.data(), 40);
    }
    void ExpectRegister(uint32_t index, float x, float y, float z, float w)
    {
        const float* r = Register(index);
        EXPECT_EQ(r[0], x) << "c" << index;
        EXPECT_EQ(r[1], y) << "c" << index;
        EXPECT_EQ(r[2], z) << "c" << index;
        EXPECT_EQ(r[3], w) << "c" << index;
    }
    Materials::cCompiledShader mShader;
    float mClock[16] = {1.0f};
};

TEST_F(ModelRegistersTest, InstancedDrawsSeeShaderData694AsOneAndSingleDrawsDoNot)
{
    Drawable(1, 1, kShaderId);
    Place(0, 20, 0);
    Place(1, 30, -1);
    mRenderer->SetModelHighlighted(Place(-1, 25, 0), true);
    mRenderer->Render(0, 0, mViewers, nullptr);
    ASSERT_EQ(Draws(), 4u);
    // Two batches, then the highlighted model's two items alone.
    EXPECT_EQ(gInstancedSeen, (std::vector<uint32_t>{1, 1, 0, 0}));
}

TEST_F(ModelRegistersTest, TheModelTimeAndTheSkinningPaletteReachTheirRegisters)
{
    Drawable(ModelDrawLists::kTimeMaterial | 1, ModelDrawLists::kTimeMaterial | 1, kShaderId);
    cModel* model = Place(0, 20, 0);
    mRenderer->SetModelHighlighted(model, true);
    mRenderer->SetModelTime(model, 2.5f);
    // One node bound at the origin, posed at (2, 3, 4): its palette rows are the transposed
    // translation (1, 0, 0, 2), (0, 1, 0, 3), (0, 0, 1, 4). The draw reads only the
    // animation's palette, so an animation of a skeleton-only resource stands in.
    AnimModelDesc pose;
    pose.nodes = {AnimNode(0)};
    pose.clips = {{"pose", 1, 30.0f, {{0, Animation::kTranslation, {0.0f}, {2, 3, 4}}}}};
    cGameModelAsset* skeleton = MakeAnimatedAsset(pose);
    auto* animation = new Animation(skeleton);
    // Gives up the test's reference; the animation goes on using the skeleton, so it has to hold
    // one itself.
    skeleton->Release();
    // Assigning the raw pointer to the model below adds no reference, so this one is taken for it
    // beforehand.
    animation->AddRef();
    ASSERT_TRUE(animation->HasData());
    animation->SetClip(0);
    // The palette is read only after a clip is set and evaluated, as it is the evaluation that
    // poses the node.
    animation->Evaluate();
    ASSERT_NE(animation->GetPalette(), nullptr);
    model->mAnimation = animation; // the renderer's reference, released with the model

    // Done after all preparation, so whatever differs from the marks was written by the render.
    MarkRegisters();
    compat::d3d9::ClearCallLog();
    const uint32_t slots = tz::graphics::SlotsInUse();
    mRenderer->Render(0, 0, mViewers, nullptr);
    ASSERT_EQ(Draws(), 2u);
    ExpectRegister(10, 2.5f, 0, 0, 0);
    ExpectRegister(20, 1, 0, 0, 2);
    ExpectRegister(21, 0, 1, 0, 3);
    ExpectRegister(22, 0, 0, 1, 4);
    ExpectRegister(23, -7.0f, -7.0f, -7.0f, -7.0f);
    EXPECT_EQ(tz::graphics::SlotsInUse(), slots) << "the palette's slot is let go after its draw";
}

} // namespace

