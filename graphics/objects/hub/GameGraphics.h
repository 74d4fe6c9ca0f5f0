#pragma once
// cGameGraphics: the one object that owns what the client needs to draw a match: the game
// renderers (made through cGameRendererMakers, each a null member while its owner does not
// exist: every use skips a null member), the effects world "GameEffectsWorld", the model world
// "GameModelWorld", the animation world "GameAnimWorld" (null while no creature animation
// manager runs), the per-object pools, the shadow targets, the minimap and path lists and the
// binding of the game's stage callbacks into a render pipeline. The game client creates it
// at start (through the creator InstallGameGraphics registers) and destroys it at exit; Get
// reaches the current one and the front end finds it in the neighbour table.
//
// Frame number: raised at the start of every Update and never 0 (0xFFFFFFFF is followed by 1).
// Main thread only.

#include "graphics/objects/IGameGraphics.h"
#include "graphics/objects/hub/GameGraphicsMaths.h"
#include "graphics/objects/hub/HubRenderNeighbours.h"
#include "graphics/objects/hub/ObjectGraphicsRecords.h"
#include "graphics/objects/hub/AttachmentCulling.h"
#include "graphics/objects/hub/BoundedEffectList.h"
#include "graphics/objects/hub/FootstepState.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"

#include "app/kernel/ObjectPool.h"
#include "app/kernel/assets/EffectPreloadQueue.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "data/descriptors/tables/LevelLights.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

class AnimationStateMachine;
class cGameRendererMakers;
class IResourceObject;
class cGameObject;
class cComponentPool;
class IAttachmentObjects;
class IObjectGraphicsScene;
struct cCreatureController;
struct cCreatureFootstep;
class ICreatureAnimTracks;
namespace OV {
struct cAnimated;
struct cTarnMarker;
struct cEffectEventData;
struct ServerEvent;
struct ServerEventDef;
struct cHardpointInfo;
} // namespace OV
class cLootModelMessageHandler;
class cMaterialInfo;
class cAttachmentModelWorld;
class cGameAnimationWorld;
class cModelWorld;
class cTerrainSurface;
class cTexture;
class IAuraRenderer;
class ICameraCapture;
class IDecalManager;
class IDecalRenderer;
class IGammaRamp;
class IGrassRenderer;
class ILightRenderer;
class IMiniMapRenderer;
class IPaintEffects;
class IRenderLayer;
class IViewer;
class cViewer;
struct FrameStatistics;
class IRendererCheats;
class IShadowRenderer;
class IStatTrackingListener;
class IWaterRenderer;
class IGroundQuery;
class IObjectNavigation;
class IHubScreenDraw;
class IWebLayer;
class ModelRenderer;
class OccluderManager;
namespace RenderPipeline {
class IGameRenderPipeline;
}
namespace Materials {
class cScriptRenderer;
}
namespace Plexa {
class cEffectsManager;
class cEffectsWorld;
class cVisualEffect;
} // namespace Plexa
namespace tz::graphics {
struct Raster;
}

// A point of the path drawn towards the objective (28 bytes).
struct cPathPoint
{
    float mPosition[3];
    float mDirection[3];
    float mDistance;
};
static_assert(sizeof(cPathPoint) == 28);

// A world arrow queued for the "renderArrow" stage: its texture's name id, its position and
// size for the arrow shader, and two more values.
struct cArrowRecord
{
    uint32_t mTexture = 0;
    float mPlacement[4] = {};
    float mExtra[2] = {};
};

// The light record pool: 32 records, each a marker's parallel light followed by the record's
// pool index.
struct cLightRecord
{
    OV::cParallelLightData mData;
    int32_t mPoolIndex;
};

// The water part of a ground query: with the water-only flag the answer is the water's height
// (also written here), -256 where there is no water.
struct cWaterQuery
{
    uint8_t mWaterOnly = 0;
    float mWaterHeight = 0.0f;
};

// The simulation clock the update reads: the current game simulator's unless a test sets its
// own. Its seconds are the frame's step, as the simulator's time in seconds is.
struct cGameGraphicsClock
{
    float (*mSimulationSeconds)() = nullptr;
    bool (*mPaused)() = nullptr;
    // The simulator's running time in milliseconds (graphics states start on it).
    uint64_t (*mSimulationMs)() = nullptr;
};

class cGameGraphics final : public IGameGraphics
{
public:
    static constexpr uint32_t kEffectsWorldId = 0x06B8D4B0;
    static constexpr uint32_t kModelWorldId = 0x06B8D4B1;
    static constexpr uint32_t kSurfaceIds[3] = {0x2E892928, 0x2E89292A, 0x2E892929};
    static constexpr uint32_t kMaxObjects = 8192;
    static constexpr uint32_t kMaxEffectsObjects = 512;
    static constexpr uint32_t kMaxRecentEffects = 48;
    static constexpr uint32_t kLightRecords = 32;
    static constexpr int32_t kHighlightColours = 7;

    // The hub made with the makers (null: the shipped ones) and initialised; null when it
    // could not be allocated.
    static cGameGraphics* Create(cGameRendererMakers* makers = nullptr);
    // Shutdown, then the members, then the memory. Null does nothing.
    static void Destroy(cGameGraphics* hub);
    static cGameGraphics* Get();
    // Stores the hub (or none) as the current one and publishes it in the neighbour table.
    static void SetCurrent(cGameGraphics* hub);
    // Null: the current game simulator's clock.
    static void SetClock(const cGameGraphicsClock* clock);

    // Makes the hub's worlds current and binds the stage callbacks to the pipeline.
    void Activate(uint32_t pipelineId);
    // One frame of game graphics.
    void Update(bool advanceAnimation);
    void ResetLevel();
    void ClearLevelCaches();
    // Binds the stage callbacks to the pipeline with that id (0 or an unknown id binds
    // nothing; the id is kept either way).
    void SetPipeline(uint32_t id);
    // Stops the bound pipeline and takes the stages back out of it.
    void UnbindPipeline();
    void CreateShadowTargets();
    void ReleaseShadowTargets();
    void CreateModelWorld();
    void ReleaseEffects();
    void DeactivateWorlds();

    // Without a hub these do nothing. Removing moves the last handle into the removed one's
    // place; an absent handle is ignored.
    static void TrackOnMinimap(uint32_t handle, bool add);
    static void AddMinimapMarker(uint32_t value, bool first);
    static void SetPathPoints(const std::vector<cPathPoint>& points);

    // IGameGraphics.
    void Deactivate() override { DeactivateWorlds(); }
    void SendEvent(uint32_t id) override { Activate(id); }
    void PreFrame() override { UpdateSplineCamera(); }
    void FrameStep(int32_t step) override { Update(step != 0); }
    void StartScreenFade(int32_t mode, float duration) override;
    bool IsFadeFinished() override { return IsScreenFadeDone(); }
    void ResetScreenFade() override { StopScreenFade(); }
    // Kind 0 "GrayScale", 1 "RedTinge", 2 "TintScreen", 3 "ScreenClear", 4 "DrawArrow"; any
    // other kind, or no pipeline, does nothing.
    void SetScreenEffect(int32_t kind, bool on) override;
    void SetDrawFlag() override;
    void PreloadLevelGraphics(OV::cAsset* level) override;
    // A level's graphics: the game model world lit by the level's lighting world (made with
    // the level lighting setup the first time), which EndLevelGraphics takes off again.
    void LoadLevelGraphics(OV::cAsset* level) override;
    void EndLevelGraphics() override;
    bool AreLevelGraphicsLoaded() override { return IsPreloadComplete(); }
    bool IsFadedOut() override { return mFadeMode == kFadeOut; }
    void SetMinimapFlag(bool shown) override { mMinimapFlag = shown ? 1 : 0; }
    void SetOverdriveEffect(float) override {}
    void SetPathPoints(const float* points, uint32_t count) override;
    void QueueOverheadLabel(uint32_t, const std::u16string&) override {}
    void ClearObjectMarks() override {}
    void ResetEffects() override;
    // The creature's bake data requested from the block-data manager; true while it is still
    // to come.
    bool RequestCreatureAsset(OV::cAsset* asset, uint64_t creatureId, bool highPriority) override;
    void OnGameObjectCreated(cGameObject& object) override { CreateObjectGraphics(object); }
    void OnGameObjectDestroyed(cGameObject& object) override { DestroyObjectGraphics(object); }
    void RearmDeathEffect(cGameObject& object) override;
    void PlayServerEvent(const cServerEventRecord& event) override;
    void SetHitFlashStrength(float strength) override { SetRedTingeFlash(strength); }
    void SetLowHealthStrength(float strength) override { SetRedTingePulse(strength); }
    void ReplayModelAnimations(uint32_t handle) override;
    bool PlayAnimationOnModels(uint32_t handle, uint32_t animationId, int32_t mode, float speed) override;
    bool PlayOverlayAnimationOnModels(uint32_t handle, uint32_t stateId) override;
    bool HasCreatureModels(uint32_t handle) const override;
    bool GetCreatureJointPlaces(uint32_t handle, std::vector<float>& places) override;
    bool GetCreatureRootPlace(uint32_t handle, float place[3]) override;
    bool SetModelStatusEffect(uint32_t handle, int32_t slot, uint32_t effect) override;
    bool SetOutlineMode(uint32_t handle, int32_t mode) override;
    int32_t GetOutlineMode(uint32_t handle) const override;
    void PrepareCreatureGraphics(OV::cAsset*) override {}
    void ReleaseIdleGraphicsResources() override;

    // Screen effects: the fade (mode 0 none, 1 in, 2 out; starting the current mode changes
    // nothing), the red tinge (a pulse held until set again and a flash that decays by 0.5 a
    // second), the overdrive stage and the per-frame steps the update runs.
    void StopScreenFade();
    bool IsScreenFadeDone() const;
    void SetRedTingePulse(float level);
    void SetRedTingeFlash(float level);
    void SetOverdriveStage(bool on);
    void UpdateScreenFade(float frameTime);
    void UpdateRedTinge(float frameTime);
    void UpdateShadowSwitches();
    void UpdateShadowMode();
    // Rebuilds the option bits when the App property list changed and applies them to the
    // five game pipelines.
    void UpdateOptionStages();
    void SetPipelineStageFlags(uint32_t pipelineId);
    int32_t GetShadowMode() const { return mShadowMode; }
    // The level's atmosphere into shader data, from the camera of the current mode's viewer
    // (without one no local volume blends), or from the camera given (null: none).
    void UpdateAtmosphere();
    void UpdateAtmosphereAt(const float* camera);
    // The eye of the current mode's viewer; false without one.
    bool GetCameraPosition(float out[3]) const;
    // The current mode's viewer while it has a camera (null otherwise).
    cViewer* GetModeViewer() const;
    // The view frustum from the viewer, and the near frustum from it with the far clip at 200
    // when the view reaches past 200 (the viewer's far clip is restored).
    void UpdateCullFrusta();
    void UpdateCullFrustaFrom(cViewer& viewer);
    // The camera depth record from the viewer (ComputeDepthParameters): its first four values are
    // the plane the creature order measures against (a viewer whose matrices give no usable
    // depth leaves the record as it was).
    void RefreshDepthPlaneFrom(const cViewer& viewer);
    // Every animated-value track of the animator system advanced by the simulation's step.
    void UpdateAnimatedTracks(float frameTime);
    // The tracks' values into the attachments their animated records drive, channel by channel:
    // the transform (rotation, position, scale), a point or spot light's properties, a parallel
    // light record's. A channel whose track is gone looks it up again by name.
    void UpdateAnimatedObjects();
    void ApplyAnimatedChannels(cGraphicsAttachments& attachment, OV::cAnimated& animated);
    // The light records into the light renderer's global lights and shader data 712; the
    // blend records (kinds 3-5) by their distance from the camera.
    void UpdateLightRecords();
    void BlendLightRecords(const float camera[3]);
    // Ground queries. The ground of the current simulator's physics world unless a test sets
    // its own (null: the simulator's again).
    void SetGroundQuery(IGroundQuery* ground) { mGround = ground; }
    IGroundQuery* GetGround() const;
    // The navigation the path arrow corrects its point with: the current simulator's unless a
    // test sets its own (null: the simulator's again).
    void SetNavigation(IObjectNavigation* navigation) { mNavigation = navigation; }
    IObjectNavigation* GetNavigation() const;
    // The height of the first water plane over which the point lies; false when none.
    bool GetWaterHeight(const float point[3], float& height) const;
    // The ground (or, with includeWater, the higher water) under the point, its normal when
    // asked; water only when the query says so.
    float GetGroundHeight(const float point[3], float* normal, bool includeWater, cWaterQuery* query);
    // Flag bit 0 the level along the ray over length + radius, bit 1 the water planes near the
    // start: the higher contact of the two, moved by the radius; false when neither.
    bool TestTerrainRay(uint32_t flags, const float start[3], const float direction[3], float radius, float length,
                        float contact[3], float normal[3]);
    // The grass controls of the current simulator (or of the pool given) mirrored into the
    // grass renderer: a patch made for each control, placed at its owner with the owner's
    // heading every frame, released once the control is gone (and at shutdown or level reset).
    void UpdateGrassControls();
    void UpdateGrassControlsOf(cComponentPool* pool);
    void ReleaseGrassPatches();
    size_t GetGrassPatchCount() const { return mGrassPatches.size(); }
    // The global shadows' focus: the local player's position, else the point where the view
    // ray of the current mode's viewer meets the ground (nothing when it misses).
    void UpdateShadowFocus();
    void UpdateShadowFocusFrom(const float* eye, const float* forward);
    // The game client's local player object, or null.
    static cGameObject* LocalPlayerObject();
    // The minimap: transparency, visibility and markers every frame; the rim arrow along the
    // path (the point it stored, the origin without a path or a view); the arrow stage on while
    // world arrows are queued.
    void UpdateMinimap();
    void UpdatePathArrow(float frameTime, float out[3]);
    void UpdateArrowStage();
    void QueueArrow(const cArrowRecord& arrow);
    // The "renderArrow" stage: each queued arrow's shader record and its quad (the arrow
    // material of the default set, the record's texture), then the queue emptied.
    void RenderArrows();
    // The "renderHighlight" stage: a frame in the colour of the highlighted object's kind
    // around the screen rectangle of its models (kinds 1, 2 and 3), through the first viewer.
    // Nothing without a highlighted record, a bound pipeline or a viewer, nor when no model
    // gives the rectangle an area.
    void RenderHighlight(IViewer* const* viewers);
    // The immediate draws of the two stages (null: the shipped drawer).
    void SetScreenDraw(IHubScreenDraw* draw) { mScreenDraw = draw; }
    const std::vector<cArrowRecord>& GetArrowQueue() const { return mArrowQueue; }
    void ClearPathPoints();
    void SetViewRect(const float rect[4]) override;
    const float* GetLastArrowPoint() const { return mLastArrowPoint; }
    // Effects objects: a free-standing effect at the position (facing null or zero: none; up
    // null or zero: the ground's), with an optional label; the handle is returned even when the
    // effect cannot be made (0 only when the pool is full). Destroying stops and releases the
    // instance and frees the record, with or without an instance.
    uint32_t CreateEffectsObject(const float position[3], uint32_t effectId, const float facing[3],
                                 const float up[3], const char* text);
    void DestroyEffectsObject(uint32_t handle, bool immediate);
    void DestroyAllEffectsObjects();
    Plexa::cVisualEffect* GetEffectsObjectInstance(uint32_t handle) const;
    // The blizzard follows the level settings' switch.
    void UpdateHazard();
    uint32_t GetHazardEffectsObject() const { return mHazardWord; }
    // Graphics preloading. Keys of the two model types are requested, "effect" keys queued;
    // marker textures are requested by name id (0 for an empty name); an id is followed once
    // (through the gameplay tables) until the level caches are cleared.
    static constexpr uint32_t kPreloadModelType = 0x00E6BCE5;
    static constexpr uint32_t kPreloadModelType2 = 0x72047DE2;
    static constexpr uint32_t kPreloadTextureType = 0x2F4E681C;
    using cPreloadKey = std::tuple<uint32_t, uint32_t, uint32_t>; // instance, type, group
    void PreloadKey(const Zo::ResourceKey& key);
    void PreloadMarkerTextures(const OV::cTarnMarker& marker);
    // Markers with animator data are skipped.
    void PreloadMarkers(const OV::cTarnMarker* markers, uint32_t count);
    void PreloadById(uint32_t id);
    // The animation lists the set names (its states' intro, outro and main animations) are
    // requested from the running creature animation manager.
    void PreloadAnimationSet(uint32_t id);
    // The animation states the sets come from and where the list requests go (null: the
    // current game client's states and the running creature animation manager).
    void SetAnimationSetSource(const AnimationStateMachine* states, void (*request)(uint32_t listId));
    void RequestPreloadedResources();
    void ReleasePreloadedResources();
    void ClearPreloadState();
    bool IsPreloadComplete();
    // Creatures made ahead of their first showing: a model key (instance, group) waits while
    // the game client still downloads it and is tried every frame; made once.
    void QueueCreaturePreload(uint32_t instance, uint32_t group);
    void UpdatePreloadedCreatures();
    size_t GetPendingCreatureCount() const { return mPendingCreatures.size(); }
    size_t GetPreloadedCreatureCount() const { return mPreloadedCreatures.size(); }
    const std::set<cPreloadKey>& GetPreloadKeys() const { return mPreloadKeys; }
    const cEffectPreloadQueue& GetEffectPreloadQueue() const { return mEffectQueue; }
    size_t GetPreloadResourceCount() const { return mPreloadResources.size() + mPreloadTextures.size(); }
    cTexture* GetFogTexture() const { return mFogTexture; }
    cTexture* GetBlendFogTexture() const { return mBlendFogTexture; }
    int32_t GetFadeMode() const { return mFadeMode; }
    float GetRedTingeFlash() const { return mRedTinge[1]; }

    // State the stages, the tests and the later parts read.
    uint32_t GetFrameNumber() const { return mFrameNumber; }
    void SetFrameNumber(uint32_t frame) { mFrameNumber = frame; }
    uint32_t GetPipelineId() const { return mPipelineId; }
    Materials::cScriptRenderer* GetPipeline() const;
    // The bound pipeline when it is a Lua pipeline: the stages are its "Custom" functions and
    // its options stand for the stage switches.
    RenderPipeline::IGameRenderPipeline* GetGamePipeline() const;
    // A stage switch of the bound pipeline (either kind); without one, or for an unknown id,
    // false and nothing.
    bool IsStageEnabled(uint32_t id) const;
    void SetStageEnabled(uint32_t id, bool on);
    ModelRenderer* GetModelRenderer() const { return mModelRenderer.get(); }
    ILightRenderer* GetLightRenderer() const { return mLightRenderer.get(); }
    IShadowRenderer* GetGlobalShadowRenderer() const { return mGlobalShadowRenderer.get(); }
    IShadowRenderer* GetSpotShadowRenderer() const { return mSpotShadowRenderer.get(); }
    IWaterRenderer* GetWaterRenderer() const { return mWaterRenderer.get(); }
    IGrassRenderer* GetGrassRenderer() const { return mGrassRenderer.get(); }
    IDecalRenderer* GetDecalRenderer() const { return mDecalRenderer.get(); }
    IMiniMapRenderer* GetMiniMapRenderer() const { return mMiniMapRenderer.get(); }
    IAuraRenderer* GetAuraRenderer() const { return mAuraRenderer.get(); }
    IGammaRamp* GetGammaRamp() const { return mGammaRamp.get(); }
    OccluderManager* GetOccluderManager() const { return mOccluderManager.get(); }
    IWebLayer* GetWebLayer() const { return mWebLayer.get(); }
    IDecalManager* GetDecalManager() const { return mDecalManager; }
    ICameraCapture* GetCameraObject() const { return mCameraObject; }
    void SetCameraObject(ICameraCapture* camera) { mCameraObject = camera; }
    cModelWorld* GetModelWorld() const { return mModelWorld; }
    Plexa::cEffectsWorld* GetEffectsWorld() const { return mEffectsWorld; }
    // The animation world's render layer (none while no creature animation manager runs).
    IRenderLayer* GetAnimationWorld() const { return mAnimationWorld; }
    // The animation world "GameAnimWorld" itself, or null.
    cGameAnimationWorld* GetGameAnimationWorld() const { return mAnimation.get(); }
    void SetAnimationWorld(IRenderLayer* world) { mAnimationWorld = world; }
    const uint32_t* GetToonControl() const { return mToonControl; }
    // The toon control from the level's rendering config key (no level, or a level without
    // one: the default config), handed to the bound pipeline's toon shading.
    void SetRenderingConfig(OV::cAsset* level);
    void SetToonControl(const uint32_t words[3]);
    const float* GetHighlightColour(int32_t index) const { return mHighlightColours[index]; }
    uint32_t GetHighlightMaterial() const { return mHighlightMaterial; }
    bool HasHighlightMaterial() const { return mHasHighlightMaterial; }
    uint32_t GetHighlightTarget() const { return mHighlightTarget; }
    void SetHighlightTarget(uint32_t handle) { mHighlightTarget = handle; }
    uint32_t GetCandidateCount() const { return mCandidateCount; }
    void SetCandidateCount(uint32_t count) { mCandidateCount = count; }
    const std::vector<uint32_t>& GetTrackedObjects() const { return mTrackedObjects; }
    const std::vector<uint32_t>& GetMinimapMarkers(bool first) const { return first ? mMarkers[0] : mMarkers[1]; }
    const std::vector<cPathPoint>& GetPathPoints() const { return mPathPoints; }
    const float* GetViewRectangle() const { return mViewRectangle; }
    uint32_t GetLightRecordsInUse() const { return mLightRecordsInUse; }
    const cLightRecord* GetLightRecord(uint32_t i) const { return mLightRecordPointers[i]; }
    const cObjectPoolT& GetObjectGraphicsPool() const { return mObjectGraphicsPool; }
    const cObjectPoolT& GetEffectsObjectPool() const { return mEffectsObjectPool; }
    const cObjectPoolT& GetAttachmentPool() const { return mAttachmentPool; }
    const std::vector<Plexa::cVisualEffect*>& GetRecentEffects() const { return mRecentList.Effects(); }
    const cLootModelMessageHandler* GetLootHandler() const { return mLootHandler; }
    // Shadow capability flags (hardware shadow maps, "DF24", "DF16") and the depth format.
    bool GetShadowFlag(int32_t i) const { return mShadowFlags[i] != 0; }
    uint32_t GetShadowFormat() const { return mShadowFormat; }
    cTexture* GetShadowTarget() const { return mShadowTarget; }
    cTexture* GetSpotDepthTarget() const { return mSpotDepthTarget; }
    cTexture* GetSpotColourTarget() const { return mSpotColourTarget; }
    tz::graphics::Raster* GetSpotDepthStencil() const { return mSpotDepthStencil; }
    // The frame number of the last update that advanced animation (0: none yet), and of the
    // last update that ran the time-based step.
    uint32_t GetLastAnimationFrame() const { return mLastAnimationFrame; }
    uint32_t GetLastTimedFrame() const { return mLastTimedFrame; }
    uint32_t GetLastCollectFrame() const { return mLastCollectFrame; }
    // The simulation clock's frame step the last update read.
    float GetSimulationTime() const { return mSimulationTime; }
    // The simulation's running time in milliseconds: the test clock's, else the current
    // simulator's (0 without one).
    uint64_t GetSimulationMs() const;
    // Object graphics: records, attachments and the object pass.
    static constexpr uint32_t kDrawnMaximum = ObjectGraphics::kPoolCapacity;
    static constexpr uint32_t kPassPipelineId = 0xA6CA81CD;
    // The simulator the object pass reads and the renderer objects of attachments (null: the
    // shipped ones over the current client simulator and the hub's renderers).
    void SetScene(IObjectGraphicsScene* scene);
    void SetAttachmentObjects(IAttachmentObjects* objects);
    IObjectGraphicsScene* GetScene() const { return mScene; }
    IAttachmentObjects* GetAttachmentObjects() const { return mObjects; }
    // The view frustum the queries and the culling use, and the near frustum of effects
    // (six planes each, normals out; until set, both hold everything).
    void SetViewFrusta(const float view[6][4], const float nearView[6][4]);
    const float (*GetViewPlanes() const)[4] { return mViewPlanes; }
    const float (*GetNearPlanes() const)[4] { return mNearPlanes; }

    cGameObjectGraphics* CreateObjectGraphics(cGameObject& object);
    void DestroyObjectGraphics(cGameObject& object);
    void DestroyAttachment(uint32_t handle, bool immediate, bool keepFading);
    cGraphicsAttachments* NewAttachment(uint32_t ownerHandle);
    const Transform& GetAttachmentWorldTransform(cGraphicsAttachments& attachment);
    void UpdateObjectGraphics(cGameObjectGraphics& record);
    void UpdateAttachment(cGraphicsAttachments& attachment, float time);
    void RefreshLook(cGameObjectGraphics& record);
    void RefreshAttachmentMaterials(cGameObjectGraphics& record);
    void ObjectPass(float time);
    void OnNetworkObjectState(cGameObject& object, uint32_t state, uint64_t startTimeMs);
    void TeleportObject(cGameObject& object);
    void UpdateLightAttachment(void* light, cGraphicsAttachments& attachment, float time);
    // Inline: the object pass looks records up by handle many times a frame.
    cGameObjectGraphics* GetObjectGraphics(uint32_t handle) const
    {
        return static_cast<cGameObjectGraphics*>(mObjectGraphicsPool.Find(handle));
    }
    cGameObjectGraphics* GetObjectGraphicsUnchecked(uint32_t handle) const;
    cGraphicsAttachments* GetAttachment(uint32_t handle) const
    {
        return static_cast<cGraphicsAttachments*>(mAttachmentPool.Find(handle));
    }
    cGameObjectGraphics* GraphicsOf(const cGameObject& object) const;
    // The graphics of the scene's object with the id; null without a scene, object or graphics.
    cGameObjectGraphics* GraphicsOfObjectId(uint32_t objectId) const;
    // The frame of an attach point: its offset followed by the owner's (or the parent's)
    // transform. owner is the record of the attachment's owner (null when it has none).
    void GetAttachPointFrame(const cGraphicsAttachments& attachment, cGameObjectGraphics* owner, Transform& out);
    uint32_t GetDrawnCount() const { return mDrawnCount; }
    uint32_t GetDrawnHandle(uint32_t i) const { return mDrawnHandles[i]; }
    cGameObject* GetDrawnObject(uint32_t i) const { return mDrawnObjects[i]; }
    uint32_t GetCandidateHandle(uint32_t i) const { return mCandidates[i]; }
    // Appends while the list holds fewer than 8192 entries.
    void AddDrawnObject(cGameObject& object);

    // Attachments from markers, keys and effect lists.
    uint32_t BuildMarkerAttachment(uint32_t ownerHandle, const OV::cTarnMarker& marker, uint32_t graphicsState,
                                   cGameObject* object, bool isChild, int32_t depth, uint32_t parent = 0);
    bool AttachFromKey(cGraphicsAttachments& attachment, uint32_t instance, uint32_t type, uint32_t group);
    void* LoadAttachmentModel(uint32_t instance, uint32_t type, uint32_t group);
    void AttachEffectEntry(cGameObject& object, const OV::cEffectEventData& entry, cGameObject* secondary,
                           uint8_t groupTag, const float targetPoint[3], uint32_t attacker, bool critical);
    cGraphicsAttachments* NewEffectEntryAttachment(cGameObjectGraphics& owner, int32_t bodyPart, uint8_t groupTag,
                                                   const OV::cEffectEventData& entry, cGameObject* secondary);
    void AttachEffectList(cGameObject& object, uint8_t groupTag, OV::cAsset* list);
    void ShowAttachmentGroup(cGameObjectGraphics& record, uint8_t groupTag, bool immediate);
    void ShowAttachmentGroupOnObject(cGameObject& object, uint8_t groupTag, bool immediate);
    // Every entry of an effect list asset attached to the object.
    void AttachEffectListEntries(cGameObject& object, OV::cAsset* list, cGameObject* secondary, uint8_t groupTag,
                                 const float targetPoint[3]);
    // The loot step of an effect attachment of a loot object.
    void AttachLoot(cGraphicsAttachments& attachment, cGameObject* object);
    // The light record pool: null when all 32 are taken.
    cLightRecord* AllocLightRecord();
    void FreeLightRecord(cLightRecord* record);
    cCreatureController* CreateCreatureController(const Zo::ResourceKey& key, cGameObject* object);
    void DestroyCreatureController(cCreatureController* controller);
    // Creatures: the kind-3 update, footsteps, water, overdrive and appearance.
    ICreatureAnimTracks* CreateAnimatedCreature(const Zo::ResourceKey& key, cGameObject* object);
    void UpdateCreature(cCreatureController& controller, cGraphicsAttachments& attachment, float time);
    bool OnFootstepEvent(cCreatureFootstep& footstep);
    void UpdateCreatureWater(cCreatureController& controller, cGameObject& object, const Transform& transform,
                             float time);
    void StartCreatureOverdrive(cCreatureController& controller, cGameObject& object);
    // Drops the overdrive effects (group 19), clears the flag, plays "overdrive_end" at the
    // object and, for the local player's creature, switches the "Overdrive" stage off.
    void EndCreatureOverdrive(cCreatureController& controller, cGameObject* object);
    // The playing spline camera advanced by its stopwatch and its pose handed to the game
    // camera (nothing without either).
    void UpdateSplineCamera();
    void ApplyCreatureAppearance(cCreatureController& controller, cGameObjectGraphics& record);
    cFootstepState& GetFootstepState() { return mFootsteps; }
    // The level's footprint effect (0: none).
    void SetLevelFootprintEffect(uint32_t id) { mLevelFootprintEffect = id; }
    int32_t GetFlagBit(int32_t flag) const { return flag >= 0 && flag < 8 ? mFlagBits[flag] : -1; }
    // The rest transform of a body part of the record's creature; false without one.
    bool GetCreaturePartTransformOf(const cGameObjectGraphics& owner, int32_t part, Transform& out);

    // Effect events.
    void PlayServerEvent(const OV::ServerEvent& event, uint32_t origin);
    bool OnCreatureAnimEvent(cGameObject* object, uint32_t assetId, float eventKind, float damageKind);
    // The definition's sounds at the position (without a sound system, none).
    void PlayAttachmentSounds(const OV::ServerEventDef& definition, const Matrix3& rotation, const float position[3]);
    // The definition the death table gives for a damage kind and an element (null: none).
    OV::cAsset* GetDeathEffect(int32_t damageKind, int32_t element) const;
    // One entry of the table (row: the damage kinds in order, column: bio, cyber, necro,
    // plasma, spacetime), as start-up finds it by name.
    void SetDeathEffect(int32_t row, int32_t column, OV::cAsset* definition) { mDeathTable[row][column] = definition; }
    BoundedEffectList& GetRecentEffectList() { return mRecentList; }
    cAnimationDetail& GetAnimationDetail() { return mDetail; }
    // The camera depth plane the creature order measures against (normal, distance).
    void SetDepthPlane(const float plane[4]) { std::copy(plane, plane + 4, mDepthParameters.mPlane); }
    const float* GetDepthPlane() const { return mDepthParameters.mPlane; }
    const cDepthParameters& GetDepthParameters() const { return mDepthParameters; }
    // The sphere of the second query (shadow casters); a distance of 0 makes no query.
    void SetShadowCasterQuery(const float centre[3], float distance)
    {
        std::copy(centre, centre + 3, mShadowCasterCentre);
        mShadowCasterDistance = distance;
    }

    // Where a material entry's value pointer lives and whether it is highlighted: see the
    // model world operations (GameModelWorld.h).
    bool IsInitialised() const { return mInitialised; }

private:
    friend class cGameGraphicsAccess;
    explicit cGameGraphics(cGameRendererMakers& makers);
    ~cGameGraphics();
    cGameGraphics(const cGameGraphics&) = delete;
    cGameGraphics& operator=(const cGameGraphics&) = delete;

    void Init();
    void Shutdown();
    void RegisterStages(Materials::cScriptRenderer& pipeline);

public:
    // The game's stages in their registration order: name, function and context.
    using cStage = RenderPipeline::cBoundFunction;
    std::vector<cStage> GetStages() const;

private:

    // Switches a stage of the bound pipeline (none: nothing).
    void SwitchStage(uint32_t stageId, bool on);
    void CollectObject(cGameObject& object);
    void DestroyKindObject(cGraphicsAttachments& attachment, bool immediate, bool keepFading, bool& keep);
    void BuildDefaultLook(cGameObjectGraphics& record, cGameObject& object, uint32_t state);
    // The placing marker of an object, null without one.
    const OV::cTarnMarker* SourceMarkerOf(const cGameObject& object);
    // The first time the record shows the object's default state, its start time is set.
    void StartDefaultGfxState(cGameObjectGraphics& record, cGameObject& object);
    // A renderer model of the object's own look shows its shown state's animation; false when
    // the state names no clip the model holds (its animation then advances as it plays).
    bool SyncModelAnimation(cGraphicsAttachments& attachment, cGameObjectGraphics* owner);
    // The record keeps the object's shown state (its state, noun and placing marker now).
    void RefreshShownGfxState(cGameObjectGraphics& record, cGameObject& object);
    void AttachEffectSlots(cGameObjectGraphics& record, cGameObject& object);
    void DestroyAllAttachments(cGameObjectGraphics& record);
    void AssignCreatureDetail();
    void LoadDeathTable();

    cGameRendererMakers& mMakers;
    IObjectGraphicsScene* mScene = nullptr;
    IGroundQuery* mGround = nullptr;
    IObjectNavigation* mNavigation = nullptr;
    IAttachmentObjects* mObjects = nullptr;
    std::unique_ptr<IObjectGraphicsScene> mShippedScene;
    std::unique_ptr<IAttachmentObjects> mShippedObjects;
    float mViewPlanes[6][4] = {};
    float mNearPlanes[6][4] = {};
    cGameObject* mDrawnObjects[kDrawnMaximum] = {};
    uint32_t mDrawnHandles[kDrawnMaximum] = {};
    uint32_t mDrawnCount = 0;
    uint32_t mCandidates[kDrawnMaximum] = {};
    BoundedEffectList mRecentList{kMaxRecentEffects};
    OV::cAsset* mDeathTable[7][5] = {};
    std::vector<uint64_t> mRequestedModelKeys;
    std::vector<IResourceObject*> mRequestedResources; // one reference each
    float mModelSwitch[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // The game model world's flag bits (-1: none), by flag.
    int32_t mFlagBits[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    cFootstepState mFootsteps;
    uint32_t mLevelFootprintEffect = 0;
    cAnimationDetail mDetail;
    std::vector<cDetailRequest> mDetailRequests;
    cDepthParameters mDepthParameters;
    bool mDepthsLogged = false;
    float mShadowCasterDistance = 0.0f;
    float mShadowCasterCentre[3] = {0, 0, 0};
    uint32_t mFrameNumber = 0;
    Plexa::cEffectsWorld* mEffectsWorld = nullptr; // one reference
    cModelWorld* mModelWorld = nullptr;            // one reference
    // The model operations of creature attachment entries over mModelWorld, installed while it
    // lives.
    std::unique_ptr<cAttachmentModelWorld> mAttachmentModels;
    std::unique_ptr<cGameAnimationWorld> mAnimation; // "GameAnimWorld", while a manager runs
    IRenderLayer* mAnimationWorld = nullptr;         // its render layer
    cTexture* mFogTexture = nullptr;
    cTexture* mBlendFogTexture = nullptr;
    std::unique_ptr<IStatTrackingListener> mStatListener;
    std::unique_ptr<IPaintEffects> mPaintEffects;
    std::unique_ptr<ModelRenderer> mModelRenderer;
    std::unique_ptr<ILightRenderer> mLightRenderer;
    cHubRenderNeighbours mRenderNeighbours{*this}; // published while the hub runs
    std::unique_ptr<IShadowRenderer> mGlobalShadowRenderer;
    std::unique_ptr<IShadowRenderer> mSpotShadowRenderer;
    std::unique_ptr<IWaterRenderer> mWaterRenderer;
    std::unique_ptr<IGrassRenderer> mGrassRenderer;
    std::unique_ptr<IDecalRenderer> mDecalRenderer;
    std::unique_ptr<IMiniMapRenderer> mMiniMapRenderer;
    std::unique_ptr<IAuraRenderer> mAuraRenderer;
    std::unique_ptr<IGammaRamp> mGammaRamp;
    IDecalManager* mDecalManager = nullptr; // one reference
    std::unique_ptr<OccluderManager> mOccluderManager;
    ICameraCapture* mCameraObject = nullptr;
    uint32_t mCandidateCount = 0;
    std::unique_ptr<IWebLayer> mWebLayer;
    std::unique_ptr<IRendererCheats> mCheats;
    cLightRecord mLightRecords[kLightRecords] = {};
    cLightRecord* mLightRecordPointers[kLightRecords] = {};
    uint32_t mLightRecordsInUse = 0;
    cLootModelMessageHandler* mLootHandler = nullptr; // one reference
    cTerrainSurface* mSurfaces[3] = {};               // one reference each
    uint8_t mShadowFlags[3] = {};
    uint32_t mShadowFormat = 0;
    cTexture* mShadowTarget = nullptr;
    cTexture* mSpotDepthTarget = nullptr;
    cTexture* mSpotColourTarget = nullptr;
    tz::graphics::Raster* mSpotDepthStencil = nullptr;
    int32_t mShadowMode = 0;
    uint32_t mPipelineId = 0;
    // The stages plugged into a Lua pipeline (each entry is its function's context).
    std::vector<cStage> mBoundStages;
    cObjectPoolT mObjectGraphicsPool;
    cObjectPoolT mEffectsObjectPool;
    cObjectPoolT mAttachmentPool;
    uint32_t mToonControl[3] = {};
    float mRedTinge[3] = {};
    int32_t mFadeMode = 0;
    float mFadeDuration = 0;
    float mFadeElapsed = 0;
    // The option bits (bit 31: never applied) and the property change count seen last.
    uint32_t mOptionBits = 0x80000000u;
    uint32_t mOptionChangeCount = 0xFFFFFFFFu;
    double mGlobalSeconds = -1.0; // the global clock at the last update (-1: none yet)
    uint32_t mHazardWord = 0;
    std::vector<cPathPoint> mPathPoints;
    float mViewRectangle[4] = {};
    float mLastArrowPoint[3] = {};
    std::vector<cArrowRecord> mArrowQueue;
    std::set<cPreloadKey> mPreloadKeys;
    std::vector<IResourceObject*> mPreloadResources; // one reference each
    std::vector<cTexture*> mPreloadTextures;          // one use each
    cEffectPreloadQueue mEffectQueue;
    std::set<uint32_t> mPreloadedIds;
    std::set<uint64_t> mPendingCreatures; // group << 32 | instance
    std::set<uint64_t> mDoneCreatures;
    std::vector<ICreatureAnimTracks*> mPreloadedCreatures; // one reference each
    std::unordered_set<uint32_t> mPreloadedAnimationSets;
    const AnimationStateMachine* mAnimationStates = nullptr;
    void (*mRequestAnimationList)(uint32_t listId) = nullptr;
    std::vector<uint32_t> mTrackedObjects;
    std::unordered_map<uint32_t, void*> mGrassPatches; // grass control handle -> patch
    std::vector<uint32_t> mMarkers[2];
    uint8_t mMinimapFlag = 0;
    uint8_t mScreenByte = 0;
    std::vector<cTexture*> mCachedRefs;
    uint32_t mHighlightMaterial = 0;
    bool mHasHighlightMaterial = false;
    float mHighlightColours[kHighlightColours][4] = {};
    uint32_t mHighlightTarget = 0;
    IHubScreenDraw* mScreenDraw = nullptr;
    uint32_t mLastAnimationFrame = 0;
    uint32_t mLastTimedFrame = 0;
    uint32_t mLastCollectFrame = 0;
    float mSimulationTime = 0.0f;
    bool mAnimatorPools = false;
    bool mOwnsSoundEmitters = false; // the hub made the client's sound-emitter pool
    bool mInitialised = false;
};

// Registers the game client's creator of the hub (the client makes it at start, publishes it
// and destroys it at exit).
void InstallGameGraphics();
