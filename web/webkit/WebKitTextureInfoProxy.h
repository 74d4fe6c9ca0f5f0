#pragma once
// cWebKitTextureInfoProxy: a glyph texture of the text library as the web engine sees it.
// The proxy is the engine's (Destroy ends it); the texture stays the glyph cache's, and the
// engine counts its uses through AddRef and Release. Proxies come from the text library's
// allocator under "TextWrapper: TextureInfo Proxy".

#include "compat/webengine/WebEngine.h"

namespace ZoText {
class IGlyphTexture;
}

class cWebKitTextureInfoProxy final : public ZoWebKit::IWebTextureInfo
{
public:
    // A new proxy over texture, or null when memory runs out.
    static cWebKitTextureInfoProxy* Create(ZoText::IGlyphTexture* texture);
    // Puts texture into out's info object when out has one of ours, else into a new one
    // (out's texture null when that cannot be made).
    static void Assign(ZoWebKit::WebCachedGlyph& out, ZoText::IGlyphTexture* texture);

    explicit cWebKitTextureInfoProxy(ZoText::IGlyphTexture* texture) : mTexture(texture) {}
    ~cWebKitTextureInfoProxy() = default;

    void Destroy() override;
    int32_t AddRef() override;
    int32_t Release() override;
    uint32_t Size() const override;
    uint32_t Format() const override;
    uint32_t Stride() const override;
    const uint8_t* Data() const override;

    ZoText::IGlyphTexture* GlyphTexture() const { return mTexture; }
    void SetGlyphTexture(ZoText::IGlyphTexture* texture) { mTexture = texture; }

private:
    ZoText::IGlyphTexture* mTexture;
};
