// Fuzz target of the boundary and line-break finders: the first byte gives the number of
// runs (1-8), the next bytes where the text is split, the rest is UTF-16 text (little-endian).
// Every next finder must move forward to the end and every previous finder back to 0; the line
// finder runs with flags 1, 4, 0xC and 0xE.
#include "text/unicode/BreakIterator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using ZoText::BreakIterator;

// Runs on its own copy, so each finder begins where start stands. The offset must grow on every
// step, stay within End() and equal Position(); a finder that stalls aborts here instead of
// looping forever.
template <typename Step>
void Forward(const BreakIterator& start, Step step)
{
    BreakIterator it(start);
    uint32_t last = it.Position();
    while (!it.AtEnd())
    {
        const uint32_t at = step(it);
        if (at <= last || at > it.End() || at != it.Position())
            std::abort();
        last = at;
    }
}

// Each step must return a smaller offset than the one before until 0 is reached, and one more step
// at 0 must return 0 again. The first offset is read back from the iterator, so it is the position
// SetPosition really left.
template <typename Step>
void Backward(const BreakIterator& start, uint32_t from, Step step)
{
    BreakIterator it(start);
    it.SetPosition(from);
    uint32_t last = it.Position();
    for (int guard = 0; last > 0; ++guard)
    {
        const uint32_t at = step(it);
        if (at >= last || at != it.Position() || guard > 100000)
            std::abort();
        last = at;
    }
    if (step(it) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t runCount = 1 + data[0] % 8;
    // Keeps size - 1 - runCount below from wrapping; equality passes and gives an empty text.
    if (size < 1 + runCount)
        return 0;
    std::vector<char16_t> text((size - 1 - runCount) / 2);
    if (text.size() > 1500)
        text.resize(1500); // the previous finders scan from the start
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(data[1 + runCount + 2 * i] | data[2 + runCount + 2 * i] << 8);
    std::vector<size_t> cuts;
    // A split byte scales to an offset from 0 to the text's length: with 10 units, 128 gives 128 *
    // 10 / 255 = 5 and 255 gives 10. Equal cuts make empty runs.
    for (size_t i = 1; i < runCount; ++i)
        cuts.push_back(text.empty() ? 0 : data[i] * text.size() / 255);
    // Unsorted cuts would let cut - from wrap to a huge run length.
    std::sort(cuts.begin(), cuts.end());
    std::vector<ZoText::TextRun> runs;
    size_t from = 0;
    for (size_t cut : cuts)
    {
        runs.push_back({text.data() + from, uint32_t(cut - from)});
        from = cut;
    }
    runs.push_back({text.data() + from, uint32_t(text.size() - from)});

    BreakIterator start;
    start.Init(runs.data(), uint32_t(runs.size()));
    if (start.TotalLength() != text.size())
        std::abort();
    // Goes one past the last unit, where CharAt must give 0xFFFF.
    for (size_t i = 0; i <= text.size(); ++i)
        if (start.CharAt(uint32_t(i)) != (i < text.size() ? text[i] : 0xFFFF))
            std::abort();
    Forward(start, [](BreakIterator& it) { return it.NextCharacter(); });
    Forward(start, [](BreakIterator& it) { return it.NextWord(); });
    Forward(start, [](BreakIterator& it) { return it.NextSentence(); });
    Forward(start, [](BreakIterator& it) { return it.NextParagraph(); });
    for (uint32_t flags : {1u, 4u, 0xCu, 0xEu})
        Forward(start, [flags](BreakIterator& it) { return it.NextLineBreak(flags); });
    const uint32_t end = uint32_t(text.size());
    Backward(start, end, [](BreakIterator& it) { return it.PrevCharacter(); });
    // A start part way through the text can fall inside a word or a surrogate pair.
    Backward(start, end / 2, [](BreakIterator& it) { return it.PrevWord(); });
    Backward(start, end / 3, [](BreakIterator& it) { return it.PrevSentence(); });
    Backward(start, end / 4, [](BreakIterator& it) { return it.PrevLineBreak(4); });
    BreakIterator words(start);
    char16_t last = 0;
    // A result of 0 ends the walk and is accepted only at the end of the text.
    while (words.AdvanceToBreak(last) != 0)
    {
    }
    if (!words.AtEnd())
        std::abort();
    (void)start.CharAfterNextCharacter();
    (void)start.CharBeforePrevCharacter();
    return 0;
}
