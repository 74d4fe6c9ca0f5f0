#include "AxlNetwork/KeldSDK/KeldXml.h"

#include "Core/AxlKernel/text/HexDigit.h"

#include <cstring>

namespace {

bool IsBlank(char c) { return c != 0 && static_cast<unsigned char>(c) <= ' '; }

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

bool StartsWith(const char* p, const char* prefix)
{
    // Stops at the text's terminator, which never equals a prefix character.
    for (; *prefix; ++p, ++prefix)
        if (*p != *prefix)
            return false;
    return true;
}

// The position after the first occurrence of marker, or the terminator.
const char* After(const char* p, const char* marker)
{
    const size_t length = std::strlen(marker);
    for (; *p; ++p)
        if (StartsWith(p, marker))
            return p + length;
    return p;
}

// p at "<!" (not CDATA): the position after the construct, nested '<' and '>' counted.
const char* SkipBang(const char* p)
{
    if (StartsWith(p, "<!--"))
        return After(p + 4, "-->");
    int level = 0;
    for (; *p; ++p) {
        if (*p == '<')
            ++level;
        else if (*p == '>' && --level == 0)
            return p + 1;
    }
    return p;
}

// p at '<' of a start or end tag: the position after its '>' (or the terminator), and
// whether it closed itself with "/>".
const char* SkipTag(const char* p, bool* selfClosing)
{
    char quote = 0;
    char previous = 0;
    for (++p; *p; ++p) {
        if (quote) {
            if (*p == quote)
                quote = 0;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (*p == '>') {
            *selfClosing = previous == '/';
            return p + 1;
        }
        previous = *p;
    }
    *selfClosing = false;
    return p;
}

// p at '<': skips a declaration, comment or CDATA section when it is one.
const char* SkipSpecial(const char* p)
{
    if (StartsWith(p, "<?"))
        return After(p + 2, "?>");
    if (StartsWith(p, "<![CDATA["))
        return After(p + 9, "]]>");
    if (StartsWith(p, "<!"))
        return SkipBang(p);
    return nullptr;
}

bool IsNameEnd(char c) { return c == 0 || IsBlank(c) || c == '/' || c == '>'; }

// Compares the tag name after '<' with the path name [pattern, patternEnd).
bool NameMatches(const char* tag, const char* pattern, const char* patternEnd)
{
    const char* n = tag + 1;
    const char* q = pattern;
    while (q < patternEnd) {
        if (q + 1 < patternEnd && q[0] == '%' && q[1] == '*') {
            q += 2;
            const char stop = q < patternEnd ? *q : 0;
            while (!IsNameEnd(*n) && *n != stop)
                ++n;
            continue;
        }
        if (IsNameEnd(*n) || *n != *q)
            return false;
        ++n;
        ++q;
    }
    return IsNameEnd(*n);
}

// The first position of the element's content, or null for a self-closing or cut tag.
const char* Inside(const char* position)
{
    bool selfClosing = false;
    const char* p = SkipTag(position, &selfClosing);
    if (selfClosing || (*p == 0 && p[-1] != '>'))
        return nullptr;
    return p;
}

// From p, the next start tag of the current level (declarations, comments and text
// skipped), or null at an end tag or the end of the text.
const char* NextStart(const char* p)
{
    while (*p) {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (p[1] == '/')
            return nullptr;
        if (const char* after = SkipSpecial(p)) {
            p = after;
            continue;
        }
        return p;
    }
    return nullptr;
}

size_t NameLength(const char* tag)
{
    size_t n = 1;
    while (!IsNameEnd(tag[n]))
        ++n;
    return n;
}

} // namespace

const char* KeldXmlSkip(const char* position, int* ended)
{
    const char* p = position;
    int depth = 0;
    while (*p) {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (const char* after = SkipSpecial(p)) {
            p = after;
        } else {
            bool selfClosing = false;
            const bool endTag = p[1] == '/';
            p = SkipTag(p, &selfClosing);
            if (endTag)
                --depth;
            else if (!selfClosing)
                ++depth;
        }
        if (depth <= 0)
            break;
    }
    p = SkipBlanks(p);
    if (ended)
        *ended = (*p == 0 || StartsWith(p, "</")) ? 1 : 0;
    return p;
}

const char* KeldXmlNext(const char* position)
{
    if (!position || *position != '<')
        return nullptr;
    return NextStart(KeldXmlSkip(position, nullptr));
}

const char* KeldXmlNextSibling(const char* position)
{
    if (!position || *position != '<')
        return nullptr;
    const size_t length = NameLength(position);
    for (const char* p = KeldXmlNext(position); p; p = KeldXmlNext(p))
        if (NameLength(p) == length && std::memcmp(p, position, length) == 0)
            return p;
    return nullptr;
}

const char* KeldXmlFind(const char* position, const char* path)
{
    if (!position || !path || *position != '<')
        return nullptr;
    const char* p = position;
    if (*path == '.') {
        ++path;
        p = Inside(position);
        if (!p)
            return nullptr;
    }
    for (;;) {
        const char* end = path;
        while (*end && *end != '.')
            ++end;
        for (p = NextStart(p); p && !NameMatches(p, path, end); p = NextStart(KeldXmlSkip(p, nullptr))) {
        }
        if (!p || *end == 0)
            return p;
        path = end + 1;
        p = Inside(p);
        if (!p)
            return nullptr;
    }
}

const char* KeldXmlEntity(const char* text, char* output)
{
    struct tNamed
    {
        const char* mName;
        char mValue;
    };
    static const tNamed kNamed[] = {{"amp", '&'}, {"apos", '\''}, {"quot", '"'}, {"lt", '<'}, {"gt", '>'}};
    const char* p = text;
    bool known = false;
    if (p[0] == '#' && (p[1] == 'x' || p[1] == 'X')) {
        uint32_t value = 0;
        const char* digits = p + 2;
        for (p = digits;; ++p) {
            const char c = *p;
            const int d = Zo::HexDigitValue(static_cast<unsigned char>(c));
            if (d < 0)
                break;
            value = value * 16 + uint32_t(d);
        }
        known = p != digits;
        *output = char(value);
    } else if (p[0] == '#') {
        uint32_t value = 0;
        const char* digits = p + 1;
        for (p = digits; *p >= '0' && *p <= '9'; ++p)
            value = value * 10 + uint32_t(*p - '0');
        known = p != digits;
        *output = char(value);
    } else {
        for (const tNamed& named : kNamed) {
            if (StartsWith(p, named.mName)) {
                p += std::strlen(named.mName);
                *output = named.mValue;
                known = true;
                break;
            }
        }
    }
    if (!known) {
        *output = '&';
        return text;
    }
    if (*p == ';')
        ++p;
    return p;
}

int KeldXmlContent(const char* position, char* output, int size, const char* fallback)
{
    const char* p = (position && *position == '<') ? Inside(position) : nullptr;
    int length = 0;
    auto put = [&](char c) {
        if (output && length < size - 1)
            output[length] = c;
        ++length;
    };
    if (!p) {
        if (!fallback)
            return -1;
        for (const char* f = fallback; *f; ++f)
            put(*f);
    } else {
        p = SkipBlanks(p);
        if (StartsWith(p, "<![CDATA[")) {
            for (p += 9; *p && !StartsWith(p, "]]>"); ++p)
                put(*p);
        } else {
            int kept = 0; // length up to the last character that is not a blank
            while (*p && *p != '<') {
                char c = *p++;
                if (c == '&')
                    p = KeldXmlEntity(p, &c);
                put(c);
                if (!IsBlank(c))
                    kept = length;
            }
            length = kept;
        }
    }
    if (output && size > 0) {
        if (length > size - 1)
            length = size - 1;
        output[length] = 0;
    }
    return length;
}

int32_t KeldXmlContentInt(const char* position, int32_t fallback)
{
    char text[64];
    if (!position || KeldXmlContent(position, text, sizeof text, nullptr) < 0)
        return fallback;
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + uint32_t(*p - '0');
    return int32_t(negative ? 0u - value : value);
}

uint32_t KeldXmlContentAddr(const char* position, uint32_t fallback)
{
    char text[64];
    if (!position || KeldXmlContent(position, text, sizeof text, nullptr) < 0)
        return fallback;
    uint32_t address = 0;
    const char* p = text;
    for (int field = 0; field < 4; ++field) {
        if (field > 0 && *p++ != '.')
            return fallback;
        uint32_t value = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9' && digits < 4; ++p, ++digits)
            value = value * 10 + uint32_t(*p - '0');
        if (digits == 0 || digits > 3 || value > 255)
            return fallback;
        address = address << 8 | value;
    }
    return *p == 0 ? address : fallback;
}
