#include "Core/AxlKernel/text/PatternMatch.h"

#include <cstdint>
#include <unordered_map>

namespace {

enum Result : uint8_t;

struct Rules
{
    char16_t separator;
    bool path;
    bool escape;
    bool period;
    bool leadingDir;
    bool separatorEnd;
    bool fold;
    const char16_t* start;
    const char16_t* pattern;
    // The result of every (pattern position, string position) a '*' tried: each pair is
    // matched once, which bounds the work by the product of the two lengths.
    std::unordered_map<uint64_t, Result>* tried;
};

char16_t Fold(const Rules& rules, char16_t c)
{
    return rules.fold && c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// A '.' that only a literal '.' may match.
bool IsLeadingPeriod(const Rules& rules, const char16_t* s, bool period)
{
    return period && *s == u'.' && (s == rules.start || (rules.path && s[-1] == rules.separator));
}

// The string ended before the pattern: still a match in the cases of kPatternMatchSeparatorEnd.
bool EndMismatch(const Rules& rules, char16_t patternChar)
{
    if (!rules.separatorEnd)
        return false;
    if (patternChar == rules.separator && rules.start[0] != 0)
        return true;
    return rules.start[0] == rules.separator && rules.start[1] == 0;
}

// 1 match, 0 no match, -1 no closing ']'. p points behind the '['; on return behind the ']'.
int MatchSet(const Rules& rules, const char16_t*& p, char16_t test)
{
    const bool negate = *p == u'!' || *p == u'^';
    if (negate)
        ++p;
    test = Fold(rules, test);
    bool found = false;
    for (;;)
    {
        char16_t c = *p++;
        if (c == u']')
            break;
        if (c == 0)
            return -1;
        if (c == u'\\' && rules.escape)
        {
            c = *p++;
            if (c == 0)
                return -1;
        }
        if (*p == u'-' && p[1] != u']' && p[1] != 0)
        {
            ++p;
            char16_t high = *p++;
            if (high == u'\\' && rules.escape)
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

Result Match(const Rules& rules, const char16_t* p, const char16_t* s, bool period)
{
    for (;;)
    {
        char16_t c = *p++;
        switch (c)
        {
        case 0:
            return Done(*s == 0 || (rules.leadingDir && *s == rules.separator));
        case u'?':
            if (*s == 0)
                return Done(EndMismatch(rules, c));
            if ((rules.path && *s == rules.separator) || IsLeadingPeriod(rules, s, period))
                return kNoMatch;
            ++s;
            break;
        case u'*':
            while (*p == u'*')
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
                const uint64_t key = (uint64_t(p - rules.pattern) << 32) | uint64_t(s - rules.start);
                const auto known = rules.tried->find(key);
                Result result;
                if (known != rules.tried->end())
                {
                    result = known->second;
                }
                else
                {
                    result = Match(rules, p, s, false);
                    rules.tried->emplace(key, result);
                }
                if (result != kNoMatch)
                    return result;
                if (*s == 0)
                    return kNoMatchAnywhere;
                if (rules.path && *s == rules.separator)
                    return kNoMatch;
            }
        case u'[':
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
        case u'\\':
            if (rules.escape)
            {
                c = *p;
                if (c == 0)
                    c = u'\\'; // a backslash at the very end stands for itself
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

} // namespace

bool PatternMatch(const char16_t* pattern, const char16_t* string, int32_t flags)
{
    if (!pattern || !string)
        return false;
    Rules rules;
    rules.separator = (flags & kPatternMatchBackslash) ? u'\\' : u'/';
    rules.path = (flags & kPatternMatchPath) != 0;
    rules.escape = (flags & (kPatternMatchNoEscape | kPatternMatchBackslash)) == 0;
    rules.period = (flags & kPatternMatchPeriod) != 0;
    rules.leadingDir = (flags & kPatternMatchLeadingDir) != 0;
    rules.separatorEnd = (flags & kPatternMatchSeparatorEnd) != 0;
    rules.fold = (flags & kPatternMatchCaseFold) != 0;
    rules.start = string;
    rules.pattern = pattern;
    std::unordered_map<uint64_t, Result> tried;
    rules.tried = &tried;
    return Match(rules, pattern, string, rules.period) == kMatch;
}
