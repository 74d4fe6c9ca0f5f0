#pragma once
// The desktop back end's frame blit, apart from windows.h so that the Direct3D layer's side
// can include it with its own headers.

#include <cstdint>
#include <string>
#include <vector>

namespace Win32Layer {

// The Vulkan instance extensions a surface on the desktop's windows needs, as SDL names them;
// empty without the desktop or where SDL has no Vulkan. Loads SDL's Vulkan library once
// (StopDesktop lets it go).
std::vector<std::string> VulkanSurfaceExtensions();

// Makes a Vulkan surface (a VkSurfaceKHR, as its 64-bit handle) on instance (a VkInstance made
// with those extensions) for the desktop window of the window (an HWND). False when the window
// has no desktop window made for Vulkan, the call is not on the back end's thread or SDL
// refuses.
bool MakeVulkanSurface(void* instance, void* window, uint64_t* surface);

// What PresentPixels does besides showing the frame: with QM_PRESENTED_FRAME naming a file,
// the frame is written there when it differs from the one before (binary PPM). For frames
// shown another way (a swap chain).
void NotePresentedFrame(const void* pixels, uint32_t pitch, uint32_t width, uint32_t height);
// True when NotePresentedFrame writes frames (QM_PRESENTED_FRAME names a file): frames shown
// another way need their bytes only then.
bool PresentedFramesNoted();

// Called with the window (an HWND) just before its desktop window goes (the window destroyed,
// the layer reset or the desktop stopped), so that what was made on it (a Vulkan surface) goes
// first. Null: nothing is called.
using DesktopWindowGoing = void (*)(void* window);
void SetDesktopWindowGoing(DesktopWindowGoing hook);

// Shows a frame of 32-bit pixels (B, G, R, X in memory, as D3DFMT_X8R8G8B8 and A8R8G8B8 lay
// them out) in the desktop window of the window (an HWND), scaled to its client area: the Direct3D layer's
// present by CPU blit. False when the window has no desktop window, the call is not on the
// back end's thread or the desktop cannot take the frame. With QM_PRESENTED_FRAME naming a
// file, every frame that differs from the one before is also written there (binary PPM).
bool PresentPixels(void* window, const void* pixels, uint32_t pitch, uint32_t width, uint32_t height);

} // namespace Win32Layer
