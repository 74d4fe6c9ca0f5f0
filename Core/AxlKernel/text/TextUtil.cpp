// Text utilities: wildcard matching and splitting.
#include "Core/AxlKernel/text/TextUtil.h"

#include "Core/AxlKernel/text/CString.h"

#include <memory>

namespace Zo::TextUtil {

namespace {

// The matcher tries the rest of the pattern after a '*' at every text position from the
// current one on. Once a later '*' has been reached, a longer run for an earlier '*' can only
// reach that later '*' at a text position no smaller than before, and the later '*' succeeds
// from a position only when it succeeds from every smaller one, so only the last '*' ever
// needs another try: this keeps the work within the product of the two lengths.
template <typename Char>
bool MatchExact(const Char* text, const Char* pattern)
{
    if (!text || !pattern)
        return false;
    const Char* t = text;
    const Char* p = pattern;
    const Char* starPattern = nullptr; // the last '*' reached
    const Char* starText = nullptr;    // where the text stood when its run began
    for (;;) {
        if (*p == Char('*') && p[1] == 0)
            return true;
        bool failed = false;
        if (*t == 0) {
            if (*p == 0)
                return true;
            failed = true;
        } else if (*p == Char('*')) {
            starPattern = p;
            starText = t;
            ++p;
            continue;
        } else if (*p != 0 && (*p == Char('?') || *p == *t)) {
            ++t;
            ++p;
            continue;
        } else {
            failed = true;
        }
        if (failed) {
            if (!starPattern)
                return false;
            // The last '*' takes one character more; it cannot take the end of the text.
            ++starText;
            if (*starText == 0)
                return false;
            t = starText;
            p = starPattern + 1;
        }
    }
}

// Copies text into a stack buffer of stackSize characters, or a heap block when it is longer,
// and lower-cases the copy.
template <typename Char, size_t kStackSize>
class LoweredCopy
{
public:
    explicit LoweredCopy(const Char* text)
    {
        const size_t length = Zo::StdC::Strlen(text);
        Char* buffer = mStack;
        if (length + 1 > kStackSize) {
            mHeap = std::make_unique<Char[]>(length + 1);
            buffer = mHeap.get();
        }
        for (size_t i = 0; i <= length; ++i)
            buffer[i] = text[i];
        Zo::StdC::Strlwr(buffer);
        mText = buffer;
    }
    const Char* Get() const { return mText; }

private:
    Char mStack[kStackSize];
    std::unique_ptr<Char[]> mHeap;
    const Char* mText = nullptr;
};

template <typename Char>
bool Match(const Char* text, const Char* pattern, bool caseSensitive)
{
    if (!text || !pattern)
        return false;
    if (caseSensitive)
        return MatchExact(text, pattern);
    const LoweredCopy<Char, 384> loweredText(text);
    const LoweredCopy<Char, 32> loweredPattern(pattern);
    return MatchExact(loweredText.Get(), loweredPattern.Get());
}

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
    return MatchExact(text, pattern);
}

bool WildcardMatchExact16(const char16_t* text, const char16_t* pattern)
{
    return MatchExact(text, pattern);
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
    return Match(text, pattern, caseSensitive);
}

bool WildcardMatch16(const char16_t* text, const char16_t* pattern, bool caseSensitive)
{
    return Match(text, pattern, caseSensitive);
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
