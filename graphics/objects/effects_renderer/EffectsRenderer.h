#pragma once
// cEffectsRenderer: the drawing back end of the effects system. Effect components create
// entries (texture particle sets, model particle sets, single models, text labels), keep the
// integer handle, update the entry by handle and release it; once a frame the render stages
// draw every active entry: single models, model particle sets (one by one or instanced),
// texture particle sets sorted into four layers and streamed into the immediate-draw
// buffers, and the labels.
//
// Handles are indices into the entry vectors: a released index is reused last released,
// first; records stay in place for the renderer's life. Main thread only.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "graphics/objects/IEffectsRenderer.h"
#include "graphics/objects/effects_renderer/EffectsTextLabel.h"
#include "graphics/objects/effects_renderer/IEffectsRendererResources.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/Frustum.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class cTextDrawer;
class cStaticBuffer;

namespace Plexa {

class cEffectsModel;
class cEffectsRendererSystem;

// Pass bits of the render stages.
enum : uint32_t
{
    kPassModelSets = 0x2,
    kPassSingleModels = 0x4,
    kPassBackgroundFilter = 0x8,
    kPassForegroundFilter = 0x10,
    kPassSceneGrab = 0x20,
    kPassFilterChain = 0x40,
    kPassLabels = 0x80,
    kPassBounds = 0x100,
    kPassSort = 0x800,
    kPassLayer0 = 0x1000,
    kPassLayers = 0xF000,
    kPassKeepStates = 0x10000,
    kPassShadow = 0x20000,
    kPassUser2 = 0x40000,
    kPassMain = 0xF986,
    kPassBackground = 0x28,
    kPassForeground = 0x50,
};

// The key that always names the built-in placeholder texture or default cube.
inline constexpr uint64_t kBuiltInResourceKey = 0x7F000000;

struct cTextureParticleSet
{
    IParticleSetOwner* mOwner = nullptr;
    DrawSettings mSettings;
    void* mTexture1 = nullptr;
    void* mTexture2 = nullptr;
    float mBounds[6];
    bool mActive = false, mListed = false;
    float mTint[4] = {1, 1, 1, 1};
    const void* mMaterial = nullptr;
    const void* mInfo = nullptr;
    std::unique_ptr<std::array<uint32_t, 64>> mShaderData;
    LightSample* mLightSample = nullptr;
    // The static buffer of a cached set (draw flag 0x04), one reference; null until streamed.
    cStaticBuffer* mCachedBuffer = nullptr;
    // The value of shader data 550 while the set draws: its box centre and 1.
    float mCentre[4] = {};
    cTextureParticleSet();
};

struct cModelParticleSet
{
    IParticleSetOwner* mOwner = nullptr;
    DrawSettings mSettings;
    bool mActive = false, mListed = false;
    float mTint[4] = {1, 1, 1, 1};
    const void* mMaterial = nullptr;
    const void* mInfo = nullptr;
    LightSample* mLightSample = nullptr;
    cEffectsModel* mModel = nullptr;
    float mBounds[6];
    float mSizeFactor = 1.0f;
    // Index of the instanced format, -1 none.
    int32_t mInstancing = -1;
    float mCentre[4] = {};
    cModelParticleSet();
};

struct cSingleModel
{
    cEffectsModel* mModel = nullptr;
    float mColor[4] = {1, 1, 1, 1};
    float mBaseScale = 1.0f;
    Transform mTransform;
    bool mVisible = false;
    const void* mMaterial = nullptr;
    const void* mMaterialInfo = nullptr;
    std::unique_ptr<std::array<uint32_t, 64>> mModelInfo;
    LightSample* mLightSample = nullptr;
    ISingleModelHandler* mHandler = nullptr;
    int32_t mHandlerHandle = -1;
};

class cEffectsRenderer final : public IEffectsDraw,
                               public IParticleVertexSink,
                               public IModelInstanceSink,
                               public ICameraLink,
                               public Zo::Messaging::IHandler,
                               public IEffectsStageHook,
                               public IEffectsTextLabels
{
public:
    static constexpr uint32_t kOwnerMessage = 0xC8ED28E4; // "MessageEffectsModelOwner"
    static constexpr uint32_t kGrabMessage = 0x06694879;
    static constexpr uint32_t kTableSize = 16;
    static constexpr uint32_t kNoKind = 0xFFFFFFFF;

    // What the stages read of the App properties (refreshed when the list changes; the
    // instancing values at initialisation).
    struct Settings
    {
        bool mDrawEnabled = true;       // App property 3
        float mSingleModelAlphaCut = 0; // App float property 14
        float mInstanceAlphaCut = 0;    // App float property 56
        bool mInstancingAllowed = true;
        bool mAppendInstances = true;
        uint32_t mInstancingVertexLimit = 3000;
        uint32_t mMinimumInstances = 10;
    };

    // Draw statistics of the last frame.
    struct Statistics
    {
        uint32_t mParticleSets = 0;
        uint32_t mInstanceBatches = 0;
        uint32_t mInstancedDraws = 0;
        uint32_t mSingleDraws = 0;
        uint32_t mFlushes = 0;
        uint32_t mBoxes = 0;
    };

    cEffectsRenderer(IEffectsRendererResources* resources, cEffectsRendererSystem* system);

    // The material names of the two particle material tables by draw kind (null: none).
    static const char* ParticleMaterialName(bool firstTable, uint32_t drawKind);

    // IEffectsDraw
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    void FillViewData(EffectsViewCamera& record) override;
    uint32_t GetParticleVertexLayout(uint32_t kind, int32_t offsets[8]) override;
    uint32_t ChooseParticleKind(const uint32_t* wanted) override;
    bool CreateTextureParticleSet(IParticleSetOwner* owner, const DrawSettings& settings, int32_t& handle) override;
    void ReleaseTextureParticleSet(int32_t handle) override;
    void SetTextureParticleSetBounds(int32_t handle, const float box[6], float particleSize) override;
    void SetTextureParticleSetActive(int32_t handle, bool active) override;
    void SetTextureParticleSetTint(int32_t handle, const float color[3], float alpha) override;
    bool CreateModelParticleSet(IParticleSetOwner* owner, const DrawSettings& settings, int32_t& handle) override;
    void ReleaseModelParticleSet(int32_t handle) override;
    void SetModelParticleSetBounds(int32_t handle, const float box[6], float sizeFactor) override;
    void SetModelParticleSetActive(int32_t handle, bool active) override;
    void SetModelParticleSetTint(int32_t handle, const float color[3], float alpha) override;
    bool CreateSingleModel(uint64_t modelKey, int32_t& handle, float baseScale) override;
    void ReleaseSingleModel(int32_t handle) override;
    void SetSingleModelVisible(int32_t handle, bool visible) override;
    void SetSingleModelTransform(int32_t handle, const Transform& transform) override;
    void SetSingleModelColor(int32_t handle, const float color[3], float alpha) override;
    void SetSingleModelCustom(int32_t handle, uint32_t value, float f) override;
    void SetSingleModelMaterial(int32_t handle, uint64_t materialKey) override;
    void SetSingleModelOwner(int32_t handle, Zo::COM::IRefCount* owner) override;
    void OffsetView(float x, float y) override;
    ICameraLink* GetCameraLink() override { return this; }
    // No screen filters are made with options 0: these do nothing.
    bool StartScreenFilter(const uint8_t* description, int32_t& handle) override;
    void SetScreenFilterParams(int32_t, const float*, float, float) override {}
    void SetScreenGrab(int32_t, int32_t) override {}
    void StopScreenFilter(int32_t) override {}
    bool SetEntryShaderData(const EntryShaderDataTarget& target) override;
    bool Initialize(uint32_t options) override;
    bool Shutdown() override;
    void UpdateScreenFilters(uint32_t) override {}
    void SetViewer(cViewer* viewer, IGameCameraControl* camera) override;
    void SetLayerTarget(uint32_t layer, uint64_t key) override;
    void SetLightRegistry(ILightSampleRegistry* registry) override;
    void SetPointer(int32_t x, int32_t y, bool button0, bool button1, bool button2) override;
    void SetUseDefaults(bool on) override { mUseDefaults = on; }
    void SetUsePositionOverride(bool on) override { mUsePositionOverride = on; }
    void SetPositionOverride(const float position[3]) override;
    ILightSampleRegistry* GetLightRegistry() override { return mLightRegistry; }
    uint32_t GetActiveScreenFilters(int32_t*, uint32_t) override { return 0; }
    uint64_t GetLayerTarget() override { return mLayerTargets[0]; }
    IEffectsStageHook* GetStageHook() override { return this; }
    uint32_t ChooseMaterialVertexKind(uint64_t materialKey, uint32_t a, uint32_t b, uint32_t mask) override;
    bool HasActiveScreenFilters() const { return false; }
    // Message 0x06694879 ends a pending screen grab (none without screen filters): true for it,
    // false for every other message.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // Particle vertex sink.
    uint32_t ReserveVertices(uint32_t particleCount, void** vertices, uint32_t* stride) override;
    bool ReserveIndexed(uint32_t vertexCount, void** vertices, uint32_t* stride, uint32_t indexCount,
                        uint16_t** indices) override;
    void Flush() override;

    // Model instance sink.
    ModelInstanceRecord* GetInstanceBuffer(uint32_t count, uint32_t* stride) override;
    void DrawInstances() override;

    // Camera link.
    int32_t GetCameraValue(uint32_t id) override;
    void SetCameraTransform(const Transform& transform, uint32_t flags) override;
    void SetCameraLens(float fovTurns, float nearClip, float farClip, uint32_t flags) override;
    void SetCameraMode(uint64_t key) override;
    int32_t PushCameraMode(uint64_t key) override;
    void PopCameraMode(int32_t index) override;
    void CaptureSnapshot() override {}

    // Text labels.
    bool CreateTextLabel(const char16_t* text, uint64_t fontKey, float size, uint32_t space, uint32_t alignment,
                         int32_t& handle) override;
    void ReleaseTextLabel(int32_t handle) override;
    void SetTextLabelVisible(int32_t handle, bool visible) override;
    void SetTextLabelPlacement(int32_t handle, const float position[3], float scale, float red, float green,
                               float blue, float alpha, float offsetX, float offsetY) override;
    void SetTextDrawer(cTextDrawer* drawer) { mTextDrawer = drawer; }
    // The size labels are placed on while the device has no back buffer.
    void SetScreenSize(float width, float height) { mScreenSize[0] = width, mScreenSize[1] = height; }

    // The render-stage hook.
    void Draw(uint32_t passBits, uint32_t passValue, cViewer* viewer) override;

    Settings mSettings;

    // For tests and the console.
    const std::vector<cTextureParticleSet>& GetTextureSets() const { return mTextureSets; }
    const std::vector<cModelParticleSet>& GetModelSets() const { return mModelSets; }
    const std::vector<cSingleModel>& GetSingleModels() const { return mSingleModels; }
    const std::vector<cEffectsTextLabel>& GetTextLabels() const { return mLabels; }
    const std::vector<uint16_t>& GetActiveTextureSets() const { return mActiveTextureSets; }
    const std::vector<std::pair<uint32_t, cTextureParticleSet*>>& GetLayerList(uint32_t layer) const
    {
        return mLayerLists[layer];
    }
    // The colour layer 1 to 3 clears its target to.
    void GetLayerClearColor(uint32_t layer, float out[4]) const;
    // Whether layer 1 to 3 still clears its target when its list is empty.
    bool GetClearLayerTarget(uint32_t layer) const { return layer >= 1 && layer <= 3 && mClearLayerTarget[layer - 1]; }
    const std::vector<int32_t>& GetModeStack() const { return mModeStack; }
    const Statistics& GetStatistics() const { return mStatistics; }
    uint32_t GetParticleMaterialId(bool firstTable, uint32_t drawKind) const;
    cViewer* GetViewer() const { return mViewer; }

private:
    ~cEffectsRenderer();
    template <typename T> static int32_t Allocate(std::vector<T>& records, std::vector<int32_t>& freeList);
    void* ResolveTexture(uint64_t key);
    void ReleaseTexture(void*& texture);
    void BindTexture(uint32_t stage, void* texture);
    cEffectsModel* ResolveModel(uint64_t key);
    void PlaceSample(LightSample*& sample, const float point[3]);
    void RemoveSample(LightSample*& sample);
    void ComputeInstancing(cModelParticleSet& set);
    void SortTextureSets(cViewer* viewer);
    void StreamLayer(uint32_t layer, uint32_t passBits, cViewer* viewer);
    // Streams a cached set once into its static buffer and draws that; false when the set's
    // kind cannot be cached (it is then streamed as any other).
    bool DrawCachedSet(cTextureParticleSet& set);
    static void ReleaseCachedBuffer(cTextureParticleSet& set);
    // The viewer that draws layer 1 to 3 into its target, the target cleared.
    cViewer* LayerViewer(uint32_t layer, cViewer& viewer);
    void DrawModelSets(uint32_t passBits, cViewer* viewer);
    void DrawSingleModels(cViewer* viewer);
    void DrawLabels(cViewer* viewer);
    // The frame's size in pixels: the back buffer's while the device has one, else the screen size.
    void FrameSize(float& width, float& height) const;
    void DrawBoundingBoxes(cViewer* viewer);
    void AddBox(const float box[6], uint32_t color);
    void SetMainStates();
    bool CameraControlled() const;
    void ReadAppProperties(bool instancing);

    int32_t mRefCount = 1;
    IEffectsRendererResources* mResources;
    cEffectsRendererSystem* mSystem;
    cViewer* mViewer = nullptr;
    IGameCameraControl* mCamera = nullptr;
    EffectsViewCamera* mViewData = nullptr;
    uint64_t mLayerTargets[3] = {~uint64_t(0), ~uint64_t(0), ~uint64_t(0)};
    bool mClearLayerTarget[3] = {true, true, true};
    bool mNormalClear[3] = {false, false, false};
    std::vector<cTextureParticleSet> mTextureSets;
    std::vector<uint16_t> mActiveTextureSets;
    std::vector<int32_t> mFreeTextureSets;
    uint32_t mMaterialIds[2][kTableSize] = {};
    const void* mMaterials[2][kTableSize] = {};
    std::vector<std::pair<uint32_t, cTextureParticleSet*>> mLayerLists[4];
    uint32_t mPendingInstances = 0;
    int32_t mCurrentInstancing = -1;
    uint32_t mStreamKind = 0;
    cModelParticleSet* mDrawnModelSet = nullptr;
    std::vector<cModelParticleSet> mModelSets;
    std::vector<uint16_t> mActiveModelSets;
    std::vector<int32_t> mFreeModelSets;
    std::vector<cSingleModel> mSingleModels;
    std::vector<int32_t> mFreeSingleModels;
    ILightSampleRegistry* mLightRegistry = nullptr;
    bool mUseDefaults = false, mUsePositionOverride = false;
    float mPositionOverride[3] = {};
    bool mPointerPending = false;
    int32_t mPointer[2] = {};
    uint32_t mButtons = 0, mPreviousButtons = 0;
    cTextDrawer* mTextDrawer = nullptr;
    std::vector<cEffectsTextLabel> mLabels;
    std::vector<int32_t> mFreeLabels;
    float mScreenSize[2] = {800.0f, 600.0f};
    std::unique_ptr<cViewer> mScratchViewer;
    const void* mBoundsMaterial = nullptr;
    // The static-buffer builder seen as a particle vertex sink (quads only).
    class cStaticSink final : public IParticleVertexSink
    {
    public:
        uint32_t ReserveVertices(uint32_t particleCount, void** vertices, uint32_t* stride) override;
        bool ReserveIndexed(uint32_t vertexCount, void** vertices, uint32_t* stride, uint32_t indexCount,
                            uint16_t** indices) override;
        void Flush() override;
    };
    cStaticSink mStaticSink;
    cFrustum mFrustum;
    bool mFrustumValid = false;
    std::vector<int32_t> mModeStack;
    Statistics mStatistics;
    bool mInitialized = false;
    uint32_t mSeenChangeCount = ~0u;
    Zo::Messaging::MessageServer* mMessageServer = nullptr;
    float mFrustumGrowth[2] = {};
    bool mHasFrustumGrowth[2] = {};
};

} // namespace Plexa
