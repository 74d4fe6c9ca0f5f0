#pragma once
// The view as the device and the driver's camera data hold it, kept for one scope: the
// device's viewport and fixed-function view and projection, and the driver's current camera
// with its published matrices (the projection carries the aspect). Kept when made, put back
// when it ends, so whatever draws after a drawing that takes a camera of its own (a model view
// in a window, the screen-pixel camera of text labels) lands where it did before: a drawing
// that sets the device directly, or sees the published camera, would otherwise take the other
// drawing's rectangle and projection. Put back, the viewport cache says what the device holds.

#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

namespace tz::graphics {

class cKeptView
{
public:
    cKeptView();
    ~cKeptView();
    cKeptView(const cKeptView&) = delete;
    cKeptView& operator=(const cKeptView&) = delete;

private:
    IDirect3DDevice9* mpDevice = nullptr;
    CameraData mCamera;
    D3DVIEWPORT9 mViewport{};
    D3DMATRIX mView{};
    D3DMATRIX mProjection{};
    bool mKept = false;
};

} // namespace tz::graphics
