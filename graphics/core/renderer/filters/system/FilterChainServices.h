#pragma once
// The filter-chain stack's and the screen texture sources' services over the graphics system:
// back-buffer size from its renderer, stage targets from its render-target manager, textures
// from its texture manager ("DepthTexture", "ShadowRTT" and "ShadowBlurTexture" from its named
// targets), the "CameraSnapshot" raster and the capture switch, and material variants from its
// material manager by a table of ten ids the owner gives. Drawing a source is the owner's
// (the effects renderer's): it goes to the draw function.

#include "graphics/core/renderer/filters/FilterChainStack.h"
#include "graphics/core/renderer/filters/ScreenTextureSource.h"

#include <array>
#include <functional>

class cGraphicsSystem;

namespace OV::Graphics {

class GraphicsFilterServices final : public IFilterChainServices, public IScreenSourceServices
{
public:
    // Material ids of variants 0..9; 0xFFFFFFFF: none.
    using VariantIds = std::array<uint32_t, ScreenTextureSource::kVariantCount>;

    GraphicsFilterServices(cGraphicsSystem* system, const VariantIds& variants,
                           std::function<void(const ScreenSourceDraw&)> draw = {});

    bool GetBackBufferSize(int32_t& width, int32_t& height) override;
    FilterTargetHandle CreateTarget(int32_t width, int32_t height, int32_t format, const char* name) override;
    void ReleaseTarget(const FilterTargetHandle& target) override;
    cTexture* LoadTexture(uint32_t instance, uint32_t group) override;
    cTexture* GetSystemTexture(const char* name) override;
    void ReleaseTexture(cTexture* texture) override;

    cTexture* AcquireCameraSnapshot() override;
    bool IsCaptureRunning() override;
    void* FindMaterialVariant(int32_t index) override;
    void DrawSource(const ScreenSourceDraw& draw) override;

private:
    cGraphicsSystem* mSystem;
    VariantIds mVariants;
    std::function<void(const ScreenSourceDraw&)> mDraw;
};

} // namespace OV::Graphics
