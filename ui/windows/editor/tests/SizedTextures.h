#pragma once
// Textures of given sizes for the widget tests: a texture manager that answers a texture by the
// key's instance, whatever its type and group, for the UI images the windows load.

#include "ui/windows/testing/SizedTexture.h"

#include "app/kernel/render/ITextureManager.h"

#include <cstdint>
#include <map>
#include <memory>

namespace EditorWidgetsTest {

using cFakeTexture = UIWindowsTesting::cSizedTexture;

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
