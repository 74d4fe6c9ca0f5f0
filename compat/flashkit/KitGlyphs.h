#pragma once
// Where the kit's text fields get their glyphs: the game gives a source over its text engine
// (real glyph outlines rasterised), tests may give their own.

#include <cstdint>
#include <string>
#include <vector>

namespace FlashKit {

// One glyph's coverage, one byte a pixel, mWidth a row; its image's left edge from the pen,
// its top edge above the baseline, and the pen's advance, in pixels.
struct cKitGlyph
{
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mAdvance = 0.0f;
    std::vector<uint8_t> mCoverage;
};

class IKitGlyphs
{
public:
    // The glyph of the character in the font (a font-movie name like "$Body" or a face name)
    // at the size in pixels; false when there is none.
    virtual bool GetGlyph(const std::string& font, float size, char32_t character, cKitGlyph& out) = 0;
    // The same glyph with an outline of the width in pixels round it: its coverage is the
    // glyph's and the outline's together, its left, top and advance those of the outlined
    // glyph (an advance wider than the plain glyph's by what the outline moves the glyph
    // right). False when there is none (the source draws no outlines).
    virtual bool GetOutlineGlyph(const std::string& font, float size, char32_t character, uint32_t width,
                                 cKitGlyph& out)
    {
        (void)font, (void)size, (void)character, (void)width, (void)out;
        return false;
    }
    // The font's ascent (above the baseline) and line height at the size; false without a font.
    virtual bool GetLineMetrics(const std::string& font, float size, float& ascent, float& lineHeight) = 0;

protected:
    ~IKitGlyphs() = default;
};

} // namespace FlashKit
