#pragma once
// Internal: the drawing back end of a device, on Vulkan (Mesa's lavapipe where there is no
// graphics card). The device keeps its objects' memory and state mirror as the recording back
// end does; this back end mirrors what draws need on the Vulkan device and keeps the two in
// step: what the CPU wrote is uploaded before a draw reads it, what a draw wrote is read back
// before the CPU reads it.

#include "compat/d3d9/d3d9types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace compat::d3d9 {

class cDevice;
class cObjectBase;
class cSurface;
struct cLevel;

struct RendererStats
{
    uint64_t pipelineLookups = 0;
    uint64_t pipelinesMade = 0;
    uint64_t submits = 0;
    uint64_t images = 0; // images the renderer holds for the device's objects now
};

class cVulkanRenderer
{
public:
    // A renderer on the process's Vulkan device; null (with why) when there is none.
    static cVulkanRenderer* Create(std::string& deviceName, std::string& why);
    ~cVulkanRenderer();
    cVulkanRenderer(const cVulkanRenderer&) = delete;
    cVulkanRenderer& operator=(const cVulkanRenderer&) = delete;

    HRESULT Clear(cDevice& device, uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR colour, float z,
                  uint32_t stencil);
    // A draw the device has checked: indexed when indexCount is nonzero.
    HRESULT Draw(cDevice& device, D3DPRIMITIVETYPE type, uint32_t first, uint32_t count, int32_t baseVertex,
                 uint32_t instances, bool indexed);
    // Makes the memory of level index of owner (a texture or a stand-alone surface) hold what
    // draws wrote into it.
    void Download(cObjectBase* owner, size_t index);
    // Copies a rectangle of one surface into a rectangle of another of the same format on the
    // device: of the same size, the bytes as they are; of half the width and height, the top
    // left pixel of each 2 x 2. False (nothing done) for other sizes and where the device
    // cannot, e.g. for depth or compressed formats.
    bool CopySurface(cSurface* from, const RECT& a, cSurface* to, const RECT& b);
    // Shows the back buffer in the window through a swap chain on its surface (made through
    // the window-surface hook on first use, and again when the window's size or vsync
    // changes). False when the window has no surface or swap chain: the present hook shows it.
    // With ramped, the window shows those bytes (the back buffer's size and format, pitch as
    // the back buffer's level keeps it: the back buffer seen through the gamma ramp) in its
    // place; the back buffer keeps its pixels. Those bytes go up from ramped itself.
    bool PresentTo(cSurface* backBuffer, void* window, bool vsync, cLevel* ramped = nullptr);
    // The window is going: its swap chain and surface go first.
    void ForgetWindow(void* window);
    // Finishes the work recorded so far and waits for it.
    void Finish();
    // Sends the work recorded so far to the device without waiting for it: the next frame is
    // recorded while it runs. What reads its results (a read-back, an occlusion count) waits
    // for it; what it reads stays until it is done.
    void EndFrame();
    // A mark of the work recorded so far, and a wait until the work up to a mark is done (what
    // was recorded after it may still run).
    uint64_t WorkMark() const;
    void FinishUpTo(uint64_t mark);
    // Brings the driver's own threads back to the processors the calling thread may use (some
    // widen themselves to every processor once they run, after the device was made).
    void KeepDriverThreads();
    // Occlusion queries: a new count, its begin and end around draws, and the samples the
    // draws between them passed (the work is finished first); false for an unknown count or
    // one never ended.
    uint32_t NewOcclusion();
    void BeginOcclusion(uint32_t id);
    void EndOcclusion(uint32_t id);
    bool OcclusionResult(uint32_t id, uint64_t& samples);
    void ForgetOcclusion(uint32_t id);
    // The object is going: its Vulkan resources go with it.
    void Forget(cObjectBase* object);
    RendererStats Stats() const;

private:
    cVulkanRenderer() = default;
    struct cImpl;
    cImpl* m = nullptr;
};

} // namespace compat::d3d9
