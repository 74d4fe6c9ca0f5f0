#pragma once
// A glyph source without a font engine: every character of the font "$Body" is a box of 6 x 10
// pixels advancing 8, its top 9 above the baseline and its coverage the character's code; the
// blank advances with no image. Lines are 12 high with an ascent of 10.

#include "compat/flashkit/KitGlyphs.h"

namespace FlashKit::Testing {

class cBoxGlyphs final : public IKitGlyphs
{
public:
    bool GetGlyph(const std::string& font, float, char32_t character, cKitGlyph& out) override
    {
        if (font != "$Body")
            return false;
        out = cKitGlyph{};
        out.mAdvance = 8;
        if (character == U' ')
            return true;
        out.mWidth = 6;
        out.mHeight = 10;
        out.mLeft = 1;
        out.mTop = 9;
        out.mCoverage.assign(60, uint8_t(character));
        return true;
    }
    bool GetLineMetrics(const std::string& font, float, float& ascent, float& lineHeight) override
    {
        ascent = 10;
        lineHeight = 12;
        return font == "$Body";
    }
};

} // namespace FlashKit::Testing
