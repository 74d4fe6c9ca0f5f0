/*
 * Serves images from memory to code that asks a resource manager for them. AddImage stores an
 * image under its instance, and GetResource finds it again if the key's type matches as well.
 */
#pragma once
// A resource manager for the scene renderers' tests: images by instance, got at once.

#include "app/resources/ResourceManager.h"
#include "graphics/core/textures/ImageData.h"

#include <cstdint>
#include <cstring>
#include <map>

class SceneResources : public ResourceManager
{
public:
    ~SceneResources() override
    {
        for (auto& [instance, image] : mImages)
            image->Release();
    }
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        // Failed requests count too.
        ++mAsked;
        const auto it = mImages.find(key.mInstance);
        if (it == mImages.end() || key.mType != mType)
            return false;
        // The caller gets a reference of its own; the map keeps the one AddImage took, which the
        // destructor releases.
        it->second->AddRef();
        *object = it->second;
        return true;
    }
    // A 32-bit image of the texels (row by row).
    void AddImage(uint32_t instance, uint32_t width, uint32_t height, const uint32_t* texels, size_t count)
    {
        auto* image = new cImageData(2);
        image->AddRef();
        image->mWidth = width;
        image->mHeight = height;
        image->mPixels.resize(count * 4);
        // memcpy must not be given a null pointer even for zero bytes, so an empty image skips it.
        if (count)
            std::memcpy(image->mPixels.data(), texels, count * 4);
        mImages[instance] = image;
    }
    std::map<uint32_t, cImageData*> mImages;
    uint32_t mType = 0x03E421ED;
    int mAsked = 0;
};
