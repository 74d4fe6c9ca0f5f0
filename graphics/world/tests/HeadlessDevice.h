#pragma once
// The headless Direct3D 9 device installed as the graphics core's device, with the core's
// shader-data table and the engine's shader-data state fresh, for tests and benchmarks (no
// test framework needed).

#include <cstdint>
#include <functional>
#include <vector>

class IDirect3D9;
class IDirect3DDevice9;

struct HeadlessDevice
{
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

// A 640 x 480 windowed device; false (and nothing installed) when it cannot be made. vulkan:
// the device draws through Vulkan (creation fails without a Vulkan device).
bool StartHeadlessDevice(HeadlessDevice& out, bool vulkan = false);
void StopHeadlessDevice(HeadlessDevice& device);
// The device's back buffer as the core's back-buffer raster (640 x 480, 32 bits), so that
// viewers can begin an update on it; DetachBackBuffer lets it go with the core's targets.
void AttachBackBuffer(const HeadlessDevice& device);
void DetachBackBuffer();
// The device's render target 0 read back as 32-bit words in its own format (X8R8G8B8 or
// A8R8G8B8), top row first (empty when it cannot be read).
std::vector<uint32_t> ReadBackBufferPixels(IDirect3DDevice9* device, uint32_t width, uint32_t height);
// One frame: the scene begun, the back buffer cleared to the colour (ARGB), the drawing done,
// the scene ended and presented; then the back buffer read back as RGB words (alpha cleared),
// top row first (empty when a step fails).
std::vector<uint32_t> DrawFrameRGB(IDirect3DDevice9* device, uint32_t clearArgb, uint32_t width, uint32_t height,
                                   const std::function<void()>& draw);
// The RGB word at (x, y) of a frame width pixels wide; 0xDEAD when the frame is empty.
uint32_t FramePixel(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t x, uint32_t y);
