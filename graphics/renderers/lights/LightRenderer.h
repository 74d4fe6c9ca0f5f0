#pragma once
// LightRenderer: the game's deferred lights. It owns dynamic lights of four types (parallel
// lights, drawn over the whole screen while they sit in one of three global slots, and point,
// spot and line lights, drawn one by one as light volumes), keeps the local lights in a
// bounding-sphere index for culling, and owns one volume mesh per light type: the screen
// quad, a welded level-1 geodesic sphere, a cone and a cylinder, each scaled out by 1.05 so
// that the shaded volume covers the light's whole radius.
//
// The passes (LightPasses.cpp) are the pipeline functions renderGlobalShadows,
// renderGlobalLights and renderLocalLights. The first 16 floats of a light are what the
// light shaders read (shader-data id 674). Main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "graphics/renderers/common/RenderHelpers.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class cPropertyList;
class cTextureManager;
class ILightingEnvironment;
class cViewer;
class IViewer;
class GlobalShadowRenderer;
class SpotShadowRenderer;
struct cDrawStatistics;
struct Matrix4;
namespace Gameplay {
class SphereTree;
struct SphereTreeNode;
} // namespace Gameplay
namespace Materials {
struct cMaterial;
class cMaterialManager;
} // namespace Materials
namespace OV {
struct cPointLightData;
struct cSpotLightData;
struct cLineLightData;
} // namespace OV
namespace tz::graphics {
struct IndexBuffer;
struct Raster;
struct VertexBuffer;
struct VertexDeclaration;
} // namespace tz::graphics

// The neighbours the light renderers use: those set by SetServices, else the App's.
namespace LightRendererServices {
Materials::cMaterialManager* Materials();
cTextureManager* Textures();
} // namespace LightRendererServices

class LightRenderer
{
public:
    enum : int32_t
    {
        kParallel = 0,
        kPoint = 1,
        kSpot = 2,
        kLine = 3,
    };
    static constexpr uint32_t kFlagDebugVolume = 0x1;
    static constexpr uint32_t kFlagSpecular = 0x2;
    static constexpr uint32_t kFlagCastsShadows = 0x4;
    static constexpr uint32_t kFlagShowFrustum = 0x8;
    static constexpr uint32_t kFlagShadowKind2 = 0x10;
    static constexpr uint32_t kFlagEnabled = 0x80000000u;

    static constexpr uint32_t kOptionNoGlobalShadows = 0x1;
    static constexpr uint32_t kOptionNoLocalShadows = 0x2;
    static constexpr uint32_t kOptionDepthBounds = 0x4;
    static constexpr uint32_t kOptionReverseTest = 0x8;

    static constexpr uint32_t kMostVisible = 256;
    static constexpr uint32_t kOwnTreeCapacity = 4096;
    static constexpr uint32_t kGlobalSlots = 3;
    static constexpr uint32_t kNameLength = 32;
    // Sphere-tree category bits of the indexed types, and the mask the culling asks for.
    static constexpr uint32_t kTreeBitPoint = 8, kTreeBitSpot = 16, kTreeBitLine = 32, kTreeBitOther = 2;
    static constexpr uint32_t kVisibleMask = 62;
    // The four-character code of the depth-bounds test.
    static constexpr uint32_t kDepthBoundsCode = 0x4244564E; // "NVDB"
    static constexpr uint32_t kFetch4On = 0x34544547;        // "GET4"
    static constexpr uint32_t kFetch4Off = 0x31544547;       // "GET1"

    // Light property-list ids.
    static constexpr uint32_t kPropType = 0x7CD3494B;
    static constexpr uint32_t kPropName = 0xC5AC59C6;
    static constexpr uint32_t kPropColor = 0x7DE1E9FC;
    static constexpr uint32_t kPropDiffusePower = 0x479EF403;
    static constexpr uint32_t kPropSpecularPower = 0xBB1102F6;
    static constexpr uint32_t kPropEnabled = 0x3FFFF627;
    static constexpr uint32_t kPropSpecular = 0x9B2093E8;
    static constexpr uint32_t kPropCastsShadows = 0x18794C68;
    static constexpr uint32_t kPropShadowBias = 0xF2B73964;
    static constexpr uint32_t kPropPosition = 0x8737F07A;
    static constexpr uint32_t kPropTarget = 0xE4DE2323;
    static constexpr uint32_t kPropRadius = 0xCB3677BD;
    static constexpr uint32_t kPropInnerRadius = 0xDD31E153;
    static constexpr uint32_t kPropGobo = 0x61DB48F8;
    static constexpr uint32_t kPropShadowKind2 = 0x9BE8E113;
    static constexpr uint32_t kPropDirection = 0x39C6D72A;
    static constexpr uint32_t kPropFillColor = 0xBDCDCB69;
    static constexpr uint32_t kPropFillDiffusePower = 0x96D9C700;
    static constexpr uint32_t kPropFillSpecularPower = 0x56A89477;

    // App properties read by the passes.
    static constexpr uint32_t kAppPropLightsOn = 84;
    static constexpr uint32_t kAppPropNoCulling = 86;
    static constexpr uint32_t kAppPropKeepVisible = 88;
    static constexpr uint32_t kAppPropNoShadows = 104;
    static constexpr uint32_t kAppPropGlobalTexture = 0x2A3725EB;

    struct Light
    {
        // What the light shaders read (16 floats).
        float mColor[3];
        float mTypeValue;
        float mDiffusePower;
        float mSpecularPower;
        float mSpotFalloff;
        float mDistance;
        float mPosition[3];
        float mRadius;
        float mTarget[3];
        float mInnerRadius;
        // The renderer's own part.
        float mBoundsCentre[3];
        float mBoundsRadius;
        float mVolume[16];
        float mFillColor[3];
        float mFillDiffusePower;
        float mFillSpecularPower;
        int32_t mType;
        uint32_t mGobo;
        uint32_t mIndexSlot; // its index entry plus one; 0 when not indexed
        cPropertyList* mPropertyList;
        char mName[kNameLength];
        uint32_t mNameId;
        uint32_t mFlags;
        float mLength;
        float mShadowBias;
        LightRenderer* mOwner;
        Light* mNext;
        Light* mPrevious;
    };

    // One light-volume mesh and its materials.
    struct Volume
    {
        Materials::cMaterial* mMaterials[6] = {};
        tz::graphics::VertexDeclaration* mDeclaration = nullptr;
        tz::graphics::VertexBuffer* mVertices = nullptr;
        tz::graphics::IndexBuffer* mIndices = nullptr;
        uint32_t mIndexCount = 0;
        uint32_t mPrimitive = 4;
        uint32_t mVertexCount = 0;
    };

    // The meshes as built, three floats a vertex.
    struct Mesh
    {
        std::vector<float> mVertices;
        std::vector<uint16_t> mIndices;
        uint32_t VertexCount() const { return uint32_t(mVertices.size() / 3); }
    };
    static void BuildScreenQuad(Mesh& out);
    static void BuildPointVolume(Mesh& out);
    static void BuildSpotVolume(Mesh& out);
    static void BuildLineVolume(Mesh& out);

    // The material ids of the volume slots (0 none), by light type.
    static const uint32_t kVolumeMaterials[4][6];

    // With null the renderer makes its own tree of 4096 nodes.
    explicit LightRenderer(Gameplay::SphereTree* tree = nullptr);
    virtual ~LightRenderer();
    LightRenderer(const LightRenderer&) = delete;
    LightRenderer& operator=(const LightRenderer&) = delete;

    // The neighbours the renderer uses (null: from the App's graphics system); tests set them.
    static void SetServices(Materials::cMaterialManager* materials, cTextureManager* textures);

    Light* CreateLight(int32_t type, const char* name);
    Light* CreatePointLight(const char* name, const OV::cPointLightData& data);
    Light* CreateSpotLight(const char* name, const OV::cSpotLightData& data);
    Light* CreateLineLight(const char* name, const OV::cLineLightData& data);
    // The light of the property list named by the key, or null when there is no list or its
    // type is not one of the four names.
    Light* CreateLightFromProperties(const Zo::ResourceKey& key);
    void DestroyLight(Light* light);

    Light* GetGlobalLight(uint32_t slot) const { return slot < kGlobalSlots ? mGlobal[slot] : nullptr; }
    void SetGlobalLight(uint32_t slot, Light* light)
    {
        if (slot < kGlobalSlots)
            mGlobal[slot] = light;
    }
    Light* FindLightByName(const char* name) const;
    Light* FindNextLightByName(const Light* light) const;
    void DumpLights() const {}
    Light* GetFirstLight() const { return mLights; }
    bool OwnsLight(const Light* light) const;
    void SetGlobalLightTexture(const char* name);
    const char* GetGlobalLightTexture() const { return mGlobalTexture; }
    uint32_t GetGlobalLightTextureId() const { return mGlobalTextureId; }
    void SetGlobalShadowRenderer(GlobalShadowRenderer* renderer) { mGlobalShadows = renderer; }
    void SetSpotShadowRenderer(SpotShadowRenderer* renderer) { mSpotShadows = renderer; }
    GlobalShadowRenderer* GetGlobalShadowRenderer() const { return mGlobalShadows; }
    SpotShadowRenderer* GetSpotShadowRenderer() const { return mSpotShadows; }

    // Light accessors.
    static bool IsLightEnabled(const Light* light) { return light->mFlags & kFlagEnabled; }
    static void SetLightEnabled(Light* light, bool on) { SetFlag(light, kFlagEnabled, on); }
    static void SetLightSpecular(Light* light, bool on) { SetFlag(light, kFlagSpecular, on); }
    static void SetLightCastsShadows(Light* light, bool on);
    static void SetLightShadowKind2(Light* light, bool on);
    static const float* GetLightColor(const Light* light) { return light->mColor; }
    static void SetLightColor(Light* light, float r, float g, float b);
    static float GetLightDiffusePower(const Light* light) { return light->mDiffusePower; }
    static void SetLightDiffusePower(Light* light, float v) { light->mDiffusePower = v; }
    static float GetLightSpecularPower(const Light* light) { return light->mSpecularPower; }
    static void SetLightSpecularPower(Light* light, float v) { light->mSpecularPower = v; }
    static void SetLightFillColor(Light* light, float r, float g, float b);
    static float GetLightFillDiffusePower(const Light* light) { return light->mFillDiffusePower; }
    static void SetLightFillDiffusePower(Light* light, float v) { light->mFillDiffusePower = v; }
    static float GetLightFillSpecularPower(const Light* light) { return light->mFillSpecularPower; }
    static void SetLightFillSpecularPower(Light* light, float v) { light->mFillSpecularPower = v; }
    static const float* GetLightPosition(const Light* light) { return light->mPosition; }
    void SetLightPosition(Light* light, const float position[3]);
    void SetLightTarget(Light* light, const float target[3]);
    static float GetLightRadius(const Light* light) { return light->mRadius; }
    void SetLightRadius(Light* light, float radius);
    static float GetLightLength(const Light* light) { return light->mLength; }
    void SetLightLength(Light* light, float length);
    static void SetLightInnerRadius(Light* light, float v) { light->mInnerRadius = v; }
    static void SetLightGobo(Light* light, uint32_t id) { light->mGobo = id; }
    static int32_t GetLightType(const Light* light) { return light->mType; }
    static void SetLightDirection(Light* light, const float direction[3]);
    static void SetLightTransform(Light* light, const Matrix4& matrix);

    // ---- Passes (LightPasses.cpp) ----------------------------------------------------------
    void RenderLocalLights(uint32_t flags, int32_t layer, IViewer* const* viewers, cDrawStatistics* context);
    void RenderGlobalLights(uint32_t flags, int32_t layer, IViewer* const* viewers, cDrawStatistics* context);
    void RenderGlobalShadows(uint32_t flags, int32_t layer, IViewer* const* viewers, cDrawStatistics* context);
    uint32_t GatherVisibleLights(cViewer& viewer);
    void DrawLight(cViewer& viewer, Light* light, tz::graphics::Raster* const* textures, uint32_t textureCount,
                   cDrawStatistics* context);
    void DrawLightWithGobo(cViewer& viewer, Light* light, cDrawStatistics* context);
    void DrawShadowedLight(cViewer& viewer, Light* light, cDrawStatistics* context);
    void DrawDebugLight(Light* light, cDrawStatistics* context);
    void BindShadowTarget(bool enable);
    // BindShadowTarget's texture and sampler states at sampler 13 alone, the shadow byte of
    // id 676 left as it is.
    void BindShadowSampler(bool enable);
    // The lit models of the main pass sample the sun's shadow map that RenderGlobalShadows drew
    // this frame: Begin uploads its matrix (id 685) and binds it at sampler 13, true when it
    // did; End unbinds it. Without a map drawn this frame (shadows off, the shadow stage not
    // run, no map or casters) Begin binds nothing and the models draw unshadowed.
    bool BeginSunShadowedModels();
    void EndSunShadowedModels();
    // The point light the lit models of the main pass drew with (shader data 674; null for
    // none): the local-light pass that follows in the frame leaves it out, so that no light is
    // added twice. Compared by address only; the pass forgets it.
    void SetModelLitLight(const Light* light) { mModelLitLight = light; }
    // The point light the lit models of the main pass draw with in this view (culled as the
    // local-light pass culls, App property 88 kept): of the enabled point lights found, the one
    // whose position is nearest the view's eye; of equally near ones the one with the smaller
    // name id, then the smaller index entry. Null when the view finds no enabled point light.
    const Light* ChooseModelLight(cViewer& viewer);
    const Light* GetModelLitLight() const { return mModelLitLight; }
    // The lighting that lights the scene's models (the level's lighting world; null for none,
    // the built-in sun and sky): each light volume is drawn with it prepared for the view, so
    // that the volume knows the sun and the sky the scene under it was lit by. Held counted.
    void SetSceneLighting(ILightingEnvironment* lighting);
    ILightingEnvironment* GetSceneLighting() const { return mSceneLighting; }
    // The sampler the light volumes read the scene's depth at.
    static constexpr uint32_t kSceneDepthSampler = GameRender::kSceneDepthSampler;
    // The global-light block (id 675) and the shadow kinds of the slots (ids 726-728).
    const float* GetGlobalLightBlock() const { return mGlobalBlock; }

    // Called before each volume draw with the light and the material slot it draws with
    // (tools and tests watch the passes through it); null: none.
    using tDrawObserver = void (*)(void* context, const Light* light, uint32_t slot);
    void SetDrawObserver(tDrawObserver observer, void* context)
    {
        mObserver = observer;
        mObserverContext = context;
    }

    uint32_t GetOptions() const { return mOptions; }
    void SetOptions(uint32_t options) { mOptions = options; }
    void SetOption(uint32_t bit, bool on) { mOptions = on ? (mOptions | bit) : (mOptions & ~bit); }
    int32_t GetShadowMode() const { return mShadowMode; }
    void SetShadowMode(int32_t mode) { mShadowMode = mode; }
    uint32_t GetVisibleCount() const { return mVisibleCount; }
    Light* GetVisibleLight(uint32_t i) const { return i < mVisibleCount ? mVisible[i] : nullptr; }
    const Volume& GetVolume(int32_t type) const { return mVolumes[type & 3]; }
    Gameplay::SphereTree* GetSphereTree() const { return mTree; }
    const Gameplay::SphereTreeNode* GetIndexEntry(const Light* light) const;

private:
    static void SetFlag(Light* light, uint32_t bit, bool on)
    {
        light->mFlags = on ? (light->mFlags | bit) : (light->mFlags & ~bit);
    }
    template <class Description>
    static void CopyDescription(Light* light, const Description& d);
    void UpdateLightBounds(Light* light);
    void UpdateDistance(Light* light);
    void BuildVolume(Volume& volume, const Mesh& mesh, int32_t type);
    void ReleaseVolume(Volume& volume);
    void RenderShadowedLocalLights(cViewer& viewer, Light* const* lights, uint32_t count, cDrawStatistics* context);
    void RenderPlainLocalLights(cViewer& viewer, Light* const* lights, uint32_t count, cDrawStatistics* context);
    // With a map drawn (the state the caller reads) and the sun's shadows on, uploads the
    // sun's matrix (id 685) and answers true; false otherwise, nothing set.
    bool SunMapUsable(bool drawn);
    void DrawVolume(const Light* light, const Volume& volume, uint32_t slot, tz::graphics::Raster* const* textures, uint32_t textureCount,
                    cDrawStatistics* context);

    Light* mLights = nullptr;
    Light* mGlobal[kGlobalSlots] = {};
    Light* mVisible[kMostVisible] = {};
    uint32_t mVisibleCount = 0;
    std::vector<Light*> mCandidates; // every local light, when culling is off
    GlobalShadowRenderer* mGlobalShadows = nullptr;
    SpotShadowRenderer* mSpotShadows = nullptr;
    Gameplay::SphereTree* mTree = nullptr;
    Gameplay::SphereTree* mOwnTree = nullptr;
    // Index entries by slot (the tree's user value); a freed slot holds null.
    std::vector<Gameplay::SphereTreeNode*> mEntries;
    std::vector<Light*> mEntryLights;
    std::vector<uint32_t> mFreeEntries;
    Volume mVolumes[4];
    char mGlobalTexture[64] = {};
    uint32_t mGlobalTextureId = 0;
    uint32_t mOptions = 0;
    int32_t mShadowMode = 0;
    // This frame's sun map: drawn by RenderGlobalShadows, read by the main pass's models until
    // EndSunShadowedModels and by the point volumes until the local-light pass ends.
    enum class eSunMap : uint8_t { kNone, kDrawn, kModelsDone };
    eSunMap mSunMap = eSunMap::kNone;
    float mSunShadowMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // the sun's, as drawn
    const Light* mModelLitLight = nullptr;
    ILightingEnvironment* mSceneLighting = nullptr;
    bool mToldFirstVolume = false; // the first volume drawn is logged once
    bool mToldNoGlobalMaterial = false; // a global pass without its material is logged once
    float mGlobalBlock[80] = {};
    uint32_t mShadowKinds[kGlobalSlots][4] = {};
    tDrawObserver mObserver = nullptr;
    void* mObserverContext = nullptr;
};
static_assert(offsetof(LightRenderer::Light, mTypeValue) == 12);
static_assert(offsetof(LightRenderer::Light, mDistance) == 28);
static_assert(offsetof(LightRenderer::Light, mRadius) == 44);
static_assert(offsetof(LightRenderer::Light, mInnerRadius) == 60);
static_assert(offsetof(LightRenderer::Light, mBoundsCentre) == 64);
