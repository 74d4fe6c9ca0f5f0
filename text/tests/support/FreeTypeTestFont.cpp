/*
 * Serves font metrics, kerning and character mapping to tests straight from a font file opened
 * with FreeType. Open must succeed first, since the queries return false without a face. FreeType
 * reports sizes in 1/64 pixel, so the queries divide by 64: an ascender of 640 becomes 10.0. Glyph
 * metrics are kept after the first load and dropped by Close.
 */
#include "support/FreeTypeTestFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace ZoTextTest {

FreeTypeTestFont::~FreeTypeTestFont() { Close(); }

bool FreeTypeTestFont::Open(const std::string& path, const char* family, float pixels)
{
    // Lets one object be opened repeatedly without leaking the earlier face and library.
    Close();
    if (FT_Init_FreeType(&mLibrary) != 0)
        return false;
    if (FT_New_Face(mLibrary, path.c_str(), 0, &mFace) != 0 || FT_Set_Pixel_Sizes(mFace, 0, FT_UInt(pixels)) != 0) {
        Close();
        return false;
    }
    mPixels = pixels;
    mDescription = {};
    // Copies at most 31 characters over a zeroed description, widening each byte, so the name is
    // expected to be ASCII.
    for (uint32_t i = 0; family[i] && i < 31; ++i)
        mDescription.mFamily[i] = char16_t(family[i]);
    mDescription.mSize = pixels;
    ComputeCoverage();
    return true;
}

void FreeTypeTestFont::Close()
{
    // The face goes before its library, because FT_Done_FreeType also destroys the faces that
    // belong to it.
    if (mFace)
        FT_Done_Face(mFace);
    if (mLibrary)
        FT_Done_FreeType(mLibrary);
    mFace = nullptr;
    mLibrary = nullptr;
    mMetrics.clear();
}

bool FreeTypeTestFont::GetDescription(ZoText::FontDescription* out)
{
    if (!mFace || !out)
        return false;
    *out = mDescription;
    return true;
}

bool FreeTypeTestFont::GetFontMetrics(ZoText::FontMetrics* out)
{
    if (!mFace || !out)
        return false;
    *out = {};
    const FT_Size_Metrics& m = mFace->size->metrics;
    out->mSize = mPixels;
    out->mAscent = float(m.ascender) / 64.0f;
    out->mBaseline = out->mAscent;
    out->mDescent = float(m.descender) / 64.0f;
    out->mLineHeight = float(m.height) / 64.0f;
    return true;
}

bool FreeTypeTestFont::GetGlyphMetrics(uint16_t glyph, ZoText::GlyphMetrics* out)
{
    if (!mFace || !out || glyph >= mFace->num_glyphs)
        return false;
    const auto kept = mMetrics.find(glyph);
    if (kept != mMetrics.end()) {
        *out = kept->second;
        return true;
    }
    // Without hinting the outline is not fitted to the pixel grid. The load overwrites the face's
    // single glyph slot, so the values are copied out at once.
    if (FT_Load_Glyph(mFace, glyph, FT_LOAD_NO_HINTING) != 0)
        return false;
    const FT_Glyph_Metrics& m = mFace->glyph->metrics;
    out->mWidth = float(m.width) / 64.0f;
    out->mHeight = float(m.height) / 64.0f;
    out->mBearingX = float(m.horiBearingX) / 64.0f;
    out->mBearingY = float(m.horiBearingY) / 64.0f;
    out->mAdvance = float(m.horiAdvance) / 64.0f;
    mMetrics[glyph] = *out;
    return true;
}

bool FreeTypeTestFont::GetKerning(uint16_t first, uint16_t second, float out[2], int32_t flags, int32_t /*unused*/)
{
    // Zeroed before any check, so a caller that ignores a false result still adds no kerning.
    out[0] = out[1] = 0.0f;
    if (!mFace || !FT_HAS_KERNING(mFace))
        return false;
    // Bit 0 of the flags asks for the pair in reverse order.
    if (flags & 1)
        std::swap(first, second);
    FT_Vector k{};
    if (FT_Get_Kerning(mFace, first, second, FT_KERNING_UNFITTED, &k) != 0 || (k.x == 0 && k.y == 0))
        return false;
    out[0] = float(k.x) / 64.0f;
    out[1] = float(k.y) / 64.0f;
    return true;
}

bool FreeTypeTestFont::MapCharacter(char16_t character, uint16_t* glyph)
{
    if (!mFace)
        return false;
    const FT_UInt index = FT_Get_Char_Index(mFace, character);
    // Index 0 is FreeType's answer for a character the font lacks; the caller's glyph is then left
    // untouched.
    if (index == 0)
        return false;
    *glyph = uint16_t(index);
    return true;
}

} // namespace ZoTextTest
