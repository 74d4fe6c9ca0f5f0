// Walking a 200,000-unit page text by words and by sentences against ICU's own word and
// sentence break iterators over the same text, and a plain loop asking each code unit whether
// it is a word letter (the floor any walk pays); and a 200,000-unit Thai line, phrases of
// words with no spaces between them, by line-break opportunities against ICU's Thai line
// break iterator, which finds the same dictionary words; and a 64k-unit backward word walk
// from the end to 0 against ICU's word iterator walked back with previous().
#include "web/webkit/WebKitTextBoundaries.h"

#include <benchmark/benchmark.h>
#include <unicode/ubrk.h>

#include <string>

namespace {

const std::u16string& Text()
{
    static const std::u16string text = [] {
        std::u16string t;
        while (t.size() < 200000)
            t += u"a'\u00ADb.X.Y can't 3.14 ";
        return t;
    }();
    return text;
}

// "sawatdi khrap, kin khao laeo rue yang" as one phrase per run, then a space.
const std::u16string& ThaiText()
{
    static const std::u16string text = [] {
        std::u16string t;
        while (t.size() < 200000)
            t += u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A\u0E01\u0E34\u0E19\u0E02\u0E49\u0E32\u0E27"
                 u"\u0E41\u0E25\u0E49\u0E27\u0E2B\u0E23\u0E37\u0E2D\u0E22\u0E31\u0E07 ";
        return t;
    }();
    return text;
}

void Walk(benchmark::State& state, uint32_t (*next)(ZoWebText::BreakIterator&), const std::u16string& text = Text())
{
    for (auto _ : state)
    {
        ZoWebText::BreakIterator it(text.data(), uint32_t(text.size()));
        uint32_t count = 0;
        while (it.Position() < it.End())
            next(it), ++count;
        benchmark::DoNotOptimize(count);
    }
}

void BM_Words(benchmark::State& state)
{
    Walk(state, [](ZoWebText::BreakIterator& it) { return it.NextWord(); });
}
void BM_Sentences(benchmark::State& state)
{
    Walk(state, [](ZoWebText::BreakIterator& it) { return it.NextSentence(); });
}

void BM_ThaiLines(benchmark::State& state)
{
    Walk(state, [](ZoWebText::BreakIterator& it) { return it.NextLineBreak(ZoWebText::BreakIterator::kLineBreakOpportunities); },
         ThaiText());
}

void IcuWalk(benchmark::State& state, UBreakIteratorType type, const char* locale = "en", const std::u16string& text = Text(),
             bool backward = false)
{
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(type, locale, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
    if (U_FAILURE(status))
    {
        state.SkipWithError("ICU break iterator unavailable");
        return;
    }
    for (auto _ : state)
    {
        // Setting the text again empties the iterator's cache of boundaries found before.
        ubrk_setText(it, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
        uint32_t count = 0;
        if (backward)
        {
            ubrk_last(it);
            while (ubrk_previous(it) != UBRK_DONE)
                ++count;
        }
        else
            while (ubrk_next(it) != UBRK_DONE)
                ++count;
        benchmark::DoNotOptimize(count);
    }
    ubrk_close(it);
}

const std::u16string& ShortText()
{
    static const std::u16string text = Text().substr(0, 65536);
    return text;
}

void BM_BackwardWords(benchmark::State& state)
{
    const std::u16string& text = ShortText();
    for (auto _ : state)
    {
        ZoWebText::BreakIterator it(text.data(), uint32_t(text.size()), uint32_t(text.size()));
        uint32_t count = 0;
        while (it.Position() > 0)
            it.PrevWord(), ++count;
        benchmark::DoNotOptimize(count);
    }
}

void BM_IcuBackwardWords(benchmark::State& state) { IcuWalk(state, UBRK_WORD, "en", ShortText(), true); }

void BM_IcuWords(benchmark::State& state) { IcuWalk(state, UBRK_WORD); }
void BM_IcuSentences(benchmark::State& state) { IcuWalk(state, UBRK_SENTENCE); }
void BM_IcuThaiLines(benchmark::State& state) { IcuWalk(state, UBRK_LINE, "th", ThaiText()); }

void BM_PlainLetterLoop(benchmark::State& state)
{
    const std::u16string& text = Text();
    for (auto _ : state)
    {
        uint32_t letters = 0;
        for (char16_t c : text)
            letters += ZoWebText::IsWordLetter(c);
        benchmark::DoNotOptimize(letters);
    }
}

} // namespace

BENCHMARK(BM_Words)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sentences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuSentences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThaiLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuThaiLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackwardWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcuBackwardWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLetterLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
