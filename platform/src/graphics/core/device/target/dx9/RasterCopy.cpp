/*
 * Copies the level-0 image of one raster or colour target to another, mostly through the device's
 * StretchRect. LevelSurface and ColourTarget each return a surface that carries a reference, and
 * Stretch takes over both references, copies, and releases them. A surface that could not be had
 * travels on as null and ends as a false result, so the callers need no checks of their own.
 * CopyRaster is the exception: it goes through a byte buffer with GetPixels and SetPixels.
 */
#include "platform/src/graphics/core/device/target/dx9/RasterCopy.h"

#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <vector>

namespace tz::graphics {

namespace {

constexpr uint32_t kFilterPoint = 1;

// The level-0 surface of a raster (of its current face for cubes), with a reference.
IDirect3DSurface9* LevelSurface(Raster* raster)
{
    if (!raster || !raster->Resource())
        return nullptr;
    IDirect3DSurface9* surface = raster->Surface();
    if (surface)
    {
        // Balances the Release in Stretch; the surfaces from the Get calls below already carry a
        // reference.
        surface->AddRef();
        return surface;
    }
    if (raster->flags & kRasterCube)
    {
        if (Failed(static_cast<IDirect3DCubeTexture9*>(raster->Resource())->GetCubeMapSurface(raster->face, 0,
                                                                                                 &surface)))
            return nullptr;
        return surface;
    }
    if (raster->Kind() == kRasterTexture || raster->Kind() == kRasterRenderTexture)
        if (Failed(static_cast<IDirect3DTexture9*>(raster->Resource())->GetSurfaceLevel(0, &surface)))
            return nullptr;
    return surface;
}

// Consumes one reference on each surface, also when no copy is made; either may be null.
bool Stretch(IDirect3DSurface9* from, IDirect3DSurface9* to, uint32_t filter = kFilterPoint)
{
    IDirect3DDevice9* device = Driver().device;
    const bool ok = device && from && to && !Failed(device->StretchRect(from, nullptr, to, nullptr, filter));
    if (from)
        from->Release();
    if (to)
        to->Release();
    return ok;
}

IDirect3DSurface9* ColourTarget()
{
    IDirect3DDevice9* device = Driver().device;
    IDirect3DSurface9* surface = nullptr;
    if (!device || Failed(device->GetRenderTarget(0, &surface)))
        return nullptr;
    return surface;
}

} // namespace

uint32_t& RendererFeatureMask()
{
    static uint32_t mask = 0;
    return mask;
}

bool CopyColourTargetToRaster(Raster* destination)
{
    return Stretch(ColourTarget(), LevelSurface(destination));
}

bool CopyRasterToColourTarget(Raster* source)
{
    return Stretch(LevelSurface(source), ColourTarget());
}

bool CopyRenderTarget(Raster* source, Raster* destination)
{
    return Stretch(LevelSurface(source), LevelSurface(destination));
}

bool StretchRaster(Raster* source, Raster* destination, uint32_t filter)
{
    return Stretch(LevelSurface(source), LevelSurface(destination), filter);
}

bool CopyRaster(Raster* source, Raster* destination)
{
    if (!source || !destination || source->format != destination->format || source->width != destination->width ||
        source->height != destination->height)
        return false;
    // A level size of 0 gives false before any pixel is read.
    std::vector<uint8_t> pixels(source->GetLevelSize(0));
    return !pixels.empty() && source->GetPixels(pixels.data(), 0) && destination->SetPixels(pixels.data(), 0);
}

} // namespace tz::graphics
