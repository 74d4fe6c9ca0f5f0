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
};

template <typename T>
constexpr uint8_t UnitToByte(T value, eByteRounding rounding)
{
    const T clamped = !(value > T(0)) ? T(0) : value > T(1) ? T(1) : value;
    const T scaled = clamped * T(255);
    return uint8_t(rounding == eByteRounding::kHalfUp ? scaled + T(0.5) : scaled);
}

static_assert(UnitToByte(0.5, eByteRounding::kHalfUp) == 128 && UnitToByte(0.5f, eByteRounding::kTruncate) == 127);
static_assert(UnitToByte(-1.0f, eByteRounding::kHalfUp) == 0 && UnitToByte(2.0, eByteRounding::kTruncate) == 255);

} // namespace Zo::Maths
