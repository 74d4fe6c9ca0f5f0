#include "graphics/objects/hub/GameGraphics.h"

#include "graphics/objects/hub/AttachmentObjects.h"
#include "graphics/objects/hub/GameAnimationWorld.h"
#include "graphics/objects/hub/GameRendererMakers.h"
#include "graphics/objects/hub/ObjectGraphicsScene.h"
#include "simulator/core/GameObject.h"
#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/manager/CreatureAnimManager.h"
#include "skinner/CreatureModelLoading.h"
#include "graphics/objects/hub/LootModelMessageHandler.h"
#include "graphics/objects/hub/TerrainSurface.h"
#include "graphics/world/RenderClock.h"
#include "graphics/world/models/AttachmentModelWorld.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceObject.h"
#include "app/kernel/NeighbourServices.h"
#include "client/audio/SoundTriggers.h"
#include "client/game/GameGraphicsCreator.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/objects/IEffectsRenderer.h"
#include "graphics/renderers/IGameRenderers.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/models/OccluderManager.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "simulator/components/Animators.h"
#include "simulator/core/GameSimulator.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

cGameGraphics* sCurrent = nullptr;
const cGameGraphicsClock* sClock = nullptr;

constexpr uint32_t kShaderDataStartup = 688;

Plexa::cEffectsManager* Effects()
{
    return dynamic_cast<Plexa::cEffectsManager*>(GetEffectsManager());
}

cModelWorldManager* Models()
{
    return dynamic_cast<cModelWorldManager*>(static_cast<IGraphicsManager*>(GetModelManager()));
}

Plexa::IEffectsDraw* EffectsRenderer()
{
    return static_cast<Plexa::IEffectsDraw*>(GetEffectsRenderer());
}

// The animation world's ground: the terrain height under the point (water not included).
float GroundForCreatures(void* hub, const cCreatureRig*, const float position[3], float normal[3], int32_t, int32_t)
{
    float up[3];
    return static_cast<cGameGraphics*>(hub)->GetGroundHeight(position, normal ? normal : up, false, nullptr);
}

} // namespace

cGameGraphics::cGameGraphics(cGameRendererMakers& makers) : mMakers(makers) {}

cGameGraphics::~cGameGraphics()
{
    if (mAttachmentModels && GetAttachmentModels() == mAttachmentModels.get())
        SetAttachmentModels(nullptr);
}

cGameGraphics* cGameGraphics::Create(cGameRendererMakers* makers)
{
    auto* hub = new (std::nothrow) cGameGraphics(makers ? *makers : DefaultGameRendererMakers());
    if (!hub)
    {
        AppLog("game graphics: the hub could not be allocated");
        return nullptr;
    }
    hub->Init();
    return hub;
}

void cGameGraphics::Destroy(cGameGraphics* hub)
{
    if (!hub)
        return;
    if (sCurrent == hub)
        SetCurrent(nullptr);
    hub->Shutdown();
    delete hub;
}

cGameGraphics* cGameGraphics::Get()
{
    return sCurrent;
}

void cGameGraphics::SetCurrent(cGameGraphics* hub)
{
    if (!hub && gNeighbourServices.mGameGraphics == sCurrent)
        gNeighbourServices.mGameGraphics = nullptr;
    sCurrent = hub;
    if (hub)
        gNeighbourServices.mGameGraphics = hub;
}

uint64_t cGameGraphics::GetSimulationMs() const
{
    if (sClock)
        return sClock->mSimulationMs ? sClock->mSimulationMs() : 0;
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->GetTimeMs64() : 0;
}

void cGameGraphics::SetClock(const cGameGraphicsClock* clock)
{
    sClock = clock;
}

void cGameGraphics::Init()
{
    // 1. The stat-tracking listener, the frame number and the toon control.
    mStatListener.reset(mMakers.MakeStatTrackingListener(GameGraphicsTags::kStatTrackingListener));
    mFrameNumber = 0;
    static const uint32_t kRenderingConfig = Zo::StdC::FNV1HashString8NoCase("DefaultRenderingConfig");
    mToonControl[0] = kRenderingConfig;
    mToonControl[1] = mToonControl[2] = 0;
    // 2. The simulator's animator pools (the game client's sound emitters come with it).
    mAnimatorPools = OV::AnimatorSystem::Create();
    // The sound emitters' pool comes and goes with the hub unless the client made it first.
    mOwnsSoundEmitters = !HasSoundTriggerPool() && CreateSoundTriggerPool();
    // 3. The paint effects, the renderers in order, the decal manager.
    mPaintEffects.reset(mMakers.MakePaintEffects(GameGraphicsTags::kPaintEffects));
    mModelRenderer.reset(mMakers.MakeModelRenderer(GameGraphicsTags::kModelRenderer));
    mLightRenderer.reset(mMakers.MakeLightRenderer(GameGraphicsTags::kLightRenderer));
    mGlobalShadowRenderer.reset(mMakers.MakeGlobalShadowRenderer(GameGraphicsTags::kGlobalShadowRenderer));
    mSpotShadowRenderer.reset(mMakers.MakeSpotShadowRenderer(GameGraphicsTags::kSpotShadowRenderer));
    mWaterRenderer.reset(mMakers.MakeWaterRenderer(GameGraphicsTags::kWaterRenderer));
    mGrassRenderer.reset(mMakers.MakeGrassRenderer(GameGraphicsTags::kGrassRenderer));
    mDecalRenderer.reset(mMakers.MakeDecalRenderer(GameGraphicsTags::kDecalRenderer));
    mMiniMapRenderer.reset(mMakers.MakeMiniMapRenderer(GameGraphicsTags::kMiniMapRenderer));
    mAuraRenderer.reset(mMakers.MakeAuraRenderer(GameGraphicsTags::kAuraRenderer));
    mGammaRamp.reset(mMakers.MakeGammaRamp(GameGraphicsTags::kGammaRamp));
    mCameraObject = nullptr;
    mDecalManager = mMakers.MakeDecalManager(GameGraphicsTags::kDecalManager, mDecalRenderer.get());
    Plexa::cEffectsManager* effects = Effects();
    if (mDecalManager)
    {
        mDecalManager->Startup();
        if (effects)
            effects->SetDecalManager(mDecalManager, -1);
    }
    // 4. The recent effects list (its room is kept from the start).
    // 5. The occluder manager, given to the model renderer.
    mOccluderManager.reset(mMakers.MakeOccluderManager(GameGraphicsTags::kOccluderManager));
    if (mModelRenderer)
    {
        mModelRenderer->SetOccluderManager(mOccluderManager.get());
        AppLog("game graphics: the model renderer draws renderModels: game models of the level's markers in its "
               "sphere tree of %u, %s, instanced in batches of up to %u records",
               ModelRenderer::kOwnTreeLeaves,
               mOccluderManager ? "hidden behind the occluder manager's occluders" : "no occluder manager",
               ModelDrawLists::kMostInstances);
    }
    // 6. The parallel-light slots.
    if (mLightRenderer)
    {
        mLightRenderer->AssignParallelSlot("parallel0", 0);
        mLightRenderer->AssignParallelSlot("parallel1", 1);
        mLightRenderer->AssignParallelSlot("parallel2", 2);
    }
    // 7. The light record pool.
    for (uint32_t i = 0; i < kLightRecords; ++i)
    {
        mLightRecordPointers[i] = &mLightRecords[i];
        mLightRecords[i].mPoolIndex = int32_t(i);
    }
    mLightRecordsInUse = 0;
    // 8. The web layer.
    mWebLayer.reset(mMakers.MakeWebLayer(GameGraphicsTags::kWebLayer));
    if (mWebLayer)
        mWebLayer->Start();
    // 9. Shader data 688, the renderer cheats.
    const float startup[16] = {1.0f};
    SetShaderData(kShaderDataStartup, startup, true);
    mCheats.reset(mMakers.MakeRendererCheats(GameGraphicsTags::kModelRendererCheat));
    if (mCheats)
        mCheats->SetCurrentRenderers(mModelRenderer.get(), mLightRenderer.get());
    // 10. The effects manager's current world (none yet) and the level's surfaces.
    if (effects)
    {
        effects->SetDefaultWorld(mEffectsWorld);
        for (int32_t i = 0; i < 3; ++i)
        {
            mSurfaces[i] = new cTerrainSurface(i + 1);
            mSurfaces[i]->AddRef();
            effects->RegisterSurface(kSurfaceIds[i], 0, mSurfaces[i]);
        }
        // 11. The effects world.
        Plexa::cEffectsWorld* world = effects->CreateWorld(kEffectsWorldId, "GameEffectsWorld");
        zostl::IntrusivePtrAssign(mEffectsWorld, world);
    }
    else
        AppLog("game graphics: the effects manager absent, no effects world");
    // 12. The effects object and object graphics pools.
    mEffectsObjectPool.Init(64, kMaxEffectsObjects, "OV_OrvelTarn/cStaticObjectPoolT/cEffectsObject");
    mObjectGraphicsPool.Init(uint32_t(sizeof(cGameObjectGraphics)), kMaxObjects,
                             "OV_OrvelTarn/cStaticObjectPoolT/cGameObjectGraphics");
    // 13. The effects-model messages.
    mLootHandler = new cLootModelMessageHandler();
    mLootHandler->AddRef();
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
    {
        server->AddHandler(mLootHandler, kMessageEffectsModelLoaded);
        server->AddHandler(mLootHandler, kMessageEffectsModelOwner);
    }
    // 14. The game model world.
    CreateModelWorld();
    // 15. The animation world over the model world and the effects world.
    mAnimation = cGameAnimationWorld::Create(static_cast<cCreatureAnimManager*>(GetCreatureAnimManager()),
                                             mModelWorld, mEffectsWorld);
    mAnimationWorld = mAnimation.get();
    if (mAnimation)
        AppLog("game graphics: the animation world GameAnimWorld animates creatures over %s and %s",
               mModelWorld ? "GameModelWorld" : "no model world", mEffectsWorld ? "GameEffectsWorld" : "no effects world");
    else
        AppLog("game graphics: the animation world GameAnimWorld absent, skipped (no creature animation manager)");
    // 16. The attachment pool.
    mAttachmentPool.Init(uint32_t(sizeof(cGraphicsAttachments)), kMaxObjects,
                         "OV_OrvelTarn/cStaticObjectPoolT/cGraphicsAttachments");
    // The object pass's scene, the attachments' renderer objects, the frusta (everything in
    // view until the view sets them), the death effects.
    if (!mScene)
        SetScene(nullptr);
    if (!mObjects)
        SetAttachmentObjects(nullptr);
    for (int i = 0; i < 6; ++i)
    {
        // Planes in pairs (-x, +x, -y, +y, -z, +z), a million units out.
        std::fill(mViewPlanes[i], mViewPlanes[i] + 4, 0.0f);
        mViewPlanes[i][i / 2] = (i & 1) ? 1.0f : -1.0f;
        mViewPlanes[i][3] = -1.0e6f;
        std::copy(mViewPlanes[i], mViewPlanes[i] + 4, mNearPlanes[i]);
    }
    mDetailRequests.reserve(kMaxObjects);
    LoadDeathTable();
    AppLog("game graphics: object graphics: %u records and %u attachments pooled, objects of the client simulator "
           "take their look from their markers",
           mObjectGraphicsPool.GetCapacity(), mAttachmentPool.GetCapacity());
    if (mAnimation && mAnimation->OffersCreatures())
    {
        if (GetCreatureModelLoader())
            AppLog("game graphics: creatures: made in GameAnimWorld from the creature models of the installed "
                   "creature model loader");
        else
            // What a creature needs before it can be drawn, so that the log says which part is
            // not there yet rather than only that nothing loads.
            AppLog("game graphics: creatures: made in GameAnimWorld from their creature models; none load: no "
                   "creature model loader is installed, and the default data's creatures are editor models "
                   "(Editor/SampleCreature.crt) that no bake or skin build has yet made into drawable creature "
                   "models (their skinned mesh, paint and rig)");
    }
    else if (!CreatureFactorySlot())
        AppLog("game graphics: creatures: absent, skipped (no animation runtime offers a creature factory)");
    // 17. The shadow targets.
    CreateShadowTargets();
    // 18. Screen effects and hazards.
    std::fill(mRedTinge, mRedTinge + 3, 0.0f);
    mFadeMode = 0;
    mFadeDuration = mFadeElapsed = 0.0f;
    mHazardWord = 0;
    // 19. The view rectangle, the arrow point, the minimap flag.
    mViewRectangle[0] = mViewRectangle[1] = 0.0f;
    mViewRectangle[2] = mViewRectangle[3] = 0.0f;
    if (auto* renderer = static_cast<cRenderer*>(GetRenderer()))
    {
        mViewRectangle[2] = float(renderer->GetBackBufferSize()[0]);
        mViewRectangle[3] = float(renderer->GetBackBufferSize()[1]);
    }
    std::fill(mLastArrowPoint, mLastArrowPoint + 3, 0.0f);
    mMinimapFlag = 0;
    mScreenByte = 0;
    // 20. The highlight material and colours.
    static const uint32_t kHighlightMaterial = Zo::StdC::FNV1HashString8NoCase("tarnHighlight");
    mHighlightMaterial = kHighlightMaterial;
    auto* materials = static_cast<Materials::cMaterialManager*>(GetMaterialManager());
    mHasHighlightMaterial = materials && materials->HasMaterial(kHighlightMaterial);
    if (!mHasHighlightMaterial)
        AppLog("game graphics: the highlight material tarnHighlight absent, no highlight frame");
    for (auto& colour : mHighlightColours)
        std::fill(colour, colour + 4, 0.0f);
    const float colours[3][4] = {{0.0f, 0.4f, 0.0f, 1.0f}, {0.4f, 0.2f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.0f, 1.0f}};
    for (int i = 0; i < 3; ++i)
        std::copy(colours[i], colours[i] + 4, mHighlightColours[4 + i]);
    // 21. The overdrive handler starts with the creature graphics.
    mInitialised = true;
    SetGameRenderNeighbours(&mRenderNeighbours);
    AppLog("game graphics: started");
}

void cGameGraphics::Shutdown()
{
    if (!mInitialised)
        return;
    mInitialised = false;
    if (PublishedGameRenderNeighbours() == &mRenderNeighbours)
        SetGameRenderNeighbours(nullptr);
    // 2. The object graphics: every record's attachments, then the records. The owners are
    // not touched (they may be gone already); the handles they keep no longer resolve, since
    // a later pool's serials never repeat these.
    mObjectGraphicsPool.ForEachUsed([this](void* record) {
        auto* graphics = static_cast<cGameObjectGraphics*>(record);
        DestroyAllAttachments(*graphics);
        const uint32_t handle = graphics->mHandle;
        graphics->~cGameObjectGraphics();
        mObjectGraphicsPool.Free(handle);
    });
    mAttachmentPool.ForEachUsed([this](void* record) {
        DestroyAttachment(static_cast<cGraphicsAttachments*>(record)->mHandle, true, false);
    });
    mObjectGraphicsPool.Release();
    mDrawnCount = 0;
    mCandidateCount = 0;
    // 3. The animation world: the effects world detached, the world cleared and let go.
    mAnimationWorld = nullptr;
    if (mAnimation)
        mAnimation->Shutdown();
    mAnimation.reset();
    // 4. The message handler, for both ids.
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
    {
        server->RemoveHandler(mLootHandler, kMessageEffectsModelOwner, Zo::Messaging::kPriorityAny);
        server->RemoveHandler(mLootHandler, kMessageEffectsModelLoaded, Zo::Messaging::kPriorityAny);
    }
    if (mLootHandler)
        mLootHandler->Release();
    mLootHandler = nullptr;
    // 5. The effect lists, the effects objects, the effects world and the surfaces.
    mRecentList.Clear();
    mFootsteps.Clear();
    DestroyAllEffectsObjects();
    mHazardWord = 0;
    ClearPreloadState();
    mEffectsObjectPool.Release();
    Plexa::cEffectsManager* effects = Effects();
    if (mEffectsWorld)
    {
        mEffectsWorld->KillAll();
        mEffectsWorld->SetState(Plexa::WorldState::kSuspended);
    }
    if (effects)
        effects->SetDefaultWorld(nullptr);
    if (Plexa::IEffectsDraw* renderer = EffectsRenderer())
        renderer->SetViewer(nullptr, nullptr);
    if (effects)
    {
        effects->DestroyWorld(kEffectsWorldId);
        for (uint32_t id : kSurfaceIds)
            effects->RegisterSurface(id, 0, nullptr);
    }
    for (cTerrainSurface*& surface : mSurfaces)
    {
        if (surface)
            surface->Release();
        surface = nullptr;
    }
    if (mEffectsWorld)
        mEffectsWorld->Release();
    mEffectsWorld = nullptr;
    // 6. The model world.
    if (mAttachmentModels && GetAttachmentModels() == mAttachmentModels.get())
        SetAttachmentModels(nullptr);
    mAttachmentModels.reset();
    if (mModelWorld)
    {
        mModelWorld->SetEnabled(false);
        if (cModelWorldManager* models = Models())
        {
            if (models->GetActiveWorld() == mModelWorld)
                models->SetActiveWorld(nullptr);
            models->DestroyWorld(kModelWorldId);
        }
        mModelWorld->Release();
        mModelWorld = nullptr;
    }
    // 7. The grass patches, the fog holders, the paint effects, the light records.
    ReleaseGrassPatches();
    TexturePtrAssign(mFogTexture, nullptr);
    TexturePtrAssign(mBlendFogTexture, nullptr);
    mPaintEffects.reset();
    mLightRecordsInUse = 0;
    // 8. The renderers in order.
    mModelRenderer.reset();
    mLightRenderer.reset();
    mSpotShadowRenderer.reset();
    mGlobalShadowRenderer.reset();
    mWaterRenderer.reset();
    mGrassRenderer.reset();
    if (mDecalManager)
    {
        if (effects && effects->GetDecalManager(-1) == mDecalManager)
            effects->SetDecalManager(nullptr, -1);
        IDecalManager* decals = mDecalManager;
        mDecalManager = nullptr;
        decals->Shutdown();
        decals->Release();
    }
    mDecalRenderer.reset();
    mOccluderManager.reset();
    mMiniMapRenderer.reset();
    mAuraRenderer.reset();
    if (mWebLayer)
    {
        mWebLayer->Shutdown();
        mWebLayer.reset();
    }
    // 9. The cheats, the shadow targets, the pools, the caches, the listener.
    if (mCheats)
    {
        mCheats->SetCurrentRenderers(nullptr, nullptr);
        mCheats->Unregister();
        mCheats.reset();
    }
    ReleaseShadowTargets();
    if (mAnimatorPools)
        OV::AnimatorSystem::Destroy();
    mAnimatorPools = false;
    if (mOwnsSoundEmitters)
        DestroySoundTriggerPool();
    mOwnsSoundEmitters = false;
    GameGraphicsMaths::DropCachedRefs(mCachedRefs.data(), mCachedRefs.data() + mCachedRefs.size());
    mCachedRefs.clear();
    ClearPreloadState();
    mHasHighlightMaterial = false;
    mStatListener.reset();
    mRecentList.Clear();
    for (IResourceObject* resource : mRequestedResources)
        resource->Release();
    mRequestedResources.clear();
    mRequestedModelKeys.clear();
    mGammaRamp.reset();
    mAttachmentPool.Release();
    AppLog("game graphics: shut down");
}

void cGameGraphics::Activate(uint32_t pipelineId)
{
    cModelWorldManager* models = Models();
    if (cModelWorld* world = models ? models->GetWorld(kModelWorldId) : nullptr)
    {
        world->SetEnabled(true);
        models->SetActiveWorld(world);
    }
    if (Plexa::cEffectsManager* effects = Effects())
        if (Plexa::cEffectsWorld* world = effects->GetWorld(kEffectsWorldId))
        {
            world->SetState(Plexa::WorldState::kActive);
            effects->SetDefaultWorld(world);
        }
    SetPipeline(pipelineId);
    // The creatures stand on the level's terrain.
    if (mAnimation)
        mAnimation->SetGround(&GroundForCreatures, this);
}

void cGameGraphics::Update(bool advanceAnimation)
{
    // 1. The frame number, never 0.
    if (++mFrameNumber == 0)
        mFrameNumber = 1;
    // 2. The simulation time and the pause.
    float simulationTime = 0.0f;
    bool paused = false;
    if (sClock)
    {
        simulationTime = sClock->mSimulationSeconds ? sClock->mSimulationSeconds() : 0.0f;
        paused = sClock->mPaused && sClock->mPaused();
    }
    else if (cGameSimulator* simulator = cGameSimulator::GetCurrent())
    {
        simulationTime = simulator->GetTimeSeconds();
        paused = simulator->IsPaused();
    }
    // The simulator's time in seconds is its clock's frame time (the scaled step of this frame),
    // not a running total: it is this frame's step as it stands. Taking the change between two
    // frames' readings instead gave the animation world and the timed steps only the frames'
    // difference in length, 0 at a steady frame rate (a fixed step, or every slow frame held at
    // the clock's largest step), and the creatures stood in one pose while they moved.
    mSimulationTime = simulationTime;
    // The screen fade runs on unscaled time: the render clock's, which under a fixed frame step
    // moves by the step, so that a fade takes as many frames however long they take to draw.
    const double now = GetRenderClock();
    const float globalStep = mGlobalSeconds >= 0.0 && now > mGlobalSeconds ? float(now - mGlobalSeconds) : 0.0f;
    mGlobalSeconds = now;
    // 3. The web layer.
    if (mWebLayer)
        mWebLayer->Update();
    // 5. The option-driven stages.
    UpdateOptionStages();
    // 6. The recent effects list drops what stopped.
    mRecentList.Prune();
    // 7. Animation and the time-based step only while the simulator runs.
    const bool advance = !paused && advanceAnimation;
    // The pass takes the frame's step of the simulation clock (a step that is not a positive
    // finite time is none).
    const float step = std::isfinite(simulationTime) && simulationTime > 0.0f ? simulationTime : 0.0f;
    if (advance && mAnimation)
        mAnimation->ClearCreatureFrameFlags();
    if (!paused)
    {
        mLastTimedFrame = mFrameNumber;
        UpdateAnimatedTracks(step);
        UpdateAnimatedObjects();
    }
    // 8. The atmosphere, then the light records.
    UpdateAtmosphere();
    UpdateCullFrusta();
    UpdateLightRecords();
    // 9. The object pass collects every frame.
    mLastCollectFrame = mFrameNumber;
    ObjectPass(paused ? 0.0f : step);
    UpdatePreloadedCreatures();
    // 10. The grass controls and the shadow focus, the shadow mode and switches.
    UpdateGrassControls();
    UpdateShadowFocus();
    UpdateShadowMode();
    UpdateShadowSwitches();
    // 11. The minimap.
    UpdateMinimap();
    // 12. The animation world's update on the frame's step of the simulation clock.
    if (advance)
    {
        mLastAnimationFrame = mFrameNumber;
        if (mAnimation)
            mAnimation->Update(step);
    }
    // 13. The red tinge on the simulation clock, the fade on the global one.
    UpdateRedTinge(paused ? 0.0f : step);
    UpdateScreenFade(globalStep);
    UpdateHazard();
    float arrow[3];
    UpdatePathArrow(paused ? 0.0f : step, arrow);
    UpdateArrowStage();
    // 14. The preload cache's step.
    mEffectQueue.Step();
    // 15. The model renderer's models released this frame are destroyed.
    if (mModelRenderer)
        mModelRenderer->FlushReleasedModels();
}

void cGameGraphics::ResetLevel()
{
    mCandidateCount = 0;
    ReleaseEffects();
    ReleaseGrassPatches();
    ClearLevelCaches();
    mTrackedObjects.clear();
}

void cGameGraphics::ClearLevelCaches()
{
    GameGraphicsMaths::DropCachedRefs(mCachedRefs.data(), mCachedRefs.data() + mCachedRefs.size());
    mCachedRefs.clear();
    ClearPreloadState();
}

void cGameGraphics::ReleaseEffects()
{
    Plexa::cEffectsManager* effects = Effects();
    if (!effects)
        return;
    mRecentList.Clear();
    mFootsteps.Clear();
    std::vector<uint32_t> keys;
    effects->GetWorldKeys(keys);
    for (uint32_t key : keys)
        if (Plexa::cEffectsWorld* world = effects->GetWorld(key))
            world->KillAll();
}

void cGameGraphics::ResetEffects()
{
    mCandidateCount = 0;
    ReleaseEffects();
}

void cGameGraphics::DeactivateWorlds()
{
    if (cModelWorldManager* models = Models())
        if (cModelWorld* world = models->GetWorld(kModelWorldId))
            world->SetEnabled(false);
    if (Plexa::IEffectsDraw* renderer = EffectsRenderer())
        renderer->SetViewer(nullptr, nullptr);
    ReleaseEffects();
    if (Plexa::cEffectsManager* effects = Effects())
    {
        if (Plexa::cEffectsWorld* world = effects->GetWorld(kEffectsWorldId))
            world->SetState(Plexa::WorldState::kSuspended);
        effects->SetDefaultWorld(nullptr);
    }
    if (mWebLayer)
        mWebLayer->Stop();
    UnbindPipeline();
    mPipelineId = 0;
}

void cGameGraphics::SetDrawFlag() {}

void cGameGraphics::TrackOnMinimap(uint32_t handle, bool add)
{
    cGameGraphics* hub = sCurrent;
    if (!hub)
        return;
    std::vector<uint32_t>& tracked = hub->mTrackedObjects;
    if (add)
    {
        tracked.push_back(handle);
        return;
    }
    auto it = std::find(tracked.begin(), tracked.end(), handle);
    if (it == tracked.end())
        return;
    *it = tracked.back();
    tracked.pop_back();
}

void cGameGraphics::AddMinimapMarker(uint32_t value, bool first)
{
    // Each list holds at most the object limit: while the minimap is hidden nothing empties
    // them, and later markers are dropped until a frame does.
    if (cGameGraphics* hub = sCurrent)
        if (std::vector<uint32_t>& list = hub->mMarkers[first ? 0 : 1]; list.size() < kMaxObjects)
            list.push_back(value);
}

void cGameGraphics::SetPathPoints(const std::vector<cPathPoint>& points)
{
    if (cGameGraphics* hub = sCurrent)
        hub->mPathPoints = points;
}

void cGameGraphics::SetPathPoints(const float* points, uint32_t count)
{
    mPathPoints.clear();
    if (!points)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        cPathPoint point{};
        std::copy(points + 3 * i, points + 3 * i + 3, point.mPosition);
        mPathPoints.push_back(point);
    }
}

void InstallGameGraphics()
{
    gGameGraphicsCreator.mCreate = []() -> IGameGraphics* {
        cGameGraphics* hub = cGameGraphics::Create();
        cGameGraphics::SetCurrent(hub);
        return hub;
    };
    gGameGraphicsCreator.mDestroy = [](IGameGraphics* graphics) {
        auto* hub = static_cast<cGameGraphics*>(graphics);
        cGameGraphics::SetCurrent(nullptr);
        cGameGraphics::Destroy(hub);
    };
}
