#pragma once
// Which back end new devices draw with, for the program's start-up (without the Direct3D
// types): the recording one (state, memory and the call log, no pixels), Vulkan when a Vulkan
// device is found (else recording, with one line saying so), or Vulkan only (creating the
// device fails without one).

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

} // namespace compat::d3d9
