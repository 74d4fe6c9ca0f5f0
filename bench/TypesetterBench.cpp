// The typesetter beside HarfBuzz on DejaVu Sans at 16 pixels: a 10,000-character English
// paragraph typeset into 400-pixel lines against hb_shape of the same text followed by a plain
// greedy line fill at spaces, and LayoutInRect of 2,000 Arabic characters against hb_shape of
// them; and a 20,000-character paragraph of English with Hebrew and Arabic words in it (what
// a text edit lays out again for a keystroke in it) against hb_shape of each run of one script
// and direction followed by the same greedy fill. Our side reads the face through a FreeType
// font of the tests and its GSUB tables as fontTools reads them.
#include "support/FreeTypeTestFont.h"
#include "support/LayoutTestFonts.h"
#include "text/fonts/FontServer.h"
#include "text/layout/Typesetter.h"

#include <benchmark/benchmark.h>
#include <hb-ft.h>
#include <hb.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace ZoText;
using namespace ZoTextTest;

namespace {

const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::u16string English()
{
    const char16_t* words[] = {u"the", u"quick", u"brown", u"fox", u"jumps", u"over", u"a", u"lazy", u"dog,",
                               u"while", u"seven", u"merchants", u"haggle", u"about", u"amber."};
    std::u16string text;
    for (size_t i = 0; text.size() < 10000; ++i)
        text += std::u16string(words[(i * 7) % 15]) + u" ";
    text.resize(10000);
    return text;
}

std::u16string Arabic()
{
    const std::u16string word = u"\u0643\u062A\u0627\u0628 \u0633\u0644\u0627\u0645 \u0645\u0631\u062D\u0628\u0627 ";
    std::u16string text;
    while (text.size() < 2000)
        text += word;
    text.resize(2000);
    return text;
}

// Every third word Hebrew and every fifth Arabic, the rest English, one space after each.
std::u16string Mixed()
{
    const char16_t* words[] = {u"the", u"quick", u"brown", u"fox", u"jumps", u"over", u"a", u"lazy", u"dog,",
                               u"while", u"seven", u"merchants", u"haggle", u"about", u"amber."};
    const char16_t* hebrew[] = {u"\u05E9\u05DC\u05D5\u05DD", u"\u05E2\u05D5\u05DC\u05DD", u"\u05E1\u05E4\u05E8"};
    const char16_t* arabic[] = {u"\u0643\u062A\u0627\u0628", u"\u0633\u0644\u0627\u0645", u"\u0645\u0631\u062D\u0628\u0627"};
    std::u16string text;
    for (size_t i = 0; text.size() < 20000; ++i)
        text += std::u16string(i % 3 == 0 ? hebrew[i % 9 / 3] : i % 5 == 0 ? arabic[i % 15 / 5] : words[(i * 7) % 15]) +
                u" ";
    text.resize(20000);
    return text;
}

struct Bench
{
    Bench()
    {
        mFont.Open(kFace, "DejaVu Sans", 16.0f);
        mFont.AddRef();
        mServer.AddFont(&mFont);
        std::string dump;
        if (FILE* pipe = popen((std::string(QM_FONTTOOLS_PYTHON) + " " + QM_GSUB_DUMP + " " + kFace).c_str(), "r")) {
            char buffer[4096];
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                dump.append(buffer, n);
            pclose(pipe);
        }
        mTables.Read(dump);
        mStyle.SetFamily("DejaVu Sans");
        mStyle.mSize = 16.0f;
        mTypesetter.SetFontServer(&mServer);
        mTypesetter.SetSubstitutionSource(
            [](Font*, void* tables) -> IGlyphSubstitution* { return static_cast<FakeSubstitution*>(tables); },
            &mTables);
        hb_blob_t* blob = hb_blob_create_from_file(kFace);
        hb_face_t* face = hb_face_create(blob, 0);
        mHbFont = hb_font_create(face);
        hb_font_set_scale(mHbFont, 16 * 64, 16 * 64);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    ~Bench()
    {
        hb_font_destroy(mHbFont);
        mServer.Clear();
    }

    FreeTypeTestFont mFont;
    FontServer mServer;
    FakeSubstitution mTables;
    TextStyle mStyle;
    Typesetter mTypesetter;
    hb_font_t* mHbFont = nullptr;
};

void HarfBuzzShape(hb_font_t* font, hb_buffer_t* buffer, const std::u16string& text)
{
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 0,
                        int(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
}

Bench& GetBench()
{
    static Bench bench;
    return bench;
}

// Every line of the paragraph into 400 pixels, as the controls lay a paragraph out.
void TypesetParagraph(benchmark::State& state, const std::u16string& text)
{
    Bench& b = GetBench();
    for (auto _ : state) {
        b.mTypesetter.Reset(true);
        b.mTypesetter.SetStyle(&b.mStyle);
        b.mTypesetter.AddText(text.data(), uint32_t(text.size()));
        b.mTypesetter.SetBounds(400.0f, 0.0f, 0.0f);
        uint32_t lines = 0;
        while (b.mTypesetter.GetState() != Typesetter::kStateFinished) {
            b.mTypesetter.ProcessLine();
            ++lines;
            b.mTypesetter.NextLine(true);
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// Greedy fill of a shaped buffer, going on from the line it is given: a line ends at the last
// space that still fits 400 pixels.
struct GreedyFill
{
    void Add(hb_buffer_t* buffer, const std::u16string& text)
    {
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned i = 0; i < count; ++i) {
            width += pos[i].x_advance / 64.0;
            if (text[info[i].cluster] == u' ')
                atSpace = width;
            if (width > 400.0 && atSpace > 0.0) {
                ++lines;
                width -= atSpace;
                atSpace = 0.0;
            }
        }
    }
    double width = 0.0, atSpace = 0.0;
    uint32_t lines = 1;
};

void BM_TypesetEnglishParagraph(benchmark::State& state) { TypesetParagraph(state, English()); }
BENCHMARK(BM_TypesetEnglishParagraph)->Unit(benchmark::kMillisecond);

void BM_HarfBuzzShapeAndGreedyFill(benchmark::State& state)
{
    Bench& b = GetBench();
    const std::u16string text = English();
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state) {
        HarfBuzzShape(b.mHbFont, buffer, text);
        GreedyFill fill;
        fill.Add(buffer, text);
        benchmark::DoNotOptimize(fill.lines);
    }
    hb_buffer_destroy(buffer);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HarfBuzzShapeAndGreedyFill)->Unit(benchmark::kMillisecond);

void BM_LayoutInRectArabic(benchmark::State& state)
{
    Bench& b = GetBench();
    const std::u16string text = Arabic();
    LineLayout out;
    for (auto _ : state) {
        out.Reset();
        benchmark::DoNotOptimize(b.mTypesetter.LayoutInRect(text.data(), uint32_t(text.size()), 0, 0, 400, 10000,
                                                            &b.mStyle, &out, LineLayout::kAppendAll));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LayoutInRectArabic)->Unit(benchmark::kMillisecond);

void BM_HarfBuzzShapeArabic(benchmark::State& state)
{
    Bench& b = GetBench();
    const std::u16string text = Arabic();
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state) {
        HarfBuzzShape(b.mHbFont, buffer, text);
        benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
    }
    hb_buffer_destroy(buffer);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HarfBuzzShapeArabic)->Unit(benchmark::kMillisecond);

void BM_TypesetMixedParagraph(benchmark::State& state) { TypesetParagraph(state, Mixed()); }
BENCHMARK(BM_TypesetMixedParagraph)->Unit(benchmark::kMillisecond);

void BM_HarfBuzzShapeMixedRunsAndGreedyFill(benchmark::State& state)
{
    Bench& b = GetBench();
    const std::u16string text = Mixed();
    // Runs of one script: Hebrew, Arabic, and everything else (Latin with its spaces and
    // punctuation), each shaped in its own direction; the spaces between runs go with the
    // Latin runs.
    auto kind = [](char16_t c) { return c >= 0x0590 && c < 0x0600 ? 1 : c >= 0x0600 && c < 0x0700 ? 2 : 0; };
    struct Run
    {
        size_t start, end;
        int kind;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < text.size();) {
        size_t end = i + 1;
        while (end < text.size() && kind(text[end]) == kind(text[i]))
            ++end;
        runs.push_back({i, end, kind(text[i])});
        i = end;
    }
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state) {
        GreedyFill fill;
        for (const Run& run : runs) {
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()),
                                unsigned(run.start), int(run.end - run.start));
            hb_buffer_set_direction(buffer, run.kind ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buffer, run.kind == 1 ? HB_SCRIPT_HEBREW
                                         : run.kind == 2 ? HB_SCRIPT_ARABIC
                                                         : HB_SCRIPT_LATIN);
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(b.mHbFont, buffer, nullptr, 0);
            fill.Add(buffer, text);
        }
        benchmark::DoNotOptimize(fill.lines);
    }
    hb_buffer_destroy(buffer);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HarfBuzzShapeMixedRunsAndGreedyFill)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
