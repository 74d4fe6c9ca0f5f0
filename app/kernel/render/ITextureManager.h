#pragma once
// What the kernel uses of the renderer's texture manager (App service slot 15,
// GetTextureManager): a texture by key, with a use reference for the caller. The slot holds
// an ITextureManager pointer.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class ITexture
{
public:
    static constexpr uint32_t kFlagLoaded = 1; // bit 0 of the flags: the data has arrived

    virtual uint32_t GetFlags() const = 0;
    // Gives back a use reference the texture manager handed out.
    virtual void ReleaseUse() = 0;

protected:
    ~ITexture() = default;
};

class ITextureManager
{
public:
    // The texture of the key (the caller holds one use reference on it), or null.
    virtual ITexture* GetTexture(Zo::ResourceKey key, uint32_t flags) = 0;
    // Writes a modified texture's resource to target (a database; null: the resource
    // manager's choice), through the job system when asynchronous; true at once when the
    // texture is not modified. A manager that cannot save answers false.
    virtual bool SaveTexture(ITexture* /*texture*/, void* /*target*/, bool /*asynchronous*/) { return false; }

protected:
    ~ITextureManager() = default;
};
