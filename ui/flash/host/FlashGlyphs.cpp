#include "ui/flash/host/FlashGlyphs.h"

#include "text/TextEngine.h"

#include <cmath>
#include <cstring>

cFlashGlyphs::~cFlashGlyphs()
{
    for (auto& [key, font] : mFonts)
        if (font)
            font->Release();
}

ZoText::IFont* cFlashGlyphs::FontOf(const std::string& font, float size, char32_t character)
{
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
    const std::string key = face + '\x1f' + sizeText;
    if (const auto found = mFonts.find(key); found != mFonts.end())
        return found->second;
    ZoText::TextStyle style;
    style.SetFamily(face.c_str());
    // The movies' sizes are pixels, the font server's points at 96 to the inch.
    style.mSize = size * scale * 0.75f;
    style.mSmooth = 1;
    ZoText::IFont* made = mpServer->GetFont(&style, nullptr, 0, char16_t(character < 0x10000 ? character : 0x41), -1,
                                            false);
    mFonts[key] = made;
    return made;
}

bool cFlashGlyphs::GetGlyph(const std::string& font, float size, char32_t character, FlashKit::cKitGlyph& out)
{
    out = FlashKit::cKitGlyph{};
    ZoText::IFont* face = FontOf(font, size, character);
    if (!face || character >= 0x10000)
        return false;
    const char16_t unit = char16_t(character);
    uint16_t glyph = ZoText::kGlyphMissing;
    if (face->GetGlyphIds(&unit, 1, &glyph, true, int32_t(sizeof glyph), false) != 1 || glyph == ZoText::kGlyphMissing)
        return false;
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
    if (image->mWidth > 0 && image->mHeight > 0 && image->mWidth <= 1024 && image->mHeight <= 1024 && image->mPixels &&
        (image->mFormat == 8 || image->mFormat == 1))
    {
        out.mWidth = uint32_t(image->mWidth);
        out.mHeight = uint32_t(image->mHeight);
        out.mCoverage.resize(size_t(out.mWidth) * out.mHeight);
        const auto* pixels = static_cast<const uint8_t*>(image->mPixels);
        for (uint32_t y = 0; y < out.mHeight; ++y)
            for (uint32_t x = 0; x < out.mWidth; ++x)
            {
                const uint8_t* row = pixels + size_t(y) * size_t(image->mStride);
                out.mCoverage[size_t(y) * out.mWidth + x] =
                    image->mFormat == 8 ? row[x] : ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFF : 0;
            }
        out.mLeft = image->mMetrics.mBearingX;
        out.mTop = image->mMetrics.mBearingY;
    }
    face->UnlockGlyph();
    return true;
}

bool cFlashGlyphs::GetLineMetrics(const std::string& font, float size, float& ascent, float& lineHeight)
{
    ZoText::IFont* face = FontOf(font, size, U'A');
    ZoText::FontMetrics metrics;
    if (!face || !face->GetFontMetrics(metrics))
        return false;
    ascent = std::round(metrics.mAscent);
    lineHeight = std::round(metrics.mLineHeight > 0 ? metrics.mLineHeight : metrics.mAscent + metrics.mDescent);
    return true;
}
