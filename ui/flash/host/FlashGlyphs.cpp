/*
 * Turns a font name, pixel size and character into a coverage image with metrics for the kit.
 * FontOf maps the name to a face and scale and keeps the font server's answer in mFonts. Glyph
 * asks that font for the glyph id, metrics and image, and converts the pixels to one coverage byte
 * each. Plain and outlined glyphs share this path, the outline width being part of the cache key;
 * line metrics come from the plain font.
 */
#include "ui/flash/host/FlashGlyphs.h"

#include "text/TextEngine.h"

#include <cmath>
#include <cstring>

cFlashGlyphs::~cFlashGlyphs()
{
    // A failed request is cached as null, hence the test before the release.
    for (auto& [key, font] : mFonts)
        if (font)
            font->Release();
}

ZoText::IFont* cFlashGlyphs::FontOf(const std::string& font, float size, char32_t character, uint32_t outline)
{
    // Written as a negation so that a NaN size is refused as well. The limit applies before the
    // map's scale.
    if (!mpServer || !(size > 0.0f) || size > 512.0f)
        return nullptr;
    std::string face = font;
    float scale = 1.0f;
    if (const FlashKit::cFontMapping* mapping = mpMap ? mpMap->Find(font) : nullptr)
    {
        face = mapping->mFont;
        scale = mapping->mScale;
    }
    char sizeText[32];
    std::snprintf(sizeText, sizeof sizeText, "%g", double(size * scale));
    // The separator character keeps the parts of the key from running together. Face, scaled size
    // and, when not 0, outline width each lead to a font of their own.
    const std::string key = face + '\x1f' + sizeText + (outline ? '\x1f' + std::to_string(outline) : std::string());
    if (const auto found = mFonts.find(key); found != mFonts.end())
        return found->second;
    ZoText::TextStyle style;
    style.SetFamily(face.c_str());
    // The movies' sizes are pixels, the font server's points at 96 to the inch.
    style.mSize = size * scale * 0.75f;
    style.mSmooth = 1;
    if (outline)
    {
        // The text engine's outline: the glyph stamped round through a kernel of 2 w + 1 pixels,
        // the glyph itself over it. Both in white: the image's alpha is the outlined glyph's
        // coverage, which the kit colours.
        style.mEffect = 1;
        style.mEffectParam1 = float(outline);
        style.mEffectParam2 = 0.0f;
        style.mEffectColor1 = style.mEffectColor2 = 0xFFFFFFFF;
    }
    // The server takes a 16-bit character, so one beyond that range is replaced by 'A' here; Glyph
    // then refuses it.
    ZoText::IFont* made = mpServer->GetFont(&style, nullptr, 0, char16_t(character < 0x10000 ? character : 0x41), -1,
                                            false);
    mFonts[key] = made;
    return made;
}

bool cFlashGlyphs::GetGlyph(const std::string& font, float size, char32_t character, FlashKit::cKitGlyph& out)
{
    return Glyph(font, size, character, 0, out);
}

bool cFlashGlyphs::GetOutlineGlyph(const std::string& font, float size, char32_t character, uint32_t width,
                                   FlashKit::cKitGlyph& out)
{
    // Width 0 is refused because Glyph would read it as the plain font.
    return width > 0 && width <= 8 && Glyph(font, size, character, width, out);
}

bool cFlashGlyphs::Glyph(const std::string& font, float size, char32_t character, uint32_t outline,
                         FlashKit::cKitGlyph& out)
{
    // Cleared first, so a failure does not leave an earlier glyph in out.
    out = FlashKit::cKitGlyph{};
    ZoText::IFont* face = FontOf(font, size, character, outline);
    if (!face || character >= 0x10000)
        return false;
    const char16_t unit = char16_t(character);
    uint16_t glyph = ZoText::kGlyphMissing;
    if (face->GetGlyphIds(&unit, 1, &glyph, true, int32_t(sizeof glyph), false) != 1 || glyph == ZoText::kGlyphMissing)
        return false;
    // Succeeds with everything zero: the character takes no room and draws nothing.
    if (glyph == ZoText::kGlyphIgnorable)
        return true;
    ZoText::GlyphMetrics metrics;
    if (!face->GetGlyphMetrics(glyph, metrics))
        return false;
    out.mAdvance = metrics.mAdvance;
    out.mLeft = metrics.mBearingX;
    out.mTop = metrics.mBearingY;
    ZoText::GlyphImage* image = nullptr;
    if (!face->LockGlyph(&image, glyph, 0, 0.0f, 0.0f) || !image)
        return true; // a blank: an advance without an image
    // An image of another format or size is passed over, and the glyph keeps its advance without
    // coverage.
    if (image->mWidth > 0 && image->mHeight > 0 && image->mWidth <= 1024 && image->mHeight <= 1024 && image->mPixels &&
        (image->mFormat == 8 || image->mFormat == 1 || image->mFormat == 32))
    {
        out.mWidth = uint32_t(image->mWidth);
        out.mHeight = uint32_t(image->mHeight);
        out.mCoverage.resize(size_t(out.mWidth) * out.mHeight);
        const auto* pixels = static_cast<const uint8_t*>(image->mPixels);
        for (uint32_t y = 0; y < out.mHeight; ++y)
            for (uint32_t x = 0; x < out.mWidth; ++x)
            {
                // Rows are mStride bytes apart in the source but packed to mWidth in mCoverage.
                const uint8_t* row = pixels + size_t(y) * size_t(image->mStride);
                uint8_t coverage = 0;
                if (image->mFormat == 8)
                    coverage = row[x];
                else if (image->mFormat == 32) // ARGB words: the alpha
                {
                    uint32_t word = 0;
                    std::memcpy(&word, row + size_t(x) * 4, 4);
                    coverage = uint8_t(word >> 24);
                }
                else
                    coverage = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFF : 0;
                out.mCoverage[size_t(y) * out.mWidth + x] = coverage;
            }
        // The image's own bearings replace the font's, since they belong to the pixels just
        // copied; the advance stays.
        out.mLeft = image->mMetrics.mBearingX;
        out.mTop = image->mMetrics.mBearingY;
    }
    // Unlocked only after the pixels are copied, as they belong to the font.
    face->UnlockGlyph();
    return true;
}

bool cFlashGlyphs::GetLineMetrics(const std::string& font, float size, float& ascent, float& lineHeight)
{
    ZoText::IFont* face = FontOf(font, size, U'A', 0);
    ZoText::FontMetrics metrics;
    if (!face || !face->GetFontMetrics(metrics))
        return false;
    ascent = std::round(metrics.mAscent);
    // A font that gives no line height gets ascent plus descent; both results are rounded to whole
    // pixels.
    lineHeight = std::round(metrics.mLineHeight > 0 ? metrics.mLineHeight : metrics.mAscent + metrics.mDescent);
    return true;
}
