// The text engine beside outside references on the same inputs: line-break opportunities of
// 1 MB of English text against libunibreak, bidirectional levels of 100 KB of mixed text
// against fribidi, and the XML token reader over a 10 MB document against a plain Expat
// parse with empty callbacks.
#include "Core/AxlKernel/io/ExpatTokenReader.h"
#include "text/unicode/BidiLevels.h"
#include "text/unicode/BreakIterator.h"

#include <benchmark/benchmark.h>

#include <expat.h>
#include <fribidi/fribidi.h>
#include <linebreak.h>

#include <string>
#include <vector>

namespace {

// Benchmarks in pairs, one for the engine's own code and one for an outside library, over three
// inputs that are built once and then shared. The builders keep their result in a function-local
// static, and the benchmarks fetch it before their timed loop, so building is not measured. The
// two members of a pair report bytes of the same input, which makes their throughput comparable.
// Output buffers are also allocated ahead of the loops, while iterators and parsers are made anew
// in each iteration because they are used up by one pass.
const std::u16string& EnglishText()
{
    static const std::u16string text = [] {
        const std::u16string sentence = u"The quick brown fox, who can't jump 3.5 feet (really!), runs off-road; "
                                        u"\"well-known\" facts: e.g. 42% of $100 is $42.\n";
        std::u16string out;
        // The size is tested before a whole sentence is added, so the text ends on a full sentence
        // and may run slightly over 524288 code units.
        while (out.size() < 512 * 1024) // 1 MB of UTF-16
            out += sentence;
        return out;
    }();
    return text;
}

const std::u16string& MixedText()
{
    static const std::u16string text = [] {
        // Hebrew and Arabic letters, Arabic-Indic and European digits and a bracketed Hebrew pair
        // make the levels change often. All of these characters take a single UTF-16 unit, which
        // BidiLevels_Fribidi relies on.
        const std::u16string piece = u"Hello \u05E9\u05DC\u05D5\u05DD 123, \u0627\u0644\u0639\u0631\u0628\u064A\u0629 "
                                     u"\u0661\u0662\u0663 and 45.6% (\u05D0\u05D1) end. ";
        std::u16string out;
        while (out.size() < 50 * 1024) // 100 KB of UTF-16
            out += piece;
        return out;
    }();
    return text;
}

const std::string& BigDocument()
{
    static const std::string document = [] {
        std::string out = "<?xml version=\"1.0\"?>\n<catalog>\n";
        // The number makes every item different, and the &amp;amp; and &amp;lt; entities make the
        // parsers do replacement work in both attributes and text.
        for (int i = 0; out.size() < 10 * 1024 * 1024; ++i)
            out += "  <item id=\"" + std::to_string(i) + "\" label=\"item &amp; more\"><title>Title " +
                   std::to_string(i) + "</title><note>Some text of the note, with an entity &lt;here&gt;.</note></item>\n";
        out += "</catalog>\n";
        return out;
    }();
    return document;
}

void LineBreaks_Ours(benchmark::State& state)
{
    const std::u16string& text = EnglishText();
    // The run only points at the text, which is static and so outlives the iterators.
    const ZoText::TextRun run{text.data(), uint32_t(text.size())};
    for (auto _ : state)
    {
        ZoText::BreakIterator it;
        it.Init(&run, 1);
        uint32_t count = 0;
        // The loop ends only through AtEnd, so NextLineBreak has to move forward on each call;
        // count is the number of those calls.
        while (!it.AtEnd())
        {
            it.NextLineBreak(ZoText::kLineBreakOpportunities);
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}
BENCHMARK(LineBreaks_Ours)->Unit(benchmark::kMillisecond);

void LineBreaks_Libunibreak(benchmark::State& state)
{
    const std::u16string& text = EnglishText();
    std::vector<char> breaks(text.size());
    // libunibreak wants its tables prepared before the first use; once is enough, so it stays out
    // of the timed loop.
    init_linebreak();
    for (auto _ : state)
    {
        // One result byte is written for each UTF-16 unit, which is why breaks is as long as the
        // text.
        set_linebreaks_utf16(reinterpret_cast<const utf16_t*>(text.data()), text.size(), "en", breaks.data());
        benchmark::DoNotOptimize(breaks.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}
BENCHMARK(LineBreaks_Libunibreak)->Unit(benchmark::kMillisecond);

void BidiLevels_Ours(benchmark::State& state)
{
    const std::u16string& text = MixedText();
    std::vector<ZoText::CharInfo> chars(text.size());
    for (auto _ : state)
    {
        // The flags are cleared in every iteration so that no pass starts from what the previous
        // one left behind; the clearing is part of the measured time.
        for (auto& c : chars)
            c.mFlags = 0;
        ZoText::ResolveBidiLevels(0, text.data(), chars.data(), uint32_t(text.size()));
        benchmark::DoNotOptimize(chars.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}
BENCHMARK(BidiLevels_Ours)->Unit(benchmark::kMicrosecond);

void BidiLevels_Fribidi(benchmark::State& state)
{
    const std::u16string& text = MixedText();
    // Widening unit by unit is a correct conversion to UTF-32 only because the text has no
    // surrogate pairs. It also keeps the lengths equal.
    std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    for (auto _ : state)
    {
        fribidi_get_bidi_types(chars.data(), FriBidiStrIndex(chars.size()), types.data());
        // fribidi writes the direction it resolved back into base, so it is set again for each
        // pass.
        FriBidiParType base = FRIBIDI_PAR_LTR;
        // The null argument is the list of bracket types, so fribidi resolves the levels without
        // pairing brackets.
        benchmark::DoNotOptimize(
            fribidi_get_par_embedding_levels_ex(types.data(), nullptr, FriBidiStrIndex(chars.size()), &base, levels.data()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}
BENCHMARK(BidiLevels_Fribidi)->Unit(benchmark::kMicrosecond);

void XmlReader_Ours(benchmark::State& state)
{
    const std::string& document = BigDocument();
    for (auto _ : state)
    {
        Zo::IO::ExpatTokenReader reader;
        reader.OpenBuffer(document.data(), uint32_t(document.size()), nullptr);
        int64_t nodes = 0;
        while (reader.Next())
            ++nodes;
        // Next returns false at the normal end as well as on a failure, and only the error code
        // tells them apart. Without this test a reader that stopped early would look fast.
        if (reader.GetError() != Zo::IO::kTokenErrorEndOfInput)
            state.SkipWithError("the document did not read to its end");
        benchmark::DoNotOptimize(nodes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document.size()));
}
BENCHMARK(XmlReader_Ours)->Unit(benchmark::kMillisecond);

// With handlers set, Expat has to prepare names, attributes and text and make the calls, although
// nothing is done with them.
void StartEmpty(void*, const XML_Char*, const XML_Char**) {}
void EndEmpty(void*, const XML_Char*) {}
void TextEmpty(void*, const XML_Char*, int) {}

void XmlReader_PlainExpat(benchmark::State& state)
{
    const std::string& document = BigDocument();
    for (auto _ : state)
    {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetElementHandler(parser, &StartEmpty, &EndEmpty);
        XML_SetCharacterDataHandler(parser, &TextEmpty);
        bool ok = true;
        for (size_t at = 0; ok && at < document.size(); at += 8192)
        {
            // The last piece is shorter and is the one flagged as final: 20000 bytes would go in
            // as 8192, 8192 and 3616. A refusal clears ok and ends the loop.
            const size_t n = std::min<size_t>(8192, document.size() - at);
            ok = XML_Parse(parser, document.data() + at, int(n), at + n == document.size()) == XML_STATUS_OK;
        }
        if (!ok)
            state.SkipWithError("expat refused the document");
        // SkipWithError does not leave the loop body, so the parser is freed after a refusal too.
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document.size()));
}
BENCHMARK(XmlReader_PlainExpat)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
