#pragma once
// Textures of given sizes for the widget tests: a texture manager that answers a texture by the
// key's instance, whatever its group, for the UI images the windows load.

#include "app/kernel/render/ITextureManager.h"
#include "graphics/core/textures/Texture.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <cstdint>
#include <map>
#include <memory>

namespace EditorWidgetsTest {

class cFakeTexture final : public cTexture
{
public:
    cFakeTexture(uint16_t width, uint16_t height)
    {
        mRasterRecord.width = width;
        mRasterRecord.height = height;
        mRaster = &mRasterRecord;
        mUseCount = 1;
    }
    tz::graphics::Raster mRasterRecord{};
};

// Textures by instance, whatever the group.
class cFakeTextureManager final : public ITextureManager
{
public:
    ::ITexture* GetTexture(Zo::ResourceKey key, uint32_t) override
    {
        const auto found = mTextures.find(key.mInstance);
        if (found == mTextures.end())
            return nullptr;
        found->second->AddUse();
        return found->second.get();
    }
    std::map<uint32_t, std::unique_ptr<cFakeTexture>> mTextures;
};

} // namespace EditorWidgetsTest
