#include "Core/AxlKernel/text/PatternMatch.h"

#include <cstdint>
#include <unordered_map>

namespace {

enum Result : uint8_t;

template <typename Char>
struct Rules
{
    Char separator;
    bool path;
    bool escape;
    bool period;
    bool leadingDir;
    bool separatorEnd;
    bool fold;
    bool plain;
    const Char* start;
    const Char* pattern;
    // The result of every (pattern position, string position) a '*' tried: each pair is
    // matched once, which bounds the work by the product of the two lengths (null for patterns
    // with fewer than two '*').
    std::unordered_map<uint64_t, Result>* tried;
};

template <typename Char>
Char Fold(const Rules<Char>& rules, Char c)
{
    return rules.fold && c >= Char('A') && c <= Char('Z') ? Char(c + (Char('a') - Char('A'))) : c;
}

// A '.' that only a literal '.' may match.
template <typename Char>
bool IsLeadingPeriod(const Rules<Char>& rules, const Char* s, bool period)
{
    return period && *s == Char('.') && (s == rules.start || (rules.path && s[-1] == rules.separator));
}

// The string ended before the pattern: still a match in the cases of kPatternMatchSeparatorEnd.
template <typename Char>
bool EndMismatch(const Rules<Char>& rules, Char patternChar)
{
    if (!rules.separatorEnd)
        return false;
    if (patternChar == rules.separator && rules.start[0] != 0)
        return true;
    return rules.start[0] == rules.separator && rules.start[1] == 0;
}

// 1 match, 0 no match, -1 no closing ']'. p points behind the '['; on return behind the ']'.
template <typename Char>
int MatchSet(const Rules<Char>& rules, const Char*& p, Char test)
{
    const bool negate = *p == Char('!') || *p == Char('^');
    if (negate)
        ++p;
    test = Fold(rules, test);
    bool found = false;
    for (;;)
    {
        Char c = *p++;
        if (c == Char(']'))
            break;
        if (c == 0)
            return -1;
        if (c == Char('\\') && rules.escape)
        {
            c = *p++;
            if (c == 0)
                return -1;
        }
        if (*p == Char('-') && p[1] != Char(']') && p[1] != 0)
        {
            ++p;
            Char high = *p++;
            if (high == Char('\\') && rules.escape)
            {
                high = *p++;
                if (high == 0)
                    return -1;
            }
            if (Fold(rules, c) <= test && test <= Fold(rules, high))
                found = true;
        }
        else if (Fold(rules, c) == test)
            found = true;
    }
    return found != negate ? 1 : 0;
}

enum Result : uint8_t
{
    kNoMatch,
    kMatch,
    // A '*' tried every rest of the string: no other choice of an earlier '*' can help,
    // which keeps the time bounded by the product of the two lengths.
    kNoMatchAnywhere,
};

Result Done(bool match)
{
    return match ? kMatch : kNoMatch;
}

template <typename Char>
Result Match(const Rules<Char>& rules, const Char* p, const Char* s, bool period)
{
    for (;;)
    {
        Char c = *p++;
        if (rules.plain && c != Char('*') && c != Char('?') && c != 0)
        {
            if (*s == 0 || Fold(rules, c) != Fold(rules, *s))
                return kNoMatch;
            ++s;
            continue;
        }
        if (rules.plain && c == Char('*'))
        {
            // Each '*' on its own: the last character of the pattern takes the rest of the
            // string, any other '*' needs a character left to start at.
            if (*p == 0)
                return kMatch;
            if (*s == 0)
                return kNoMatch;
        }
        switch (c)
        {
        case 0:
            return Done(*s == 0 || (rules.leadingDir && *s == rules.separator));
        case Char('?'):
            if (*s == 0)
                return Done(EndMismatch(rules, c));
            if ((rules.path && *s == rules.separator) || IsLeadingPeriod(rules, s, period))
                return kNoMatch;
            ++s;
            break;
        case Char('*'):
            while (!rules.plain && *p == Char('*'))
                ++p;
            if (IsLeadingPeriod(rules, s, period))
                return kNoMatch;
            if (*p == 0)
            {
                if (!rules.path || rules.leadingDir)
                    return kMatch;
                for (; *s; ++s)
                    if (*s == rules.separator)
                        return kNoMatch;
                return kMatch;
            }
            if (rules.path && *p == rules.separator)
            {
                while (*s && *s != rules.separator)
                    ++s;
                if (*s == 0)
                    return Done(EndMismatch(rules, *p));
                break;
            }
            for (;; ++s)
            {
                Result result;
                if (!rules.tried)
                {
                    result = Match(rules, p, s, false);
                }
                else
                {
                    const uint64_t key = (uint64_t(p - rules.pattern) << 32) | uint64_t(s - rules.start);
                    const auto known = rules.tried->find(key);
                    if (known != rules.tried->end())
                    {
                        result = known->second;
                    }
                    else
                    {
                        result = Match(rules, p, s, false);
                        rules.tried->emplace(key, result);
                    }
                }
                if (result != kNoMatch)
                    return result;
                if (*s == 0)
                    return kNoMatchAnywhere;
                if (rules.path && *s == rules.separator)
                    return kNoMatch;
            }
        case Char('['):
        {
            if (*s == 0)
                return Done(EndMismatch(rules, c));
            if ((rules.path && *s == rules.separator) || IsLeadingPeriod(rules, s, period))
                return kNoMatch;
            if (MatchSet(rules, p, *s) != 1)
                return kNoMatch;
            ++s;
            break;
        }
        case Char('\\'):
            if (rules.escape)
            {
                c = *p;
                if (c == 0)
                    c = Char('\\'); // a backslash at the very end stands for itself
                else
                    ++p;
            }
            [[fallthrough]];
        default:
            if (*s == 0)
                return Done(EndMismatch(rules, c));
            if (Fold(rules, c) != Fold(rules, *s))
                return kNoMatch;
            ++s;
            break;
        }
    }
}

template <typename Char>
bool MatchWith(const Char* pattern, const Char* string, int32_t flags)
{
    if (!pattern || !string)
        return false;
    Rules<Char> rules;
    rules.plain = (flags & kPatternMatchPlain) != 0;
    rules.separator = (flags & kPatternMatchBackslash) ? Char('\\') : Char('/');
    rules.path = !rules.plain && (flags & kPatternMatchPath) != 0;
    rules.escape = !rules.plain && (flags & (kPatternMatchNoEscape | kPatternMatchBackslash)) == 0;
    rules.period = !rules.plain && (flags & kPatternMatchPeriod) != 0;
    rules.leadingDir = !rules.plain && (flags & kPatternMatchLeadingDir) != 0;
    rules.separatorEnd = !rules.plain && (flags & kPatternMatchSeparatorEnd) != 0;
    rules.fold = (flags & kPatternMatchCaseFold) != 0;
    rules.start = string;
    rules.pattern = pattern;
    // With one '*' the work is already bounded by the product of the lengths: only patterns with
    // more keep the table (and allocate).
    int stars = 0;
    for (const Char* c = pattern; *c && stars < 2; ++c)
        stars += *c == Char('*');
    std::unordered_map<uint64_t, Result> tried;
    rules.tried = stars < 2 ? nullptr : &tried;
    return Match(rules, pattern, string, rules.period) == kMatch;
}

} // namespace

bool PatternMatch(const char16_t* pattern, const char16_t* string, int32_t flags)
{
    return MatchWith(pattern, string, flags);
}

bool PatternMatch(const char* pattern, const char* string, int32_t flags)
{
    return MatchWith(pattern, string, flags);
}
