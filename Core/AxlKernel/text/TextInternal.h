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

} // namespace Zo::StdC::TextInternal
