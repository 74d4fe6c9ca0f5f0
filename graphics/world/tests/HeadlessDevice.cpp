/*
 * Creates a small windowed Direct3D 9 device, registers it in the graphics core's driver record,
 * and draws and reads back frames on it. StartHeadlessDevice and StopHeadlessDevice bracket all
 * other use; AttachBackBuffer and DetachBackBuffer belong between them, since both work on the
 * same driver record. DrawFrameRGB runs a whole frame and hands over to ReadBackBufferPixels,
 * whose words FramePixel then looks up.
 */
#include "graphics/world/tests/HeadlessDevice.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/RendererChoice.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/system/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>

bool StartHeadlessDevice(HeadlessDevice& out, bool vulkan)
{
    // The configuration outlives a device, so it is reset before the renderer is chosen; a Vulkan
    // choice from an earlier start does not carry over.
    compat::d3d9::ResetConfig();
    if (vulkan)
        compat::d3d9::SetRenderer(compat::d3d9::eRenderer::kVulkan);
    tz::graphics::ResetDriverState();
    out.d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!out.d3d)
        return false;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    // The copy swap effect leaves the back buffer intact after Present, which DrawFrameRGB needs
    // because it presents first and reads afterwards.
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = 1;
    if (out.d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &out.device) !=
        D3D_OK) {
        out.d3d->Release();
        out.d3d = nullptr;
        return false;
    }
    // The calls below take no device argument, so the driver record has to be filled before them.
    tz::graphics::Driver().device = out.device;
    tz::graphics::Driver().d3d = out.d3d;
    tz::graphics::RefreshDeviceInfo();
    tz::graphics::InitStateCache();
    // The chain stops at the first pool that does not return 1, so later pools are then not
    // initialised.
    const bool pools = tz::graphics::InitIndexRangePool() == 1 && tz::graphics::InitVertexRangePool() == 1 &&
                       tz::graphics::InitDynamicIndexBuffers() == 1 && tz::graphics::InitDynamicVertexBuffers() == 1;
    tz::graphics::InitPipelineRegistry();
    tz::graphics::InitShaderData();
    ResetShaderDataState();
    // Drops the calls made during start-up, so a test's log begins with its own.
    compat::d3d9::ClearCallLog();
    return pools;
}

void StopHeadlessDevice(HeadlessDevice& device)
{
    ResetShaderDataState();
    // Buffers and pools go in the reverse of their creation order, while the device still exists.
    tz::graphics::DestroyDynamicVertexBuffers();
    tz::graphics::DestroyDynamicIndexBuffers();
    tz::graphics::DestroyVertexRangePool();
    tz::graphics::DestroyIndexRangePool();
    tz::graphics::Driver().device = nullptr;
    tz::graphics::Driver().d3d = nullptr;
    tz::graphics::ResetDriverState();
    if (device.device)
        device.device->Release();
    if (device.d3d)
        device.d3d->Release();
    // Null pointers here make a second stop skip both releases.
    device = HeadlessDevice();
}

void AttachBackBuffer(const HeadlessDevice& device)
{
    IDirect3DSurface9* back = nullptr;
    if (!device.device || device.device->GetRenderTarget(0, &back) != D3D_OK)
        return;
    tz::graphics::Raster& b = tz::graphics::Driver().backBuffer;
    b.flags = tz::graphics::kRasterWindow;
    b.format = D3DFMT_X8R8G8B8;
    b.AttachSurface(back);
    // GetRenderTarget added a reference for this function; it is given back once the raster has
    // the surface.
    back->Release();
    b.width = 640;
    b.height = 480;
    b.bitsPerPixel = 32;
    b.levelCount = 1;
}

void DetachBackBuffer()
{
    tz::graphics::ReleaseTargets(); // the target cache holds surface references
    tz::graphics::Driver().backBuffer.DropResource();
}

std::vector<uint32_t> ReadBackBufferPixels(IDirect3DDevice9* device, uint32_t width, uint32_t height)
{
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (!device || device->GetRenderTarget(0, &back) != D3D_OK)
        return pixels;
    // The copy takes the render target's own format: the device copies between like surfaces only.
    D3DSURFACE_DESC description{};
    if (back->GetDesc(&description) == D3D_OK &&
        device->CreateOffscreenPlainSurface(width, height, description.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
            D3D_OK &&
        device->GetRenderTargetData(back, copy) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            pixels.resize(size_t(width) * height);
            // Rows are copied singly because Pitch may exceed the pixel bytes: at width 3 a row
            // has 12 bytes, but the next may start 16 bytes on.
            for (uint32_t y = 0; y < height; ++y)
                std::memcpy(&pixels[size_t(y) * width], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                            4 * size_t(width));
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    back->Release();
    return pixels;
}

std::vector<uint32_t> DrawFrameRGB(IDirect3DDevice9* device, uint32_t clearArgb, uint32_t width, uint32_t height,
                                   const std::function<void()>& draw)
{
    if (!device || device->BeginScene() != D3D_OK)
        return {};
    const bool cleared = device->Clear(0, nullptr, D3DCLEAR_TARGET, clearArgb, 1.0f, 0) == D3D_OK;
    if (cleared && draw)
        draw();
    // A scene that was begun is ended even when the clear failed and the drawing was skipped.
    const bool ended = device->EndScene() == D3D_OK;
    if (!cleared || !ended || device->Present(nullptr, nullptr, nullptr, nullptr) != D3D_OK)
        return {};
    std::vector<uint32_t> pixels = ReadBackBufferPixels(device, width, height);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFFu;
    return pixels;
}

uint32_t FramePixel(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t x, uint32_t y)
{
    // x is tested on its own because the index alone would accept it: at width 640, (640, 0) is
    // index 640, the first pixel of row 1.
    const size_t at = size_t(y) * width + x;
    return x < width && at < pixels.size() ? pixels[at] : 0xDEADu;
}
