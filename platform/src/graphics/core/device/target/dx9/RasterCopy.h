#pragma once
// The raster copies render pipelines make between passes, on the device's StretchRect: the
// current colour target into a raster, a raster onto the colour target, one render target
// into another, and a plain copy of level 0 between rasters of one format and size. Also the
// renderer feature mask, whose bits a pipeline pass sets for the time it runs.

#include <cstdint>

namespace tz::graphics {

struct Raster;

uint32_t& RendererFeatureMask();

// Each is false without a device, for a raster without a level-0 surface, or when the
// device refuses the copy (formats that differ).
bool CopyColourTargetToRaster(Raster* destination);
bool CopyRasterToColourTarget(Raster* source);
bool CopyRenderTarget(Raster* source, Raster* destination);
// The whole level-0 surface of source stretched onto destination's with a Direct3D filter
// (1 point, 2 linear).
bool StretchRaster(Raster* source, Raster* destination, uint32_t filter);
bool CopyRaster(Raster* source, Raster* destination);

} // namespace tz::graphics
