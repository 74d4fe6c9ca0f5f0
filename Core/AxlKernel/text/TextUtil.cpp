// Text utilities: wildcard matching and splitting.
#include "Core/AxlKernel/text/TextUtil.h"

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/PatternMatch.h"

#include <cstring>

namespace Zo::TextUtil {

namespace {

template <typename Char>
bool IsBlank(Char c)
{
    return c == Char(' ') || c == Char('\t');
}

template <typename Char>
void StripQuotes(std::basic_string<Char>& field)
{
    if (!field.empty() && field.front() == Char('"') && field.back() == Char('"')) {
        field.pop_back();
        if (!field.empty())
            field.erase(field.begin());
    }
}

template <typename Char>
uint32_t SplitText(const Char* text, int32_t length, Char delimiter, std::vector<std::basic_string<Char>>& fields,
                   uint32_t maximum)
{
    if (!text)
        return 0;
    size_t size = length < 0 ? Zo::StdC::Strlen(text) : size_t(length);
    const Char* begin = text;
    const Char* end = text + size;
    while (begin < end && IsBlank(*begin))
        ++begin;
    if (begin == end)
        return 0;
    while (end > begin && IsBlank(end[-1]))
        --end;

    const std::basic_string<Char> line(begin, end); // working copy
    const bool blankDelimiter = delimiter == Char(' ');
    auto isDelimiter = [&](Char c) { return blankDelimiter ? IsBlank(c) : c == delimiter; };

    uint32_t n = 0;
    size_t fieldStart = 0;
    uint32_t quotes = 0;
    size_t i = 0;
    while (i < line.size() && n < maximum) {
        const Char c = line[i];
        if (!isDelimiter(c)) {
            if (c == Char('"'))
                ++quotes;
            ++i;
            continue;
        }
        if (quotes % 2 != 0) {
            ++i; // inside quotes: an ordinary character
            continue;
        }
        if (fields.size() < size_t(n) + 1)
            fields.resize(size_t(n) + 1);
        std::basic_string<Char>& field = fields[n];
        field.assign(line, fieldStart, i - fieldStart);
        if (!blankDelimiter)
            while (!field.empty() && IsBlank(field.back()))
                field.pop_back();
        StripQuotes(field);
        ++i;
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        fieldStart = i;
        ++n;
        quotes = 0;
    }
    if (fieldStart < line.size() && n < maximum) {
        if (fields.size() < size_t(n) + 1)
            fields.resize(size_t(n) + 1);
        std::basic_string<Char>& field = fields[n];
        field.assign(line, fieldStart, std::basic_string<Char>::npos);
        StripQuotes(field);
        ++n;
    }
    return n;
}

} // namespace

bool WildcardMatchExact(const char* text, const char* pattern)
{
    return PatternMatch(pattern, text, kPatternMatchPlain);
}

bool WildcardMatchExact16(const char16_t* text, const char16_t* pattern)
{
    return PatternMatch(pattern, text, kPatternMatchPlain);
}

void WipeString(std::string& text)
{
    explicit_bzero(text.data(), text.size());
    text.clear();
}

std::string Trim(std::string_view text, std::string_view blanks)
{
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

bool WildcardMatch(const char* text, const char* pattern, bool caseSensitive)
{
    return PatternMatch(pattern, text, kPatternMatchPlain | (caseSensitive ? 0 : kPatternMatchCaseFold));
}

bool WildcardMatch16(const char16_t* text, const char16_t* pattern, bool caseSensitive)
{
    return PatternMatch(pattern, text, kPatternMatchPlain | (caseSensitive ? 0 : kPatternMatchCaseFold));
}

uint32_t Split(const char* text, int32_t length, char delimiter, std::vector<std::string>& fields, uint32_t maximum)
{
    return SplitText(text, length, delimiter, fields, maximum);
}

uint32_t Split16(const char16_t* text, int32_t length, char16_t delimiter, std::vector<std::u16string>& fields,
                 uint32_t maximum)
{
    return SplitText(text, length, delimiter, fields, maximum);
}

} // namespace Zo::TextUtil
