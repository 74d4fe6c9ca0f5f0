#pragma once
// The resource database's names for text helpers of the core library.

#include "Core/AxlKernel/io/WriteTextAsEncoding.h"
#include "Core/AxlKernel/text/TextUtil.h"

// '*' matches any run of characters, '?' one character, everything else itself, with case;
// the string must be used up when the pattern ends.
inline bool WildcardMatchWide(const char16_t* string, const char16_t* pattern)
{
    return Zo::TextUtil::WildcardMatchExact16(string, pattern);
}

inline bool WildcardMatchNarrow(const char* string, const char* pattern)
{
    return Zo::TextUtil::WildcardMatchExact(string, pattern);
}

// Writes length UTF-16 units (-1: up to the terminator) in the target encoding, in pieces of
// at most 256 bytes; false when a write fails.
inline bool WriteEncodedText(Zo::IO::IStream* stream, const char16_t* text, int32_t length, int32_t encoding)
{
    return Zo::IO::WriteTextAsEncoding(stream, text, length, encoding);
}
