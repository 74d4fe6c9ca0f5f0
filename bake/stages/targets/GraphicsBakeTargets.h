#pragma once
// cGraphicsBakeTargets: the bake targets of the graphics system in force (the named targets
// "FinalBakedRTT", "BakeInfoRTT", "NMapSpecRTT" and "SmallFinalBakedRTT"), read back through
// its texture manager; stored maps become textures of that manager, and their chains go into
// the "GraphicsCache" database when asked.

#include "bake/stages/textures/BakeTargets.h"

namespace BakeTextures {

class cGraphicsBakeTargets final : public IBakeTargets
{
public:
    tz::graphics::Raster* GetTargetRaster(BakeTarget target) override;
    bool ReadBack(BakeTarget target) override;
    bool StoreRaster(const Zo::ResourceKey& key, OV::Graphics::cMipChain* chain, bool saveToCache) override;
    void ReleaseTargets() override;
};

} // namespace BakeTextures
