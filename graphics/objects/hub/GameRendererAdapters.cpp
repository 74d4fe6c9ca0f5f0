/*
 * Passes the hub's calls on to the game renderers, converting arguments where the two sides
 * differ. Viewer arrays go through cStageViewers, a temporary list that lives for one call, and
 * shadow renderers are unwrapped from their adapters before the light renderer sees them. The
 * light adapter also remembers slot assignments by name, so they can be applied again once more
 * lights exist.
 */
#include "graphics/objects/hub/GameRendererAdapters.h"

#include "data/descriptors/tables/LevelGraphics.h"
#include "graphics/world/Viewer.h"

// A null array gives four null viewers; any other array must have at least four entries, since
// that many are read.
cStageViewers::cStageViewers(IViewer* const* viewers)
{
    for (int i = 0; i < kCount; ++i)
        mViewers[i] = viewers ? dynamic_cast<cViewer*>(viewers[i]) : nullptr;
}

void cLightRendererAdapter::AssignParallelSlot(const char* name, int32_t index)
{
    if (!name || index < 0 || uint32_t(index) >= LightRenderer::kGlobalSlots)
        return;
    // Assignments are appended, never replaced. If two names claim slot 0, both stay listed and
    // the later one wins when its light exists; otherwise the earlier light keeps the slot.
    mParallelSlots.emplace_back(name, index);
    ApplyParallelSlots();
}

void cLightRendererAdapter::ApplyParallelSlots()
{
    // Names without a light yet are passed over but kept, so this has to run again after lights
    // are created.
    for (const auto& [name, index] : mParallelSlots)
        if (LightRenderer::Light* light = mRenderer.FindLightByName(name.c_str()))
            mRenderer.SetGlobalLight(uint32_t(index), light);
}

void cLightRendererAdapter::SetShadowRenderers(IShadowRenderer* global, IShadowRenderer* spot)
{
    // A null or foreign renderer, or a global one passed as spot, fails the cast and clears that
    // slot. The pointers handed on lead inside the adapters, so they are valid only while the
    // adapters live.
    auto* sun = dynamic_cast<cGlobalShadowRendererAdapter*>(global);
    auto* cone = dynamic_cast<cSpotShadowRendererAdapter*>(spot);
    mRenderer.SetGlobalShadowRenderer(sun ? &sun->Renderer() : nullptr);
    mRenderer.SetSpotShadowRenderer(cone ? &cone->Renderer() : nullptr);
}

void cMiniMapRendererAdapter::SetData(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*)
{
    cStageViewers list(viewers);
    mRenderer.SetMinimapData(flags, spare, list.mViewers, nullptr);
}

void cMiniMapRendererAdapter::Build(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*)
{
    cStageViewers list(viewers);
    mRenderer.Build(flags, spare, list.mViewers, nullptr);
}

void cMiniMapRendererAdapter::RenderFloor(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*)
{
    cStageViewers list(viewers);
    mRenderer.RenderFloor(flags, spare, list.mViewers, nullptr);
}

void cMiniMapRendererAdapter::RenderMarkers(uint32_t flags, int32_t spare, IViewer* const* viewers, FrameStatistics*)
{
    cStageViewers list(viewers);
    mRenderer.RenderMarkers(flags, spare, list.mViewers, nullptr);
}

void cWaterRendererAdapter::SetLayerParams(int32_t layer, const cWaterLayerParams& p)
{
    // A field added to cWaterLayerParams has no effect until it gets a setter call in this list.
    const uint32_t k = uint32_t(layer);
    mRenderer.SetLayerWaveSpeed(k, p.mWaveSpeed);
    mRenderer.SetLayerDampening(k, p.mDampening);
    mRenderer.SetLayerNormalScale(k, p.mNormalScale);
    mRenderer.SetLayerPosition(k, p.mPosition[0], p.mPosition[1]);
    mRenderer.SetLayerPositionVariance(k, p.mPositionVariation[0], p.mPositionVariation[1]);
    mRenderer.SetLayerSize(k, p.mSize[0], p.mSize[1]);
    mRenderer.SetLayerSizeVariance(k, p.mSizeVariation[0], p.mSizeVariation[1]);
    mRenderer.SetLayerAngle(k, p.mAngle);
    mRenderer.SetLayerAngleVariance(k, p.mAngleVariation);
    mRenderer.SetLayerIntensity(k, p.mIntensity);
    mRenderer.SetLayerIntensityVariance(k, p.mIntensityVariation);
    mRenderer.SetLayerFrequency(k, p.mFrequency);
    mRenderer.SetLayerFrequencyVariance(k, p.mFrequencyVariation);
}

void cMiniMapRendererAdapter::AddMarker(const float position[3], const float* facing, uint32_t colour, int32_t a,
                                        int32_t b, int32_t c)
{
    // A null facing selects the plain marker. The colour keeps its bits through the signed cast:
    // 0xFF000000 travels as -16777216.
    if (facing)
        mRenderer.AddOrientedMarker(position, facing, int32_t(colour), a, b, uint32_t(c));
    else
        mRenderer.AddMarker(position, int32_t(colour), a, b, uint32_t(c));
}

void* cGrassRendererAdapter::CreateGrass(const float position[3], float heading, const OV::cGrassData& data)
{
    const float size[3] = {data.mSize.x, data.mSize.y, data.mSize.z};
    // The patch goes back to the hub as an untyped handle, which MoveGrass and ReleaseGrass cast
    // back, so only handles from here may be given to them. Size comes before heading in this call
    // but after it in SetGrassTransform.
    return mRenderer.CreateGrassPatchFromData(position, size, heading, data);
}

void cGrassRendererAdapter::MoveGrass(void* patch, const float position[3], float heading, const OV::cGrassData& data)
{
    const float size[3] = {data.mSize.x, data.mSize.y, data.mSize.z};
    mRenderer.SetGrassTransform(static_cast<GrassPatch*>(patch), position, heading, size, false);
}
