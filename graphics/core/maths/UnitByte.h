#pragma once
// A value of the unit range as one byte of a packed colour: clamped to [0, 1] (not a number
// counts as 0), times 255, then made whole by the rounding the caller names. The arithmetic
// stays in the caller's type, so float and double callers get the products they always had.

#include <cstdint>

namespace Zo::Maths {

enum class eByteRounding
{
    kTruncate, // 0.999 x 255 gives 254
    kHalfUp,   // plus one half, then truncated: 0.5 x 255 = 127.5 gives 128
    kHalfEven, // to the nearest, a tie to the even byte: 127.5 gives 128, 2.5 gives 2
};

template <typename T>
constexpr uint8_t UnitToByte(T value, eByteRounding rounding)
{
    const T clamped = !(value > T(0)) ? T(0) : value > T(1) ? T(1) : value;
    const T scaled = clamped * T(255);
    if (rounding == eByteRounding::kHalfEven)
    {
        const uint8_t whole = uint8_t(scaled);
        const T fraction = scaled - T(whole); // exact below 256
        const bool up = fraction > T(0.5) || (fraction == T(0.5) && (whole & 1u) != 0);
        return uint8_t(whole + (up ? 1 : 0));
    }
    return uint8_t(rounding == eByteRounding::kHalfUp ? scaled + T(0.5) : scaled);
}

// A colour of four unit values (red, green, blue, alpha) as A8R8G8B8, each byte by the
// rounding named.
template <typename T>
constexpr uint32_t UnitsToARGB(T red, T green, T blue, T alpha, eByteRounding rounding)
{
    return uint32_t(UnitToByte(alpha, rounding)) << 24 | uint32_t(UnitToByte(red, rounding)) << 16 |
           uint32_t(UnitToByte(green, rounding)) << 8 | uint32_t(UnitToByte(blue, rounding));
}

static_assert(UnitToByte(0.5, eByteRounding::kHalfUp) == 128 && UnitToByte(0.5f, eByteRounding::kTruncate) == 127);
static_assert(UnitToByte(-1.0f, eByteRounding::kHalfUp) == 0 && UnitToByte(2.0, eByteRounding::kTruncate) == 255);
static_assert(UnitToByte(2.5f / 255.0f, eByteRounding::kHalfEven) == 2 &&
              UnitToByte(0.5f, eByteRounding::kHalfEven) == 128 && UnitToByte(1.0f, eByteRounding::kHalfEven) == 255);

} // namespace Zo::Maths
