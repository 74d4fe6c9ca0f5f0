// The font engine beside FreeType on DejaVu Sans: the character map over every BMP code
// (CharacterMap_Lookup against FT_Get_Char_Index), reading every glyph unscaled
// (FontObject_GetGlyph against FT_Load_Glyph with FT_LOAD_NO_SCALE), and every glyph scaled
// to 16 pixels without an image (GlyphScaler_RenderGlyph against FT_Load_Glyph with
// FT_LOAD_NO_HINTING). And the glyph effects: the outline and shadow programs over 1,000 glyph
// images beside a plain loop that does the same stamp and box blur.
#include "text/engine/CharacterMap.h"
#include "text/engine/FontEngineHooks.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/FontStream.h"
#include "text/engine/GlyphEffectRenderer.h"
#include "text/engine/GlyphRecord.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/ScanConverter.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

using namespace ZoText;

namespace {

// The benchmarks come in pairs that put the engine beside a reference. EngineFont and FreeTypeFont
// open the same face in their constructors and free it in their destructors, so each benchmark has
// its own font and opening it is not timed. The glyph loops go over every glyph index of the face
// and report glyphs as items. The effect benchmarks replace the engine's scan converter by
// cPatternConverter, so engine and plain loop both start from the images that Pixel defines.
// EffectProgram puts the former converter back before its own local one goes out of scope.
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint8_t> FaceBytes()
{
    std::ifstream in(kFace, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One opened font of the engine over the face's bytes.
struct EngineFont
{
    // Filled before the constructor body runs, which passes its address to the stream, and
    // destroyed after the destructor body, so the bytes are there for the whole life of the
    // stream. They must not be resized meanwhile.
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
        // Platform 3 with encoding 1 is the Windows Unicode BMP character map, and FreeTypeFont
        // looks for the same one. It is chosen before the first look-up below; CharacterMapLookup
        // later reads characterMap straight from the font.
        font->mapPlatform = 3;
        font->mapEncoding = 1;
        FontObject_CharToGlyph(font, 0x41, &error);
    }
    ~EngineFont()
    {
        // Torn down in reverse order of creation: the font was opened on the stream, and both were
        // made with the memory object.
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
        // There is no early exit: if several maps match, the last one stays selected, and if none
        // does, FreeType's own choice from opening the face remains.
        for (int i = 0; i < face->num_charmaps; ++i)
            if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 1)
                FT_Set_Charmap(face, face->charmaps[i]);
    }
    ~FreeTypeFont()
    {
        // FT_Done_FreeType also discards the faces the library still has, so the face has to go
        // first.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

void CharacterMapLookup(benchmark::State& state)
{
    EngineFont f;
    for (auto _ : state) {
        uint32_t sum = 0;
        // The counter is 32 bits wide because a 16-bit one would wrap to 0 after 0xFFFF and the
        // loop would not end.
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
            // Loads into the face's glyph slot and overwrites the previous glyph, so there is
            // nothing to release here, unlike the engine's records.
            FT_Load_Glyph(f.face, FT_UInt(g), FT_LOAD_NO_SCALE);
            benchmark::DoNotOptimize(f.face->glyph->outline.n_points);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * f.face->num_glyphs);
}
BENCHMARK(FreeTypeLoadEveryGlyph);

void EngineScaleEveryGlyph(benchmark::State& state)
{
    EngineFont f;
    int error = 0;
    GlyphScaler* scaler = GlyphScaler_New(f.mem, f.font, &error);
    // 16 << 16 is 16.0 in 16.16 fixed point (1048576). With zeros off the diagonal it scales both
    // axes equally, without slant or rotation.
    const int32_t matrix[4] = {16 << 16, 0, 0, 16 << 16};
    GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 0, &error);
    for (auto _ : state) {
        for (int32_t g = 0; g < f.font->glyphCount; ++g) {
            GlyphScaler_RenderGlyph(scaler, uint16_t(g), 0, 0, 0, kRenderGlyphIndex, &error);
            benchmark::DoNotOptimize(scaler->advanceX);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * f.font->glyphCount);
    GlyphScaler_Delete(scaler, &error);
}
BENCHMARK(EngineScaleEveryGlyph);

void FreeTypeScaleEveryGlyph(benchmark::State& state)
{
    FreeTypeFont f;
    FT_Set_Pixel_Sizes(f.face, 16, 16);
    for (auto _ : state) {
        for (FT_Long g = 0; g < f.face->num_glyphs; ++g) {
            // FT_LOAD_NO_BITMAP keeps embedded bitmaps from being taken in place of the scaled
            // outline, and without a render flag no image is drawn.
            FT_Load_Glyph(f.face, FT_UInt(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
            benchmark::DoNotOptimize(f.face->glyph->advance.x);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * f.face->num_glyphs);
}
BENCHMARK(FreeTypeScaleEveryGlyph);

// Glyph images of 12 x 16 grey pixels, a different pattern for each of 1,000 glyphs.
constexpr int kImageW = 12, kImageH = 16, kGlyphs = 1000;

// The modulo keeps the sum in a byte: glyph 10 at column 11, row 15 gives 70 + 341 + 255 = 666,
// stored as 154.
uint8_t Pixel(int glyph, int i, int j) { return uint8_t((glyph * 7 + i * 31 + j * 17) % 256); }

// Ignores the outline input and writes the pattern of mGlyph, so the caller must set mGlyph before
// each run. The effects are then timed without real rasterising.
class cPatternConverter : public IScanConverter
{
public:
    void Render(FontMemory* mem, const ScanConverterInput&, ScanConverterOutput* out) override
    {
        out->width = kImageW;
        out->height = kImageH;
        out->rowBytes = kImageW;
        out->image = static_cast<uint8_t*>(FontMemory_GetScratch(mem, kImageW * kImageH, kScratchImage));
        for (int j = 0; j < kImageH; ++j)
            for (int i = 0; i < kImageW; ++i)
                out->image[j * kImageW + i] = Pixel(mGlyph, i, j);
        out->imageOwned = true;
        out->top26 = 12 * 64;
    }
    int mGlyph = 0;
};

void EffectProgram(benchmark::State& state, bool shadow)
{
    EngineFont f;
    cPatternConverter converter;
    IScanConverter* previous = SetScanConverter(&converter);
    int error = 0;
    GlyphScaler* scaler = GlyphScaler_New(f.mem, f.font, &error);
    scaler->greyDepth8 = 1;
    const int32_t matrix[4] = {16 << 16, 0, 0, 16 << 16};
    GlyphScaler_SetTransform(scaler, 1, 72, 72, matrix, 0, &error);
    GlyphEffectRenderer renderer;
    // The effect steps are listed once, ahead of the timing, and Run carries them out for each
    // glyph. Order matters: the dark layer is coloured before Clear, and the offset goes back to
    // 0, 0 so that the white glyph isn't shifted along with the shadow.
    if (shadow) {
        renderer.SetColour(0xFF000000);
        renderer.SetOffset(2, 2);
        renderer.Draw();
        renderer.Blur(2.0f, 1.1f, 2);
        renderer.Colourise();
        renderer.Clear();
        renderer.SetColour(0xFFFFFFFF);
        renderer.SetOffset(0, 0);
        renderer.Draw();
        renderer.Colourise();
    } else {
        renderer.SetColour(0xFF000000);
        renderer.SetKernel(0, 3, 0.5f, 1.0f);
        renderer.Stamp();
        renderer.Colourise();
        renderer.Clear();
        renderer.SetColour(0xFFFFFFFF);
        renderer.Draw();
        renderer.Colourise();
    }
    renderer.SetMargins(1, 0);
    for (auto _ : state) {
        for (int g = 0; g < kGlyphs; ++g) {
            converter.mGlyph = g;
            // Glyph indices cycle through 36 to 95 (g = 61 gives 37), while the pixels come from
            // converter.mGlyph, set just before.
            renderer.Run(scaler, uint16_t(36 + g % 60));
            benchmark::DoNotOptimize(renderer.mColour.mPixels[0]);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGlyphs);
    GlyphScaler_Delete(scaler, &error);
    SetScanConverter(previous);
}

void EffectOutlineProgram(benchmark::State& state) { EffectProgram(state, false); }
BENCHMARK(EffectOutlineProgram);
void EffectShadowProgram(benchmark::State& state) { EffectProgram(state, true); }
BENCHMARK(EffectShadowProgram);

// The same work as plain loops: a 3 x 3 stamp (or a shifted copy and two passes of a 5 x 5 box
// blur through a summed-area table), then colouring into 32-bit pixels.
void PlainEffectLoop(benchmark::State& state, bool shadow)
{
    // A 12-pixel margin on each side gives 36 x 40 and leaves room for the one-pixel stamp, or for
    // the shift by 2 and a blur that spreads 2 pixels a pass.
    const int cw = kImageW + 24, ch = kImageH + 24;
    std::vector<uint8_t> coverage(size_t(cw * ch));
    std::vector<uint32_t> colour(size_t(cw * ch)), table(size_t(cw * ch));
    for (auto _ : state) {
        for (int g = 0; g < kGlyphs; ++g) {
            std::fill(coverage.begin(), coverage.end(), 0);
            std::fill(colour.begin(), colour.end(), 0);
            if (shadow) {
                for (int j = 0; j < kImageH; ++j)
                    for (int i = 0; i < kImageW; ++i)
                        coverage[size_t((j + 14) * cw + i + 14)] = Pixel(g, i, j);
                for (int pass = 0; pass < 2; ++pass) {
                    for (int j = 0; j < ch; ++j) {
                        uint32_t run = 0;
                        for (int i = 0; i < cw; ++i) {
                            run += coverage[size_t(j * cw + i)];
                            // Each entry is the sum of the coverage above and to the left, itself
                            // included: the running row sum plus the entry one row up.
                            table[size_t(j * cw + i)] = run + (j ? table[size_t((j - 1) * cw + i)] : 0);
                        }
                    }
                    // Clamping keeps the box corners inside the table at the edges. Low indices
                    // then read row or column 0, which hold 0 because the margin is empty there.
                    const auto at = [&](int x, int y) {
                        return table[size_t(std::clamp(y, 0, ch - 1) * cw + std::clamp(x, 0, cw - 1))];
                    };
                    for (int j = 0; j < ch; ++j)
                        for (int i = 0; i < cw; ++i) {
                            // Sum of the 5 x 5 box around the pixel, taken from four table
                            // corners. The first term is widened to 64 bits so the subtractions
                            // can't wrap.
                            const int64_t box = int64_t(at(i + 2, j + 2)) - at(i - 3, j + 2) - at(i + 2, j - 3) + at(i - 3, j - 3);
                            // 11 / 250 is the average of 25 values times 1.1: a box of all 100
                            // sums to 2500 and gives 110, while an all-255 box gives 280 and is
                            // capped.
                            coverage[size_t(j * cw + i)] = uint8_t(std::min<int64_t>(255, box * 11 / 250));
                        }
                }
            } else {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const uint32_t weight = (dx && dy) ? 127 : 255;
                        for (int j = 0; j < kImageH; ++j)
                            for (int i = 0; i < kImageW; ++i) {
                                uint8_t& d = coverage[size_t((j + 12 + dy) * cw + i + 12 + dx)];
                                const uint32_t c = Pixel(g, i, j) * weight / 255;
                                // Overlapping stamps build up but can't pass 255: 127 over 127
                                // gives 255 - 128 * 128 / 255 = 191.
                                d = uint8_t(255 - (255 - d) * (255 - c) / 255);
                            }
                    }
            }
            // Coverage becomes the top byte of the pixel, 200 giving 0xC8000000; empty pixels keep
            // the 0 from the fill.
            for (size_t k = 0; k < coverage.size(); ++k)
                if (coverage[k])
                    colour[k] = uint32_t(coverage[k]) << 24;
            benchmark::DoNotOptimize(colour[0]);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGlyphs);
}

void PlainOutlineLoop(benchmark::State& state) { PlainEffectLoop(state, false); }
BENCHMARK(PlainOutlineLoop);
void PlainShadowLoop(benchmark::State& state) { PlainEffectLoop(state, true); }
BENCHMARK(PlainShadowLoop);

} // namespace

BENCHMARK_MAIN();
