#pragma once
// cWebKitFontStyleProxy: a text-library text style that the web engine fills as a font
// request (family slots, size, style kind, weight, small capitals, fixed pitch). The proxy
// and its style come from the text library's allocator ("TextWrapper: FontStyleProxy",
// "TextWrapper: TextStyle"); Destroy frees the style, then the proxy.

#include "compat/webengine/WebEngine.h"

namespace ZoText {
struct TextStyle;
}

class cWebKitFontStyleProxy final : public ZoWebKit::IWebFontStyle
{
public:
    // A new proxy with a default style; null when either allocation fails (nothing is kept).
    static cWebKitFontStyleProxy* Create();

    explicit cWebKitFontStyleProxy(ZoText::TextStyle* style) : mStyle(style) {}
    ~cWebKitFontStyleProxy() = default;

    char16_t* Family(uint32_t index) override;
    void SetSize(float size) override;
    void SetStyle(int32_t style) override;
    void SetWeight(float weight) override;
    void SetSmallCaps(int32_t value) override;
    void SetFixedPitch(int32_t value) override;
    void Destroy() override;

    const ZoText::TextStyle& Style() const { return *mStyle; }

private:
    ZoText::TextStyle* mStyle;
};
