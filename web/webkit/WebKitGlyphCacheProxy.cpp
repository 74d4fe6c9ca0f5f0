/*
 * Translates the engine's glyph-cache calls into calls on a text-library cache. Finding and adding
 * both turn the engine's font into a key through FontId, ask the cache, and hand the answer to
 * CopyOut. The constructor publishes the proxy in gCurrent, which the font server proxy reads when
 * it makes its own server.
 */
#include "web/webkit/WebKitGlyphCacheProxy.h"

#include "web/webkit/WebKitFontProxy.h"
#include "web/webkit/WebKitTextureInfoProxy.h"

#include "text/TextEngine.h"

using namespace ZoWebKit;

namespace {

cWebKitGlyphCacheProxy* gCurrent = nullptr;

// The cache's key of a font: the text-library font behind the engine's font object.
bool FontId(IWebFont* font, uintptr_t& id)
{
    // A null font, or one that is not a cWebKitFontProxy, fails the cast and has no key.
    auto* proxy = dynamic_cast<cWebKitFontProxy*>(font);
    if (proxy == nullptr || proxy->Font() == nullptr)
        return false;
    // The key is the font's address, so two proxies over one font share their cached glyphs.
    id = reinterpret_cast<uintptr_t>(proxy->Font());
    return true;
}

void CopyOut(const ZoText::CachedGlyph& cached, WebCachedGlyph& out)
{
    cWebKitTextureInfoProxy::Assign(out, cached.mTexture);
    out.uMin = cached.mUMin;
    out.vMin = cached.mVMin;
    out.uMax = cached.mUMax;
    out.vMax = cached.mVMax;
}

} // namespace

cWebKitGlyphCacheProxy::cWebKitGlyphCacheProxy(ZoText::IGlyphCache* cache) : mCache(cache)
{
    if (mCache == nullptr)
    {
        ZoText::ITextEngine* engine = ZoText::GetTextEngine();
        mCache = engine ? engine->CreateMemoryGlyphCache(ZoText::GetAllocator()) : nullptr;
        if (mCache)
        {
            mCache->SetOption(ZoText::IGlyphCache::kOptionTextureSize, 1024);
            mCache->SetOption(ZoText::IGlyphCache::kOptionTextureFormat, 8);
            mCache->SetOption(ZoText::IGlyphCache::kOptionAutoGrow, 1);
            mOwnsCache = true;
        }
    }
    // This happens even when no cache could be made, so users of Current() must check Cache() as
    // well.
    gCurrent = this;
}

cWebKitGlyphCacheProxy::~cWebKitGlyphCacheProxy()
{
    if (mOwnsCache)
    {
        mCache->Shutdown();
        mCache->Release();
    }
    // A newer proxy may already have taken over, and ending an older one must not clear it.
    if (gCurrent == this)
        gCurrent = nullptr;
}

cWebKitGlyphCacheProxy* cWebKitGlyphCacheProxy::Current() { return gCurrent; }

IWebTextureInfo* cWebKitGlyphCacheProxy::GlyphTexture(uint32_t index)
{
    ZoText::IGlyphTexture* texture = mCache ? mCache->GetTexture(index) : nullptr;
    return texture ? cWebKitTextureInfoProxy::Create(texture) : nullptr;
}

bool cWebKitGlyphCacheProxy::FindGlyph(IWebFont* font, uint16_t glyph, WebCachedGlyph& out)
{
    uintptr_t id = 0;
    ZoText::CachedGlyph cached;
    // On any failure out is left as the caller passed it.
    if (!mCache || !FontId(font, id) || !mCache->GetGlyph(id, glyph, cached))
        return false;
    CopyOut(cached, out);
    return true;
}

bool cWebKitGlyphCacheProxy::AddGlyph(IWebFont* font, uint16_t glyph, const void* pixels, uint32_t width,
                                      uint32_t height, uint32_t stride, uint32_t format, WebCachedGlyph& out)
{
    uintptr_t id = 0;
    ZoText::CachedGlyph cached;
    if (!mCache || !FontId(font, id) || !mCache->AddGlyph(id, glyph, pixels, width, height, stride, format, cached))
        return false;
    CopyOut(cached, out);
    return true;
}

bool cWebKitGlyphCacheProxy::EndUpdate(IWebTextureInfo* texture)
{
    auto* info = dynamic_cast<cWebKitTextureInfoProxy*>(texture);
    return mCache && mCache->EndUpdate(info ? info->GlyphTexture() : nullptr);
}
