/*
 * Renders capture passes by putting a private viewer in the main viewer's place and handing it to
 * the renderer's layers. PrepareSnapshotViewer sets the snapshot viewer's camera and must run
 * before a snapshot's DrawPass, which leaves that camera as it is; a cube face's viewer is aimed
 * again from the pass on each draw. Viewers are made on first use and kept until destruction, so
 * target, viewport and shift are set again for each pass.
 */
#include "graphics/core/renderer/capture/system/ViewerCaptureServices.h"

#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/world/Viewer.h"

#include <vector>

namespace OV::Graphics {

ViewerCaptureServices::ViewerCaptureServices(cGraphicsSystem* system, Zo::Messaging::MessageServer* messages)
    : GraphicsCaptureServices(system, messages)
{
}

// A slot is null until a pass first needs it and holds only a viewer whose Initialize succeeded,
// so each Shutdown here has its matching Initialize.
ViewerCaptureServices::~ViewerCaptureServices()
{
    if (mSnapshotViewer)
        mSnapshotViewer->Shutdown();
    for (auto& viewer : mFaceViewers)
        if (viewer)
            viewer->Shutdown();
}

cViewer* ViewerCaptureServices::MainViewer() const
{
    cRenderer* renderer = mSystem ? mSystem->GetRenderer() : nullptr;
    // The cast gives null when viewer 0 is another kind of IViewer, so callers must check the
    // result.
    return renderer ? dynamic_cast<cViewer*>(renderer->GetViewer(0)) : nullptr;
}

cViewer* ViewerCaptureServices::GetPassViewer(int32_t face) const
{
    if (face < 0)
        return mSnapshotViewer.get();
    return face < 6 ? mFaceViewers[face].get() : nullptr;
}

cViewer* ViewerCaptureServices::PassViewer(int32_t face)
{
    if (face >= 6)
        return nullptr;
    std::unique_ptr<cViewer>& slot = face < 0 ? mSnapshotViewer : mFaceViewers[face];
    if (!slot) {
        auto viewer = std::make_unique<cViewer>();
        if (!viewer->Initialize(false))
            return nullptr;
        // Stored only once Initialize has succeeded: a failure leaves the slot empty and the next
        // call tries again.
        slot = std::move(viewer);
    }
    return slot.get();
}

bool ViewerCaptureServices::PrepareSnapshotViewer(float aspect)
{
    cViewer* main = MainViewer();
    cViewer* viewer = main ? PassViewer(-1) : nullptr;
    if (!viewer)
        return false;
    // The copy comes first, so that nothing it brings over can replace the settings below.
    viewer->CopyFrom(*main, false, false);
    viewer->SetAspectLock(true);
    viewer->SetAspectRatio(aspect);
    viewer->SetClearColor(0, 0, 0, 0);
    return true;
}

bool ViewerCaptureServices::GetCameraPosition(float (&position)[3])
{
    cViewer* main = MainViewer();
    if (!main)
        return false;
    main->GetAxes(position, nullptr, nullptr, nullptr);
    return true;
}

void ViewerCaptureServices::DrawPass(const CapturePass& pass)
{
    cRenderer* renderer = mSystem ? mSystem->GetRenderer() : nullptr;
    int32_t rect[4] = {};
    tz::graphics::Raster* target = GetTargetRaster(pass.mTarget, rect);
    cViewer* viewer = renderer && target ? PassViewer(pass.mFace) : nullptr;
    if (!viewer)
        return;
    if (pass.mFace >= 0) {
        // Rows right, forward, up, eye: right = forward x up.
        const float* f = pass.mLook;
        // Look (1, 0, 0) with up (0, 0, 1) gives right = (0, -1, 0). Look and up must be
        // perpendicular unit vectors, or the rows are no longer a pure rotation.
        const float* u = pass.mUp;
        Matrix4 camera;
        const float right[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]};
        const float* rows[4] = {right, f, u, pass.mPosition};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                camera.m[4 * r + c] = c < 3 ? rows[r][c] : (r == 3 ? 1.0f : 0.0f);
        viewer->SetCameraMatrix(camera);
        viewer->SetFieldOfView(90.0f);
        viewer->SetAspectRatio(1.0f);
        viewer->SetNearClip(pass.mNear);
        viewer->SetFarClip(pass.mFar);
        viewer->SetClearColor(0, 0, 0, 0);
    }
    viewer->SetRenderTargetRaster(target, false, 0);
    viewer->SetViewportXYWH(rect[0], rect[1], rect[2], rect[3]);
    if (pass.mDepth.IsValid()) {
        int32_t depthRect[4] = {};
        if (tz::graphics::Raster* depth = GetTargetRaster(pass.mDepth, depthRect))
            viewer->SetDepthTarget(depth);
    }
    // A shift of s pixels moves the scene the other way: s / width of the view's half-width
    // is 2 s / width in device coordinates (y up, rows down).
    float windowWidth = 0, windowHeight = 0;
    viewer->GetViewWindow(&windowWidth, &windowHeight);
    const int32_t width = pass.mWidth > 0 ? pass.mWidth : rect[2], height = pass.mHeight > 0 ? pass.mHeight : rect[3];
    // A shift of 1/3 on a pass 1280 wide gives x = -windowWidth / 1920. A zero shift is written
    // too, since the viewer may still hold the offset of an earlier pass.
    viewer->SetViewOffset(width > 0 ? -2.0f * pass.mShiftX * windowWidth / float(width) : 0.0f,
                          height > 0 ? 2.0f * pass.mShiftY * windowHeight / float(height) : 0.0f);
    if (viewer->BeginUpdate()) {
        viewer->ClearTargets(IViewer::kClearAll);
        viewer->EndUpdate();
    }
    if (!pass.mLayers)
        return;
    // Each layer with its record's value and order; disabled or removed layers are skipped.
    std::vector<cRenderer::LayerRecord> records;
    for (uint32_t i = 0; i < renderer->GetLayerCount(); ++i) {
        cRenderer::LayerRecord record;
        if (renderer->GetLayerRecordAt(i, record))
            records.push_back(record);
    }
    // The pass's viewer stands where the layers would otherwise find the main one.
    IViewer* viewers[4] = {viewer, renderer->GetViewer(1), renderer->GetViewer(2), renderer->GetViewer(3)};
    auto draw = [&](const std::vector<IRenderLayer*>& list) {
        for (IRenderLayer* layer : list)
            for (const cRenderer::LayerRecord& record : records)
                if (record.mLayer == layer && (record.mFlags & kLayerEnabled)) {
                    // Stopping at the first enabled record draws a layer once per list entry, even
                    // if it has several records.
                    layer->Render(record.mValue, record.mOrder, viewers, nullptr);
                    break;
                }
    };
    draw(pass.mLayers->mScene);
    draw(pass.mLayers->mOrder10);
    draw(pass.mLayers->mOverlay);
}

} // namespace OV::Graphics
