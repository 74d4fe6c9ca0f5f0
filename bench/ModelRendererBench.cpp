// The model renderer's Render over 8,192 placed models of which 512 (1,024 draw items) are in
// view and half of those instanced, beside the same draws issued directly from a list made
// beforehand. The draws go to the headless Direct3D 9 device; every model is the sample box
// of two draw items.

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/resources/GameModelAsset.h"
#include "graphics/renderers/resources/GameModelReader.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kModels = 8192;
// Models with an index below this are placed ahead of the camera and the other 7,680 behind it, so
// Render has to reject fifteen of every sixteen models.
constexpr int kInView = 512;

class cResources final : public ResourceManager
{
public:
    // Answers for instance 0x10 alone, and only once mAsset is set; other keys get false and
    // *object is left untouched. The type and group of the key are not looked at.
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        if (key.mInstance != 0x10 || !mAsset)
            return false;
        // The caller receives a reference of its own, apart from the one cScene holds on the
        // asset.
        mAsset->AddRef();
        *object = mAsset;
        return true;
    }
    cGameModelAsset* mAsset = nullptr;
};

struct cScene
{
    // Builds everything in order of dependence and sets mReady last. An early return leaves mReady
    // false and the later pointers null, which is what the benchmarks and the destructor test to
    // cope with a half-built scene.
    cScene()
    {
        if (!StartHeadlessDevice(mDevice))
            return;
        AttachBackBuffer(mDevice);
        mViewer.Initialize(false);
        mViewer.SetViewportXYWH(0, 0, 640, 480);
        mViewer.SetNearClip(1.0f);
        mViewer.SetFarClip(1000.0f);
        mViewer.SetCameraMatrix(Matrix4{});
        mViewers[0] = &mViewer;

        std::ifstream file(QM_GAME_MODEL_DATA "/box.bmdl", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        mAsset = new cGameModelAsset;
        mAsset->AddRef();
        // A file that cannot be opened is not tested for separately: it gives an empty byte
        // vector, and a failed read or a null mModel ends the setup here.
        if (!GameModelReader::ReadGameModelImage(bytes.data(), bytes.size(), *mAsset, {}) || !mAsset->mModel)
            return;
        using tz::graphics::RenderStateDescription;
        const uint32_t size = RenderStateDescription::GetSizeRequirements(2).kinds[0].size;
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up to the next 16: 100 becomes 115 & ~15 = 112, while 112 stays 112.
        mDescription = std::aligned_alloc(16, (size + 15) & ~15u);
        RenderStateDescription* d = RenderStateDescription::Init(mDescription, 0, 2);
        d->SetRenderState(D3DRS_ZENABLE, 1, false);
        mBlock = CreateRenderStateBlock(d);
        LevelModel& level = *mAsset->mModel;
        for (uint32_t i = 0; i < level.mMaterialCount; ++i) {
            // The level model keeps the address of this element. A deque leaves its elements in
            // place when it grows at the end, where a vector could move them and leave earlier
            // materials dangling.
            Materials::cMaterial& m = mCompiled.emplace_back();
            m.mPasses[0].mEnabled = 1;
            m.mStates[0] = mBlock;
            // The loaded pointer is remembered by index so that the destructor can put it back;
            // mCompiled goes away with the scene and must not stay referenced from the model.
            mSaved.push_back(level.mMaterials[i].mMaterial);
            level.mMaterials[i].mMaterial = &m;
            level.mMaterials[i].mFlags = 1;
        }
        mResources.mAsset = mAsset;
        mPrevious = GetResourceManager();
        // From here until the destructor the process-wide manager is a member of this scene, so
        // scenes must not overlap out of order.
        SetResourceManager(&mResources);
        mRenderer = new ModelRenderer(nullptr);
        // In view: a grid 20 to 84 ahead; the rest behind the camera.
        for (int i = 0; i < kModels; ++i) {
            const bool seen = i < kInView;
            // Rows of 16 along x, with i / 16 as an integer division that picks the row. Model 100
            // is column 4 of row 6, which gives x = -4, y = 20 + 12 = 32 and z = 2 - 2 = 0. Model
            // 512 is the first one behind, at y = -50.
            const float offset[3] = {float(i % 16) - 8.0f, seen ? 20.0f + float(i / 16) * 2.0f : -50.0f - float(i % 64),
                                     float((i / 16) % 4) - 2.0f};
            cModel* m = mRenderer->CreateModel(0x10, 0x5, offset, nullptr, nullptr, 0, 0, nullptr);
            // Odd indices in view are highlighted, 256 of the 512, which splits the visible models
            // into two equal sets.
            if (m && seen && (i & 1))
                mRenderer->SetModelHighlighted(m, true);
        }
        // The device scene stays open for the life of this object, so the timed loops issue draws
        // without paying for BeginScene and EndScene.
        mDevice.device->BeginScene();
        mReady = true;
    }
    // Takes things down in reverse: the renderer goes while the asset and resource manager are
    // still in place, the loaded materials return before the asset is released, and the device
    // stops last.
    ~cScene()
    {
        if (mDevice.device)
            mDevice.device->EndScene();
        delete mRenderer;
        if (mAsset && mAsset->mModel)
            for (size_t i = 0; i < mSaved.size(); ++i)
                mAsset->mModel->mMaterials[i].mMaterial = mSaved[i];
        if (mAsset)
            mAsset->Release();
        // mResources.mAsset is filled just before the managers are swapped, so it tells that the
        // swap took place even when the previous manager was null.
        if (mPrevious || mResources.mAsset)
            SetResourceManager(mPrevious);
        if (mBlock)
            DestroyRenderStateBlock(mBlock);
        if (mDescription) {
            // The description was built by Init inside raw storage, so it is cleared by hand and
            // the storage is then given back with free, not delete.
            static_cast<tz::graphics::RenderStateDescription*>(mDescription)->Clear();
            std::free(mDescription);
        }
        mViewer.Shutdown();
        if (mDevice.device) {
            DetachBackBuffer();
            StopHeadlessDevice(mDevice);
        }
    }

    HeadlessDevice mDevice;
    cViewer mViewer;
    // Only slot 0 is filled; the other three stay null.
    cViewer* mViewers[4] = {};
    cResources mResources;
    ResourceManager* mPrevious = nullptr;
    cGameModelAsset* mAsset = nullptr;
    void* mDescription = nullptr;
    tz::graphics::RenderStateBlock* mBlock = nullptr;
    std::deque<Materials::cMaterial> mCompiled;
    std::vector<Materials::cMaterial*> mSaved;
    ModelRenderer* mRenderer = nullptr;
    bool mReady = false;
};

void BM_ModelRendererRender(benchmark::State& state)
{
    cScene scene;
    if (!scene.mReady) {
        state.SkipWithError("no headless device or sample model");
        return;
    }
    for (auto _ : state)
        scene.mRenderer->Render(0, 0, scene.mViewers, nullptr);
    // Read after the loop, so both counters describe the lists of the last Render.
    state.counters["items"] = double(scene.mRenderer->CurrentLists().itemCount);
    state.counters["batches"] = double(scene.mRenderer->CurrentLists().batchCount);
}
BENCHMARK(BM_ModelRendererRender);

// The same draws from the lists of one Render, issued straight to the draw entries.
void BM_PreparedDrawsDirect(benchmark::State& state)
{
    cScene scene;
    if (!scene.mReady) {
        state.SkipWithError("no headless device or sample model");
        return;
    }
    // One untimed Render fills the lists and the instance buffer. No other Render runs in this
    // function, so the timed loop replays the same draws each round.
    scene.mRenderer->Render(0, 0, scene.mViewers, nullptr);
    const ModelDrawLists::List& l = scene.mRenderer->CurrentLists();
    tz::graphics::VertexBuffer* instances = scene.mRenderer->GetInstanceBuffer(0);
    // Mesh indices from any group can be looked up in this one level model because every placed
    // model comes from the same asset.
    const LevelModel& level = *scene.mAsset->mModel;
    for (auto _ : state) {
        scene.mViewer.BeginUpdate();
        // One instanced draw per batch: first and count select the batch's run of entries in the
        // shared instance buffer.
        for (int32_t i = 0; i < l.batchCount; ++i) {
            const ModelDrawLists::InstanceBatch& b = l.batches[i];
            const LevelModelMesh& mesh = level.mMeshes[b.group->mMeshIndex];
            OV::Draw3(scene.mBlock, &b.item->mMaterial->mInfo, mesh.mInstancedDeclaration, mesh.mVertexBuffer,
                      mesh.mIndexBuffer, b.item->mFirstIndex, b.item->mIndexCount, instances, uint32_t(b.first),
                      uint32_t(b.count), nullptr);
        }
        for (int32_t i = 0; i < l.itemCount; ++i) {
            const ModelDrawLists::QueuedItem& q = l.items[i];
            // Entries without an item have nothing to draw and are passed over, so itemCount can
            // be larger than the number of Draw5 calls.
            if (!q.item)
                continue;
            const LevelModelMesh& mesh = level.mMeshes[q.group->mMeshIndex];
            OV::Draw5(scene.mBlock, &q.item->mMaterial->mInfo, mesh.mVertexBuffer, mesh.mIndexBuffer,
                      q.item->mFirstIndex, q.item->mIndexCount, nullptr);
        }
        scene.mViewer.EndUpdate();
    }
}
BENCHMARK(BM_PreparedDrawsDirect);

} // namespace

BENCHMARK_MAIN();
