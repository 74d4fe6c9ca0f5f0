#include "app/shell/DesktopLayers.h"

#include "app/kernel/AppLog.h"

#include "compat/d3d9/RendererChoice.h"
#include "compat/dsound/SoundCard.h"
#include "compat/win32/Desktop.h"
#include "compat/win32/DesktopPresent.h"
#include "compat/xinput/Controllers.h"

#include <string>

namespace {

constexpr uint32_t kA8R8G8B8 = 21, kX8R8G8B8 = 22;

void LayerLog(const char* line)
{
    AppLog("%s", line);
}

// Each finished frame of the Direct3D layer: shown already through the layer's swap chain on
// the window's Vulkan surface, else by a CPU blit. The log says how, when that changes.
void ShowFrame(const compat::d3d9::PresentedFrame& frame, void*)
{
    static int shownBy = 0; // 1 the swap chain, 2 the blit
    if (frame.format != kA8R8G8B8 && frame.format != kX8R8G8B8)
        return;
    if (frame.shown)
        Win32Layer::NotePresentedFrame(frame.bytes, frame.pitch, frame.width, frame.height);
    else if (!Win32Layer::PresentPixels(frame.window, frame.bytes, frame.pitch, frame.width, frame.height))
        return;
    const int now = frame.shown ? 1 : 2;
    if (now != shownBy)
        AppLog("present: frames shown %s", frame.shown ? "through a Vulkan swap chain on the window's surface"
                                                       : "by a CPU blit of the back buffer");
    shownBy = now;
}

bool MakeSurface(void* instance, void* window, void*, uint64_t* surface)
{
    return Win32Layer::MakeVulkanSurface(instance, window, surface);
}

} // namespace

cDesktopLayers StartDesktopLayers()
{
    cDesktopLayers started;
    std::string error;
    Win32Layer::SetDesktopLogSink(&LayerLog);
    started.mWindow = Win32Layer::StartDesktop(&error);
    if (started.mWindow) {
        // A frame shown through the swap chain needs its bytes only where they are written out.
        compat::d3d9::SetPresentHook(&ShowFrame, nullptr, Win32Layer::PresentedFramesNoted());
        Win32Layer::SetDesktopWindowGoing(&compat::d3d9::ForgetWindowSurface);
        // The Vulkan instance is made with the first device: its window surfaces are set up first.
        std::vector<std::string> extensions = Win32Layer::VulkanSurfaceExtensions();
        const bool surfaces = !extensions.empty();
        if (surfaces)
            compat::d3d9::SetWindowSurfaceHook({std::move(extensions), &MakeSurface, nullptr});
        AppLog("desktop window: SDL video on %s, frames shown %s", Win32Layer::DesktopDriver().c_str(),
               surfaces ? "through a Vulkan swap chain where the window has a surface, else by a CPU blit"
                        : "by a CPU blit of the back buffer (SDL has no Vulkan here)");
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
    compat::dsound::SetLogSink(&LayerLog);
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
    compat::d3d9::SetWindowSurfaceHook({});
    Win32Layer::StopDesktop(); // the windows go first, their surfaces before them
    Win32Layer::SetDesktopWindowGoing(nullptr);
    Win32Layer::SetDesktopLogSink(nullptr);
}
