// The strikes of the bitmap-only Terminus faces (fonts-terminus-otb) against FreeType's
// monochrome bitmaps of the same glyphs: every strike size, the printable ASCII letters, bits
// and bearings alike.
#include "text/engine/FontObject.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <string>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// The faces are opened from the paths where the package installs them. A file that reads as empty
// fails the test with the package's name in the message; it is not skipped.
const char* const kTerminus[] = {
    "/usr/share/fonts/opentype/terminus/terminus-normal.otb",
    "/usr/share/fonts/opentype/terminus/terminus-bold.otb",
    "/usr/share/fonts/opentype/terminus/terminus-oblique.otb",
    "/usr/share/fonts/opentype/terminus/terminus-bold-oblique.otb",
};

class BitmapStrikeReferenceTest : public EngineTest
{
};

} // namespace

TEST_F(BitmapStrikeReferenceTest, TerminusStrikesEqualFreeTypesBitmaps)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    int compared = 0;
    for (const char* file : kTerminus) {
        // FreeType does not copy the memory it opens a face on, so these bytes have to stay alive
        // and unchanged until FT_Done_Face at the end of the same pass.
        const Bytes bytes = ReadFile(file);
        ASSERT_FALSE(bytes.empty()) << file << " (fonts-terminus-otb)";
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
        int error = -1;
        FontObject* font = Open(bytes, kFontKindTrueType, &error);
        ASSERT_EQ(error, 0) << file;
        GlyphScaler* scaler = GlyphScaler_New(mMem, font, &error);
        ASSERT_EQ(error, 0);
        // Without a fixed size the loop below would run zero times and the face would pass with
        // nothing compared.
        ASSERT_GT(face->num_fixed_sizes, 0);
        for (int size = 0; size < face->num_fixed_sizes; ++size) {
            ASSERT_EQ(FT_Select_Size(face, size), 0);
            // FreeType gives ppem in 26.6 and the matrix takes 16.16. A 12-pixel strike has 768
            // there, 768 >> 6 is 12, and the matrix entry is 12 << 16 = 786432.
            const int32_t ppemX = int32_t(face->available_sizes[size].x_ppem >> 6);
            const int32_t ppemY = int32_t(face->available_sizes[size].y_ppem >> 6);
            const int32_t matrix[4] = {ppemX << 16, 0, 0, ppemY << 16};
            GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 1, &error);
            ASSERT_EQ(error, 0);
            // The strike's line metrics, as FreeType reads them for the selected size.
            EXPECT_EQ(scaler->horizontalLine.ascender.y, int32_t(face->size->metrics.ascender) << 10) << file << " " << ppemY;
            // The line metrics go from 26.6 to 16.16 by a shift of 10, since 64 x 1024 = 65536.
            EXPECT_EQ(scaler->horizontalLine.descender.y, int32_t(face->size->metrics.descender) << 10)
                << file << " " << ppemY;
            for (char32_t code = 0x21; code < 0x7F; ++code) {
                // The load overwrites the face's single glyph slot, and theirs refers into it.
                // Every comparison for this code must therefore come before the next FT_Load_Char.
                ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO), 0);
                const FT_Bitmap& theirs = face->glyph->bitmap;
                GlyphScaler_RenderGlyph(scaler, uint16_t(code), 0, 0, 0, kRenderImage, &error);
                ASSERT_EQ(error, 0);
                const std::string where = std::string(file) + " at " + std::to_string(ppemY) + " ppem, code " +
                                          std::to_string(uint32_t(code));
                // This is checked first, so that a glyph drawn by some other route than the strike
                // cannot pass by looking alike.
                ASSERT_EQ(scaler->usedEmbeddedBitmap, 1) << where;
                // Width and height are asserted, not just expected: the loops below run to the
                // scaler's size and index FreeType's buffer with it.
                ASSERT_EQ(scaler->width, int32_t(theirs.width)) << where;
                ASSERT_EQ(scaler->height, int32_t(theirs.rows)) << where;
                // FreeType's bearings are whole pixels and the scaler's are 26.6, hence x 64. The
                // advance is already 26.6 and becomes 16.16: 8 pixels are 512, and 512 << 10 is 8
                // x 65536.
                EXPECT_EQ(scaler->left, face->glyph->bitmap_left * 64) << where;
                EXPECT_EQ(scaler->top, face->glyph->bitmap_top * 64) << where;
                EXPECT_EQ(scaler->advanceX, int32_t(face->glyph->advance.x) << 10) << where;
                for (int32_t y = 0; y < scaler->height; ++y)
                    for (int32_t x = 0; x < scaler->width; ++x) {
                        // Pixels are packed with the leftmost in the high bit: x = 10 is byte 1,
                        // shifted right by 5. Each side steps by its own row length, as the two
                        // may pad rows differently.
                        const int ours = (scaler->image[y * scaler->rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1;
                        const int ft = (theirs.buffer[y * theirs.pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
                        ASSERT_EQ(ours, ft) << where << " pixel " << x << ", " << y;
                    }
                // Metrics only: the same size, bearings, advance and stride, and no image.
                GlyphScaler_RenderGlyph(scaler, uint16_t(code), 0, 0, 0, kRenderImage | kRenderMetricsOnly, &error);
                ASSERT_EQ(error, 0);
                EXPECT_EQ(scaler->usedEmbeddedBitmap, 1) << where;
                EXPECT_EQ(scaler->image, nullptr) << where;
                EXPECT_EQ(scaler->width, int32_t(theirs.width)) << where;
                EXPECT_EQ(scaler->height, int32_t(theirs.rows)) << where;
                // Rows are padded to whole bytes only: a width of 8 takes 1 byte, a width of 10
                // takes 2.
                EXPECT_EQ(scaler->rowBytes, (int32_t(theirs.width) + 7) / 8) << where;
                EXPECT_EQ(scaler->left, face->glyph->bitmap_left * 64) << where;
                EXPECT_EQ(scaler->top, face->glyph->bitmap_top * 64) << where;
                EXPECT_EQ(scaler->advanceX, int32_t(face->glyph->advance.x) << 10) << where;
                // A byte per pixel: the stored bit at level -1, 0 or L at another level.
                for (const int32_t strikeLevel : {-1, 200}) {
                    scaler->strikeLevel = strikeLevel;
                    GlyphScaler_RenderGlyph(scaler, uint16_t(code), 0, 0, 3, kRenderImage, &error);
                    // The level goes back to 0 before any check, so the next code's one-bit
                    // renders start from the same state as the first.
                    scaler->strikeLevel = 0;
                    ASSERT_EQ(error, 0);
                    ASSERT_EQ(scaler->usedEmbeddedBitmap, 1) << where;
                    ASSERT_EQ(scaler->width, int32_t(theirs.width)) << where;
                    ASSERT_EQ(scaler->height, int32_t(theirs.rows)) << where;
                    EXPECT_EQ(scaler->bitsPerPixel, 8) << where;
                    // A set pixel is expected as 1 for level -1 and as 200 for level 200; a clear
                    // one is 0 in both.
                    const int on = strikeLevel < 0 ? 1 : strikeLevel;
                    for (int32_t y = 0; y < scaler->height; ++y)
                        for (int32_t x = 0; x < scaler->width; ++x) {
                            const int ft = (theirs.buffer[y * theirs.pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
                            ASSERT_EQ(scaler->image[y * scaler->rowBytes + x], ft * on)
                                << where << " level " << strikeLevel << " pixel " << x << ", " << y;
                        }
                }
                ++compared;
            }
        }
        // The scaler goes before the font it was made from, and the FreeType face before its bytes
        // and its library.
        GlyphScaler_Delete(scaler, &error);
        ASSERT_EQ(error, 0);
        Close(font);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    // Each strike adds 94 codes, 0x21 to 0x7E, so passing 1000 takes at least 11 strikes over the
    // four faces (11 x 94 = 1034).
    EXPECT_GT(compared, 1000);
}
