/*
 * Saves the camera and the device's view state on construction and writes them back on
 * destruction.
 */
#include "platform/src/graphics/core/device/target/dx9/KeptView.h"

namespace tz::graphics {

cKeptView::cKeptView()
{
    DriverData& driver = Driver();
    mpDevice = driver.device;
    mCamera = driver.camera;
    // One failed read clears mKept, so half-filled values are not sent to the device later.
    mKept = mpDevice && mpDevice->GetViewport(&mViewport) == D3D_OK &&
            mpDevice->GetTransform(D3DTS_VIEW, &mView) == D3D_OK &&
            mpDevice->GetTransform(D3DTS_PROJECTION, &mProjection) == D3D_OK;
}

cKeptView::~cKeptView()
{
    DriverData& driver = Driver();
    CameraData& camera = driver.camera;
    // Copied by field because the viewport and its valid flag describe the device; they change
    // below, when the viewport is really set.
    camera.current = mCamera.current;
    camera.view = mCamera.view;
    camera.projection = mCamera.projection;
    camera.viewProjection = mCamera.viewProjection;
    camera.viewProjectionTransposed = mCamera.viewProjectionTransposed;
    driver.changed |= kChangedCamera;
    if (!mKept || driver.device != mpDevice)
        return;
    camera.viewportValid = mpDevice->SetViewport(&mViewport) == D3D_OK;
    camera.viewport = mViewport;
    mpDevice->SetTransform(D3DTS_VIEW, &mView);
    mpDevice->SetTransform(D3DTS_PROJECTION, &mProjection);
}

} // namespace tz::graphics
