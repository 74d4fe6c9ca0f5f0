#pragma once
// The kit's images and the textures they draw from, and the renderer that makes a kit texture
// of a device texture. All are reference-counted: a new object holds one reference, its
// creator's.

#include <cstdint>
#include <string>
#include <vector>

namespace FlashKit {

class cKitObject
{
public:
    int32_t AddRef() { return ++mRefCount; }
    int32_t Release()
    {
        const int32_t count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }
    int32_t GetRefCount() const { return mRefCount; }

protected:
    virtual ~cKitObject() = default;

private:
    int32_t mRefCount = 1;
};

class cKitTexture final : public cKitObject
{
public:
    cKitTexture(void* deviceTexture, uint32_t width, uint32_t height)
        : mpDeviceTexture(deviceTexture), mWidth(width), mHeight(height)
    {
    }
    void* GetDeviceTexture() const { return mpDeviceTexture; }
    // The renderer that made the texture points it at its new device texture (null while the
    // device is lost).
    void SetDeviceTexture(void* deviceTexture) { mpDeviceTexture = deviceTexture; }
    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }
    // A render target made on a device's surfaces: its colour surface is the device texture
    // above, and this its depth-stencil surface (null when it has none).
    void SetDepthSurface(void* depthSurface) { mpDepthSurface = depthSurface; }
    void* GetDepthSurface() const { return mpDepthSurface; }

private:
    void* mpDeviceTexture;
    void* mpDepthSurface = nullptr;
    uint32_t mWidth;
    uint32_t mHeight;
};

// An image of a size, drawn from a texture (none yet when made empty).
class cKitImage final : public cKitObject
{
public:
    cKitImage(uint32_t width = 0, uint32_t height = 0) : mWidth(width), mHeight(height) {}
    // Points the image at the texture (a reference held) with the size.
    void SetTexture(cKitTexture* texture, uint32_t width, uint32_t height)
    {
        if (texture)
            texture->AddRef();
        if (mpTexture)
            mpTexture->Release();
        mpTexture = texture;
        mWidth = width;
        mHeight = height;
    }
    cKitTexture* GetTexture() const { return mpTexture; }
    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }

private:
    ~cKitImage() override
    {
        if (mpTexture)
            mpTexture->Release();
    }
    cKitTexture* mpTexture = nullptr;
    uint32_t mWidth;
    uint32_t mHeight;
};

// The kit's image-loader state: the image of an image address ("img://..."), one reference
// for the caller, or null.
class IImageLoader
{
public:
    virtual cKitImage* LoadImage(const char* url) = 0;

protected:
    ~IImageLoader() = default;
};

class IKitRenderer
{
public:
    // A kit texture of the device texture (one reference), or null.
    virtual cKitTexture* CreateTexture(void* deviceTexture, uint32_t width, uint32_t height) = 0;
    // The device was lost: the renderer gives back what it made on it.
    virtual void ReleaseResources() = 0;
    // The device is back (or new): the renderer binds to it with the back buffer's size.
    virtual void Bind(uint32_t width, uint32_t height) = 0;

protected:
    ~IKitRenderer() = default;
};

} // namespace FlashKit
