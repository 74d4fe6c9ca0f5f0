// The hub's render pipeline binding, its shadow targets and its game model world.

#include "graphics/objects/hub/GameGraphics.h"

#include "graphics/objects/hub/GameGraphicsStages.h"
#include "graphics/objects/hub/GameModelWorld.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/script/config/ConfigManager.h"
#include "app/kernel/NeighbourServices.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/renderers/IGameRenderers.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/renderers/pipeline/addons/GameRenderAddOns.h"
#include "graphics/renderers/pipeline/addons/ToonShadingAddOn.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/assets/AssetReader.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/world/models/AttachmentModelWorld.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "ui/flash/IGameUI.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <string>

namespace {

constexpr uint32_t kTargetFlags = 0x40212A00;
// The usage must agree with the format of the target: this one goes with the depth formats, the
// next with the colour formats.
constexpr uint32_t kUsageDepth = 10;
constexpr uint32_t kUsageColour = 9;
constexpr uint32_t kSpotSize = 512;
constexpr uint32_t kNoShadowMapsProperty = 0x1C615E6E;
constexpr uint32_t kPrefer24BitProperty = 0x63DE9744;
constexpr int32_t kAdapterDescriptionFact = 11;

uint32_t NameId(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

// Asks whether the default adapter can use the format for a texture that is also a depth-stencil
// surface, which is what a shadow map read by a shader needs. Without a Direct3D object the answer
// is no.
bool DepthTextureUsable(D3DFORMAT format)
{
    IDirect3D9* d3d = tz::graphics::Driver().d3d;
    return d3d && !Failed(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                                  D3DRTYPE_TEXTURE, format));
}

cTextureManager* Textures()
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    return graphics ? graphics->GetTextureManager() : nullptr;
}

// A target texture made and named (null when there is no texture manager or it fails).
cTexture* MakeTarget(const char* name, uint32_t width, uint32_t height, uint32_t usage, uint32_t format)
{
    cTextureManager* textures = Textures();
    if (!textures)
        return nullptr;
    // The hash of the name serves as the texture's id, and the name itself is passed on only once
    // the texture exists.
    cTexture* texture = textures->CreateTexture(NameId(name), kTargetFlags, width, height, 1, usage, format, 0);
    if (texture)
        textures->LoadTextureNamed(texture, name);
    return texture;
}

struct cStageEntry
{
    const char* mName;
    GameGraphicsStages::tStage mFunction;
};

} // namespace

// Looks the pipeline up by id on each call instead of keeping a pointer. Null can mean no id, no
// material manager, no such pipeline or one of the other kind, for which GetGamePipeline is the
// counterpart.
Materials::cScriptRenderer* cGameGraphics::GetPipeline() const
{
    if (mPipelineId == 0)
        return nullptr;
    auto* materials = static_cast<Materials::cMaterialManager*>(GetMaterialManager());
    return materials ? dynamic_cast<Materials::cScriptRenderer*>(materials->GetPipeline(mPipelineId)) : nullptr;
}

RenderPipeline::IGameRenderPipeline* cGameGraphics::GetGamePipeline() const
{
    if (mPipelineId == 0)
        return nullptr;
    auto* materials = static_cast<Materials::cMaterialManager*>(GetMaterialManager());
    return materials ? RenderPipeline::AsGameRenderPipeline(materials->GetPipeline(mPipelineId)) : nullptr;
}

// The same id is a stage in a script renderer and an option in a game pipeline. With neither bound
// the answer is false.
bool cGameGraphics::IsStageEnabled(uint32_t id) const
{
    if (Materials::cScriptRenderer* pipeline = GetPipeline())
        return pipeline->IsStageEnabled(id);
    if (RenderPipeline::IGameRenderPipeline* pipeline = GetGamePipeline())
        return pipeline->GetOption(id);
    return false;
}

void cGameGraphics::SetStageEnabled(uint32_t id, bool on)
{
    if (mPipelineId != 0)
        RenderPipeline::SetPipelineSwitch(mPipelineId, id, on);
}

// Builds the table afresh from the renderers as they are now. The contexts are plain pointers,
// null where a renderer is absent, so a table that has been bound does not follow a renderer
// replaced later.
std::vector<cGameGraphics::cStage> cGameGraphics::GetStages() const
{
    using namespace GameGraphicsStages;
    IRenderLayer* webView = mWebLayer ? mWebLayer->GetView() : nullptr;
    IGameUI* ui = gNeighbourServices.mGameUI;
    IFlashUI* flash = ui ? ui->GetFlashUI() : nullptr;
    auto* self = const_cast<cGameGraphics*>(this);
    // The casts to IGameRenderPass matter: the context loses its type, so it has to be the address
    // of that base part, which can differ from the address of the whole object. Names bound to
    // Nothing exist for the pipeline to call but draw nothing.
    return {
        {"renderModels", &RenderModels, mModelRenderer.get()},
        {"renderModelsDebug", &RenderModelsDebug, mModelRenderer.get()},
        {"renderGlobalShadows", &RenderGlobalShadows, mLightRenderer.get()},
        {"renderGlobalLights", &RenderGlobalLights, mLightRenderer.get()},
        {"renderLocalLights", &RenderLocalLights, mLightRenderer.get()},
        {"renderWater", &RenderWater, static_cast<IGameRenderPass*>(mWaterRenderer.get())},
        {"renderGrass", &RenderPass, static_cast<IGameRenderPass*>(mGrassRenderer.get())},
        {"renderDecals", &RenderPass, static_cast<IGameRenderPass*>(mDecalRenderer.get())},
        {"renderAuras", &RenderPass, static_cast<IGameRenderPass*>(mAuraRenderer.get())},
        {"setMinimapData", &SetMinimapData, mMiniMapRenderer.get()},
        {"buildMinimap", &BuildMinimap, mMiniMapRenderer.get()},
        {"renderMinimapFloor", &RenderMinimapFloor, mMiniMapRenderer.get()},
        {"renderMinimapMarkers", &RenderMinimapMarkers, mMiniMapRenderer.get()},
        {"gammaRamp", &GammaRamp, mGammaRamp.get()},
        {"setupCamera", &SetupCamera, mCameraObject},
        {"saveMap", &SaveMap, mCameraObject},
        {"drawStateMachine", &DrawStateMachine, nullptr},
        {"DrawBlocksMode", &DrawBlocksMode, self},
        {"DrawDebug", &Nothing, nullptr},
        {"setStencilRef", &SetStencilRef, nullptr},
        {"renderFlashUI", &RenderFlashUI, flash},
        {"renderWebView", &RenderWebView, webView},
        {"beginStats", &Nothing, self},
        {"endStats", &Nothing, self},
        {"tickTelemetry", &TickTelemetry, nullptr},
        {"renderArrow", &RenderArrow, nullptr},
        {"renderHighlight", &GameGraphicsStages::RenderHighlight, nullptr},
        {"setupDebugSD", &SetupDebugSD, nullptr},
        {"renderOccluders", &RenderOccluders, mOccluderManager.get()},
    };
}

void cGameGraphics::RegisterStages(Materials::cScriptRenderer& pipeline)
{
    // The table is a temporary that ends with the loop, so the pipeline is given the name,
    // function and context of each entry and not the entry's address.
    for (const cStage& stage : GetStages())
        pipeline.RegisterCallback(stage.mName, stage.mFunction, stage.mContext);
}

// Finds the old pipeline through mPipelineId, so it has to run before that id changes.
void cGameGraphics::UnbindPipeline()
{
    if (Materials::cScriptRenderer* previous = GetPipeline())
        previous->Shutdown();
    else if (RenderPipeline::IGameRenderPipeline* previous = GetGamePipeline())
    {
        // The pipeline holds pointers to the entries of mBoundStages, so its functions are cleared
        // before the vector is emptied.
        for (const cStage& stage : mBoundStages)
            previous->ClearCustom(stage.mName);
        previous->Deactivate();
    }
    mBoundStages.clear();
}

// Swaps the hub from one pipeline to another and handles two kinds: a script renderer, which gets
// callbacks, and a game pipeline, which gets custom functions. An id of 0 only unbinds the old
// one.
void cGameGraphics::SetPipeline(uint32_t id)
{
    // 1. The previous pipeline stops.
    UnbindPipeline();
    // 2. The stages of the new one.
    auto* materials = static_cast<Materials::cMaterialManager*>(GetMaterialManager());
    Materials::IRenderPipeline* found = materials && id != 0 ? materials->GetPipeline(id) : nullptr;
    Materials::cScriptRenderer* pipeline = dynamic_cast<Materials::cScriptRenderer*>(found);
    // A pipeline that is a script renderer is treated as one; the other kind is tried only when
    // that cast fails.
    RenderPipeline::IGameRenderPipeline* game = pipeline ? nullptr : RenderPipeline::AsGameRenderPipeline(found);
    if (pipeline)
        RegisterStages(*pipeline);
    // 3. The id, kept also when no pipeline has it.
    mPipelineId = id;
    if (mStatListener)
        mStatListener->SetPipelineId(id);
    // The id is already stored here, so later calls look it up again and can find a pipeline that
    // appears under it afterwards.
    if (!pipeline && !game)
    {
        if (id != 0)
            AppLog("game graphics: no render pipeline 0x%08X, its stages are not bound", id);
        return;
    }
    static const uint32_t kNullDevice = NameId("NullDevice");
    static const uint32_t kOff[] = {NameId("FlashUI"), NameId("ToonShading"), NameId("Glow"),
                                    NameId("Bloom"),   NameId("Fog"),         NameId("DrawMinimap")};
    const bool nullDevice = AppPropertyList().GetBool(kNullDevice);
    if (game)
    {
        // A Lua pipeline: the stages go into its "Custom" table, it draws on screen, and its
        // add-ons (the toon shading among them) bind themselves.
        mBoundStages = GetStages();
        // Passes the address of the vector's own entry as the context. The vector is therefore
        // filled completely before this loop and must not grow or shrink until UnbindPipeline has
        // cleared the functions.
        for (const cStage& stage : mBoundStages)
            game->SetCustomFunction(stage.mName, &RenderPipeline::CallBoundFunction, const_cast<cStage*>(&stage));
        // Comes after the stages are set, so the custom functions are in place when the pipeline
        // starts, and before the options are switched off.
        game->Activate(static_cast<cRenderer*>(GetRenderer()), 0, 0);
        if (nullDevice)
            for (uint32_t option : kOff)
                game->SetOption(option, false);
        AppLog("game graphics: render pipeline 0x%08X (\"%s\") bound with %zu stages", id, game->GetName(),
               mBoundStages.size());
        return;
    }
    // On this path mBoundStages stays empty, since the callbacks need no entry to stay alive; the
    // table is built again just for its size.
    AppLog("game graphics: render pipeline 0x%08X bound with %zu stages", id, GetStages().size());
    // 4. The start, and the toon control for the "ToonShading" stage.
    pipeline->Initialize(nullptr, 0, 0);
    static const uint32_t kToonShading = NameId("ToonShading");
    // Hands over the config words last stored by SetToonControl, so a config chosen before this
    // pipeline was bound still reaches it.
    pipeline->SetNamedObjectData(kToonShading, mToonControl);
    // 5. Without a device the screen stages are off.
    if (nullDevice)
        for (uint32_t stage : kOff)
            pipeline->SetStageEnabled(stage, false);
}

// Tests which depth formats the device can read as textures, picks one shadow format from them,
// then makes the global and spot targets and gives them to the shadow renderers. Those receive the
// model renderer and mModelWorld as they are at this call, so the world has to be made first to be
// included.
void cGameGraphics::CreateShadowTargets()
{
    // 1. The device's depth textures.
    bool d16 = DepthTextureUsable(D3DFMT_D16);
    std::string adapter;
    if (ConfigManager* config = GetConfigManager())
        config->GetFactString(kAdapterDescriptionFact, adapter);
    // On adapters whose description contains this text D16 is not used, and D24S8 takes over if
    // the device has it. The search minds case, and an empty description changes nothing.
    if (adapter.find("HD Graphics") != std::string::npos)
        d16 = false;
    // Flag 0 stands for an ordinary depth format, D24S8 or D16; flag 1 for DF24; flag 2 for DF16.
    // The switch below clears all three, which leads to R32F, a colour format, and the targets are
    // still made.
    mShadowFlags[2] = DepthTextureUsable(D3DFMT_DF16) ? 1 : 0;
    const bool d24 = DepthTextureUsable(D3DFMT_D24S8);
    mShadowFlags[1] = DepthTextureUsable(D3DFMT_DF24) ? 1 : 0;
    mShadowFlags[0] = (d24 || d16) ? 1 : 0;
    // 2. The switch that turns shadow maps off, 3. the switch preferring 24 bits.
    if (AppPropertyList().GetBool(kNoShadowMapsProperty))
        mShadowFlags[0] = mShadowFlags[1] = mShadowFlags[2] = 0;
    const bool prefer24 = AppPropertyList().GetBool(kPrefer24BitProperty);
    // 4. The depth format.
    if (mShadowFlags[0])
    {
        // D16 comes first when usable. If it is not, flag 0 can only have come from D24S8. With
        // both usable, the preference switch decides: off gives D16, on gives D24S8.
        mShadowFormat = d16 ? D3DFMT_D16 : D3DFMT_D24S8;
        if (prefer24 && d24)
            mShadowFormat = D3DFMT_D24S8;
    }
    else if (mShadowFlags[1])
    {
        // The smaller format wins again when both exist. The preference needs no further test
        // here, because this branch already means that DF24 is usable.
        mShadowFormat = mShadowFlags[2] ? D3DFMT_DF16 : D3DFMT_DF24;
        if (prefer24)
            mShadowFormat = D3DFMT_DF24;
    }
    else if (mShadowFlags[2])
        mShadowFormat = D3DFMT_DF16;
    else
        mShadowFormat = D3DFMT_R32F;
    // 5. Depth shadows unless the format is a float colour.
    const bool depthShadows = mShadowFormat != D3DFMT_R32F;
    // 6. The global target.
    uint32_t width = 0, height = 0;
    // The global target takes the size of the back buffer at this moment; without a renderer both
    // sides stay 0.
    if (auto* renderer = static_cast<cRenderer*>(GetRenderer()))
    {
        width = renderer->GetBackBufferSize()[0];
        height = renderer->GetBackBufferSize()[1];
    }
    TexturePtrAssign(mShadowTarget,
                     MakeTarget("rtShadow", width, height, depthShadows ? kUsageDepth : kUsageColour, mShadowFormat));
    // The texture goes in either as the depth target or as the colour target, with null in the
    // other place, according to the format chosen.
    if (mGlobalShadowRenderer)
        mGlobalShadowRenderer->SetTargets(depthShadows ? mShadowTarget : nullptr, nullptr,
                                          depthShadows ? nullptr : mShadowTarget, mShadowFormat, mModelRenderer.get(),
                                          mModelWorld);
    // 7. The spot targets.
    if (depthShadows)
    {
        // With a depth format the shadow is the depth texture itself. Direct3D 9 still needs a
        // colour target bound while drawing, so one of the same size goes with it.
        TexturePtrAssign(mSpotDepthTarget,
                         MakeTarget("rtSpotDepthShadow", kSpotSize, kSpotSize, kUsageDepth, mShadowFormat));
        TexturePtrAssign(mSpotColourTarget,
                         MakeTarget("rtSpotDummyColorShadow", kSpotSize, kSpotSize, kUsageColour, D3DFMT_A8R8G8B8));
    }
    else
    {
        // Here the depth is written as a colour, so drawing needs a separate depth-stencil surface
        // for its own depth test. That surface is made only when a device exists.
        TexturePtrAssign(mSpotColourTarget,
                         MakeTarget("rtSpotColorShadow", kSpotSize, kSpotSize, kUsageColour, mShadowFormat));
        if (tz::graphics::Driver().device)
            mSpotDepthStencil = CreateRaster(kSpotSize, kSpotSize, 1, 2, D3DFMT_D24S8);
    }
    if (mSpotShadowRenderer)
        mSpotShadowRenderer->SetTargets(mSpotDepthTarget, mSpotDepthStencil, mSpotColourTarget, mShadowFormat,
                                        mModelRenderer.get(), mModelWorld);
    // 8. The caster filter and the light renderer's shadow renderers.
    if (mLightRenderer)
        mLightRenderer->SetShadowRenderers(mGlobalShadowRenderer.get(), mSpotShadowRenderer.get());
}

void cGameGraphics::ReleaseShadowTargets()
{
    // The surface is destroyed directly while the textures are let go through TexturePtrAssign.
    // Its pointer is set to null afterwards, so a second call does not destroy it twice.
    if (mSpotDepthStencil)
        DestroyRaster(mSpotDepthStencil);
    mSpotDepthStencil = nullptr;
    TexturePtrAssign(mShadowTarget, nullptr);
    TexturePtrAssign(mSpotDepthTarget, nullptr);
    TexturePtrAssign(mSpotColourTarget, nullptr);
}

// Makes the game model world and replaces the previous one together with the attachment world
// built on it. Without a manager it returns before touching either.
void cGameGraphics::CreateModelWorld()
{
    auto* models = dynamic_cast<cModelWorldManager*>(static_cast<IGraphicsManager*>(GetModelManager()));
    if (!models)
    {
        AppLog("game graphics: the model world manager absent, no game model world");
        return;
    }
    cModelWorld* world = models->CreateWorld(kModelWorldId, "GameModelWorld", false);
    // The hub takes its own reference before the old world is released below. If the manager hands
    // back the same world for this id, that order keeps it alive.
    if (world)
        world->AddRef();
    // The shared pointer is cleared only if it still points at this hub's object, and before that
    // object is destroyed, so nobody is left with a dangling pointer and another owner's setting
    // survives.
    if (mAttachmentModels && GetAttachmentModels() == mAttachmentModels.get())
        SetAttachmentModels(nullptr);
    // Goes before the release of mModelWorld, because the attachment world was constructed on that
    // world.
    mAttachmentModels.reset();
    if (mModelWorld)
        mModelWorld->Release();
    mModelWorld = world;
    if (!world)
        return;
    // Least corner first, then greatest: a cube of 512 units a side, centred on the origin.
    const float bounds[6] = {-256, -256, -256, 256, 256, 256};
    world->SetupSpatialIndex(bounds, 0.0f, 1e10f);
    int32_t* bits = mFlagBits;
    // The flags are registered before SetLayers, which is handed the same bits array.
    GameModelWorld::RegisterFlags(*models, bits);
    GameModelWorld::SetLayers(*world, bits);
    // Creatures' attached models live in the game model world.
    mAttachmentModels = std::make_unique<cAttachmentModelWorld>(*world);
    SetAttachmentModels(mAttachmentModels.get());
}

// Chooses the toon config for a level: the level's own key if it names one, otherwise the default.
// A null level or an unreadable record also gives the default.
void cGameGraphics::SetRenderingConfig(OV::cAsset* level)
{
    static const uint32_t kDefault = NameId("DefaultRenderingConfig");
    // The words are instance, type and group, in that order. A named config replaces all three
    // together, so the default's instance is not mixed with a level's type or group.
    uint32_t words[3] = {kDefault, 0, 0};
    if (level)
    {
        OV::tAssetReader<OV::Level> reader(level);
        const OV::Level* record = reader.Get();
        // A level that names no config keeps the default one.
        const Zo::ResourceKey key = record ? record->mRenderingConfigKey : Zo::ResourceKey{};
        if (key.mInstance != 0)
        {
            words[0] = key.mInstance;
            words[1] = key.mType;
            words[2] = key.mGroup;
        }
    }
    SetToonControl(words);
}

void cGameGraphics::SetToonControl(const uint32_t words[3])
{
    // Kept in the member even when no pipeline is bound; SetPipeline passes it to a script
    // renderer bound later.
    std::copy(words, words + 3, mToonControl);
    static const uint32_t kToonShading = NameId("ToonShading");
    if (Materials::cScriptRenderer* pipeline = GetPipeline())
        pipeline->SetNamedObjectData(kToonShading, mToonControl);
    else if (RenderPipeline::IGameRenderPipeline* game = GetGamePipeline())
    {
        uint32_t instance = 0;
        // A game pipeline gets the config through its toon add-on, found by instance number. If
        // the pipeline has no such add-on or the number finds none, the words are only stored.
        if (game->GetAddOn(instance, GameRenderAddOns::kToonShadingId))
            if (GameRenderAddOns::cToonShadingAddOn* toon = GameRenderAddOns::ToonAddOn(instance))
                toon->SetRenderingConfig(Zo::ResourceKey{mToonControl[0], mToonControl[1], mToonControl[2]});
    }
}
