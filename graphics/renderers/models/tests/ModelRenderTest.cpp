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
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

// Game models by instance, got at once.
class Resources : public ResourceManager
{
public:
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
    std::map<uint32_t, cGameModelAsset*> mAssets;
};

// A viewer that counts its updates and can refuse them (then nothing is drawn through it).
class CountingViewer : public cViewer
{
public:
    bool BeginUpdate() override
    {
        ++mBegun;
        return mAllow && cViewer::BeginUpdate();
    }
    int mBegun = 0;
    bool mAllow = false;
};

class ModelRenderTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        AttachBackBuffer({mD3D, mDevice});
        ASSERT_TRUE(mViewer.Initialize(false));
        mViewer.SetViewportXYWH(0, 0, 640, 480);
        mViewer.SetNearClip(1.0f);
        mViewer.SetFarClip(100.0f);
        mViewer.SetCameraMatrix(Matrix4{}); // at the origin looking along +y
        mViewer.BeginUpdate();              // publishes the matrices
        mViewer.EndUpdate();
        mViewer.mBegun = 0;
        mViewers[0] = &mViewer;

        std::ifstream file(QM_GAME_MODEL_DATA "/box.bmdl", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        mBox = new cGameModelAsset;
        mBox->AddRef();
        ASSERT_TRUE(GameModelReader::ReadGameModelImage(bytes.data(), bytes.size(), *mBox, {}));
        ASSERT_NE(mBox->mModel, nullptr);
        // Every material takes part in pass 0.
        LevelModel& level = *mBox->mModel;
        mSavedMaterials.clear();
        for (uint32_t i = 0; i < level.mMaterialCount; ++i) {
            Materials::cMaterial& compiled = mCompiled.emplace_back();
            compiled.mPasses[0].mEnabled = 1;
            mSavedMaterials.push_back(level.mMaterials[i].mMaterial);
            level.mMaterials[i].mMaterial = &compiled;
        }
        mResources.mAssets[0x10] = mBox;
        mPreviousResources = GetResourceManager();
        SetResourceManager(&mResources);
        mRenderer = new ModelRenderer(nullptr);
    }
    void TearDown() override
    {
        delete mRenderer;
        if (mBox && mBox->mModel)
            for (uint32_t i = 0; i < mSavedMaterials.size(); ++i)
                mBox->mModel->mMaterials[i].mMaterial = mSavedMaterials[i];
        if (mBox)
            mBox->Release();
        SetResourceManager(mPreviousResources);
        AppPropertyList().SetBool(ModelRenderer::kAppPropReuseLists, false);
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
        const ModelDrawLists::List& l = mRenderer->CurrentLists();
        int n = 0;
        for (int32_t i = 0; i < l.itemCount; ++i)
            n += l.items[i].item != nullptr;
        return n;
    }
    uint32_t ItemsOfBox() const
    {
        uint32_t n = 0;
        for (uint32_t g = 0; g < mBox->mModel->mGroupCount; ++g)
            n += mBox->mModel->mGroups[g].mItemCount;
        return n;
    }

    CountingViewer mViewer;
    cViewer* mViewers[4] = {};
    Resources mResources;
    ResourceManager* mPreviousResources = nullptr;
    cGameModelAsset* mBox = nullptr;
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
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(mViewer.mBegun, 1); // the lists are built even when the update is refused

    const ModelDrawLists::List& l = mRenderer->CurrentLists();
    const uint32_t items = ItemsOfBox();
    ASSERT_GT(items, 0u);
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
    const int32_t built = mRenderer->CurrentLists().itemCount;
    ASSERT_GT(built, 0);

    // Moved out of view and released: the reused lists are drawn as they were.
    Transform away = mRenderer->GetModelTransform(a);
    away.mPosition[1] = -50.0f;
    mRenderer->SetModelTransform(a, away, true);
    mRenderer->Render(ModelRenderer::kRenderReuseLists, 0, mViewers, nullptr);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, built);
    EXPECT_EQ(mViewer.mBegun, 2);
    // The App's property asks the same.
    AppPropertyList().SetBool(ModelRenderer::kAppPropReuseLists, true);
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, built);
    AppPropertyList().SetBool(ModelRenderer::kAppPropReuseLists, false);
    mRenderer->Render(0, 0, mViewers, nullptr);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, built / 2);

    mRenderer->ReleaseModel(a);
    mRenderer->FlushReleasedModels();
    mRenderer->Render(ModelRenderer::kRenderReuseLists, 0, mViewers, nullptr);
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, 0);
    EXPECT_EQ(mRenderer->CurrentLists().batchCount, 0);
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
    EXPECT_EQ(mRenderer->CurrentLists().itemCount, primary);
}

} // namespace
