/*
 * Forwards the web engine's texture calls to the glyph texture the proxy currently points at,
 * answering 0 or null when it points at none. Assign reuses a proxy already in the glyph by
 * swapping its texture.
 */
#include "web/webkit/WebKitTextureInfoProxy.h"

#include "Core/AxlKernel/memory/CoreAllocatorNew.h"
#include "text/TextEngine.h"

cWebKitTextureInfoProxy* cWebKitTextureInfoProxy::Create(ZoText::IGlyphTexture* texture)
{
    return Zo::NewObjectWithCoreAllocator<cWebKitTextureInfoProxy>(ZoText::GetAllocator(),
                                                                   "TextWrapper: TextureInfo Proxy", texture);
}

void cWebKitTextureInfoProxy::Assign(ZoWebKit::WebCachedGlyph& out, ZoText::IGlyphTexture* texture)
{
    // A null pointer fails the cast as well, so an empty glyph gets a new proxy.
    if (auto* existing = dynamic_cast<cWebKitTextureInfoProxy*>(out.texture))
        existing->SetGlyphTexture(texture);
    else
        out.texture = Create(texture);
}

// Frees the proxy itself, which must not be used afterwards; the texture's count is left as it is.
void cWebKitTextureInfoProxy::Destroy() { Zo::DeleteObjectWithCoreAllocator(this); }

int32_t cWebKitTextureInfoProxy::AddRef() { return mTexture ? mTexture->AddRef() : 0; }
int32_t cWebKitTextureInfoProxy::Release() { return mTexture ? mTexture->Release() : 0; }
uint32_t cWebKitTextureInfoProxy::Size() const { return mTexture ? mTexture->Size() : 0; }
uint32_t cWebKitTextureInfoProxy::Format() const { return mTexture ? mTexture->Format() : 0; }
uint32_t cWebKitTextureInfoProxy::Stride() const { return mTexture ? mTexture->Stride() : 0; }
const uint8_t* cWebKitTextureInfoProxy::Data() const { return mTexture ? mTexture->Data() : nullptr; }
