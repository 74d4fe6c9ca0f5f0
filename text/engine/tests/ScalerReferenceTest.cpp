// The scaler against FreeType on the Debian faces: both at 16 pixels per em without hinting.
// Expected differences: FreeType rounds each scaled coordinate with FT_MulFix where the scaler
// rounds half up by its shifted division, so points may differ by one 26.6 unit; FreeType
// rounds the size's ascender up, its descender down and its height to whole pixels where the
// scaler keeps 16.16 values, so those agree within one pixel.

#include "text/engine/FontObject.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/CharacterMap.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// The parameter is a font path, so each face is a test of its own and a missing one is skipped
// without touching the others.
class ScalerReferenceTest : public EngineTest, public ::testing::WithParamInterface<const char*>
{
};

} // namespace

TEST_P(ScalerReferenceTest, UnhintedOutlinesAdvancesAndLineMetricsAgreeWithFreeType)
{
    const std::string path = GetParam();
    const Bytes bytes = ReadFile(path);
    if (bytes.empty())
        GTEST_SKIP() << path << " is not installed";
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    // FreeType reads the face from this buffer without copying it, so bytes has to live until
    // FT_Done_Face.
    ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 16, 16), 0);

    int error = -1;
    FontObject* font = Open(bytes, kFontKindTrueType, &error);
    ASSERT_EQ(error, 0);
    GlyphScaler* scaler = GlyphScaler_New(mMem, font, &error);
    ASSERT_EQ(error, 0);
    font->mapPlatform = 3;
    font->mapEncoding = 1;
    // 16 << 16 is 16.0 in 16.16, on both diagonal entries, to match the 16 by 16 pixels given to
    // FreeType above.
    const int32_t matrix[4] = {16 << 16, 0, 0, 16 << 16};
    GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 0, &error);
    ASSERT_EQ(error, 0);

    int compared = 0;
    // Every character here fits one UTF-16 unit, so c is a whole code point for both lookups.
    for (const char16_t c : std::u16string(u"AHOQgjpy@&%0123456789\u00E9\u00C5\u00F1\u0142\u00DF")) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (index == 0)
            continue;
        // Without embedded bitmaps the slot holds an outline, which the comparison needs; the next
        // load overwrites it.
        ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        const FT_Outline& outline = face->glyph->outline;
        EXPECT_EQ(GlyphScaler_CharToGlyph(scaler, uint16_t(c), &error), index) << int(c);
        // The glyph is asked for by FreeType's index, so a wrong character map shows in the check
        // above and does not spoil the outline comparison.
        GlyphScaler_RenderGlyph(scaler, uint16_t(index), 0, 0, 0, kRenderGlyphIndex | kRenderKeepGlyph, &error);
        ASSERT_EQ(error, 0) << int(c);
        const GlyphRecord* glyph = scaler->glyph;
        ASSERT_NE(glyph, nullptr);
        // These counts are asserted because the loops below index the scaler's arrays by
        // FreeType's counts.
        ASSERT_EQ(glyph->pointCount, outline.n_points) << int(c);
        ASSERT_EQ(glyph->contourCount, outline.n_contours) << int(c);
        for (int p = 0; p < outline.n_points; ++p) {
            EXPECT_NEAR(glyph->x[p], outline.points[p].x, 1) << int(c) << " point " << p;
            EXPECT_NEAR(glyph->y[p], outline.points[p].y, 1) << int(c) << " point " << p;
        }
        for (int k = 0; k < outline.n_contours; ++k)
            EXPECT_EQ(glyph->endPoints[k], outline.contours[k]) << int(c);
        // Both advances are 16.16 pixels, so the tolerance of 1 is 1/65536 of a pixel, far tighter
        // than for the points.
        EXPECT_NEAR(scaler->linearAdvanceX, face->glyph->linearHoriAdvance, 1) << int(c);
        ++compared;
    }
    // The string has 26 characters; a face may lack up to six before the test fails for comparing
    // too little.
    EXPECT_GE(compared, 20);

    // Line metrics: 16.16 here, whole pixels in 26.6 there.
    const FT_Size_Metrics& size = face->size->metrics;
    // Dividing 16.16 by 1024 gives 26.6 units, of which 64 make a pixel. An ascender of 14.5
    // pixels is 950,272 here, so 928; FreeType rounds it up to 15 pixels, 960, a difference of 32.
    EXPECT_NEAR(scaler->horizontalLine.ascender.y / 1024.0, double(size.ascender), 64.0);
    EXPECT_NEAR(scaler->horizontalLine.descender.y / 1024.0, double(size.descender), 64.0);
    // The descender lies below the baseline and is negative, so subtracting it adds its depth.
    const double height = (scaler->horizontalLine.ascender.y - scaler->horizontalLine.descender.y +
                           scaler->horizontalLine.lineGap.y) /
                          1024.0;
    EXPECT_NEAR(height, double(size.height), 64.0);

    // The scaler was made from the font, so it goes first; likewise the face goes before its
    // library.
    GlyphScaler_Delete(scaler, &error);
    Close(font);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

INSTANTIATE_TEST_SUITE_P(DebianFaces, ScalerReferenceTest,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
                                           "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf"));
