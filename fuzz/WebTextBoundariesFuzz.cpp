// Text boundaries on arbitrary 16-bit page text: every "next" finder moves forward until the
// end, every "previous" finder backward until 0 through the forward walk's boundaries in
// reverse, and the engine's iterators end with -1.

#include "web/webkit/WebKitTextBoundaries.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using ZoWebText::BreakIterator;

namespace {

template <typename Next> std::vector<uint32_t> Forward(const std::vector<char16_t>& text, Next next)
{
    BreakIterator it(text.data(), uint32_t(text.size()));
    std::vector<uint32_t> found;
    uint32_t at = 0;
    while (at < text.size())
    {
        found.push_back(next(it));
        if (found.back() <= at || found.back() > text.size() || found.back() != it.Position())
            std::abort();
        at = found.back();
    }
    return found;
}

// Walks back from the end; the stops must be the forward walk's boundaries before the end.
template <typename Prev> void Backward(const std::vector<char16_t>& text, const std::vector<uint32_t>& forward, Prev prev)
{
    BreakIterator it(text.data(), uint32_t(text.size()), uint32_t(text.size()));
    uint32_t at = uint32_t(text.size());
    size_t expected = forward.size() > 0 ? forward.size() - 1 : 0;
    while (at > 0)
    {
        const uint32_t found = prev(it);
        const uint32_t want = expected > 0 ? forward[expected - 1] : 0;
        if (found >= at || found != want || found != it.Position())
            std::abort();
        expected = expected > 0 ? expected - 1 : 0;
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
    Backward(text, Forward(text, [](BreakIterator& it) { return it.NextWord(); }),
             [](BreakIterator& it) { return it.PrevWord(); });
    Backward(text, Forward(text, [](BreakIterator& it) { return it.NextSentence(); }),
             [](BreakIterator& it) { return it.PrevSentence(); });
    for (uint32_t flags : {0xCu, 5u, 0u})
        Backward(text, Forward(text, [flags](BreakIterator& it) { return it.NextLineBreak(flags); }),
                 [flags](BreakIterator& it) { return it.PrevLineBreak(flags); });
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
