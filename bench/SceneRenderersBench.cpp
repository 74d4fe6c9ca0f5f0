// The decal renderer's RenderDecals over 1,024 visible model-material decals of 8 materials
// (culling, the sort and 8 instanced batches), beside the same 8 instanced draws issued from a
// list sorted beforehand; and RegenerateGrassPatch of 100 x 100 blades over a 64 x 64 density
// map, beside a plain loop of the same jitter and texel reads into an array. The draws go to
// the headless Direct3D 9 device.

#include "graphics/renderers/pipeline/tests/support/HeadlessRenderWorld.h"

#include "Core/AxlKernel/time/Random.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/resources/ResourceManager.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/ImageData.h"
#include "graphics/renderers/scene/DecalRenderer.h"
#include "graphics/renderers/scene/GrassRenderer.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/VertexFormats.h"
#include "graphics/world/plexa/PlexaGraphicsHost.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kDecals = 1024;
constexpr int kMaterials = 8;
constexpr uint32_t kMap = 0x4D41;

class cMapResources final : public ResourceManager
{
public:
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        if (key.mInstance != kMap || !mImage)
            return false;
        mImage->AddRef();
        *object = mImage;
        return true;
    }
    cImageData* mImage = nullptr;
};

struct cScene
{
    cScene() : mWorld(1280, 720)
    {
        SetMaterialManager(mWorld.mMaterials);
        mHost = new cPlexaGraphicsHost;
        mHost->Init();
        SetPlexaGraphicsHost(mHost);
        using tz::graphics::RenderStateDescription;
        const uint32_t size = RenderStateDescription::GetSizeRequirements(2).kinds[0].size;
        mDescription = std::aligned_alloc(16, (size + 15) & ~15u);
        RenderStateDescription* d = RenderStateDescription::Init(mDescription, 0, 2);
        d->SetRenderState(D3DRS_ZENABLE, 1, false);
        mBlock = CreateRenderStateBlock(d);
        for (uint32_t m = 0; m < kMaterials; ++m) {
            Materials::cMaterial* material = mWorld.mMaterials->GetMaterial(0x100 + m);
            material->mStates[0] = mBlock;
            material->mPasses[0].mEnabled = 1;
            Plexa::EffectMaterialBuild build;
            build.instance = 0x100 + m;
            build.group = 0;
            Plexa::EffectMaterialBuildParameter constant;
            constant.id = 0x10000;
            constant.value.number = 1.0f;
            build.parameters = {constant};
            mHost->BuildEffectMaterial(0x100 + m, 0, build);
        }
        AppPropertyList().SetBool(DecalRenderer::kAppPropRenderDecals, true);
        mViewer.SetViewportXYWH(0, 0, 1280, 720);
        mViewer.SetNearClip(1.0f);
        mViewer.SetFarClip(1000.0f);
        mViewer.SetCameraMatrix(Matrix4{});
        mViewers[0] = &mViewer;
        mDecals = new DecalRenderer;
        for (int i = 0; i < kDecals; ++i) {
            const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i % 32) - 16.0f, 50.0f, float(i / 32) - 16.0f, 1};
            float copy[16];
            std::memcpy(copy, m, sizeof m);
            // Materials in a scattered order, so the sort has work to do.
            mDecals->CreateDecal(copy, 0x100 + uint32_t((i * 5) % kMaterials));
        }
        tz::graphics::D3DDevice()->BeginScene();

        mImage = new cImageData(2);
        mImage->AddRef();
        mImage->mWidth = mImage->mHeight = 64;
        mImage->mPixels.resize(64 * 64 * 4);
        for (size_t i = 0; i < mImage->mPixels.size(); ++i)
            mImage->mPixels[i] = uint8_t(i * 37);
        mResources.mImage = mImage;
        mPrevious = GetResourceManager();
        SetResourceManager(&mResources);
        mGrass = new GrassRenderer;
        const float at[3] = {0, 0, 0}, extent[3] = {100, 100, 1};
        mPatch = mGrass->CreateGrassPatch(at, extent, 0.0f);
        mPatch->mDensity = 1.0f;
        mPatch->mDensityMapId = kMap;
    }
    ~cScene()
    {
        delete mGrass;
        SetResourceManager(mPrevious);
        mImage->Release();
        delete mDecals;
        SetPlexaGraphicsHost(nullptr);
        mHost->Reset();
        mHost->Release();
        SetMaterialManager(nullptr);
        DestroyRenderStateBlock(mBlock);
        static_cast<tz::graphics::RenderStateDescription*>(mDescription)->Clear();
        std::free(mDescription);
    }

    cHeadlessRenderWorld mWorld;
    cPlexaGraphicsHost* mHost = nullptr;
    void* mDescription = nullptr;
    tz::graphics::RenderStateBlock* mBlock = nullptr;
    cViewer& mViewer = mWorld.mPassViewer;
    cViewer* mViewers[4] = {};
    DecalRenderer* mDecals = nullptr;
    cMapResources mResources;
    ResourceManager* mPrevious = nullptr;
    cImageData* mImage = nullptr;
    GrassRenderer* mGrass = nullptr;
    GrassPatch* mPatch = nullptr;
};

cScene& Scene()
{
    static cScene* scene = new cScene;
    return *scene;
}

void BM_RenderDecals(benchmark::State& state)
{
    cScene& s = Scene();
    for (auto _ : state) {
        s.mDecals->RenderDecals(0, 0, s.mViewers, nullptr);
        compat::d3d9::ClearCallLog();
    }
    state.counters["batches"] = double(s.mDecals->GetBatchCount());
}
BENCHMARK(BM_RenderDecals);

// The same draws from a list made beforehand: one instanced cube draw per material.
void BM_DecalDrawsFromASortedList(benchmark::State& state)
{
    cScene& s = Scene();
    s.mDecals->RenderDecals(0, 0, s.mViewers, nullptr);
    struct Draw
    {
        tz::graphics::RenderStateBlock* block;
        cMaterialInfo* info;
        DecalRecord* record;
        uint32_t first, count;
    };
    std::vector<Draw> draws;
    for (uint32_t b = 0; b < s.mDecals->GetBatchCount(); ++b) {
        const DecalRenderer::Batch& batch = s.mDecals->GetBatch(b);
        draws.push_back({s.mBlock, batch.first->mEntry.info, batch.first, batch.firstInstance, batch.count});
    }
    tz::graphics::VertexDeclaration* format = ParseVertexFormat("V3FSTRT3FT4FT3FL4B");
    tz::graphics::VertexDeclaration* cubeFormat = ParseVertexFormat("V3F");
    tz::graphics::VertexBuffer* cube = CreateVertexBuffer(cubeFormat, 8, 0);
    const uint32_t index16 = 101;
    tz::graphics::IndexBuffer* indices = CreateIndexBuffer(&index16, 0, 36, 0, 4);
    const uint8_t one = 1, zero = 0;
    for (auto _ : state) {
        s.mViewer.BeginUpdate();
        PushShaderDataScope("RenderDecals");
        for (const Draw& d : draws) {
            PushShaderDataScope("DrawDecal");
            SetShaderData(518, d.record, true);
            SetShaderData(694, &one);
            OV::Draw3(d.block, d.info, format, cube, indices, 0, 36, s.mDecals->GetInstanceBuffer(), d.first, d.count,
                      nullptr);
            SetShaderData(694, &zero);
            PopShaderDataScope("DrawDecal");
        }
        s.mViewer.EndUpdate();
        PopShaderDataScope("RenderDecals");
        compat::d3d9::ClearCallLog();
    }
    DestroyIndexBuffer(indices);
    DestroyVertexBuffer(cube);
    DestroyVertexDeclaration(cubeFormat);
    DestroyVertexDeclaration(format);
}
BENCHMARK(BM_DecalDrawsFromASortedList);

void BM_RegenerateGrassPatch(benchmark::State& state)
{
    cScene& s = Scene();
    for (auto _ : state)
        s.mGrass->RegenerateGrassPatch(s.mPatch);
    state.counters["blades"] = double(s.mPatch->mBladeCount);
}
BENCHMARK(BM_RegenerateGrassPatch);

// The same jitter and texel reads, twice (as the two buffers), into a plain array.
void BM_PlainBladeLoop(benchmark::State& state)
{
    cScene& s = Scene();
    const uint32_t n = 100;
    std::vector<float> out(size_t(n) * n * 16);
    const uint8_t* texels = s.mImage->mPixels.data();
    for (auto _ : state) {
        for (int copy = 0; copy < 2; ++copy) {
            Zo::StdC::Random random(s.mPatch->mSeed);
            for (uint32_t i = 0; i < n; ++i)
                for (uint32_t j = 0; j < n; ++j) {
                    const float r1 = Zo::StdC::Random::RandomFloat(random);
                    const float r2 = Zo::StdC::Random::RandomFloat(random);
                    const float r3 = Zo::StdC::Random::RandomFloat(random);
                    float* blade = &out[(size_t(i) * n + j) * 16];
                    const float x = float(j) - 50.0f + r1 * 0.2f - 0.1f;
                    const float y = float(i) - 50.0f + r2 * 0.2f - 0.1f;
                    const uint32_t column = std::min(63u, uint32_t(std::max(0.0f, x * 0.64f)));
                    const uint32_t row = std::min(63u, uint32_t(std::max(0.0f, y * 0.64f)));
                    uint32_t texel;
                    std::memcpy(&texel, texels + (row * 64 + column) * 4, 4);
                    blade[12] = x;
                    blade[13] = y;
                    blade[14] = float(texel >> 24) / 255.0f + r3 * 0.2f - 0.1f;
                    std::memcpy(&blade[15], &texel, 4);
                }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainBladeLoop);

} // namespace

BENCHMARK_MAIN();
