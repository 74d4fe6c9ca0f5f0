#pragma once
// cWebKitGlyphCacheProxy: the text library's glyph cache as the web engine sees it. Made
// without a cache, it makes its own in-memory one over the text library's allocator
// (texture size 1024, format 8-bit alpha, growing) and ends it with itself. The latest proxy
// made is the current one, whose cache fonts render their glyphs into.
//
// A glyph found or placed comes back in the engine's record: its texture goes into the info
// object the record already holds, or into a new one, and its rectangle is copied.

#include "compat/webengine/WebEngine.h"

namespace ZoText {
class IGlyphCache;
}

class cWebKitGlyphCacheProxy final : public ZoWebKit::IWebGlyphCache
{
public:
    explicit cWebKitGlyphCacheProxy(ZoText::IGlyphCache* cache = nullptr);
    ~cWebKitGlyphCacheProxy() override;
    cWebKitGlyphCacheProxy(const cWebKitGlyphCacheProxy&) = delete;
    cWebKitGlyphCacheProxy& operator=(const cWebKitGlyphCacheProxy&) = delete;

    ZoWebKit::IWebTextureInfo* GlyphTexture(uint32_t index) override;
    bool FindGlyph(ZoWebKit::IWebFont* font, uint16_t glyph, ZoWebKit::WebCachedGlyph& out) override;
    bool AddGlyph(ZoWebKit::IWebFont* font, uint16_t glyph, const void* pixels, uint32_t width, uint32_t height,
                  uint32_t stride, uint32_t format, ZoWebKit::WebCachedGlyph& out) override;
    bool EndUpdate(ZoWebKit::IWebTextureInfo* texture) override;

    // The cache (null when none could be made).
    ZoText::IGlyphCache* Cache() const { return mCache; }
    bool OwnsCache() const { return mOwnsCache; }
    // The latest live proxy, or null.
    static cWebKitGlyphCacheProxy* Current();

private:
    ZoText::IGlyphCache* mCache;
    bool mOwnsCache = false;
};
