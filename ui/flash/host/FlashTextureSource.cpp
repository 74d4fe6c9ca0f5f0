/*
 * Looks up a texture by instance and group, loads it on the spot if its loaded flag is not set,
 * and hands out its Direct3D texture with the raster's width and height. The output is written
 * only on success.
 */
#include "ui/flash/host/FlashTextureSource.h"

#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

bool cTextureManagerSource::FindTexture(uint32_t instance, uint32_t group, cFlashGameTexture& out)
{
    cTextureManager* manager = mpManager;
    cTexture* texture = manager ? manager->GetTexture(instance, group, 0) : nullptr;
    if (!texture)
        return false;
    if (!(texture->GetState() & cTexture::kStateLoaded) && !manager->LoadTexture(texture))
        return false;
    const tz::graphics::Raster* raster = texture->GetRaster();
    IDirect3DBaseTexture9* device = raster ? raster->Texture() : nullptr;
    if (!device)
        return false;
    out = cFlashGameTexture{device, raster->width, raster->height};
    return true;
}
