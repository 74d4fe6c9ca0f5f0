/*
 * Copies, fills, compares and widens raw bytes and zero-terminated text without allocating: the
 * caller supplies each destination. The memory routines move large blocks first and finish with
 * smaller steps. The text routines depend on a terminator in their input, except where a size
 * argument bounds the walk.
 */
#include "platform/src/core/StringHelpers.h"

#include <cstdint>
#include <cstring>

namespace tz::core {

void* MemCopy(void* destination, const void* source, size_t count)
{
    auto* d = static_cast<unsigned char*>(destination);
    const auto* s = static_cast<const unsigned char*>(source);
    // Shorter copies skip the alignment step. With 600 bytes and d one past a 4-byte boundary, 3
    // single bytes go first, then 18 blocks of 32, two of 8 and 5 single bytes.
    if (count >= 512) {
        // Align the destination to 4 bytes, then 32-byte blocks.
        while (count && reinterpret_cast<uintptr_t>(d) % 4 != 0) {
            *d++ = *s++;
            --count;
        }
        for (; count >= 32; count -= 32, d += 32, s += 32)
            std::memcpy(d, s, 32);
    }
    for (; count >= 8; count -= 8, d += 8, s += 8)
        std::memcpy(d, s, 8);
    while (count--)
        *d++ = *s++;
    return destination;
}

void* MemFill(void* destination, int byte, size_t count)
{
    auto* d = static_cast<unsigned char*>(destination);
    // The cast keeps the low 8 bits of byte and the multiplication repeats them in all four
    // positions: 0xAB gives 0xABABABAB.
    const uint32_t word = 0x01010101u * uint8_t(byte);
    const uint64_t pair = uint64_t(word) << 32 | word;
    unsigned char block[32];
    for (int i = 0; i < 4; ++i)
        std::memcpy(block + 8 * i, &pair, 8);
    for (; count >= 32; count -= 32, d += 32)
        std::memcpy(d, block, 32);
    for (; count >= 8; count -= 8, d += 8)
        std::memcpy(d, &pair, 8);
    if (count >= 2 && count & 2) {
        std::memcpy(d, &pair, 2);
        d += 2;
        count -= 2;
    }
    while (count--)
        *d++ = uint8_t(byte);
    return destination;
}

void* MemZero(void* destination, size_t count) { return MemFill(destination, 0, count); }

char* StrCopy(char* destination, const char* source)
{
    char* d = destination;
    while ((*d++ = *source++) != 0) {
    }
    return destination;
}

char* StrCopyN(char* destination, const char* source, size_t n)
{
    size_t i = 0;
    for (; i < n && source[i]; ++i)
        destination[i] = source[i];
    // When the source fills all n characters, i equals n and writing a terminator would land one
    // past the caller's limit.
    if (i < n)
        destination[i] = 0;
    return destination;
}

namespace {
int Sign(int d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
} // namespace

int StrCompare(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const auto x = static_cast<signed char>(*a), y = static_cast<signed char>(*b);
        if (x != y)
            return Sign(x - y);
        if (!x)
            return 0;
    }
}

int StrCompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        auto x = static_cast<signed char>(*a), y = static_cast<signed char>(*b);
        if (x != y) {
            // Folding changes the order as well as equality: 'A' (65) against '_' (95) compares as
            // 97 against 95 and gives 1.
            x = static_cast<signed char>(Lower(char(x)));
            y = static_cast<signed char>(Lower(char(y)));
            if (x != y)
                return Sign(x - y);
        }
        if (!x)
            return 0;
    }
}

size_t StrLength(const char* text) { return std::strlen(text); }

const char* StrFindChar(const char* text, int c)
{
    for (;; ++text) {
        // Testing for a match before the end is what lets a search for 0 succeed.
        if (*text == char(c))
            return text;
        if (!*text)
            return nullptr;
    }
}

char16_t* StrWiden(char16_t* destination, const char* text)
{
    size_t i = 0;
    // Going through unsigned char avoids sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (; text[i]; ++i)
        destination[i] = char16_t(static_cast<unsigned char>(text[i]));
    destination[i] = 0;
    return destination;
}

bool StrAppendComma(const char* text, char* destination, size_t size)
{
    const size_t used = strnlen(destination, size);
    const size_t n = std::strlen(text);
    // used equals size when no terminator lies within size, and testing that first keeps size -
    // used from wrapping. The 2 covers the comma and the terminator: with size 8 and 3 bytes used,
    // a text of 3 fits and one of 4 does not.
    if (used >= size || n + 2 > size - used)
        return false;
    std::memcpy(destination + used, text, n);
    destination[used + n] = ',';
    destination[used + n + 1] = 0;
    return true;
}

} // namespace tz::core
