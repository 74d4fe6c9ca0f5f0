// Text boundaries on arbitrary 16-bit page text: every "next" finder moves forward until the
// end, every "previous" finder backward until 0, and the engine's iterators end with -1.

#include "web/webkit/WebKitTextBoundaries.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using ZoWebText::BreakIterator;

namespace {

template <typename Next> void Forward(const std::vector<char16_t>& text, Next next)
{
    BreakIterator it(text.data(), uint32_t(text.size()));
    uint32_t at = 0;
    while (at < text.size())
    {
        const uint32_t found = next(it);
        if (found <= at || found > text.size() || found != it.Position())
            std::abort();
        at = found;
    }
}

template <typename Prev> void Backward(const std::vector<char16_t>& text, Prev prev)
{
    BreakIterator it(text.data(), uint32_t(text.size()), uint32_t(text.size()));
    uint32_t at = uint32_t(text.size());
    while (at > 0)
    {
        const uint32_t found = prev(it);
        if (found >= at)
            std::abort();
        at = found;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::vector<char16_t> text(size / 2);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    Forward(text, [](BreakIterator& it) { return it.NextCharacter(); });
    Forward(text, [](BreakIterator& it) { return it.NextWord(); });
    Forward(text, [](BreakIterator& it) { return it.NextSentence(); });
    Forward(text, [](BreakIterator& it) { return it.NextLineBreak(0xC); });
    Forward(text, [](BreakIterator& it) { return it.NextLineBreak(5); });
    Forward(text, [](BreakIterator& it) { return it.NextLineBreak(0); });
    if (text.size() <= 256)
    {
        Backward(text, [](BreakIterator& it) { return it.PrevWord(); });
        Backward(text, [](BreakIterator& it) { return it.PrevLineBreak(0xC); });
    }
    for (int32_t kind = 1; kind <= 4; ++kind)
    {
        ZoWebText::TextIterator* it = ZoWebText::StartTextIterator(kind, text.data(), uint32_t(text.size()));
        size_t steps = 0;
        while (ZoWebText::Next(it) >= 0)
            if (++steps > text.size())
                std::abort();
    }
    return 0;
}
