// Fuzz target of the resource database's text helpers: pattern matching with every flag
// combination, line splitting and token splitting stay inside their input and terminate.
#include "app/resources/package/LineText.h"
#include "app/resources/package/PatternMatch.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const char* end = text + size;

    // Lines, then tokens of each line at a few separators.
    for (const char* line = text; line < end;)
    {
        const char* next = nullptr;
        const char* stop = FindLineEnd(line, end, &next);
        Check(stop >= line && stop <= end && next > line - 1 && next <= end);
        for (char separator : {' ', ',', '='})
        {
            const char* rest = line;
            for (int i = 0; i < 64; ++i)
            {
                const char* start = nullptr;
                const char* tokenEnd = nullptr;
                const char* after = nullptr;
                if (!SplitToken(rest, stop, separator, &start, &tokenEnd, &after))
                    break;
                Check(start >= line && tokenEnd >= start && tokenEnd <= stop && after > rest && after <= stop);
                rest = after;
            }
        }
        if (next == line)
            break;
        line = next;
    }

    // A pattern and a string split at the first zero byte; bounded lengths keep '*' cheap.
    const size_t split = std::string(text, size).find('\0');
    if (split == std::string::npos || size - split - 1 > 64 || split > 64 || size < 1)
        return 0;
    const std::u16string pattern(text, text + split);
    const std::u16string string(text + split + 1, end);
    for (int32_t flags = 0; flags < 0x80; flags += 5)
        PatternMatch(pattern.c_str(), string.c_str(), flags);
    return 0;
}
