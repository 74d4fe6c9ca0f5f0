#pragma once
// Internal to the text routines: helpers shared by their 8- and 16-bit forms.

#include <cstdint>

namespace Zo::StdC::TextInternal {

// The code unit of a character, without sign: 0..255 for 8-bit text, 0..65535 for 16-bit.
template <typename C>
inline uint32_t Unit(C c)
{
    if constexpr (sizeof(C) == 1)
        return static_cast<uint8_t>(c);
    else
        return static_cast<uint16_t>(c);
}

// UTF-8 continuation bytes and UTF-16 surrogate halves.
inline bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }
inline bool IsContinuation(char c) { return IsContinuation(static_cast<uint8_t>(c)); }
inline bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace Zo::StdC::TextInternal
