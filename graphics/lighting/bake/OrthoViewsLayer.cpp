#include "graphics/lighting/bake/OrthoViewsLayer.h"

#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"

namespace Bake {

cOrthoViewsLayer::cOrthoViewsLayer(cModelWorld* world, const OrthoViewsRequest& request)
    : mWorld(world), mRequest(request)
{
    if (mWorld)
        mWorld->AddRef();
    auto viewer = std::make_unique<cViewer>();
    if (!viewer->Initialize(true))
        return;
    viewer->SetNearClip(mRequest.mNear);
    viewer->SetFarClip(mRequest.mFar);
    viewer->SetParallelViewWindow(mRequest.mHalfWidth, mRequest.mHalfHeight);
    viewer->SetRenderPass(mRequest.mPass, 0);
    viewer->SetClearColor(mRequest.mClear);
    mViewer = std::move(viewer);
}

cOrthoViewsLayer::~cOrthoViewsLayer()
{
    if (mViewer)
        mViewer->Shutdown();
    if (mWorld)
        mWorld->Release();
}

void cOrthoViewsLayer::Render(uint32_t flags, uint32_t, IViewer* const* viewers, FrameStatistics* context)
{
    mViewsDrawn = 0;
    if (!mViewer)
        return;
    if (mColour) {
        mViewer->SetRenderTargetRaster(mColour, false, 0);
        if (mDepth)
            mViewer->SetDepthTarget(mDepth);
    } else {
        BindTarget(mViewer.get(), mKey, false);
    }
    // A bake's world is kept out of the frame's scene (not enabled); its sheet draws it
    // all the same, and leaves it as it was.
    for (const OrthoView& view : mRequest.mViews) {
        mViewer->SetViewportXYWH(view.mViewport[0], view.mViewport[1], view.mViewport[2], view.mViewport[3]);
        mViewer->SetCameraMatrix(view.mCamera);
        // Each view clears only its own viewport, so the others' pixels stay.
        if (!mViewer->BeginUpdate())
            continue;
        mViewer->ClearTargets(IViewer::kClearAll);
        mViewer->EndUpdate();
        if (mWorld) {
            IViewer* use[4] = {mViewer.get(), viewers ? viewers[1] : nullptr, viewers ? viewers[2] : nullptr,
                               viewers ? viewers[3] : nullptr};
            mWorld->RenderWhetherEnabled(flags, use, context);
        }
        ++mViewsDrawn;
    }
}

} // namespace Bake
