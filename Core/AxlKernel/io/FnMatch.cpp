#include "Core/AxlKernel/io/FnMatch.h"

#include "Core/AxlKernel/text/CString.h"

namespace {

char16_t Fold(char16_t c, bool fold)
{
    return fold ? Zo::StdC::ToLowerAscii(c) : c;
}

// Matches one bracket expression at pattern (which points at '['), against c. Returns the
// position after the closing ']', or null when the bracket is not closed (then '[' is an
// ordinary character). matched receives the result.
const char16_t* MatchBracket(const char16_t* pattern, char16_t c, bool fold, char16_t separator, bool& matched)
{
    const char16_t* p = pattern + 1;
    bool negate = false;
    if (*p == u'!' || *p == u'^')
    {
        negate = true;
        ++p;
    }
    bool found = false;
    bool first = true;
    const char16_t fc = Fold(c, fold);
    while (*p != 0 && (first || *p != u']'))
    {
        first = false;
        char16_t low = *p;
        if (low == u'\\' && separator != u'\\' && p[1] != 0)
            low = *++p;
        ++p;
        char16_t high = low;
        if (*p == u'-' && p[1] != 0 && p[1] != u']')
        {
            high = p[1];
            if (high == u'\\' && separator != u'\\' && p[2] != 0)
            {
                high = p[2];
                ++p;
            }
            p += 2;
        }
        if (Fold(low, fold) <= fc && fc <= Fold(high, fold))
            found = true;
        else if (low <= c && c <= high)
            found = true;
    }
    if (*p != u']')
        return nullptr;
    matched = (c != separator) && (found != negate);
    return p + 1;
}

// Matches one pattern element (not '*') at *pattern against c; advances pattern.
bool MatchOne(const char16_t*& pattern, char16_t c, bool fold, char16_t separator)
{
    const char16_t pc = *pattern;
    if (pc == u'?')
    {
        ++pattern;
        return c != separator;
    }
    if (pc == u'[')
    {
        bool matched = false;
        const char16_t* next = MatchBracket(pattern, c, fold, separator, matched);
        if (next)
        {
            pattern = next;
            return matched;
        }
        ++pattern;
        return c == u'[';
    }
    char16_t literal = pc;
    if (pc == u'\\' && separator != u'\\' && pattern[1] != 0)
        literal = *++pattern;
    ++pattern;
    return Fold(literal, fold) == Fold(c, fold);
}

} // namespace

bool FnMatchWide(const char16_t* pattern, const char16_t* text, int32_t flags)
{
    if (!pattern || !text)
        return false;
    const bool fold = (flags & kFnMatchCaseFold) != 0;
    const char16_t separator = (flags & kFnMatchBackslashSeparator) ? u'\\' : u'/';

    // Greedy matching with one back-tracking point: the last '*' seen. A '*' never crosses
    // a separator, so the back-tracking point is dropped when the text reaches one.
    const char16_t* p = pattern;
    const char16_t* t = text;
    const char16_t* starPattern = nullptr;
    const char16_t* starText = nullptr;
    for (;;)
    {
        if (*p == u'*')
        {
            while (*p == u'*')
                ++p;
            starPattern = p;
            starText = t;
            continue;
        }
        if (*t == 0)
            return *p == 0;
        if (*p != 0)
        {
            const char16_t* q = p;
            if (MatchOne(q, *t, fold, separator))
            {
                p = q;
                ++t;
                continue;
            }
        }
        // Mismatch: let the last '*' take one more character, unless that is a separator.
        if (!starPattern || *starText == separator)
            return false;
        ++starText;
        t = starText;
        p = starPattern;
    }
}
