/*
 * Presents a text-engine font to the web engine, translating descriptions and metrics into the
 * engine's own structures. Create takes over the caller's font reference, and from then on AddRef
 * and Release move the proxy's count and the font's together. RenderGlyph locks a glyph image in
 * the font and hands its pixels to the current glyph cache proxy. Queries without a font answer
 * false or zero.
 */
#include "web/webkit/WebKitFontProxy.h"

#include "web/webkit/WebKitGlyphCacheProxy.h"
#include "web/webkit/WebKitTextureInfoProxy.h"

#include "Core/AxlKernel/memory/CoreAllocatorNew.h"
#include "text/TextEngine.h"

#include <cstring>

using namespace ZoWebKit;

WebFontDescription ToWebFontDescription(const ZoText::FontDescription& d)
{
    WebFontDescription out;
    std::memcpy(out.family, d.mFamily, sizeof out.family);
    // A family name that fills the array is cut to 31 characters, so the result is always
    // terminated.
    out.family[31] = 0;
    out.size = d.mSize;
    // Styles other than 1 and 2 become 0. The flags below are just as strict: only the value 1
    // counts as true.
    out.style = d.mStyle == 1 || d.mStyle == 2 ? d.mStyle : 0;
    out.weight = d.mWeight;
    out.stretch = d.mStretch;
    out.fixedPitch = d.mFixedPitch == 1;
    out.smallCaps = d.mSmallCaps == 1;
    out.smooth = d.mSmooth == 1;
    out.effect = d.mEffect;
    out.effectParam1 = d.mEffectParam1;
    out.effectParam2 = d.mEffectParam2;
    out.effectColour1 = d.mEffectColour1;
    out.effectColour2 = d.mEffectColour2;
    out.effectColour3 = d.mEffectColour3;
    return out;
}

// The font reference passes to the proxy, or is released here when the proxy cannot be allocated,
// so the caller must not release it in either case.
cWebKitFontProxy* cWebKitFontProxy::Create(ZoText::IFont* font)
{
    if (font == nullptr)
        return nullptr;
    auto* proxy = Zo::NewObjectWithCoreAllocator<cWebKitFontProxy>(ZoText::GetAllocator(), "TextWrapper: FontProxy", font);
    if (proxy == nullptr)
        font->Release();
    return proxy;
}

cWebKitFontProxy::~cWebKitFontProxy()
{
    if (mFont)
        mFont->Release();
}

void cWebKitFontProxy::Destroy()
{
    // Release has already given up the font reference; clearing the pointer keeps the destructor
    // from releasing it a second time.
    mFont = nullptr;
    Zo::DeleteObjectWithCoreAllocator(this);
}

bool cWebKitFontProxy::GetDescription(WebFontDescription& out)
{
    ZoText::FontDescription description;
    if (!mFont || !mFont->GetDescription(description))
        return false;
    out = ToWebFontDescription(description);
    return true;
}

int32_t cWebKitFontProxy::AddRef()
{
    ++mRefCount;
    // The font is counted along with the proxy, because each Release below takes one reference
    // from both.
    if (mFont)
        mFont->AddRef();
    return mRefCount;
}

int32_t cWebKitFontProxy::Release()
{
    // Held in a local because Destroy deletes this object, after which mRefCount can no longer be
    // read.
    const int32_t count = --mRefCount;
    const int32_t fontCount = mFont ? mFont->Release() : 0;
    // The proxy goes as soon as either count runs out, since a font without references can no
    // longer be used through mFont.
    if (fontCount <= 0 || count <= 0)
        Destroy();
    return count;
}

bool cWebKitFontProxy::GetMetrics(WebFontMetrics& out)
{
    // Filled first and copied only on success, so out stays unchanged when the font has no
    // metrics.
    ZoText::FontMetrics m;
    if (!mFont || !mFont->GetFontMetrics(m))
        return false;
    out.size = m.mSize;
    out.fixedPitch = m.mFixedPitch == 1;
    out.maxHorizontalAdvance = m.mMaxHorizontalAdvance;
    out.maxVerticalAdvance = m.mMaxVerticalAdvance;
    out.ascent = m.mAscent;
    out.descent = m.mDescent;
    out.leading = m.mLeading;
    out.baseline = m.mBaseline;
    out.lineHeight = m.mLineHeight;
    out.xHeight = m.mXHeight;
    out.capsHeight = m.mCapsHeight;
    out.underlinePosition = m.mUnderlinePosition;
    out.underlineThickness = m.mUnderlineThickness;
    out.lineThroughPosition = m.mLineThroughPosition;
    out.lineThroughThickness = m.mLineThroughThickness;
    out.overlinePosition = m.mOverlinePosition;
    out.overlineThickness = m.mOverlineThickness;
    return true;
}

bool cWebKitFontProxy::GetGlyphMetrics(uint16_t glyph, WebGlyphMetrics& out)
{
    if (!mFont)
        return false;
    // A font whose size is still zero is given size 10 before it is measured. This acts on the
    // font itself, so other users of it are affected too.
    if (mFont->GetSize() == 0.0f)
        mFont->SetSize(10.0f, 0, 0);
    ZoText::GlyphMetrics m;
    if (!mFont->GetGlyphMetrics(glyph, m))
        return false;
    // The values are assigned by position, so this order has to match the fields of
    // WebGlyphMetrics.
    out = {m.mWidth, m.mHeight, m.mBearingX, m.mBearingY, m.mAdvance};
    return true;
}

uint32_t cWebKitFontProxy::GetGlyphIds(const char16_t* text, uint32_t count, uint16_t* out, bool useDefault,
                                       int32_t outStride, bool markMissing)
{
    return mFont && text ? mFont->GetGlyphIds(text, count, out, useDefault, outStride, markMissing) : 0;
}

bool cWebKitFontProxy::HasGlyph(char16_t character, int32_t script)
{
    return mFont && mFont->HasGlyph(character, ScriptCode(script));
}

float cWebKitFontProxy::Size() { return mFont ? mFont->GetSize() : 0.0f; }

bool cWebKitFontProxy::GetKerning(uint16_t first, uint16_t second, float out[2])
{
    // Cleared first, so without a font the caller reads a kerning of zero.
    out[0] = out[1] = 0.0f;
    return mFont && mFont->GetKerning(first, second, out);
}

int32_t cWebKitFontProxy::GlyphImageFormat() { return mFont ? mFont->GetGlyphImageFormat() : 0; }

bool cWebKitFontProxy::RenderGlyph(uint16_t glyph, WebCachedGlyph& out)
{
    cWebKitGlyphCacheProxy* cacheProxy = cWebKitGlyphCacheProxy::Current();
    ZoText::GlyphImage* image = nullptr;
    bool placed = false;
    // LockGlyph stands last, so a glyph is locked only when there is a cache to receive it, and
    // each successful lock reaches UnlockGlyph.
    if (mFont && cacheProxy && cacheProxy->Cache() && mFont->LockGlyph(&image, glyph, 0, 0.0f, 0.0f))
    {
        // The lock may succeed without an image; nothing is placed then, but the unlock still
        // follows.
        if (image)
            placed = cacheProxy->AddGlyph(this, glyph, image->mPixels, uint32_t(image->mWidth),
                                          uint32_t(image->mHeight), uint32_t(image->mStride),
                                          uint32_t(image->mFormat), out);
        // Comes after AddGlyph, which reads the pixels of the locked image.
        mFont->UnlockGlyph();
    }
    // Equal u coordinates give a glyph of no width, so a failed call leaves no stale texture range
    // in out.
    if (!placed)
        out.uMin = out.uMax = 0.0f;
    return placed;
}
