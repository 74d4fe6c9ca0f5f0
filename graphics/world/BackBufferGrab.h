#pragma once
// Grabs the whole back buffer as width x height pixels of 4 bytes (B, G, R, A in memory), rows
// top to bottom: a direct copy when the back buffer already has that size in a 32-bit colour
// format, else a linear-filtered stretch into the capture texture and a copy of that. The
// grabber keeps the capture texture (render target, back buffer's format) and the read-back
// surface between grabs; Release lets them go.

#include <cstdint>

class IDirect3DDevice9;
class IDirect3DSurface9;
class IDirect3DTexture9;

namespace OV::Graphics {

class cBackBufferGrabber
{
public:
    static constexpr uint32_t kCaptureTextureId = 0x097ECC28;

    cBackBufferGrabber() = default;
    ~cBackBufferGrabber() { Release(); }
    cBackBufferGrabber(const cBackBufferGrabber&) = delete;
    cBackBufferGrabber& operator=(const cBackBufferGrabber&) = delete;

    // The driver's device and back buffer; false when there is none or it cannot be read.
    bool Grab(uint8_t* pixels, uint32_t width, uint32_t height);
    // The same on a given device and source surface.
    bool Grab(IDirect3DDevice9* device, IDirect3DSurface9* back, uint8_t* pixels, uint32_t width, uint32_t height);
    void Release();
    // Whether the last grab went through the capture texture.
    bool Stretched() const { return mStretched; }

private:
    IDirect3DTexture9* mpTexture = nullptr;
    IDirect3DSurface9* mpCopy = nullptr;
    uint32_t mWidth = 0, mHeight = 0, mFormat = 0;
    bool mStretched = false;
};

} // namespace OV::Graphics
