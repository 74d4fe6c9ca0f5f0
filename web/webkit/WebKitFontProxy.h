#pragma once
// cWebKitFontProxy: a text-library font as the web engine sees it. The proxy keeps its own
// reference count (1 when made) beside the font's: AddRef and Release move both, and the
// proxy ends when either reaches 0; a font that still has other holders then lives on
// without it. Proxies come from the text library's allocator ("TextWrapper: FontProxy").
//
// Glyph metrics of a font without a size (0) are asked for at 10.0. RenderGlyph has the font
// render the glyph and the current glyph-cache proxy's cache place it.

#include "compat/webengine/WebEngine.h"

namespace ZoText {
class IFont;
struct FontDescription;
}

class cWebKitFontProxy final : public ZoWebKit::IWebFont
{
public:
    // A proxy holding the caller's reference to font; null for a null font, and null (the
    // reference released) when memory runs out.
    static cWebKitFontProxy* Create(ZoText::IFont* font);

    explicit cWebKitFontProxy(ZoText::IFont* font) : mFont(font) {}
    // Releases the font it still holds.
    ~cWebKitFontProxy();
    cWebKitFontProxy(const cWebKitFontProxy&) = delete;
    cWebKitFontProxy& operator=(const cWebKitFontProxy&) = delete;

    bool GetDescription(ZoWebKit::WebFontDescription& out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    bool GetMetrics(ZoWebKit::WebFontMetrics& out) override;
    bool GetGlyphMetrics(uint16_t glyph, ZoWebKit::WebGlyphMetrics& out) override;
    uint32_t GetGlyphIds(const char16_t* text, uint32_t count, uint16_t* out, bool useDefault, int32_t outStride,
                         bool markMissing) override;
    bool HasGlyph(char16_t character, int32_t script) override;
    float Size() override;
    bool GetKerning(uint16_t first, uint16_t second, float out[2]) override;
    int32_t GlyphImageFormat() override;
    bool RenderGlyph(uint16_t glyph, ZoWebKit::WebCachedGlyph& out) override;

    ZoText::IFont* Font() const { return mFont; }
    int32_t RefCount() const { return mRefCount; }

private:
    // Ends the proxy without touching the font.
    void Destroy();

    ZoText::IFont* mFont;
    int32_t mRefCount = 1;
};

// A face description in the engine's form: style kinds other than 1 and 2 read as 0, the
// switches are on only for the value 1.
ZoWebKit::WebFontDescription ToWebFontDescription(const ZoText::FontDescription& description);

// The script codes the text library knows (0 to 53); anything else asks for any script (-1).
inline int32_t ScriptCode(int32_t script) { return script >= 0 && script <= 53 ? script : -1; }
