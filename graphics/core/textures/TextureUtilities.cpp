/*
 * Finds or makes render textures by instance, and moves pixels between textures, the back buffer
 * and the caller's memory. The pixel functions reach a texture through LoadedRaster, which has the
 * manager load it first when its loaded state is not set. GetOrCreateRenderTexture instead judges
 * a found texture as it stands and replaces it when it is not usable. Nothing is kept here between
 * calls.
 */
#include "graphics/core/textures/TextureUtilities.h"

#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "app/resources/ResourceManager.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/RasterCopy.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "graphics/core/system/GraphicsObjects.h"

namespace OV::Graphics {

namespace {

using tz::graphics::Raster;
using tz::graphics::RasterLock;

bool IsDepthFormat(uint32_t format)
{
    return format == 71 || format == 75 || format == 77 || format == 80 || format == 82;
}

// Null for a null texture, or when the texture has no raster even after the load, so callers must
// test the result. With a null manager nothing is loaded and the current raster is returned as it
// is.
Raster* LoadedRaster(cTextureManager* manager, cTexture* texture)
{
    if (!texture)
        return nullptr;
    if (!(texture->GetState() & cTexture::kStateLoaded) && manager)
        manager->LoadTexture(texture);
    return texture->GetRaster();
}

} // namespace

cTexture* GetOrCreateRenderTexture(cTextureManager* manager, uint32_t instance, uint32_t width, uint32_t height,
                                   uint32_t format, uint32_t matchFlags)
{
    if (!manager)
        return nullptr;
    if (manager->TextureExists(instance, kRenderTextureGroup))
    {
        cTexture* found = manager->GetTexture(instance, kRenderTextureGroup, 0);
        if (found)
        {
            const Raster* raster = found->GetRaster();
            // A flag that is not set skips its test: with kMatchSize alone a texture of the right
            // size but another format is returned, and with matchFlags 0 the size and format asked
            // for count only if a new texture has to be made.
            const bool keep = (found->GetState() & cTexture::kStateLoaded) && raster && (raster->flags & 0x0B) &&
                              (!(matchFlags & kMatchSize) || (raster->width == width && raster->height == height)) &&
                              (!(matchFlags & kMatchFormat) || raster->format == format);
            if (keep)
                return found;
            // The use taken on the rejected texture is given back, since the caller receives only
            // the new one.
            found->ReleaseUse();
        }
    }
    cTexture* created = manager->CreateTexture(instance, kRenderTextureGroup, width, height, 1,
                                               IsDepthFormat(format) ? 10 : 9, format, 8);
    if (created)
        if (ResourceManager* resources = ResourceManager::Get())
            resources->CacheResource(manager->GetTextureResource(created), true);
    return created;
}

bool CopyAlphaToA8(cTextureManager* manager, cTexture* a8, cTexture* argb)
{
    Raster* target = LoadedRaster(manager, a8);
    Raster* source = LoadedRaster(manager, argb);
    if (!target || !source || target->width != source->width || target->height != source->height ||
        target->format != 28 || source->format != 21)
        return false;
    RasterLock out{}, in{};
    if (!target->Lock(tz::graphics::kLockWrite, 0, &out))
        return false;
    if (!source->Lock(tz::graphics::kLockRead, 0, &in))
    {
        // The target is already locked at this point, so leaving without this would keep it
        // locked.
        target->Unlock(&out);
        return false;
    }
    // The test comes before the decrement, so the unsigned counter runs from height - 1 down to 0
    // and a height of 0 copies nothing. Each side steps by its own pitch, as the rows differ in
    // length.
    for (uint32_t y = target->height; y-- > 0;)
    {
        const uint8_t* from = in.pixels + size_t(y) * in.rowPitch;
        uint8_t* to = out.pixels + size_t(y) * out.rowPitch;
        for (uint32_t x = 0; x < target->width; ++x)
            to[x] = from[x * 4 + 3];
    }
    source->Unlock(&in);
    target->Unlock(&out);
    return true;
}

bool CopyRaster(cTextureManager* manager, cTexture* destination, cTexture* source)
{
    return tz::graphics::CopyRaster(LoadedRaster(manager, source), LoadedRaster(manager, destination));
}

bool CaptureBackBuffer(cTextureManager* manager, uint32_t width, uint32_t height, uint32_t* pixels, cTexture* scratch)
{
    constexpr uint32_t kFormatA8R8G8B8 = 21, kFormatX8R8G8B8 = 22;
    Raster* back = &tz::graphics::Driver().backBuffer;
    if (!pixels || !tz::graphics::Driver().device || !back->Resource())
        return false;
    if (back->width == width && back->height == height && back->format == kFormatA8R8G8B8)
        return back->GetPixels(pixels, 0) != 0;
    // An X8R8G8B8 back buffer of the size: its pixels with alpha 255, as a stretch onto an
    // A8R8G8B8 texture gives them (a device that converts no formats in a stretch still can).
    if (back->width == width && back->height == height && back->format == kFormatX8R8G8B8) {
        if (!back->GetPixels(pixels, 0))
            return false;
        for (size_t i = 0; i < size_t(width) * height; ++i)
            pixels[i] |= 0xFF000000u;
        return true;
    }
    // Reached only when neither direct read applied, so a caller asking for the back buffer's own
    // size in format 21 or 22 may pass a null scratch texture.
    Raster* target = LoadedRaster(manager, scratch);
    if (!target || target->width != width || target->height != height || target->format != kFormatA8R8G8B8)
        return false;
    return CopyRasterToRaster(back, target) && target->GetPixels(pixels, 0) != 0;
}

} // namespace OV::Graphics
