#pragma once
// The game renderers as the hub drives them: each adapter owns one renderer of the game
// renderers' library and answers the hub's interface of it (IGameRenderers.h). The passes
// hand the renderers the stage's model-world viewers; the renderers keep their own draw
// counters, so the frame statistics are not passed on.

#include "graphics/renderers/IGameRenderers.h"
#include "graphics/renderers/lights/GlobalShadowRenderer.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/renderers/lights/ShadowViewer.h"
#include "graphics/renderers/scene/AuraRenderer.h"
#include "graphics/renderers/scene/DecalRenderer.h"
#include "graphics/renderers/scene/GrassRenderer.h"
#include "graphics/renderers/scene/MiniMapRenderer.h"
#include "graphics/renderers/scene/WaterRenderer.h"

#include <string>
#include <utility>
#include <vector>

class cViewer;

// The stage's viewers as model-world viewers (an entry of another kind is null).
struct cStageViewers
{
    static constexpr int kCount = 4;
    explicit cStageViewers(IViewer* const* viewers);
    cViewer* mViewers[kCount] = {};
};

template <class TRenderer>
class tShadowRendererAdapter final : public IShadowRenderer
{
public:
    void SetTargets(cTexture* depth, tz::graphics::Raster* depthStencil, cTexture* colour, uint32_t format,
                    ModelRenderer* models, cModelWorld* world) override
    {
        mRenderer.SetDepthTexture(depth);
        mRenderer.SetDepthRaster(depthStencil);
        mRenderer.SetColourTexture(colour);
        mRenderer.SetDepthFormat(format);
        mRenderer.SetModelRenderer(models);
        mRenderer.SetCasters(world);
    }
    // The shadow viewer picks its casters by the caster world's layers.
    void SetCasterFilter(void*) override {}
    void SetFocus(const float point[3]) override
    {
        if constexpr (requires { mRenderer.SetShadowFocus(point); })
            mRenderer.SetShadowFocus(point);
    }
    TRenderer& Renderer() { return mRenderer; }

private:
    TRenderer mRenderer;
};

using cGlobalShadowRendererAdapter = tShadowRendererAdapter<GlobalShadowRenderer>;
using cSpotShadowRendererAdapter = tShadowRendererAdapter<SpotShadowRenderer>;

class cLightRendererAdapter final : public ILightRenderer
{
public:
    void RenderGlobalShadows(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*) override
    {
        mRenderer.RenderGlobalShadows(flags, spare, viewers, nullptr);
    }
    void RenderGlobalLights(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*) override
    {
        mRenderer.RenderGlobalLights(flags, spare, viewers, nullptr);
    }
    void RenderLocalLights(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*) override
    {
        mRenderer.RenderLocalLights(flags, spare, viewers, nullptr);
    }
    // The named light takes the global slot now when it exists; the name is kept for the
    // lights of that name made later (ApplyParallelSlots).
    void AssignParallelSlot(const char* name, int32_t index) override;
    // Adapters of this file only; anything else counts as none.
    void SetShadowRenderers(IShadowRenderer* global, IShadowRenderer* spot) override;
    // Bit 0 turns the global lights' shadows off, bit 1 the local lights'.
    void SetShadowFlags(uint32_t flags) override
    {
        mRenderer.SetOption(LightRenderer::kOptionNoGlobalShadows, (flags & 1u) != 0);
        mRenderer.SetOption(LightRenderer::kOptionNoLocalShadows, (flags & 2u) != 0);
    }
    void SetShadowMode(int32_t mode) override { mRenderer.SetShadowMode(mode); }
    // The cloud shadows are the global lights' texture.
    void SetCloudShadowTexture(const char* name) override { mRenderer.SetGlobalLightTexture(name); }
    void ApplyParallelSlots();
    LightRenderer& Renderer() { return mRenderer; }
    LightRenderer* GetLightRenderer() override { return &mRenderer; }

private:
    LightRenderer mRenderer;
    std::vector<std::pair<std::string, int32_t>> mParallelSlots;
};

template <class TRenderer, void (TRenderer::*Pass)(uint32_t, int32_t, cViewer**, cDrawStatistics*), class TInterface>
class tPassAdapter final : public TInterface
{
public:
    void Render(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*) override
    {
        cStageViewers list(viewers);
        (mRenderer.*Pass)(flags, spare, list.mViewers, nullptr);
    }
    TRenderer& Renderer() { return mRenderer; }

private:
    TRenderer mRenderer;
};

// The water renderer also takes the atmosphere's four wave layers.
class cWaterRendererAdapter final : public IWaterRenderer
{
public:
    void Render(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*) override
    {
        cStageViewers list(viewers);
        mRenderer.RenderWaterCallback(flags, spare, list.mViewers, nullptr);
    }
    void SetLayerBrush(int32_t layer, const char* name) override { mRenderer.SetLayerBrush(uint32_t(layer), name); }
    void SetLayerParams(int32_t layer, const cWaterLayerParams& p) override;
    WaterRenderer& Renderer() { return mRenderer; }

private:
    WaterRenderer mRenderer;
};
// Grass patches are made from the control's data, sized by it.
class cGrassRendererAdapter final : public IGrassRenderer
{
public:
    void Render(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*) override
    {
        cStageViewers list(viewers);
        mRenderer.RenderGrass(flags, spare, list.mViewers, nullptr);
    }
    void* CreateGrass(const float position[3], float heading, const OV::cGrassData& data) override;
    void MoveGrass(void* patch, const float position[3], float heading, const OV::cGrassData& data) override;
    void ReleaseGrass(void* patch) override { mRenderer.ReleaseGrassPatch(static_cast<GrassPatch*>(patch)); }
    GrassRenderer& Renderer() { return mRenderer; }

private:
    GrassRenderer mRenderer;
};
using cDecalRendererAdapter = tPassAdapter<DecalRenderer, &DecalRenderer::RenderDecals, IDecalRenderer>;
using cAuraRendererAdapter = tPassAdapter<AuraRenderer, &AuraRenderer::RenderAuras, IAuraRenderer>;

class cMiniMapRendererAdapter final : public IMiniMapRenderer
{
public:
    void SetData(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*) override;
    void Build(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*) override;
    void RenderFloor(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*) override;
    void RenderMarkers(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*) override;
    // The hub's markers: the three arguments are the inner kind, the edge kind and the flags.
    void SetShown(bool shown) override { mRenderer.SetEnabled(shown); }
    void ClearMarkers() override { mRenderer.ClearMarkers(); }
    void AddMarker(const float position[3], const float* facing, uint32_t colour, int32_t a, int32_t b,
                   int32_t c) override;
    MiniMapRenderer& Renderer() { return mRenderer; }

private:
    MiniMapRenderer mRenderer;
};
