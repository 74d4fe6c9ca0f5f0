// The light renderer's RenderLocalLights over 256 visible lights of the three local types,
// beside the same state and draw calls made directly; and its GatherVisibleLights among 4,096
// indexed lights beside a brute-force sphere-against-frustum loop over the same lights. The
// draws go to the headless Direct3D 9 device.

#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/d3d9.h"
#include "gameplay/rules/SphereTree.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/renderers/shaderdata/GameShaderData.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/Frustum.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Light = LightRenderer::Light;

// Builds the world that the four light benchmarks share and takes it down again. The constructor
// brings up the headless device, the material and texture services, one render state block, the
// renderer with its sphere tree, a viewer and the lights, then opens a D3D scene. The destructor
// undoes this in an order that lets users go before what they use. Each benchmark makes its own
// cScene outside the timed loop and must test mReady first, because a failed device start leaves
// the constructor early with the pointers still null.
struct cScene
{
    // visible lights in view (a grid ahead of the camera), the rest of count behind it.
    cScene(int count, int visible)
    {
        if (!StartHeadlessDevice(mDevice))
            return;
        AttachBackBuffer(mDevice);
        GameShaderData::RegisterGameShaderData();
        mMaterials = new Materials::cMaterialManager;
        mTextures.Initialize();
        // The services are set before the renderer is constructed and cleared again only after it
        // is deleted.
        LightRenderer::SetServices(mMaterials, &mTextures);
        using tz::graphics::RenderStateDescription;
        const uint32_t size = RenderStateDescription::GetSizeRequirements(2).kinds[0].size;
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up to 16: 40 would become 48.
        mDescription = std::aligned_alloc(16, (size + 15) & ~15u);
        RenderStateDescription* d = RenderStateDescription::Init(mDescription, 0, 2);
        d->SetRenderState(D3DRS_ZENABLE, 1, false);
        mBlock = CreateRenderStateBlock(d);
        // The tree is sized from the light count, so that each light can have a leaf. The scene
        // keeps its own pointer to it, because the tree is destroyed separately after the
        // renderer.
        mRenderer = new LightRenderer(Gameplay::SphereTree::Create(Gameplay::SphereTree::NodesForLeaves(count)));
        mTree = mRenderer->GetSphereTree();
        // Gives the volume materials of types 1 to 3 the same state block, which the direct
        // benchmark also passes to its draws. Empty material slots are skipped.
        for (int t = 1; t < 4; ++t)
            for (Materials::cMaterial* m : mRenderer->GetVolume(t).mMaterials)
                if (m)
                    m->mStates[0] = mBlock;
        mViewer.Initialize(false);
        mViewer.SetViewportXYWH(0, 0, 640, 480);
        mViewer.SetNearClip(1.0f);
        mViewer.SetFarClip(1000.0f);
        mViewer.SetCameraMatrix(Matrix4{});
        mViewers[0] = &mViewer;
        for (int i = 0; i < count; ++i) {
            const bool seen = i < visible;
            const int32_t type = 1 + i % 3;
            Light* l = mRenderer->CreateLight(type, "bench");
            // Sixteen lights to a row, with rows two units apart in y. Light 37 lands at x = 5 - 8
            // = -3, y = 20 + 2 * 2 = 24, z = 2 - 2 = 0. Lights past the visible count go to y =
            // -50 or lower, behind the camera.
            const float p[3] = {float(i % 16) - 8.0f, seen ? 20.0f + float(i / 16) * 2.0f : -50.0f - float(i % 512),
                                float((i / 16) % 4) - 2.0f};
            mRenderer->SetLightPosition(l, p);
            // The types other than point also take a target, placed one unit further along y than
            // the light.
            if (type != LightRenderer::kPoint) {
                const float t[3] = {p[0], p[1] + 1.0f, p[2]};
                mRenderer->SetLightTarget(l, t);
            }
            mRenderer->SetLightRadius(l, 0.5f);
            LightRenderer::SetLightEnabled(l, true);
            mLights.push_back(l);
        }
        AppPropertyList().SetBool(LightRenderer::kAppPropLightsOn, true);
        mDevice.device->BeginScene();
        // Set last, so it is true only when every step above has run.
        mReady = true;
    }
    ~cScene()
    {
        AppPropertyList().SetBool(LightRenderer::kAppPropLightsOn, false);
        if (mDevice.device)
            mDevice.device->EndScene();
        // The materials borrowed mBlock, so their pointers are cleared while the renderer can
        // still reach them and before the block is destroyed.
        if (mRenderer)
            for (int t = 1; t < 4; ++t)
                for (Materials::cMaterial* m : mRenderer->GetVolume(t).mMaterials)
                    if (m)
                        m->mStates[0] = nullptr;
        delete mRenderer;
        if (mTree)
            Gameplay::SphereTree::Destroy(mTree);
        LightRenderer::SetServices(nullptr, nullptr);
        if (mBlock)
            DestroyRenderStateBlock(mBlock);
        if (mDescription) {
            // Clear runs before free because the description was set up in raw memory, where no
            // destructor will run.
            static_cast<tz::graphics::RenderStateDescription*>(mDescription)->Clear();
            std::free(mDescription);
        }
        if (mMaterials)
            mMaterials->Release();
        mTextures.Shutdown();
        mViewer.Shutdown();
        if (mDevice.device) {
            DetachBackBuffer();
            StopHeadlessDevice(mDevice);
        }
    }

    HeadlessDevice mDevice;
    cViewer mViewer;
    IViewer* mViewers[4] = {};
    Materials::cMaterialManager* mMaterials = nullptr;
    cTextureManager mTextures;
    void* mDescription = nullptr;
    tz::graphics::RenderStateBlock* mBlock = nullptr;
    Gameplay::SphereTree* mTree = nullptr;
    LightRenderer* mRenderer = nullptr;
    std::vector<Light*> mLights;
    bool mReady = false;
};

// All 256 lights stand in view. The counter is read after the loop and so reports the last frame's
// visible count, which shows whether culling dropped any.
void BM_RenderLocalLights(benchmark::State& state)
{
    cScene scene(256, 256);
    if (!scene.mReady) {
        state.SkipWithError("no headless device");
        return;
    }
    for (auto _ : state)
        scene.mRenderer->RenderLocalLights(0, 0, scene.mViewers, nullptr);
    state.counters["lights"] = double(scene.mRenderer->GetVisibleCount());
}
BENCHMARK(BM_RenderLocalLights);

// The same world transforms, light data and volume draws, issued straight from the list.
void BM_LocalLightDrawsDirect(benchmark::State& state)
{
    cScene scene(256, 256);
    if (!scene.mReady) {
        state.SkipWithError("no headless device");
        return;
    }
    for (auto _ : state) {
        scene.mViewer.BeginUpdate();
        for (Light* l : scene.mLights) {
            // The volume mesh is picked by the light's type, as the three types cycle through the
            // list. Nothing is culled or gathered here, so the difference from the renderer's time
            // includes that work.
            const LightRenderer::Volume& v = scene.mRenderer->GetVolume(l->mType);
            D3DMATRIX world;
            std::memcpy(&world, l->mVolume, sizeof world);
            tz::graphics::SetWorldMatrix(world, 1);
            SetShaderData(674, l, true);
            OV::Draw1(scene.mBlock, v.mVertices, v.mIndices, nullptr, 0, 0, v.mIndexCount, nullptr);
        }
        scene.mViewer.EndUpdate();
    }
}
BENCHMARK(BM_LocalLightDrawsDirect);

// Only 256 of the 4,096 lights are ahead of the camera, so 3,840 are there to be rejected. n
// outlives the loop to feed the counter.
void BM_GatherVisibleLights(benchmark::State& state)
{
    cScene scene(4096, 256);
    if (!scene.mReady) {
        state.SkipWithError("no headless device");
        return;
    }
    uint32_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = scene.mRenderer->GatherVisibleLights(scene.mViewer));
    state.counters["visible"] = double(n);
}
BENCHMARK(BM_GatherVisibleLights);

// Every light's bounding sphere against the six planes, no index.
void BM_BruteForceSphereCulling(benchmark::State& state)
{
    cScene scene(4096, 256);
    if (!scene.mReady) {
        state.SkipWithError("no headless device");
        return;
    }
    cFrustum frustum;
    std::vector<Light*> visible;
    visible.reserve(256);
    for (auto _ : state) {
        // The planes are taken from the view-projection matrix on every pass, so their extraction
        // is part of the measured time.
        frustum.SetFromMatrix(scene.mViewer.GetViewProjection());
        visible.clear();
        // Every sphere is classified; the first 256 inside are kept, as the index keeps them.
        for (Light* l : scene.mLights)
            if (frustum.ClassifySphere(l->mBoundsCentre, l->mBoundsRadius, 0) != cFrustum::kOutside &&
                visible.size() < 256)
                visible.push_back(l);
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["visible"] = double(visible.size());
}
BENCHMARK(BM_BruteForceSphereCulling);

} // namespace

BENCHMARK_MAIN();
