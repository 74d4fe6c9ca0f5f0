// The font engine beside FreeType on DejaVu Sans: the character map over every BMP code
// (CharacterMap_Lookup against FT_Get_Char_Index), and reading every glyph unscaled
// (FontObject_GetGlyph against FT_Load_Glyph with FT_LOAD_NO_SCALE).
#include "text/engine/CharacterMap.h"
#include "text/engine/FontEngineHooks.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphRecord.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

using namespace ZoText;

namespace {

const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint8_t> FaceBytes()
{
    std::ifstream in(kFace, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One opened font of the engine over the face's bytes.
struct EngineFont
{
    std::vector<uint8_t> bytes = FaceBytes();
    FontMemory* mem = nullptr;
    FontStream* stream = nullptr;
    FontObject* font = nullptr;

    EngineFont()
    {
        SetFontEngineMemoryHooks(&std::malloc, &std::free, &std::realloc);
        int error = 0;
        mem = FontMemory_CreateDefault(&error);
        stream = FontStream_NewMemory(mem, bytes.data(), uint32_t(bytes.size()), &error);
        font = FontObject_Open(mem, kFontKindTrueType, 0, stream, nullptr, nullptr, &error);
        if (!font)
            std::abort();
        font->mapPlatform = 3;
        font->mapEncoding = 1;
        FontObject_CharToGlyph(font, 0x41, &error);
    }
    ~EngineFont()
    {
        FontObject_Delete(font, nullptr);
        FontStream_Release(stream, nullptr);
        FontMemory_Destroy(mem);
    }
};

struct FreeTypeFont
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FreeTypeFont()
    {
        if (FT_Init_FreeType(&library) || FT_New_Face(library, kFace, 0, &face))
            std::abort();
        for (int i = 0; i < face->num_charmaps; ++i)
            if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 1)
                FT_Set_Charmap(face, face->charmaps[i]);
    }
    ~FreeTypeFont()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

void CharacterMapLookup(benchmark::State& state)
{
    EngineFont f;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t c = 0; c < 0x10000; ++c)
            sum += CharacterMap_Lookup(f.font->characterMap, uint16_t(c));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 0x10000);
}
BENCHMARK(CharacterMapLookup);

void FreeTypeGetCharIndex(benchmark::State& state)
{
    FreeTypeFont f;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t c = 0; c < 0x10000; ++c)
            sum += FT_Get_Char_Index(f.face, c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 0x10000);
}
BENCHMARK(FreeTypeGetCharIndex);

void EngineReadEveryGlyph(benchmark::State& state)
{
    EngineFont f;
    for (auto _ : state) {
        int error = 0;
        for (int32_t g = 0; g < f.font->glyphCount; ++g) {
            int16_t advance = 0;
            FontVerticalOut vertical{};
            GlyphRecord* glyph = FontObject_GetGlyph(f.font, g, 0, &advance, &vertical, &error);
            benchmark::DoNotOptimize(glyph->pointCount);
            Glyph_Release(glyph);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * f.font->glyphCount);
}
BENCHMARK(EngineReadEveryGlyph);

void FreeTypeLoadEveryGlyph(benchmark::State& state)
{
    FreeTypeFont f;
    for (auto _ : state) {
        for (FT_Long g = 0; g < f.face->num_glyphs; ++g) {
            FT_Load_Glyph(f.face, FT_UInt(g), FT_LOAD_NO_SCALE);
            benchmark::DoNotOptimize(f.face->glyph->outline.n_points);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * f.face->num_glyphs);
}
BENCHMARK(FreeTypeLoadEveryGlyph);

} // namespace

BENCHMARK_MAIN();
