/*
 * Renders glyphs of one font through FreeType into a pixel buffer that the object owns. The
 * constructor opens the library and the face, and without a face LockGlyph fails. A successful
 * lock refills the same image and buffer, so it overwrites the image handed out before.
 */
#include "ui/controls/framework/tests/FreeTypeGlyphPage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

namespace Zo::AxlWin::Testing {

namespace {
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

cFreeTypeGlyphPage::cFreeTypeGlyphPage(uint32_t pixelSize) : mPixelSize(pixelSize)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return;
    // Stored before the face is opened, so the destructor still frees the library when the font
    // cannot be loaded.
    mLibrary = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, kDejaVuSans, 0, &face) != 0)
        return;
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    mFace = face;
}

cFreeTypeGlyphPage::~cFreeTypeGlyphPage()
{
    // The face goes first, because freeing the library also destroys its faces.
    if (mFace)
        FT_Done_Face(static_cast<FT_Face>(mFace));
    if (mLibrary)
        FT_Done_FreeType(static_cast<FT_Library>(mLibrary));
}

uint16_t cFreeTypeGlyphPage::GlyphOf(char16_t c) const
{
    return mFace ? uint16_t(FT_Get_Char_Index(static_cast<FT_Face>(mFace), c)) : 0;
}

bool cFreeTypeGlyphPage::LockGlyph(ZoText::GlyphImage** out, uint16_t glyph, uint32_t, float, float)
{
    ++mRenders;
    if (!mFace || glyph == kFailingGlyph)
        return false;
    mImage = ZoText::GlyphImage{};
    if (glyph == kHugeGlyph)
    {
        mPixels.assign(size_t(1100) * 1100, 0);
        mImage.mWidth = mImage.mHeight = 1100;
        mImage.mStride = 1100;
    }
    else
    {
        FT_Face face = static_cast<FT_Face>(mFace);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0)
            return false;
        const FT_Bitmap& b = face->glyph->bitmap;
        mImage.mWidth = int32_t(b.width);
        mImage.mHeight = int32_t(b.rows);
        mImage.mStride = int32_t(b.width);
        mPixels.resize(size_t(b.width) * b.rows);
        // Copied row by row because FreeType's pitch can differ from the width, while the copy is
        // packed with a stride equal to the width.
        for (uint32_t y = 0; y < b.rows; ++y)
            std::memcpy(mPixels.data() + size_t(y) * b.width, b.buffer + ptrdiff_t(y) * b.pitch, b.width);
    }
    mImage.mFormat = 8;
    mImage.mPixels = mPixels.data();
    *out = &mImage;
    return true;
}

} // namespace Zo::AxlWin::Testing
