/*
 * Works on zero-terminated UTF-16 and 8-bit text, and adds number parsing, file name filtering and
 * an ordering of four floats. Both character widths share templates: Fold lowers one ASCII letter,
 * Compare and Find build on it, and the 8 and 16-bit functions only pick the type. No function
 * keeps a position between calls, so a caller that walks through tokens carries it itself.
 */
#include "text/fonts/TextHelpers.h"

#include <cstdlib>
#include <cstring>

namespace ZoText {

bool IsIgnorableFormatChar(char16_t c)
{
    return c == 0x00AD || c == 0x034F || (c >= 0x200B && c <= 0x200F) || c == 0x2028 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2063) || c == 0xFEFF;
}

// The result is the full source length, so a value of capacity or more means the copy was cut:
// "abcde" with capacity 4 stores "abc" and returns 5.
uint32_t CopyString16(char16_t* dst, const char16_t* src, uint32_t capacity)
{
    uint32_t length = 0;
    while (src[length] != 0)
        ++length;
    if (capacity == 0)
        return length;
    const uint32_t n = length < capacity ? length : capacity - 1;
    std::memmove(dst, src, n * sizeof(char16_t));
    dst[n] = 0;
    return length;
}

uint32_t WidenString8(char16_t* dst, const char* src, uint32_t capacity, uint32_t maxLength)
{
    uint32_t read = 0;
    uint32_t written = 0;
    while (read != maxLength && src[read] != 0)
    {
        // Reading goes on after the room runs out, so the result still measures the source. The
        // unsigned cast keeps byte 0xE9 as U+00E9 instead of sign-extending it to 0xFFE9.
        if (dst != nullptr && capacity != 0 && written + 1 < capacity)
            dst[written++] = char16_t(static_cast<unsigned char>(src[read]));
        ++read;
    }
    if (dst != nullptr && capacity != 0)
        dst[written] = 0;
    return read;
}

template <typename T>
static T Fold(T c)
{
    return c >= 'A' && c <= 'Z' ? T(c + ('a' - 'A')) : c;
}

void LowerCaseAscii16(char16_t* s)
{
    for (; *s; ++s)
        *s = Fold(*s);
}

template <typename T, typename U>
static int32_t Compare(const T* a, const T* b)
{
    for (;; ++a, ++b)
    {
        // Going through U makes bytes from 0x80 up compare above ASCII even where char is signed.
        const int32_t x = int32_t(U(Fold(*a))), y = int32_t(U(Fold(*b)));
        if (x != y || x == 0)
            return x - y;
    }
}

int32_t CompareNoCase8(const char* a, const char* b) { return Compare<char, unsigned char>(a, b); }
int32_t CompareNoCase16(const char16_t* a, const char16_t* b) { return Compare<char16_t, char16_t>(a, b); }

template <typename T>
static const T* Find(const T* text, const T* pattern)
{
    if (*pattern == 0)
        return text;
    for (; *text; ++text)
    {
        size_t i = 0;
        // Testing text[i] ends the match at the terminator, before anything past it is read.
        while (pattern[i] != 0 && text[i] != 0 && Fold(text[i]) == Fold(pattern[i]))
            ++i;
        if (pattern[i] == 0)
            return text;
    }
    return nullptr;
}

const char* FindNoCase8(const char* text, const char* pattern) { return Find(text, pattern); }
const char16_t* FindNoCase16(const char16_t* text, const char16_t* pattern) { return Find(text, pattern); }

bool NextToken16(const char16_t* src, uint32_t maxUnits, char16_t delimiter, char16_t* out, uint32_t outCapacity,
                 const char16_t** position)
{
    if (out != nullptr && outCapacity != 0)
        out[0] = 0;
    if (src == nullptr || maxUnits == 0 || *src == 0)
        return false;
    uint32_t written = 0;
    for (uint32_t taken = 0; taken != maxUnits && src[taken] != 0; ++taken)
    {
        const char16_t c = src[taken];
        // The delimiter is counted before the break, so *position ends just past it: "ab,cd" split
        // at a comma gives "ab" and moves it by 3.
        if (position != nullptr)
            ++*position;
        if (c == delimiter)
            break;
        if (out != nullptr && written + 1 < outCapacity)
        {
            out[written++] = c;
            out[written] = 0;
        }
    }
    return true;
}

double ParseFloat(const char* text) { return std::strtod(text, nullptr); }

uint32_t ParseUInt(const char* text) { return uint32_t(std::strtoul(text, nullptr, 10)); }

float ReadFloatBE(const uint8_t* p)
{
    // Each byte is widened before its shift; 3F 80 00 00 gives 1.0.
    const uint32_t bits = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool EnsureTrailingSeparator(std::u16string& path)
{
    // An empty path gets the separator too.
    if (!path.empty())
    {
        const char16_t last = path.back();
        if (last == u'/' || last == u':' || last == u'\\')
            return false;
    }
    path.push_back(u'\\');
    return true;
}

bool MakeFileName(const char16_t* name, char16_t* out)
{
    static constexpr char16_t kRefused[] = u"\"*/:<>?\\|";
    uint32_t n = 0;
    for (; *name && n < 256; ++name)
    {
        bool refused = false;
        for (const char16_t* r = kRefused; *r; ++r)
            refused |= *name == *r;
        // Only kept characters count toward the 256.
        if (!refused)
            out[n++] = *name;
    }
    out[n] = 0;
    return n != 0;
}

bool Vector4Less(const float a[4], const float b[4])
{
    for (int i = 0; i < 4; ++i)
    {
        if (a[i] < b[i])
            return true;
        if (!(a[i] == b[i]))
            return false; // greater, or unordered
    }
    return false;
}

} // namespace ZoText
