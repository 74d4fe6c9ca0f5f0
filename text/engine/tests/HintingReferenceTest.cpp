// Hinted outlines against FreeType's classic TrueType interpreter (interpreter version 35,
// monochrome target) on the Debian faces, every glyph at 9 to 24 pixels per em.
//
// Expected differences, and why:
// - scaled coordinates differ by one 26.6 unit before hinting (FreeType rounds with FT_MulFix,
//   the engine by its shifted division, see ScalerReferenceTest); untouched points carry that
//   through IUP and IP, and an interpolated point can end 2 to 7 units apart;
// - rules of the engine's own: GETINFO answers version 1 (FreeType 35), opcode 0x28 pushes the
//   advance width, MIRP applies the control value cut-in in every zone pairing, IUP divides
//   in integers for short spans, IP measures original (not font-unit) positions, so a point
//   interpolated onto a rounding tie can round to the other pixel (Liberation Sans "Thorn" at
//   9 pixels), and the DELTA instructions take their pairs as ascending from the deepest and
//   stop at the first argument past the size, where DejaVu lists them descending (its Hebrew
//   letters at 9 and 10 pixels);
// - the renderer's rounding of composite offsets (DejaVu's combining marks), outside the
//   interpreter;
// - FreeType's own compatibility rules for old fonts.
// Together these leave a small share of glyph sizes a pixel or more apart; the bounds below
// are shares of all glyph sizes compared.

#include "text/engine/FontObject.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

struct Face
{
    const char* path; // a fixture's name when not absolute
    int sizeStep = 1; // the sizes from 9 to 24 compared
};

// Scaled coordinates may differ by one unit before hinting (see ScalerReferenceTest).
constexpr int kTolerance = 1;

class HintingReferenceTest : public EngineTest, public ::testing::WithParamInterface<Face>
{
};

} // namespace

TEST_P(HintingReferenceTest, HintedPointsEqualFreeTypeVersion35)
{
    const Face face = GetParam();
    const std::string path = face.path[0] == '/' ? std::string(face.path) : FixturePath(face.path);
    const Bytes bytes = ReadFile(path);
    if (bytes.empty())
        GTEST_SKIP() << path << " is not installed";
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_UInt version = TT_INTERPRETER_VERSION_35;
    ASSERT_EQ(FT_Property_Set(library, "truetype", "interpreter-version", &version), 0);
    FT_Face ft = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &ft), 0);

    int error = -1;
    FontObject* font = Open(bytes, kFontKindTrueType, &error);
    ASSERT_EQ(error, 0);
    GlyphScaler* scaler = GlyphScaler_New(mMem, font, &error);
    ASSERT_EQ(error, 0);

    std::set<int> differing;
    std::ostringstream firstReport;
    int compared = 0;
    int histogram[4] = {};
    for (int ppem = 9; ppem <= 24; ppem += face.sizeStep) {
        ASSERT_EQ(FT_Set_Pixel_Sizes(ft, FT_UInt(ppem), FT_UInt(ppem)), 0);
        const int32_t matrix[4] = {ppem << 16, 0, 0, ppem << 16};
        GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 0, &error);
        ASSERT_EQ(error, 0);
        for (FT_Long index = 0; index < ft->num_glyphs; ++index) {
            ASSERT_EQ(FT_Load_Glyph(ft, FT_UInt(index), FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP), 0);
            const FT_Outline& outline = ft->glyph->outline;
            GlyphScaler_RenderGlyph(scaler, uint16_t(index), 0, 0, 0, kRenderGlyphIndex | kRenderKeepGlyph | kRenderGridFit,
                                    &error);
            ASSERT_EQ(error, 0) << index;
            const GlyphRecord* glyph = scaler->glyph;
            ASSERT_NE(glyph, nullptr);
            ++compared;
            bool same = glyph->pointCount == outline.n_points && glyph->contourCount == outline.n_contours;
            int firstBad = -1;
            int worst = 0;
            for (int p = 0; same && p < outline.n_points; ++p) {
                const int d = std::max(std::abs(int(glyph->x[p] - outline.points[p].x)),
                                       std::abs(int(glyph->y[p] - outline.points[p].y)));
                if (d > kTolerance && d > worst) {
                    worst = d;
                    firstBad = p;
                }
            }
            if (firstBad >= 0)
                same = false;
            ++histogram[worst >= 64 ? 3 : worst >= 8 ? 2 : worst >= 2 ? 1 : 0];
            if (!same && !differing.count(int(index))) {
                if (differing.size() < 12) {
                    firstReport << " glyph " << index << " at " << ppem << " ppem";
                    if (firstBad >= 0)
                        firstReport << " point " << firstBad << " (" << glyph->x[firstBad] << ", " << glyph->y[firstBad]
                                    << ") FreeType (" << outline.points[firstBad].x << ", " << outline.points[firstBad].y
                                    << ")";
                    else
                        firstReport << " points " << glyph->pointCount << " FreeType " << outline.n_points;
                    firstReport << ";";
                }
                differing.insert(int(index));
            }
        }
    }
    std::printf("%s: worst point difference below 2: %d, 2-7: %d, 8-63: %d, 64 or more: %d\n", face.path, histogram[0],
                histogram[1], histogram[2], histogram[3]);
    EXPECT_GE(histogram[0], compared * 90 / 100) << face.path << "\nfirst:" << firstReport.str();
    EXPECT_LE(histogram[3], compared * 15 / 1000) << face.path << "\nfirst:" << firstReport.str();
    EXPECT_GT(compared, 1000);

    GlyphScaler_Delete(scaler, &error);
    Close(font);
    FT_Done_Face(ft);
    FT_Done_FreeType(library);
}

INSTANTIATE_TEST_SUITE_P(
    DebianFaces, HintingReferenceTest,
    ::testing::Values(Face{"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"},
                      Face{"/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf"},
                      Face{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                      Face{"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
                      Face{"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
                      // ttfautohint's programs are long: four sizes.
                      Face{"autohinted.ttf", 5}));
