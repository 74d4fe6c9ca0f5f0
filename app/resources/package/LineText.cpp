/*
 * Cuts 8-bit text into lines and tokens in place, returning pointers into the caller's buffer,
 * which must outlive them.
 */
#include "app/resources/package/LineText.h"

const char* FindLineEnd(const char* text, const char* end, const char** next)
{
    const char* p = text;
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    if (next)
    {
        // Two equal break characters are two breaks, so an empty line between them is kept.
        if (p == end)
            *next = end;
        else if (p + 1 < end && ((p[0] == '\r' && p[1] == '\n') || (p[0] == '\n' && p[1] == '\r')))
            *next = p + 2;
        else
            *next = p + 1;
    }
    return p;
}

bool SplitToken(const char* text, const char* end, char separator, const char** tokenStart, const char** tokenEnd,
                const char** rest)
{
    const char* p = text;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p >= end)
    {
        if (rest)
            *rest = end;
        return false;
    }
    const char* start = p;
    bool quoted = false;
    // An unclosed quote runs to end, hiding later separators.
    for (; p < end; ++p)
    {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted && (*p == separator || (separator == ' ' && *p == '\t')))
            break;
    }
    const char* stop = p;
    // A separator in last place also gives end, so "a," yields one token, while "a,,b" yields an
    // empty one in the middle.
    if (rest)
        *rest = p < end ? p + 1 : end;
    if (separator != ' ')
        while (stop > start && (stop[-1] == ' ' || stop[-1] == '\t'))
            --stop;
    // Trimming came first so that a closing quote is last here; a lone quote is kept.
    if (stop - start >= 2 && *start == '"' && stop[-1] == '"')
    {
        ++start;
        --stop;
    }
    if (tokenStart)
        *tokenStart = start;
    if (tokenEnd)
        *tokenEnd = stop;
    return true;
}
