#pragma once
// cOrthoViewsLayer: a model world drawn through one orthographic viewer into several viewports
// of one target (a sheet of views, e.g. a model's impostor atlas): each view clears its own
// viewport and draws the world from its camera (drawn whether or not the world is enabled for
// the frame's scene). The layer owns its viewer; the world is referenced while the layer lives.

#include "graphics/core/maths/Matrix.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/lighting/bake/BakeJob.h"

#include <cstdint>
#include <memory>
#include <vector>

class cModelWorld;
class cViewer;
namespace tz::graphics {
struct Raster;
}

namespace Bake {

// One view: its viewport (x, y, width, height) in the target and its camera matrix (rows:
// right, forward, up, eye).
struct OrthoView
{
    int32_t mViewport[4] = {};
    Matrix4 mCamera;
};

struct OrthoViewsRequest
{
    // The parallel window: view-space x in [-mHalfWidth, mHalfWidth] and z in
    // [-mHalfHeight, mHalfHeight] fill the viewport.
    float mHalfWidth = 1.0f;
    float mHalfHeight = 1.0f;
    float mNear = 0.0001f;
    float mFar = 1.0f;
    int32_t mPass = 0;
    float mClear[4] = {0, 0, 0, 0};
    std::vector<OrthoView> mViews;
};

class cOrthoViewsLayer final : public cBakeJob
{
public:
    // The world is referenced; false from IsReady when the viewer cannot be made.
    cOrthoViewsLayer(cModelWorld* world, const OrthoViewsRequest& request);
    bool IsReady() const { return mViewer != nullptr; }
    // The target drawn into: a key of the render-target manager, or (for a target the caller
    // owns) a colour raster with its depth raster (null: the viewer's depth target).
    void SetTarget(const RenderTargetHandle& key) { mKey = key; }
    void SetTargetRasters(tz::graphics::Raster* colour, tz::graphics::Raster* depth)
    {
        mColour = colour;
        mDepth = depth;
    }
    void Render(uint32_t flags, uint32_t reserved, IViewer* const* viewers, FrameStatistics* context) override;
    // Views drawn by the last Render (a view whose update cannot begin is not drawn).
    uint32_t GetViewsDrawn() const { return mViewsDrawn; }

private:
    ~cOrthoViewsLayer() override;

    cModelWorld* mWorld = nullptr;
    OrthoViewsRequest mRequest;
    std::unique_ptr<cViewer> mViewer;
    RenderTargetHandle mKey;
    tz::graphics::Raster* mColour = nullptr;
    tz::graphics::Raster* mDepth = nullptr;
    uint32_t mViewsDrawn = 0;
};

} // namespace Bake
