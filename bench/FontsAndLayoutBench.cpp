// The font server's kept-font look-up, the quick layout and the glyph cache's DXT3 writing,
// each beside a plain reference: an unordered_map of the same names, a loop summing advances
// from a glyph map, and libsquish compressing the same blocks.
#include "Core/AxlKernel/io/MemoryStream.h"
#include "text/fonts/Font.h"
#include "text/fonts/FontServer.h"
#include "text/layout/GlyphCache.h"
#include "text/layout/TextContext.h"

#include <benchmark/benchmark.h>
#include <squish.h>

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// FontText writes a small font description as text, Stream wraps it for the engine, and Server
// fills one shared font server with twenty such families the first time it is called. The font and
// layout benchmarks call Server before their timed loops, so the filling isn't measured. The
// references use matching names, the same advance formula and the same byte pattern as the engine
// side. The texts stay in this global for the whole run, as the streams are given pointers into
// them.
std::deque<std::string> gTexts;

Zo::IO::IStream* Stream(const std::string& text)
{
    // A deque doesn't move its elements when it grows at the end, so data pointers handed to
    // earlier streams stay valid; a vector could relocate the strings.
    gTexts.push_back(text);
    auto* stream = new Zo::IO::MemoryStream(gTexts.back().data(), uint32_t(gTexts.back().size()), true, false);
    // The caller receives one reference and has to release it, as Server does after adding the
    // font.
    stream->AddRef();
    return stream;
}

std::string FontText(const std::string& family)
{
    std::string text = "Family: " + family + "\nSize: 12\nBaseline: 9\nDescent: -3\nGlyphMetricsMap: 95";
    std::string chars = "CharMapSet: 95";
    // Codes 32 to 126 make the 95 entries announced in both headers, with no comma after the last.
    // The closing number is the advance, 5 + c % 7, so code 65 gets 7; SumAdvancesFromAMap uses
    // the same formula.
    for (int c = 32; c < 127; ++c) {
        text += " " + std::to_string(c) + " 0 0 0 6 10 1 9 " + std::to_string(5 + c % 7) + (c < 126 ? "," : "");
        chars += " " + std::to_string(c) + " " + std::to_string(c) + (c < 126 ? "," : "");
    }
    return text + "\n" + chars + "\nKerningMap: 2 65 86 -1, 84 111 -2\n";
}

ZoText::FontServer& Server()
{
    static ZoText::FontServer server;
    static bool filled = false;
    if (!filled) {
        for (int i = 0; i < 20; ++i) {
            Zo::IO::IStream* stream = Stream(FontText("Family" + std::to_string(i)));
            server.AddFontStream(stream, ZoText::kFontKindBmp);
            stream->Release();
        }
        filled = true;
    }
    return server;
}

void GetFontWithKeep(benchmark::State& state)
{
    ZoText::FontServer& server = Server();
    ZoText::TextStyle request;
    request.SetFamily("Family13");
    for (auto _ : state) {
        ZoText::Font* font = server.GetFont(&request, nullptr, 0, u'A', -1, true);
        benchmark::DoNotOptimize(font);
        font->Release();
    }
}
BENCHMARK(GetFontWithKeep);

void UnorderedMapOfNames(benchmark::State& state)
{
    std::unordered_map<std::u16string, int> map;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "family" + std::to_string(i);
        map.emplace(std::u16string(name.begin(), name.end()), i);
    }
    // Built once outside the loop, so the reference pays just for hashing and comparing.
    const std::u16string wanted = u"family13";
    for (auto _ : state)
        benchmark::DoNotOptimize(map.find(wanted));
}
BENCHMARK(UnorderedMapOfNames);

void LayoutTextLine1000(benchmark::State& state)
{
    ZoText::TextStyle style;
    style.SetFamily("Family3");
    ZoText::TextContext context;
    context.SetFontsFromStyle(&style, nullptr, &Server());
    std::u16string text;
    // 7 and 95 share no factor, so the text steps through all 95 mapped codes before repeating: i
    // = 14 gives 32 + 98 % 95 = 35.
    for (int i = 0; i < 1000; ++i)
        text.push_back(char16_t(32 + (i * 7) % 95));
    std::vector<ZoText::GlyphRecord> out(1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            context.LayoutTextLine(text.data(), 1000, 0, 0, &style, out.data(), 1024, nullptr));
}
BENCHMARK(LayoutTextLine1000);

void SumAdvancesFromAMap(benchmark::State& state)
{
    std::unordered_map<char16_t, float> advances;
    for (int c = 32; c < 127; ++c)
        advances[char16_t(c)] = float(5 + c % 7);
    std::u16string text;
    for (int i = 0; i < 1000; ++i)
        text.push_back(char16_t(32 + (i * 7) % 95));
    for (auto _ : state) {
        float x = 0.0f;
        for (char16_t c : text)
            x += advances[c];
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(SumAdvancesFromAMap);

void AddGlyphsIntoDxt3(benchmark::State& state)
{
    std::vector<uint8_t> glyph(12 * 16);
    for (size_t i = 0; i < glyph.size(); ++i)
        glyph[i] = uint8_t(i * 37);
    for (auto _ : state) {
        // A new cache for each pass keeps glyphs of the last pass from being found again; its
        // set-up and shutdown are therefore part of the time.
        ZoText::MemoryGlyphCache cache(nullptr, 3);
        cache.SetOption(ZoText::GlyphCache::kOptionDefaultSize, 1024);
        cache.Init(1, 1);
        ZoText::CachedGlyph out;
        for (uint16_t g = 0; g < 1000; ++g)
            cache.AddGlyph(1, g, glyph.data(), 12, 16, 12, 8, &out);
        cache.Shutdown();
    }
}
BENCHMARK(AddGlyphsIntoDxt3)->Unit(benchmark::kMillisecond);

void SquishCompressesTheSameBlocks(benchmark::State& state)
{
    // One 4 x 4 block of RGBA pixels, 64 bytes, which DXT3 packs into 16.
    uint8_t rgba[64];
    for (int i = 0; i < 64; ++i)
        rgba[i] = uint8_t(i * 37);
    uint8_t block[16];
    for (auto _ : state)
        for (int g = 0; g < 1000 * 12; ++g) { // 3 x 4 blocks a glyph
            squish::Compress(rgba, block, squish::kDxt3);
            benchmark::DoNotOptimize(block);
        }
}
BENCHMARK(SquishCompressesTheSameBlocks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
