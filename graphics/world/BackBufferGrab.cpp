/*
 * Copies the back buffer into caller memory through a system-memory surface that the processor can
 * lock. The short Grab finds the device and source surface, and the long one does the work: check
 * the format, rebuild the cached surfaces if size or format changed, stretch if the sizes differ,
 * read back, copy the rows. The cached size and format describe the read-back copy and the capture
 * texture together, so both are dropped at once.
 */
#include "graphics/world/BackBufferGrab.h"

#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>

namespace OV::Graphics {

namespace {

constexpr uint32_t kX8R8G8B8 = 22;

bool ReadSurface(IDirect3DSurface9* surface, uint8_t* pixels, uint32_t width, uint32_t height)
{
    D3DLOCKED_RECT locked{};
    if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
        return false;
    // Rows are copied one at a time because the surface's pitch may be larger than width * 4,
    // while the output is tightly packed.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(pixels + size_t(y) * width * 4, static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                    size_t(width) * 4);
    surface->UnlockRect();
    return true;
}

} // namespace

void cBackBufferGrabber::Release()
{
    if (mpCopy)
        mpCopy->Release();
    if (mpTexture)
        mpTexture->Release();
    mpCopy = nullptr;
    mpTexture = nullptr;
    // Zeroed so that the next grab sees a mismatch and creates its surfaces anew.
    mWidth = mHeight = mFormat = 0;
}

bool cBackBufferGrabber::Grab(uint8_t* pixels, uint32_t width, uint32_t height)
{
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    if (!device)
        return false;
    IDirect3DSurface9* back = tz::graphics::Driver().backBuffer.Surface();
    if (back)
        return Grab(device, back, pixels, width, height);
    if (device->GetRenderTarget(0, &back) != D3D_OK || !back)
        return false;
    const bool grabbed = Grab(device, back, pixels, width, height);
    // GetRenderTarget adds a reference that must be given back here; the driver's own surface
    // above is used without one.
    back->Release();
    return grabbed;
}

bool cBackBufferGrabber::Grab(IDirect3DDevice9* device, IDirect3DSurface9* back, uint8_t* pixels, uint32_t width,
                              uint32_t height)
{
    if (!device || !back || !pixels || width == 0 || height == 0)
        return false;
    D3DSURFACE_DESC desc{};
    if (back->GetDesc(&desc) != D3D_OK || (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != kX8R8G8B8))
        return false;
    // The capture texture and the read-back copy follow the recording size and the format.
    if (mWidth != width || mHeight != height || mFormat != uint32_t(desc.Format)) {
        // Clears the stored size first, so if the creation below fails the next grab tries again.
        Release();
        if (device->CreateOffscreenPlainSurface(width, height, desc.Format, D3DPOOL_SYSTEMMEM, &mpCopy, nullptr) !=
            D3D_OK)
            return false;
        mWidth = width;
        mHeight = height;
        mFormat = uint32_t(desc.Format);
    }
    mStretched = desc.Width != width || desc.Height != height;
    IDirect3DSurface9* source = back;
    IDirect3DSurface9* target = nullptr;
    if (mStretched) {
        // Created on the first grab that needs stretching, then reused until size or format
        // changes.
        if (!mpTexture && device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, desc.Format, D3DPOOL_DEFAULT,
                                                &mpTexture, nullptr) != D3D_OK) {
            mpTexture = nullptr;
            return false;
        }
        if (mpTexture->GetSurfaceLevel(0, &target) != D3D_OK || !target)
            return false;
        if (device->StretchRect(back, nullptr, target, nullptr, D3DTEXF_LINEAR) != D3D_OK) {
            target->Release();
            return false;
        }
        source = target;
    }
    // GetRenderTargetData neither scales nor converts, so source and copy must agree in size and
    // format, which the steps above ensure.
    const bool read = device->GetRenderTargetData(source, mpCopy) == D3D_OK && ReadSurface(mpCopy, pixels, width, height);
    if (target)
        target->Release();
    return read;
}

} // namespace OV::Graphics
