/*
 * Implements the zero-terminated text functions once for both character widths: templates in the
 * unnamed namespace do the work, and thin named functions instantiate them for char and char16_t.
 * Ordering goes through Unit and folding through the ASCII tables, so the locale has no say in a
 * result. No state is kept between calls; the tokeniser's position lives in the caller's context
 * pointer. Two helpers for std::u16string follow at the end.
 */
#include "Core/AxlKernel/text/CString.h"

#include "Core/AxlKernel/text/TextInternal.h"

#include <cstring>

namespace Zo::StdC {

namespace {

using TextInternal::Unit;

template <typename C>
size_t LengthOf(const C* text)
{
    if constexpr (sizeof(C) == 1) {
        return std::strlen(text);
    } else {
        const C* p = text;
        while (*p)
            ++p;
        return static_cast<size_t>(p - text);
    }
}

template <typename C>
size_t LcpyT(C* destination, const C* source, size_t n)
{
    // The whole source is measured even when little of it fits, because the result reports the
    // full length. "hello" with n = 4 stores "hel" and returns 5, and 5 >= 4 tells the caller that
    // text was cut.
    const size_t length = LengthOf(source);
    if (n > 0) {
        const size_t count = length < n ? length : n - 1;
        // A move, not a copy, so source and destination may overlap; the length was taken before
        // anything is overwritten.
        std::memmove(destination, source, count * sizeof(C));
        destination[count] = 0;
    }
    return length;
}

template <typename C>
size_t LcatT(C* destination, const C* source, size_t n)
{
    const size_t s = LengthOf(source);
    size_t d = 0;
    // The bound is tested before the character, so an unterminated destination is never read past
    // its n cells.
    while (d < n && destination[d])
        ++d;
    if (d == n)  // no terminator within the buffer (or n == 0): leave it alone
        return n + s;
    // Strictly less, to leave a cell for the terminator. Appending "cdef" to "ab" with n = 5 gives
    // 6 < 5, false, so the other branch copies 5 - 2 - 1 = 2 characters, leaving "abcd" and
    // returning 6.
    if (d + s < n) {
        std::memcpy(destination + d, source, (s + 1) * sizeof(C));
    } else {
        const size_t count = n - d - 1;
        std::memcpy(destination + d, source, count * sizeof(C));
        destination[n - 1] = 0;
    }
    return d + s;
}

template <typename C>
int CmpT(const C* a, const C* b)
{
    // Testing only a for its end is enough: if b ends first, the characters differ and the loop
    // stops there.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int>(Unit(*a)) - static_cast<int>(Unit(*b));
}

template <typename C>
int ICmpT(const C* a, const C* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const uint32_t ca = Unit(ToLowerAscii(a[i]));
        const uint32_t cb = Unit(ToLowerAscii(b[i]));
        if (ca != cb)
            return static_cast<int>(ca) - static_cast<int>(cb);
        // Both characters are 0 here, since they were found equal, so the texts match and nothing
        // past the terminators is read.
        if (ca == 0)
            break;
    }
    return 0;
}

template <typename C, bool kFold>
bool MatchesAt(const C* text, const C* pattern)
{
    // A text that ends before the pattern fails on its own terminator, which differs from the
    // nonzero pattern character, so callers need not check how much text remains.
    for (; *pattern; ++text, ++pattern) {
        if (kFold ? ToLowerAscii(*text) != ToLowerAscii(*pattern) : *text != *pattern)
            return false;
    }
    return true;
}

template <typename C, bool kFold>
const C* FindT(const C* text, const C* pattern)
{
    if (!*pattern)
        return text;
    for (; *text; ++text) {
        if (MatchesAt<C, kFold>(text, pattern))
            return text;
    }
    return nullptr;
}

template <typename C>
const C* RFindT(const C* text, const C* pattern)
{
    if (!*pattern)
        return text;
    const size_t t = LengthOf(text);
    const size_t p = LengthOf(pattern);
    // Without this test t - p below would wrap around, both being unsigned.
    if (p > t)
        return nullptr;
    // Visits offsets t - p down to 0; the decrement inside the condition lets an unsigned index
    // include 0. For "abcabc" and "bc" the first offset tried is 6 - 2 = 4, which matches.
    for (size_t i = t - p + 1; i-- > 0;) {
        if (MatchesAt<C, false>(text + i, pattern))
            return text + i;
    }
    return nullptr;
}

template <typename C>
const C* RChrT(const C* text, C c)
{
    const C* found = nullptr;
    for (;; ++text) {
        // Compared before the end test, so that searching for character 0 finds the terminator
        // itself.
        if (*text == c)
            found = text;
        if (!*text)
            return found;
    }
}

template <typename C>
bool InSet(C c, const C* set)
{
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

template <typename C, bool kInSet>
size_t SpanT(const C* text, const C* set)
{
    size_t i = 0;
    // The end test is needed on its own: InSet never reports the terminator as a member, so a span
    // of characters outside the set would otherwise run past the text.
    while (text[i] && InSet(text[i], set) == kInSet)
        ++i;
    return i;
}

// Splits the text in place, so it must be writable. The context must not be null when text is
// given, as every path from there on writes it.
template <typename C>
C* TokT(C* text, const C* delimiters, C** context)
{
    if (!text) {
        if (!context || !*context)
            return nullptr;
        text = *context;
    }
    // A quick filter: bit 31 - (c mod 32) for each delimiter; a hit is confirmed on the list.
    uint32_t filter = 0;
    // Codes that are equal modulo 32 share a bit: ',' (44) and 'L' (76) both give 12, hence bit
    // 19. With ',' as delimiter, 'L' therefore passes the filter and is rejected by InSet.
    for (const C* d = delimiters; *d; ++d)
        filter |= 1u << (31 - (Unit(*d) & 31));
    auto isDelimiter = [&](C c) {
        return (filter & (1u << (31 - (Unit(c) & 31)))) != 0 && InSet(c, delimiters);
    };
    while (*text && isDelimiter(*text))
        ++text;
    // Only delimiters were left: there is no empty token, and the null context makes further calls
    // with a null text return null as well.
    if (!*text) {
        *context = nullptr;
        return nullptr;
    }
    C* token = text;
    while (*text && !isDelimiter(*text))
        ++text;
    // A token ended by the terminator leaves a null context, so the next call stops at once. For
    // "a,b" the first call returns "a" with the context at "b", the second returns "b" with a null
    // context.
    if (*text) {
        *text = 0;
        *context = text + 1;
    } else {
        *context = nullptr;
    }
    return token;
}

template <typename C, bool kLowerCase>
C* CaseT(C* text)
{
    for (C* p = text; *p; ++p) {
        // Characters outside the range are not written at all.
        if (Unit(*p) < (sizeof(C) == 1 ? 0x80u : 0x100u))
            *p = kLowerCase ? ToLowerAscii(*p) : ToUpperAscii(*p);
    }
    return text;
}

} // namespace

size_t Strlen(const char* text) { return LengthOf(text); }
size_t Strlen16(const char16_t* text) { return text ? LengthOf(text) : 0; }

char* Strcpy(char* destination, const char* source)
{
    // The + 1 carries the terminator along. The buffers must not overlap here, unlike in Strcpy16.
    std::memcpy(destination, source, LengthOf(source) + 1);
    return destination;
}

char16_t* Strcpy16(char16_t* destination, const char16_t* source)
{
    std::memmove(destination, source, (LengthOf(source) + 1) * sizeof(char16_t));
    return destination;
}

size_t Strlcpy(char* destination, const char* source, size_t n) { return LcpyT(destination, source, n); }
size_t Strlcpy16(char16_t* destination, const char16_t* source, size_t n) { return LcpyT(destination, source, n); }
size_t Strlcat(char* destination, const char* source, size_t n) { return LcatT(destination, source, n); }
size_t Strlcat16(char16_t* destination, const char16_t* source, size_t n) { return LcatT(destination, source, n); }

int Strcmp(const char* a, const char* b) { return CmpT(a, b); }
int Strcmp16(const char16_t* a, const char16_t* b) { return CmpT(a, b); }
// The largest size_t as limit means that only a difference or the terminator ends the comparison.
int Stricmp(const char* a, const char* b) { return ICmpT(a, b, static_cast<size_t>(-1)); }
int Stricmp16(const char16_t* a, const char16_t* b) { return ICmpT(a, b, static_cast<size_t>(-1)); }
int Strnicmp(const char* a, const char* b, size_t n) { return ICmpT(a, b, n); }
int Strnicmp16(const char16_t* a, const char16_t* b, size_t n) { return ICmpT(a, b, n); }

const char* Strstr(const char* text, const char* pattern)
{
    return *pattern ? std::strstr(text, pattern) : text;
}
const char16_t* Strstr16(const char16_t* text, const char16_t* pattern) { return FindT<char16_t, false>(text, pattern); }
const char* Stristr(const char* text, const char* pattern) { return FindT<char, true>(text, pattern); }
const char16_t* Stristr16(const char16_t* text, const char16_t* pattern) { return FindT<char16_t, true>(text, pattern); }
const char* Strrstr(const char* text, const char* pattern) { return RFindT(text, pattern); }
const char16_t* Strrstr16(const char16_t* text, const char16_t* pattern) { return RFindT(text, pattern); }
const char* Strrchr(const char* text, char c) { return RChrT(text, c); }
const char16_t* Strrchr16(const char16_t* text, char16_t c) { return RChrT(text, c); }

size_t Strcspn(const char* text, const char* set) { return SpanT<char, false>(text, set); }
size_t Strcspn16(const char16_t* text, const char16_t* set) { return SpanT<char16_t, false>(text, set); }
size_t Strspn(const char* text, const char* set) { return SpanT<char, true>(text, set); }
size_t Strspn16(const char16_t* text, const char16_t* set) { return SpanT<char16_t, true>(text, set); }

char* Strtok(char* text, const char* delimiters, char** context) { return TokT(text, delimiters, context); }
char16_t* Strtok16(char16_t* text, const char16_t* delimiters, char16_t** context)
{
    return TokT(text, delimiters, context);
}

char* Strlwr(char* text) { return CaseT<char, true>(text); }
char16_t* Strlwr16(char16_t* text) { return CaseT<char16_t, true>(text); }
char* Strupr(char* text) { return CaseT<char, false>(text); }
char16_t* Strupr16(char16_t* text) { return CaseT<char16_t, false>(text); }

} // namespace Zo::StdC

namespace zostl {
void WStringMakeLower(std::u16string& text)
{
    for (char16_t& c : text)
        c = Zo::StdC::ToLowerAscii(c);
}
} // namespace zostl

void TrimWideString(std::u16string& text)
{
    const auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    // The end is trimmed first, and it also bounds the scan from the front, so a string of blanks
    // gives end = begin = 0 and is emptied.
    size_t end = text.size();
    while (end > 0 && blank(text[end - 1]))
        --end;
    size_t begin = 0;
    while (begin < end && blank(text[begin]))
        ++begin;
    // The tail goes first because end counts from the original start. For "  ab " end is 4 and
    // begin is 2: erasing from 4 leaves "  ab", then dropping 2 leaves "ab".
    text.erase(end);
    text.erase(0, begin);
}
