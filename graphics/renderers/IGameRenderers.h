#pragma once
// The game renderers and support objects the game graphics hub owns, as the hub and its
// pipeline stages drive them: each made by the hub with its allocation tag and deleted by it.
// A renderer that does not exist yet is a null member the hub skips. Every render pass takes
// the pipeline stage's arguments (flags, a spare word, the pass's viewers, the draw state).
// Main thread only.

#include "graphics/renderers/IDecalManager.h"

#include <cstdint>

class cGameObject;
class cModelWorld;
class cTexture;
class IRenderLayer;
class IViewer;
class LightRenderer;
class ModelRenderer;
struct FrameStatistics;
namespace tz::graphics {
struct Raster;
}
namespace OV {
struct cGrassData;
}

class IGameRenderPass
{
public:
    virtual ~IGameRenderPass() = default;
    virtual void Render(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics) = 0;
};

// The shadow renderers (global and spot) draw casters into the targets the hub makes.
class IShadowRenderer
{
public:
    virtual ~IShadowRenderer() = default;
    // Null targets are handed on as null.
    virtual void SetTargets(cTexture* depth, tz::graphics::Raster* depthStencil, cTexture* colour, uint32_t format,
                            ModelRenderer* models, cModelWorld* world) = 0;
    virtual void SetCasterFilter(void* filter) = 0;
    // The point the shadow map is centred on (the global shadows only).
    virtual void SetFocus(const float point[3]) { (void)point; }
};

// One of the light renderer's three global lights as the hub drives it.
struct cGlobalLightState
{
    float mDirection[3] = {0.0f, 0.0f, -1.0f}; // normalised by the renderer
    float mColour[3] = {};
    float mScalar1 = 0.0f;
    float mScalar2 = 0.0f;
    float mVector[3] = {};
    float mScalar3 = 0.0f;
    float mScalar4 = 0.0f;
    uint8_t mFlag = 0;
    bool mShadow = false;       // shadow setting not 0
    bool mSecondShadow = false; // shadow setting 2
    bool mEnabled = false;
};

class ILightRenderer
{
public:
    static constexpr int32_t kGlobalLights = 3;
    virtual ~ILightRenderer() = default;
    virtual void RenderGlobalShadows(uint32_t flags, int32_t spare, IViewer* const* viewers,
                                     FrameStatistics* statistics) = 0;
    virtual void RenderGlobalLights(uint32_t flags, int32_t spare, IViewer* const* viewers,
                                    FrameStatistics* statistics) = 0;
    virtual void RenderLocalLights(uint32_t flags, int32_t spare, IViewer* const* viewers,
                                   FrameStatistics* statistics) = 0;
    // The parallel-light slot of that name takes the index.
    virtual void AssignParallelSlot(const char* name, int32_t index) = 0;
    virtual void SetShadowRenderers(IShadowRenderer* global, IShadowRenderer* spot) = 0;
    // Bit 0: global shadows are off; bit 1: spot shadows are off.
    virtual void SetShadowFlags(uint32_t flags) { (void)flags; }
    // The shadow mode, 0 to 7 (0 none; 2 and 3 plain, 4 and 5 16-bit, 6 and 7 hardware depth
    // maps, the odd ones the finer of two qualities).
    virtual void SetShadowMode(int32_t mode) { (void)mode; }
    // The cloud-shadow texture by name (up to 63 characters kept); empty or null clears it.
    virtual void SetCloudShadowTexture(const char* name) { (void)name; }
    // Global light 0-2: false (and nothing written) for another index or a renderer without
    // them.
    virtual bool GetGlobalLight(int32_t index, cGlobalLightState& out) const { (void)index, (void)out; return false; }
    virtual void SetGlobalLight(int32_t index, const cGlobalLightState& light) { (void)index, (void)light; }
    // The light renderer behind the face (its lights, for the console), or null.
    virtual LightRenderer* GetLightRenderer() { return nullptr; }
};

// Water, grass, decals and auras: one render pass each.
// One layer of the water surfaces' waves (angles in radians).
struct cWaterLayerParams
{
    float mWaveSpeed = 0.0f;
    float mDampening = 0.0f;
    float mNormalScale = 0.0f;
    float mPosition[2] = {};
    float mPositionVariation[2] = {};
    float mSize[2] = {};
    float mSizeVariation[2] = {};
    float mAngle = 0.0f;
    float mAngleVariation = 0.0f;
    float mIntensity = 0.0f;
    float mIntensityVariation = 0.0f;
    float mFrequency = 0.0f;
    float mFrequencyVariation = 0.0f;
};

// A water surface of the level: its centre (the height in z), its full size and its turn about
// the vertical (radians).
struct cWaterPlane
{
    float mCentre[3] = {};
    float mSize[2] = {};
    float mAngle = 0.0f;
};

class IWaterRenderer : public IGameRenderPass
{
public:
    static constexpr int32_t kLayers = 4;
    // The water planes, in order (none by default).
    virtual uint32_t GetWaterPlaneCount() const { return 0; }
    virtual const cWaterPlane* GetWaterPlane(uint32_t index) const { (void)index; return nullptr; }
    // The brush texture of layer 0-3 by name; empty or null: none.
    virtual void SetLayerBrush(int32_t layer, const char* name) { (void)layer, (void)name; }
    // The wave parameters of layer 0-3.
    virtual void SetLayerParams(int32_t layer, const cWaterLayerParams& params) { (void)layer, (void)params; }
};
// The level's grass patches: one per grass control, placed at its owner and turned about the
// vertical by the heading (radians, counter-clockwise from +X); the patch is the renderer's
// (null when none could be made) until released.
class IGrassRenderer : public IGameRenderPass
{
public:
    virtual void* CreateGrass(const float position[3], float heading, const OV::cGrassData& data)
    {
        (void)position, (void)heading, (void)data;
        return nullptr;
    }
    virtual void MoveGrass(void* patch, const float position[3], float heading, const OV::cGrassData& data)
    {
        (void)patch, (void)position, (void)heading, (void)data;
    }
    virtual void ReleaseGrass(void* patch) { (void)patch; }
};
class IDecalRenderer : public IGameRenderPass
{
};
class IAuraRenderer : public IGameRenderPass
{
};

class IMiniMapRenderer
{
public:
    virtual ~IMiniMapRenderer() = default;
    // Publishes the minimap's view record (shader data 518).
    virtual void SetData(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics) = 0;
    // Renders the floor texture when the minimap needs rebuilding.
    virtual void Build(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics) = 0;
    virtual void RenderFloor(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics) = 0;
    virtual void RenderMarkers(uint32_t flags, int32_t spare, IViewer* const* viewers,
                               FrameStatistics* statistics) = 0;

    // What the hub hands over every frame: the transparency, whether the minimap shows, the
    // player's game object (its navigation mover gives the position and area; none: null),
    // and the markers (a position, a facing or null
    // for a plain marker, a colour packed ARGB and three drawing arguments).
    virtual void SetAlpha(float alpha) { (void)alpha; }
    virtual void SetShown(bool shown) { (void)shown; }
    virtual void ClearMarkers() {}
    virtual void SetPlayer(const cGameObject* player) { (void)player; }
    virtual void AddMarker(const float position[3], const float* facing, uint32_t colour, int32_t a, int32_t b,
                           int32_t c)
    {
        (void)position, (void)facing, (void)colour, (void)a, (void)b, (void)c;
    }
    // The centre and size of the minimap's view; false while it has none.
    virtual bool GetView(float centre[3], float& size) const { (void)centre, (void)size; return false; }
};

class IGammaRamp
{
public:
    virtual ~IGammaRamp() = default;
    virtual void Apply(uint32_t flags) = 0;
};

// The level heat-map camera: its set-up while it holds a capture, and the save of the
// captured images.
class ICameraCapture
{
public:
    virtual ~ICameraCapture() = default;
    virtual void Setup(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics) = 0;
    virtual void SaveMap(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics* statistics) = 0;
};

class IPaintEffects
{
public:
    virtual ~IPaintEffects() = default;
};

class IWebLayer
{
public:
    virtual ~IWebLayer() = default;
    virtual void Start() = 0;
    virtual void Update() = 0;
    virtual void Stop() = 0;
    virtual void Shutdown() = 0;
    // The view the "renderWebView" stage draws (null: none).
    virtual IRenderLayer* GetView() = 0;
};

// The "mr" and "lr" cheats of the model and light renderers.
class IRendererCheats
{
public:
    virtual ~IRendererCheats() = default;
    virtual void SetCurrentRenderers(ModelRenderer* models, ILightRenderer* lights) = 0;
    virtual void Unregister() = 0;
};

class IStatTrackingListener
{
public:
    virtual ~IStatTrackingListener() = default;
    virtual void SetPipelineId(uint32_t id) = 0;
};
