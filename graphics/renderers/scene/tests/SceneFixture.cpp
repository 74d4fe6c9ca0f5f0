/*
 * Builds and dismantles the headless rendering world in which the scene tests run. SetUp brings up
 * the renderer, device and textures, publishes them through the render services and the global
 * managers, then adds a viewer, one shared render state block and a walkable floor. TearDown
 * withdraws the global query space, host and manager pointers before the objects behind them go.
 * The helpers make materials, registry entries and textures out of those managers and count draws
 * in the D3D9 call log, which SetUp leaves empty with a scene begun.
 */
#include "SceneFixture.h"

#include "ai/navigation/NavAreaQueries.h"
#include "app/kernel/AppServiceTables.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "compat/navpower/NavMeshRecord.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/renderers/pipeline/RenderLuaLibrary.h"
#include "graphics/renderers/shaderdata/GameShaderData.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/world/plexa/PlexaGraphicsHost.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstdlib>
#include <string>

void SceneFixture::SetUp()
{
    compat::d3d9::ResetConfig();
    ResetShaderDataState();
    ASSERT_TRUE(mRenderer.Initialize());
    ASSERT_TRUE(mRenderer.CreateDevice(1280, 720, false));
    ASSERT_TRUE(mTextures.Initialize());
    RegisterEngineShaderData();
    GameShaderData::RegisterGameShaderData();
    mMaterials = new Materials::cMaterialManager;
    RenderPipeline::cRenderLuaServices& s = RenderPipeline::RenderLuaServices();
    // The services outlive a single test, so the whole record is cleared before the fields used
    // here are filled in.
    s = {};
    s.mMaterials = mMaterials;
    s.mTextures = &mTextures;
    s.mRenderer = &mRenderer;
    s.mFromApp = false;
    s.mLog = false;

    SetMaterialManager(mMaterials);
    SetTextureManager(mTextures.GetKernelInterface());
    mHost = new cPlexaGraphicsHost;
    mHost->Init();
    SetPlexaGraphicsHost(mHost);

    // One render state (the depth test) for every drawable material.
    using tz::graphics::RenderStateDescription;
    const uint32_t size = RenderStateDescription::GetSizeRequirements(2).kinds[0].size;
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up to
    // 16: 40 bytes become 48. The memory has to go back through free, hence the deleter.
    mDescription = std::unique_ptr<void, void (*)(void*)>(std::aligned_alloc(16, (size + 15) & ~15u), std::free);
    RenderStateDescription* d = RenderStateDescription::Init(mDescription.get(), 0, 2);
    d->SetRenderState(D3DRS_ZENABLE, 1, false);
    mBlock = CreateRenderStateBlock(d);
    ASSERT_NE(mBlock, nullptr);

    ASSERT_TRUE(mViewer.Initialize(false));
    mViewer.SetViewportXYWH(0, 0, 1280, 720);
    mViewer.SetNearClip(1.0f);
    mViewer.SetFarClip(100.0f);
    mViewer.SetCameraMatrix(Matrix4{});
    mViewer.BeginUpdate();
    mViewer.EndUpdate();
    // The update pair above went through the counting overrides; from here the counters hold only
    // a test's own updates.
    mViewer.mBegun = mViewer.mEnded = 0;
    mViewers[0] = &mViewer;

    // The navigation system is made once and TearDown leaves it up, so later tests find it
    // existing.
    if (!compat::navpower::SystemExists()) {
        ASSERT_TRUE(compat::navpower::SystemCreate({}, nullptr));
    }
    compat::navpower::NavMeshGeometry floor;
    floor.vertices = {-10, -10, 0, 10, -10, 0, 10, 10, 0, -10, 10, 0};
    floor.triangles = {0, 1, 2, 0, 2, 3};
    std::string error;
    mNavImage = compat::navpower::BuildNavMeshRecord(floor, {compat::navpower::NavMeshLayerSettings{}}, error);
    ASSERT_FALSE(mNavImage.empty()) << error;
    mSpace = compat::navpower::CreateSpace();
    // The image stays in a member because TearDown removes the resource by this same data pointer.
    ASSERT_TRUE(compat::navpower::AddResource(mSpace, mNavImage.data(), mNavImage.size()));
    Navigation::SetRenderQuerySpace(mSpace);
    ASSERT_EQ(tz::graphics::D3DDevice()->BeginScene(), D3D_OK);
    ClearCalls();
}

void SceneFixture::TearDown()
{
    Navigation::SetRenderQuerySpace({});
    compat::navpower::RemoveResource(mSpace, mNavImage.data());
    compat::navpower::DestroySpace(mSpace);
    mViewer.Shutdown();
    SetPlexaGraphicsHost(nullptr);
    // gtest runs TearDown even after a fatal failure in SetUp, so the host and the materials can
    // still be null.
    if (mHost) {
        mHost->Reset();
        mHost->Release();
    }
    SetMaterialManager(nullptr);
    SetTextureManager(nullptr);
    if (mMaterials)
        mMaterials->Release();
    // The block was created from the description, so it goes before the description is cleared.
    DestroyRenderStateBlock(mBlock);
    if (mDescription)
        static_cast<tz::graphics::RenderStateDescription*>(mDescription.get())->Clear();
    RenderPipeline::RenderLuaServices() = {};
    mRenderer.ClearLayers();
    mTextures.Shutdown();
    mRenderer.Shutdown();
    ResetShaderDataState();
}

Materials::cMaterial* SceneFixture::DrawableMaterial(uint32_t id, std::initializer_list<int> passes)
{
    Materials::cMaterial* m = mMaterials->GetMaterial(id);
    // Drawable materials share the one block as state 0, and the passes enabled below point at
    // that entry.
    m->mStates[0] = mBlock;
    for (int p : passes) {
        m->mPasses[p].mEnabled = 1;
        m->mPasses[p].mStateIndex = 0;
    }
    return m;
}

void SceneFixture::RegisterMaterialEntry(uint32_t id)
{
    DrawableMaterial(id);
    Plexa::EffectMaterialBuild description;
    description.instance = id;
    description.group = 0;
    Plexa::EffectMaterialBuildParameter constant;
    constant.id = 0x10000;
    constant.value.number = 1.0f;
    description.parameters = {constant};
    ASSERT_TRUE(mHost->BuildEffectMaterial(id, 0, description));
}

cTexture* SceneFixture::MakeTexture(uint32_t instance, uint32_t width, uint32_t height, uint32_t format)
{
    cTexture* texture = mTextures.CreateTexture(instance, 0, width, height, 1, 8, format, 0);
    // ASSERT needs a void function, so a failure is only recorded here and the caller still gets
    // the null pointer.
    EXPECT_NE(texture, nullptr);
    return texture;
}

size_t SceneFixture::Draws()
{
    return compat::d3d9::CountCalls("DrawIndexedPrimitive");
}

void SceneFixture::ClearCalls()
{
    compat::d3d9::ClearCallLog();
}
