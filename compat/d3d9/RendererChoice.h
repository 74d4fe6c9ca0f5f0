#pragma once
// Which back end new devices draw with, for the program's start-up (without the Direct3D
// types): the recording one (state, memory and the call log, no pixels), Vulkan when a Vulkan
// device is found (else recording, with one line saying so), or Vulkan only (creating the
// device fails without one).

#include <cstdint>
#include <string>

namespace compat::d3d9 {

enum class eRenderer
{
    kRecord,
    kAuto,
    kVulkan,
};

// Sets the configuration's back end (Config::renderer).
void SetRenderer(eRenderer renderer);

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
};
using PresentHook = void (*)(const PresentedFrame& frame, void* user);
// Every device's Present calls hook (null: none) with each finished frame.
void SetPresentHook(PresentHook hook, void* user);

} // namespace compat::d3d9
