#pragma once
// Text and hash helpers of the engine library. The engine is a shared library of its own and
// links nothing of the client, so it keeps these few lines instead of the core library's.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZoWebKit::Detail {

// 32-bit FNV-1: multiply, then xor.
inline uint32_t Fnv1(const void* data, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t hash = 0x811C9DC5u;
    for (size_t i = 0; i < length; ++i)
        hash = (hash * 0x01000193u) ^ p[i];
    return hash;
}

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
inline std::string ToUtf8(const char16_t* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD and reading goes on.
inline std::u16string ToUtf16(const char* text, size_t length)
{
    std::u16string out;
    out.reserve(length);
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    size_t i = 0;
    while (i < length)
    {
        const uint8_t b = p[i];
        uint32_t c = 0xFFFD;
        size_t need = 0;
        uint32_t min = 0;
        if (b < 0x80)
            c = b;
        else if ((b & 0xE0) == 0xC0)
            need = 1, c = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0)
            need = 2, c = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0)
            need = 3, c = b & 0x07, min = 0x10000;
        ++i;
        if (need != 0)
        {
            size_t k = 0;
            while (k < need && i < length && (p[i] & 0xC0) == 0x80)
                c = (c << 6) | (p[i++] & 0x3F), ++k;
            if (k != need || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
                c = 0xFFFD;
        }
        else if (b >= 0x80)
            c = 0xFFFD;
        if (c >= 0x10000)
        {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            out += static_cast<char16_t>(c);
    }
    return out;
}

// "%XX" with two hexadecimal digits becomes that byte; anything else stays.
inline std::string PercentDecode(const std::string& text)
{
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 && digit(text[i + 2]) >= 0)
        {
            out += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

} // namespace ZoWebKit::Detail
