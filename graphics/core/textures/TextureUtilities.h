#pragma once
// Small texture services of the bake and skinner code: render textures by key, alpha copied
// into an 8-bit texture, raster copies and the back buffer's pixels.

#include <cstdint>

class cTexture;
class cTextureManager;

namespace OV::Graphics {

inline constexpr uint32_t kRenderTextureGroup = 0x40212A00;
// Match flags of GetOrCreateRenderTexture.
inline constexpr uint32_t kMatchFormat = 1;
inline constexpr uint32_t kMatchSize = 2;

// The loaded texture of the instance in the render-texture group when its raster is usable and
// matches as the flags ask; otherwise a new render texture (depth formats 71, 75, 77, 80, 82
// as depth textures) of that size and format, whose resource the resource manager's caches
// then track. One use held; null when none can be made.
cTexture* GetOrCreateRenderTexture(cTextureManager* manager, uint32_t instance, uint32_t width, uint32_t height,
                                   uint32_t format, uint32_t matchFlags);

// Copies byte 3 of every pixel of a 32-bit ARGB texture (format 21) into an 8-bit alpha
// texture (format 28) of the same size; false for other formats or sizes.
bool CopyAlphaToA8(cTextureManager* manager, cTexture* a8, cTexture* argb);

// Copies level 0 of the source into the destination; false unless both have the same size and
// format.
bool CopyRaster(cTextureManager* manager, cTexture* destination, cTexture* source);

// The back buffer as width x height 32-bit pixels (rows back to back) in pixels: read straight
// when it has that size and format 21 (format 22: with alpha 255); otherwise stretched with a
// linear filter onto the
// scratch texture (loaded through the manager first when it is not) and read from it. False
// without a device, when the copy or the read fails, and without a scratch texture of that
// size and format 21 when one is needed.
bool CaptureBackBuffer(cTextureManager* manager, uint32_t width, uint32_t height, uint32_t* pixels, cTexture* scratch);

} // namespace OV::Graphics
