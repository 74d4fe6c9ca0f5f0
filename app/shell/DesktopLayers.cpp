#include "app/shell/DesktopLayers.h"

#include "app/shell/AppLog.h"

#include "compat/d3d9/RendererChoice.h"
#include "compat/dsound/SoundCard.h"
#include "compat/win32/Desktop.h"
#include "compat/win32/DesktopPresent.h"
#include "compat/xinput/Controllers.h"

#include <string>

namespace {

constexpr uint32_t kA8R8G8B8 = 21, kX8R8G8B8 = 22;

void SoundLog(const char* line)
{
    AppLog("%s", line);
}

// Each finished frame of the Direct3D layer, shown in its window by a CPU blit.
void ShowFrame(const compat::d3d9::PresentedFrame& frame, void*)
{
    if (frame.format == kA8R8G8B8 || frame.format == kX8R8G8B8)
        Win32Layer::PresentPixels(frame.window, frame.bytes, frame.pitch, frame.width, frame.height);
}

} // namespace

cDesktopLayers StartDesktopLayers()
{
    cDesktopLayers started;
    std::string error;
    started.mWindow = Win32Layer::StartDesktop(&error);
    if (started.mWindow) {
        compat::d3d9::SetPresentHook(&ShowFrame, nullptr);
        AppLog("desktop window: SDL video on %s, frames shown by a CPU blit of the back buffer",
               Win32Layer::DesktopDriver().c_str());
    }
    else
        AppLog("desktop window: no display (%s), the window layer stays headless", error.c_str());
    error.clear();
    started.mPads = XInputLayer::StartControllers(&error);
    if (started.mPads)
        AppLog("game pads: SDL game controllers");
    else
        AppLog("game pads: none (%s), the controller slots stay empty", error.c_str());
    // The sound layer's own line says when there is no device.
    compat::dsound::SetLogSink(&SoundLog);
    started.mSound = compat::dsound::StartSoundCard(&error);
    if (started.mSound)
        AppLog("sound card: SDL audio on %s", compat::dsound::SoundCardDriver().c_str());
    return started;
}

void StopDesktopLayers()
{
    compat::dsound::StopSoundCard();
    compat::dsound::SetLogSink(nullptr);
    XInputLayer::StopControllers();
    compat::d3d9::SetPresentHook(nullptr, nullptr);
    Win32Layer::StopDesktop();
}
