// The TrueType hinter and the outline stroker beside FreeType. Hinting: the glyph programs of
// every glyph of DejaVu Sans at 16 pixels per em, the size set once (GlyphScaler_RenderGlyph
// with grid fitting, no image) against FreeType's classic interpreter (version 35) loading
// every glyph with FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP. Stroking: 1,000 centre-line glyphs
// (an open stroke and a closed square, as the stroke-font fixtures have) by StrokeOutline
// against FT_Stroker_ParseOutline with FT_Stroker_Export, miter joins and square caps.
#include "text/engine/FontEngineExit.h"
#include "text/engine/FontEngineHooks.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/OutlineStroker.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_STROKER_H

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

using namespace ZoText;

namespace {

// Compares two pairs of loops, one for hinting and one for stroking, each running the project's
// engine and FreeType on the same input. The hinting pair opens this font, sets the size before
// the timed loop and then walks all glyph indices. The stroking pair shares the point arrays and
// half width below. Each reports glyphs as items, so items per second is the figure to compare.
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The centre lines: points (x, y) of an open stroke and a closed square, in font units.
const int16_t kLineX[] = {80, 80, 80, 400, 400, 80, 80};
// Paired with kLineX, this gives a stroke from (80, 160) to (80, 640) and a square of side 320.
// The square's last point repeats its first, (80, 640), to close it.
const int16_t kLineY[] = {160, 640, 640, 640, 960, 960, 640};
// Index of the last point of each contour, inclusive: points 0 to 1 and 2 to 6.
const int16_t kEnds[] = {1, 6};
constexpr int32_t kHalfWidth = 48;
constexpr int kStrokes = 1000;

void EngineHintEveryGlyph(benchmark::State& state)
{
    // Installed before the FontMemory is created, so that its allocations can go through these
    // functions.
    SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    std::ifstream in(kFace, std::ios::binary);
    // Reads the whole file. The vector must stay alive until the stream is released, since the
    // stream is given a pointer into it.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int error = 0;
    FontMemory* mem = FontMemory_CreateDefault(&error);
    FontStream* stream = FontStream_NewMemory(mem, bytes.data(), uint32_t(bytes.size()), &error);
    FontObject* font = FontObject_Open(mem, kFontKindTrueType, 0, stream, nullptr, nullptr, &error);
    GlyphScaler* scaler = GlyphScaler_New(mem, font, &error);
    // A diagonal matrix with 16 in 16.16 fixed point (1,048,576), matching the 16 pixels set on
    // the FreeType side.
    const int32_t matrix[4] = {16 << 16, 0, 0, 16 << 16};
    GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 0, &error);
    if (error)
        std::abort();
    for (auto _ : state) {
        for (int32_t g = 0; g < font->glyphCount; ++g) {
            GlyphScaler_RenderGlyph(scaler, uint16_t(g), 0, 0, 0, kRenderGlyphIndex | kRenderGridFit, &error);
            benchmark::DoNotOptimize(scaler->advanceX);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * font->glyphCount);
    GlyphScaler_Delete(scaler, &error);
    FontObject_Delete(font, nullptr);
    FontStream_Release(stream, nullptr);
    // Goes last, as the scaler, font and stream were all created with this memory object.
    FontMemory_Destroy(mem);
}
BENCHMARK(EngineHintEveryGlyph);

void FreeTypeHintEveryGlyph(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library))
        std::abort();
    FT_UInt version = TT_INTERPRETER_VERSION_35;
    FT_Property_Set(library, "truetype", "interpreter-version", &version);
    if (FT_New_Face(library, kFace, 0, &face))
        std::abort();
    FT_Set_Pixel_Sizes(face, 16, 16);
    for (auto _ : state) {
        for (FT_Long g = 0; g < face->num_glyphs; ++g) {
            // FT_LOAD_NO_BITMAP ignores embedded bitmaps so that the outline is loaded and hinted.
            // Without FT_LOAD_RENDER, no image is drawn.
            FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP);
            benchmark::DoNotOptimize(face->glyph->advance.x);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * face->num_glyphs);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(FreeTypeHintEveryGlyph);

void EngineStrokeGlyphs(benchmark::State& state)
{
    SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
    int error = 0;
    FontMemory* mem = FontMemory_CreateDefault(&error);
    for (auto _ : state) {
        FontEngine_ArmedVoid(mem, &error, [&] {
            for (int i = 0; i < kStrokes; ++i) {
                GlyphRecord* g = Glyph_NewEmpty(mem, 0, 500, 0, 0);
                Glyph_ReserveContours(g, 2);
                for (int p = 0; p < 7; ++p)
                    Glyph_AddPoint(g, kLineX[p], kLineY[p], 1);
                g->startPoints[0] = 0;
                g->endPoints[0] = kEnds[0];
                // The second contour starts right after the first one's inclusive end: 1 + 1 = 2.
                // Both slots need the room reserved above.
                g->startPoints[1] = int16_t(kEnds[0] + 1);
                g->endPoints[1] = kEnds[1];
                g->contourCount = 2;
                GlyphRecord* stroked = StrokeOutline(g, kHalfWidth, kStrokeJoinMiter, kStrokeCapSquareHalf, true);
                benchmark::DoNotOptimize(stroked->pointCount);
                Glyph_Release(stroked);
            }
        });
        if (error)
            std::abort();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kStrokes);
    FontMemory_Destroy(mem);
}
BENCHMARK(EngineStrokeGlyphs);

void FreeTypeStrokeGlyphs(benchmark::State& state)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        std::abort();
    FT_Stroker stroker = nullptr;
    FT_Stroker_New(library, &stroker);
    // The radius is in the same units as the points, giving a stroke 96 wide. The miter limit is
    // 2.0 in 16.16 fixed point.
    FT_Stroker_Set(stroker, kHalfWidth, FT_STROKER_LINECAP_SQUARE, FT_STROKER_LINEJOIN_MITER, 2 << 16);
    FT_Vector points[7];
    char tags[7];
    short ends[2] = {kEnds[0], kEnds[1]};
    for (int p = 0; p < 7; ++p) {
        points[p].x = kLineX[p];
        points[p].y = kLineY[p];
        tags[p] = FT_CURVE_TAG_ON;
    }
    // Only borrows the local arrays, so it is never passed to FT_Outline_Done. It is built once
    // and parsed again for every stroke.
    FT_Outline outline{};
    outline.n_points = 7;
    outline.n_contours = 2;
    outline.points = points;
    outline.tags = tags;
    outline.contours = ends;
    for (auto _ : state) {
        for (int i = 0; i < kStrokes; ++i) {
            // The 1 treats contours as open paths, which get caps. Parsing rewinds the stroker, so
            // one object serves all strokes.
            FT_Stroker_ParseOutline(stroker, &outline, 1);
            FT_UInt n = 0, c = 0;
            FT_Stroker_GetCounts(stroker, &n, &c);
            FT_Outline out{};
            FT_Outline_New(library, n, FT_Int(c), &out);
            // FT_Outline_New sets the counts to the full capacity, while FT_Stroker_Export appends
            // after the points already counted. Without these zeros it would write past the end of
            // the arrays.
            out.n_points = 0;
            out.n_contours = 0;
            FT_Stroker_Export(stroker, &out);
            benchmark::DoNotOptimize(out.n_points);
            FT_Outline_Done(library, &out);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kStrokes);
    FT_Stroker_Done(stroker);
    FT_Done_FreeType(library);
}
BENCHMARK(FreeTypeStrokeGlyphs);

} // namespace
BENCHMARK_MAIN();
