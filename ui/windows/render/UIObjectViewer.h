#pragma once
// The program's viewer of a layered object or a model view: a cViewer with a perspective
// camera over the back buffer, as IUIObjectViewer. Without a graphics device the camera cannot
// be made and the viewer is absent (GetViewer answers null, so nothing draws through it).

#include "graphics/world/Viewer.h"
#include "ui/windows/render/UILayeredObject.h"

namespace OV::UI {

class cUIObjectViewer final : public IUIObjectViewer
{
public:
    cUIObjectViewer();
    ~cUIObjectViewer() override;
    cUIObjectViewer(const cUIObjectViewer&) = delete;
    cUIObjectViewer& operator=(const cUIObjectViewer&) = delete;

    IViewer* GetViewer() override { return mReady ? &mViewer : nullptr; }
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void SetAspectRatio(float ratio) override;
    // The given viewer's camera, projection, targets and viewport (a viewer that is not a
    // cViewer, or this one, changes nothing).
    void CopyViewerSettings(IViewer* given) override;
    bool IsReady() const { return mReady; }
    cViewer& GetCameraViewer() { return mViewer; }

private:
    cViewer mViewer;
    bool mReady = false;
};

} // namespace OV::UI
