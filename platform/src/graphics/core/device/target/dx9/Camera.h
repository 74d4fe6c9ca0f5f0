#pragma once
// A camera: the driver's view description. Beginning it computes the view, projection and
// view-projection matrices, binds its colour and depth targets through the target cache and
// sets its viewport through the viewport cache; clearing clears through the same caches.
// In memory only.

#include "compat/d3d9/d3d9types.h"

#include <cstdint>

namespace tz::graphics {

struct Raster;

inline constexpr uint32_t kProjectionPerspective = 1;
inline constexpr uint32_t kProjectionParallel = 2;
inline constexpr uint32_t kProjectionInfiniteFar = 3;

// Clear flags.
inline constexpr uint32_t kClearColour = 0x1;
inline constexpr uint32_t kClearDepth = 0x2;
inline constexpr uint32_t kClearStencil = 0x4;

struct Camera
{
    D3DMATRIX frame; // rows: right, up, at, position
    Raster* targets[4];
    Raster* depth;
    float offsetX, offsetY;
    float unused[2];
    float scaleX, scaleY;
    uint32_t projection;
    float nearPlane;
    float farPlane;
    D3DVIEWPORT9 viewport;
    uint32_t reserved;
    uint32_t stencilClear;

    static Camera* Init(void* storage);
    // Index 0-3: colour targets; 4: the depth target.
    void SetTarget(uint32_t index, Raster* raster);
    int BeginUpdate();
    int EndUpdate();
    // colour: red, green, blue, alpha in 0 to 1.
    int Clear(const float colour[4], uint32_t flags);

    void ComputeMatrices(D3DMATRIX* view, D3DMATRIX* projection) const;
};

Camera* GetCurrentCamera();
// Binds the back buffer and the automatic depth-stencil surface (when the device has one)
// with a viewport over the whole back buffer, through the target and viewport caches, for a
// layer drawn above the pipeline's picture. False without a device or back buffer.
bool BindBackBuffer();
void ReleaseTargets();
void ResetTargets();

} // namespace tz::graphics
