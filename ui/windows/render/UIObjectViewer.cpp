/*
 * Drives an owned cViewer behind one flag, the result of its initialization: when that failed, the
 * setters, the settings copy and the shutdown in the destructor do nothing, so callers need not
 * test for it first.
 */
#include "ui/windows/render/UIObjectViewer.h"

namespace OV::UI {

cUIObjectViewer::cUIObjectViewer() : mReady(mViewer.Initialize(false)) {}

cUIObjectViewer::~cUIObjectViewer()
{
    if (mReady)
        mViewer.Shutdown();
}

void cUIObjectViewer::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (mReady)
        mViewer.SetViewportXYWH(x, y, width, height);
}

void cUIObjectViewer::SetAspectRatio(float ratio)
{
    if (mReady && ratio > 0.0f)
        mViewer.SetAspectRatio(ratio);
}

void cUIObjectViewer::CopyViewerSettings(IViewer* given)
{
    auto* other = dynamic_cast<cViewer*>(given);
    if (mReady && other && other != &mViewer && other->GetCamera())
        mViewer.CopyFrom(*other, false, false);
}

} // namespace OV::UI
