#pragma once
// Which back end new devices draw with, for the program's start-up (without the Direct3D
// types): the recording one (state, memory and the call log, no pixels), Vulkan when a Vulkan
// device is found (else recording, with one line saying so), or Vulkan only (creating the
// device fails without one).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace compat::d3d9 {

enum class eRenderer
{
    kRecord,
    kAuto,
    kVulkan,
};

// Sets the configuration's back end (Config::renderer).
void SetRenderer(eRenderer renderer);

// Sets how many calls the device call log keeps (Config::callLogLimit); 0 records none and
// drops what is logged. The running program reads no call log and keeps none.
void SetCallLogLimit(size_t limit);

// What the last device creation said about its back end: "renderer: drawing through Vulkan
// on <device>" or "renderer: no Vulkan device (<why>); recording only"; empty before.
const std::string& RendererLine();

// The frame Present finishes: the back buffer's bytes (rows of pitch bytes, top row first,
// in the back buffer's Direct3D format). A window layer hands it to the screen, a capture
// writes it to a file; without either the back buffer stays readable through the device.
struct PresentedFrame
{
    uint32_t width = 0, height = 0, pitch = 0;
    uint32_t format = 0;
    const uint8_t* bytes = nullptr;
    void* window = nullptr; // the window Present named, else the device's
    uint32_t number = 0;    // 1 for the device's first Present
    bool shown = false;     // the layer showed it in the window itself, through a Vulkan swap chain
};
using PresentHook = void (*)(const PresentedFrame& frame, void* user);
// Every device's Present calls hook (null: none) with each finished frame. With shownBytes
// false, a frame the layer showed itself comes without its bytes (null): the back buffer is not
// read back for it, so that the device need not finish the frame's work at its present.
void SetPresentHook(PresentHook hook, void* user, bool shownBytes = true);

// How the Vulkan back end shows frames in the desktop's windows: the instance extensions a
// window surface needs and the call that makes one (a VkSurfaceKHR, as its 64-bit handle) on
// the process's Vulkan instance (a VkInstance) for a window (an HWND). Present then shows the
// back buffer through a swap chain on the window's surface, with v-sync unless the device
// asked for D3DPRESENT_INTERVAL_IMMEDIATE, made again when the window's size changes; where no
// surface or swap chain can be made the present hook alone shows the frame. The instance is
// made once for the process: set this before the first device.
struct WindowSurfaceHook
{
    std::vector<std::string> instanceExtensions;
    bool (*makeSurface)(void* instance, void* window, void* user, uint64_t* surface) = nullptr;
    void* user = nullptr;
};
void SetWindowSurfaceHook(WindowSurfaceHook hook);
// The window (an HWND) is going: every device's swap chain and surface on it go now, before
// the window (a later Present to it makes them again).
void ForgetWindowSurface(void* window);

} // namespace compat::d3d9
