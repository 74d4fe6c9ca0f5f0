#include "app/shell/DesktopLayers.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/win32/DesktopPresent.h"

namespace {

// The Direct3D layer's back buffer, shown in the window by a CPU blit.
void ShowFrame(void* window, const void* pixels, uint32_t pitch, uint32_t width, uint32_t height, D3DFORMAT format)
{
    if (format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8)
        Win32Layer::PresentPixels(window, pixels, pitch, width, height);
}

} // namespace

void UseDesktopPresent(bool use)
{
    if (use)
        compat::d3d9::SetPresentTarget(&ShowFrame);
    else if (compat::d3d9::GetPresentTarget() == &ShowFrame)
        compat::d3d9::SetPresentTarget(nullptr);
}
