// The Type 1 and CFF readers beside FreeType on NimbusSans-Regular (fonts-urw-base35): every
// glyph outline of the .t1 and of the .otf unscaled (FontObject_GetGlyph against FT_Load_Glyph
// with FT_LOAD_NO_SCALE), and every glyph of the .t1 rendered at 16 pixels without an image,
// fitted by its stem hints against plainly scaled.
#include "text/engine/FontEngineHooks.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/GlyphScaler.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

using namespace ZoText;

namespace {

// Compares two font engines on the same font files, and one engine with itself with fitting on and
// off. EngineFont opens a file through the engine's memory, stream and font objects and closes
// them again; the FreeType side opens the same path with its own library. Opening and closing stay
// outside the timed loops. Each iteration walks the whole glyph set and reads one result per
// glyph, so the rates are glyphs a second.
const char* const kType1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const char* const kOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

// Owns the file bytes and the three engine objects built on them, each made from the ones before
// it.
struct EngineFont
{
    // The stream is made over this buffer's address and size, so it must not be resized or changed
    // while the font is open.
    std::vector<uint8_t> bytes;
    FontMemory* mem = nullptr;
    FontStream* stream = nullptr;
    FontObject* font = nullptr;

    EngineFont(const char* path, int16_t kind)
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The hooks are installed before the first engine object is created, so its memory comes
        // from malloc from the start.
        SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
        int error = 0;
        mem = FontMemory_CreateDefault(&error);
        stream = FontStream_NewMemory(mem, bytes.data(), uint32_t(bytes.size()), &error);
        font = FontObject_Open(mem, kind, 0, stream, nullptr, nullptr, &error);
        // A font that cannot be opened ends the program, so no benchmark runs with a null font.
        if (!font)
            std::abort();
    }
    ~EngineFont()
    {
        // Taken down in reverse order: the font reads the stream, and both were made with the
        // memory object, which goes last.
        FontObject_Delete(font, nullptr);
        FontStream_Release(stream, nullptr);
        FontMemory_Destroy(mem);
    }
};

void EngineOutlines(benchmark::State& state, const char* path, int16_t kind)
{
    EngineFont f(path, kind);
    int error = 0;
    for (auto _ : state) {
        for (int32_t g = 0; g < f.font->glyphCount; ++g) {
            int16_t advance = 0;
            GlyphRecord* glyph = FontObject_GetGlyph(f.font, g, 0, &advance, nullptr, &error);
            benchmark::DoNotOptimize(glyph->pointCount);
            // Each glyph is a record of its own and is released at once, so the time includes
            // making and freeing it.
            Glyph_Release(glyph);
        }
    }
    state.SetItemsProcessed(state.iterations() * f.font->glyphCount);
}

void FreeTypeOutlines(benchmark::State& state, const char* path)
{
    FT_Library library;
    FT_Face face;
    FT_Init_FreeType(&library);
    // FreeType returns zero for success, so any other value aborts.
    if (FT_New_Face(library, path, 0, &face))
        std::abort();
    for (auto _ : state)
        for (FT_Long g = 0; g < face->num_glyphs; ++g) {
            // Unscaled loading gives font units, so no pixel size has to be set. The result lands
            // in the face's single glyph slot, which the next load overwrites, so nothing is
            // released here.
            FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE);
            benchmark::DoNotOptimize(face->glyph->outline.n_points);
        }
    state.SetItemsProcessed(state.iterations() * face->num_glyphs);
    // The face belongs to the library and is closed first.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void Type1AtSixteenPixels(benchmark::State& state, bool fitted)
{
    EngineFont f(kType1, kFontKindType1);
    int error = 0;
    GlyphScaler* scaler = GlyphScaler_New(f.mem, f.font, &error);
    // 16 << 16 is 1,048,576, or 16.0 in 16.16 fixed point. The zero off-diagonals mean no slant or
    // rotation, and at 72 dots an inch a point is one pixel.
    const int32_t matrix[4] = {16 << 16, 0, 0, 16 << 16};
    GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 0, &error);
    // Glyphs are named by index, not by character. The two variants differ in the grid-fit bit
    // alone, so the gap between them is the cost of fitting.
    const uint16_t flags = uint16_t(kRenderGlyphIndex | (fitted ? kRenderGridFit : 0));
    for (auto _ : state)
        for (int32_t g = 0; g < f.font->glyphCount; ++g) {
            GlyphScaler_RenderGlyph(scaler, uint16_t(g), 0, 0, 0, flags, &error);
            benchmark::DoNotOptimize(scaler->advanceX);
        }
    state.SetItemsProcessed(state.iterations() * f.font->glyphCount);
    // Deleted here while the font it was made from is still open; that closes when the function
    // returns.
    GlyphScaler_Delete(scaler, &error);
}

// Registered in pairs, so that each engine result prints next to its reference.
BENCHMARK_CAPTURE(EngineOutlines, Type1, kType1, kFontKindType1);
BENCHMARK_CAPTURE(FreeTypeOutlines, Type1, kType1);
BENCHMARK_CAPTURE(EngineOutlines, OpenTypeCff, kOtf, kFontKindOpenType);
BENCHMARK_CAPTURE(FreeTypeOutlines, OpenTypeCff, kOtf);
BENCHMARK_CAPTURE(Type1AtSixteenPixels, StemHinted, true);
BENCHMARK_CAPTURE(Type1AtSixteenPixels, PlainlyScaled, false);

} // namespace

BENCHMARK_MAIN();
