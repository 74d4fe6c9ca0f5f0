/*
 * Connects the texture bake to the graphics system: its targets are looked up by name, read back,
 * filled into textures and released. GetTargetRaster does the lookup for ReadBack as well, so both
 * accept the same targets. The graphics system is fetched on each call and nothing is kept between
 * calls.
 */
#include "bake/stages/targets/GraphicsBakeTargets.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/AppDatabases.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/MipChain.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"

namespace BakeTextures {
namespace {

// Returns false and leaves out unset for a target with no counterpart in the graphics system.
bool NamedTarget(BakeTarget target, cGraphicsSystem::eTarget& out)
{
    switch (target)
    {
    case kTargetColour: out = cGraphicsSystem::kFinalBakedRTT; return true;
    case kTargetNormalSpecular: out = cGraphicsSystem::kNMapSpecRTT; return true;
    case kTargetBakeInfo: out = cGraphicsSystem::kBakeInfoRTT; return true;
    case kTargetSmallColour: out = cGraphicsSystem::kSmallFinalBakedRTT; return true;
    default: return false;
    }
}

} // namespace

tz::graphics::Raster* cGraphicsBakeTargets::GetTargetRaster(BakeTarget target)
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    cGraphicsSystem::eTarget named;
    // The order matters: named is read only after NamedTarget has set it.
    return graphics && NamedTarget(target, named) ? graphics->GetTargetRaster(named) : nullptr;
}

bool cGraphicsBakeTargets::ReadBack(BakeTarget target)
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    tz::graphics::Raster* raster = GetTargetRaster(target);
    cTextureManager* textures = graphics ? graphics->GetTextureManager() : nullptr;
    cImageData* unused = nullptr;
    // The image pointer is not looked at; the result is announced by kMsgTextureReadBack. The
    // return value says just whether the read was taken on.
    return raster && textures && textures->ReadRasterImage(raster, unused, true, kMsgTextureReadBack);
}

bool cGraphicsBakeTargets::StoreRaster(const Zo::ResourceKey& key, OV::Graphics::cMipChain* chain, bool saveToCache)
{
    cGraphicsSystem* graphics = GetGraphicsSystem();
    cTextureManager* textures = graphics ? graphics->GetTextureManager() : nullptr;
    cTexture* texture = OV::Graphics::CreateTextureFromChain(textures, chain, key.mInstance, key.mGroup);
    // Without a texture nothing is saved to the cache either.
    if (!texture)
        return false;
    // The return value speaks for the texture alone: a missing cache database or the outcome of
    // the save does not change it.
    if (saveToCache)
        if (IDatabase* cache = GetAppDatabase(kAppDatabaseGraphicsCache))
            OV::Graphics::SaveMipChain(chain, key, cache, true);
    texture->ReleaseUse(); // the texture manager keeps it
    return true;
}

void cGraphicsBakeTargets::ReleaseTargets()
{
    if (cGraphicsSystem* graphics = GetGraphicsSystem())
        graphics->ReleaseBakeTargets();
}

} // namespace BakeTextures
