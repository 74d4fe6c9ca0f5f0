#pragma once
// Bake targets for tests that never reach the texture stages: nothing to read back or store.

#include "bake/stages/textures/BakeTargets.h"

class cNoBakeTargets final : public BakeTextures::IBakeTargets
{
public:
    tz::graphics::Raster* GetTargetRaster(BakeTextures::BakeTarget) override { return nullptr; }
    bool ReadBack(BakeTextures::BakeTarget) override { return false; }
    bool StoreRaster(const Zo::ResourceKey&, OV::Graphics::cMipChain*, bool) override { return false; }
    void ReleaseTargets() override {}
};
